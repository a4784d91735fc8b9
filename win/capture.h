// SPDX-License-Identifier: MIT
// Window and screen capture, and the rules that decide what is captured.
#pragma once

#include "platform/gdi.h"
#include "zel_types.h"

namespace zel {
namespace win {

using platform::Rect;

// (x, y, x + width, y + height) of an area; sums beyond the 32-bit range
// saturate instead of wrapping.
Rect AreaRect(const WorkRegion& area);
// RECT emptiness: right <= left or bottom <= top.
bool RectIsEmpty(const Rect& r);
// The rectangle held to the primary screen (0, 0, horzRes, vertRes): left and
// top below 0 become 0, right and bottom beyond the screen become its size.
// The result may be empty (an area entirely off the screen).
Rect ClampToScreen(const Rect& r, int32_t horzRes, int32_t vertRes);

// The capture rectangle of zelImportFromHWND in screen coordinates: the area
// in the window's client coordinates, the area on the screen, the whole
// window with its frame, or the whole primary screen. False when the window
// is not one or the screen cannot be measured.
bool ChooseCaptureRect(HWND window, const WorkRegion* area, Rect* rect);

// A screen-compatible bitmap holding the pixels of the rectangle (held to the
// primary screen), or null: for an empty rectangle, one that lies off the
// screen, or a screen that cannot be read.
HBITMAP CaptureScreenRect(const Rect& rect);

}  // namespace win
}  // namespace zel
