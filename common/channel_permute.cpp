// SPDX-License-Identifier: MIT
#include "common/channel_permute.h"

#include <cstddef>

#include "common/simd.h"

#if ZEL_HAVE_AVX2_DISPATCH
#include <immintrin.h>
#endif

namespace zel {

void PermuteChannelsScalar(uint8_t* dst, const uint8_t* src, int32_t width, int step, const int pick[4]) {
    if (step == 4) {
        const int p0 = pick[0], p1 = pick[1], p2 = pick[2], p3 = pick[3];
        for (int32_t x = 0; x < width; ++x, src += 4, dst += 4) {
            const uint8_t a = src[p0], b = src[p1], c = src[p2], d = src[p3];
            dst[0] = a, dst[1] = b, dst[2] = c, dst[3] = d;
        }
        return;
    }
    const int p0 = pick[0], p1 = pick[1], p2 = pick[2];
    for (int32_t x = 0; x < width; ++x, src += 3, dst += 3) {
        const uint8_t a = src[p0], b = src[p1], c = src[p2];
        dst[0] = a, dst[1] = b, dst[2] = c;
    }
}

namespace {

#if ZEL_HAVE_AVX2_DISPATCH
// The byte shuffle that permutes four pixels of `step` bytes in 16 bytes (the
// bytes past 4 * step are zeroed and written over by the next step).
ZEL_TARGET_AVX2 __m128i ShuffleOrder(int step, const int pick[4]) {
    alignas(16) uint8_t order[16];
    for (int i = 0; i < 16; ++i) order[i] = 0x80;
    for (int p = 0; p < 4; ++p)
        for (int k = 0; k < step; ++k) order[p * step + k] = static_cast<uint8_t>(p * step + pick[k]);
    return _mm_load_si128(reinterpret_cast<const __m128i*>(order));
}

// Three-byte pixels: four a step, a 16-byte load and store for their 12 bytes
// while 16 bytes remain in the row; the 4 bytes stored past them belong to the
// next pixels, which are written after. Four-byte pixels: eight a step in
// 32 bytes.
ZEL_TARGET_AVX2 void PermuteAvx2(uint8_t* dst, const uint8_t* src, int32_t width, int step, const int pick[4]) {
    const __m128i order = ShuffleOrder(step, pick);
    const size_t rowBytes = static_cast<size_t>(width) * static_cast<size_t>(step);
    size_t at = 0;
    if (step == 4) {
        const __m256i order2 = _mm256_broadcastsi128_si256(order);
        for (; at + 32 <= rowBytes; at += 32) {
            const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + at));
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + at), _mm256_shuffle_epi8(v, order2));
        }
    } else {
        for (; at + 16 <= rowBytes; at += 12) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + at));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + at), _mm_shuffle_epi8(v, order));
        }
    }
    PermuteChannelsScalar(dst + at, src + at, static_cast<int32_t>((rowBytes - at) / static_cast<size_t>(step)), step,
                          pick);
}
#endif

#if ZEL_HAVE_AVX512_DISPATCH
// Four-byte pixels sixteen a step in 64 bytes; three-byte pixels as for AVX2
// (a lane of 16 bytes holds no whole number of them).
ZEL_TARGET_AVX512 void PermuteAvx512(uint8_t* dst, const uint8_t* src, int32_t width, int step, const int pick[4]) {
    if (step != 4) return PermuteAvx2(dst, src, width, step, pick);
    alignas(64) uint8_t table[64];
    for (int i = 0; i < 64; ++i) table[i] = static_cast<uint8_t>((i & 12) + pick[i & 3]);  // lane-relative
    const __m512i order = _mm512_load_si512(table);
    const size_t rowBytes = static_cast<size_t>(width) * 4;
    size_t at = 0;
    for (; at + 64 <= rowBytes; at += 64) {
        const __m512i v = _mm512_loadu_si512(src + at);
        _mm512_storeu_si512(dst + at, _mm512_shuffle_epi8(v, order));
    }
    PermuteChannelsScalar(dst + at, src + at, static_cast<int32_t>((rowBytes - at) / 4), 4, pick);
}
#endif

}  // namespace

void PermuteChannels(uint8_t* dst, const uint8_t* src, int32_t width, int step, const int pick[4]) {
    using Kernel = void (*)(uint8_t*, const uint8_t*, int32_t, int, const int*);
#if ZEL_HAVE_AVX512_DISPATCH
    const Kernel kernel = PickSimd<Kernel>(PermuteChannelsScalar, PermuteAvx2, PermuteAvx512);
#elif ZEL_HAVE_AVX2_DISPATCH
    const Kernel kernel = PickSimd<Kernel>(PermuteChannelsScalar, PermuteAvx2, nullptr);
#else
    const Kernel kernel = PermuteChannelsScalar;
#endif
    kernel(dst, src, width, step, pick);
}

}  // namespace zel
