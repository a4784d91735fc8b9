// The Linux-only exports of include/zel_platform.h: the Windows functions a
// caller needs around the interchange operations, over the posix objects.
#include <X11/Xlib.h>

#include <new>

#include "core/parallel.h"
#include "platform/gdi.h"
#include "platform/memory.h"
#include "platform/posix/objects.h"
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

namespace {
bool g_badWindow = false;
int NoteError(Display*, XErrorEvent*) {
    g_badWindow = true;
    return 0;
}
}  // namespace

extern "C" ZEL_API HWND zelWindowFromX11(unsigned long windowId) {
    Display* d = XOpenDisplay(nullptr);
    if (d == nullptr) return nullptr;
    // A window id that does not exist raises an X error, which by default
    // ends the process: note it instead, for the length of this call.
    g_badWindow = false;
    XErrorHandler previous = XSetErrorHandler(NoteError);
    XWindowAttributes a;
    const Status got = XGetWindowAttributes(d, static_cast<Window>(windowId), &a);
    int x = 0, y = 0;
    Window child;
    if (got && !g_badWindow)
        XTranslateCoordinates(d, static_cast<Window>(windowId), DefaultRootWindow(d), 0, 0, &x, &y, &child);
    XSync(d, False);
    XSetErrorHandler(previous);
    XCloseDisplay(d);
    if (!got || g_badWindow) return nullptr;
    return zelCreateWindowStandIn(x, y, x + a.width, y + a.height, x, y);
}

extern "C" ZEL_API void zelDestroyWindowStandIn(HWND window) {
    std::lock_guard<std::mutex> guard(posix::ObjectLock());
    if (!posix::IsLiveWindow(window)) return;
    posix::RemoveWindow(window);
    delete window;
}

extern "C" ZEL_API void zelSetThreadCount(int32_t count) { zel::SetThreadCount(count); }
