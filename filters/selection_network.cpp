#include "selection_network.h"

#include <cstring>

namespace zel {

SelectionNetwork::SelectionNetwork(int lanes, int k) : lanes_(lanes), k_(k) {
    int size = 1;
    while (size < lanes) size <<= 1;

    // Batcher's odd-even merge sort on `size` lanes, iterative form; comparators
    // that touch a lane at or above `lanes` (an +infinity) are dropped.
    Comparator all[kMaxComparators * 2];
    int total = 0;
    for (int p = 1; p < size; p <<= 1)
        for (int k2 = p; k2 >= 1; k2 >>= 1)
            for (int j = k2 % p; j + k2 < size; j += 2 * k2)
                for (int i = 0; i < k2 && i + j + k2 < size; ++i)
                    if ((i + j) / (2 * p) == (i + j + k2) / (2 * p)) {
                        const int a = i + j, b = i + j + k2;
                        if (b < lanes) all[total++] = Comparator{static_cast<uint8_t>(a), static_cast<uint8_t>(b), 1, 1};
                    }

    // Backwards from lane k: keep a comparator only when one of its outputs is
    // still read, and only that output.
    bool needed[kMaxLanes] = {};
    needed[k] = true;
    int kept = 0;
    Comparator reversed[kMaxComparators * 2];
    for (int c = total - 1; c >= 0; --c) {
        Comparator x = all[c];
        x.keepMin = needed[x.a];
        x.keepMax = needed[x.b];
        if (!x.keepMin && !x.keepMax) continue;
        needed[x.a] = needed[x.b] = true;
        reversed[kept++] = x;
    }
    count_ = kept;
    for (int c = 0; c < kept; ++c) comparators_[c] = reversed[kept - 1 - c];
}

void SelectionNetwork::Select(const uint8_t* const* input, uint8_t* out, size_t length, uint8_t* scratch) const {
    // Lane e is read from input[e] until a comparator first writes it; from then
    // on it lives in its scratch row.
    const uint8_t* lane[kMaxLanes];
    for (int e = 0; e < lanes_; ++e) lane[e] = input[e];
    for (int c = 0; c < count_; ++c) {
        const Comparator& x = comparators_[c];
        const uint8_t* a = lane[x.a];
        const uint8_t* b = lane[x.b];
        uint8_t* lo = scratch + static_cast<size_t>(x.a) * kChunk;
        uint8_t* hi = scratch + static_cast<size_t>(x.b) * kChunk;
        if (x.keepMin && x.keepMax) {
            for (size_t t = 0; t < length; ++t) {
                const uint8_t u = a[t], v = b[t];
                lo[t] = u < v ? u : v;
                hi[t] = u < v ? v : u;
            }
            lane[x.a] = lo;
            lane[x.b] = hi;
        } else if (x.keepMin) {
            for (size_t t = 0; t < length; ++t) {
                const uint8_t u = a[t], v = b[t];
                lo[t] = u < v ? u : v;
            }
            lane[x.a] = lo;
        } else {
            for (size_t t = 0; t < length; ++t) {
                const uint8_t u = a[t], v = b[t];
                hi[t] = u < v ? v : u;
            }
            lane[x.b] = hi;
        }
    }
    std::memcpy(out, lane[k_], length);
}

}  // namespace zel
