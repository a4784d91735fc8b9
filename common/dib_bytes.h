// SPDX-License-Identifier: MIT
// The byte-level rules of DIBs and BMP files that more than one room needs:
// little-endian fields, the size of a DIB's colour table, and the 14-byte BMP
// file header around a packed DIB. The packed-DIB reader and writer (win/),
// the posix stand-ins of the GDI (platform/posix) and the desktop clipboard's
// image/bmp form all read and write DIB bytes through these.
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

// Writes the 14-byte file header: "BM", the file's size, the offset of its
// pixel rows.
void WriteBmpFileHeader(uint8_t* file, uint32_t fileSize, uint32_t rowsOffset);

// The packed DIB of a BMP file's bytes, checked against the file's size, into
// packed (room for `size` bytes: the DIB is never larger than its file) with
// its length in *packedSize: 0, or 21 (not a BMP file) or 22 (the file ends
// inside its headers, or they promise more than it holds). The later header
// versions that common tools write (V2 to V5, 52 to 124 bytes) are cut to the
// 40-byte header with their bit-field masks after it, and pixel data found
// after a gap (bfOffBits beyond the colour table) is moved up against the
// table. Core headers and other sizes are passed on as they are, for the
// packed-DIB reader to refuse.
uint16_t PackedDibFromBmpFile(const uint8_t* file, size_t size, uint8_t* packed, size_t* packedSize);

// The BMP file of a packed DIB with a 40-byte header (`size` bytes at dib):
// the file header, then the DIB unchanged, the rows' offset counting the
// bit-field masks of BI_BITFIELDS and the colour table. False for a DIB of
// another header, one whose table runs past its end, or a file beyond 4 GiB.
bool BmpFileOfPackedDib(const uint8_t* dib, size_t size, std::vector<uint8_t>* file);

}  // namespace dib
}  // namespace zel
