// SPDX-License-Identifier: MIT
// Convolution with a caller's matrix and the eight presets: the literal
// reference on random bitmaps of every byte type, size, padding and origin;
// the values that pin the window, edge rule, truncation and clamping; and the
// refusal of matrices the record cannot hold; the tool's convolve command.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "commands.h"
#include "filters/convolution.h"
#include "reference/filters_convolution.h"
#include "support/bitmaps.h"
#include "support/filters_cases.h"

namespace {

using zeltest::Bitmap;

FilterMatrix MakeMatrix(int n, const std::vector<int>& weights, int divisor, int bias) {
    FilterMatrix m;
    std::memset(&m, 0, sizeof m);
    m.Size = static_cast<int16_t>(n);
    for (size_t i = 0; i < weights.size(); ++i) m.Matrix[i] = static_cast<int16_t>(weights[i]);
    m.Divisor = static_cast<int16_t>(divisor);
    m.Bias = static_cast<int16_t>(bias);
    return m;
}

std::vector<uint8_t> Filtered(const BitmapRecord* src, const std::function<uint16_t(BitmapRecord*, BitmapRecord**)>& op) {
    BitmapRecord* out = nullptr;
    EXPECT_EQ(op(const_cast<BitmapRecord*>(src), &out), ZEL_OK);
    Bitmap dst(out);
    return dst ? zeltest::PixelBytes(dst.get()) : std::vector<uint8_t>{};
}

// Matrices from both ends of every field's range: weights small and extreme,
// divisors of either sign up to the limits, biases that saturate.
struct MatrixCase {
    int n;
    int weightLimit;
    int divisor;
    int bias;
};
const MatrixCase kMatrixCases[] = {
    {1, 3, 2, 0},         {1, 32767, -32768, 0}, {2, 4, 3, 7},      {2, 1, -1, 255},
    {3, 5, 9, 128},       {3, 32768, 32767, -32768}, {4, 6, -7, 64},  {5, 2, 25, 0},
    {5, 300, 1, -300},    {6, 3, 1, 128},        {7, 2, 49, 0},     {7, 32768, 11, 32767},
};

std::vector<int> RandomWeights(int n, int limit, uint32_t seed) {
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> d(-limit, limit - 1);
    std::vector<int> w(static_cast<size_t>(n * n));
    for (int& v : w) v = d(rng);
    return w;
}

TEST(Convolve, MatchesLiteralReferenceOnRandomBitmaps) {
    zeltest::ForEachKernelAndCut([&](const std::string& how) {
        for (const zeltest::FilterCase& c : zeltest::FilterCases()) {
          for (bool structured : {false, true}) {
            Bitmap src = c.Make(101);
            ASSERT_TRUE(src);
            if (structured) zeltest::FillStructured(src.get(), static_cast<uint32_t>(c.width + c.height));
            uint32_t seed = 1;
            for (const MatrixCase& mc : kMatrixCases) {
                const std::vector<int> w = RandomWeights(mc.n, mc.weightLimit, seed++);
                const FilterMatrix m = MakeMatrix(mc.n, w, mc.divisor, mc.bias);
                std::vector<int32_t> w32(w.begin(), w.end());
                const auto expected = zelref::Convolve(src.get(), mc.n, w32.data(), mc.divisor, mc.bias);
                ASSERT_EQ(Filtered(src.get(), [&](BitmapRecord* s, BitmapRecord** d) { return zelConvolve(s, d, &m); }),
                          expected)
                    << c.Name() << (structured ? " structured" : "") << " n " << mc.n << " divisor " << mc.divisor << how;
            }
          }
        }
    });
}

struct PresetOp {
    zel::Preset preset;
    uint16_t (*run)(BitmapRecord*, BitmapRecord**);
    const char* name;
};
const PresetOp kPresetOps[] = {
    {zel::Preset::EnhanceDetail, zelEnhanceDetail, "EnhanceDetail"},
    {zel::Preset::EnhanceFocus, zelEnhanceFocus, "EnhanceFocus"},
    {zel::Preset::FocusRestoration, zelFocusRestoration, "FocusRestoration"},
    {zel::Preset::EdgeDetectLight, zelEdgeDetectLight, "EdgeDetectLight"},
    {zel::Preset::EdgeDetectMedium, zelEdgeDetectMedium, "EdgeDetectMedium"},
    {zel::Preset::EdgeDetectHeavy, zelEdgeDetectHeavy, "EdgeDetectHeavy"},
    {zel::Preset::Emboss, zelEmboss, "Emboss"},
    {zel::Preset::EmbossMore, zelEmbossMore, "EmbossMore"},
};

TEST(Presets, MatchLiteralReferenceOnRandomBitmaps) {
    zeltest::ForEachKernelAndCut([&](const std::string& how) {
        for (const zeltest::FilterCase& c : zeltest::FilterCases()) {
          for (bool structured : {false, true}) {
            Bitmap src = c.Make(202);
            ASSERT_TRUE(src);
            if (structured) zeltest::FillStructured(src.get(), static_cast<uint32_t>(c.width * 7 + c.type));
            for (const PresetOp& op : kPresetOps) {
                const zel::PresetKernel& k = zel::PresetKernelOf(op.preset);
                const auto expected = zelref::Convolve(src.get(), 3, k.weight, k.divisor, k.bias);
                ASSERT_EQ(Filtered(src.get(), op.run), expected)
                    << c.Name() << (structured ? " structured" : "") << " " << op.name << how;
            }
          }
        }
    });
}

// The table itself, as the operations are documented: the sharpening presets
// keep flat areas (weights sum to the divisor), edges and emboss make them 128.
TEST(Presets, FlatBitmapKeepsItsValueOrBecomes128) {
    for (const PresetOp& op : kPresetOps) {
        for (int level : {0, 77, 255}) {
            Bitmap src = zeltest::MakeBitmap(PX_RGBA, 6, 5, 4);
            std::memset(src->Data, level, static_cast<size_t>(src->BytesPerLine) * src->Height);
            const bool keeps = op.preset == zel::Preset::EnhanceDetail || op.preset == zel::Preset::EnhanceFocus ||
                               op.preset == zel::Preset::FocusRestoration;
            const auto out = Filtered(src.get(), op.run);
            EXPECT_EQ(out, std::vector<uint8_t>(out.size(), static_cast<uint8_t>(keeps ? level : 128)))
                << op.name << " level " << level;
        }
    }
}

// A grey bitmap of the given rows (top to bottom in memory), each row one
// value per column.
Bitmap Grey(const std::vector<std::vector<int>>& rows) {
    Bitmap b = zeltest::MakeBitmap(PX_GREY, static_cast<int>(rows[0].size()), static_cast<int>(rows.size()), 4);
    for (size_t y = 0; y < rows.size(); ++y)
        for (size_t x = 0; x < rows[y].size(); ++x)
            *zeltest::PixelAt(b.get(), static_cast<int>(x), static_cast<int>(y)) = static_cast<uint8_t>(rows[y][x]);
    return b;
}

uint8_t FilteredAt(const BitmapRecord* src, uint16_t (*op)(BitmapRecord*, BitmapRecord**), int x, int y) {
    BitmapRecord* out = nullptr;
    EXPECT_EQ(op(const_cast<BitmapRecord*>(src), &out), ZEL_OK);
    Bitmap dst(out);
    return *zeltest::PixelAt(dst.get(), x, y);
}

TEST(Presets, PinnedValues) {
    // The first row reads itself as the row above.
    Bitmap edge = Grey({{100, 100, 100}, {50, 50, 50}, {50, 50, 50}});
    EXPECT_EQ(FilteredAt(edge.get(), zelEdgeDetectLight, 1, 0), 78);
    EXPECT_EQ(FilteredAt(edge.get(), zelEdgeDetectLight, 1, 1), 178);

    // Emboss: 128 + (x + 1, y + 1) - (x - 1, y - 1), a correlation.
    Bitmap emboss = Grey({{100, 0, 0}, {0, 0, 0}, {0, 0, 200}});
    EXPECT_EQ(FilteredAt(emboss.get(), zelEmboss, 1, 1), 228);
    Bitmap swapped = Grey({{200, 0, 0}, {0, 0, 0}, {0, 0, 100}});
    EXPECT_EQ(FilteredAt(swapped.get(), zelEmboss, 1, 1), 28);

    // 1 x 1: every window position reads the one pixel.
    Bitmap one = Grey({{201}});
    EXPECT_EQ(FilteredAt(one.get(), zelEdgeDetectMedium, 0, 0), 128);
    EXPECT_EQ(FilteredAt(one.get(), zelFocusRestoration, 0, 0), 201);
}

TEST(Presets, AlphaAndIndexBytesAreFilteredLikeColour) {
    Bitmap rgba = zeltest::RandomBitmap(PX_RGBA, 8, 6, 9, 1);
    const zel::PresetKernel& k = zel::PresetKernelOf(zel::Preset::EdgeDetectHeavy);
    const auto expected = zelref::Convolve(rgba.get(), 3, k.weight, k.divisor, k.bias);
    const auto out = Filtered(rgba.get(), zelEdgeDetectHeavy);
    ASSERT_EQ(out, expected);
    bool alphaChanged = false;
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 8; ++x) alphaChanged |= out[(y * 8 + x) * 4 + 3] != zeltest::PixelAt(rgba.get(), x, y)[3];
    EXPECT_TRUE(alphaChanged);

    Bitmap indexed = zeltest::RandomBitmap(PX_INDEXED, 8, 6, 10, 1);
    BitmapRecord* out2 = nullptr;
    ASSERT_EQ(zelEmbossMore(indexed.get(), &out2), ZEL_OK);
    Bitmap dst(out2);
    EXPECT_EQ(zeltest::ColorMapBytes(dst.get()), zeltest::ColorMapBytes(indexed.get()));
    EXPECT_NE(zeltest::PixelBytes(dst.get()), zeltest::PixelBytes(indexed.get()));
}

TEST(Convolve, PinnedValues) {
    // Size 1, weight 3, divisor 2: 101 -> 151 (truncated), 200 -> 255 (clamped).
    Bitmap a = Grey({{101, 200}});
    FilterMatrix m1 = MakeMatrix(1, {3}, 2, 0);
    BitmapRecord* out = nullptr;
    ASSERT_EQ(zelConvolve(a.get(), &out, &m1), ZEL_OK);
    Bitmap d1(out);
    EXPECT_EQ(*zeltest::PixelAt(d1.get(), 0, 0), 151);
    EXPECT_EQ(*zeltest::PixelAt(d1.get(), 1, 0), 255);

    // Quotients truncate toward zero: sum -3, divisor 2, bias 128 -> 127; sum -7,
    // divisor 6 -> -1, not -2 (bias 2 makes it 1, not 0).
    Bitmap b = Grey({{1}});
    FilterMatrix m2 = MakeMatrix(1, {-3}, 2, 128);
    ASSERT_EQ(zelConvolve(b.get(), &out, &m2), ZEL_OK);
    Bitmap d2(out);
    EXPECT_EQ(*zeltest::PixelAt(d2.get(), 0, 0), 127);
    Bitmap c = Grey({{7}});
    FilterMatrix m3 = MakeMatrix(1, {-1}, 6, 2);
    ASSERT_EQ(zelConvolve(c.get(), &out, &m3), ZEL_OK);
    Bitmap d3(out);
    EXPECT_EQ(*zeltest::PixelAt(d3.get(), 0, 0), 1);

    // Size 2 weighs (x-1, y-1), (x, y-1), (x-1, y), (x, y) with entries 0..3.
    Bitmap e = Grey({{1, 10}, {100, 50}});
    FilterMatrix m4 = MakeMatrix(2, {1, 2, 3, 4}, 100, 0);
    ASSERT_EQ(zelConvolve(e.get(), &out, &m4), ZEL_OK);
    Bitmap d4(out);
    EXPECT_EQ(*zeltest::PixelAt(d4.get(), 1, 1), (1 * 1 + 2 * 10 + 3 * 100 + 4 * 50) / 100);
}

// Sizes outside 1 .. 7 would read past the record, a divisor of 0 would
// divide by zero: both are refused with 16 before anything is made.
TEST(Convolve, MatrixTheRecordCannotHoldIsRefused) {
    const FilterMatrix bad[] = {MakeMatrix(0, {1}, 1, 0), MakeMatrix(8, {1}, 1, 0), MakeMatrix(-1, {1}, 1, 0),
                                MakeMatrix(-32768, {1}, 1, 0), MakeMatrix(3, {0, 0, 0, 0, 1}, 0, 0)};
    for (const FilterMatrix& m : bad) {
        Bitmap src = zeltest::RandomBitmap(PX_RGB, 5, 4, 3);
        const auto before = zeltest::RawBytes(src.get());
        uint8_t* data = src->Data;
        EXPECT_EQ(zelConvolve(src.get(), nullptr, &m), ZEL_ERR_PARAMETER) << "size " << m.Size;
        BitmapRecord* dst = src.get() + 1;
        EXPECT_EQ(zelConvolve(src.get(), &dst, &m), ZEL_ERR_PARAMETER) << "size " << m.Size;
        EXPECT_EQ(dst, nullptr);
        EXPECT_EQ(src->Data, data);
        EXPECT_EQ(zeltest::RawBytes(src.get()), before);

        // The pixel type is looked at first.
        Bitmap binary = zeltest::RandomBitmap(PX_BINARY, 5, 4, 3);
        EXPECT_EQ(zelConvolve(binary.get(), nullptr, &m), ZEL_ERR_PIXEL_TYPE);
    }
    Bitmap src = zeltest::RandomBitmap(PX_GREY, 5, 4, 3);
    EXPECT_EQ(zelConvolve(src.get(), nullptr, nullptr), ZEL_ERR_PARAMETER);
}

}  // namespace

// ---- the convolve command of the zel tool -----------------------------------

namespace {

using zeltest::Bitmap;

uint16_t RunCommand(const std::vector<std::string>& args, BitmapRecord*& image) {
    const zelcli::Command* c = zelcli::FindCommand("convolve");
    EXPECT_NE(c, nullptr);
    return zelcli::ParseStep(*c, args)(image);
}

std::vector<uint8_t> Convolved(const BitmapRecord* src, int n, std::vector<int32_t> w, int divisor, int bias) {
    return zelref::Convolve(src, n, w.data(), divisor, bias);
}

TEST(ConvolveCommand, InlineMatrixAndKernelFileGiveTheSameWeights) {
    Bitmap src = zeltest::RandomBitmap(PX_RGB, 9, 7, 31, 4);
    const std::vector<int32_t> sharpen = {0, -1, 0, -1, 5, -1, 0, -1, 0};

    // The divisor defaults to the sum of the weights (1 here) ...
    BitmapRecord* image = zeltest::Clone(src.get()).release();
    ASSERT_EQ(RunCommand({"--matrix", "0,-1,0,-1,5,-1,0,-1,0"}, image), ZEL_OK);
    EXPECT_EQ(zeltest::PixelBytes(image), Convolved(src.get(), 3, sharpen, 1, 0));
    zelFreeBitmap(image);

    // ... to 1 when they sum to 0, and options override it.
    image = zeltest::Clone(src.get()).release();
    ASSERT_EQ(RunCommand({"--matrix", "1 0 0 0 0 0 0 0 -1", "--bias", "128"}, image), ZEL_OK);
    EXPECT_EQ(zeltest::PixelBytes(image), Convolved(src.get(), 3, {1, 0, 0, 0, 0, 0, 0, 0, -1}, 1, 128));
    zelFreeBitmap(image);
    image = zeltest::Clone(src.get()).release();
    ASSERT_EQ(RunCommand({"--matrix", "1,1,1,1", "--divisor", "-3", "--bias", "-7"}, image), ZEL_OK);
    EXPECT_EQ(zeltest::PixelBytes(image), Convolved(src.get(), 2, {1, 1, 1, 1}, -3, -7));
    zelFreeBitmap(image);

    // A kernel file: comments, rows on lines, divisor and bias words.
    const std::string path = ::testing::TempDir() + "zel_convolve_kernel.txt";
    {
        std::ofstream file(path);
        file << "# box with a heavier centre\n1 1 1\n1, 8, 1\n1 1 1   # last row\ndivisor 10\nbias 3\n";
    }
    image = zeltest::Clone(src.get()).release();
    ASSERT_EQ(RunCommand({"--kernel", path}, image), ZEL_OK);
    EXPECT_EQ(zeltest::PixelBytes(image), Convolved(src.get(), 3, {1, 1, 1, 1, 8, 1, 1, 1, 1}, 10, 3));
    zelFreeBitmap(image);
    std::remove(path.c_str());
}

TEST(ConvolveCommand, MatricesTheRecordCannotHoldAreUsageErrors) {
    const std::vector<std::vector<std::string>> bad = {
        {"--matrix", "1,2,3"},                    // not square
        {"--matrix", "1,-1", "--divisor", "1"},   // not square
        {"--matrix", "1,-1,1,-1", "--divisor", "0"},
        {"--matrix", "40000"},                    // beyond 16 bits
        {"--matrix", "x"},
        {"--matrix", "1", "--kernel", "k.txt"},  // one or the other
    };
    // 7 x 7 is the largest matrix; 8 x 8 is refused.
    std::string big;
    for (int i = 0; i < 64; ++i) big += (i ? "," : "") + std::string("1");
    std::vector<std::vector<std::string>> cases = bad;
    cases.push_back({"--matrix", big, "--divisor", "64"});
    for (const auto& args : cases) {
        BitmapRecord* image = zeltest::RandomBitmap(PX_GREY, 4, 4, 1).release();
        BitmapRecord* before = image;
        EXPECT_THROW(RunCommand(args, image), zelcli::UsageError) << args.back();
        EXPECT_EQ(image, before);
        zelFreeBitmap(image);
    }
    // A kernel file that cannot be read is a file error that names it.
    BitmapRecord* image = zeltest::RandomBitmap(PX_GREY, 4, 4, 1).release();
    try {
        RunCommand({"--kernel", "no-such-kernel-file.txt"}, image);
        ADD_FAILURE() << "no error";
    } catch (const zelcli::FileError& e) {
        EXPECT_NE(e.message.find("no-such-kernel-file.txt: no such file"), std::string::npos) << e.message;
    }
    zelFreeBitmap(image);
}

}  // namespace
