// SPDX-License-Identifier: MIT
// The graphics device interface the bitmap interchange uses: device contexts of
// the screen and in memory, DIB sections, screen-compatible bitmaps (DDBs) and
// their read-back into packed DIBs, palettes, screen metrics and capture,
// window rectangles and metafile playback. Each function stands for one
// Windows call (named beside it) and keeps its failure value.
#pragma once

#include <cstddef>
#include <cstdint>

#include "zel_types.h"

#ifndef _WIN32
struct zelDeviceContext;
struct zelMetafile;
#endif

namespace zel {
namespace platform {

#ifdef _WIN32
using DeviceContext = HDC;
using MetafileHandle = HMETAFILE;
#else
using DeviceContext = ::zelDeviceContext*;
using MetafileHandle = ::zelMetafile*;
#endif

// BITMAPINFOHEADER (40 bytes, little-endian).
struct DibHeader {
    uint32_t biSize;
    int32_t biWidth;
    int32_t biHeight;
    uint16_t biPlanes;
    uint16_t biBitCount;
    uint32_t biCompression;
    uint32_t biSizeImage;
    int32_t biXPelsPerMeter;
    int32_t biYPelsPerMeter;
    uint32_t biClrUsed;
    uint32_t biClrImportant;
};
static_assert(sizeof(DibHeader) == 40, "BITMAPINFOHEADER is 40 bytes");

enum : uint32_t { kBiRgb = 0, kBiRle8 = 1, kBiRle4 = 2, kBiBitfields = 3 };

// RGBQUAD, and PALETTEENTRY (red, green, blue, flags).
struct RgbQuad {
    uint8_t blue, green, red, reserved;
};
struct PaletteEntry {
    uint8_t red, green, blue, flags;
};

// LOGPALETTE: version 0x300, the entry count, then the entries.
struct LogPaletteHeader {
    uint16_t version;
    uint16_t entries;
};

// The facts of GetObject's BITMAP record that the interchange uses.
struct BitmapFacts {
    int32_t width;
    int32_t height;
    int32_t widthBytes;
    uint16_t planes;
    uint16_t bitsPixel;
    void* bits;  // the pixels of a DIB section, null for a DDB
};

// METAFILEPICT: mapping mode, extents in hundredths of a millimetre, metafile.
struct MetafilePicture {
    int32_t mapMode;
    int32_t xExt;
    int32_t yExt;
    MetafileHandle metafile;
};

// RECT and POINT.
struct Rect {
    int32_t left, top, right, bottom;
};
struct Point {
    int32_t x, y;
};

// ---- device contexts ----
DeviceContext GetScreenDc();                    // GetDC(NULL)
void ReleaseScreenDc(DeviceContext dc);         // ReleaseDC(NULL, dc)
DeviceContext CreateDisplayDc();                // CreateDCW(L"DISPLAY", NULL, NULL, NULL)
DeviceContext CreateMemoryDc(DeviceContext dc); // CreateCompatibleDC
void DeleteDc(DeviceContext dc);                // DeleteDC
enum class DeviceCap { Planes, BitsPixel, HorzRes, VertRes, LogPixelsX, LogPixelsY };
int32_t GetDeviceCap(DeviceContext dc, DeviceCap cap);  // GetDeviceCaps

// ---- bitmaps ----
// CreateDIBSection(dc, info, DIB_RGB_COLORS, &bits, NULL, 0): info is a
// header followed by its colour table. Null when the section cannot be made.
HBITMAP CreateDibSection(DeviceContext dc, const void* info, void** bits);
// CreateDIBitmap(dc, header, CBM_INIT, rows, info, DIB_RGB_COLORS).
HBITMAP CreateDdbFromDib(DeviceContext dc, const DibHeader* header, const void* rows, const void* info);
// CreateCompatibleBitmap.
HBITMAP CreateCompatibleBitmapFor(DeviceContext dc, int32_t width, int32_t height);
// CreateBitmap(width, height, 1, bitsPixel, NULL): a device-dependent bitmap
// of a given depth, zero pixels.
HBITMAP CreateBitmapOfDepth(int32_t width, int32_t height, uint16_t bitsPixel);
// SelectObject with a bitmap: returns the bitmap selected before, or null.
HBITMAP SelectBitmapInto(DeviceContext dc, HBITMAP bitmap);
// GetObjectW with a BITMAP record; false for a null or unknown handle.
bool GetBitmapFacts(HBITMAP bitmap, BitmapFacts* facts);
// GetDIBits(dc, bitmap, firstRow, rows, bits, info, DIB_RGB_COLORS): info is a
// header (its biBitCount chosen by the caller) with room for its colour table.
// With bits null it completes the header and colour table. Returns the rows
// copied (non-zero with bits null) or 0 on failure.
int32_t GetDibBits(DeviceContext dc, HBITMAP bitmap, uint32_t firstRow, uint32_t rows, void* bits, void* info);
// BitBlt(dst, 0, 0, width, height, src, left, top, SRCCOPY).
bool CopyArea(DeviceContext dst, int32_t width, int32_t height, DeviceContext src, int32_t left, int32_t top);
// DeleteObject for bitmaps and palettes.
bool DeleteGdiObject(void* object);

// ---- palettes ----
HPALETTE GetDefaultPalette();                                                // GetStockObject(DEFAULT_PALETTE)
HPALETTE SelectPaletteInto(DeviceContext dc, HPALETTE palette, bool background);  // SelectPalette
uint32_t RealizePaletteIn(DeviceContext dc);                                 // RealizePalette
uint32_t GetSystemPalette(DeviceContext dc, uint32_t first, uint32_t count, PaletteEntry* entries);  // GetSystemPaletteEntries
HPALETTE CreatePaletteFrom(const LogPaletteHeader* logPalette);              // CreatePalette

// ---- metafile playback ----
// FillRect(dc, (0, 0, width, height), GetStockObject(WHITE_BRUSH)).
void FillWhite(DeviceContext dc, int32_t width, int32_t height);
// SetMapMode, SetWindowExtEx(w, h), SetViewportExtEx(w, h), SetViewportOrgEx(0, 0),
// SetWindowOrgEx(0, 0), SetBoundsRect(NULL, DCB_RESET | DCB_ACCUMULATE | DCB_ENABLE).
void PrepareMetafileMapping(DeviceContext dc, int32_t mapMode, int32_t width, int32_t height);
bool PlayMetafile(DeviceContext dc, MetafileHandle metafile);  // PlayMetaFile

// ---- windows ----
bool ClientToScreenPoint(HWND window, Point* point);  // ClientToScreen
bool GetWindowRectangle(HWND window, Rect* rect);     // GetWindowRect

}  // namespace platform
}  // namespace zel
