// SPDX-License-Identifier: MIT
// The tone curves: their tables pinned at known rows, the order of the
// combined curve, odd parameters, and how the curves meet PX_INDEXED, grey
// bitmaps of fewer levels and four-byte pixels.
#include <climits>
#include <cmath>
#include <limits>

#include "tone_cases.h"

namespace tonetest {
namespace {

using zeltest::Bitmap;

struct Row {
    int input, output;
};
struct CurveCase {
    const char* name;
    Op op;
    std::vector<Row> rows;
};

// Rows "a..b -> v" are written as several rows; Span expands them.
std::vector<Row> Span(int from, int to, int value) {
    std::vector<Row> rows;
    for (int i = from; i <= to; ++i) rows.push_back({i, value});
    return rows;
}
std::vector<Row> Join(std::initializer_list<std::vector<Row>> parts) {
    std::vector<Row> rows;
    for (const auto& p : parts) rows.insert(rows.end(), p.begin(), p.end());
    return rows;
}
std::vector<Row> Identity() {
    std::vector<Row> rows;
    for (int i = 0; i < 256; ++i) rows.push_back({i, i});
    return rows;
}
Op Brightness(int32_t b) { return [b](BitmapRecord* s, BitmapRecord** d) { return zelBrightness(s, d, b); }; }
Op Contrast(int32_t k) { return [k](BitmapRecord* s, BitmapRecord** d) { return zelContrast(s, d, k); }; }
Op Gamma(double g) { return [g](BitmapRecord* s, BitmapRecord** d) { return zelGamma(s, d, g); }; }
Op Adjust(int32_t b, int32_t k, double g) {
    return [=](BitmapRecord* s, BitmapRecord** d) { return zelAdjust(s, d, b, k, g); };
}

TEST(ToneCurves, TablesAtKnownRows) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const CurveCase cases[] = {
        {"brightness 0", Brightness(0), Identity()},
        {"brightness 300", Brightness(300), Span(0, 255, 255)},
        {"brightness -300", Brightness(-300), Span(0, 255, 0)},
        {"brightness 20", Brightness(20), Join({{{0, 20}, {100, 120}, {234, 254}}, Span(235, 255, 255)})},
        // i + b is formed without wrapping for every 32-bit brightness.
        {"brightness INT_MAX", Brightness(INT_MAX), Span(0, 255, 255)},
        {"brightness INT_MIN", Brightness(INT_MIN), Span(0, 255, 0)},
        {"contrast 50", Contrast(50), Join({Span(0, 50, 0), {{51, 1}, {128, 128}, {204, 253}}, Span(205, 255, 255)})},
        {"contrast -50", Contrast(-50), {{0, 50}, {128, 127}, {255, 205}}},
        {"contrast 127", Contrast(127), Join({Span(0, 127, 0), Span(128, 255, 255)})},
        {"contrast 128", Contrast(128), Join({Span(0, 127, 255), Span(128, 255, 0)})},
        {"contrast 0", Contrast(0), Identity()},
        {"gamma 2.2", Gamma(2.2), {{0, 0}, {1, 21}, {64, 136}, {128, 186}, {255, 255}}},
        {"gamma 0.5", Gamma(0.5), {{0, 0}, {1, 0}, {64, 16}, {128, 64}, {255, 255}}},
        {"gamma 1", Gamma(1.0), Identity()},
        {"gamma 7.3", Gamma(7.3), {{0, 0}, {255, 255}}},
        {"gamma 0.05", Gamma(0.05), {{0, 0}, {254, 236}, {255, 255}}},
        // Odd gammas: the low eight bits of the 64-bit truncation, where a value
        // that cannot be converted gives the integer indefinite (low byte 0).
        {"gamma 0", Gamma(0.0), Join({Span(0, 254, 0), {{255, 255}}})},
        {"gamma NaN", Gamma(nan), Join({Span(0, 254, 0), {{255, 255}}})},
        {"gamma -1", Gamma(-1.0), {{0, 0}, {1, 65025 & 255}, {100, 650 & 255}, {255, 255}}},
        {"log", [](BitmapRecord* s, BitmapRecord** d) { return zelLogCorrection(s, d); },
         {{0, 0}, {1, 31}, {2, 50}, {3, 63}, {15, 127}, {63, 191}, {127, 223}, {254, 254}, {255, 255}}},
        {"adjust 0 0 1", Adjust(0, 0, 1.0), Identity()},
        {"adjust gamma 1.00005 skipped", Adjust(0, 0, 1.00005), Identity()},
        {"adjust gamma 0.9999 skipped", Adjust(0, 0, 0.9999), Identity()},
    };
    for (const CurveCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<int> T = TableOf(c.op);
        for (const Row& r : c.rows) EXPECT_EQ(T[r.input], r.output) << "T[" << r.input << "]";
    }
}

// The combined curve is brightness, then contrast, then gamma: the composition
// of the three separate tables.
TEST(ToneCurves, AdjustComposesBrightnessContrastGammaInThatOrder) {
    struct Triple {
        int32_t b, k;
        double g;
    };
    for (const Triple& t : {Triple{20, 50, 2.2}, Triple{-40, -30, 0.6}, Triple{90, 130, 1.5}, Triple{5, 10, 1.0001}}) {
        SCOPED_TRACE(testing::Message() << t.b << " " << t.k << " " << t.g);
        const auto B = TableOf(Brightness(t.b)), C = TableOf(Contrast(t.k)), G = TableOf(Gamma(t.g));
        const bool gammaStep = t.g < 0.9999 || t.g > 1.0001;
        const auto A = TableOf(Adjust(t.b, t.k, t.g));
        for (int i = 0; i < 256; ++i) EXPECT_EQ(A[i], gammaStep ? G[C[B[i]]] : C[B[i]]) << "i = " << i;
    }
}

TEST(ToneCurves, IndexedBitmapsChangeOnlyTheColourMapEntriesInUse) {
    Bitmap b = zeltest::RandomBitmap(PX_INDEXED, 9, 7, 3);
    b->ColorCount = 16;
    const auto pixels = zeltest::PixelBytes(b.get());
    const auto map = zeltest::ColorMapBytes(b.get());
    ASSERT_EQ(zelBrightness(b.get(), nullptr, 40), ZEL_OK);
    EXPECT_EQ(zeltest::PixelBytes(b.get()), pixels);
    for (int k = 0; k < 4; ++k)
        for (int i = 0; i < 256; ++i) {
            const int before = map[256 * k + i];
            const int expected = (k < 3 && i < 16) ? std::min(255, before + 40) : before;
            EXPECT_EQ(b->ColorMap[256 * k + i], expected) << "channel " << k << " entry " << i;
        }
    EXPECT_EQ(b->ColorCount, 16);
}

// A grey bitmap of 16 levels is mapped as the intensities its levels stand for
// (level v is 17 v) and scaled back to 16 levels.
TEST(ToneCurves, GreyBitmapsOfFewerLevelsMapIntensities) {
    Bitmap b = zeltest::MakeBitmap(PX_GREY, 16, 1);
    b->ColorCount = 16;
    for (int v = 0; v < 16; ++v) b->Data[v] = static_cast<uint8_t>(v);
    ASSERT_EQ(zelBrightness(b.get(), nullptr, 17), ZEL_OK);
    for (int v = 0; v < 16; ++v) EXPECT_EQ(b->Data[v], std::min(15, v + 1)) << "level " << v;
    EXPECT_EQ(b->ColorCount, 16);
}

// Alpha is never mapped: byte 3 of PX_RGBA and PX_BGRA, byte 0 of the
// alpha-first PX_ABGR and PX_ARGB, whose colour bytes 1..3 are mapped.
TEST(ToneCurves, FourBytePixelsKeepAlphaAndMapTheirColourBytes) {
    struct TypeAlpha {
        uint16_t type;
        int alpha;
    };
    for (const TypeAlpha& t : {TypeAlpha{PX_RGBA, 3}, TypeAlpha{PX_BGRA, 3}, TypeAlpha{PX_ABGR, 0},
                               TypeAlpha{PX_ARGB, 0}}) {
        SCOPED_TRACE(zeltest::PixelTypeName(t.type));
        Bitmap b = zeltest::MakeBitmap(t.type, 1, 1);
        const uint8_t pixel[4] = {10, 20, 30, 40};
        std::copy(pixel, pixel + 4, b->Data);
        ASSERT_EQ(zelNegative(b.get(), nullptr), ZEL_OK);
        for (int k = 0; k < 4; ++k) EXPECT_EQ(b->Data[k], k == t.alpha ? pixel[k] : 255 - pixel[k]) << "byte " << k;
        ASSERT_EQ(zelGamma(b.get(), nullptr, 1.0), ZEL_OK);
        ASSERT_EQ(zelBrightness(b.get(), nullptr, 5), ZEL_OK);
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ(b->Data[k], k == t.alpha ? pixel[k] : 255 - pixel[k] + 5) << "byte " << k;
    }
}

}  // namespace
}  // namespace tonetest
