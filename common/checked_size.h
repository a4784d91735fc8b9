// SPDX-License-Identifier: MIT
// Size arithmetic that says when it overflows. Every size computed from
// outside numbers (a file's header, a caller's record) goes through these
// before it reaches an allocation or a pointer.
#pragma once

#include <cstddef>
#include <cstdint>

namespace zel {

// a * b and a + b in 64 bits; false when the result does not fit.
inline bool CheckedMul(uint64_t a, uint64_t b, uint64_t* result) { return !__builtin_mul_overflow(a, b, result); }
inline bool CheckedAdd(uint64_t a, uint64_t b, uint64_t* result) { return !__builtin_add_overflow(a, b, result); }

// The bytes of a row of `width` pixels of `bitsPerPixel` bits, rounded up to a
// multiple of `alignment` bytes (0 counts as 1); false beyond INT32_MAX, the
// largest BytesPerLine a record holds.
inline bool AlignedRowBytes(uint64_t bitsPerPixel, uint64_t width, uint64_t alignment, uint64_t* bytes) {
    uint64_t bits;
    if (!CheckedMul(bitsPerPixel, width, &bits)) return false;
    const uint64_t a = alignment == 0 ? 1 : alignment;
    const uint64_t row = bits / 8 + (bits % 8 != 0);
    const uint64_t padded = (row + a - 1) / a * a;
    if (padded > INT32_MAX) return false;
    *bytes = padded;
    return true;
}

// rows * rowBytes as a size_t no larger than `limit`; false on overflow or above it.
inline bool BufferSize(uint64_t rowBytes, uint64_t rows, uint64_t limit, size_t* bytes) {
    uint64_t total;
    if (!CheckedMul(rowBytes, rows, &total) || total > limit || total > SIZE_MAX) return false;
    *bytes = static_cast<size_t>(total);
    return true;
}

}  // namespace zel
