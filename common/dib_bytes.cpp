// SPDX-License-Identifier: MIT
// BMP file headers around packed DIBs, both ways.
#include "common/dib_bytes.h"

#include <cstring>

#include "base/zelbase.h"

namespace zel {
namespace dib {

void WriteBmpFileHeader(uint8_t* file, uint32_t fileSize, uint32_t rowsOffset) {
    std::memset(file, 0, kBmpFileHeader);
    file[0] = 'B';
    file[1] = 'M';
    StoreLe32(file + 2, fileSize);
    StoreLe32(file + 10, rowsOffset);
}

uint16_t PackedDibFromBmpFile(const uint8_t* file, size_t size, uint8_t* packed, size_t* packedSize) {
    *packedSize = 0;
    if (size < 2 || file[0] != 'B' || file[1] != 'M') return ZELBASE_ERR_FILE_FORMAT;
    if (size < kBmpFileHeader + 4) return ZELBASE_ERR_FILE_DATA;  // cut short inside the headers
    const uint64_t offBits = LoadLe32(file + 10);
    const uint8_t* dib = file + kBmpFileHeader;
    const uint64_t headerSize = LoadLe32(dib);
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
    const uint64_t entries = ColorTableEntries(LoadLe16(dib + 14), LoadLe32(dib + 32));
    const uint32_t compression = LoadLe32(dib + 16);
    const bool masks = compression == 3 || compression == 6;
    append(dib, kInfoHeader);
    StoreLe32(packed, kInfoHeader);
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

bool BmpFileOfPackedDib(const uint8_t* dib, size_t size, std::vector<uint8_t>* file) {
    if (size < kInfoHeader || LoadLe32(dib) != kInfoHeader || size > UINT32_MAX - kBmpFileHeader) return false;
    const uint64_t masks = LoadLe32(dib + 16) == 3 ? 12 : 0;  // BI_BITFIELDS: three masks before the table
    const uint64_t rowsAt = kInfoHeader + masks + 4 * ColorTableEntries(LoadLe16(dib + 14), LoadLe32(dib + 32));
    if (rowsAt > size) return false;
    file->resize(kBmpFileHeader + size);
    WriteBmpFileHeader(file->data(), static_cast<uint32_t>(kBmpFileHeader + size),
                       static_cast<uint32_t>(kBmpFileHeader + rowsAt));
    std::memcpy(file->data() + kBmpFileHeader, dib, size);
    return true;
}

}  // namespace dib
}  // namespace zel
