// .bmp files through the library's packed-DIB functions: a BMP file is a
// 14-byte BITMAPFILEHEADER followed by a packed DIB.
//
// Reading checks the file header against the file's size (bmp_file.h) and
// hands the DIB to zelConvertDIBIntoBitmap in a global block of exactly the
// bytes it has, so the reader never reads past the file. The bytes come from
// and go to the tool's one file reader and writer (image_io.cpp).
#include <cstdio>
#include <cstring>
#include <vector>

#include "bmp_file.h"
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

void Put32(std::vector<uint8_t>& v, uint32_t x) {
    for (int i = 0; i < 4; ++i) v.push_back(static_cast<uint8_t>(x >> (8 * i)));
}

using bmp::kFileHeader;
using bmp::kInfoHeader;
using bmp::U32;

}  // namespace

uint16_t BmpBytesToBitmap(const std::vector<uint8_t>& file, BitmapRecord** image) {
    std::vector<uint8_t> packed;
    const uint16_t checked = PackedDibFromBmpFile(file, &packed);
    if (checked != 0) return checked;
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

uint16_t BitmapToBmpBytes(const BitmapRecord* image, std::vector<uint8_t>* out) {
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
    out->assign({'B', 'M'});
    Put32(*out, static_cast<uint32_t>(kFileHeader + size));
    Put32(*out, 0);
    Put32(*out, static_cast<uint32_t>(kFileHeader + kInfoHeader + table));
    out->insert(out->end(), dib, dib + size);
    BlockUnlock(block);
    BlockFree(block);
    return ZEL_OK;
}

}  // namespace zelcli
