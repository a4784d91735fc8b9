// SPDX-License-Identifier: MIT
// The desktop clipboard's image forms. The BMP form is the packed DIB behind
// a file header (common/dib_bytes.h, as the base library's BMP files). PNG
// goes through the base library's codecs in memory, with BMP bytes as the
// go-between: the base library reads and writes BMP through the one
// packed-DIB reader and writer, so an imported PNG becomes exactly the packed
// DIB the library's own writer makes of its pixels, and no temporary file is
// written.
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
    *why = ImportFailure::Unreadable;
    // The frame size from the header chunk, which comes first in every PNG file.
    if (png.size() >= 24 && std::memcmp(png.data() + 12, "IHDR", 4) == 0) {
        auto be32 = [&](size_t at) { return uint32_t(png[at]) << 24 | png[at + 1] << 16 | png[at + 2] << 8 | png[at + 3]; };
        if (!ImportFitsTheBound(be32(16), be32(20))) {
            *why = ImportFailure::TooLarge;
            return nullptr;
        }
    }
    BaseBitmap image;
    if (zelLoadBitmapFromMemory(png.data(), png.size(), &image.bitmap, nullptr, nullptr) != 0) return nullptr;
    if (image.bitmap->BitsPerComponent > 8) {
        // A DIB holds 8 bits per component at most: 16-bit files are read at 8.
        LoadParameters eight{};
        eight.PixelType = image.bitmap->PixelType;
        zelFreeBitmap(image.bitmap);
        image.bitmap = nullptr;
        if (zelLoadBitmapFromMemory(png.data(), png.size(), &image.bitmap, &eight, nullptr) != 0) return nullptr;
    }
    BaseBlock bmp;
    if (zelSaveBitmapToMemory(image.bitmap, ZELBASE_FORMAT_BMP, 0, &bmp.bytes, &bmp.size) != 0 ||
        bmp.size < dib::kBmpFileHeader)
        return nullptr;
    return BlockOf(static_cast<const uint8_t*>(bmp.bytes) + dib::kBmpFileHeader, bmp.size - dib::kBmpFileHeader);
}

HGLOBAL DibOfBmp(const Bytes& bmp, ImportFailure* why) {
    *why = ImportFailure::Unreadable;
    // Unwrapped as the base library's BMP reader unwraps a file: later header
    // versions cut to 40 bytes with their masks after it, pixel data moved up
    // against the colour table.
    Bytes packed(bmp.size());
    size_t size = 0;
    if (dib::PackedDibFromBmpFile(bmp.data(), bmp.size(), packed.data(), &size) != 0 || size < dib::kInfoHeader ||
        dib::LoadLe32(packed.data()) != dib::kInfoHeader)
        return nullptr;
    const int64_t width = static_cast<int32_t>(dib::LoadLe32(packed.data() + 4));
    const int64_t height = static_cast<int32_t>(dib::LoadLe32(packed.data() + 8));
    if (!ImportFitsTheBound(static_cast<uint64_t>(width < 0 ? -width : width),
                            static_cast<uint64_t>(height < 0 ? -height : height))) {
        *why = ImportFailure::TooLarge;
        return nullptr;
    }
    return BlockOf(packed.data(), size);
}

}  // namespace posix
}  // namespace platform
}  // namespace zel
