// SPDX-License-Identifier: MIT
// BMP files: a 14-byte BITMAPFILEHEADER followed by a packed DIB, read and
// written through the one packed-DIB reader and writer. This file is compiled
// into both libraries: the base library's zelLoadBitmap and zelSaveBitmap read
// and write BMP files with it (and so does the tool, through them); the fuzz
// target reaches it directly.
#pragma once

#include <cstddef>
#include <cstdint>

#include "common/dib_bytes.h"
#include "zel_types.h"

namespace zel {
namespace win {

// The file header and the unwrapping of a file into its packed DIB are the
// shared DIB byte rules of common/dib_bytes.h.
using dib::kBmpFileHeader;
using dib::PackedDibFromBmpFile;

// A BMP file's bytes into a new bitmap, as the packed-DIB reader makes it
// (bottom-up, rows aligned to 4 bytes; 1 bit PX_BINARY, 4 and 8 bits
// PX_INDEXED, 16 and 24 bits PX_BGR, 32 bits PX_BGRA). Codes: 0; 21 not a BMP
// file; 22 damaged, truncated, of zero width or height, or a DIB the reader
// does not take (run-length rows, core headers); 5 out of memory. *result is null on failure.
uint16_t ReadBmpFile(const uint8_t* file, size_t size, BitmapRecord** result);

// The BMP file of a bitmap, laid out as the packed-DIB writer lays out its
// packed DIB, in a new block from zelMemoryAlloc (*bytes, *size). Codes: 0; 16
// for a bitmap the writer does not take (more than 8 bits per component, a
// malformed record, or a file beyond 4 GiB); 5 out of memory.
uint16_t BmpFileOfBitmap(const BitmapRecord* bitmap, uint8_t** bytes, size_t* size);

}  // namespace win
}  // namespace zel
