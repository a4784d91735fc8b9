// SPDX-License-Identifier: MIT
// The objects of the posix backend behind the opaque public handles: global
// memory blocks, GDI bitmaps (DIB sections and device-dependent bitmaps),
// palettes, device contexts and window stand-ins. Every live object is listed
// in a registry, so a freed or foreign handle is refused (as Windows refuses an
// invalid handle) instead of being dereferenced.
#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

#include "platform/gdi.h"
#include "zel_types.h"

struct zelGlobalBlock {
    uint8_t* bytes = nullptr;
    size_t size = 0;
    size_t mapped = 0;  // length of the anonymous mapping behind bytes; 0 for heap storage
    int lockCount = 0;
};

struct zelGdiObject {
    enum class Kind { Bitmap, Palette } kind = Kind::Bitmap;

    // Bitmaps. A DIB section keeps its header with colour table (info) and its
    // pixels in DIB layout (bits, stride bytes per row, bottom-up unless
    // topDown). A device-dependent bitmap keeps 4 bytes per pixel, blue, green,
    // red, fourth byte, top row first; its depth is what GetObject reports.
    bool section = false;
    int32_t width = 0;
    int32_t height = 0;
    uint16_t bitsPixel = 0;
    std::vector<uint8_t> info;
    uint8_t* bits = nullptr;
    size_t stride = 0;
    bool topDown = false;
    std::vector<uint8_t> pixels;
    zelDeviceContext* selectedInto = nullptr;

    // Palettes.
    std::vector<zel::platform::PaletteEntry> entries;
    bool stock = false;
};

struct zelDeviceContext {
    enum class Kind { Screen, Memory } kind = Kind::Screen;
    bool ownsDisplay = false;     // created with CreateDisplayDc / GetScreenDc
    void* display = nullptr;      // the XCB connection, opened on first need
    int screenNumber = 0;         // its default screen
    bool displayTried = false;
    zelGdiObject* bitmap = nullptr;  // the bitmap selected into a memory DC
    HPALETTE palette = nullptr;
    int32_t mapMode = 1;
};

struct zelWindow {
    int32_t left, top, right, bottom;
    int32_t clientLeft, clientTop;
};

struct zelMetafile {};

namespace zel {
namespace platform {
namespace posix {

// The registry of live handles. Lock it around every use of an object.
std::mutex& ObjectLock();
bool IsLiveBlock(const zelGlobalBlock* block);
void AddBlock(zelGlobalBlock* block);
void RemoveBlock(zelGlobalBlock* block);
// The live block whose bytes hold p, or null; called with ObjectLock() held.
const zelGlobalBlock* BlockHolding(const void* p);
bool IsLiveObject(const zelGdiObject* object);
void AddObject(zelGdiObject* object);
void RemoveObject(zelGdiObject* object);
bool IsLiveWindow(const zelWindow* window);
void AddWindow(zelWindow* window);
void RemoveWindow(zelWindow* window);

// A new device-dependent bitmap of the screen's depth with pixels zero, or null.
zelGdiObject* NewDdb(int32_t width, int32_t height, uint16_t bitsPixel);
// A device-dependent bitmap from a packed DIB of `size` readable bytes; null
// when the DIB cannot be read within them.
HBITMAP DdbFromPackedDib(const uint8_t* dib, size_t size);

// X11 screen: its size, and a copy of an area into a bitmap at (0, 0).
// Without a display the size is 0 x 0 and nothing can be copied.
bool ScreenSize(zelDeviceContext* dc, int32_t* width, int32_t* height);
bool CopyScreen(zelDeviceContext* dc, zelGdiObject* target, int32_t width, int32_t height, int32_t left,
                int32_t top);
void CloseScreen(zelDeviceContext* dc);

}  // namespace posix
}  // namespace platform
}  // namespace zel
