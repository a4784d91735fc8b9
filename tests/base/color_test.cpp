// SPDX-License-Identifier: MIT
// Colour-depth conversion from every pixel type, and pen colours for every type.
#include <cstring>

#include "base_test_util.h"

using zeltest::Bitmap;

namespace {

// Channels are ints rather than bytes, so Lum can multiply them by up to 587 and ColourFixture
// narrows them only when it stores a pixel.
struct Rgb {
    int r, g, b;
};
// The fixture's colours: black, white, red, a mid colour, and one of each 16-bit value region.
const Rgb kColours[] = {{0, 0, 0}, {255, 255, 255}, {255, 0, 0}, {10, 200, 90}};

// Integer luminance: the weights add up to 1000 and the 500 rounds to nearest. Red gives (76245 +
// 500) / 1000 = 76, the mid colour (130650 + 500) / 1000 = 131, and white stays exactly 255.
int Lum(const Rgb& c) { return (299 * c.r + 587 * c.g + 114 * c.b + 500) / 1000; }

// Writes the colours as pixels 0..3 of row 1 of a 4x2 bitmap of any byte type
// (PX_INDEXED through colour-map entries 0..3, PX_GREY as their luminance);
// alpha bytes get 77.
Bitmap ColourFixture(uint16_t type, bool bottomUp) {
    Bitmap b = zeltest::MakeBitmap(type, 4, 2, 4, bottomUp);
    for (int x = 0; x < 4; ++x) {
        uint8_t* p = zeltest::PixelAt(b.get(), x, 1);
        const Rgb& c = kColours[x];
        switch (type) {
            case PX_GREY: p[0] = static_cast<uint8_t>(Lum(c)); break;
            case PX_INDEXED:
                // The colour map is planar: 256 reds, then 256 greens, then 256 blues. Entry x
                // therefore spreads over x, 256 + x and 512 + x, and the pixel itself stores only
                // x.
                b->ColorMap[x] = static_cast<uint8_t>(c.r);
                b->ColorMap[256 + x] = static_cast<uint8_t>(c.g);
                b->ColorMap[512 + x] = static_cast<uint8_t>(c.b);
                p[0] = static_cast<uint8_t>(x);
                break;
            default: {
                // The inner switch turns the type into byte offsets within one pixel, so the four
                // stores below serve all the direct-colour types. An alpha offset of -1 marks a
                // type without alpha.
                int r, g, bl, a = -1;
                switch (type) {
                    case PX_RGB: r = 0, g = 1, bl = 2; break;
                    case PX_RGBA: r = 0, g = 1, bl = 2, a = 3; break;
                    case PX_BGR: r = 2, g = 1, bl = 0; break;
                    case PX_ABGR: r = 3, g = 2, bl = 1, a = 0; break;
                    case PX_BGRA: r = 2, g = 1, bl = 0, a = 3; break;
                    default: r = 1, g = 2, bl = 3, a = 0; break;  // PX_ARGB
                }
                p[r] = static_cast<uint8_t>(c.r);
                p[g] = static_cast<uint8_t>(c.g);
                p[bl] = static_cast<uint8_t>(c.b);
                if (a >= 0) p[a] = 77;
            }
        }
    }
    return b;
}

TEST(ChangeColorDepth, ToRgbFromEveryByteType) {
    for (uint16_t type : zeltest::kBytePixelTypes)
        for (bool bottomUp : {false, true}) {
            // The trace names the type and origin in a failure message, which would otherwise show
            // only the shared line inside the loops.
            SCOPED_TRACE(zeltest::CaseName(type, 4, 2, 4, bottomUp));
            Bitmap b = ColourFixture(type, bottomUp);
            // A marker value in a field the conversion has no reason to change. It is compared
            // again after the call.
            b->Reserved72 = 1234;
            const char tag[] = "kept";
            ASSERT_EQ(zelAttachData(b.get(), 1, tag, sizeof tag), 0);
            // The pointer is remembered before the call because the conversion works in place: the
            // attachment must survive as the same block, not as a copy.
            void* const attached = b->Attached1;
            ASSERT_EQ(zelChangeColorDepth(b.get(), nullptr, ZELBASE_DEPTH_RGB, nullptr), 0);
            EXPECT_EQ(b->PixelType, PX_RGB);
            EXPECT_EQ(b->BitsPerComponent, 8);
            EXPECT_EQ(b->BytesPerPixel, 3);
            EXPECT_EQ(b->ComponentsPerPixel, 3);
            // Four pixels of three bytes make 12, already a multiple of 4, so this row carries no
            // padding.
            EXPECT_EQ(b->BytesPerLine, 12);
            EXPECT_EQ(b->Width, 4);
            EXPECT_EQ(b->Height, 2);
            EXPECT_EQ(b->Origin, bottomUp ? ZEL_ORIGIN_BOTTOM_UP : 0);
            EXPECT_EQ(b->Attached1, attached);
            EXPECT_EQ(b->Reserved72, 1234);
            for (int x = 0; x < 4; ++x) {
                const uint8_t* p = zeltest::PixelAt(b.get(), x, 1);
                const Rgb c = kColours[x];
                // A grey source no longer holds its colour, so the three channels must each equal
                // the luminance: red comes back as 76, 76, 76. The other types must return the
                // exact colour.
                const Rgb want = type == PX_GREY ? Rgb{Lum(c), Lum(c), Lum(c)} : c;
                EXPECT_EQ(p[0], want.r) << x;
                EXPECT_EQ(p[1], want.g) << x;
                EXPECT_EQ(p[2], want.b) << x;
                // Row 0 is zeros (for PX_INDEXED index 0, which the fixture made black).
                const uint8_t* q = zeltest::PixelAt(b.get(), x, 0);
                // The OR of the three bytes is zero only if each of them is zero.
                EXPECT_EQ(q[0] | q[1] | q[2], 0);
            }
        }
}

TEST(ChangeColorDepth, ToGreyFromEveryByteType) {
    for (uint16_t type : zeltest::kBytePixelTypes) {
        SCOPED_TRACE(zeltest::PixelTypeName(type));
        Bitmap b = ColourFixture(type, false);
        ASSERT_EQ(zelChangeColorDepth(b.get(), nullptr, ZELBASE_DEPTH_GREY, nullptr), 0);
        EXPECT_EQ(b->PixelType, PX_GREY);
        EXPECT_EQ(b->BytesPerPixel, 1);
        EXPECT_EQ(b->ComponentsPerPixel, 1);
        EXPECT_EQ(b->BitsPerComponent, 8);
        // The grey result must have the full 256 levels and an identity colour map. Entry 200 is
        // sampled for the map, since an entry in the middle would show a shifted or scaled ramp.
        EXPECT_EQ(b->ColorCount, 256);
        EXPECT_EQ(b->BytesPerLine, 4);
        ASSERT_NE(b->ColorMap, nullptr);
        EXPECT_EQ(b->ColorMap[200], 200);
        // A PX_GREY source already stores Lum, so one expectation fits all the types, including
        // it.
        for (int x = 0; x < 4; ++x) EXPECT_EQ(zeltest::PixelAt(b.get(), x, 1)[0], Lum(kColours[x])) << x;
    }
}

TEST(ChangeColorDepth, BinaryGreyLevelsAndSixteenBit) {
    // PX_BINARY through its colour map.
    Bitmap bin(zelAllockBitmap(PX_BINARY, 10, 1, 1, nullptr));
    // The most significant bit is the leftmost pixel: 0xA0 is 1010 0000. Ten pixels need two
    // bytes, so pixel 9 is the second bit of Data[1], and 0x40 is 0100 0000.
    bin->Data[0] = 0xA0;  // pixels 0 and 2 set
    bin->Data[1] = 0x40;  // pixel 9 set
    // Cloned before the first conversion, because that one replaces the binary pixels in place and
    // the grey conversion needs them too.
    Bitmap binGrey = zeltest::Clone(bin.get());
    ASSERT_EQ(zelChangeColorDepth(bin.get(), nullptr, ZELBASE_DEPTH_RGB, nullptr), 0);
    const uint8_t bits[10] = {1, 0, 1, 0, 0, 0, 0, 0, 0, 1};
    for (int x = 0; x < 10; ++x)
        for (int k = 0; k < 3; ++k) EXPECT_EQ(zeltest::PixelAt(bin.get(), x, 0)[k], bits[x] ? 255 : 0);
    ASSERT_EQ(zelChangeColorDepth(binGrey.get(), nullptr, ZELBASE_DEPTH_GREY, nullptr), 0);
    EXPECT_EQ(binGrey->BytesPerPixel, 1);
    for (int x = 0; x < 10; ++x) EXPECT_EQ(binGrey->Data[x], bits[x] ? 255 : 0);

    // A 16-level grey bitmap: level 15 is 255, level 1 is 17.
    Bitmap g16(zelAllockBitmap(PX_GREY, 3, 1, 1, nullptr));
    // With 16 levels, one step is 255 / 15 = 17, so level 7 must become 119. The type is PX_GREY
    // already, yet the conversion still has to rescale the pixels and raise ColorCount to 256.
    g16->ColorCount = 16;
    g16->Data[0] = 1;
    g16->Data[1] = 15;
    g16->Data[2] = 7;
    ASSERT_EQ(zelChangeColorDepth(g16.get(), nullptr, ZELBASE_DEPTH_GREY, nullptr), 0);
    EXPECT_EQ(g16->ColorCount, 256);
    EXPECT_EQ(g16->Data[0], 17);
    EXPECT_EQ(g16->Data[1], 255);
    EXPECT_EQ(g16->Data[2], 119);

    // 16 bits per component: samples scaled to 8 bits.
    Bitmap wide(zelAllockBitmapEx(PX_BGRA, 2, 1, 1, 16));
    // A 16-bit sample v maps to v / 257, as 65535 / 255 = 257. The values are multiples of 257
    // where the result matters: 32896 is 128 * 257 and 771 is 3 * 257. The alphas 9 and 1 are to
    // be dropped.
    const uint16_t samples[8] = {0, 32896, 65535, 9, 257, 514, 771, 1};  // B G R A, B G R A
    std::memcpy(wide->Data, samples, sizeof samples);
    Bitmap wideGrey = zeltest::Clone(wide.get());
    ASSERT_EQ(zelChangeColorDepth(wide.get(), nullptr, ZELBASE_DEPTH_RGB, nullptr), 0);
    EXPECT_EQ(wide->BitsPerComponent, 8);
    // Reversed from B G R to R G B: the first pixel's samples 0, 32896, 65535 become 255, 128, 0,
    // and the second's 257, 514, 771 become 3, 2, 1.
    const uint8_t rgb[6] = {255, 128, 0, 3, 2, 1};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(wide->Data[i], rgb[i]) << i;
    ASSERT_EQ(zelChangeColorDepth(wideGrey.get(), nullptr, ZELBASE_DEPTH_GREY, nullptr), 0);
    // The blue term is missing because the first pixel's blue is 0. The sum is (76245 + 75136 +
    // 500) / 1000 = 151.
    EXPECT_EQ(wideGrey->Data[0], (299 * 255 + 587 * 128 + 500) / 1000);
    Bitmap grey16(zelAllockBitmapEx(PX_GREY, 1, 1, 1, 16));
    const uint16_t g = 65535;
    std::memcpy(grey16->Data, &g, 2);
    ASSERT_EQ(zelChangeColorDepth(grey16.get(), nullptr, ZELBASE_DEPTH_GREY, nullptr), 0);
    EXPECT_EQ(grey16->BitsPerComponent, 8);
    EXPECT_EQ(grey16->Data[0], 255);
}

TEST(ChangeColorDepth, RefusalsAndMemoryLeaveTheBitmapAsItWas) {
    Bitmap b = zeltest::RandomBitmap(PX_ARGB, 5, 3, 1, 4);
    // 8 is neither of the two depth modes, so the mode itself is refused although the bitmap is
    // valid.
    EXPECT_EQ(zelChangeColorDepth(b.get(), nullptr, 8, nullptr), ZELBASE_ERR_PARAMETER);
    EXPECT_EQ(zelChangeColorDepth(nullptr, nullptr, ZELBASE_DEPTH_RGB, nullptr), ZELBASE_ERR_PARAMETER);
    Bitmap broken = zeltest::Clone(b.get());
    // Three bytes per pixel contradict PX_ARGB, which needs four. The damage goes into a clone
    // because b is still the source for the allocation walk below.
    broken->BytesPerPixel = 3;
    EXPECT_EQ(zelChangeColorDepth(broken.get(), nullptr, ZELBASE_DEPTH_RGB, nullptr), ZELBASE_ERR_PARAMETER);
    // Snapshot of the source. Each attempt below works on a fresh clone, so a failed conversion
    // must leave that clone with these same bytes.
    const auto before = zeltest::RawBytes(b.get());
    for (int mode : {ZELBASE_DEPTH_RGB, ZELBASE_DEPTH_GREY})
        basetest::WalkAllocationFailures([&] {
            Bitmap c = zeltest::Clone(b.get());
            if (!c) return false;  // the clone's own allocations fail first
            // The address is kept as well as the bytes: after a failure the clone must still own
            // its old buffer, not an equal copy in a new one.
            const uint8_t* data = c->Data;
            const uint16_t code = zelChangeColorDepth(c.get(), nullptr, mode, nullptr);
            if (code != 0) {
                EXPECT_EQ(code, ZELBASE_ERR_MEMORY);
                EXPECT_EQ(c->Data, data);
                EXPECT_EQ(c->PixelType, PX_ARGB);
                EXPECT_EQ(zeltest::RawBytes(c.get()), before);
            }
            // True reports that the conversion went through, false that this attempt was stopped
            // by a failed allocation.
            return code == 0;
        });
}

TEST(ChangeColorDepth, AlreadyTheTargetIsUnchanged) {
    Bitmap b = zeltest::RandomBitmap(PX_RGB, 5, 3, 1, 4);
    const uint8_t* data = b->Data;
    zelTestFailAllocation(0);
    ASSERT_EQ(zelChangeColorDepth(b.get(), nullptr, ZELBASE_DEPTH_RGB, nullptr), 0);
    EXPECT_EQ(b->Data, data);
    // The unmoved Data pointer and a count of zero together show that a bitmap already in the
    // target type is accepted without building a second buffer.
    EXPECT_EQ(zelTestAllocationCount(), 0);
}

TEST(GetColorArray, PenBytesForEveryType) {
    // Four different values, so that a swapped channel or a misplaced alpha cannot match by
    // chance.
    const ColorRecord colour{200, 100, 50, 30};
    // The expected bytes are in memory order, and their number is also the size of one pixel,
    // which the guard check below relies on.
    struct Case {
        uint16_t type;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {PX_RGB, {200, 100, 50}},       {PX_BGR, {50, 100, 200}},       {PX_RGBA, {200, 100, 50, 30}},
        {PX_BGRA, {50, 100, 200, 30}},  {PX_ARGB, {30, 200, 100, 50}},  {PX_ABGR, {30, 50, 100, 200}},
        {PX_GREY, {124}},  // (299*200 + 587*100 + 114*50 + 500) / 1000
        {PX_BINARY, {0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(zeltest::PixelTypeName(c.type));
        Bitmap b(zelAllockBitmap(c.type, 1, 1, 1, nullptr));
        uint8_t buffer[8];
        // Guard bytes: 0xEE is none of the expected values, and the largest pixel takes four of
        // the eight bytes, so the byte just after the pixel shows an overrun.
        std::memset(buffer, 0xEE, sizeof buffer);
        ASSERT_EQ(zelGetColorArray(b.get(), &colour, buffer), 0);
        for (size_t i = 0; i < c.bytes.size(); ++i) EXPECT_EQ(buffer[i], c.bytes[i]) << i;
        EXPECT_EQ(buffer[c.bytes.size()], 0xEE) << "wrote past the pixel";
    }
}

TEST(GetColorArray, ClampsSixteenBitFieldsAndThresholdsBinary) {
    Bitmap rgba(zelAllockBitmap(PX_RGBA, 1, 1, 1, nullptr));
    // Fields above 255 must saturate instead of losing their high byte: 256 cut to eight bits
    // would be 0, and 1000 would be 232.
    const ColorRecord big{256, 65535, 255, 1000};
    uint8_t buffer[4];
    ASSERT_EQ(zelGetColorArray(rgba.get(), &big, buffer), 0);
    EXPECT_EQ(buffer[0], 255);
    EXPECT_EQ(buffer[1], 255);
    EXPECT_EQ(buffer[2], 255);
    EXPECT_EQ(buffer[3], 255);
    Bitmap bin(zelAllockBitmap(PX_BINARY, 1, 1, 1, nullptr));
    // The bit is set from luminance 128 upwards, so 127 and 128 test both sides of the edge. Pure
    // green has luminance 150 and sets it; pure red has 76 and does not.
    struct {
        ColorRecord c;
        uint8_t bit;
    } cases[] = {{{255, 255, 255, 0}, 1}, {{128, 128, 128, 0}, 1}, {{127, 127, 127, 0}, 0}, {{0, 255, 0, 0}, 1}, {{255, 0, 0, 0}, 0}};
    for (const auto& c : cases) {
        ASSERT_EQ(zelGetColorArray(bin.get(), &c.c, buffer), 0);
        EXPECT_EQ(buffer[0], c.bit);
    }
}

TEST(GetColorArray, GreyLevelsAndNearestIndexedEntry) {
    Bitmap grey(zelAllockBitmap(PX_GREY, 1, 1, 1, nullptr));
    // With 16 levels a value is divided by 17 and rounded to nearest: 25 / 17 is 1.47 and gives 1,
    // 26 / 17 is 1.53 and gives 2.
    grey->ColorCount = 16;
    uint8_t v;
    struct {
        uint16_t level;
        uint8_t want;
    } greys[] = {{255, 15}, {0, 0}, {17, 1}, {25, 1}, {26, 2}, {136, 8}};
    for (const auto& g : greys) {
        const ColorRecord c{g.level, g.level, g.level, 0};
        ASSERT_EQ(zelGetColorArray(grey.get(), &c, &v), 0);
        EXPECT_EQ(v, g.want) << g.level;
    }
    Bitmap idx(zelAllockBitmap(PX_INDEXED, 1, 1, 1, nullptr));
    const Rgb map[] = {{0, 0, 0}, {250, 10, 10}, {10, 10, 250}, {255, 0, 0}};
    for (int i = 0; i < 4; ++i) {
        idx->ColorMap[i] = static_cast<uint8_t>(map[i].r);
        idx->ColorMap[256 + i] = static_cast<uint8_t>(map[i].g);
        idx->ColorMap[512 + i] = static_cast<uint8_t>(map[i].b);
    }
    idx->ColorMap[200] = 255;  // an exact match beyond ColorCount must not be chosen
    idx->ColorMap[256 + 200] = 0;
    idx->ColorMap[512 + 200] = 0;
    // Only entries 0 to 2 are in use now. Pure red must settle for entry 1, off by 5, 10 and 10,
    // although entries 3 and 200 match it exactly.
    idx->ColorCount = 3;
    const ColorRecord red{255, 0, 0, 0}, blue{0, 0, 200, 0};
    ASSERT_EQ(zelGetColorArray(idx.get(), &red, &v), 0);
    EXPECT_EQ(v, 1);
    ASSERT_EQ(zelGetColorArray(idx.get(), &blue, &v), 0);
    EXPECT_EQ(v, 2);
    // Raising the count brings entry 3 into use, so the same red now finds its exact match there.
    idx->ColorCount = 4;
    ASSERT_EQ(zelGetColorArray(idx.get(), &red, &v), 0);
    EXPECT_EQ(v, 3);
}

TEST(GetColorArray, Refusals) {
    const ColorRecord c{1, 2, 3, 4};
    uint8_t buffer[8];
    // Pen bytes are made for 8-bit components only, so a bitmap with 16 bits per component is
    // refused.
    Bitmap wide(zelAllockBitmapEx(PX_RGB, 1, 1, 1, 16));
    EXPECT_NE(zelGetColorArray(wide.get(), &c, buffer), 0);
    Bitmap idx(zelAllockBitmap(PX_INDEXED, 1, 1, 1, nullptr));
    // The counts 0 and 257 lie just outside the 1 to 256 entries that a map can hold. With 0 there
    // is no entry to choose from.
    idx->ColorCount = 0;
    EXPECT_NE(zelGetColorArray(idx.get(), &c, buffer), 0);
    idx->ColorCount = 257;
    EXPECT_NE(zelGetColorArray(idx.get(), &c, buffer), 0);
    Bitmap rgb(zelAllockBitmap(PX_RGB, 1, 1, 1, nullptr));
    // Each of these calls has a single null argument and is otherwise valid, so each check is
    // tested by itself. That is why the type of rgb is spoiled only afterwards.
    EXPECT_NE(zelGetColorArray(nullptr, &c, buffer), 0);
    EXPECT_NE(zelGetColorArray(rgb.get(), nullptr, buffer), 0);
    EXPECT_NE(zelGetColorArray(rgb.get(), &c, nullptr), 0);
    rgb->PixelType = 8;
    EXPECT_NE(zelGetColorArray(rgb.get(), &c, buffer), 0);
}

}  // namespace
