// .bmp files through the library's packed-DIB functions: a BMP file is a
// 14-byte BITMAPFILEHEADER followed by a packed DIB.
//
// Reading checks the file header against the file's size and hands the DIB to
// zelConvertDIBIntoBitmap in a global block of exactly the bytes it has, so the
// reader never reads past the file. The later header versions that common
// tools write (V2 to V5, 52 to 124 bytes) are cut to the 40-byte header with
// their bit-field masks after it, and pixel data found after a gap (bfOffBits
// beyond the colour table) is moved up against the table.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

#include "commands.h"
#ifndef _WIN32
#include "zel_platform.h"
#endif

namespace zelcli {
namespace {

#ifdef _WIN32
HGLOBAL BlockAlloc(size_t n) { return GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, n); }
void* BlockLock(HGLOBAL h) { return GlobalLock(h); }
void BlockUnlock(HGLOBAL h) { GlobalUnlock(h); }
void BlockFree(HGLOBAL h) { GlobalFree(h); }
#else
HGLOBAL BlockAlloc(size_t n) { return zelGlobalAlloc(ZEL_GMEM_MOVEABLE | ZEL_GMEM_ZEROINIT, n); }
void* BlockLock(HGLOBAL h) { return zelGlobalLock(h); }
void BlockUnlock(HGLOBAL h) { zelGlobalUnlock(h); }
void BlockFree(HGLOBAL h) { zelGlobalFree(h); }
#endif

uint32_t U32(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24; }
uint16_t U16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
void Put32(std::vector<uint8_t>& v, uint32_t x) {
    for (int i = 0; i < 4; ++i) v.push_back(static_cast<uint8_t>(x >> (8 * i)));
}

constexpr size_t kFileHeader = 14;
constexpr uint32_t kInfoHeader = 40;

uint16_t LoadBmp(const std::string& path, BitmapRecord** image) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return ZELBASE_ERR_FILE_OPEN;
    const std::vector<uint8_t> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (file.size() < kFileHeader + 4 || file[0] != 'B' || file[1] != 'M') return ZELBASE_ERR_FILE_FORMAT;
    const uint64_t offBits = U32(&file[10]);
    const uint8_t* dib = file.data() + kFileHeader;
    const uint64_t headerSize = U32(dib);
    // The packed DIB: a 40-byte header, masks, the colour table, the rows.
    std::vector<uint8_t> packed;
    if (headerSize >= kInfoHeader && kFileHeader + headerSize <= file.size()) {
        const uint16_t bits = U16(dib + 14);
        const uint32_t compression = U32(dib + 16);
        const uint32_t clrUsed = U32(dib + 32);
        uint64_t entries = clrUsed != 0 ? clrUsed : bits <= 8 ? (1u << bits) : 0;
        const bool masks = compression == 3 || compression == 6;
        packed.assign(dib, dib + kInfoHeader);
        packed[0] = kInfoHeader;
        packed[1] = packed[2] = packed[3] = 0;
        uint64_t tableAt = kFileHeader + headerSize;
        if (masks) {
            packed[16] = 3;  // BI_ALPHABITFIELDS (6) reads as BI_BITFIELDS with its three colour masks
            if (headerSize >= 52) {
                packed.insert(packed.end(), dib + 40, dib + 52);  // masks inside the later headers
            } else {
                // After a 40-byte header: three masks, four with the alpha mask.
                const uint64_t maskBytes = compression == 6 ? 16 : 12;
                if (tableAt + maskBytes > file.size()) return ZELBASE_ERR_FILE_DATA;
                packed.insert(packed.end(), file.begin() + tableAt, file.begin() + tableAt + 12);
                tableAt += maskBytes;
            }
        }
        const uint64_t tableEnd = tableAt + 4 * entries;
        // Pixel data may start after a gap, never inside the table.
        const uint64_t rowsAt = offBits != 0 ? offBits : tableEnd;
        if (tableEnd > file.size() || rowsAt < tableEnd || rowsAt > file.size()) return ZELBASE_ERR_FILE_DATA;
        packed.insert(packed.end(), file.begin() + tableAt, file.begin() + tableEnd);
        packed.insert(packed.end(), file.begin() + rowsAt, file.end());
    } else {
        // Core headers and the like: the reader refuses them with its own code.
        packed.assign(file.begin() + kFileHeader, file.end());
    }
    HGLOBAL block = BlockAlloc(packed.size());
    if (block == nullptr) return ZEL_ERR_MEMORY;
    void* p = BlockLock(block);
    if (p == nullptr) {
        BlockFree(block);
        return ZEL_ERR_MEMORY;
    }
    std::memcpy(p, packed.data(), packed.size());
    BlockUnlock(block);
    const uint16_t code = zelConvertDIBIntoBitmap(block, image);
    BlockFree(block);
    return code;
}

uint16_t SaveBmp(const std::string& path, const BitmapRecord* image) {
    HGLOBAL block = nullptr;
    const uint16_t code = zelConvertBitmapIntoDIB(const_cast<BitmapRecord*>(image), &block);
    if (code != ZEL_OK) return code;
    const uint8_t* dib = static_cast<const uint8_t*>(BlockLock(block));
    if (dib == nullptr) {
        BlockFree(block);
        return ZEL_ERR_MEMORY;
    }
    // The DIB's own size: the block may be larger (Windows rounds block sizes up).
    const uint64_t table = 4ull * U32(dib + 32);
    const uint64_t size = kInfoHeader + table + U32(dib + 20);
    std::vector<uint8_t> header = {'B', 'M'};
    Put32(header, static_cast<uint32_t>(kFileHeader + size));
    Put32(header, 0);
    Put32(header, static_cast<uint32_t>(kFileHeader + kInfoHeader + table));
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    const bool ok = out && out.write(reinterpret_cast<const char*>(header.data()), header.size()) &&
                    out.write(reinterpret_cast<const char*>(dib), static_cast<std::streamsize>(size));
    BlockUnlock(block);
    BlockFree(block);
    return ok ? static_cast<uint16_t>(ZEL_OK) : static_cast<uint16_t>(ZELBASE_ERR_FILE_OPEN);
}

const ImageFormatRegistration kBmp({".bmp", LoadBmp, SaveBmp});

}  // namespace
}  // namespace zelcli
