// SPDX-License-Identifier: MIT
// GDI and USER: device contexts, DIB sections, DDBs and their read-back,
// palettes, metafile playback and window rectangles, each function one
// Windows call (or the short sequence its comment in platform/gdi.h names).
#include <cstddef>

#include "platform/gdi.h"

namespace zel {
namespace platform {

// Wraps GDI and USER calls behind the platform's own types, turning their differing failure values
// into null, false or 0. Structures cross by pointer cast rather than by copying fields, so these
// size and offset checks guard every such cast. The functions keep no state: whoever obtains a DC,
// bitmap or palette here must release it, and must select the earlier object back before deleting
// one that is still selected.
static_assert(sizeof(DibHeader) == sizeof(BITMAPINFOHEADER), "BITMAPINFOHEADER layout");
static_assert(sizeof(RgbQuad) == sizeof(RGBQUAD), "RGBQUAD layout");
static_assert(sizeof(PaletteEntry) == sizeof(PALETTEENTRY), "PALETTEENTRY layout");
// The header stands for only the fields before the entry array, so its size must equal that
// array's offset; the entries follow it directly in memory.
static_assert(offsetof(LOGPALETTE, palPalEntry) == sizeof(LogPaletteHeader), "LOGPALETTE layout");
static_assert(sizeof(MetafilePicture) == sizeof(METAFILEPICT) && offsetof(METAFILEPICT, hMF) ==
              offsetof(MetafilePicture, metafile), "METAFILEPICT layout");
static_assert(sizeof(Rect) == sizeof(RECT) && sizeof(Point) == sizeof(POINT), "RECT and POINT layout");

DeviceContext GetScreenDc() { return GetDC(nullptr); }

// Pairs with GetScreenDc. DCs from CreateDisplayDc and CreateMemoryDc go to DeleteDc instead,
// because GDI releases obtained and created DCs by different calls.
void ReleaseScreenDc(DeviceContext dc) {
    if (dc != nullptr) ReleaseDC(nullptr, dc);
}

DeviceContext CreateDisplayDc() { return CreateDCW(L"DISPLAY", nullptr, nullptr, nullptr); }

DeviceContext CreateMemoryDc(DeviceContext dc) { return CreateCompatibleDC(dc); }

void DeleteDc(DeviceContext dc) {
    if (dc != nullptr) DeleteDC(dc);
}

int32_t GetDeviceCap(DeviceContext dc, DeviceCap cap) {
    switch (cap) {
        case DeviceCap::Planes: return GetDeviceCaps(dc, PLANES);
        case DeviceCap::BitsPixel: return GetDeviceCaps(dc, BITSPIXEL);
        case DeviceCap::HorzRes: return GetDeviceCaps(dc, HORZRES);
        case DeviceCap::VertRes: return GetDeviceCaps(dc, VERTRES);
        case DeviceCap::LogPixelsX: return GetDeviceCaps(dc, LOGPIXELSX);
        case DeviceCap::LogPixelsY: return GetDeviceCaps(dc, LOGPIXELSY);
    }
    // Reached only by a value outside the listed enumerators.
    return 0;
}

// On success bits receives the address of the section's pixels, which GDI owns and which stay
// valid until the bitmap is deleted.
HBITMAP CreateDibSection(DeviceContext dc, const void* info, void** bits) {
    return CreateDIBSection(dc, static_cast<const BITMAPINFO*>(info), DIB_RGB_COLORS, bits, nullptr, 0);
}

// CBM_INIT makes GDI convert the rows into the new bitmap; without it the bitmap would be created
// with undefined contents. The header gives the bitmap's size, while info describes how the rows
// are laid out.
HBITMAP CreateDdbFromDib(DeviceContext dc, const DibHeader* header, const void* rows, const void* info) {
    return CreateDIBitmap(dc, reinterpret_cast<const BITMAPINFOHEADER*>(header), CBM_INIT, rows,
                          static_cast<const BITMAPINFO*>(info), DIB_RGB_COLORS);
}

// The bitmap takes the format of whatever dc currently has selected. A fresh memory DC holds a 1x1
// monochrome bitmap, so passing one yields a monochrome result; pass a screen DC for colour.
HBITMAP CreateCompatibleBitmapFor(DeviceContext dc, int32_t width, int32_t height) {
    return CreateCompatibleBitmap(dc, width, height);
}

HBITMAP CreateBitmapOfDepth(int32_t width, int32_t height, uint16_t bitsPixel) {
    return CreateBitmap(width, height, 1, bitsPixel, nullptr);
}

// Returns the bitmap that was selected before. Keep it and select it back before deleting either
// the DC or the new bitmap.
HBITMAP SelectBitmapInto(DeviceContext dc, HBITMAP bitmap) {
    HGDIOBJ previous = SelectObject(dc, bitmap);
    return previous == HGDI_ERROR ? nullptr : static_cast<HBITMAP>(previous);
}

bool GetBitmapFacts(HBITMAP bitmap, BitmapFacts* facts) {
    BITMAP bm;
    // On failure facts is left untouched. On success its bits pointer is non-null only for a DIB
    // section, since a DDB has no memory the caller can address.
    if (bitmap == nullptr || facts == nullptr || GetObjectW(bitmap, sizeof bm, &bm) == 0) return false;
    facts->width = bm.bmWidth;
    facts->height = bm.bmHeight;
    facts->widthBytes = bm.bmWidthBytes;
    facts->planes = bm.bmPlanes;
    facts->bitsPixel = bm.bmBitsPixel;
    facts->bits = bm.bmBits;
    return true;
}

// The bitmap must not be selected into a DC during this call. With null bits GDI only fills in
// info; otherwise the result is the number of rows copied, 0 on failure.
int32_t GetDibBits(DeviceContext dc, HBITMAP bitmap, uint32_t firstRow, uint32_t rows, void* bits, void* info) {
    return GetDIBits(dc, bitmap, firstRow, rows, bits, static_cast<BITMAPINFO*>(info), DIB_RGB_COLORS);
}

// The source offset is dropped in the target: with left 10 and width 100, source columns 10 to 109
// land in columns 0 to 99.
bool CopyArea(DeviceContext dst, int32_t width, int32_t height, DeviceContext src, int32_t left, int32_t top) {
    return BitBlt(dst, 0, 0, width, height, src, left, top, SRCCOPY) != 0;
}

bool DeleteGdiObject(void* object) { return object != nullptr && DeleteObject(static_cast<HGDIOBJ>(object)) != 0; }

HPALETTE GetDefaultPalette() { return static_cast<HPALETTE>(GetStockObject(DEFAULT_PALETTE)); }

HPALETTE SelectPaletteInto(DeviceContext dc, HPALETTE palette, bool background) {
    return SelectPalette(dc, palette, background ? TRUE : FALSE);
}

uint32_t RealizePaletteIn(DeviceContext dc) {
    const UINT mapped = RealizePalette(dc);
    // GDI_ERROR is all ones, which would otherwise read as a huge count of mapped entries. A 0
    // therefore means either failure or that no entry changed.
    return mapped == GDI_ERROR ? 0 : mapped;
}

uint32_t GetSystemPalette(DeviceContext dc, uint32_t first, uint32_t count, PaletteEntry* entries) {
    return GetSystemPaletteEntries(dc, first, count, reinterpret_cast<PALETTEENTRY*>(entries));
}

HPALETTE CreatePaletteFrom(const LogPaletteHeader* logPalette) {
    return CreatePalette(reinterpret_cast<const LOGPALETTE*>(logPalette));
}

void FillWhite(DeviceContext dc, int32_t width, int32_t height) {
    RECT r{0, 0, width, height};
    FillRect(dc, &r, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
}

void PrepareMetafileMapping(DeviceContext dc, int32_t mapMode, int32_t width, int32_t height) {
    SetMapMode(dc, mapMode);
    // The mapping mode must be set first, as GDI ignores extents under the fixed modes, and
    // isotropic mode needs the window extent before the viewport extent. Equal extents with both
    // origins at 0 map one logical unit to one pixel until the metafile sets its own.
    SetWindowExtEx(dc, width, height, nullptr);
    SetViewportExtEx(dc, width, height, nullptr);
    SetViewportOrgEx(dc, 0, 0, nullptr);
    SetWindowOrgEx(dc, 0, 0, nullptr);
    // Clears the old bounding rectangle and starts accumulating, so the area the playback draws on
    // can be read back afterwards.
    SetBoundsRect(dc, nullptr, DCB_RESET | DCB_ACCUMULATE | DCB_ENABLE);
}

bool PlayMetafile(DeviceContext dc, MetafileHandle metafile) { return PlayMetaFile(dc, metafile) != 0; }

bool ClientToScreenPoint(HWND window, Point* point) {
    POINT p{point->x, point->y};
    // Works on a local copy, so point keeps its client coordinates when the call fails.
    if (!ClientToScreen(window, &p)) return false;
    point->x = p.x;
    point->y = p.y;
    return true;
}

bool GetWindowRectangle(HWND window, Rect* rect) {
    RECT r;
    if (!GetWindowRect(window, &r)) return false;
    *rect = {r.left, r.top, r.right, r.bottom};
    return true;
}

}  // namespace platform
}  // namespace zel
