// SPDX-License-Identifier: MIT
// DIB sections: a bitmap copied into a GDI bitmap whose pixels stay
// addressable, and copied back after drawing. The text operations draw
// through these two functions.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "win/dib_layout.h"
#include "zel_types.h"

namespace zel {
namespace win {

// The section of a bitmap: biBitCount min(BitsPerComponent, 8) x
// ComponentsPerPixel, a table of 2 (1-bit) or 256 (8-bit) entries, rows of the
// 1-bit row length (PX_BINARY) or the n-channel row length (n =
// ComponentsPerPixel). Grey and indexed bitmaps always get 8-bit rows and the
// full table, whatever their colour count.
struct SectionLayout {
    uint16_t bitCount = 0;
    uint32_t entries = 0;
    size_t rowLength = 0;
};
SectionLayout SectionLayoutOf(const BitmapRecord* b);

// The header and colour table of the section (40 + 4 x entries bytes).
void FillSectionInfo(uint8_t* info, const BitmapRecord* b, const SectionLayout& layout);
// The bitmap's pixels into section rows (rowLength x height bytes, bottom-up):
// 16-bit samples are reduced to their more significant byte.
void FillSectionPixels(uint8_t* bits, const BitmapRecord* b, const SectionLayout& layout);
// Section rows back into the bitmap's pixels (8 bits per component).
void ReadSectionPixels(const uint8_t* bits, BitmapRecord* b, const SectionLayout& layout);

// Makes a DIB section holding the bitmap's pixels. Returns 50 for an unusable
// bitmap, 5 when the header cannot be allocated, else 0, with *section and
// *bits null when the section could not be created (the caller tests them).
uint16_t BitmapToDibSection(BitmapRecord* bitmap, HBITMAP* section, uint8_t** bits);
// Copies a section made by BitmapToDibSection for this bitmap back into it.
// 50 for more than 8 bits per component or an unusable bitmap, else 0.
uint16_t DibSectionToBitmap(const uint8_t* bits, BitmapRecord* bitmap);

}  // namespace win
}  // namespace zel
