// SPDX-License-Identifier: MIT
// The BMP file header around a packed DIB, and the frame size a BMP file
// declares.
#include "common/dib_bytes.h"

#include <cstring>

namespace zel {
namespace dib {

bool BmpDeclaredSize(const uint8_t* file, size_t size, uint64_t* width, uint64_t* height) {
    if (size < kBmpFileHeader + 4 || file[0] != 'B' || file[1] != 'M') return false;
    const uint8_t* info = file + kBmpFileHeader;
    if (LoadLe32(info) == 12) {  // OS/2 1.x: 16-bit sizes
        if (size < kBmpFileHeader + 8) return false;
        *width = LoadLe16(info + 4);
        *height = LoadLe16(info + 6);
        return true;
    }
    if (size < kBmpFileHeader + 12) return false;
    const int64_t w = static_cast<int32_t>(LoadLe32(info + 4)), h = static_cast<int32_t>(LoadLe32(info + 8));
    *width = static_cast<uint64_t>(w < 0 ? -w : w);
    *height = static_cast<uint64_t>(h < 0 ? -h : h);
    return true;
}

bool BmpFileOfPackedDib(const uint8_t* dib, size_t size, std::vector<uint8_t>* file) {
    if (size < kInfoHeader || LoadLe32(dib) != kInfoHeader || size > UINT32_MAX - kBmpFileHeader) return false;
    const uint64_t masks = LoadLe32(dib + 16) == 3 ? 12 : 0;  // BI_BITFIELDS: three masks before the table
    const uint64_t rowsAt = kInfoHeader + masks + 4 * ColorTableEntries(LoadLe16(dib + 14), LoadLe32(dib + 32));
    if (rowsAt > size) return false;
    file->assign(kBmpFileHeader + size, 0);
    uint8_t* p = file->data();
    p[0] = 'B';
    p[1] = 'M';
    StoreLe32(p + 2, static_cast<uint32_t>(kBmpFileHeader + size));
    StoreLe32(p + 10, static_cast<uint32_t>(kBmpFileHeader + rowsAt));
    std::memcpy(p + kBmpFileHeader, dib, size);
    return true;
}

}  // namespace dib
}  // namespace zel
