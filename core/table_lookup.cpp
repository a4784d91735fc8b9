// SPDX-License-Identifier: MIT
#include "core/table_lookup.h"

#include <cstring>

#include "common/simd.h"

#if ZEL_HAVE_AVX2_DISPATCH
#include <immintrin.h>
#endif

namespace zel {
namespace {

// Both forms split the table into sixteen rows of sixteen entries. A byte
// shuffle looks the low nibble of every index up in each row (sixteen
// shuffles), and a tree of blends then keeps, for every byte, the row its
// high nibble names: bit 4 of the index picks between rows 2k and 2k + 1,
// bit 5 between the pairs, and so on up to bit 7.

#if ZEL_HAVE_AVX2_DISPATCH
ZEL_TARGET_AVX2 void LookupAvx2(const uint8_t* s, uint8_t* d, size_t n, const uint8_t table[256]) {
    __m256i rows[16];
    for (int i = 0; i < 16; ++i)
        rows[i] = _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(table + 16 * i)));
    const __m256i nibble = _mm256_set1_epi8(0x0F);
    size_t j = 0;
    for (; j + 32 <= n; j += 32) {
        const __m256i idx = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + j));
        // The shuffle reads bit 7 of an index as "zero"; the low nibble alone
        // keeps every looked-up entry.
        const __m256i low = _mm256_and_si256(idx, nibble);
        __m256i v[16];
        for (int i = 0; i < 16; ++i) v[i] = _mm256_shuffle_epi8(rows[i], low);
        // The blend picks by bit 7 of each byte: bit 4 + b of the index is
        // moved there by a 16-bit shift of 3 - b (bits from the byte below
        // only reach the low bits).
        const __m256i select[4] = {_mm256_slli_epi16(idx, 3), _mm256_slli_epi16(idx, 2), _mm256_slli_epi16(idx, 1), idx};
        for (int b = 0, count = 16; count > 1; ++b, count /= 2)
            for (int k = 0; k < count / 2; ++k) v[k] = _mm256_blendv_epi8(v[2 * k], v[2 * k + 1], select[b]);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + j), v[0]);
    }
    for (; j < n; ++j) d[j] = table[s[j]];
}
#endif

#if ZEL_HAVE_AVX512_DISPATCH
ZEL_TARGET_AVX512 void LookupAvx512(const uint8_t* s, uint8_t* d, size_t n, const uint8_t table[256]) {
    __m512i rows[16];
    for (int i = 0; i < 16; ++i) {
        // Four copies of the row, one for every 128-bit lane of the shuffle.
        alignas(64) uint8_t copies[64];
        for (int lane = 0; lane < 4; ++lane) std::memcpy(copies + 16 * lane, table + 16 * i, 16);
        rows[i] = _mm512_load_si512(copies);
    }
    const __m512i nibble = _mm512_set1_epi8(0x0F);
    size_t j = 0;
    // Whole vectors, and the row's end in one masked to it.
    for (; j < n; j += 64) {
        const __mmask64 m = n - j >= 64 ? ~__mmask64{0} : (__mmask64{1} << (n - j)) - 1;
        const __m512i idx = _mm512_maskz_loadu_epi8(m, s + j);
        const __m512i low = _mm512_and_si512(idx, nibble);
        __m512i v[16];
        for (int i = 0; i < 16; ++i) v[i] = _mm512_shuffle_epi8(rows[i], low);
        int bit = 0x10;
        for (int count = 16; count > 1; count /= 2, bit <<= 1) {
            const __mmask64 high = _mm512_test_epi8_mask(idx, _mm512_set1_epi8(static_cast<char>(bit)));
            for (int k = 0; k < count / 2; ++k) v[k] = _mm512_mask_blend_epi8(high, v[2 * k], v[2 * k + 1]);
        }
        _mm512_mask_storeu_epi8(d + j, m, v[0]);
    }
}
#endif

}  // namespace

bool LookupBytes(const uint8_t* s, uint8_t* d, size_t n, const uint8_t table[256]) {
    using Kernel = void (*)(const uint8_t*, uint8_t*, size_t, const uint8_t*);
#if ZEL_HAVE_AVX512_DISPATCH
    const Kernel kernel = PickSimd<Kernel>(nullptr, LookupAvx2, LookupAvx512);
#elif ZEL_HAVE_AVX2_DISPATCH
    const Kernel kernel = PickSimd<Kernel>(nullptr, LookupAvx2, nullptr);
#else
    const Kernel kernel = nullptr;
    (void)s, (void)d, (void)n, (void)table;
#endif
    if (kernel == nullptr) return false;
    kernel(s, d, n, table);
    return true;
}

}  // namespace zel
