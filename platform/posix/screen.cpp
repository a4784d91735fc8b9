// SPDX-License-Identifier: MIT
// The X11 screen behind the posix screen and display DCs: its size and the
// copy of an area of the root window, through XCB. The connection is opened
// on first need (the DISPLAY of the environment) and closed with the DC;
// without a display the screen measures 0 x 0 and nothing can be copied.
// Pixels are read through the root window's visual: the masks of TrueColor,
// the masks and colour map of DirectColor, the colour map of StaticGray,
// GrayScale, StaticColor and PseudoColor.
#include <algorithm>
#include <cstdlib>
#include <memory>
#include <mutex>

#include "platform/posix/objects.h"
#include "platform/posix/x11.h"

namespace zel {
namespace platform {
namespace posix {

std::atomic<void (*)()> g_windowRequestPause{nullptr};

// The screen number is zeroed first, so the caller has a defined value even when no connection
// results.
xcb_connection_t* ConnectX(int* screenNumber) {
    *screenNumber = 0;
    const char* name = std::getenv("DISPLAY");
    if (name == nullptr || *name == '\0') return nullptr;
    return ConnectDisplay(name, screenNumber);
}

// Returns a connection that the caller owns and must end with xcb_disconnect, or null on failure.
xcb_connection_t* ConnectDisplay(const char* name, int* screenNumber) {
    // One connection is made at a time: xcb_connect reads the authority file
    // through libXau, whose file-name lookup keeps a static buffer.
    static std::mutex* connecting = new std::mutex;
    xcb_connection_t* c;
    {
        std::lock_guard<std::mutex> one(*connecting);
        c = xcb_connect(name, screenNumber);
    }
    // xcb_connect reports failure through an error state on the returned object, not through null,
    // so even a failed connection has to be disconnected to release it.
    if (xcb_connection_has_error(c)) {
        xcb_disconnect(c);
        return nullptr;
    }
    return c;
}

// Walks the roots one by one because their records vary in length. The result points into the
// connection's setup data, so it is valid only until the disconnect; a number past the last screen
// gives null.
xcb_screen_t* ScreenOf(xcb_connection_t* c, int screenNumber) {
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c));
    for (int i = 0; it.rem > 0; xcb_screen_next(&it), ++i)
        if (i == screenNumber) return it.data;
    return nullptr;
}

namespace {

// A channel of a pixel by its visual mask, scaled to 0 .. 255.
uint8_t Channel(uint32_t pixel, uint32_t mask) {
    // Without this exit the search below for the lowest set bit would never find one.
    if (mask == 0) return 0;
    int shift = 0;
    while (((mask >> shift) & 1u) == 0) ++shift;
    const uint32_t max = mask >> shift;
    // With mask 0xF800 the shift is 11 and max is 31, so pixel 0x8000 gives 16 * 255 / 31 = 131.
    // The product is 64-bit because a wide mask would overflow 32 bits.
    return static_cast<uint8_t>(static_cast<uint64_t>((pixel & mask) >> shift) * 255 / max);
}

// Like Channel but unscaled, for use as a colour map position: pixel 0x123456 with mask 0x00FF00
// gives 0x34.
uint32_t Index(uint32_t pixel, uint32_t mask) {
    if (mask == 0) return 0;
    int shift = 0;
    while (((mask >> shift) & 1u) == 0) ++shift;
    return (pixel & mask) >> shift;
}

// Relies on DecodeZPixmap having checked bitsPerPixel: the default case handles whole bytes only
// (16, 24 or 32 bits).
uint32_t PixelAt(const uint8_t* row, int32_t x, const XImageLayout& l) {
    const size_t bit = static_cast<size_t>(x) * static_cast<size_t>(l.bitsPerPixel);
    const uint8_t* p = row + bit / 8;
    switch (l.bitsPerPixel) {
        case 1: {
            const int b = static_cast<int>(bit % 8);
            // At x = 10 the bit is 2 of byte 1: shifted down by 2 when the lowest bit comes first,
            // by 5 otherwise.
            return (*p >> (l.lsbFirstBits ? b : 7 - b)) & 1u;
        }
        case 4: {
            // The byte order also decides the nibble order: with the least significant byte first,
            // even pixels sit in the low nibble, otherwise in the high one.
            const bool low = (bit % 8 == 0) == l.lsbFirstBytes;
            return low ? (*p & 0xFu) : (*p >> 4);
        }
        case 8: return *p;
        default: {
            const int bytes = l.bitsPerPixel / 8;
            uint32_t v = 0;
            // Bytes 0x34 0x12 read as 0x1234 when the least significant comes first, else as
            // 0x3412. The cast precedes the shift so that a top byte moved by 24 bits stays
            // unsigned.
            for (int i = 0; i < bytes; ++i) v |= static_cast<uint32_t>(p[l.lsbFirstBytes ? i : bytes - 1 - i]) << (8 * i);
            return v;
        }
    }
}

}  // namespace

// Writes blue, green, red, zero for each pixel, top row first, so out needs width * height * 4
// bytes. A colour index outside the map stops the decoding, which leaves out partly written.
bool DecodeZPixmap(const uint8_t* data, size_t size, int32_t width, int32_t height, const XImageLayout& l,
                   const XColourModel& m, uint8_t* out) {
    const int bpp = l.bitsPerPixel;
    if (width < 0 || height < 0 || !(bpp == 1 || bpp == 4 || bpp == 8 || bpp == 16 || bpp == 24 || bpp == 32) ||
        l.scanlinePad <= 0 || l.scanlinePad % 8 != 0)
        return false;
    const uint64_t pad = static_cast<uint64_t>(l.scanlinePad);
    // Rows are padded to a multiple of scanlinePad bits: 5 pixels of 24 bits are 120 bits, padded
    // to 128 with a pad of 32, so 16 bytes.
    const uint64_t stride = (static_cast<uint64_t>(width) * bpp + pad - 1) / pad * pad / 8;
    if (stride * static_cast<uint64_t>(height) > size) return false;
    const bool masks = m.visualClass == XCB_VISUAL_CLASS_TRUE_COLOR || m.visualClass == XCB_VISUAL_CLASS_DIRECT_COLOR;
    // The mapped classes are numbered up to PseudoColor; a higher class that is not one of the two
    // mask classes is unknown and refused.
    if (!masks && m.visualClass > XCB_VISUAL_CLASS_PSEUDO_COLOR) return false;
    for (int32_t y = 0; y < height; ++y) {
        const uint8_t* row = data + stride * static_cast<uint64_t>(y);
        for (int32_t x = 0; x < width; ++x, out += 4) {
            const uint32_t v = PixelAt(row, x, l);
            if (m.visualClass == XCB_VISUAL_CLASS_TRUE_COLOR) {
                out[0] = Channel(v, m.blueMask);
                out[1] = Channel(v, m.greenMask);
                out[2] = Channel(v, m.redMask);
            } else if (m.visualClass == XCB_VISUAL_CLASS_DIRECT_COLOR) {
                const uint32_t r = Index(v, m.redMask), g = Index(v, m.greenMask), b = Index(v, m.blueMask);
                if (r >= m.map.size() || g >= m.map.size() || b >= m.map.size()) return false;
                // Map entries are red, green, blue while the output starts with blue. In
                // DirectColor each channel takes its component from its own entry.
                out[0] = m.map[b][2];
                out[1] = m.map[g][1];
                out[2] = m.map[r][0];
            } else {
                if (v >= m.map.size()) return false;
                out[0] = m.map[v][2];
                out[1] = m.map[v][1];
                out[2] = m.map[v][0];
            }
            out[3] = 0;
        }
    }
    return true;
}

namespace {

xcb_connection_t* ConnectionOf(zelDeviceContext* dc) {
    if (dc == nullptr || dc->kind != zelDeviceContext::Kind::Screen) return nullptr;
    if (!dc->displayTried) {
        // Set before the attempt, so a failed connection is remembered as null and not retried on
        // every call.
        dc->displayTried = true;
        dc->display = ConnectX(&dc->screenNumber);
    }
    return static_cast<xcb_connection_t*>(dc->display);
}

// xcb hands out replies allocated with malloc, so they are released with free, not delete.
template <typename T>
struct FreeReply {
    void operator()(T* p) const { std::free(p); }
};
template <typename T>
using Reply = std::unique_ptr<T, FreeReply<T>>;

xcb_visualtype_t* VisualOf(xcb_screen_t* screen, xcb_visualid_t id) {
    for (xcb_depth_iterator_t d = xcb_screen_allowed_depths_iterator(screen); d.rem > 0; xcb_depth_next(&d))
        for (xcb_visualtype_iterator_t v = xcb_depth_visuals_iterator(d.data); v.rem > 0; xcb_visualtype_next(&v))
            if (v.data->visual_id == id) return v.data;
    return nullptr;
}

// The colour model of a visual, with the colours of its colour map read from
// the server; false when the visual cannot be read.
bool ModelOf(xcb_connection_t* c, xcb_colormap_t colormap, const xcb_visualtype_t& v, XColourModel* m) {
    m->visualClass = v._class;
    m->redMask = v.red_mask;
    m->greenMask = v.green_mask;
    m->blueMask = v.blue_mask;
    if (v._class == XCB_VISUAL_CLASS_TRUE_COLOR) return true;
    if (v._class > XCB_VISUAL_CLASS_DIRECT_COLOR) return false;
    const uint32_t entries = v.colormap_entries;
    // Bounds both the allocation and the number of pixels asked for in one request.
    if (entries == 0 || entries > 65536) return false;
    std::vector<uint32_t> pixels(entries);
    for (uint32_t i = 0; i < entries; ++i) {
        if (v._class == XCB_VISUAL_CLASS_DIRECT_COLOR) {
            // Index i of every channel at once (an index beyond a channel's
            // mask is cut off by it, and that channel's entry is not used).
            uint32_t p = 0;
            for (uint32_t mask : {v.red_mask, v.green_mask, v.blue_mask}) {
                if (mask == 0) continue;
                int shift = 0;
                while (((mask >> shift) & 1u) == 0) ++shift;
                // With masks 0xF800, 0x07E0 and 0x001F, index 40 gives 0x4000, 0x0500 and 0x0008,
                // so 0x4508. Red is cut to 8 there, but Index never yields more than 31 for red,
                // so entry 40 serves green alone.
                p |= (i << shift) & mask;
            }
            pixels[i] = p;
        } else {
            pixels[i] = i;
        }
    }
    xcb_generic_error_t* error = nullptr;
    Reply<xcb_query_colors_reply_t> reply(
        xcb_query_colors_reply(c, xcb_query_colors(c, colormap, entries, pixels.data()), &error));
    std::free(error);
    // A short reply is refused, since the loop below reads exactly this number of colours.
    if (!reply || xcb_query_colors_colors_length(reply.get()) != static_cast<int>(entries)) return false;
    const xcb_rgb_t* colours = xcb_query_colors_colors(reply.get());
    m->map.resize(entries);
    // The server gives 16 bits per channel; the high byte is kept, so 0x8080 becomes 0x80.
    for (uint32_t i = 0; i < entries; ++i)
        m->map[i] = {static_cast<uint8_t>(colours[i].red >> 8), static_cast<uint8_t>(colours[i].green >> 8),
                     static_cast<uint8_t>(colours[i].blue >> 8)};
    return true;
}

}  // namespace

bool ScreenSize(zelDeviceContext* dc, int32_t* width, int32_t* height) {
    *width = *height = 0;
    xcb_connection_t* c = ConnectionOf(dc);
    xcb_screen_t* screen = c != nullptr ? ScreenOf(c, dc->screenNumber) : nullptr;
    if (screen == nullptr) return false;
    *width = screen->width_in_pixels;
    *height = screen->height_in_pixels;
    return true;
}

// Takes ObjectLock() itself, so the caller must not hold it. The target's pixels must cover width
// x height at 4 bytes each.
bool CopyScreen(zelDeviceContext* dc, zelGdiObject* target, int32_t width, int32_t height, int32_t left,
                int32_t top) {
    xcb_connection_t* c = ConnectionOf(dc);
    xcb_screen_t* screen = c != nullptr ? ScreenOf(c, dc->screenNumber) : nullptr;
    if (screen == nullptr || width <= 0 || height <= 0) return false;
    // Only the part of the area on the screen is read (GetImage refuses areas
    // beyond it); the rest of the target stays as it was.
    const int64_t x0 = std::max<int64_t>(left, 0), y0 = std::max<int64_t>(top, 0);
    // The sum is 64-bit so that a large left plus width cannot overflow. With left -10 and width
    // 100 on a wide screen, x0 is 0 and x1 is 90.
    const int64_t x1 = std::min<int64_t>(int64_t(left) + width, screen->width_in_pixels);
    const int64_t y1 = std::min<int64_t>(int64_t(top) + height, screen->height_in_pixels);
    // An area wholly off the screen counts as success with nothing copied.
    if (x1 <= x0 || y1 <= y0) return true;
    const int32_t w = static_cast<int32_t>(x1 - x0), h = static_cast<int32_t>(y1 - y0);
    xcb_generic_error_t* error = nullptr;
    Reply<xcb_get_image_reply_t> image(xcb_get_image_reply(
        c,
        xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, screen->root, static_cast<int16_t>(x0), static_cast<int16_t>(y0),
                      static_cast<uint16_t>(w), static_cast<uint16_t>(h), ~0u),
        &error));
    std::free(error);
    if (!image) return false;

    const xcb_setup_t* setup = xcb_get_setup(c);
    XImageLayout layout;
    bool formatFound = false;
    // An image's depth does not tell its storage size (depth 24 is often stored in 32 bits), so
    // the server's format list supplies it with the row padding.
    for (xcb_format_iterator_t f = xcb_setup_pixmap_formats_iterator(setup); f.rem > 0; xcb_format_next(&f))
        if (f.data->depth == image->depth) {
            layout.bitsPerPixel = f.data->bits_per_pixel;
            layout.scanlinePad = f.data->scanline_pad;
            formatFound = true;
        }
    layout.lsbFirstBytes = setup->image_byte_order == XCB_IMAGE_ORDER_LSB_FIRST;
    layout.lsbFirstBits = setup->bitmap_format_bit_order == XCB_IMAGE_ORDER_LSB_FIRST;
    const xcb_visualtype_t* visual = VisualOf(screen, image->visual);
    XColourModel model;
    if (!formatFound || visual == nullptr || !ModelOf(c, screen->default_colormap, *visual, &model)) return false;
    // Decoding goes to a scratch buffer, so a failure leaves the target untouched.
    std::vector<uint8_t> pixels(static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
    if (!DecodeZPixmap(xcb_get_image_data(image.get()), static_cast<size_t>(xcb_get_image_data_length(image.get())), w,
                       h, layout, model, pixels.data()))
        return false;
    // Locked only for the final copy, so other threads' handle calls do not wait for the X server.
    std::lock_guard<std::mutex> guard(ObjectLock());
    // Clipped pixels keep their place: with left -10, x0 - left is 10, so each row starts at the
    // target's column 10.
    for (int32_t y = 0; y < h; ++y)
        std::copy_n(pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(w) * 4, static_cast<size_t>(w) * 4,
                    target->pixels.data() + (static_cast<size_t>(y0 + y - top) * static_cast<size_t>(target->width) +
                                             static_cast<size_t>(x0 - left)) * 4);
    return true;
}

// A second call does nothing. displayTried stays set, so a closed DC does not connect again and
// ScreenSize and CopyScreen then return false.
void CloseScreen(zelDeviceContext* dc) {
    if (dc != nullptr && dc->display != nullptr) {
        xcb_disconnect(static_cast<xcb_connection_t*>(dc->display));
        dc->display = nullptr;
    }
}

}  // namespace posix
}  // namespace platform
}  // namespace zel
