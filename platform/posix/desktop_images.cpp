// SPDX-License-Identifier: MIT
// The desktop clipboard's image forms. An export's BMP form is the packed DIB
// behind a file header (common/dib_bytes.h); its PNG form is that file
// through the base library's codecs. An import, PNG or BMP, goes through the
// base library's codecs too: decoded, written as a BMP file in memory, and
// taken without its file header as the packed DIB. The codecs read and write
// memory, so no temporary file is written on either path.
#include "platform/posix/desktop_images.h"

#include <cstring>

#include "common/decoder_limits.h"
#include "common/dib_bytes.h"
#include "platform/memory.h"
#include "zelbase.h"

namespace zel {
namespace platform {
namespace posix {
namespace {

// A block of the platform's global memory holding a copy of bytes, or null.
HGLOBAL BlockOf(const uint8_t* bytes, size_t size) {
    HGLOBAL block = AllocateBlock(size);
    if (block == nullptr) return nullptr;
    void* p = LockBlock(block);
    if (p == nullptr) {
        FreeBlock(block);
        return nullptr;
    }
    std::memcpy(p, bytes, size);
    UnlockBlock(block);
    return block;
}

// The base library's objects, freed on every path.
struct BaseBlock {
    void* bytes = nullptr;
    size_t size = 0;
    ~BaseBlock() { zelMemoryFree(bytes); }
};
struct BaseBitmap {
    BitmapRecord* bitmap = nullptr;
    ~BaseBitmap() { zelFreeBitmap(bitmap); }
};

// The memory an import of a width x height image costs at most, counted
// before anything is decoded: the decoded pixels (up to 8 bytes a pixel), the
// BMP bytes made of them (up to 4; freed once the packed DIB, up to 4, is
// copied out), the bitmap form the import reads the DIB through (4: a
// screen-compatible bitmap) and the imported bitmap (4). Held to the
// decoders' memory bound, as a file's decoded size is: a small PNG from
// another program may declare 20000 x 20000 pixels, which would cost several
// gigabytes on this path.
bool ImportFitsTheBound(uint64_t width, uint64_t height) {
    const uint64_t pixels = width * height;  // both below 2^32: no overflow
    return pixels <= platform::DecoderMemoryBound() / 20;
}

// An image file through the base library, as a packed DIB: decoded (16-bit
// files at 8 bits per component, all a DIB holds), written as a BMP file in
// memory and taken without its file header. The declared frame size, when
// known, is held to the bound before anything is decoded.
HGLOBAL DibOfImageFile(const Bytes& file, bool sized, uint64_t width, uint64_t height, ImportFailure* why) {
    *why = ImportFailure::Unreadable;
    if (sized && !ImportFitsTheBound(width, height)) {
        *why = ImportFailure::TooLarge;
        return nullptr;
    }
    BaseBitmap image;
    if (zelLoadBitmapFromMemory(file.data(), file.size(), &image.bitmap, nullptr, nullptr) != 0) return nullptr;
    if (image.bitmap->BitsPerComponent > 8) {
        LoadParameters eight{};
        eight.PixelType = image.bitmap->PixelType;
        zelFreeBitmap(image.bitmap);
        image.bitmap = nullptr;
        if (zelLoadBitmapFromMemory(file.data(), file.size(), &image.bitmap, &eight, nullptr) != 0) return nullptr;
    }
    if (!ImportFitsTheBound(static_cast<uint64_t>(image.bitmap->Width), static_cast<uint64_t>(image.bitmap->Height))) {
        *why = ImportFailure::TooLarge;
        return nullptr;
    }
    BaseBlock bmp;
    if (zelSaveBitmapToMemory(image.bitmap, ZELBASE_FORMAT_BMP, 0, &bmp.bytes, &bmp.size) != 0 ||
        bmp.size < dib::kBmpFileHeader)
        return nullptr;
    return BlockOf(static_cast<const uint8_t*>(bmp.bytes) + dib::kBmpFileHeader, bmp.size - dib::kBmpFileHeader);
}

}  // namespace

bool OfferedForms(const uint8_t* dib, size_t size, Bytes* png, Bytes* bmp) {
    png->clear();
    if (!dib::BmpFileOfPackedDib(dib, size, bmp)) return false;
    if (dib::LoadLe32(dib + 4) == 0 || dib::LoadLe32(dib + 8) == 0) return true;
    BaseBitmap image;
    BaseBlock encoded;
    if (zelLoadBitmapFromMemory(bmp->data(), bmp->size(), &image.bitmap, nullptr, nullptr) != 0 ||
        zelSaveBitmapToMemory(image.bitmap, ZELBASE_FORMAT_PNG, 0, &encoded.bytes, &encoded.size) != 0)
        return false;
    const uint8_t* p = static_cast<const uint8_t*>(encoded.bytes);
    png->assign(p, p + encoded.size);
    return true;
}

HGLOBAL DibOfPng(const Bytes& png, ImportFailure* why) {
    // The frame size from the header chunk, which comes first in every PNG file.
    const bool sized = png.size() >= 24 && std::memcmp(png.data() + 12, "IHDR", 4) == 0;
    auto be32 = [&](size_t at) { return uint32_t(png[at]) << 24 | png[at + 1] << 16 | png[at + 2] << 8 | png[at + 3]; };
    return DibOfImageFile(png, sized, sized ? be32(16) : 0, sized ? be32(20) : 0, why);
}

HGLOBAL DibOfBmp(const Bytes& bmp, ImportFailure* why) {
    uint64_t width = 0, height = 0;
    const bool sized = dib::BmpDeclaredSize(bmp.data(), bmp.size(), &width, &height);
    return DibOfImageFile(bmp, sized, width, height, why);
}

}  // namespace posix
}  // namespace platform
}  // namespace zel
