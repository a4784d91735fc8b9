// SPDX-License-Identifier: MIT
// DdbToPackedDib, CreateSystemPalette and zelConvertDDBIntoBitmap.
#include "win/ddb_reader.h"

#include <algorithm>
#include <cstring>

#include "common/dib_bytes.h"
#include "platform/gdi.h"
#include "platform/memory.h"
#include "win/dib_layout.h"
#include "zel.h"

namespace zel {
namespace win {
namespace {

using platform::DibHeader;

uint64_t TableEntries(const DibHeader& h) { return dib::ColorTableEntries(h.biBitCount, h.biClrUsed); }

}  // namespace

HGLOBAL DdbToPackedDib(HBITMAP bitmap, HPALETTE palette) {
    platform::BitmapFacts facts;
    if (bitmap == nullptr || !platform::GetBitmapFacts(bitmap, &facts)) return nullptr;
    if (facts.width <= 0 || facts.height <= 0) return nullptr;
    const uint32_t depth = static_cast<uint32_t>(facts.planes) * facts.bitsPixel;
    const uint16_t bitCount = depth <= 1 ? 1 : depth <= 4 ? 4 : depth <= 8 ? 8 : 24;

    DibHeader h;
    std::memset(&h, 0, sizeof h);
    h.biSize = sizeof h;
    h.biWidth = facts.width;
    h.biHeight = facts.height;
    h.biPlanes = 1;
    h.biBitCount = bitCount;

    HPALETTE use = palette != nullptr ? palette : platform::GetDefaultPalette();
    platform::DeviceContext dc = platform::GetScreenDc();
    if (dc == nullptr) return nullptr;
    HPALETTE previous = platform::SelectPaletteInto(dc, use, false);
    platform::RealizePaletteIn(dc);

    HGLOBAL block = platform::AllocateBlock(sizeof h + 4 * static_cast<size_t>(TableEntries(h)));
    if (block != nullptr) {
        // First pass: GDI completes the header (and the colour table).
        uint8_t* p = static_cast<uint8_t*>(platform::LockBlock(block));
        if (p == nullptr) {
            platform::FreeBlock(block);
            block = nullptr;
        } else {
            std::memcpy(p, &h, sizeof h);
            platform::GetDibBits(dc, bitmap, 0, static_cast<uint32_t>(facts.height), nullptr, p);
            std::memcpy(&h, p, sizeof h);
            platform::UnlockBlock(block);
        }
    }
    if (block != nullptr) {
        // The rows GDI writes are ((bits x width + 31) / 32) x 4 x height
        // bytes whatever biSizeImage says; a block sized by a smaller
        // biSizeImage would be overrun, so the larger of the two is used.
        const uint64_t rows = DibRowLength(h.biBitCount, h.biWidth) * static_cast<uint64_t>(facts.height);
        if (h.biSizeImage == 0) h.biSizeImage = static_cast<uint32_t>(rows);
        const uint64_t image = std::max<uint64_t>(h.biSizeImage, rows);
        const uint64_t table = 4ull * TableEntries(h);
        const uint64_t total = sizeof h + table + image;
        HGLOBAL grown = total <= UINT32_MAX && h.biSize == sizeof h
                            ? platform::ReallocateBlock(block, static_cast<size_t>(total))
                            : nullptr;
        if (grown == nullptr) {
            platform::FreeBlock(block);
            block = nullptr;
        } else {
            block = grown;
            uint8_t* p = static_cast<uint8_t*>(platform::LockBlock(block));
            bool read = false;
            if (p != nullptr) {
                std::memcpy(p, &h, sizeof h);
                read = platform::GetDibBits(dc, bitmap, 0, static_cast<uint32_t>(facts.height),
                                            p + sizeof h + table, p) != 0;
                platform::UnlockBlock(block);
            }
            if (!read) {
                platform::FreeBlock(block);
                block = nullptr;
            }
        }
    }
    if (previous != nullptr) platform::SelectPaletteInto(dc, previous, true);
    platform::RealizePaletteIn(dc);
    platform::ReleaseScreenDc(dc);
    return block;
}

HPALETTE CreateSystemPalette() {
    platform::DeviceContext dc = platform::GetScreenDc();
    if (dc == nullptr) return nullptr;
    const uint32_t depth = static_cast<uint32_t>(platform::GetDeviceCap(dc, platform::DeviceCap::Planes) *
                                                 platform::GetDeviceCap(dc, platform::DeviceCap::BitsPixel));
    // 2^(depth mod 32) entries; a system palette has at most 256, so the 16-
    // and 24-bit depths (whose counts would not even fit the 16-bit field)
    // are held to 256 rather than allocating megabytes for nothing.
    const uint32_t n = std::min<uint32_t>(1u << (depth % 32), 256);
    HPALETTE made = nullptr;
    HGLOBAL block = platform::AllocateBlock(8 + 4 * static_cast<size_t>(n));
    if (block != nullptr) {
        uint8_t* p = static_cast<uint8_t*>(platform::LockBlock(block));
        if (p != nullptr) {
            platform::LogPaletteHeader* lp = reinterpret_cast<platform::LogPaletteHeader*>(p);
            lp->version = 0x300;
            lp->entries = static_cast<uint16_t>(n);
            platform::GetSystemPalette(dc, 0, n, reinterpret_cast<platform::PaletteEntry*>(lp + 1));
            made = platform::CreatePaletteFrom(lp);
            platform::UnlockBlock(block);
        }
        platform::FreeBlock(block);
    }
    platform::ReleaseScreenDc(dc);
    return made;
}

}  // namespace win
}  // namespace zel

extern "C" ZEL_API uint16_t zelConvertDDBIntoBitmap(HBITMAP ddb, BitmapRecord** result) {
    if (result == nullptr) return ZEL_ERR_UNUSABLE;
    *result = nullptr;
    HPALETTE palette = zel::win::CreateSystemPalette();
    HGLOBAL block = zel::win::DdbToPackedDib(ddb, palette);
    uint16_t code = ZEL_ERR_UNUSABLE;
    if (block != nullptr) {
        code = zelConvertDIBIntoBitmap(block, result);
        zel::platform::FreeBlock(block);
    }
    if (palette != nullptr) zel::platform::DeleteGdiObject(palette);
    return code;
}
