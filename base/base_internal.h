// SPDX-License-Identifier: MIT
// Internal helpers shared by the source files of the base imaging library:
// pixel layouts, overflow-checked sizes, colour maps, attached-data blocks and
// row conversion between pixel types.
#pragma once

#include <cstddef>
#include <cstdint>

#include "common/records.h"
#include "zelbase_test.h"

namespace zelbase {

// The layout a pixel type has at a depth: bytes per pixel (0 for PX_BINARY),
// components per pixel and the bits per component actually stored. False for an
// unknown type or a depth the type cannot have (PX_BINARY is 1 bit; PX_INDEXED
// is 8 bits; the other types are 8 or 16 bits).
struct Layout {
    uint16_t bytesPerPixel;
    uint16_t components;
    uint16_t bitsPerComponent;
};
bool LayoutOf(uint16_t pixelType, uint16_t bitsPerComponent, Layout* layout);

// BytesPerLine for width pixels of a layout rounded up to alignment (0 = 1);
// false when it does not fit in int32_t.
bool LineBytes(uint16_t pixelType, const Layout& layout, int32_t width, uint16_t alignment, int32_t* bytesPerLine);

// Row bytes actually holding pixels (no padding).
size_t PixelRowBytes(uint16_t pixelType, uint16_t bytesPerPixel, int32_t width);

// The largest pixel buffer the library allocates (256 GiB): larger requests
// are refused before any allocation, so that an absurd size never reaches the
// allocator (nor a zeroing loop over memory the system only pretends to have).
constexpr uint64_t kMaxPixelBufferBytes = uint64_t(1) << 38;

// height * bytesPerLine as size_t; false on overflow or above kMaxPixelBufferBytes.
bool BufferBytes(int32_t bytesPerLine, int32_t height, size_t* bytes);

// A new colour map (1024 bytes from zelMemoryAlloc) initialised for the type:
// a grey ramp for PX_GREY and PX_INDEXED, black and white for PX_BINARY; the
// carried bytes 768..1023 zeroed. Null when out of memory.
uint8_t* NewColorMap(uint16_t pixelType);
void FillColorMap(uint8_t* map, uint16_t pixelType);

// Attached data: a block from zelMemoryAlloc whose first 8 bytes hold its total
// size (header included) as a uint64_t in native byte order, followed by the
// caller's bytes. Copy returns null for a null block and on allocation failure
// (failed is then set to true).
void* CopyAttached(const void* block, bool* failed);
void FreeAttached(void* block);

// Releases what a bitmap record or a working bitmap owns: its pixels, its
// colour map and its three attached blocks (the structure itself stays).
template <class AnyBitmap>
void FreeOwnedBlocks(AnyBitmap* bitmap) {
    zelMemoryFree(bitmap->Data);
    zelMemoryFree(bitmap->ColorMap);
    FreeAttached(bitmap->Attached1);
    FreeAttached(bitmap->Attached2);
    FreeAttached(bitmap->Attached3);
}

// Channel byte offsets of a colour type: red, green, blue, alpha (-1: none).
struct Channels {
    int r, g, b, a;
};
bool ChannelsOf(uint16_t pixelType, Channels* channels);

// Luminance used for every colour-to-grey step of the base library:
// (299 R + 587 G + 114 B + 500) / 1000, rounded to nearest.
inline uint8_t Luminance(int r, int g, int b) {
    return static_cast<uint8_t>((299 * r + 587 * g + 114 * b + 500) / 1000);
}

// A 16-bit sample scaled to 8 bits, rounded.
inline uint8_t To8(uint32_t v) { return static_cast<uint8_t>((v * 255u + 32767u) / 65535u); }

// Pixel access through a neutral RGBA row of 8-bit values. ReadRowRgba reads
// stored row y of a bitmap (any type, 8 or 16 bits); the grey level model
// (level v of n stands for v * 255 / (n - 1)) and the colour map are applied;
// a PX_INDEXED pixel equal to TransparentColorIndex reads with alpha 0.
void ReadRowRgba(const WorkBitmap& bitmap, int32_t y, uint8_t* rgba);

// Writes an RGBA row into stored row y of a bitmap of 8 bits per component.
// PX_GREY: luminance (256 levels); PX_BINARY: 1 when the luminance is at least
// 128; PX_INDEXED: the nearest entry of a 3-3-2 palette (see FillQuantizerMap).
void WriteRowRgba(WorkBitmap* bitmap, int32_t y, const uint8_t* rgba);

// The fixed palette of the PX_INDEXED quantiser: entry (r << 5) | (g << 2) | b
// with red and green in 8 steps and blue in 4 steps.
void FillQuantizerMap(uint8_t* map);

// Converts source into a new bitmap of pixelType (8 bits per component) in
// *out, keeping the size, origin, row alignment, base words and attached data
// (deep-copied). PX_GREY sources to PX_INDEXED keep their levels as indices
// with a grey map; PX_INDEXED to PX_INDEXED copies. Returns 0, 5 (memory) or
// 23 (pixelType unknown).
uint16_t ConvertBitmap(const WorkBitmap& source, uint16_t pixelType, WorkBitmap* out);

// zofAllockEx, optionally without zeroing the pixels: the decoders write every
// row before they hand a bitmap out, and a file that claims a huge image and
// then ends must not make the library commit memory for it.
bool AllocateWork(WorkBitmap* bitmap, uint16_t pixelType, uint16_t rowAlignment, int32_t width, int32_t height,
                  uint16_t bitsPerComponent, bool zeroPixels);

// Zeroes the bytes of each row past its pixels, and the bits of a PX_BINARY
// row's last byte past its pixels (after a decoder filled the rows of a
// bitmap from AllocateWork without zeroing).
void ZeroRowPadding(WorkBitmap* bitmap);

// zofCopyExtendedData, telling whether every attached block was copied.
bool CopyExtendedChecked(WorkBitmap* destination, const WorkBitmap* source);

// True when the fields describe pixels that can be read safely.
bool WorkIsReadable(const WorkBitmap& w);

}  // namespace zelbase
