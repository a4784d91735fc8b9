// SPDX-License-Identifier: MIT
// The byte-level rules of DIBs and BMP files that more than one room needs:
// little-endian fields, the size of a DIB's colour table, and the 14-byte BMP
// file header around a packed DIB. The packed-DIB reader and writer (win/),
// the posix stand-ins of the GDI (platform/posix) and the desktop clipboard's
// image/bmp form all read and write DIB bytes through these; the base
// library's BMP file codec (base/formats/bmp.cpp) reads and writes its fields
// with the same helpers, under its own rule for a file's colour table.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace zel {
namespace dib {

inline uint16_t LoadLe16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
inline uint32_t LoadLe32(const uint8_t* p) {
    return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24;
}
inline void StoreLe16(uint8_t* p, uint16_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}
inline void StoreLe32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

// BITMAPFILEHEADER and BITMAPINFOHEADER sizes.
constexpr size_t kBmpFileHeader = 14;
constexpr uint32_t kInfoHeader = 40;

// Entries of a DIB's colour table: biClrUsed when it is not 0, else the full
// table of 2, 16 or 256 entries for 1, 4 and 8 bits, else none. Whether the
// bit count itself is one a reader takes is its own check.
inline uint64_t ColorTableEntries(uint32_t bitCount, uint32_t clrUsed) {
    if (clrUsed != 0) return clrUsed;
    return bitCount == 1 || bitCount == 4 || bitCount == 8 ? uint64_t{1} << bitCount : 0;
}

// The frame size a BMP file's header declares (the OS/2 1.x header's 16-bit
// sizes or the 32-bit sizes of every later one; a top-down height counted
// positive), read before anything else of the file. False when the file ends
// inside these fields or is not a BMP file.
bool BmpDeclaredSize(const uint8_t* file, size_t size, uint64_t* width, uint64_t* height);

// The BMP file of a packed DIB with a 40-byte header (`size` bytes at dib):
// the file header, then the DIB unchanged, the rows' offset counting the
// bit-field masks of BI_BITFIELDS and the colour table. False for a DIB of
// another header, one whose table runs past its end, or a file beyond 4 GiB.
bool BmpFileOfPackedDib(const uint8_t* dib, size_t size, std::vector<uint8_t>* file);

}  // namespace dib
}  // namespace zel
