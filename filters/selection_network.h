// Selection networks: the comparators of a sorting network that a single
// order statistic depends on, run on 32 components at once in registers.
//
// A network sorts N values held in N lanes; a comparator (a, b), a < b, puts
// the smaller value into lane a and the larger into lane b. Batcher's odd-even
// merge sort gives a sorting network for any N (the lanes above N are treated
// as +infinity, which makes every comparator that touches them a no-op). Only
// the comparators whose outputs reach lane K are kept, and of those only the
// half (min or max) that is read later, so the network computes exactly the
// K-th smallest value (counting from 0) that a full sort would put there. The
// network is built at compile time, so the comparators unroll into straight
// vector code.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "simd.h"

namespace zel {

struct NetworkComparator {
    uint8_t a = 0, b = 0;
    bool keepMin = false, keepMax = false;
};

template <int N, int K>
struct SelectionNetwork {
    static_assert(N >= 1 && N <= 32 && K >= 0 && K < N, "lanes 1 .. 32");
    enum { kMaxComparators = 192 };  // Batcher's network on 32 lanes has 191
    NetworkComparator comparator[kMaxComparators] = {};
    int count = 0;

    constexpr SelectionNetwork() {
        int size = 1;
        while (size < N) size <<= 1;
        NetworkComparator all[kMaxComparators] = {};
        int total = 0;
        // Batcher's odd-even merge sort on `size` lanes, iterative form;
        // comparators that touch a lane at or above N are dropped.
        for (int p = 1; p < size; p <<= 1)
            for (int k = p; k >= 1; k >>= 1)
                for (int j = k % p; j + k < size; j += 2 * k)
                    for (int i = 0; i < k && i + j + k < size; ++i)
                        if ((i + j) / (2 * p) == (i + j + k) / (2 * p) && i + j + k < N) {
                            all[total].a = static_cast<uint8_t>(i + j);
                            all[total].b = static_cast<uint8_t>(i + j + k);
                            ++total;
                        }
        // Backwards from lane K: keep a comparator only when one of its outputs
        // is still read, and only that output.
        bool needed[32] = {};
        needed[K] = true;
        NetworkComparator kept[kMaxComparators] = {};
        int n = 0;
        for (int c = total - 1; c >= 0; --c) {
            NetworkComparator x = all[c];
            x.keepMin = needed[x.a];
            x.keepMax = needed[x.b];
            if (!x.keepMin && !x.keepMax) continue;
            needed[x.a] = needed[x.b] = true;
            kept[n++] = x;
        }
        count = n;
        for (int c = 0; c < n; ++c) comparator[c] = kept[n - 1 - c];
    }
};

template <int N, int K>
inline constexpr SelectionNetwork<N, K> kSelectionNetwork{};

using Bytes32 = uint8_t __attribute__((vector_size(32)));

template <int N, int K>
ZEL_INLINE void SelectBlock(Bytes32* v) {
    constexpr const SelectionNetwork<N, K>& net = kSelectionNetwork<N, K>;
#pragma GCC unroll 256
    for (int c = 0; c < net.count; ++c) {
        const NetworkComparator x = net.comparator[c];
        const Bytes32 u = v[x.a], w = v[x.b];
        if (x.keepMin) v[x.a] = u < w ? u : w;
        if (x.keepMax) v[x.b] = u < w ? w : u;
    }
}

// out[t] = K-th smallest of input[0][t] .. input[N - 1][t] for t < length.
template <int N, int K>
ZEL_INLINE void SelectBytes(const uint8_t* const* input, uint8_t* out, size_t length) {
    const uint8_t* in[N];
    for (int e = 0; e < N; ++e) in[e] = input[e];
    size_t t = 0;
    for (; t + 32 <= length; t += 32) {
        Bytes32 v[N];
        for (int e = 0; e < N; ++e) std::memcpy(&v[e], in[e] + t, 32);
        SelectBlock<N, K>(v);
        std::memcpy(out + t, &v[K], 32);
    }
    if (t < length) {
        // The last partial block through zero-padded copies.
        const size_t rest = length - t;
        Bytes32 v[N];
        for (int e = 0; e < N; ++e) {
            std::memset(&v[e], 0, 32);
            std::memcpy(&v[e], in[e] + t, rest);
        }
        SelectBlock<N, K>(v);
        std::memcpy(out + t, &v[K], rest);
    }
}

}  // namespace zel
