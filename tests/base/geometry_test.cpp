// SPDX-License-Identifier: MIT
// Whole-record geometry of the base library: turned and flipped copies against
// the literal pixel moves, crops in displayed coordinates, resized copies and
// copies in another pixel type; their failures.
#include <cstring>
#include <string>

#include "base_test_util.h"
#include "reference/base_transform.h"

using zeltest::Bitmap;

namespace {

const int32_t kTransforms[] = {ZELBASE_FLIP_HORIZONTAL, ZELBASE_FLIP_VERTICAL, ZELBASE_ROTATE_90,
                               ZELBASE_ROTATE_180,      ZELBASE_ROTATE_270,    ZELBASE_TRANSPOSE,
                               ZELBASE_TRANSVERSE};

// The bytes of displayed pixel (x, y): its bit for PX_BINARY.
std::vector<uint8_t> PixelOf(const BitmapRecord* b, int32_t x, int32_t y) {
    const std::vector<uint8_t> row = basetest::DisplayRow(b, y);
    const size_t n = b->PixelType == PX_BINARY ? 1 : b->BytesPerPixel;
    return std::vector<uint8_t>(row.begin() + static_cast<long>(x * n), row.begin() + static_cast<long>((x + 1) * n));
}

// Random pixels of a type at 8 or 16 bits, padded rows, either origin, and an attached block.
Bitmap Source(uint16_t type, uint16_t bits, int32_t w, int32_t h, uint16_t align, bool bottomUp, uint32_t seed) {
    Bitmap b(zelAllockBitmapEx(type, w, h, align, bits == 8 ? 0 : bits));  // 0: the type's own depth
    if (!b) return b;
    zeltest::FillRandom(b.get(), seed);
    if (bottomUp) b->Origin = ZEL_ORIGIN_BOTTOM_UP;
    if (type == PX_INDEXED) {
        b->ColorCount = 200;
        b->TransparentColorIndex = 7;
        for (int i = 0; i < 768; ++i) b->ColorMap[i] = static_cast<uint8_t>(i * 7);
    }
    const char tag[] = "attached";
    EXPECT_EQ(zelAttachData(b.get(), 2, tag, sizeof tag), 0);
    return b;
}

TEST(ZelTransformBitmap, MovesEveryPixelAsTheLiteralTransformOnEveryLayout) {
    struct Layout {
        uint16_t bits;
        int32_t w, h;
        uint16_t align;
        bool bottomUp;
    } layouts[] = {{8, 1, 1, 1, false}, {8, 13, 5, 4, true}, {8, 9, 17, 1, false}, {16, 7, 3, 4, true}};
    for (uint16_t type : zeltest::kAllPixelTypes)
        for (const Layout& l : layouts) {
            if (l.bits == 16 && (type == PX_BINARY || type == PX_INDEXED)) continue;
            Bitmap src = Source(type, l.bits, l.w, l.h, l.align, l.bottomUp, 77u + static_cast<uint32_t>(l.w));
            ASSERT_TRUE(src);
            for (int32_t t : kTransforms) {
                SCOPED_TRACE(zeltest::CaseName(type, l.w, l.h, l.align, l.bottomUp) + "_" + std::to_string(l.bits) +
                             "bit_transform" + std::to_string(t));
                BitmapRecord* raw = nullptr;
                ASSERT_EQ(zelTransformBitmap(src.get(), t, &raw), 0);
                Bitmap dst(raw);
                const bool turned = t >= ZELBASE_ROTATE_90 && t != ZELBASE_ROTATE_180;
                ASSERT_EQ(dst->Width, turned ? l.h : l.w);
                ASSERT_EQ(dst->Height, turned ? l.w : l.h);
                EXPECT_EQ(dst->PixelType, type);
                EXPECT_EQ(dst->BitsPerComponent, src->BitsPerComponent);
                EXPECT_EQ(dst->Origin, src->Origin);
                EXPECT_EQ(dst->RowAlignment, src->RowAlignment);
                EXPECT_EQ(dst->ColorCount, src->ColorCount);
                EXPECT_EQ(dst->TransparentColorIndex, src->TransparentColorIndex);
                EXPECT_EQ(zeltest::ColorMapBytes(dst.get()), zeltest::ColorMapBytes(src.get()));
                ASSERT_NE(dst->Attached2, nullptr);
                EXPECT_NE(dst->Attached2, src->Attached2);
                for (int32_t v = 0; v < dst->Height; ++v)
                    for (int32_t u = 0; u < dst->Width; ++u) {
                        int x, y;
                        baseref::TransformSource(t, u, v, l.w, l.h, &x, &y);
                        ASSERT_EQ(PixelOf(dst.get(), u, v), PixelOf(src.get(), x, y)) << u << "," << v;
                    }
                // The row padding (and a 1-bit row's unused bits) is zero.
                const size_t used = type == PX_BINARY ? 0 : static_cast<size_t>(dst->Width) * dst->BytesPerPixel;
                for (int32_t row = 0; row < dst->Height; ++row) {
                    const uint8_t* p = dst->Data + static_cast<size_t>(row) * dst->BytesPerLine;
                    if (type == PX_BINARY) {
                        for (int32_t bit = dst->Width; bit < dst->BytesPerLine * 8; ++bit)
                            ASSERT_EQ(zofGetBitAtBuffer(p, bit), 0) << "row " << row << " bit " << bit;
                    } else {
                        for (size_t k = used; k < static_cast<size_t>(dst->BytesPerLine); ++k)
                            ASSERT_EQ(p[k], 0) << "row " << row << " byte " << k;
                    }
                }
            }
        }
}

TEST(ZelTransformBitmap, RefusesBadArgumentsAndFailsCleanlyWithoutMemory) {
    Bitmap src = Source(PX_RGB, 8, 5, 4, 4, false, 3);
    Bitmap empty(zelAllockBitmap(PX_RGB, 0, 4, 1, nullptr));
    BitmapRecord* out = reinterpret_cast<BitmapRecord*>(&src);  // must become null
    EXPECT_EQ(zelTransformBitmap(src.get(), 0, &out), ZELBASE_ERR_PARAMETER);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(zelTransformBitmap(src.get(), 8, &out), ZELBASE_ERR_PARAMETER);
    EXPECT_EQ(zelTransformBitmap(empty.get(), ZELBASE_ROTATE_90, &out), ZELBASE_ERR_PARAMETER);
    EXPECT_EQ(zelTransformBitmap(nullptr, ZELBASE_ROTATE_90, &out), ZELBASE_ERR_PARAMETER);
    EXPECT_EQ(zelTransformBitmap(src.get(), ZELBASE_ROTATE_90, nullptr), ZELBASE_ERR_PARAMETER);
    basetest::WalkAllocationFailures([&] {
        BitmapRecord* r = nullptr;
        const uint16_t code = zelTransformBitmap(src.get(), ZELBASE_ROTATE_90, &r);
        EXPECT_EQ(code == 0, r != nullptr);
        if (code != 0) { EXPECT_EQ(code, ZELBASE_ERR_MEMORY); }
        zelFreeBitmap(r);
        return code == 0;
    });
}

TEST(ZelCropBitmap, CutsDisplayedRectanglesClippedToTheBitmap) {
    struct Case {
        int32_t left, top, w, h;
        int32_t wantLeft, wantTop, wantW, wantH;
    } cases[] = {
        {3, 2, 5, 4, 3, 2, 5, 4},      // inside
        {-2, -3, 6, 5, 0, 0, 4, 2},    // over the top-left corner
        {9, 6, 100, 100, 9, 6, 4, 1},  // over the bottom-right corner
        {0, 0, 13, 7, 0, 0, 13, 7},    // the whole bitmap
        {12, 6, 1, 1, 12, 6, 1, 1},    // the last pixel
    };
    for (uint16_t type : zeltest::kAllPixelTypes)
        for (bool bottomUp : {false, true}) {
            Bitmap src = Source(type, 8, 13, 7, 4, bottomUp, 11);
            for (const Case& c : cases) {
                SCOPED_TRACE(std::string(zeltest::PixelTypeName(type)) + (bottomUp ? " bottom-up " : " ") +
                             std::to_string(c.left) + "," + std::to_string(c.top) + " " + std::to_string(c.w) + "x" +
                             std::to_string(c.h));
                BitmapRecord* raw = nullptr;
                ASSERT_EQ(zelCropBitmap(src.get(), c.left, c.top, c.w, c.h, &raw), 0);
                Bitmap dst(raw);
                ASSERT_EQ(dst->Width, c.wantW);
                ASSERT_EQ(dst->Height, c.wantH);
                EXPECT_EQ(dst->Origin, src->Origin);
                EXPECT_EQ(dst->TransparentColorIndex, src->TransparentColorIndex);
                EXPECT_EQ(zeltest::ColorMapBytes(dst.get()), zeltest::ColorMapBytes(src.get()));
                EXPECT_NE(dst->Attached2, nullptr);
                for (int32_t y = 0; y < c.wantH; ++y)
                    for (int32_t x = 0; x < c.wantW; ++x)
                        ASSERT_EQ(PixelOf(dst.get(), x, y), PixelOf(src.get(), c.wantLeft + x, c.wantTop + y))
                            << x << "," << y;
            }
        }
    Bitmap src = Source(PX_GREY, 8, 13, 7, 1, false, 5);
    BitmapRecord* out = nullptr;
    const int32_t refused[][4] = {{13, 0, 1, 1}, {0, 7, 1, 1}, {-5, 0, 5, 3}, {0, 0, 0, 3}, {0, 0, 3, -1}};
    for (const auto& r : refused) {
        EXPECT_EQ(zelCropBitmap(src.get(), r[0], r[1], r[2], r[3], &out), ZELBASE_ERR_PARAMETER);
        EXPECT_EQ(out, nullptr);
    }
}

TEST(ZelResizeBitmap, IsTheBaseResamplingOnARecord) {
    for (bool bottomUp : {false, true}) {
        Bitmap src = Source(PX_BGRA, 8, 37, 23, 4, bottomUp, 9);
        WorkBitmap view;
        std::memset(&view, 0, sizeof view);
        view.Width = src->Width, view.Height = src->Height, view.BytesPerLine = src->BytesPerLine;
        view.PixelType = src->PixelType, view.BytesPerPixel = src->BytesPerPixel;
        view.BitsPerComponent = src->BitsPerComponent, view.ComponentsPerPixel = src->ComponentsPerPixel;
        view.RowAlignment = src->RowAlignment, view.Origin = src->Origin, view.Data = src->Data;
        WorkBitmap want;
        zofResize(&view, &want, 10, 31, 0);
        ASSERT_NE(want.Data, nullptr);
        BitmapRecord* raw = nullptr;
        ASSERT_EQ(zelResizeBitmap(src.get(), 10, 31, &raw), 0);
        Bitmap dst(raw);
        EXPECT_EQ(dst->Origin, src->Origin);
        EXPECT_NE(dst->Attached2, nullptr);
        ASSERT_EQ(dst->BytesPerLine, want.BytesPerLine);
        EXPECT_EQ(std::memcmp(dst->Data, want.Data, static_cast<size_t>(want.BytesPerLine) * 31), 0);
        zofFree(&want);
    }
    Bitmap src = Source(PX_RGB, 8, 4, 4, 1, false, 1);
    Bitmap empty(zelAllockBitmap(PX_RGB, 4, 0, 1, nullptr));
    BitmapRecord* out = nullptr;
    EXPECT_EQ(zelResizeBitmap(src.get(), 0, 4, &out), ZELBASE_ERR_PARAMETER);
    EXPECT_EQ(zelResizeBitmap(src.get(), 4, -1, &out), ZELBASE_ERR_PARAMETER);
    EXPECT_EQ(zelResizeBitmap(empty.get(), 2, 2, &out), ZELBASE_ERR_PARAMETER);
    EXPECT_EQ(out, nullptr);
    basetest::WalkAllocationFailures([&] {
        BitmapRecord* r = nullptr;
        const uint16_t code = zelResizeBitmap(src.get(), 3, 9, &r);
        EXPECT_EQ(code == 0, r != nullptr);
        zelFreeBitmap(r);
        return code == 0;
    });
}

TEST(ZelConvertPixelType, ReadsColoursAndWritesTheTargetType) {
    // A palette image with a transparent entry, as RGBA and as BGR.
    Bitmap indexed(zelAllockBitmap(PX_INDEXED, 2, 1, 1, nullptr));
    indexed->Data[0] = 3, indexed->Data[1] = 4;
    indexed->ColorMap[3] = 10, indexed->ColorMap[256 + 3] = 20, indexed->ColorMap[512 + 3] = 30;
    indexed->ColorMap[4] = 40, indexed->ColorMap[256 + 4] = 50, indexed->ColorMap[512 + 4] = 60;
    indexed->TransparentColorIndex = 4;
    BitmapRecord* raw = nullptr;
    ASSERT_EQ(zelConvertPixelType(indexed.get(), PX_RGBA, &raw), 0);
    Bitmap rgba(raw);
    const uint8_t wantRgba[] = {10, 20, 30, 255, 40, 50, 60, 0};
    EXPECT_EQ(std::memcmp(rgba->Data, wantRgba, 8), 0);
    ASSERT_EQ(zelConvertPixelType(indexed.get(), PX_BGR, &raw), 0);
    Bitmap bgr(raw);
    const uint8_t wantBgr[] = {30, 20, 10, 60, 50, 40};
    EXPECT_EQ(std::memcmp(bgr->Data, wantBgr, 6), 0);
    // 16 grey levels read as their intensities; 16-bit samples rounded to 8 bits.
    Bitmap grey(zelAllockBitmap(PX_GREY, 2, 1, 1, nullptr));
    grey->ColorCount = 16;
    grey->Data[0] = 1, grey->Data[1] = 15;
    ASSERT_EQ(zelConvertPixelType(grey.get(), PX_RGB, &raw), 0);
    Bitmap greyRgb(raw);
    const uint8_t wantGrey[] = {17, 17, 17, 255, 255, 255};
    EXPECT_EQ(std::memcmp(greyRgb->Data, wantGrey, 6), 0);
    Bitmap deep(zelAllockBitmapEx(PX_RGB, 1, 1, 1, 16));
    const uint16_t samples[] = {65535, 32896, 128};
    std::memcpy(deep->Data, samples, sizeof samples);
    deep->Origin = ZEL_ORIGIN_BOTTOM_UP;
    ASSERT_EQ(zelConvertPixelType(deep.get(), PX_RGB, &raw), 0);
    Bitmap eight(raw);
    EXPECT_EQ(eight->BitsPerComponent, 8);
    EXPECT_EQ(eight->Origin, ZEL_ORIGIN_BOTTOM_UP);
    const uint8_t wantDeep[] = {255, 128, 0};
    EXPECT_EQ(std::memcmp(eight->Data, wantDeep, 3), 0);
    EXPECT_EQ(zelConvertPixelType(grey.get(), 3, &raw), ZELBASE_ERR_CONVERSION);
    EXPECT_EQ(raw, nullptr);
    EXPECT_EQ(zelConvertPixelType(nullptr, PX_RGB, &raw), ZELBASE_ERR_PARAMETER);
}

}  // namespace
