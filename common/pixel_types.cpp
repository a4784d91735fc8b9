// SPDX-License-Identifier: MIT
#include "common/pixel_types.h"

#include "zel_types.h"

namespace zel {
namespace {

// Answers layout questions from one constant table: FindPixelType searches it in order and returns
// a pointer into it, which the caller must not free, and BytesPerPixelOf builds on that search, so
// a type missing here is unknown to both.
constexpr PixelTypeInfo kPixelTypes[] = {
    {PX_BINARY, 1, -1, -1, -1, -1, "PX_BINARY"},
    {PX_GREY, 1, -1, -1, -1, -1, "PX_GREY"},
    {PX_INDEXED, 1, -1, -1, -1, -1, "PX_INDEXED"},
    {PX_RGB, 3, 0, 1, 2, -1, "PX_RGB"},
    {PX_RGBA, 4, 0, 1, 2, 3, "PX_RGBA"},
    {PX_BGR, 3, 2, 1, 0, -1, "PX_BGR"},
    {PX_ABGR, 4, 3, 2, 1, 0, "PX_ABGR"},
    {PX_BGRA, 4, 2, 1, 0, 3, "PX_BGRA"},
    {PX_ARGB, 4, 1, 2, 3, 0, "PX_ARGB"},
};

}  // namespace

const PixelTypeInfo* FindPixelType(uint16_t pixelType) {
    for (const PixelTypeInfo& info : kPixelTypes)
        if (info.type == pixelType) return &info;
    return nullptr;
}

int BytesPerPixelOf(uint16_t pixelType, int bitsPerComponent) {
    const PixelTypeInfo* info = FindPixelType(pixelType);
    if (info == nullptr || pixelType == PX_BINARY) return 0;
    // At 16 bits PX_RGB gives 3 * 2 = 6.
    return info->components * (bitsPerComponent > 8 ? 2 : 1);
}

}  // namespace zel
