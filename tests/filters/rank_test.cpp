// SPDX-License-Identifier: MIT
// Maximum, minimum, box and cross medians and the noise reduction: identical
// bytes to the literal reference on random bitmaps, the behaviour pinned by
// small fixtures, and the failure codes.
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "reference/filters_rank.h"
#include "support/bitmaps.h"
#include "support/filters_cases.h"

namespace {

using zeltest::Bitmap;

struct RankOp {
    const char* name;
    zelref::Rank rank;
    uint16_t (*run)(BitmapRecord*, BitmapRecord**, int32_t);
};
const RankOp kRankOps[] = {
    {"Maximum", zelref::Rank::Maximum, zelMaximum},
    {"Minimum", zelref::Rank::Minimum, zelMinimum},
    {"MedianBox", zelref::Rank::MedianBox, zelMedianBox},
    {"MedianCross", zelref::Rank::MedianCross, zelMedianCross},
};

struct Shape {
    int32_t width, height;
    uint16_t align;
    bool bottomUp;
};
// 1 x 1, single rows and columns, odd widths, padded rows, both origins, and
// rows wide enough for the histogram median to slide over many columns.
const Shape kShapes[] = {
    {1, 1, 1, false}, {1, 9, 4, true}, {9, 1, 8, false}, {2, 3, 4, false},
    {5, 4, 8, true},  {13, 7, 1, false}, {23, 11, 4, true}, {67, 19, 8, false},
};

// Random bytes; bytes drawn from a few values, so that windows hold many equal
// values and the medians' histograms keep falling into the same bins; and
// flat, ramp and clipped content.
enum class Content { Random, Low, Structured };
const Content kContents[] = {Content::Random, Content::Low, Content::Structured};
const char* ContentName(Content c) { return c == Content::Random ? "" : (c == Content::Low ? " low" : " structured"); }

Bitmap Fixture(uint16_t type, const Shape& s, uint32_t seed, Content content) {
    Bitmap b = zeltest::RandomBitmap(type, s.width, s.height, seed, s.align, s.bottomUp);
    if (content == Content::Low) {
        const size_t count = static_cast<size_t>(b->BytesPerLine) * b->Height;
        for (size_t i = 0; i < count; ++i) b->Data[i] = static_cast<uint8_t>((b->Data[i] % 5) * 37 + 16);
    } else if (content == Content::Structured) {
        zeltest::FillStructured(b.get(), seed);
    }
    return b;
}

std::string Where(const RankOp& op, uint16_t type, const Shape& s, int n, Content content) {
    return std::string(op.name) + " n=" + std::to_string(n) + " " +
           zeltest::CaseName(type, s.width, s.height, s.align, s.bottomUp) + ContentName(content);
}

TEST(RankFilters, EveryTypeSizeAndShapeGivesTheReferenceBytes) {
    zeltest::ForEachKernelAndCut([](const std::string& how) {
        uint32_t seed = 1;
        for (const RankOp& op : kRankOps)
            for (int n = 2; n <= 15; ++n)
                for (uint16_t type : zeltest::kBytePixelTypes)
                    for (const Shape& s : kShapes)
                        for (Content content : kContents) {
                            Bitmap src = Fixture(type, s, seed++, content);
                            const auto expected = zelref::RankFilter(src.get(), op.rank, n);
                            BitmapRecord* dst = nullptr;
                            ASSERT_EQ(op.run(src.get(), &dst, n), ZEL_OK) << Where(op, type, s, n, content);
                            Bitmap out(dst);
                            ASSERT_EQ(zeltest::PixelBytes(out.get()), expected) << Where(op, type, s, n, content) << how;
                        }
    });
}

// Maximum and minimum of 4 to 8 work on chunks of 1024 bytes and carry the
// rows two output rows share from one row to the next: rows of several
// chunks (the last one short), odd and even heights, every band cut.
TEST(RankFilters, DirectExtremesOnRowsOfSeveralChunks) {
    zeltest::ForEachKernelAndCut([](const std::string& how) {
        uint32_t seed = 900;
        for (const RankOp& op : {kRankOps[0], kRankOps[1]})
            for (int n = 4; n <= 8; ++n)
                for (const auto& [type, width, height] : {std::tuple<uint16_t, int32_t, int32_t>{PX_GREY, 2100, 9},
                                                         {PX_RGBA, 601, 12}, {PX_RGB, 350, 7}}) {
                    const Shape s{width, height, 4, false};
                    Bitmap src = Fixture(type, s, seed++, Content::Random);
                    const auto expected = zelref::RankFilter(src.get(), op.rank, n);
                    BitmapRecord* dst = nullptr;
                    ASSERT_EQ(op.run(src.get(), &dst, n), ZEL_OK) << Where(op, type, s, n, Content::Random);
                    Bitmap out(dst);
                    ASSERT_EQ(zeltest::PixelBytes(out.get()), expected) << Where(op, type, s, n, Content::Random) << how;
                }
    });
}

TEST(RankFilters, ReduceNoiseGivesTheReferenceBytes) {
    zeltest::ForEachKernelAndCut([](const std::string& how) {
        uint32_t seed = 500;
        for (uint16_t type : zeltest::kBytePixelTypes)
            for (const Shape& s : kShapes)
                for (Content content : kContents) {
                    Bitmap src = Fixture(type, s, seed++, content);
                    const auto expected = zelref::ReduceNoise(src.get());
                    BitmapRecord* dst = nullptr;
                    ASSERT_EQ(zelReduceNoise(src.get(), &dst), ZEL_OK);
                    Bitmap out(dst);
                    ASSERT_EQ(zeltest::PixelBytes(out.get()), expected)
                        << zeltest::CaseName(type, s.width, s.height, s.align, s.bottomUp) << ContentName(content) << how;
                }
    });
}

// All five, by name, with a size argument where they take one.
struct AnyOp {
    const char* name;
    std::function<uint16_t(BitmapRecord*, BitmapRecord**)> run;
};
std::vector<AnyOp> AllOps(int size) {
    std::vector<AnyOp> ops;
    for (const RankOp& op : kRankOps) {
        auto run = op.run;
        ops.push_back({op.name, [run, size](BitmapRecord* s, BitmapRecord** d) { return run(s, d, size); }});
    }
    ops.push_back({"ReduceNoise", [](BitmapRecord* s, BitmapRecord** d) { return zelReduceNoise(s, d); }});
    return ops;
}

TEST(RankFilters, InPlaceGivesTheDestinationResultAndWithADestinationTheSourceStays) {
    for (int size : {2, 3, 4, 5, 6, 15})
        for (const AnyOp& op : AllOps(size)) {
            Bitmap src = zeltest::RandomBitmap(PX_BGRA, 21, 9, 77, 8, true);
            Bitmap before = zeltest::Clone(src.get());
            BitmapRecord* dst = nullptr;
            ASSERT_EQ(op.run(src.get(), &dst), ZEL_OK) << op.name << " " << size;
            Bitmap out(dst);
            EXPECT_EQ(zeltest::RawBytes(src.get()), zeltest::RawBytes(before.get())) << op.name;
            ASSERT_EQ(op.run(src.get(), nullptr), ZEL_OK);
            EXPECT_TRUE(zeltest::SameImage(src.get(), out.get())) << op.name << " " << size;
            EXPECT_EQ(src->Origin, before->Origin);
        }
}

TEST(RankFilters, IndexedResultKeepsTheColourMapAndHasNoTransparentIndex) {
    for (const AnyOp& op : AllOps(3)) {
        Bitmap src = zeltest::RandomBitmap(PX_INDEXED, 10, 6, 3, 4);
        src->TransparentColorIndex = 7;
        src->ColorCount = 200;
        BitmapRecord* dst = nullptr;
        ASSERT_EQ(op.run(src.get(), &dst), ZEL_OK) << op.name;
        Bitmap out(dst);
        EXPECT_EQ(zeltest::ColorMapBytes(out.get()), zeltest::ColorMapBytes(src.get())) << op.name;
        EXPECT_EQ(out->ColorCount, 200) << op.name;
        EXPECT_EQ(out->TransparentColorIndex, -1) << op.name;
    }
}

// A grey bitmap from rows of levels, and back.
Bitmap Grey(const std::vector<std::vector<int>>& rows) {
    Bitmap b = zeltest::MakeBitmap(PX_GREY, static_cast<int32_t>(rows[0].size()), static_cast<int32_t>(rows.size()), 4);
    for (size_t y = 0; y < rows.size(); ++y)
        for (size_t x = 0; x < rows[y].size(); ++x) *zeltest::PixelAt(b.get(), int32_t(x), int32_t(y)) = uint8_t(rows[y][x]);
    return b;
}
std::vector<std::vector<int>> Values(const BitmapRecord* b) {
    std::vector<std::vector<int>> rows(b->Height, std::vector<int>(b->Width));
    for (int32_t y = 0; y < b->Height; ++y)
        for (int32_t x = 0; x < b->Width; ++x) rows[y][x] = *zeltest::PixelAt(b, x, y);
    return rows;
}
std::vector<std::vector<int>> Filled(int w, int h, int v) { return std::vector<std::vector<int>>(h, std::vector<int>(w, v)); }

TEST(RankFilters, FlatBitmapsStayFlat) {
    for (int size : {2, 3, 8, 15})
        for (const AnyOp& op : AllOps(size)) {
            Bitmap src = Grey(Filled(9, 7, 93));
            ASSERT_EQ(op.run(src.get(), nullptr), ZEL_OK) << op.name;
            EXPECT_EQ(Values(src.get()), Filled(9, 7, 93)) << op.name << " " << size;
        }
}

TEST(RankFilters, SinglePixelShapes) {
    auto dot = [](int background, int value) {
        auto rows = Filled(7, 7, background);
        rows[3][3] = value;
        return rows;
    };
    struct Case {
        const char* what;
        std::function<uint16_t(BitmapRecord*)> run;
        int background, value;
        std::vector<std::pair<int, int>> changed;  // (x, y) that take `value`; all others keep the background
    };
    std::vector<std::pair<int, int>> square3, square2 = {{3, 3}, {4, 3}, {3, 4}, {4, 4}};
    for (int y = 2; y <= 4; ++y)
        for (int x = 2; x <= 4; ++x) square3.push_back({x, y});
    const Case cases[] = {
        {"maximum 3", [](BitmapRecord* b) { return zelMaximum(b, nullptr, 3); }, 0, 255, square3},
        // Even windows reach further left and up, so the dot spreads right and down.
        {"maximum 2", [](BitmapRecord* b) { return zelMaximum(b, nullptr, 2); }, 0, 255, square2},
        {"minimum 3", [](BitmapRecord* b) { return zelMinimum(b, nullptr, 3); }, 255, 0, square3},
        {"minimum 2", [](BitmapRecord* b) { return zelMinimum(b, nullptr, 2); }, 255, 0, square2},
        {"median box 3", [](BitmapRecord* b) { return zelMedianBox(b, nullptr, 3); }, 0, 255, {}},
        {"median cross 3", [](BitmapRecord* b) { return zelMedianCross(b, nullptr, 3); }, 0, 255, {}},
    };
    for (const Case& c : cases) {
        Bitmap b = Grey(dot(c.background, c.value));
        ASSERT_EQ(c.run(b.get()), ZEL_OK) << c.what;
        auto expected = Filled(7, 7, c.background);
        for (auto [x, y] : c.changed) expected[y][x] = c.value;
        EXPECT_EQ(Values(b.get()), expected) << c.what;
    }
}

TEST(RankFilters, ReduceNoiseOnASinglePixel) {
    auto rows = Filled(9, 9, 0);
    rows[4][4] = 255;
    Bitmap b = Grey(rows);
    ASSERT_EQ(zelReduceNoise(b.get(), nullptr), ZEL_OK);
    auto expected = Filled(9, 9, 0);
    expected[4][4] = 119;  // 7 * 255 / 15
    expected[3][4] = expected[5][4] = expected[4][3] = expected[4][5] = 51;  // 3 * 255 / 15
    // Two steps away: -255 / 15 = -17, clamped to 0; the diagonals have no weight.
    EXPECT_EQ(Values(b.get()), expected);
}

TEST(RankFilters, MedianOrderStatisticsOfSmallWindows) {
    // Size 2 at (1, 1) sees (0,0) (1,0) (0,1) (1,1): the third smallest of four.
    Bitmap box = Grey({{40, 10}, {30, 20}});
    BitmapRecord* dst = nullptr;
    ASSERT_EQ(zelMedianBox(box.get(), &dst, 2), ZEL_OK);
    Bitmap boxOut(dst);
    EXPECT_EQ(*zeltest::PixelAt(boxOut.get(), 1, 1), 30);

    // Cross of 3: the pixel and its side neighbours; the corners do not count.
    Bitmap cross = Grey({{255, 0, 255}, {200, 100, 200}, {255, 0, 255}});
    ASSERT_EQ(zelMedianCross(cross.get(), &dst, 3), ZEL_OK);
    Bitmap crossOut(dst);
    EXPECT_EQ(*zeltest::PixelAt(crossOut.get(), 1, 1), 100);

    // Cross of 2: the pixel, the one above and the one to the left.
    Bitmap cross2 = Grey({{9, 50}, {70, 10}});
    ASSERT_EQ(zelMedianCross(cross2.get(), &dst, 2), ZEL_OK);
    Bitmap cross2Out(dst);
    EXPECT_EQ(*zeltest::PixelAt(cross2Out.get(), 1, 1), 50);
}

TEST(RankFilters, EdgesReplicateTheOutermostPixels) {
    // A bright first column spreads one column to the right under maximum 3,
    // and the first row reads itself as the row above.
    auto rows = Filled(6, 5, 10);
    for (auto& row : rows) row[0] = 250;
    Bitmap b = Grey(rows);
    ASSERT_EQ(zelMaximum(b.get(), nullptr, 3), ZEL_OK);
    for (auto& row : rows) row[1] = 250;
    EXPECT_EQ(Values(b.get()), rows);
}

TEST(RankFilters, ColourComponentsAreFilteredApart) {
    // Maximum over components, not over whole pixels: each byte position on
    // its own, alpha included.
    Bitmap b = zeltest::MakeBitmap(PX_RGBA, 2, 1);
    const uint8_t left[4] = {200, 10, 30, 1}, right[4] = {20, 100, 30, 255};
    std::memcpy(zeltest::PixelAt(b.get(), 0, 0), left, 4);
    std::memcpy(zeltest::PixelAt(b.get(), 1, 0), right, 4);
    ASSERT_EQ(zelMaximum(b.get(), nullptr, 2), ZEL_OK);
    const uint8_t expected[4] = {200, 100, 30, 255};
    EXPECT_EQ(0, std::memcmp(zeltest::PixelAt(b.get(), 1, 0), expected, 4));
}

TEST(RankFilters, FailureCodes) {
    for (const RankOp& op : kRankOps) {
        for (int32_t size : {1, 16, 0, -3, 1 << 30}) {
            Bitmap src = zeltest::RandomBitmap(PX_RGB, 8, 8, 5);
            Bitmap before = zeltest::Clone(src.get());
            BitmapRecord* dst = src.get() + 1;  // garbage that must be replaced
            EXPECT_EQ(op.run(src.get(), &dst, size), ZEL_ERR_PARAMETER) << op.name << " " << size;
            EXPECT_EQ(dst, nullptr) << op.name;
            EXPECT_EQ(op.run(src.get(), nullptr, size), ZEL_ERR_PARAMETER);
            EXPECT_TRUE(zeltest::SameImage(src.get(), before.get()));
        }
        // PX_BINARY is refused before the size is looked at.
        Bitmap binary = zeltest::MakeBitmap(PX_BINARY, 8, 8);
        EXPECT_EQ(op.run(binary.get(), nullptr, 16), ZEL_ERR_PIXEL_TYPE) << op.name;
        EXPECT_EQ(op.run(binary.get(), nullptr, 3), ZEL_ERR_PIXEL_TYPE) << op.name;
    }
    Bitmap binary = zeltest::MakeBitmap(PX_BINARY, 8, 8);
    EXPECT_EQ(zelReduceNoise(binary.get(), nullptr), ZEL_ERR_PIXEL_TYPE);
}

// Every allocation of a call, made to fail one at a time: the destination
// record (5), the result bitmap, the row cache and the kernels' scratch (1).
// The source never changes and a failed destination is handed back as null.
TEST(RankFilters, AllocationFailuresLeaveTheSourceUnchanged) {
    for (int size : {2, 3, 5, 9})
        for (const AnyOp& op : AllOps(size))
            for (bool withDestination : {false, true}) {
                Bitmap src = zeltest::RandomBitmap(PX_RGB, 30, 12, 9, 4);
                Bitmap before = zeltest::Clone(src.get());
                zelTestFailAllocation(0);
                {
                    Bitmap probe = zeltest::Clone(src.get());
                    zelTestFailAllocation(0);
                    BitmapRecord* dst = nullptr;
                    ASSERT_EQ(op.run(probe.get(), withDestination ? &dst : nullptr), ZEL_OK);
                    zelFreeBitmap(dst);
                }
                const int64_t count = zelTestAllocationCount();
                ASSERT_GE(count, withDestination ? 3 : 2) << op.name;
                for (int64_t i = 1; i <= count; ++i) {
                    BitmapRecord* dst = nullptr;
                    zelTestFailAllocation(i);
                    const uint16_t code = op.run(src.get(), withDestination ? &dst : nullptr);
                    zelTestFailAllocation(0);
                    const uint16_t expected = (withDestination && i == 1) ? ZEL_ERR_MEMORY : ZEL_ERR_WORK_BITMAP;
                    EXPECT_EQ(code, expected) << op.name << " size " << size << " allocation " << i;
                    EXPECT_EQ(dst, nullptr);
                    ASSERT_TRUE(zeltest::SameImage(src.get(), before.get())) << op.name << " allocation " << i;
                    EXPECT_EQ(zeltest::RawBytes(src.get()), zeltest::RawBytes(before.get()));
                }
            }
}

}  // namespace
