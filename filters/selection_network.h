// SPDX-License-Identifier: MIT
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

// Loads and stores at any address. The rows are not 32-byte aligned, so a
// vector is moved with a 32-byte memcpy, which every compiler turns into one
// unaligned load or store of the vector (vmovdqu with AVX2, two movdqu
// otherwise). A vector type declared with a smaller alignment is not enough:
// clang keeps the vector's natural alignment on the dereference and emits
// aligned loads that fault on such rows.
// (By pointer and reference: vectors passed by value would change the
// calling convention between the baseline and AVX2 variants.)
ZEL_INLINE void Load32(Bytes32* v, const uint8_t* p) { __builtin_memcpy(v, p, sizeof *v); }
ZEL_INLINE void Store32(uint8_t* p, const Bytes32& v) { __builtin_memcpy(p, &v, sizeof v); }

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
        // Unrolled, so that the vectors live in registers: a loop over the
        // inputs leaves v in memory, written in halves and read whole, which
        // stalls every block on the store forwarding.
#pragma GCC unroll 256
        for (int e = 0; e < N; ++e) Load32(&v[e], in[e] + t);
        SelectBlock<N, K>(v);
        Store32(out + t, v[K]);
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

// The box median of n x n windows from sorted columns. Every column of n
// values is sorted once (by a Batcher network on n lanes) and shared by the n
// windows that contain it; a window then merges its n sorted columns with the
// merging stages of Batcher's network on blocks of n (padded with +infinity
// to powers of two, tracked at compile time so that a comparator with an
// infinite lane becomes a move or nothing). Backwards from the median's lane,
// only the comparators (and halves) that reach it are kept, and of the column
// sorts only the ranks the merge reads. The result is the value a full sort
// of the n x n values puts at index n * n / 2.
template <int n>
struct BoxMedianNetwork {
    static_assert(n >= 2 && n <= 16, "window sizes 2 .. 16");
    enum { kLanes = n * n, kMaxMerge = 4096, kMaxColumn = 64 };
    struct Merge {
        uint8_t a = 0, b = 0;  // value ids: column s, rank r is id s * n + r
        bool keepMin = false, keepMax = false;
    };
    Merge merge[kMaxMerge] = {};
    int mergeCount = 0;
    int result = 0;              // the id that holds the median at the end
    bool laneNeeded[kLanes] = {};  // ids the merge reads
    NetworkComparator column[kMaxColumn] = {};
    int columnCount = 0;
    bool rankNeeded[n] = {};

    static constexpr int PowerOfTwo(int v) {
        int size = 1;
        while (size < v) size <<= 1;
        return size;
    }

    constexpr BoxMedianNetwork() {
        const int m = PowerOfTwo(n), blocks = PowerOfTwo(n), size = m * blocks;
        int at[256] = {};  // position -> id, -1 for +infinity
        for (int block = 0; block < blocks; ++block)
            for (int r = 0; r < m; ++r) at[block * m + r] = (block < n && r < n) ? block * n + r : -1;
        Merge all[kMaxMerge] = {};
        int total = 0;
        // Batcher's merging stages from runs of m on: the runs are sorted columns.
        for (int p = m; p < size; p <<= 1)
            for (int k = p; k >= 1; k >>= 1)
                for (int j = k % p; j + k < size; j += 2 * k)
                    for (int i = 0; i < k && i + j + k < size; ++i) {
                        if ((i + j) / (2 * p) != (i + j + k) / (2 * p)) continue;
                        const int a = i + j, b = i + j + k;
                        if (at[b] < 0) continue;  // max with +infinity: nothing moves
                        if (at[a] < 0) {          // the value moves down, +infinity up
                            at[a] = at[b];
                            at[b] = -1;
                            continue;
                        }
                        all[total].a = static_cast<uint8_t>(at[a]);
                        all[total].b = static_cast<uint8_t>(at[b]);
                        ++total;
                    }
        result = at[kLanes / 2];
        bool needed[kLanes] = {};
        needed[result] = true;
        Merge kept[kMaxMerge] = {};
        int count = 0;
        for (int c = total - 1; c >= 0; --c) {
            Merge x = all[c];
            x.keepMin = needed[x.a];
            x.keepMax = needed[x.b];
            if (!x.keepMin && !x.keepMax) continue;
            needed[x.a] = needed[x.b] = true;
            kept[count++] = x;
        }
        mergeCount = count;
        for (int c = 0; c < count; ++c) merge[c] = kept[count - 1 - c];
        for (int id = 0; id < kLanes; ++id) {
            laneNeeded[id] = needed[id];
            if (needed[id]) rankNeeded[id % n] = true;
        }

        // The column sort on n lanes, cut to the ranks the merge reads.
        NetworkComparator sorter[kMaxColumn] = {};
        int sorters = 0;
        for (int p = 1; p < m; p <<= 1)
            for (int k = p; k >= 1; k >>= 1)
                for (int j = k % p; j + k < m; j += 2 * k)
                    for (int i = 0; i < k && i + j + k < m; ++i)
                        if ((i + j) / (2 * p) == (i + j + k) / (2 * p) && i + j + k < n) {
                            sorter[sorters].a = static_cast<uint8_t>(i + j);
                            sorter[sorters].b = static_cast<uint8_t>(i + j + k);
                            ++sorters;
                        }
        bool rankRead[16] = {};
        for (int r = 0; r < n; ++r) rankRead[r] = rankNeeded[r];
        NetworkComparator keptColumn[kMaxColumn] = {};
        int columns = 0;
        for (int c = sorters - 1; c >= 0; --c) {
            NetworkComparator x = sorter[c];
            x.keepMin = rankRead[x.a];
            x.keepMax = rankRead[x.b];
            if (!x.keepMin && !x.keepMax) continue;
            rankRead[x.a] = rankRead[x.b] = true;
            keptColumn[columns++] = x;
        }
        columnCount = columns;
        for (int c = 0; c < columns; ++c) column[c] = keptColumn[columns - 1 - c];
    }
};

template <int n>
inline constexpr BoxMedianNetwork<n> kBoxMedianNetwork{};

template <int n>
ZEL_INLINE void SortColumns(Bytes32* v) {
    constexpr const BoxMedianNetwork<n>& net = kBoxMedianNetwork<n>;
#pragma GCC unroll 64
    for (int c = 0; c < net.columnCount; ++c) {
        const NetworkComparator x = net.column[c];
        const Bytes32 lo = v[x.a], hi = v[x.b];
        if (x.keepMin) v[x.a] = lo < hi ? lo : hi;
        if (x.keepMax) v[x.b] = lo < hi ? hi : lo;
    }
}

template <int n>
ZEL_INLINE void MergeColumns(Bytes32* v) {
    constexpr const BoxMedianNetwork<n>& net = kBoxMedianNetwork<n>;
#pragma GCC unroll 4096
    for (int c = 0; c < net.mergeCount; ++c) {
        const auto x = net.merge[c];
        const Bytes32 lo = v[x.a], hi = v[x.b];
        if (x.keepMin) v[x.a] = lo < hi ? lo : hi;
        if (x.keepMax) v[x.b] = lo < hi ? hi : lo;
    }
}

// out[t] for t < length: the box median of the window whose rows are
// rows[0 .. n - 1], component t at rows[r][t + s * b] for column s.
template <int n>
ZEL_INLINE void BoxMedianBytes(const uint8_t* const* rows, size_t b, uint8_t* out, size_t length) {
    constexpr const BoxMedianNetwork<n>& net = kBoxMedianNetwork<n>;
    constexpr size_t kChunk = 1024;
    constexpr size_t kSpare = 16 * 4 + 32;  // (n - 1) * b plus a vector
    // Sorted columns: rank r of the column at byte q is sorted[r][q - p].
    alignas(32) uint8_t sorted[n][kChunk + kSpare];
    for (size_t p = 0; p < length; p += kChunk) {
        const size_t count = length - p < kChunk ? length - p : kChunk;
        const size_t span = count + static_cast<size_t>(n - 1) * b;
        // The merge's last vector may read up to 31 bytes past the sorted
        // columns it needs (into lanes it does not store): they are defined.
        const size_t written = (span + 31) & ~static_cast<size_t>(31);
        for (int r = 0; r < n; ++r)
            if (net.rankNeeded[r]) std::memset(sorted[r] + written, 0, kChunk + kSpare - written);
        for (size_t u = 0; u < span; u += 32) {
            Bytes32 v[n];
            if (span - u >= 32) {
                for (int r = 0; r < n; ++r) Load32(&v[r], rows[r] + p + u);
            } else {
                for (int r = 0; r < n; ++r) {
                    std::memset(&v[r], 0, 32);
                    std::memcpy(&v[r], rows[r] + p + u, span - u);
                }
            }
            SortColumns<n>(v);
            for (int r = 0; r < n; ++r)
                if (net.rankNeeded[r]) Store32(sorted[r] + u, v[r]);
        }
        for (size_t t = 0; t < count; t += 32) {
            Bytes32 v[n * n];
            for (int id = 0; id < n * n; ++id)
                if (net.laneNeeded[id]) Load32(&v[id], sorted[id % n] + t + static_cast<size_t>(id / n) * b);
            MergeColumns<n>(v);
            if (count - t >= 32)
                Store32(out + p + t, v[net.result]);
            else
                std::memcpy(out + p + t, &v[net.result], count - t);
        }
    }
}

}  // namespace zel
