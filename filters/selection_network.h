// Selection networks: the comparators of a sorting network that a single
// order statistic depends on, run on many components at once.
//
// A network sorts N values held in N lanes; a comparator (a, b), a < b, puts
// the smaller value into lane a and the larger into lane b. Batcher's odd-even
// merge sort gives a sorting network for any N (the lanes above N are treated
// as +infinity, which makes every comparator that touches them a no-op). Only
// the comparators whose outputs reach lane k are kept, and of those only the
// half (min or max) that is read later, so the network computes exactly the
// k-th smallest value (counting from 0) as a full sort would.
#pragma once

#include <cstddef>
#include <cstdint>

namespace zel {

class SelectionNetwork {
public:
    enum { kMaxLanes = 32, kMaxComparators = 256 };
    // Lanes 1 .. 32, k < lanes.
    SelectionNetwork(int lanes, int k);

    int Lanes() const { return lanes_; }
    int Comparators() const { return count_; }

    // Chunk length of Select; the scratch it needs is ScratchBytes().
    enum { kChunk = 256 };
    static size_t ScratchBytes() { return static_cast<size_t>(kMaxLanes) * kChunk; }

    // out[t] = k-th smallest of input[0][t] .. input[lanes - 1][t] for t < length
    // (length <= kChunk). scratch holds ScratchBytes() bytes.
    void Select(const uint8_t* const* input, uint8_t* out, size_t length, uint8_t* scratch) const;

private:
    struct Comparator {
        uint8_t a, b;
        uint8_t keepMin, keepMax;
    };
    Comparator comparators_[kMaxComparators];
    int count_ = 0;
    int lanes_ = 0;
    int k_ = 0;
};

}  // namespace zel
