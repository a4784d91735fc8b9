// SPDX-License-Identifier: MIT
// The pixel types of a bitmap record in one table: components per pixel, the
// byte positions of red, green, blue and alpha within an 8-bit pixel, and the
// name.
// Both libraries and the tool read pixel layouts from here.
#pragma once

#include <cstdint>

namespace zel {

struct PixelTypeInfo {
    uint16_t type;       // the PX_ code
    uint8_t components;  // components per pixel (1 for PX_BINARY, PX_GREY, PX_INDEXED)
    int8_t red, green, blue, alpha;  // byte positions in an 8-bit pixel; -1: no such channel
    const char* name;                // the code's name, "PX_RGB" and so on
};

// The entry of a PX_ code, or null for a value that is not a pixel type.
const PixelTypeInfo* FindPixelType(uint16_t pixelType);

// Bytes per pixel of a pixel type at a depth (1 to 8 bits: one byte per
// component, 9 to 16 bits: two); 0 for PX_BINARY, whose rows hold eight
// pixels a byte, and for unknown types.
int BytesPerPixelOf(uint16_t pixelType, int bitsPerComponent);

// True for the colour types (three or four components).
inline bool IsColorType(uint16_t pixelType) {
    const PixelTypeInfo* info = FindPixelType(pixelType);
    return info != nullptr && info->components >= 3;
}

}  // namespace zel
