// SPDX-License-Identifier: MIT
// Sepia, tinted sepia and HLS: known pixels on every colour layout, the
// literal reference on random bitmaps, and the clone frame's codes.
#include "support/simd.h"
#include "support/threads.h"
#include "tone_cases.h"

namespace tonetest {
namespace {

using zeltest::Bitmap;

// Checks the operations that work on a copy of the source, in four ways: single pixels with known
// results, random bitmaps against the literal reference, refusals and failed allocations, and a
// grid of channel values run at each SIMD level. LayoutOf lets one set of red, green and blue
// numbers serve all six byte orders. Most calls go through the NamedOp list from CloneOps(), while
// the pixel table and the grid call the library directly to choose their own parameters. Given a
// destination pointer, these operations make a new record even if the pointer already holds the
// source.
const uint16_t kColorTypes[] = {PX_RGB, PX_RGBA, PX_BGR, PX_ABGR, PX_BGRA, PX_ARGB};

// Byte positions of red, green, blue and alpha (-1: none) in each layout.
struct Layout {
    int r, g, b, a;
};
// Gives byte offsets within a pixel: PX_ABGR stores alpha, blue, green, red, so red is at 3 and
// alpha at 0. The default serves any type not listed, so callers must pass one of the six colour
// types.
Layout LayoutOf(uint16_t type) {
    switch (type) {
        case PX_RGB: return {0, 1, 2, -1};
        case PX_RGBA: return {0, 1, 2, 3};
        case PX_BGR: return {2, 1, 0, -1};
        case PX_BGRA: return {2, 1, 0, 3};
        case PX_ABGR: return {3, 2, 1, 0};
        default: return {1, 2, 3, 0};  // PX_ARGB
    }
}

struct PixelCase {
    const char* name;
    Op op;
    // Both are in red, green, blue order whatever the layout; the test places them through
    // LayoutOf.
    int in[3], out[3];
};

TEST(HlsSepia, KnownPixelsOnEveryColourLayout) {
    // These are static so that the lambdas in the table can take their address without a capture.
    static const ColorRecord tint{255, 200, 150, 0};
    static const ColorRecord black{0, 0, 0, 0};
    // The sepia rows start from the grey value of (200, 100, 50), 0.299 x 200 + 0.587 x 100 +
    // 0.114 x 50 = 124. Level 100 adds 64 to red and 32 to green, giving 188, 156, 124. Level 33
    // adds 64 x 33 / 100 = 21 and 32 x 33 / 100 = 10, both cut to whole numbers. From 250 the sums
    // 314 and 282 are held at 255.
    const PixelCase cases[] = {
        {"sepia 100", [](BitmapRecord* s, BitmapRecord** d) { return zelSepia(s, d, 100); }, {200, 100, 50},
         {188, 156, 124}},
        {"sepia 33", [](BitmapRecord* s, BitmapRecord** d) { return zelSepia(s, d, 33); }, {200, 100, 50},
         {124 + 21, 124 + 10, 124}},
        {"sepia 0", [](BitmapRecord* s, BitmapRecord** d) { return zelSepia(s, d, 0); }, {200, 100, 50},
         {124, 124, 124}},
        {"sepia 100 bright", [](BitmapRecord* s, BitmapRecord** d) { return zelSepia(s, d, 100); }, {250, 250, 250},
         {255, 255, 250}},
        {"sepia ex 50", [](BitmapRecord* s, BitmapRecord** d) { return zelSepiaEx(s, d, 50, &tint); }, {200, 100, 50},
         {158, 81, 31}},
        {"sepia ex 0", [](BitmapRecord* s, BitmapRecord** d) { return zelSepiaEx(s, d, 0, &black); }, {200, 100, 50},
         {200, 100, 50}},
        {"sepia ex 100 white", [](BitmapRecord* s, BitmapRecord** d) {
             static const ColorRecord white{255, 255, 255, 0};
             return zelSepiaEx(s, d, 100, &white);
         }, {200, 100, 50}, {124, 124, 124}},
        {"hls 0 0 0", [](BitmapRecord* s, BitmapRecord** d) { return zelAdjustHLS(s, d, 0, 0, 0); }, {200, 100, 50},
         {200, 100, 49}},
        {"hls 0 0 0 grey", [](BitmapRecord* s, BitmapRecord** d) { return zelAdjustHLS(s, d, 0, 0, 0); },
         {77, 77, 77}, {77, 77, 77}},
        {"hls hue 50", [](BitmapRecord* s, BitmapRecord** d) { return zelAdjustHLS(s, d, 50, 0, 0); }, {255, 0, 0},
         {0, 255, 255}},
        {"hls hue 100", [](BitmapRecord* s, BitmapRecord** d) { return zelAdjustHLS(s, d, 100, 0, 0); }, {255, 0, 0},
         {255, 0, 0}},
        {"hls saturation -100", [](BitmapRecord* s, BitmapRecord** d) { return zelAdjustHLS(s, d, 0, 0, -100); },
         {200, 100, 50}, {125, 125, 125}},
        {"hls lightness 100", [](BitmapRecord* s, BitmapRecord** d) { return zelAdjustHLS(s, d, 0, 100, 0); },
         {200, 100, 50}, {255, 255, 255}},
    };
    // In the HLS rows a hue change of 100 is a full turn, so 50 takes red to cyan. Saturation -100
    // leaves only the lightness, (200 + 50) / 2 = 125, in each channel. A change of 0, 0, 0 still
    // converts there and back, which is why blue 50 is expected as 49.
    for (const PixelCase& c : cases)
        for (uint16_t type : kColorTypes)
            for (bool withDestination : {false, true}) {
                SCOPED_TRACE(testing::Message() << c.name << " " << zeltest::PixelTypeName(type)
                                                << (withDestination ? " destination" : " in place"));
                const Layout l = LayoutOf(type);
                Bitmap b = zeltest::MakeBitmap(type, 1, 1);
                // With one pixel, Data points straight at it, and neither row padding nor origin
                // matters.
                uint8_t* p = b->Data;
                p[l.r] = static_cast<uint8_t>(c.in[0]);
                p[l.g] = static_cast<uint8_t>(c.in[1]);
                p[l.b] = static_cast<uint8_t>(c.in[2]);
                // The offset is -1 for types without alpha, so the test on it keeps this write
                // inside the pixel.
                if (l.a >= 0) p[l.a] = 0x5A;
                BitmapRecord* out = nullptr;
                ASSERT_EQ(c.op(b.get(), withDestination ? &out : nullptr), ZEL_OK);
                // In place, out is still null and this owns nothing.
                Bitmap owned(out);
                const uint8_t* q = withDestination ? out->Data : b->Data;
                EXPECT_EQ(q[l.r], c.out[0]);
                EXPECT_EQ(q[l.g], c.out[1]);
                EXPECT_EQ(q[l.b], c.out[2]);
                if (l.a >= 0) {
                    EXPECT_EQ(q[l.a], 0x5A) << "alpha";
                }
                if (withDestination) {
                    EXPECT_EQ(b->Data[l.r], c.in[0]) << "source unchanged";
                }
            }
}

TEST(HlsSepia, MatchesReferenceInPlaceAndWithDestination) {
    zeltest::ForEachThreadCount([&] {
        // Restarts for each thread count but keeps rising across operations, so each pair of
        // operation and case has its own seed, the same one at each thread count.
        uint32_t seed = 100;
        for (const NamedOp& op : CloneOps())
            for (const BitmapCase& c : ColorCases()) {
                SCOPED_TRACE(op.name + " " + c.Name());
                Bitmap source = MakeCase(c, ++seed, false);
                Bitmap expected = zeltest::Clone(source.get());
                op.reference(expected.get());
                Bitmap inPlace = zeltest::Clone(source.get());
                ASSERT_EQ(op.run(inPlace.get(), nullptr), ZEL_OK);
                EXPECT_TRUE(zeltest::SameImage(inPlace.get(), expected.get()));
                // SameImage covers the picture; the raw bytes add the row padding, which must
                // match as well.
                EXPECT_EQ(zeltest::RawBytes(inPlace.get()), zeltest::RawBytes(expected.get())) << "padding touched";

                const auto before = zeltest::RawBytes(source.get());
                BitmapRecord* out = source.get();  // a pointer holding the source still gets a copy
                ASSERT_EQ(op.run(source.get(), &out), ZEL_OK);
                Bitmap owned(out);
                ASSERT_NE(out, source.get());
                EXPECT_TRUE(zeltest::SameImage(out, expected.get()));
                EXPECT_EQ(zeltest::RawBytes(source.get()), before) << "source changed";
            }
    });
}

TEST(HlsSepia, RefusesNonColourAndDeepBitmapsWithoutACopy) {
    WideRecord wide;
    MakeWide(&wide, PX_RGB, 3, 2);
    Bitmap grey = zeltest::RandomBitmap(PX_GREY, 3, 2, 1);
    Bitmap indexed = zeltest::RandomBitmap(PX_INDEXED, 3, 2, 1);
    Bitmap binary = zeltest::RandomBitmap(PX_BINARY, 3, 2, 1);
    // The null in the list below is cast because a braced list in a range for needs a single
    // element type.
    for (const NamedOp& op : CloneOps())
        for (BitmapRecord* b : {&wide.record, grey.get(), indexed.get(), binary.get(), static_cast<BitmapRecord*>(nullptr)}) {
            SCOPED_TRACE(op.name + " " + (b ? zeltest::PixelTypeName(b->PixelType) : "null"));
            const auto before = b ? zeltest::RawBytes(b) : std::vector<uint8_t>{};
            BitmapRecord sentinel{};
            BitmapRecord* out = &sentinel;
            // Passing 0 fails nothing. It stands directly before the run so that the count read
            // afterwards covers that run alone.
            zelTestFailAllocation(0);
            EXPECT_EQ(op.run(b, &out), ZEL_ERR_UNUSABLE);
            EXPECT_EQ(zelTestAllocationCount(), 0) << "no copy made";
            EXPECT_EQ(out, &sentinel);
            EXPECT_EQ(op.run(b, nullptr), ZEL_ERR_UNUSABLE);
            if (b) {
                EXPECT_EQ(zeltest::RawBytes(b), before);
            }
        }
    // The bitmap is a usable colour one, so the refusal can only come from the missing tint.
    Bitmap rgb = zeltest::RandomBitmap(PX_RGB, 3, 2, 1);
    EXPECT_EQ(zelSepiaEx(rgb.get(), nullptr, 50, nullptr), ZEL_ERR_UNUSABLE);
}

// Every allocation of the clone is failed in turn: 5, the destination pointer
// holds null, the source is unchanged.
TEST(HlsSepia, CloneFailureGivesMemoryCode) {
    // One source serves all the operations, since a run with a destination must leave it as it
    // was.
    Bitmap source = zeltest::RandomBitmap(PX_BGRA, 5, 4, 3, 4);
    const auto before = zeltest::RawBytes(source.get());
    for (const NamedOp& op : CloneOps()) {
        bool succeeded = false;
        for (int64_t n = 1; n < 20 && !succeeded; ++n) {
            BitmapRecord sentinel{};
            BitmapRecord* out = &sentinel;
            zelTestFailAllocation(n);
            const uint16_t code = op.run(source.get(), &out);
            zelTestFailAllocation(0);
            if (code == ZEL_OK) {
                succeeded = true;
                zelFreeBitmap(out);
                continue;
            }
            // The code is the same for each n, unlike the frame operations, where a later
            // allocation gives ZEL_ERR_WORK_BITMAP.
            EXPECT_EQ(code, ZEL_ERR_MEMORY) << op.name << " allocation " << n;
            EXPECT_EQ(out, nullptr);
            EXPECT_EQ(zeltest::RawBytes(source.get()), before);
        }
        EXPECT_TRUE(succeeded) << op.name;
    }
}

}  // namespace
}  // namespace tonetest

namespace tonetest {
namespace {

// Every combination of channel values from a set with ties, the ends of the
// range and the values around lightness 0.5, through both forms of the HLS
// and sepia kernels (vector and baseline), with hue changes inside one turn,
// at its limits and beyond it: the same bytes as the literal reference.
TEST(HlsSepia, VectorAndBaselineFormsMatchTheReferenceOnTies) {
    // Pairs such as 0 and 255, 64 and 191, or 127 and 128 add up to 255, so as the largest and
    // smallest channel they put the lightness at exactly 0.5. Equal values give greys, which have
    // no hue.
    const int values[] = {0, 1, 2, 63, 64, 127, 128, 129, 191, 253, 254, 255};
    struct Params {
        int32_t hue, lightness, saturation;
    };
    // As 100 is a full turn, 66 and 67 lie on either side of two thirds of a turn, and 250 is two
    // and a half turns.
    const Params params[] = {{0, 0, 0},      {66, 0, 0},    {67, 0, 0},   {-66, 10, 0}, {-67, 0, 10},
                             {100, -5, -5},  {-100, 0, 0},  {-190, 50, 0}, {250, 0, -100}, {33, 100, 100},
                             {-12, -100, 7}, {5, 200, -300}};
    for (uint16_t type : {PX_RGB, PX_BGRA, PX_ARGB}) {
        const int n = static_cast<int>(sizeof values / sizeof values[0]);
        // With 12 values the row is 147 pixels wide: 144 hold each pair of green and blue once,
        // and 3 are left over after groups of four or of eight.
        Bitmap source = zeltest::MakeBitmap(type, n * n + 3, n, 4);  // + 3: a row tail past the last four
        const Layout l = LayoutOf(type);
        for (int y = 0; y < n; ++y)
            for (int x = 0; x < source->Width; ++x) {
                // Red follows the row, green changes every 12 columns and blue with each column: x
                // = 29 gives green values[2] = 2 and blue values[5] = 127. In columns 144 to 146 x
                // / n is 12, and the remainder brings it back to 0 instead of reading past the
                // table.
                uint8_t* p = zeltest::PixelAt(source.get(), x, y);
                p[l.r] = static_cast<uint8_t>(values[y]);
                p[l.g] = static_cast<uint8_t>(values[(x / n) % n]);
                p[l.b] = static_cast<uint8_t>(values[x % n]);
            }
        for (const Params& k : params)
            for (zel::Simd level : zeltest::SimdLevels()) {
                SCOPED_TRACE(testing::Message() << zeltest::PixelTypeName(type) << " hls " << k.hue << " "
                                                << k.lightness << " " << k.saturation << " " << zel::SimdName(level));
                // Must be declared before the run, and stays in force until the end of this
                // iteration.
                zeltest::SimdGuard guard(level);
                Bitmap expected = zeltest::Clone(source.get());
                // The reference works in place, so it gets a clone; source stays unchanged for the
                // next parameters.
                toneref::AdjustHLS(expected.get(), k.hue, k.lightness, k.saturation);
                BitmapRecord* out = nullptr;
                ASSERT_EQ(zelAdjustHLS(source.get(), &out, k.hue, k.lightness, k.saturation), ZEL_OK);
                Bitmap owned(out);
                EXPECT_EQ(zeltest::RawBytes(out), zeltest::RawBytes(expected.get()));
            }
        // The sepias' vector form (eight pixels of integer lanes), with levels
        // inside and outside 0 .. 100.
        static const ColorRecord tint{255, 120, 10, 0};
        for (int32_t level : {0, 33, 50, 99, 100, 170, -40, 1000000})
            for (zel::Simd simd : zeltest::SimdLevels()) {
                SCOPED_TRACE(testing::Message() << zeltest::PixelTypeName(type) << " sepia " << level << " "
                                                << zel::SimdName(simd));
                zeltest::SimdGuard guard(simd);
                // Each reference needs its own clone, because the second must start from the
                // source pixels and not from the sepia result.
                Bitmap plain = zeltest::Clone(source.get()), tinted = zeltest::Clone(source.get());
                toneref::Sepia(plain.get(), level);
                toneref::SepiaEx(tinted.get(), level, tint);
                BitmapRecord* out = nullptr;
                ASSERT_EQ(zelSepia(source.get(), &out, level), ZEL_OK);
                Bitmap ownedPlain(out);
                EXPECT_EQ(zeltest::RawBytes(out), zeltest::RawBytes(plain.get()));
                // out still holds the first result here. The operation replaces the pointer
                // without freeing that record, which ownedPlain releases.
                ASSERT_EQ(zelSepiaEx(source.get(), &out, level, &tint), ZEL_OK);
                Bitmap ownedTinted(out);
                EXPECT_EQ(zeltest::RawBytes(out), zeltest::RawBytes(tinted.get()));
            }
    }
}

}  // namespace
}  // namespace tonetest
