// SPDX-License-Identifier: MIT
// Fuzz target of BMP file reading: the file header checks and the header
// rewriting of the BMP codec, then the packed-DIB reader on the result,
// bounded by the file's bytes.
#include <cstdint>

#include "win/bmp_file.h"
#include "zelbase.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    BitmapRecord* bitmap = nullptr;
    if (zel::win::ReadBmpFile(data, size, &bitmap) == 0) zelFreeBitmap(bitmap);
    return 0;
}
