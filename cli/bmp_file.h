// The BMP file format around a packed DIB: a 14-byte BITMAPFILEHEADER, then
// the DIB. Kept apart from the tool's file handling so the fuzz target can
// reach it.
#pragma once

#include <cstdint>
#include <vector>

#include "zelbase.h"

namespace zelcli {

namespace bmp {
inline uint32_t U32(const uint8_t* p) {
    return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24;
}
inline uint16_t U16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
constexpr size_t kFileHeader = 14;
constexpr uint32_t kInfoHeader = 40;
}  // namespace bmp

// The packed DIB of a BMP file's bytes, checked against the file's size: 0, or
// 21 (not a BMP file) or 22 (the headers promise more than the file holds).
// The later header versions that common tools write (V2 to V5, 52 to 124
// bytes) are cut to the 40-byte header with their bit-field masks after it,
// and pixel data found after a gap (bfOffBits beyond the colour table) is
// moved up against the table. Core headers and other sizes are passed on as
// they are, for the packed-DIB reader to refuse.
inline uint16_t PackedDibFromBmpFile(const std::vector<uint8_t>& file, std::vector<uint8_t>* packed) {
    using namespace bmp;
    packed->clear();
    if (file.size() < kFileHeader + 4 || file[0] != 'B' || file[1] != 'M') return ZELBASE_ERR_FILE_FORMAT;
    const uint64_t offBits = U32(&file[10]);
    const uint8_t* dib = file.data() + kFileHeader;
    const uint64_t headerSize = U32(dib);
    if (headerSize < kInfoHeader || kFileHeader + headerSize > file.size()) {
        packed->assign(file.begin() + kFileHeader, file.end());
        return 0;
    }
    const uint16_t bits = U16(dib + 14);
    const uint32_t compression = U32(dib + 16);
    const uint32_t clrUsed = U32(dib + 32);
    const uint64_t entries = clrUsed != 0 ? clrUsed : bits <= 8 ? (1u << bits) : 0;
    const bool masks = compression == 3 || compression == 6;
    packed->assign(dib, dib + kInfoHeader);
    (*packed)[0] = kInfoHeader;
    (*packed)[1] = (*packed)[2] = (*packed)[3] = 0;
    uint64_t tableAt = kFileHeader + headerSize;
    if (masks) {
        (*packed)[16] = 3;  // BI_ALPHABITFIELDS (6) reads as BI_BITFIELDS with its three colour masks
        if (headerSize >= 52) {
            packed->insert(packed->end(), dib + 40, dib + 52);  // masks inside the later headers
        } else {
            // After a 40-byte header: three masks, four with the alpha mask.
            const uint64_t maskBytes = compression == 6 ? 16 : 12;
            if (tableAt + maskBytes > file.size()) return ZELBASE_ERR_FILE_DATA;
            packed->insert(packed->end(), file.begin() + tableAt, file.begin() + tableAt + 12);
            tableAt += maskBytes;
        }
    }
    const uint64_t tableEnd = tableAt + 4 * entries;
    // Pixel data may start after a gap, never inside the table.
    const uint64_t rowsAt = offBits != 0 ? offBits : tableEnd;
    if (tableEnd > file.size() || rowsAt < tableEnd || rowsAt > file.size()) return ZELBASE_ERR_FILE_DATA;
    packed->insert(packed->end(), file.begin() + tableAt, file.begin() + tableEnd);
    packed->insert(packed->end(), file.begin() + rowsAt, file.end());
    return 0;
}

}  // namespace zelcli
