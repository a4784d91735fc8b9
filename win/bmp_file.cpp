// SPDX-License-Identifier: MIT
// BMP files around the packed-DIB reader and writer.
#include "win/bmp_file.h"

#include <cstring>

#include "win/dib_layout.h"
#include "win/dib_reader.h"
#include "zelbase.h"

namespace zel {
namespace win {

uint16_t ReadBmpFile(const uint8_t* file, size_t size, BitmapRecord** result) {
    *result = nullptr;
    if (size < 2 || file[0] != 'B' || file[1] != 'M') return ZELBASE_ERR_FILE_FORMAT;
    if (size < kBmpFileHeader + 4) return ZELBASE_ERR_FILE_DATA;  // cut short inside the headers
    auto* packed = static_cast<uint8_t*>(zelMemoryAlloc(size));
    if (packed == nullptr) return ZELBASE_ERR_MEMORY;
    size_t packedSize = 0;
    uint16_t code = PackedDibFromBmpFile(file, size, packed, &packedSize);
    if (code == 0) {
        // Every read of the DIB reader stays within the file's bytes.
        code = ReadPackedDib(packed, packedSize, result);
        if (code == ZEL_ERR_UNUSABLE) code = ZELBASE_ERR_FILE_DATA;
        // A packed DIB may describe an empty bitmap (the clipboard carries
        // them), but no program writes a BMP file of no pixels: a zero width
        // or height, whatever the other side claims, is a damaged file.
        if (code == 0 && ((*result)->Width == 0 || (*result)->Height == 0)) {
            zelFreeBitmap(*result);
            *result = nullptr;
            code = ZELBASE_ERR_FILE_DATA;
        }
    }
    zelMemoryFree(packed);
    return code;
}

uint16_t BmpFileOfBitmap(const BitmapRecord* bitmap, uint8_t** bytes, size_t* size) {
    *bytes = nullptr;
    *size = 0;
    if (bitmap == nullptr || bitmap->BitsPerComponent > 8 || !InterchangeRecordUsable(bitmap, false))
        return ZELBASE_ERR_PARAMETER;
    const DibLayout layout = PackedDibLayout(bitmap);
    size_t dibBytes;
    if (!PackedDibSize(layout, bitmap->Height, &dibBytes) || dibBytes > UINT32_MAX - kBmpFileHeader)
        return ZELBASE_ERR_PARAMETER;
    auto* file = static_cast<uint8_t*>(zelMemoryAlloc(kBmpFileHeader + dibBytes));
    if (file == nullptr) return ZELBASE_ERR_MEMORY;
    std::memset(file, 0, kBmpFileHeader + dibBytes);
    dib::WriteBmpFileHeader(file, static_cast<uint32_t>(kBmpFileHeader + dibBytes),
                            static_cast<uint32_t>(kBmpFileHeader + dib::kInfoHeader + 4 * static_cast<size_t>(layout.entries)));
    WritePackedDib(file + kBmpFileHeader, bitmap, layout);
    *bytes = file;
    *size = kBmpFileHeader + dibBytes;
    return 0;
}

}  // namespace win
}  // namespace zel
