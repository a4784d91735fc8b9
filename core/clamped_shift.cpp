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
ZEL_TARGET_AVX2 void ShiftsAvx2(const uint8_t* s, uint8_t* d, size_t n, const ShiftPattern& p) {
    // The pattern repeats every kPatternPeriod bytes, three vectors, which
    // are held in registers: the stores through d could alias the pattern, so
    // read through p it would be loaded again for every block.
    constexpr size_t kVectors = kPatternPeriod / 32;
    __m256i x[kVectors], add[kVectors], sub[kVectors];
    for (size_t k = 0; k < kVectors; ++k) {
        x[k] = _mm256_load_si256(reinterpret_cast<const __m256i*>(p.x + 32 * k));
        add[k] = _mm256_load_si256(reinterpret_cast<const __m256i*>(p.add + 32 * k));
        sub[k] = _mm256_load_si256(reinterpret_cast<const __m256i*>(p.sub + 32 * k));
    }
    size_t j = 0;
    for (; j + kPatternPeriod <= n; j += kPatternPeriod)
        for (size_t k = 0; k < kVectors; ++k) {
            __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + j + 32 * k));
            v = _mm256_subs_epu8(_mm256_adds_epu8(_mm256_xor_si256(v, x[k]), add[k]), sub[k]);
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + j + 32 * k), v);
        }
    // The last, partial period: whole vectors, then byte by byte.
    size_t k = 0;
    for (; j + 32 * (k + 1) <= n; ++k) {
        __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + j + 32 * k));
        v = _mm256_xor_si256(v, _mm256_load_si256(reinterpret_cast<const __m256i*>(p.x + 32 * k)));
        v = _mm256_adds_epu8(v, _mm256_load_si256(reinterpret_cast<const __m256i*>(p.add + 32 * k)));
        v = _mm256_subs_epu8(v, _mm256_load_si256(reinterpret_cast<const __m256i*>(p.sub + 32 * k)));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + j + 32 * k), v);
    }
    ShiftTail(s, d, j + 32 * k, n, p, 32 * k);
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
