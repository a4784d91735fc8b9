// SPDX-License-Identifier: MIT
// The X11 side of the posix backend, reached through XCB only: XCB returns
// the error of a checked request to its caller, so nothing here touches the
// process-wide Xlib error handlers (the host application's own, if it has
// any) and a lost connection never ends the process.
#pragma once

#include <xcb/xcb.h>

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace zel {
namespace platform {
namespace posix {

// A connection to the display named by DISPLAY, with the number of its
// default screen; null when there is no display or it cannot be reached.
xcb_connection_t* ConnectX(int* screenNumber);
// The same for a display by name.
xcb_connection_t* ConnectDisplay(const char* name, int* screenNumber);
xcb_screen_t* ScreenOf(xcb_connection_t* c, int screenNumber);

// How the bytes of a ZPixmap image hold pixel values (the server's pixmap
// format for the image's depth and its byte and bit orders).
struct XImageLayout {
    int bitsPerPixel = 32;
    int scanlinePad = 32;
    bool lsbFirstBytes = true;  // image byte order (also the nibble order of 4-bit pixels)
    bool lsbFirstBits = true;   // bitmap bit order, for 1-bit pixels
};

// How pixel values become colours. TrueColor: the masks. DirectColor: the
// masks give one colour-map index per channel; map[i] holds red of index i
// in [0], green in [1], blue in [2]. The colour-map classes (StaticGray,
// GrayScale, StaticColor, PseudoColor): map[p] is red, green, blue of pixel p.
struct XColourModel {
    uint8_t visualClass = XCB_VISUAL_CLASS_TRUE_COLOR;
    uint32_t redMask = 0, greenMask = 0, blueMask = 0;
    std::vector<std::array<uint8_t, 3>> map;
};

// Decodes width x height pixels of a ZPixmap image of `size` bytes into blue,
// green, red, 0 quadruples at out (width x height x 4 bytes). False, with out
// unspecified, when the layout or the visual cannot be read, the data is too
// short, or a pixel lies outside the colour map.
bool DecodeZPixmap(const uint8_t* data, size_t size, int32_t width, int32_t height, const XImageLayout& layout,
                   const XColourModel& model, uint8_t* out);

// Test seam: when set, zelWindowFromX11 calls it once its connection is made
// and before its first request on the window, so that a test can run other
// lookups at exactly that point.
extern std::atomic<void (*)()> g_windowRequestPause;

}  // namespace posix
}  // namespace platform
}  // namespace zel
