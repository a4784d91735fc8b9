// SPDX-License-Identifier: MIT
#include "core/clamped_shift.h"

#include <initializer_list>

#include "common/simd.h"

#if defined(__SSE2__)
#include <immintrin.h>
#endif

namespace zel {

bool SetClampedShift(const uint8_t t[256], int position, int period, ShiftPattern* p) {
    for (int x : {0, 255}) {
        // u = v ^ x. A positive shift shows at u = 0 (t = c); otherwise a
        // negative one (or none) at u = 255 (t = 255 + c, 0 for c = -255).
        int c = t[x];
        if (c == 0) c = t[255 ^ x] - 255;
        bool match = true;
        for (int v = 0; v < 256 && match; ++v) {
            const int y = (v ^ x) + c;
            match = t[v] == (y < 0 ? 0 : (y > 255 ? 255 : y));
        }
        if (!match) continue;
        for (size_t j = static_cast<size_t>(position); j < kShiftBlock; j += static_cast<size_t>(period)) {
            p->x[j] = static_cast<uint8_t>(x);
            p->add[j] = static_cast<uint8_t>(c > 0 ? c : 0);
            p->sub[j] = static_cast<uint8_t>(c < 0 ? -c : 0);
        }
        return true;
    }
    return false;
}

namespace {

// Every pattern has period 1, 3 or 4, so it repeats every 96 bytes too: three
// vectors of AVX2.
constexpr size_t kPatternPeriod = 96;
static_assert(kShiftBlock % kPatternPeriod == 0 && kPatternPeriod % 12 == 0, "the period of every pattern");

inline uint8_t Shift(uint8_t v, const ShiftPattern& p, size_t k) {
    int y = (v ^ p.x[k]) + p.add[k];
    if (y > 255) y = 255;
    y -= p.sub[k];
    return static_cast<uint8_t>(y < 0 ? 0 : y);
}

// Bytes j .. n - 1, byte j at pattern position k.
void ShiftTail(const uint8_t* s, uint8_t* d, size_t j, size_t n, const ShiftPattern& p, size_t k = 0) {
    for (; j < n; ++j, ++k) d[j] = Shift(s[j], p, k);
}

#if defined(__SSE2__)
// The baseline: SSE2, which every x86-64 processor has.
void ShiftsSse2(const uint8_t* s, uint8_t* d, size_t n, const ShiftPattern& p) {
    size_t j = 0;
    for (; j + kShiftBlock <= n; j += kShiftBlock)
        for (size_t k = 0; k < kShiftBlock; k += 16) {
            __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + j + k));
            v = _mm_xor_si128(v, _mm_load_si128(reinterpret_cast<const __m128i*>(p.x + k)));
            v = _mm_adds_epu8(v, _mm_load_si128(reinterpret_cast<const __m128i*>(p.add + k)));
            v = _mm_subs_epu8(v, _mm_load_si128(reinterpret_cast<const __m128i*>(p.sub + k)));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(d + j + k), v);
        }
    ShiftTail(s, d, j, n, p);
}
#endif

#if ZEL_HAVE_AVX2_DISPATCH
ZEL_TARGET_AVX2 ZEL_INLINE __m256i ShiftVector(__m256i v, __m256i x, __m256i add, __m256i sub) {
    return _mm256_subs_epu8(_mm256_adds_epu8(_mm256_xor_si256(v, x), add), sub);
}

ZEL_TARGET_AVX2 ZEL_INLINE __m256i Load32(const uint8_t* s) {
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s));
}
ZEL_TARGET_AVX2 ZEL_INLINE void Store32(uint8_t* d, __m256i v) { _mm256_storeu_si256(reinterpret_cast<__m256i*>(d), v); }
ZEL_TARGET_AVX2 ZEL_INLINE void StoreAligned32(uint8_t* d, __m256i v) {
    _mm256_store_si256(reinterpret_cast<__m256i*>(d), v);
}

ZEL_TARGET_AVX2 void ShiftsAvx2(const uint8_t* s, uint8_t* d, size_t n, const ShiftPattern& p) {
    if (n < 32) {
        ShiftTail(s, d, 0, n, p);
        return;
    }
    // The stores are aligned to 32 bytes (a pixel buffer from malloc starts
    // 16 bytes past a cache line, so otherwise every other vector would span
    // two lines). The unaligned first and last vectors are computed from the
    // source before anything is stored and written last: in place they then
    // rewrite bytes the loop has written with the same values.
    const size_t h = static_cast<size_t>(-reinterpret_cast<uintptr_t>(d)) & 31;
    const __m256i first = ShiftVector(Load32(s), Load32(p.x), Load32(p.add), Load32(p.sub));
    const size_t e = n - 32, ke = e % kPatternPeriod;
    const __m256i last = ShiftVector(Load32(s + e), Load32(p.x + ke), Load32(p.add + ke), Load32(p.sub + ke));
    // The pattern from byte h on repeats every kPatternPeriod bytes, three
    // vectors held in named registers: the stores through d could alias the
    // pattern, so read through p it would be loaded again for every block
    // (and an array of vectors went through the stack, stored in halves and
    // read back whole, a failed store forwarding on every call).
    const __m256i x0 = Load32(p.x + h), x1 = Load32(p.x + h + 32), x2 = Load32(p.x + h + 64);
    const __m256i a0 = Load32(p.add + h), a1 = Load32(p.add + h + 32), a2 = Load32(p.add + h + 64);
    const __m256i s0 = Load32(p.sub + h), s1 = Load32(p.sub + h + 32), s2 = Load32(p.sub + h + 64);
    size_t j = h;
    // Two periods a step: six loads before the six stores.
    for (; j + 2 * kPatternPeriod <= n; j += 2 * kPatternPeriod) {
        const __m256i v0 = Load32(s + j), v1 = Load32(s + j + 32), v2 = Load32(s + j + 64);
        const __m256i v3 = Load32(s + j + 96), v4 = Load32(s + j + 128), v5 = Load32(s + j + 160);
        StoreAligned32(d + j, ShiftVector(v0, x0, a0, s0));
        StoreAligned32(d + j + 32, ShiftVector(v1, x1, a1, s1));
        StoreAligned32(d + j + 64, ShiftVector(v2, x2, a2, s2));
        StoreAligned32(d + j + 96, ShiftVector(v3, x0, a0, s0));
        StoreAligned32(d + j + 128, ShiftVector(v4, x1, a1, s1));
        StoreAligned32(d + j + 160, ShiftVector(v5, x2, a2, s2));
    }
    // Up to five more whole vectors of the pattern in turn; the last vector
    // covers what is left.
    for (size_t k = 0; j + 32 <= n; j += 32, ++k) {
        const size_t m = k % 3;
        StoreAligned32(d + j, ShiftVector(Load32(s + j), m == 0 ? x0 : (m == 1 ? x1 : x2),
                                          m == 0 ? a0 : (m == 1 ? a1 : a2), m == 0 ? s0 : (m == 1 ? s1 : s2)));
    }
    Store32(d + e, last);
    Store32(d, first);
}
#endif

#if ZEL_HAVE_AVX512_DISPATCH
ZEL_TARGET_AVX512 void ShiftsAvx512(const uint8_t* s, uint8_t* d, size_t n, const ShiftPattern& p) {
    constexpr size_t kVectors = kShiftBlock / 64;  // nine registers with the three parts
    __m512i x[kVectors], add[kVectors], sub[kVectors];
    for (size_t k = 0; k < kVectors; ++k) {
        x[k] = _mm512_load_si512(p.x + 64 * k);
        add[k] = _mm512_load_si512(p.add + 64 * k);
        sub[k] = _mm512_load_si512(p.sub + 64 * k);
    }
    size_t j = 0;
    for (; j + kShiftBlock <= n; j += kShiftBlock)
        for (size_t k = 0; k < kVectors; ++k) {
            __m512i v = _mm512_loadu_si512(s + j + 64 * k);
            v = _mm512_subs_epu8(_mm512_adds_epu8(_mm512_xor_si512(v, x[k]), add[k]), sub[k]);
            _mm512_storeu_si512(d + j + 64 * k, v);
        }
    // The last, partial block: whole vectors and one masked to the row's end.
    for (size_t k = 0; j + 64 * k < n; ++k) {
        const size_t left = n - j - 64 * k;
        const __mmask64 m = left >= 64 ? ~__mmask64{0} : (__mmask64{1} << left) - 1;
        __m512i v = _mm512_maskz_loadu_epi8(m, s + j + 64 * k);
        v = _mm512_xor_si512(v, _mm512_load_si512(p.x + 64 * k));
        v = _mm512_adds_epu8(v, _mm512_load_si512(p.add + 64 * k));
        v = _mm512_subs_epu8(v, _mm512_load_si512(p.sub + 64 * k));
        _mm512_mask_storeu_epi8(d + j + 64 * k, m, v);
    }
}
#endif

}  // namespace

void ApplyShifts(const uint8_t* s, uint8_t* d, size_t n, const ShiftPattern& p) {
    using Kernel = void (*)(const uint8_t*, uint8_t*, size_t, const ShiftPattern&);
#if ZEL_HAVE_AVX512_DISPATCH
    const Kernel kernel = PickSimd<Kernel>(ShiftsSse2, ShiftsAvx2, ShiftsAvx512);
#elif ZEL_HAVE_AVX2_DISPATCH
    const Kernel kernel = PickSimd<Kernel>(ShiftsSse2, ShiftsAvx2, nullptr);
#elif defined(__SSE2__)
    const Kernel kernel = ShiftsSse2;
#else
    const Kernel kernel = [](const uint8_t* s, uint8_t* d, size_t n, const ShiftPattern& p) { ShiftTail(s, d, 0, n, p); };
#endif
    kernel(s, d, n, p);
}

}  // namespace zel
