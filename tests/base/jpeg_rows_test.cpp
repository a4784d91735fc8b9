// SPDX-License-Identifier: MIT
// The JPEG encoder hands libjpeg the stored rows of 8-bit colour bitmaps in
// their own channel order. The file must be the one the RGB rows of the same
// pixels give (the literal path: each row unpacked to RGB first), for every
// channel order, odd widths, padded rows and both origins.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "support/bitmaps.h"
#include "zelbase.h"

namespace {

std::vector<uint8_t> Jpeg(const BitmapRecord* b, int quality) {
    void* bytes = nullptr;
    size_t size = 0;
    EXPECT_EQ(zelSaveBitmapToMemory(b, ZELBASE_FORMAT_JPEG, quality, &bytes, &size), 0);
    std::vector<uint8_t> out(static_cast<uint8_t*>(bytes), static_cast<uint8_t*>(bytes) + size);
    zelMemoryFree(bytes);
    return out;
}

// The same pixels as 16-bit RGB: the encoder scales those to 8 bits row by
// row (v * 257 back to v) on its literal RGB path.
zeltest::Bitmap WideRgb(const BitmapRecord* b) {
    zeltest::Bitmap rgb = zeltest::Clone(b);
    EXPECT_EQ(zelChangeColorDepth(rgb.get(), nullptr, ZELBASE_DEPTH_RGB, nullptr), 0);
    zeltest::Bitmap wide(zelAllockBitmapEx(PX_RGB, b->Width, b->Height, 1, 16));
    wide->Origin = rgb->Origin;
    for (int32_t y = 0; y < b->Height; ++y)
        for (int32_t i = 0; i < b->Width * 3; ++i) {
            const uint16_t v = static_cast<uint16_t>(rgb->Data[y * rgb->BytesPerLine + i] * 257);
            std::memcpy(wide->Data + y * wide->BytesPerLine + 2 * i, &v, 2);
        }
    return wide;
}

TEST(JpegStoredRows, EveryChannelOrderGivesTheFileOfItsRgbRows) {
    const uint16_t types[] = {PX_RGB, PX_BGR, PX_RGBA, PX_BGRA, PX_ARGB, PX_ABGR};
    const int32_t sizes[][2] = {{1, 1}, {7, 5}, {33, 17}, {64, 9}};
    uint32_t seed = 1;
    for (const uint16_t type : types)
        for (const auto& size : sizes)
            for (const uint16_t align : {1, 4})
                for (const bool bottomUp : {false, true}) {
                    SCOPED_TRACE(zeltest::CaseName(type, size[0], size[1], align, bottomUp));
                    zeltest::Bitmap b = zeltest::RandomBitmap(type, size[0], size[1], seed++, align, bottomUp);
                    zeltest::Bitmap wide = WideRgb(b.get());
                    for (const int quality : {50, 92}) EXPECT_EQ(Jpeg(b.get(), quality), Jpeg(wide.get(), quality)) << quality;
                }
}

}  // namespace
