// SPDX-License-Identifier: MIT
// The channel swap: every mode on every colour layout by named channel, the
// byte rule on RGB and BGR, colour maps, one-byte pixels and the transparent
// index of the result.
#include "tone_cases.h"

namespace tonetest {
namespace {

using zeltest::Bitmap;

struct Rgb {
    int r, g, b;
    bool operator==(const Rgb& o) const { return r == o.r && g == o.g && b == o.b; }
};
std::ostream& operator<<(std::ostream& os, const Rgb& c) { return os << c.r << "," << c.g << "," << c.b; }

// Modes 0, 1 and 3 exchange the same named channels on every layout; modes 2
// and 4 follow the byte order, so blue-first layouts get each other's result.
TEST(SwapColors, ModesByNamedChannelOnEveryLayout) {
    struct Layout {
        uint16_t type;
        int r, g, b, a;
        bool blueFirst;
    };
    const Layout layouts[] = {{PX_RGB, 0, 1, 2, -1, false}, {PX_RGBA, 0, 1, 2, 3, false},
                              {PX_ARGB, 1, 2, 3, 0, false}, {PX_BGR, 2, 1, 0, -1, true},
                              {PX_BGRA, 2, 1, 0, 3, true},  {PX_ABGR, 3, 2, 1, 0, true}};
    const Rgb in{10, 20, 30};
    const Rgb byMode[] = {{10, 30, 20}, {30, 20, 10}, {20, 30, 10}, {20, 10, 30}, {30, 10, 20}};
    for (const Layout& l : layouts)
        for (uint16_t mode : {0, 1, 2, 3, 4, 5, 7, 65535}) {
            SCOPED_TRACE(testing::Message() << zeltest::PixelTypeName(l.type) << " mode " << mode);
            Bitmap b = zeltest::MakeBitmap(l.type, 1, 1);
            b->Data[l.r] = 10, b->Data[l.g] = 20, b->Data[l.b] = 30;
            if (l.a >= 0) b->Data[l.a] = 0x5A;
            ASSERT_EQ(zelSwapColors(b.get(), nullptr, mode), ZEL_OK);
            Rgb expected = in;
            if (mode < 5) expected = byMode[(l.blueFirst && (mode == 2 || mode == 4)) ? 6 - mode : mode];
            EXPECT_EQ((Rgb{b->Data[l.r], b->Data[l.g], b->Data[l.b]}), expected);
            if (l.a >= 0) {
                EXPECT_EQ(b->Data[l.a], 0x5A) << "alpha carried over";
            }
        }
}

TEST(SwapColors, ByteRuleOnRgbAndBgr) {
    struct Case {
        uint16_t type, mode;
        uint8_t in[3], out[3];
    };
    const Case cases[] = {
        {PX_RGB, 1, {10, 20, 30}, {30, 20, 10}},
        {PX_RGB, 2, {10, 20, 30}, {20, 30, 10}},
        {PX_BGR, 0, {30, 20, 10}, {20, 30, 10}},  // bytes 0 and 1: green and blue
        {PX_BGR, 2, {30, 20, 10}, {20, 10, 30}},
    };
    for (const Case& c : cases) {
        Bitmap b = zeltest::MakeBitmap(c.type, 1, 1);
        std::copy(c.in, c.in + 3, b->Data);
        ASSERT_EQ(zelSwapColors(b.get(), nullptr, c.mode), ZEL_OK);
        EXPECT_EQ(std::vector<uint8_t>(b->Data, b->Data + 3), std::vector<uint8_t>(c.out, c.out + 3))
            << zeltest::PixelTypeName(c.type) << " mode " << c.mode;
    }
}

TEST(SwapColors, IndexedPermutesOnlyTheEntriesInUse) {
    Bitmap b = zeltest::RandomBitmap(PX_INDEXED, 7, 3, 12);
    b->ColorCount = 16;
    const auto pixels = zeltest::PixelBytes(b.get());
    const auto map = zeltest::ColorMapBytes(b.get());
    BitmapRecord* out = nullptr;
    ASSERT_EQ(zelSwapColors(b.get(), &out, 4), ZEL_OK);  // new red, green, blue = blue, red, green
    Bitmap owned(out);
    EXPECT_EQ(zeltest::PixelBytes(out), pixels);
    for (int i = 0; i < 256; ++i) {
        const bool used = i < 16;
        EXPECT_EQ(out->ColorMap[i], map[(used ? 512 : 0) + i]) << "red " << i;
        EXPECT_EQ(out->ColorMap[256 + i], map[(used ? 0 : 256) + i]) << "green " << i;
        EXPECT_EQ(out->ColorMap[512 + i], map[(used ? 256 : 512) + i]) << "blue " << i;
    }
    EXPECT_EQ(out->ColorCount, 16);
    EXPECT_EQ(zeltest::ColorMapBytes(b.get()), map) << "source unchanged";
}

// The result never has a transparent colour; otherwise one-byte pixels and
// modes from 5 on leave the bitmap, colour map included, as it was.
TEST(SwapColors, UnchangedBitmapsLoseOnlyTheirTransparentIndex) {
    struct Case {
        uint16_t type, mode;
    };
    for (const Case& c : {Case{PX_GREY, 1}, Case{PX_RGB, 7}, Case{PX_INDEXED, 5}, Case{PX_BGRA, 100}}) {
        SCOPED_TRACE(zeltest::PixelTypeName(c.type));
        Bitmap b = zeltest::RandomBitmap(c.type, 9, 4, 3, 4, true);
        b->TransparentColorIndex = 5;
        if (c.type == PX_GREY)  // a grey bitmap's own map is kept, not replaced by a default one
            for (int i = 0; i < 768; ++i) b->ColorMap[i] = static_cast<uint8_t>(i * 7);
        Bitmap before = zeltest::Clone(b.get());
        ASSERT_EQ(zelSwapColors(b.get(), nullptr, c.mode), ZEL_OK);
        EXPECT_TRUE(zeltest::SameImage(b.get(), before.get()));
        EXPECT_EQ(b->TransparentColorIndex, -1);
        EXPECT_EQ(b->Origin, ZEL_ORIGIN_BOTTOM_UP);
    }
}

}  // namespace
}  // namespace tonetest
