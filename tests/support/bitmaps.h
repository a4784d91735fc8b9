// SPDX-License-Identifier: MIT
// Fixtures shared by the test families: bitmaps of every pixel type, origin and
// row padding, random content, comparisons and pixel access.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "zel.h"
#include "zelbase.h"
#include "zelbase_test.h"

#include <gtest/gtest.h>

namespace zeltest {

// Every pixel type, and every byte type (all but PX_BINARY).
extern const std::vector<uint16_t> kAllPixelTypes;
extern const std::vector<uint16_t> kBytePixelTypes;
const char* PixelTypeName(uint16_t type);

// Owns a BitmapRecord of the base library.
struct BitmapDeleter {
    void operator()(BitmapRecord* b) const { zelFreeBitmap(b); }
};
using Bitmap = std::unique_ptr<BitmapRecord, BitmapDeleter>;

// A bitmap of the given type and size; rowAlignment > 1 pads rows; bottomUp sets
// the bottom-up origin flag. Pixels zeroed; PX_INDEXED gets 256 distinct random
// colour-map entries and ColorCount 256, PX_GREY ColorCount 256.
Bitmap MakeBitmap(uint16_t type, int32_t width, int32_t height, uint16_t rowAlignment = 1,
                  bool bottomUp = false);
// Random pixel bytes (padding bytes included, so tests see whether padding is
// touched) from a fixed seed.
void FillRandom(BitmapRecord* b, uint32_t seed);
// MakeBitmap + FillRandom.
Bitmap RandomBitmap(uint16_t type, int32_t width, int32_t height, uint32_t seed, uint16_t rowAlignment = 1,
                    bool bottomUp = false);
Bitmap Clone(const BitmapRecord* b);

inline uint8_t* PixelAt(BitmapRecord* b, int32_t x, int32_t y) {
    return b->Data + static_cast<size_t>(y) * b->BytesPerLine + static_cast<size_t>(x) * b->BytesPerPixel;
}
inline const uint8_t* PixelAt(const BitmapRecord* b, int32_t x, int32_t y) {
    return b->Data + static_cast<size_t>(y) * b->BytesPerLine + static_cast<size_t>(x) * b->BytesPerPixel;
}

// Bytes of the pixels only (no row padding), row by row.
std::vector<uint8_t> PixelBytes(const BitmapRecord* b);
// All BytesPerLine x Height bytes.
std::vector<uint8_t> RawBytes(const BitmapRecord* b);
std::vector<uint8_t> ColorMapBytes(const BitmapRecord* b);

// Same type, size, pixels (padding ignored), colour count and, for PX_GREY and
// PX_INDEXED, colour map; the message names the first difference.
::testing::AssertionResult SameImage(const BitmapRecord* a, const BitmapRecord* b);

// A short name for a case table: "PX_RGB_7x5_a4_bu".
std::string CaseName(uint16_t type, int32_t width, int32_t height, uint16_t align, bool bottomUp);

// A PNG file's bytes with another frame size in its IHDR header (its CRC
// recomputed): a few bytes that declare a huge image, for the decoders' bound.
std::vector<uint8_t> PngDeclaring(std::vector<uint8_t> png, uint32_t width, uint32_t height);

}  // namespace zeltest
