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

inline uint8_t Shift(uint8_t v, const ShiftPattern& p, size_t k) {
    int y = (v ^ p.x[k]) + p.add[k];
    if (y > 255) y = 255;
    y -= p.sub[k];
    return static_cast<uint8_t>(y < 0 ? 0 : y);
}

void ShiftTail(const uint8_t* s, uint8_t* d, size_t j, size_t n, const ShiftPattern& p) {
    for (size_t k = 0; j < n; ++j, ++k) d[j] = Shift(s[j], p, k);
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
    size_t j = 0;
    for (; j + kShiftBlock <= n; j += kShiftBlock)
        for (size_t k = 0; k < kShiftBlock; k += 32) {
            __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + j + k));
            v = _mm256_xor_si256(v, _mm256_load_si256(reinterpret_cast<const __m256i*>(p.x + k)));
            v = _mm256_adds_epu8(v, _mm256_load_si256(reinterpret_cast<const __m256i*>(p.add + k)));
            v = _mm256_subs_epu8(v, _mm256_load_si256(reinterpret_cast<const __m256i*>(p.sub + k)));
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + j + k), v);
        }
    ShiftTail(s, d, j, n, p);
}
#endif

#if ZEL_HAVE_AVX512_DISPATCH
ZEL_TARGET_AVX512 void ShiftsAvx512(const uint8_t* s, uint8_t* d, size_t n, const ShiftPattern& p) {
    size_t j = 0;
    for (; j + kShiftBlock <= n; j += kShiftBlock)
        for (size_t k = 0; k < kShiftBlock; k += 64) {
            __m512i v = _mm512_loadu_si512(s + j + k);
            v = _mm512_xor_si512(v, _mm512_load_si512(p.x + k));
            v = _mm512_adds_epu8(v, _mm512_load_si512(p.add + k));
            v = _mm512_subs_epu8(v, _mm512_load_si512(p.sub + k));
            _mm512_storeu_si512(d + j + k, v);
        }
    ShiftTail(s, d, j, n, p);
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
