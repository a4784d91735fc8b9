// SPDX-License-Identifier: MIT
// The scalar arguments at their extremes (the ends of their integer types,
// NaN and infinities, sizes far outside their ranges, shapes far outside the
// bitmap) on every pixel layout: each call must return a defined code, stay
// inside the bitmap's buffers (AddressSanitizer) and do no undefined
// arithmetic (UndefinedBehaviorSanitizer), in the sanitizer build. Out-of-range
// sizes and percentages are refused with 16, out-of-range styles with 50; the
// other parameters follow their formulas and succeed.
#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "support/bitmaps.h"
#include "support/jpeg_files.h"
#include "zel.h"
#include "zelbase.h"

namespace {

// Builds a table of library calls with extreme arguments and runs it against several pixel
// layouts, both in place and with a destination, checking the returned code. Extremes creates the
// entries; each carries a name for the failure trace, the codes it accepts and a callable that
// hides the differing signatures. The first test makes a new bitmap for every call, because calls
// in place may change it. A second test sends a small JPEG file through the lossless transform
// with a range of codes and decodes the result.
constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
constexpr uint32_t kWidest = std::numeric_limits<uint32_t>::max();
const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

// Used as offsets, tint and fill, its components lie far above the 255 that an eight-bit channel
// can hold.
const ColorRecord kFull{65535, 65535, 65535, 65535};
const ColorRecord kRed{255, 0, 0, 255};

// One call with its arguments already bound. The test supplies the bitmap and either the address
// of a null pointer or, for work in place, null.
struct Extreme {
    std::string name;
    std::vector<uint16_t> expected;  // codes allowed (empty: any defined code)
    std::function<uint16_t(BitmapRecord*, BitmapRecord**)> call;
};

// Fills the whole 7 x 7 array whatever the size says. Signs alternate from entry to entry: weight
// 32767 gives 25 negative and 24 positive entries, which sum to -32767.
FilterMatrix Matrix(int16_t size, int16_t weight, int16_t divisor, int16_t bias) {
    FilterMatrix m{};
    m.Size = size;
    // The negation is done in int, so -32768 does not overflow there; narrowing 32768 back gives
    // -32768 again, and that matrix has the same value in every entry.
    for (int i = 0; i < 49; ++i) m.Matrix[i] = static_cast<int16_t>(i % 2 ? weight : -weight);
    m.Divisor = divisor;
    m.Bias = bias;
    return m;
}

// The callables run after this function has returned, so they capture loop values by copy;
// capturing by reference would leave them dangling.
std::vector<Extreme> Extremes() {
    std::vector<Extreme> t;
    // Entries with this list must succeed on every pixel type the test uses; an entry that may be
    // refused for its type needs a wider or an empty list.
    const std::vector<uint16_t> ok = {ZEL_OK};
    const std::vector<uint16_t> refused = {ZEL_ERR_PARAMETER};
    // ~v is the other end of the range (-v - 1 without the overflow at kMin).
    for (int32_t v : {kMin, kMax}) {
        const std::string s = std::to_string(v);
        t.push_back({"Brightness " + s, ok, [v](BitmapRecord* b, BitmapRecord** d) { return zelBrightness(b, d, v); }});
        t.push_back({"Contrast " + s, ok, [v](BitmapRecord* b, BitmapRecord** d) { return zelContrast(b, d, v); }});
        // Brightness and contrast sit at opposite ends: for kMin the call gets kMin and kMax, for
        // kMax the reverse. The gamma is huge as well.
        t.push_back({"Adjust " + s, ok, [v](BitmapRecord* b, BitmapRecord** d) { return zelAdjust(b, d, v, ~v, 1e300); }});
        t.push_back({"AdjustHLS " + s, {}, [v](BitmapRecord* b, BitmapRecord** d) { return zelAdjustHLS(b, d, v, v, ~v); }});
        t.push_back({"Sepia " + s, {}, [v](BitmapRecord* b, BitmapRecord** d) { return zelSepia(b, d, v); }});
        t.push_back({"SepiaEx " + s, {}, [v](BitmapRecord* b, BitmapRecord** d) { return zelSepiaEx(b, d, v, &kFull); }});
        t.push_back({"Average " + s, refused, [v](BitmapRecord* b, BitmapRecord** d) { return zelAverage(b, d, v); }});
        t.push_back({"GaussianBlur " + s, refused,
                     [v](BitmapRecord* b, BitmapRecord** d) { return zelGaussianBlur(b, d, v); }});
        // Percentages outside 0 .. 100 (no range test of their own) make
        // negative weights and a zero divisor: the filters refuse them with 16.
        t.push_back({"Soften " + s, refused, [v](BitmapRecord* b, BitmapRecord** d) { return zelSoften(b, d, v); }});
        t.push_back({"Blur " + s, refused, [v](BitmapRecord* b, BitmapRecord** d) { return zelBlur(b, d, v); }});
        t.push_back({"Sharpen " + s, refused, [v](BitmapRecord* b, BitmapRecord** d) { return zelSharpen(b, d, v); }});
        t.push_back({"Maximum " + s, refused, [v](BitmapRecord* b, BitmapRecord** d) { return zelMaximum(b, d, v); }});
        t.push_back({"Minimum " + s, refused, [v](BitmapRecord* b, BitmapRecord** d) { return zelMinimum(b, d, v); }});
        t.push_back({"MedianBox " + s, refused, [v](BitmapRecord* b, BitmapRecord** d) { return zelMedianBox(b, d, v); }});
        t.push_back({"MedianCross " + s, refused,
                     [v](BitmapRecord* b, BitmapRecord** d) { return zelMedianCross(b, d, v); }});
        // The three drop shadow entries push one argument at a time to its end and keep the others
        // small, so a failure points to a single argument.
        t.push_back({"DropShadow softness " + s, {},
                     [v](BitmapRecord* b, BitmapRecord** d) { return zelDropShadow(b, d, v, 3, 0); }});
        t.push_back({"DropShadow offset " + s, {},
                     [v](BitmapRecord* b, BitmapRecord** d) { return zelDropShadow(b, d, 2, v, 1); }});
        t.push_back({"DropShadow keep-size flag " + s, {},
                     [v](BitmapRecord* b, BitmapRecord** d) { return zelDropShadow(b, d, 1, 1, v); }});
        // Drawing: shapes anywhere, of any size; what falls outside is not drawn.
        t.push_back({"DrawPointColor at " + s, ok,
                     [v](BitmapRecord* b, BitmapRecord** d) { return zelDrawPointColor(b, v, v, 5, &kRed, d); }});
        // The ends lie in opposite corners of the coordinate range. Their distance along an axis
        // is 4294967295, which does not fit in 32 signed bits.
        t.push_back({"DrawLineColor across " + s, ok, [v](BitmapRecord* b, BitmapRecord** d) {
                         return zelDrawLineColor(b, v, ~v, ~v, v, 1, &kRed, 3, d);
                     }});
        // One end is far away and the other inside the bitmap, with a width of 9, so part of the
        // line may have to be drawn.
        t.push_back({"DrawLineColor wide from " + s, ok,
                     [v](BitmapRecord* b, BitmapRecord** d) { return zelDrawLineColor(b, v, 2, 3, 4, 9, &kRed, 0, d); }});
        // A thin pen's style indexes the style table: outside 0 .. 4, 50.
        t.push_back({"DrawLineColor style " + s, {ZEL_ERR_UNUSABLE},
                     [v](BitmapRecord* b, BitmapRecord** d) { return zelDrawLineColor(b, 0, 0, 8, 6, 1, &kRed, v, d); }});
        t.push_back({"DrawRectangleColor at " + s, ok, [v](BitmapRecord* b, BitmapRecord** d) {
                         return zelDrawRectangleColor(b, v, v, kMax, kMax, &kRed, 3, &kFull, 1, d);
                     }});
        // Here the start stays inside the bitmap and only the size is extreme, including a
        // negative one.
        t.push_back({"DrawRectangleColor size " + s, ok, [v](BitmapRecord* b, BitmapRecord** d) {
                         return zelDrawRectangleColor(b, 2, 2, v, v, &kRed, 2, &kFull, 0, d);
                     }});
        t.push_back({"DrawCircleColor radius " + s, ok, [v](BitmapRecord* b, BitmapRecord** d) {
                         return zelDrawCircleColor(b, 3, 3, v, &kRed, 2, &kFull, 0, d);
                     }});
        // The centre's second coordinate and the radius always add up to -1, so for kMax a far
        // centre and a huge radius bring the circle's edge close to the bitmap.
        t.push_back({"DrawCircleColor styled radius " + s, ok, [v](BitmapRecord* b, BitmapRecord** d) {
                         return zelDrawCircleColor(b, 30, ~v, v, &kRed, 1, &kFull, 4, d);
                     }});
        t.push_back({"DrawCircleColor centre " + s, ok, [v](BitmapRecord* b, BitmapRecord** d) {
                         return zelDrawCircleColor(b, v, v, 1000, &kRed, 3, &kFull, 2, d);
                     }});
        // For kMin the count goes through as it is; for kMax it becomes 2, one short of a polygon.
        // Success and a refusal with ZEL_ERR_UNUSABLE are both accepted.
        t.push_back({"DrawPolygonColor count " + s, {ZEL_OK, ZEL_ERR_UNUSABLE}, [v](BitmapRecord* b, BitmapRecord** d) {
                         // A count above the points given would read past them:
                         // only counts below 3 are tried with this array.
                         static const ZelPoint p[] = {{0, 0}, {5, 2}, {1, 6}};
                         return zelDrawPolygonColor(b, p, v < 0 ? v : 2, &kRed, 1, &kFull, 0, d);
                     }});
        // The vertices mix both ends of the range with small values, so edges cross the bitmap
        // from far outside on several sides.
        t.push_back({"DrawPolygonColor vertices at " + s, ok, [v](BitmapRecord* b, BitmapRecord** d) {
                         const ZelPoint p[] = {{v, v}, {~v, 3}, {4, ~v}, {v, ~v}, {2, 2}};
                         return zelDrawPolygonColor(b, p, 5, &kRed, 4, &kFull, 0, d);
                     }});
        t.push_back({"DrawPolylineColor vertices at " + s, ok, [v](BitmapRecord* b, BitmapRecord** d) {
                         const ZelPoint p[] = {{v, 0}, {0, v}, {~v, ~v}, {3, 3}};
                         return zelDrawPolylineColor(b, p, 4, 2, &kRed, 4, d);
                     }});
        // The text call takes no destination, so the second argument is unused and the run with a
        // destination also draws into the bitmap itself.
        t.push_back({"AddText at " + s, {}, [v](BitmapRecord* b, BitmapRecord**) {
                         return zelAddText(b, "Wg", "DejaVu Sans", v, v, 12, 0, 1, 1, 1, 1, 1, &kRed);
                     }});
        // The same extreme goes into height and orientation together, with the position kept near
        // the corner.
        t.push_back({"AddText height and orientation " + s, {}, [v](BitmapRecord* b, BitmapRecord**) {
                         return zelAddText(b, "Wg", "DejaVu Sans", 1, 1, v, v, 0, 0, 0, 0, 1, &kRed);
                     }});
        // Measures text without a bitmap, so both arguments are ignored. The sizes returned are
        // not checked, only the code.
        t.push_back({"GetTextExtent height " + s, {}, [v](BitmapRecord*, BitmapRecord**) {
                         int32_t w = 0, h = 0;
                         return zelGetTextExtent("Extent", "DejaVu Sans", v, v, 1, 1, 1, 1, 1, &w, &h);
                     }});
    }
    for (double g : {0.0, -1.0, kNaN, kInf, -kInf, 1e308, 1e-308}) {
        // to_string prints six decimals, so 0.0 and 1e-308 both appear as 0.000000 in a trace, and
        // 1e308 as a very long number.
        const std::string s = std::to_string(g);
        t.push_back({"Gamma " + s, ok, [g](BitmapRecord* b, BitmapRecord** d) { return zelGamma(b, d, g); }});
        t.push_back({"Adjust gamma " + s, ok, [g](BitmapRecord* b, BitmapRecord** d) { return zelAdjust(b, d, 0, 0, g); }});
    }
    // The widths are the largest unsigned value, 2147483647, which is the largest that fits a
    // signed 32-bit integer, and 65536, the first that needs more than 16 bits.
    for (uint32_t w : {kWidest, kWidest / 2, 1u << 16}) {
        const std::string s = std::to_string(w);
        t.push_back({"DrawPointColor width " + s, ok,
                     [w](BitmapRecord* b, BitmapRecord** d) { return zelDrawPointColor(b, 3, 3, w, &kRed, d); }});
        t.push_back({"DrawLineColor width " + s, ok,
                     [w](BitmapRecord* b, BitmapRecord** d) { return zelDrawLineColor(b, 0, 1, 7, 5, w, &kRed, 0, d); }});
        // The outline colour is null here while the fill is given, so this also covers a circle
        // with an extreme width and no outline colour.
        t.push_back({"DrawCircleColor line width " + s, ok, [w](BitmapRecord* b, BitmapRecord** d) {
                         return zelDrawCircleColor(b, 3, 3, 2, nullptr, w, &kRed, 0, d);
                     }});
    }
    for (uint16_t mode : {0, 6, 7, 255, 65535})
        t.push_back({"SwapColors mode " + std::to_string(mode), {},
                     [mode](BitmapRecord* b, BitmapRecord** d) { return zelSwapColors(b, d, mode); }});
    t.push_back({"Balance full offsets", ok, [](BitmapRecord* b, BitmapRecord** d) { return zelBalance(b, d, &kFull); }});
    // Matrices: the largest weights and biases, negative and unit divisors;
    // sizes outside 1 .. 7 and a divisor of 0 are refused.
    for (const FilterMatrix& m : {Matrix(7, 32767, 1, 32767), Matrix(7, -32768, -1, -32768), Matrix(1, 32767, -32768, 0),
                                  Matrix(5, 1, 32767, -32768)})
        t.push_back({"Convolve size " + std::to_string(m.Size) + " weight " + std::to_string(m.Matrix[1]) + " divisor " +
                         std::to_string(m.Divisor),
                     ok, [m](BitmapRecord* b, BitmapRecord** d) { return zelConvolve(b, d, &m); }});
    // Each matrix breaks one rule only: three have a bad size with divisor 1, and the last has a
    // valid size of 3 with divisor 0. The callable copies the matrix, since the list's temporaries
    // end with the loop.
    for (const FilterMatrix& m : {Matrix(0, 1, 1, 0), Matrix(8, 1, 1, 0), Matrix(-32768, 1, 1, 0), Matrix(3, 1, 0, 0)})
        t.push_back({"Convolve refused size " + std::to_string(m.Size) + " divisor " + std::to_string(m.Divisor), refused,
                     [m](BitmapRecord* b, BitmapRecord** d) { return zelConvolve(b, d, &m); }});
    return t;
}

TEST(ExtremeParameters, DefinedCodesInsideTheBuffers) {
    // Built once and reused, so a callable must not keep state that one run leaves for the next.
    const std::vector<Extreme> extremes = Extremes();
    // Covers one, three and four bytes per pixel, a colour map, and alpha both behind and in front
    // of the colours.
    for (uint16_t type : {PX_GREY, PX_INDEXED, PX_RGB, PX_BGRA, PX_ARGB})
        for (bool withDestination : {false, true})
            for (const Extreme& e : extremes) {
                SCOPED_TRACE(e.name + " on " + zeltest::PixelTypeName(type) +
                             (withDestination ? " with a destination" : " in place"));
                // 70 x 66: the drop shadow takes its canvas path.
                zeltest::Bitmap b = zeltest::RandomBitmap(type, 70, 66, 11, 4, type == PX_RGB);
                // Starts null on each pass, so a call that creates nothing leaves nothing to free.
                BitmapRecord* out = nullptr;
                const uint16_t code = e.call(b.get(), withDestination ? &out : nullptr);
                // An empty list still limits the result to these four codes; another value fails
                // the test.
                if (e.expected.empty()) {
                    EXPECT_TRUE(code == ZEL_OK || code == ZEL_ERR_PARAMETER || code == ZEL_ERR_UNUSABLE ||
                                code == ZEL_ERR_PIXEL_TYPE)
                        << "code " << code;
                } else {
                    EXPECT_NE(std::find(e.expected.begin(), e.expected.end(), code), e.expected.end())
                        << "code " << code;
                }
                // Releases only a bitmap the call created. If out is the source itself, b still
                // owns it, and freeing it here would release it twice.
                if (out != nullptr && out != b.get()) zelFreeBitmap(out);
            }
}

// The JPEG transform takes every code: 0 and 7 and codes above 8 rewrite the
// file unchanged in geometry.
TEST(ExtremeParameters, EveryJpegTransformCode) {
    zeltest::TempDir dir;
    zeltest::JpegRecipe recipe;
    // The sides differ so that a quarter turn would show up as 16 x 24.
    recipe.width = 24;
    recipe.height = 16;
    const std::vector<uint8_t> jpeg = zeltest::EncodeJpeg(recipe);
    const std::string file = dir.File("t.jpg");
    for (int code : {0, 7, 8, 9, 255, 256, 65535}) {
        SCOPED_TRACE(code);
        // The transform rewrites the file, so the original bytes are put back before each code;
        // otherwise the effects would add up.
        zeltest::WriteFileBytes(file, jpeg);
        EXPECT_EQ(zelJpegLosslessTransform(zeltest::Wide(file).c_str(), static_cast<uint16_t>(code)), 0);
        zeltest::Decoded decoded;
        // Stops here on failure, because the size checks below need a decoded image.
        ASSERT_TRUE(zeltest::DecodeJpeg(zeltest::ReadFileBytes(file), &decoded));
        // Code 8 is in the list too, so it must also keep the width and height.
        EXPECT_EQ(decoded.width, 24);
        EXPECT_EQ(decoded.height, 16);
    }
}

}  // namespace
