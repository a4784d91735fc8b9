// SPDX-License-Identifier: MIT
// The Linux-only exports of include/zel_platform.h: the Windows functions a
// caller needs around the interchange operations, over the posix objects.
#include <cstdlib>
#include <new>

#include "common/parallel.h"
#include "platform/gdi.h"
#include "platform/memory.h"
#include "platform/posix/desktop_clipboard.h"
#include "platform/posix/objects.h"
#include "platform/posix/x11.h"
#include "zelbase.h"
#include "zel_platform.h"

using namespace zel::platform;

extern "C" ZEL_API HGLOBAL zelGlobalAlloc(uint32_t, size_t bytes) {
    // Blocks are always movable and zero-filled (zeroing costs little and
    // keeps stale bytes out of what callers hand on).
    return AllocateBlock(bytes);
}

extern "C" ZEL_API void* zelGlobalLock(HGLOBAL block) { return LockBlock(block); }

extern "C" ZEL_API int32_t zelGlobalUnlock(HGLOBAL block) { return UnlockBlock(block) ? 1 : 0; }

extern "C" ZEL_API size_t zelGlobalSize(HGLOBAL block) { return BlockSize(block); }

extern "C" ZEL_API HGLOBAL zelGlobalFree(HGLOBAL block) {
    if (BlockSize(block) == 0) {
        std::lock_guard<std::mutex> guard(posix::ObjectLock());
        if (!posix::IsLiveBlock(block)) return block;
    }
    FreeBlock(block);
    return nullptr;
}

extern "C" ZEL_API int32_t zelDeleteObject(void* object) { return DeleteGdiObject(object) ? 1 : 0; }

extern "C" ZEL_API int32_t zelGetObject(HBITMAP bitmap, int32_t size, ZelBitmapInfo* info) {
    if (info == nullptr || size < static_cast<int32_t>(sizeof(ZelBitmapInfo))) return 0;
    BitmapFacts facts;
    if (!GetBitmapFacts(bitmap, &facts)) return 0;
    info->bmType = 0;
    info->bmWidth = facts.width;
    info->bmHeight = facts.height;
    info->bmWidthBytes = facts.widthBytes;
    info->bmPlanes = facts.planes;
    info->bmBitsPixel = facts.bitsPixel;
    info->bmBits = facts.bits;
    return static_cast<int32_t>(sizeof(ZelBitmapInfo));
}

extern "C" ZEL_API HWND zelCreateWindowStandIn(int32_t left, int32_t top, int32_t right, int32_t bottom,
                                               int32_t clientLeft, int32_t clientTop) {
    zelWindow* w = new (std::nothrow) zelWindow{left, top, right, bottom, clientLeft, clientTop};
    if (w == nullptr) return nullptr;
    std::lock_guard<std::mutex> guard(posix::ObjectLock());
    posix::AddWindow(w);
    return w;
}

extern "C" ZEL_API HWND zelWindowFromX11(unsigned long windowId) {
    if (windowId > 0xFFFFFFFFul) return nullptr;  // X ids are 32 bits
    int screen = 0;
    xcb_connection_t* c = posix::ConnectX(&screen);
    if (c == nullptr) return nullptr;
    if (auto pause = posix::g_windowRequestPause.load()) pause();
    // Both requests are checked: an id that names no window (or not a window)
    // comes back as an error reply to this call alone.
    const xcb_window_t window = static_cast<xcb_window_t>(windowId);
    const xcb_get_geometry_cookie_t geometryAsked = xcb_get_geometry(c, window);
    xcb_screen_t* s = posix::ScreenOf(c, screen);
    const xcb_translate_coordinates_cookie_t placeAsked =
        xcb_translate_coordinates(c, window, s != nullptr ? s->root : XCB_NONE, 0, 0);
    xcb_generic_error_t* error = nullptr;
    xcb_get_geometry_reply_t* geometry = xcb_get_geometry_reply(c, geometryAsked, &error);
    std::free(error);
    error = nullptr;
    xcb_translate_coordinates_reply_t* place = xcb_translate_coordinates_reply(c, placeAsked, &error);
    std::free(error);
    HWND result = nullptr;
    if (geometry != nullptr && place != nullptr) {
        const int32_t x = place->dst_x, y = place->dst_y;
        result = zelCreateWindowStandIn(x, y, x + geometry->width, y + geometry->height, x, y);
    }
    std::free(geometry);
    std::free(place);
    xcb_disconnect(c);
    return result;
}

extern "C" ZEL_API void zelDestroyWindowStandIn(HWND window) {
    std::lock_guard<std::mutex> guard(posix::ObjectLock());
    if (!posix::IsLiveWindow(window)) return;
    posix::RemoveWindow(window);
    delete window;
}

extern "C" ZEL_API int zelClipboardIsDesktop(void) {
    int screen = 0;
    xcb_connection_t* c = posix::ConnectX(&screen);
    if (c == nullptr) return 0;
    xcb_disconnect(c);
    return 1;
}

extern "C" ZEL_API int zelClipboardWaitUntilTaken(void) { return posix::WaitUntilTaken(); }

extern "C" ZEL_API int zelClipboardImportFailure(void) { return static_cast<int>(posix::LastImportFailure()); }

// The base library keeps its own count (its clone copies in bands): one call
// sets both.
extern "C" ZEL_API void zelSetThreadCount(int32_t count) {
    zel::SetThreadCount(count);
    zelSetBaseThreadCount(count);
}
