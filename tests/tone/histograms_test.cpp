// SPDX-License-Identifier: MIT
// The histogram operations: the statistics each derives its tables from, the
// threshold of the automatic ones, the balance offsets, and the choices for
// indexed, empty and few-level grey bitmaps and for alpha-first pixels.
#include <set>

#include "common/parallel.h"
#include "tone_cases.h"

namespace tonetest {
namespace {

using zeltest::Bitmap;

// A one-row bitmap from a list of pixels (BytesPerPixel bytes each).
Bitmap RowOf(uint16_t type, const std::vector<std::vector<uint8_t>>& pixels) {
    Bitmap b = zeltest::MakeBitmap(type, static_cast<int32_t>(pixels.size()), 1);
    for (size_t x = 0; x < pixels.size(); ++x)
        std::copy(pixels[x].begin(), pixels[x].end(), zeltest::PixelAt(b.get(), static_cast<int32_t>(x), 0));
    return b;
}

std::vector<uint8_t> At(const BitmapRecord* b, int x) {
    const uint8_t* p = zeltest::PixelAt(b, x, 0);
    return std::vector<uint8_t>(p, p + b->BytesPerPixel);
}

TEST(Histograms, NormalizeStretchesEachChannelOverItsOwnRange) {
    // Red spans 50..150, green 10..30, blue holds one value (lo = hi: identity).
    Bitmap b = RowOf(PX_RGB, {{50, 10, 77}, {100, 20, 77}, {150, 30, 77}});
    ASSERT_EQ(zelNormalize(b.get(), nullptr), ZEL_OK);
    EXPECT_EQ(At(b.get(), 0), (std::vector<uint8_t>{0, 0, 77}));
    EXPECT_EQ(At(b.get(), 1), (std::vector<uint8_t>{127, 127, 77}));
    EXPECT_EQ(At(b.get(), 2), (std::vector<uint8_t>{255, 255, 77}));
}

// t = 100 x 100 / 1000 = 10: the running sum must exceed 10, so 10 outliers at
// each end are ignored and 11 are not.
TEST(Histograms, AutomaticLevelsIgnoresUpToTheThresholdAtEachEnd) {
    for (int outliers : {10, 11}) {
        SCOPED_TRACE(outliers);
        Bitmap b = zeltest::MakeBitmap(PX_GREY, 100, 100);
        for (int i = 0; i < 100 * 100; ++i) b->Data[i] = static_cast<uint8_t>(50 + i % 151);  // 50..200
        for (int i = 0; i < outliers; ++i) {
            b->Data[i] = 0;
            b->Data[100 * 100 - 1 - i] = 255;
        }
        const int probe = 75;  // a pixel holding 125
        ASSERT_EQ(b->Data[probe], 125);
        ASSERT_EQ(zelAutomaticLevels(b.get(), nullptr), ZEL_OK);
        EXPECT_EQ(b->Data[probe], outliers == 10 ? (255 * 75) / 150 : 125);
        EXPECT_EQ(b->Data[0], 0);
        EXPECT_EQ(b->Data[100 * 100 - 1], 255);
    }
}

TEST(Histograms, AutomaticLevelsOnFewerThan1000PixelsIsNormalize) {
    for (uint16_t type : {PX_RGB, PX_INDEXED, PX_ABGR}) {
        Bitmap a = zeltest::MakeBitmap(type, 31, 31);
        FillClustered(a.get(), 8);
        Bitmap b = zeltest::Clone(a.get());
        ASSERT_EQ(zelAutomaticLevels(a.get(), nullptr), ZEL_OK);
        ASSERT_EQ(zelNormalize(b.get(), nullptr), ZEL_OK);
        EXPECT_TRUE(zeltest::SameImage(a.get(), b.get())) << zeltest::PixelTypeName(type);
    }
}

TEST(Histograms, AutomaticContrastCentresTheLuminanceRange) {
    // Luminance 50..200 on 100 pixels (t = 0): contrast 52, brightness 3.
    Bitmap b = zeltest::MakeBitmap(PX_GREY, 10, 10);
    for (int i = 0; i < 100; ++i) b->Data[i] = static_cast<uint8_t>(50 + (i * 150) / 99);
    Bitmap expected = zeltest::Clone(b.get());
    ASSERT_EQ(zelAdjust(expected.get(), nullptr, 3, 52, 1.0), ZEL_OK);
    ASSERT_EQ(zelAutomaticContrast(b.get(), nullptr), ZEL_OK);
    EXPECT_TRUE(zeltest::SameImage(b.get(), expected.get()));

    // A bitmap spanning 0..255 gets contrast 0, brightness 1: every value rises
    // by one and 255 stays.
    Bitmap ramp = GreyRamp();
    ASSERT_EQ(zelAutomaticContrast(ramp.get(), nullptr), ZEL_OK);
    for (int i = 0; i < 256; ++i) EXPECT_EQ(ramp->Data[i], std::min(255, i + 1));
    EXPECT_EQ(ramp->ColorCount, 256);
}

TEST(Histograms, EqualizeLeavesLevelZeroOutOfTheDistribution) {
    // Red all 0: its table is all 0. Green holds 0, 1, 2, 3 once each:
    // C - C[0] = 0, 1, 2, 3 of D = 3.
    Bitmap b = RowOf(PX_RGB, {{0, 0, 9}, {0, 1, 9}, {0, 2, 9}, {0, 3, 9}});
    ASSERT_EQ(zelEqualize(b.get(), nullptr), ZEL_OK);
    const int green[4] = {0, 85, 170, 255};
    for (int x = 0; x < 4; ++x) {
        EXPECT_EQ(At(b.get(), x)[0], 0);
        EXPECT_EQ(At(b.get(), x)[1], green[x]);
        EXPECT_EQ(At(b.get(), x)[2], 255) << "the highest level present becomes 255";
    }
}

TEST(Histograms, EqualizeSpreadsAGreyBitmapOfFewerLevelsAndSetsTheCountTo256) {
    Bitmap b = zeltest::MakeBitmap(PX_GREY, 16, 2);
    b->ColorCount = 16;
    for (int i = 0; i < 32; ++i) b->Data[i] = static_cast<uint8_t>(i % 16);
    ASSERT_EQ(zelEqualize(b.get(), nullptr), ZEL_OK);
    EXPECT_EQ(b->ColorCount, 256);
    for (int v = 0; v < 16; ++v) EXPECT_EQ(b->Data[v], (v * 2 * 255) / 30) << "level " << v;
}

// The statistics of a grey bitmap of fewer than 256 levels are taken over the
// intensities its levels stand for, the scale on which the single-table engine
// maps it; the result stays in its own levels, so the level count is kept.
TEST(Histograms, LuminanceOperationsOnFewLevelGreyWorkOnIntensities) {
    Bitmap b = zeltest::MakeBitmap(PX_GREY, 10, 1);
    b->ColorCount = 16;
    for (int x = 0; x < 10; ++x) b->Data[x] = static_cast<uint8_t>(3 + x);  // levels 3..12
    Bitmap equalized = zeltest::Clone(b.get());

    // Intensities 51..204: contrast 51, brightness 1; the range is stretched
    // over all 16 levels (counted as levels 3..12 it would push level 3 to 15).
    ASSERT_EQ(zelAutomaticContrast(b.get(), nullptr), ZEL_OK);
    EXPECT_EQ(b->Data[0], 0);
    EXPECT_EQ(b->Data[9], 15);
    for (int x = 1; x < 10; ++x) EXPECT_LE(b->Data[x - 1], b->Data[x]);
    EXPECT_EQ(b->ColorCount, 16);

    // One pixel per intensity 17 v: T[17 v] = (v - 2) x 255 / 10, reduced to
    // 16 levels.
    ASSERT_EQ(zelEqualizeOnLuminance(equalized.get(), nullptr), ZEL_OK);
    for (int v = 3; v <= 12; ++v)
        EXPECT_EQ(equalized->Data[v - 3], (15 * (((v - 2) * 255) / 10)) / 255) << "level " << v;
    EXPECT_EQ(equalized->ColorCount, 16);
}

TEST(Histograms, EqualizeOnLuminanceSetsTheCountOf256LevelGreyAndIndexed) {
    for (uint16_t type : {PX_GREY, PX_INDEXED}) {
        Bitmap b = zeltest::RandomBitmap(type, 5, 5, 4);
        b->ColorCount = type == PX_GREY ? 1 : 40;  // a grey count outside 2..255 is mapped as 256 levels
        ASSERT_EQ(zelEqualizeOnLuminance(b.get(), nullptr), ZEL_OK);
        EXPECT_EQ(b->ColorCount, 256) << zeltest::PixelTypeName(type);
    }
}

// PX_INDEXED has one channel: the table from the counts of its indices serves
// red, green and blue of the colour map.
TEST(Histograms, IndexedBitmapsPassTheirColourMapThroughTheIndexTable) {
    Bitmap b = zeltest::MakeBitmap(PX_INDEXED, 11, 1);
    b->ColorCount = 32;
    for (int x = 0; x < 11; ++x) b->Data[x] = static_cast<uint8_t>(10 + x);  // indices 10..20
    for (int i = 0; i < 32; ++i) {
        b->ColorMap[i] = static_cast<uint8_t>(i);
        b->ColorMap[256 + i] = static_cast<uint8_t>(15);
        b->ColorMap[512 + i] = static_cast<uint8_t>(200);
    }
    const auto pixels = zeltest::PixelBytes(b.get());
    ASSERT_EQ(zelNormalize(b.get(), nullptr), ZEL_OK);
    EXPECT_EQ(zeltest::PixelBytes(b.get()), pixels);
    for (int i = 0; i < 32; ++i) {
        const int stretched = i < 10 ? 0 : i > 20 ? 255 : (255 * (i - 10)) / 10;
        EXPECT_EQ(b->ColorMap[i], stretched) << "red " << i;
        EXPECT_EQ(b->ColorMap[256 + i], 127) << "green " << i;
        EXPECT_EQ(b->ColorMap[512 + i], 255) << "blue " << i;
    }
    EXPECT_EQ(b->ColorCount, 256);
}

// Without pixels there is no range: normalize and automatic levels keep the
// colour map (the identity table).
TEST(Histograms, EmptyBitmapsKeepTheirColourMap) {
    for (auto op : {zelNormalize, zelAutomaticLevels}) {
        Bitmap b = zeltest::MakeBitmap(PX_INDEXED, 0, 4);
        ASSERT_TRUE(b);
        b->ColorCount = 20;
        const auto map = zeltest::ColorMapBytes(b.get());
        ASSERT_EQ(op(b.get(), nullptr), ZEL_OK);
        EXPECT_EQ(zeltest::ColorMapBytes(b.get()), map);
        EXPECT_EQ(b->ColorCount, 256);
    }
}

TEST(Histograms, BalanceShiftsNamedChannelsAndKeepsAlpha) {
    struct Case {
        uint16_t type;
        std::vector<uint8_t> pixel, expected;  // +20 red, 0 green, -20 blue
    };
    const Case cases[] = {
        {PX_RGB, {10, 100, 250}, {30, 100, 230}},
        {PX_BGR, {10, 100, 250}, {0, 100, 255}},  // blue is byte 0, red byte 2
        {PX_RGBA, {250, 1, 15, 99}, {255, 1, 0, 99}},
        {PX_BGRA, {40, 50, 60, 99}, {20, 50, 80, 99}},
        {PX_ABGR, {99, 40, 50, 60}, {99, 20, 50, 80}},  // alpha, blue, green, red
        {PX_ARGB, {99, 40, 50, 60}, {99, 60, 50, 40}},  // alpha, red, green, blue
        {PX_GREY, {100}, {120}},                        // the red offset
    };
    const ColorRecord offsets{20, 0, static_cast<uint16_t>(-20 & 0xFFFF), 77};
    for (const Case& c : cases) {
        SCOPED_TRACE(zeltest::PixelTypeName(c.type));
        Bitmap b = RowOf(c.type, {c.pixel});
        ASSERT_EQ(zelBalance(b.get(), nullptr, &offsets), ZEL_OK);
        EXPECT_EQ(At(b.get(), 0), c.expected);
    }
}

TEST(Histograms, BalanceReadsTheLowByteOfEachFieldAsASignedOffset) {
    // 65486 and 206 both mean -50; 300 means +44.
    for (const ColorRecord& c : {ColorRecord{65486, 206, 300, 0}, ColorRecord{206, 65486, 44, 0}}) {
        Bitmap b = RowOf(PX_RGB, {{100, 100, 100}});
        ASSERT_EQ(zelBalance(b.get(), nullptr, &c), ZEL_OK);
        EXPECT_EQ(At(b.get(), 0), (std::vector<uint8_t>{50, 50, 144}));
    }
    Bitmap b = RowOf(PX_RGB, {{1, 2, 3}});
    EXPECT_EQ(zelBalance(b.get(), nullptr, nullptr), ZEL_ERR_UNUSABLE);
    EXPECT_EQ(At(b.get(), 0), (std::vector<uint8_t>{1, 2, 3}));
}

// The same colours in every four-byte layout come out as the same colours:
// the alpha-first types are counted and mapped on their colour bytes.
TEST(Histograms, AlphaFirstTypesGiveTheSameColoursAsTheOthers) {
    auto layout = [](uint16_t type, int r, int g, int b, int a) -> std::vector<uint8_t> {
        switch (type) {
            case PX_RGBA: return {uint8_t(r), uint8_t(g), uint8_t(b), uint8_t(a)};
            case PX_BGRA: return {uint8_t(b), uint8_t(g), uint8_t(r), uint8_t(a)};
            case PX_ABGR: return {uint8_t(a), uint8_t(b), uint8_t(g), uint8_t(r)};
            default: return {uint8_t(a), uint8_t(r), uint8_t(g), uint8_t(b)};  // PX_ARGB
        }
    };
    const int colours[4][4] = {{60, 90, 120, 0}, {80, 100, 140, 255}, {100, 95, 130, 7}, {70, 120, 125, 200}};
    for (auto op : {zelNormalize, zelEqualize, zelAutomaticLevels, zelAutomaticContrast, zelEqualizeOnLuminance}) {
        std::vector<std::vector<uint8_t>> results;
        for (uint16_t type : {PX_RGBA, PX_BGRA, PX_ABGR, PX_ARGB}) {
            std::vector<std::vector<uint8_t>> pixels;
            for (const auto& c : colours) pixels.push_back(layout(type, c[0], c[1], c[2], c[3]));
            Bitmap b = RowOf(type, pixels);
            ASSERT_EQ(op(b.get(), nullptr), ZEL_OK);
            // Back to r, g, b, a through the same layout.
            std::vector<uint8_t> rgba;
            for (int x = 0; x < 4; ++x) {
                const auto p = At(b.get(), x);
                const auto rPos = layout(type, 0, 1, 2, 3);
                for (int want = 0; want < 4; ++want)
                    for (int k = 0; k < 4; ++k)
                        if (rPos[k] == want) rgba.push_back(p[k]);
            }
            results.push_back(rgba);
        }
        for (size_t i = 1; i < results.size(); ++i) EXPECT_EQ(results[i], results[0]) << "layout " << i;
        for (int x = 0; x < 4; ++x) EXPECT_EQ(results[0][4 * x + 3], colours[x][3]) << "alpha kept";
    }
}

// Counting in bands needs one block of counters; when it cannot be had, the
// operation counts on the calling thread and gives the same bytes.
TEST(Histograms, MissingBandCountersCountOnTheCallingThread) {
    struct Restore {
        ~Restore() {
            zel::SetThreadCount(0);
            zel::SetSplitAllWork(false);
            zelTestFailAllocation(0);
        }
    } restore;
    zel::SetThreadCount(3);
    zel::SetSplitAllWork(true);
    // (Normalize takes its channels' extents in slots on the stack: it has no
    // counters to miss.)
    const std::set<std::string> counting = {"automatic_levels", "equalize", "automatic_contrast",
                                             "equalize_on_luminance"};
    for (const NamedOp& op : FrameOps()) {
        if (counting.count(op.name) == 0) continue;
        for (uint16_t type : {PX_GREY, PX_RGB, PX_ARGB}) {
            SCOPED_TRACE(op.name + " " + zeltest::PixelTypeName(type));
            Bitmap source = zeltest::RandomBitmap(type, 23, 17, 9, 4);
            FillClustered(source.get(), 9);
            Bitmap expected = zeltest::Clone(source.get());
            op.reference(expected.get());
            zelTestFailAllocation(1);  // in place, the counters are the first allocation
            ASSERT_EQ(op.run(source.get(), nullptr), ZEL_OK);
            EXPECT_GE(zelTestAllocationCount(), 1);
            zelTestFailAllocation(0);
            EXPECT_TRUE(zeltest::SameImage(source.get(), expected.get()));
        }
    }
}

}  // namespace
}  // namespace tonetest
