// The X11 screen behind the posix screen and display DCs: its size and the
// copy of an area of the root window. The connection is opened on first need
// (XOpenDisplay with the DISPLAY of the environment) and closed with the DC;
// without a display the screen measures 0 x 0 and nothing can be copied.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <mutex>

#include "platform/posix/objects.h"

namespace zel {
namespace platform {
namespace posix {
namespace {

Display* DisplayOf(zelDeviceContext* dc) {
    if (dc == nullptr || dc->kind != zelDeviceContext::Kind::Screen) return nullptr;
    if (!dc->displayTried) {
        dc->displayTried = true;
        dc->display = XOpenDisplay(nullptr);
    }
    return static_cast<Display*>(dc->display);
}

// A channel of an X pixel by its visual mask, scaled to 0 .. 255.
uint8_t Channel(unsigned long pixel, unsigned long mask) {
    if (mask == 0) return 0;
    int shift = 0;
    while (((mask >> shift) & 1ul) == 0) ++shift;
    const unsigned long max = mask >> shift;
    return static_cast<uint8_t>(((pixel & mask) >> shift) * 255 / max);
}

}  // namespace

bool ScreenSize(zelDeviceContext* dc, int32_t* width, int32_t* height) {
    *width = *height = 0;
    Display* d = DisplayOf(dc);
    if (d == nullptr) return false;
    const int screen = DefaultScreen(d);
    *width = DisplayWidth(d, screen);
    *height = DisplayHeight(d, screen);
    return true;
}

bool CopyScreen(zelDeviceContext* dc, zelGdiObject* target, int32_t width, int32_t height, int32_t left,
                int32_t top) {
    Display* d = DisplayOf(dc);
    if (d == nullptr || width <= 0 || height <= 0) return false;
    const int screen = DefaultScreen(d);
    // Only the part of the area on the screen is read (XGetImage fails, and
    // the default X error handler ends the process, for areas beyond it);
    // the rest of the target stays as it was.
    const int64_t x0 = std::max<int64_t>(left, 0), y0 = std::max<int64_t>(top, 0);
    const int64_t x1 = std::min<int64_t>(int64_t(left) + width, DisplayWidth(d, screen));
    const int64_t y1 = std::min<int64_t>(int64_t(top) + height, DisplayHeight(d, screen));
    if (x1 <= x0 || y1 <= y0) return true;
    XImage* image = XGetImage(d, RootWindow(d, screen), static_cast<int>(x0), static_cast<int>(y0),
                              static_cast<unsigned>(x1 - x0), static_cast<unsigned>(y1 - y0), AllPlanes, ZPixmap);
    if (image == nullptr) return false;
    {
        std::lock_guard<std::mutex> guard(ObjectLock());
        for (int64_t y = y0; y < y1; ++y)
            for (int64_t x = x0; x < x1; ++x) {
                const unsigned long pixel = XGetPixel(image, static_cast<int>(x - x0), static_cast<int>(y - y0));
                uint8_t* p = target->pixels.data() +
                             (static_cast<size_t>(y - top) * static_cast<size_t>(target->width) + static_cast<size_t>(x - left)) * 4;
                p[0] = Channel(pixel, image->blue_mask);
                p[1] = Channel(pixel, image->green_mask);
                p[2] = Channel(pixel, image->red_mask);
                p[3] = 0;
            }
    }
    XDestroyImage(image);
    return true;
}

void CloseScreen(zelDeviceContext* dc) {
    if (dc != nullptr && dc->display != nullptr) {
        XCloseDisplay(static_cast<Display*>(dc->display));
        dc->display = nullptr;
    }
}

}  // namespace posix
}  // namespace platform
}  // namespace zel
