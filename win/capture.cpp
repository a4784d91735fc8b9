// SPDX-License-Identifier: MIT
// zelImportFromHWND: a window, an area of it or of the screen, or the whole
// screen into a bitmap, through a screen-compatible bitmap and its packed DIB.
#include "win/capture.h"

#include <algorithm>

#include "platform/gdi.h"
#include "platform/memory.h"
#include "win/ddb_reader.h"
#include "zel.h"

namespace zel {
namespace win {
namespace {

// Pins a 64-bit sum to the 32-bit range, so a far edge sticks at the limit instead of wrapping to
// a negative one: Left 2147483000 with Width 1000 gives right 2147483647.
int32_t Saturate(int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }

}  // namespace

Rect AreaRect(const WorkRegion& a) {
    return {a.Left, a.Top, Saturate(int64_t(a.Left) + a.Width), Saturate(int64_t(a.Top) + a.Height)};
}

bool RectIsEmpty(const Rect& r) { return r.right <= r.left || r.bottom <= r.top; }

// Each edge is clamped on its own, so the result can be inverted: on a screen 1920 wide,
// 2000..2100 becomes 2000..1920, a width of -80. Callers must check the size before using it.
Rect ClampToScreen(const Rect& r, int32_t horzRes, int32_t vertRes) {
    Rect c = r;
    if (c.left < 0) c.left = 0;
    if (c.top < 0) c.top = 0;
    if (c.right > horzRes) c.right = horzRes;
    if (c.bottom > vertRes) c.bottom = vertRes;
    return c;
}

// The two optional arguments select the source: with both, the area is in the window's client
// coordinates; an area alone is in screen coordinates; a window alone gives its whole rectangle;
// neither gives the full display. The result is not yet clamped to the screen.
bool ChooseCaptureRect(HWND window, const WorkRegion* area, Rect* rect) {
    if (window != nullptr && area != nullptr) {
        const Rect a = AreaRect(*area);
        platform::Point p0{a.left, a.top}, p1{a.right, a.bottom};
        if (!platform::ClientToScreenPoint(window, &p0) || !platform::ClientToScreenPoint(window, &p1)) return false;
        *rect = {p0.x, p0.y, p1.x, p1.y};
        return true;
    }
    if (area != nullptr) {
        *rect = AreaRect(*area);
        return true;
    }
    if (window != nullptr) return platform::GetWindowRectangle(window, rect);
    platform::DeviceContext display = platform::CreateDisplayDc();
    if (display == nullptr) return false;
    *rect = {0, 0, platform::GetDeviceCap(display, platform::DeviceCap::HorzRes),
             platform::GetDeviceCap(display, platform::DeviceCap::VertRes)};
    platform::DeleteDc(display);
    return true;
}

// The caller owns the returned bitmap and must delete it. Parts off the screen are cut away, not
// padded: left -50 and right 100 give a bitmap 100 wide.
HBITMAP CaptureScreenRect(const Rect& rect) {
    if (RectIsEmpty(rect)) return nullptr;
    platform::DeviceContext display = platform::CreateDisplayDc();
    if (display == nullptr) return nullptr;
    platform::DeviceContext memory = platform::CreateMemoryDc(display);
    HBITMAP captured = nullptr;
    if (memory != nullptr) {
        const Rect c = ClampToScreen(rect, platform::GetDeviceCap(display, platform::DeviceCap::HorzRes),
                                     platform::GetDeviceCap(display, platform::DeviceCap::VertRes));
        // An area entirely off the screen clamps to a negative size: nothing
        // to capture, rather than a bitmap GDI cannot make.
        const int32_t width = c.right - c.left, height = c.bottom - c.top;
        // Made compatible with the display, not the memory context: a new memory context holds a
        // monochrome bitmap, and a bitmap compatible with it would lose the colours.
        if (width > 0 && height > 0) captured = platform::CreateCompatibleBitmapFor(display, width, height);
        if (captured != nullptr) {
            HBITMAP previous = platform::SelectBitmapInto(memory, captured);
            const bool copied = platform::CopyArea(memory, width, height, display, c.left, c.top);
            // GDI does not delete a bitmap that is still selected into a device context, nor read
            // its bits through GetDIBits, so it is deselected before either can happen.
            if (previous != nullptr) platform::SelectBitmapInto(memory, previous);
            // A copy that failed would hand out a bitmap of nothing as success.
            if (!copied) {
                platform::DeleteGdiObject(captured);
                captured = nullptr;
            }
        }
        platform::DeleteDc(memory);
    }
    platform::DeleteDc(display);
    return captured;
}

}  // namespace win
}  // namespace zel

extern "C" ZEL_API uint16_t zelImportFromHWND(HWND window, const WorkRegion* area, BitmapRecord** result) {
    using namespace zel::win;
    if (result == nullptr) return ZEL_ERR_UNUSABLE;
    *result = nullptr;
    Rect rect;
    if (!ChooseCaptureRect(window, area, &rect)) return ZEL_ERR_SYSTEM;
    HBITMAP captured = CaptureScreenRect(rect);
    if (captured == nullptr) return ZEL_ERR_SYSTEM;
    HPALETTE palette = CreateSystemPalette();
    HGLOBAL block = DdbToPackedDib(captured, palette);
    // The packed DIB has been built by now, so the bitmap and palette are released before the
    // conversion, whatever its code.
    zel::platform::DeleteGdiObject(captured);
    if (palette != nullptr) zel::platform::DeleteGdiObject(palette);
    const uint16_t code = zelConvertDIBIntoBitmap(block, result);
    zel::platform::FreeBlock(block);
    return code;
}
