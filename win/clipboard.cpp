// SPDX-License-Identifier: MIT
// zelImportFromClipboard and zelExportIntoClipboard, with the rendering of
// metafile pictures.
#include <algorithm>
#include <cstring>

#include "platform/clipboard.h"
#include "platform/gdi.h"
#include "platform/memory.h"
#include "win/ddb_reader.h"
#include "win/metafile.h"
#include "zel.h"

namespace zel {
namespace win {

PictureSize MetafilePictureSize(int32_t xExt, int32_t yExt, int32_t logPixelsX, int32_t logPixelsY) {
    if (xExt == 0 || yExt == 0) return {256, 256};
    const int64_t w = int64_t(xExt) * logPixelsX / 2540;
    const int64_t h = int64_t(yExt) * logPixelsY / 2540;
    return {static_cast<int32_t>(std::clamp<int64_t>(w, INT32_MIN, INT32_MAX)),
            static_cast<int32_t>(std::clamp<int64_t>(h, INT32_MIN, INT32_MAX))};
}

bool IsEmptyPackedDib(HGLOBAL dib) {
    const uint8_t* p = static_cast<const uint8_t*>(platform::LockBlock(dib));
    if (p == nullptr) return false;
    platform::DibHeader h;
    const bool whole = platform::BlockSize(dib) >= sizeof h;
    if (whole) std::memcpy(&h, p, sizeof h);
    platform::UnlockBlock(dib);
    return whole && h.biSize == sizeof h && (h.biWidth == 0 || h.biHeight == 0);
}

namespace {

// Plays the metafile picture into a white bitmap of its size and reads it.
uint16_t RenderMetafilePicture(HGLOBAL picture, BitmapRecord** result) {
    platform::MetafilePicture mfp;
    const uint8_t* p = static_cast<const uint8_t*>(platform::LockBlock(picture));
    if (p == nullptr) return ZEL_ERR_SYSTEM;
    const bool whole = platform::BlockSize(picture) >= sizeof mfp;
    if (whole) std::memcpy(&mfp, p, sizeof mfp);
    platform::UnlockBlock(picture);
    if (!whole) return ZEL_ERR_SYSTEM;

    platform::DeviceContext display = platform::CreateDisplayDc();
    if (display == nullptr) return ZEL_ERR_SYSTEM;
    const PictureSize size =
        MetafilePictureSize(mfp.xExt, mfp.yExt, platform::GetDeviceCap(display, platform::DeviceCap::LogPixelsX),
                            platform::GetDeviceCap(display, platform::DeviceCap::LogPixelsY));
    platform::DeviceContext memory = platform::CreateMemoryDc(display);
    HBITMAP canvas = memory != nullptr ? platform::CreateCompatibleBitmapFor(display, size.width, size.height) : nullptr;
    HGLOBAL block = nullptr;
    if (canvas != nullptr) {
        HBITMAP previous = platform::SelectBitmapInto(memory, canvas);
        platform::FillWhite(memory, size.width, size.height);
        platform::PrepareMetafileMapping(memory, mfp.mapMode, size.width, size.height);
        platform::PlayMetafile(memory, mfp.metafile);
        // The canvas is deselected before it is read: GDI reads no bitmap
        // that is selected into a DC.
        if (previous != nullptr) platform::SelectBitmapInto(memory, previous);
        block = DdbToPackedDib(canvas, nullptr);
    }
    const uint16_t code = zelConvertDIBIntoBitmap(block, result);
    if (canvas != nullptr) platform::DeleteGdiObject(canvas);
    platform::FreeBlock(block);
    if (memory != nullptr) platform::DeleteDc(memory);
    platform::DeleteDc(display);
    return code;
}

}  // namespace
}  // namespace win
}  // namespace zel

extern "C" ZEL_API uint16_t zelImportFromClipboard(BitmapRecord** result) {
    using namespace zel::platform;
    if (result == nullptr) return ZEL_ERR_UNUSABLE;
    *result = nullptr;
    if (!ClipboardOpen()) return ZEL_ERR_SYSTEM;
    uint16_t code = ZEL_ERR_SYSTEM;
    // The bitmap form first, then the packed DIB, then a metafile picture.
    // Handles from the clipboard stay the clipboard's.
    // An empty bitmap has no bitmap form that GDI reads back (there is no
    // device-dependent bitmap of 0 pixels: the form made from an empty DIB is
    // GDI's 1 x 1 stand-in); when the packed DIB is empty it is read itself,
    // so an empty bitmap comes back from the clipboard as it went in.
    const bool bitmapForm =
        ClipboardHasFormat(kClipboardBitmap) &&
        !(ClipboardHasFormat(kClipboardDib) &&
          zel::win::IsEmptyPackedDib(static_cast<HGLOBAL>(ClipboardGetData(kClipboardDib))));
    if (bitmapForm) {
        HBITMAP bitmap = static_cast<HBITMAP>(ClipboardGetData(kClipboardBitmap));
        HPALETTE palette =
            ClipboardHasFormat(kClipboardPalette) ? static_cast<HPALETTE>(ClipboardGetData(kClipboardPalette)) : nullptr;
        HGLOBAL block = zel::win::DdbToPackedDib(bitmap, palette);
        code = zelConvertDIBIntoBitmap(block, result);
        FreeBlock(block);
    } else if (ClipboardHasFormat(kClipboardDib)) {
        code = zelConvertDIBIntoBitmap(static_cast<HGLOBAL>(ClipboardGetData(kClipboardDib)), result);
    } else if (ClipboardHasFormat(kClipboardMetafilePict)) {
        code = zel::win::RenderMetafilePicture(static_cast<HGLOBAL>(ClipboardGetData(kClipboardMetafilePict)), result);
    }
    ClipboardClose();
    return code;
}

extern "C" ZEL_API uint16_t zelExportIntoClipboard(BitmapRecord* bitmap) {
    using namespace zel::platform;
    if (bitmap == nullptr || bitmap->BitsPerComponent > 8) return ZEL_ERR_UNUSABLE;
    // The packed DIB is made before the clipboard is opened and emptied, so a
    // conversion that fails leaves the clipboard's contents as they were.
    HGLOBAL dib = nullptr;
    const uint16_t code = zelConvertBitmapIntoDIB(bitmap, &dib);
    if (code != ZEL_OK) return code;
    if (!ClipboardOpen()) {
        FreeBlock(dib);
        return ZEL_ERR_SYSTEM;
    }
    ClipboardEmpty();
    uint16_t result = ZEL_OK;
    // Refused data stays ours: free it and report the failure.
    if (ClipboardSetData(kClipboardDib, dib) == nullptr) {
        FreeBlock(dib);
        result = ZEL_ERR_SYSTEM;
    }
    ClipboardClose();
    return result;
}
