// SPDX-License-Identifier: MIT
// BMP files around the packed-DIB reader and writer.
#include "win/bmp_file.h"

#include <cstring>

#include "win/dib_layout.h"
#include "win/dib_reader.h"
#include "zelbase.h"

namespace zel {
namespace win {
namespace {

uint32_t U32(const uint8_t* p) {
    return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24;
}
uint16_t U16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
void Put32(uint8_t* p, uint32_t x) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(x >> (8 * i));
}
constexpr uint32_t kInfoHeader = 40;

}  // namespace

uint16_t PackedDibFromBmpFile(const uint8_t* file, size_t size, uint8_t* packed, size_t* packedSize) {
    *packedSize = 0;
    if (size < 2 || file[0] != 'B' || file[1] != 'M') return ZELBASE_ERR_FILE_FORMAT;
    if (size < kBmpFileHeader + 4) return ZELBASE_ERR_FILE_DATA;  // cut short inside the headers
    const uint64_t offBits = U32(file + 10);
    const uint8_t* dib = file + kBmpFileHeader;
    const uint64_t headerSize = U32(dib);
    size_t n = 0;
    auto append = [&](const uint8_t* from, uint64_t count) {
        std::memcpy(packed + n, from, static_cast<size_t>(count));
        n += static_cast<size_t>(count);
    };
    if (headerSize < kInfoHeader || kBmpFileHeader + headerSize > size) {
        append(dib, size - kBmpFileHeader);
        *packedSize = n;
        return 0;
    }
    const uint16_t bits = U16(dib + 14);
    const uint32_t compression = U32(dib + 16);
    const uint32_t clrUsed = U32(dib + 32);
    const uint64_t entries = clrUsed != 0 ? clrUsed : bits <= 8 ? (1u << bits) : 0;
    const bool masks = compression == 3 || compression == 6;
    append(dib, kInfoHeader);
    packed[0] = kInfoHeader;
    packed[1] = packed[2] = packed[3] = 0;
    uint64_t tableAt = kBmpFileHeader + headerSize;
    if (masks) {
        packed[16] = 3;  // BI_ALPHABITFIELDS (6) reads as BI_BITFIELDS with its three colour masks
        if (headerSize >= 52) {
            append(dib + 40, 12);  // masks inside the later headers
        } else {
            // After a 40-byte header: three masks, four with the alpha mask.
            const uint64_t maskBytes = compression == 6 ? 16 : 12;
            if (tableAt + maskBytes > size) return ZELBASE_ERR_FILE_DATA;
            append(file + tableAt, 12);
            tableAt += maskBytes;
        }
    }
    const uint64_t tableEnd = tableAt + 4 * entries;
    // Pixel data may start after a gap, never inside the table.
    const uint64_t rowsAt = offBits != 0 ? offBits : tableEnd;
    if (tableEnd > size || rowsAt < tableEnd || rowsAt > size) return ZELBASE_ERR_FILE_DATA;
    append(file + tableAt, tableEnd - tableAt);
    append(file + rowsAt, size - rowsAt);
    *packedSize = n;
    return 0;
}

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
    file[0] = 'B';
    file[1] = 'M';
    Put32(file + 2, static_cast<uint32_t>(kBmpFileHeader + dibBytes));
    Put32(file + 10, static_cast<uint32_t>(kBmpFileHeader + kInfoHeader + 4 * static_cast<size_t>(layout.entries)));
    WritePackedDib(file + kBmpFileHeader, bitmap, layout);
    *bytes = file;
    *size = kBmpFileHeader + dibBytes;
    return 0;
}

}  // namespace win
}  // namespace zel
