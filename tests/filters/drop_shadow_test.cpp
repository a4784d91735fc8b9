// SPDX-License-Identifier: MIT
// zelDropShadow: geometry, identical bytes to the literal reference for every
// byte type, the keep-size path, alpha and palette handling, the choices made
// where the operation leaves them open, and the failure codes.
#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "common/records.h"
#include "filters/drop_shadow.h"
#include "reference/filters_rank.h"
#include "support/bitmaps.h"
#include "support/threads.h"

namespace {

using zeltest::Bitmap;

Bitmap Shadow(BitmapRecord* src, int32_t a, int32_t b, int32_t keep, uint16_t* code) {
    BitmapRecord* dst = nullptr;
    *code = zelDropShadow(src, &dst, a, b, keep);
    return Bitmap(dst);
}

// The byte of a pixel that holds alpha, or -1.
int AlphaByte(uint16_t type) {
    switch (type) {
        case PX_RGBA:
        case PX_BGRA: return 3;
        case PX_ARGB:
        case PX_ABGR: return 0;
        default: return -1;
    }
}

bool Inside(int x, int y, int left, int top, int width, int height) {
    return x >= left && x < left + width && y >= top && y < top + height;
}

TEST(DropShadow, BitmapsBelow64PixelsGetNoShadow) {
    struct Case {
        int32_t width, height;
    } cases[] = {{63, 200}, {200, 63}, {1, 1}};
    for (const Case& c : cases)
        for (bool inPlace : {false, true}) {
            Bitmap src = zeltest::RandomBitmap(PX_RGB, c.width, c.height, 4, 4);
            Bitmap before = zeltest::Clone(src.get());
            if (inPlace) {
                EXPECT_EQ(zelDropShadow(src.get(), nullptr, 3, 4, 0), ZEL_OK);
                EXPECT_TRUE(zeltest::SameImage(src.get(), before.get()));
            } else {
                uint16_t code;
                Bitmap out = Shadow(src.get(), 3, 4, 1, &code);
                ASSERT_EQ(code, ZEL_OK);
                EXPECT_NE(out->Data, src->Data);
                EXPECT_TRUE(zeltest::SameImage(out.get(), before.get())) << c.width << "x" << c.height;
            }
        }
}

TEST(DropShadow, NoSoftnessAndNoOffsetGivesTheImageItself) {
    Bitmap src = zeltest::RandomBitmap(PX_BGR, 90, 64, 8, 4, true);
    uint16_t code;
    Bitmap out = Shadow(src.get(), 0, 0, 0, &code);
    ASSERT_EQ(code, ZEL_OK);
    EXPECT_TRUE(zeltest::SameImage(out.get(), src.get()));
}

TEST(DropShadow, HardShadowOfOffsetFour) {
    // A = 0: the mask is all black, so the shadow is a hard 100 x 100 rectangle
    // at (8, 8) under the image at (4, 4).
    Bitmap src = zeltest::RandomBitmap(PX_RGB, 100, 100, 21);
    uint16_t code;
    Bitmap out = Shadow(src.get(), 0, 4, 0, &code);
    ASSERT_EQ(code, ZEL_OK);
    ASSERT_EQ(out->Width, 108);
    ASSERT_EQ(out->Height, 108);
    for (int y = 0; y < 108; ++y)
        for (int x = 0; x < 108; ++x) {
            const uint8_t* px = zeltest::PixelAt(out.get(), x, y);
            if (Inside(x, y, 4, 4, 100, 100)) {
                ASSERT_EQ(0, std::memcmp(px, zeltest::PixelAt(src.get(), x - 4, y - 4), 3)) << x << "," << y;
            } else {
                const int expected = Inside(x, y, 8, 8, 100, 100) ? 0 : 255;
                ASSERT_EQ(px[0], expected) << x << "," << y;
                ASSERT_EQ(px[1], expected);
                ASSERT_EQ(px[2], expected);
            }
        }
}

TEST(DropShadow, SoftShadowGeometry) {
    // A = 2, B = 3: the canvas grows by 10 + 2B, the image sits at (5 + B, 5 + B)
    // and the shadow rectangle (W0 + 8) x (H0 + 8) at (2B + 1, 2B + 1): nothing
    // outside it and the image is painted, and its outer edges are not all white.
    Bitmap src = zeltest::RandomBitmap(PX_GREY, 80, 70, 3);
    uint16_t code;
    Bitmap out = Shadow(src.get(), 2, 3, 0, &code);
    ASSERT_EQ(code, ZEL_OK);
    ASSERT_EQ(out->Width, 96);
    ASSERT_EQ(out->Height, 86);
    int darkInRectangle = 0;
    for (int y = 0; y < out->Height; ++y)
        for (int x = 0; x < out->Width; ++x) {
            const uint8_t v = *zeltest::PixelAt(out.get(), x, y);
            if (Inside(x, y, 8, 8, 80, 70)) {
                ASSERT_EQ(v, *zeltest::PixelAt(src.get(), x - 8, y - 8));
            } else if (!Inside(x, y, 7, 7, 88, 78)) {
                ASSERT_EQ(v, 255) << x << "," << y;
            } else if (v < 128) {
                ++darkInRectangle;
            }
        }
    EXPECT_GT(darkInRectangle, 0);
    // Right and bottom edges mirror the left and top: the band right of the
    // image reads, from the outside in, the mask columns 1, 2, ... like the band
    // left of it reads 0, 1, 2, ...: the outermost columns are the lightest.
    EXPECT_GE(*zeltest::PixelAt(out.get(), 94, 50), *zeltest::PixelAt(out.get(), 90, 50));
}

struct Params {
    int32_t a, b;
};
// Hard and soft shadows, offsets that move the shadow out from under the image
// (2A + B above 32), and softness at which the whole mask starts white.
const Params kParams[] = {{0, 0}, {0, 4}, {1, 0}, {2, 3}, {3, 10}, {7, 1}, {10, 20}, {16, 0}, {20, 5}};

struct Shape {
    int32_t width, height;
    uint16_t align;
    bool bottomUp;
};
const Shape kShapes[] = {{64, 64, 1, false}, {97, 71, 4, true}, {131, 65, 8, false}};

void ExpectReferenceBytes(const BitmapRecord* placedReference, const BitmapRecord* out, Params p,
                          const std::string& where) {
    BitmapRecord* expected = zelref::DropShadow(placedReference, p.a, p.b);
    ASSERT_NE(expected, nullptr);
    Bitmap own(expected);
    ASSERT_EQ(out->Width, expected->Width) << where;
    ASSERT_EQ(out->Height, expected->Height) << where;
    EXPECT_EQ(zeltest::PixelBytes(out), zeltest::PixelBytes(expected)) << where;
    EXPECT_EQ(zeltest::ColorMapBytes(out), zeltest::ColorMapBytes(expected)) << where;
    EXPECT_EQ(out->ColorCount, expected->ColorCount) << where;
    EXPECT_EQ(out->TransparentColorIndex, expected->TransparentColorIndex) << where;
}

TEST(DropShadow, EveryTypeGivesTheReferenceBytes) {
  zeltest::ForEachThreadCount([] {
    uint32_t seed = 100;
    for (uint16_t type : zeltest::kBytePixelTypes)
        for (const Shape& s : kShapes)
            for (const Params& p : kParams) {
                Bitmap src = zeltest::RandomBitmap(type, s.width, s.height, seed++, s.align, s.bottomUp);
                src->TransparentColorIndex = 5;
                const std::string where = zeltest::CaseName(type, s.width, s.height, s.align, s.bottomUp) +
                                          " A=" + std::to_string(p.a) + " B=" + std::to_string(p.b);
                uint16_t code;
                Bitmap out = Shadow(src.get(), p.a, p.b, 0, &code);
                ASSERT_EQ(code, ZEL_OK) << where;
                EXPECT_EQ(out->Origin, src->Origin) << where;
                ExpectReferenceBytes(src.get(), out.get(), p, where);
                // In place the record takes the canvas.
                ASSERT_EQ(zelDropShadow(src.get(), nullptr, p.a, p.b, 0), ZEL_OK);
                EXPECT_TRUE(zeltest::SameImage(src.get(), out.get())) << where;
            }
  });
}

TEST(DropShadow, KeepSizeShrinksTheImageIntoTheSourceSize) {
    uint32_t seed = 900;
    for (uint16_t type : {PX_GREY, PX_INDEXED, PX_RGB, PX_ARGB})
        for (const Params& p : {Params{2, 3}, Params{0, 4}, Params{5, 12}}) {
            Bitmap src = zeltest::RandomBitmap(type, 120, 90, seed++, 4);
            Bitmap before = zeltest::Clone(src.get());
            const std::string where = std::string(zeltest::PixelTypeName(type)) + " A=" + std::to_string(p.a) +
                                      " B=" + std::to_string(p.b);
            uint16_t code;
            Bitmap out = Shadow(src.get(), p.a, p.b, 1, &code);
            ASSERT_EQ(code, ZEL_OK) << where;
            EXPECT_EQ(out->Width, 120);
            EXPECT_EQ(out->Height, 90);
            EXPECT_TRUE(zeltest::SameImage(src.get(), before.get()));

            // The same shadow around the base library's resized copy.
            const int32_t g = 2 * p.b + 5 * p.a;
            WorkBitmap s, r;
            zel::ToWorkBitmap(&s, src.get());
            std::memset(&r, 0, sizeof r);
            zofResize(&s, &r, 120 - g, 90 - g, 0);
            ASSERT_NE(r.Data, nullptr);
            BitmapRecord resized;
            std::memset(&resized, 0, sizeof resized);
            zel::ToBitmapRecord(&resized, &r);
            ExpectReferenceBytes(&resized, out.get(), p, where);
            zofFree(&r);
        }
}

TEST(DropShadow, AlphaStaysOpaqueOutsideTheImage) {
    // The shadow goes into the colour bytes; alpha is 255 everywhere outside the
    // image (under the shadow too) and the image's own inside.
    for (uint16_t type : {PX_RGBA, PX_BGRA, PX_ARGB, PX_ABGR}) {
        Bitmap src = zeltest::RandomBitmap(type, 70, 66, 31, 4);
        uint16_t code;
        Bitmap out = Shadow(src.get(), 3, 5, 0, &code);
        ASSERT_EQ(code, ZEL_OK);
        const int alpha = AlphaByte(type);
        const int at = (2 * 5 + 5 * 3) / 2;
        int darkColour = 0;
        for (int y = 0; y < out->Height; ++y)
            for (int x = 0; x < out->Width; ++x) {
                const uint8_t* px = zeltest::PixelAt(out.get(), x, y);
                if (Inside(x, y, at, at, 70, 66)) {
                    ASSERT_EQ(px[alpha], zeltest::PixelAt(src.get(), x - at, y - at)[alpha]);
                    continue;
                }
                ASSERT_EQ(px[alpha], 255) << zeltest::PixelTypeName(type) << " " << x << "," << y;
                bool grey = true;
                for (int c = 0; c < 4; ++c)
                    if (c != alpha && px[c] != px[(alpha + 1) % 4]) grey = false;
                ASSERT_TRUE(grey) << "colour bytes differ at " << x << "," << y;
                if (px[(alpha + 1) % 4] < 100) ++darkColour;
            }
        EXPECT_GT(darkColour, 0) << zeltest::PixelTypeName(type);
    }
}

TEST(DropShadow, IndexedShadowIndexesTheSourceColourMap) {
    Bitmap src = zeltest::RandomBitmap(PX_INDEXED, 64, 64, 2);
    uint16_t code;
    Bitmap out = Shadow(src.get(), 1, 30, 0, &code);
    ASSERT_EQ(code, ZEL_OK);
    EXPECT_EQ(zeltest::ColorMapBytes(out.get()), zeltest::ColorMapBytes(src.get()));
    EXPECT_EQ(*zeltest::PixelAt(out.get(), 0, 0), 255);  // background index
    EXPECT_EQ(*zeltest::PixelAt(out.get(), out->Width - 1, 0), 255);
}

TEST(DropShadow, InteriorOutsideTheImageTakesTheMaskMiddle) {
    // A = 0, B = 40: the hard shadow at (80, 80) reaches 40 pixels beyond the
    // image at (40, 40); its interior is partly uncovered and must be as black
    // as its edges, with no white hole.
    Bitmap src = zeltest::RandomBitmap(PX_GREY, 100, 100, 6);
    uint16_t code;
    Bitmap out = Shadow(src.get(), 0, 40, 0, &code);
    ASSERT_EQ(code, ZEL_OK);
    ASSERT_EQ(out->Width, 180);
    for (int y = 0; y < 180; ++y)
        for (int x = 0; x < 180; ++x) {
            if (Inside(x, y, 40, 40, 100, 100)) continue;
            const int expected = Inside(x, y, 80, 80, 100, 100) ? 0 : 255;
            ASSERT_EQ(*zeltest::PixelAt(out.get(), x, y), expected) << x << "," << y;
        }
}

TEST(DropShadow, FailureCodes) {
    struct Case {
        const char* what;
        uint16_t type;
        int32_t width, height, a, b, keep;
        uint16_t code;
    };
    const Case cases[] = {
        {"binary", PX_BINARY, 100, 100, 2, 2, 0, ZEL_ERR_PIXEL_TYPE},
        {"negative softness", PX_RGB, 100, 100, -1, 2, 0, ZEL_ERR_PARAMETER},
        {"negative offset", PX_RGB, 100, 100, 2, -1, 0, ZEL_ERR_PARAMETER},
        {"negative offset, small bitmap", PX_RGB, 20, 20, 0, -5, 0, ZEL_ERR_PARAMETER},
        {"keep size, nothing left", PX_RGB, 64, 64, 13, 0, 1, ZEL_ERR_PARAMETER},
        {"keep size, nothing left in height", PX_GREY, 300, 100, 0, 50, 1, ZEL_ERR_PARAMETER},
        {"growth overflows", PX_GREY, 100, 100, INT32_MAX, 0, 0, ZEL_ERR_PARAMETER},
        {"growth overflows by the offset", PX_GREY, 100, 100, 1, INT32_MAX / 2 + 1, 0, ZEL_ERR_PARAMETER},
        {"canvas size overflows", PX_GREY, 100, 100, 0, INT32_MAX / 2 - 10, 0, ZEL_ERR_PARAMETER},
        {"canvas too large to allocate", PX_GREY, 100, 100, 0, 1 << 28, 0, ZEL_ERR_WORK_BITMAP},
    };
    for (const Case& c : cases)
        for (bool inPlace : {false, true}) {
            Bitmap src = zeltest::RandomBitmap(c.type, c.width, c.height, 12, 4);
            Bitmap before = zeltest::Clone(src.get());
            BitmapRecord* dst = src.get() + 1;  // garbage that must be replaced
            EXPECT_EQ(zelDropShadow(src.get(), inPlace ? nullptr : &dst, c.a, c.b, c.keep), c.code) << c.what;
            if (!inPlace) {
                EXPECT_EQ(dst, nullptr) << c.what;
            }
            EXPECT_EQ(zeltest::RawBytes(src.get()), zeltest::RawBytes(before.get())) << c.what;
            EXPECT_EQ(src->Width, before->Width);
        }

    // More than 8 bits per component: the operation frame refuses it with 50;
    // the routine itself with 17.
    Bitmap src = zeltest::RandomBitmap(PX_RGB, 100, 100, 1);
    WorkBitmap w;
    zel::ToWorkBitmap(&w, src.get());
    w.BitsPerComponent = 16;
    EXPECT_EQ(zel::DropShadowAlgorithm(&w, nullptr, nullptr, 1, 1, 0), ZEL_ERR_PIXEL_TYPE);
}

// Every allocation of a call made to fail in turn (destination record, resized
// copy and its working memory, canvas, mask, the blur's working bitmaps): the
// call fails with 5 (the record) or 1, the source unchanged.
TEST(DropShadow, AllocationFailuresLeaveTheSourceUnchanged) {
    for (int32_t keep : {0, 1})
        for (bool withDestination : {false, true}) {
            Bitmap src = zeltest::RandomBitmap(PX_RGB, 80, 72, 44, 4);
            Bitmap before = zeltest::Clone(src.get());
            {
                Bitmap probe = zeltest::Clone(src.get());
                zelTestFailAllocation(0);
                BitmapRecord* dst = nullptr;
                ASSERT_EQ(zelDropShadow(probe.get(), withDestination ? &dst : nullptr, 2, 3, keep), ZEL_OK);
                zelFreeBitmap(dst);
            }
            const int64_t count = zelTestAllocationCount();
            ASSERT_GE(count, 4);
            for (int64_t i = 1; i <= count; ++i) {
                BitmapRecord* dst = nullptr;
                zelTestFailAllocation(i);
                const uint16_t code = zelDropShadow(src.get(), withDestination ? &dst : nullptr, 2, 3, keep);
                zelTestFailAllocation(0);
                const uint16_t expected = (withDestination && i == 1) ? ZEL_ERR_MEMORY : ZEL_ERR_WORK_BITMAP;
                EXPECT_EQ(code, expected) << "keep " << keep << " allocation " << i;
                EXPECT_EQ(dst, nullptr);
                ASSERT_EQ(zeltest::RawBytes(src.get()), zeltest::RawBytes(before.get())) << "allocation " << i;
                ASSERT_EQ(src->Width, 80);
            }
        }

    // Too small for a shadow: the base library's copy reports its own failure
    // (5) and the destination is handed back as null.
    Bitmap small = zeltest::RandomBitmap(PX_GREY, 40, 100, 3, 4);
    for (int64_t i = 1; i <= 2; ++i) {
        BitmapRecord* dst = nullptr;
        zelTestFailAllocation(i);
        EXPECT_EQ(zelDropShadow(small.get(), &dst, 2, 3, 0), ZEL_ERR_MEMORY) << "allocation " << i;
        zelTestFailAllocation(0);
        EXPECT_EQ(dst, nullptr);
    }
}

}  // namespace
