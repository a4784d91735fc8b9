// SPDX-License-Identifier: MIT
// Average, soften, blur, sharpen and Gaussian blur: the literal reference on
// random and structured bitmaps for every window size and both ends of every
// parameter range; the values that pin the weightings; the range checks.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "common/records.h"
#include "filters/smoothing.h"
#include "reference/filters_convolution.h"
#include "support/bitmaps.h"
#include "support/filters_cases.h"

namespace {

using zeltest::Bitmap;
using Exported = uint16_t (*)(BitmapRecord*, BitmapRecord**, int32_t);

std::vector<uint8_t> Filtered(const BitmapRecord* src, Exported op, int32_t parameter) {
    BitmapRecord* out = nullptr;
    EXPECT_EQ(op(const_cast<BitmapRecord*>(src), &out, parameter), ZEL_OK);
    Bitmap dst(out);
    return dst ? zeltest::PixelBytes(dst.get()) : std::vector<uint8_t>{};
}

struct Smoothing {
    const char* name;
    Exported run;
    std::vector<uint8_t> (*reference)(const BitmapRecord*, int);
    std::vector<int> parameters;
};

const std::vector<Smoothing>& ThreeByThree() {
    static const std::vector<Smoothing> ops = {
        {"Soften", zelSoften, zelref::Soften, {0, 1, 37, 50, 99, 100}},
        {"Blur", zelBlur, zelref::Blur, {0, 1, 37, 50, 99, 100}},
        {"Sharpen", zelSharpen, zelref::Sharpen, {0, 1, 37, 50, 99, 100}},
        {"Average", zelAverage, zelref::Average, {2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}},
    };
    return ops;
}

TEST(Smoothing, MatchesLiteralReferenceOnRandomBitmaps) {
    zeltest::ForEachKernelAndCut([&](const std::string& how) {
        for (const zeltest::FilterCase& c : zeltest::FilterCases())
            for (bool structured : {false, true}) {
                Bitmap src = c.Make(303);
                ASSERT_TRUE(src);
                if (structured) zeltest::FillStructured(src.get(), static_cast<uint32_t>(c.width + 3 * c.height));
                for (const Smoothing& op : ThreeByThree())
                    for (int p : op.parameters)
                        ASSERT_EQ(Filtered(src.get(), op.run, p), op.reference(src.get(), p))
                            << c.Name() << (structured ? " structured" : "") << " " << op.name << " " << p << how;
            }
    });
}

// Every size on a share of the cases (each case sees three sizes, each size
// about forty cases), on random content and on structured content (flat
// areas, ramps, symmetric patterns, clipped gradients; each pattern on about
// eighty pairs of case and size), where the weighted mean lands on an integer
// and the estimate of the fast path cannot decide.
TEST(GaussianBlur, MatchesLiteralReferenceForEverySize) {
    const auto& cases = zeltest::FilterCases();
    zeltest::ForEachKernelAndCut([&](const std::string& how) {
        for (size_t i = 0; i < cases.size(); ++i) {
            for (int n = 2; n <= 25; ++n) {
                if ((i + static_cast<size_t>(n)) % 8 != 0) continue;
                for (bool structured : {false, true}) {
                    Bitmap src = cases[i].Make(404 + n);
                    if (structured) zeltest::FillStructured(src.get(), static_cast<uint32_t>(i / 8 + n));
                    ASSERT_EQ(Filtered(src.get(), zelGaussianBlur, n), zelref::GaussianBlur(src.get(), n))
                        << cases[i].Name() << " size " << n << (structured ? " structured" : " random")
                        << how;
                }
            }
        }
    });
}

// Wide rows at the largest size: eleven chunks a row, the last one partial
// and ending where the cached rows end, so the column sums of its last block
// reach the rows' end. Random content and every structured pattern (-1:
// random).
TEST(GaussianBlur, WideRowsMatchLiteralReference) {
    zeltest::ForEachKernelAndCut([&](const std::string& how) {
        for (int pattern = -1; pattern < static_cast<int>(zeltest::kStructuredPatterns); ++pattern) {
            Bitmap src = zeltest::RandomBitmap(PX_RGBA, 2731, 3, 77, 8, true);
            if (pattern >= 0) zeltest::FillStructured(src.get(), static_cast<uint32_t>(pattern));
            ASSERT_EQ(Filtered(src.get(), zelGaussianBlur, 25), zelref::GaussianBlur(src.get(), 25))
                << "pattern " << pattern << how;
        }
    });
}

// Content where most windows are undecided by the estimate: large flat areas
// (one level and panels), ramps of every direction and clipped gradients, on
// every byte pixel type with padded rows and odd widths, so whole chunks take
// the flat test and the grouped literal sum, and their ends and rows' ends
// cut groups short.
TEST(GaussianBlur, FlatRampAndClippedContentMatchLiteralReference) {
    const uint32_t patterns[] = {0, 1, 2, 4, 5, 6, 7, 8};
    zeltest::ForEachKernelAndCut([&](const std::string& how) {
        for (uint16_t type : zeltest::kBytePixelTypes)
            for (int n : {2, 3, 6, 7, 24, 25})
                for (uint32_t pattern : patterns) {
                    Bitmap src = zeltest::RandomBitmap(type, 389, 9, pattern + 1, 4, pattern % 2 == 0);
                    zeltest::FillStructured(src.get(), pattern + zeltest::kStructuredPatterns * static_cast<uint32_t>(n));
                    ASSERT_EQ(Filtered(src.get(), zelGaussianBlur, n), zelref::GaussianBlur(src.get(), n))
                        << zeltest::CaseName(type, 389, 9, 4, pattern % 2 == 0) << " size " << n << " pattern "
                        << pattern << how;
                }
    });
}

// Ramps that move by nothing or by a pixel from row to row, broken by
// bands of noise that start and stop along the rows and down the columns:
// rows after a repeating one try the repeats before the estimate, and
// blocks that move, blocks that do not and the rows' ends (whose windows read
// the replicated border) alternate within one chunk, over several chunks a
// row.
TEST(GaussianBlur, RampsBrokenByNoiseMatchLiteralReference) {
    for (uint16_t type : {PX_GREY, PX_RGB, PX_RGBA})
        for (int n : {3, 4, 7, 25})
            for (int move : {0, 1, -1}) {
                Bitmap src =
                    zeltest::RandomBitmap(type, 1100, 30, static_cast<uint32_t>(n + 3 * move + 7), 4, false);
                for (int y = 0; y < src->Height; ++y)
                    for (int x = 0; x < src->Width; ++x) {
                        if ((x / 150 + y / 9) % 3 == 0 && (y / 9) % 2 == 1) continue;  // the random bytes stay
                        for (int c = 0; c < src->BytesPerPixel; ++c)
                            zeltest::PixelAt(src.get(), x, y)[c] = static_cast<uint8_t>((x + move * y + 40 * c) & 255);
                    }
                const auto expected = zelref::GaussianBlur(src.get(), n);
                zeltest::ForEachKernelAndCut([&](const std::string& how) {
                    ASSERT_EQ(Filtered(src.get(), zelGaussianBlur, n), expected)
                        << zeltest::CaseName(type, 1100, 30, 4, false) << " size " << n << " move " << move << how;
                });
            }
}

// Screenshot-like and clipped photo-like content, several chunks a row:
// panels of one colour with darker borders and lines of sparse dark strokes,
// so that uniform blocks and blocks that are not alternate within a chunk,
// and flat windows lie between strokes where the estimate cannot decide
// them, and towards the rows' ends flat stretches alternate with ramps, then
// a flat stretch with lone dots in the last column that, in a corner of a
// large window, leave it just above an integer (undecided, not flat, after
// flat windows within the row's last 32 components); and a shaded picture
// with noise, brightened until much of it clips at 255, so that flat
// windows, windows next to them and the scattered components every picture
// leaves undecided share chunks.
TEST(GaussianBlur, PanelsTextAndClippedPhotosMatchLiteralReference) {
    for (uint16_t type : {PX_GREY, PX_RGB, PX_RGBA})
        for (bool clipped : {false, true})
            for (int n : {3, 5, 7, 25}) {
                Bitmap src = zeltest::RandomBitmap(type, 1500, 40, static_cast<uint32_t>(n), 4, false);
                uint32_t state = 12345u + static_cast<uint32_t>(n);
                auto next = [&state] { return state = state * 1664525u + 1013904223u, state >> 8; };
                for (int y = 0; y < src->Height; ++y)
                    for (int x = 0; x < src->Width; ++x) {
                        uint8_t* px = zeltest::PixelAt(src.get(), x, y);
                        for (int c = 0; c < src->BytesPerPixel; ++c) {
                            int v;
                            if (clipped) {
                                const double shade = 120 + 50 * std::sin(x / 37.0) * std::cos(y / 13.0) +
                                                     static_cast<int>(next() % 13) - 6;
                                v = std::min(255, std::max(0, static_cast<int>(shade * 1.9 - 60)));
                            } else {
                                const bool panel = x >= 300 && x < 1100 && y >= 5 && y < 33;
                                const bool border = panel && (x == 300 || x == 1099 || y == 5 || y == 32);
                                const bool text = y % 12 >= 2 && y % 12 < 9 && (x / 400) % 2 == 0 && x % 8 != 7 &&
                                                  x < 1300;
                                v = panel ? (border ? 90 + 10 * c : 180 + 20 * c) : 240;
                                if (text && next() % 5 == 0) v = 20;
                                const bool ramp = x >= 1300 && x < 1420 && (x - 1300) / 12 % 2 == 1;
                                if (ramp) v = 60 + (x - 1300) % 12 + 2 * y + c;
                                if (x == 1499 && y % 31 == 5) v += 1;
                            }
                            px[c] = static_cast<uint8_t>(c == 3 && type == PX_RGBA ? 255 : v);
                        }
                    }
                const auto expected = zelref::GaussianBlur(src.get(), n);
                zeltest::ForEachKernelAndCut([&](const std::string& how) {
                    ASSERT_EQ(Filtered(src.get(), zelGaussianBlur, n), expected)
                        << zeltest::CaseName(type, 1500, 40, 4, false) << (clipped ? " clipped" : " panels")
                        << " size " << n << how;
                });
            }
}

// Clipped highlights: 255 everywhere but for lone pixels one or two below,
// spaced wider than any window. A window holding one of them in its corner is
// the nearest to a flat one at 255; in windows of 16 and more the estimate can
// leave it undecided with the result 254 like the flat ones around it, and
// only the flat ones may take the flat result.
TEST(GaussianBlur, HighlightsWithLoneDarkerPixelsMatchLiteralReference) {
    for (uint16_t type : {PX_GREY, PX_RGBA})
        for (int n = 2; n <= 25; ++n) {
            Bitmap src = zeltest::RandomBitmap(type, 331, 2 * n + 9, static_cast<uint32_t>(n), 4, false);
            for (int y = 0; y < src->Height; ++y)
                for (int x = 0; x < src->Width; ++x)
                    for (int c = 0; c < src->BytesPerPixel; ++c) {
                        const bool lone = y == n + 3 && x % 29 == 7;
                        zeltest::PixelAt(src.get(), x, y)[c] = static_cast<uint8_t>(lone ? 253 + (x / 29) % 2 : 255);
                    }
            const auto expected = zelref::GaussianBlur(src.get(), n);
            zeltest::ForEachKernelAndCut([&](const std::string& how) {
                ASSERT_EQ(Filtered(src.get(), zelGaussianBlur, n), expected)
                    << zeltest::CaseName(type, 331, 2 * n + 9, 4, false) << " size " << n << how;
            });
        }
}

// Four-byte pixels with one channel at one level everywhere (opaque alpha,
// or any other channel at levels whose flat result drops by one) and
// random bytes in the others: every window of that channel is flat.
TEST(GaussianBlur, AConstantChannelMatchesLiteralReference) {
    const int levels[] = {255, 0, 1, 77, 128, 201, 254};
    for (uint16_t type : {PX_RGBA, PX_ARGB, PX_BGRA})
        for (int n : {3, 6, 25})
            for (size_t l = 0; l < std::size(levels); ++l) {
                const int channel = static_cast<int>(l % 4);
                Bitmap src = zeltest::RandomBitmap(type, 301, 7, static_cast<uint32_t>(n * 11 + l), 4, false);
                for (int y = 0; y < src->Height; ++y)
                    for (int x = 0; x < src->Width; ++x)
                        zeltest::PixelAt(src.get(), x, y)[channel] = static_cast<uint8_t>(levels[l]);
                const auto expected = zelref::GaussianBlur(src.get(), n);
                zeltest::ForEachKernelAndCut([&](const std::string& how) {
                    ASSERT_EQ(Filtered(src.get(), zelGaussianBlur, n), expected)
                        << zeltest::CaseName(type, 301, 7, 4, false) << " size " << n << " channel " << channel
                        << " level " << levels[l] << how;
                });
            }
}

TEST(GaussianBlur, FlatAreasKeepTheirLevelOrLoseOne) {
    for (int n : {2, 3, 7, 24, 25}) {
        for (int level : {0, 1, 128, 254, 255}) {
            Bitmap src = zeltest::MakeBitmap(PX_GREY, 30, 30, 4);
            std::memset(src->Data, level, static_cast<size_t>(src->BytesPerLine) * src->Height);
            const auto out = Filtered(src.get(), zelGaussianBlur, n);
            const auto expected = zelref::GaussianBlur(src.get(), n);
            ASSERT_EQ(out, expected) << "size " << n << " level " << level;
            EXPECT_TRUE(out[0] == level || out[0] == level - 1) << "size " << n << " level " << level;
            if (level == 0) {
                EXPECT_EQ(out[0], 0);
            }
        }
    }
}

// The mask of the drop shadow is blurred in place through the internal routine.
TEST(GaussianBlur, InPlaceOnAWorkBitmapAsTheDropShadowUsesIt) {
    Bitmap mask = zeltest::MakeBitmap(PX_GREY, 64, 64, 4);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            *zeltest::PixelAt(mask.get(), x, y) = (x < 4 || x > 59 || y < 4 || y > 59) ? 255 : 0;
    const auto expected = zelref::GaussianBlur(mask.get(), 7);
    WorkBitmap W;
    zel::ToWorkBitmap(&W, mask.get());
    ASSERT_EQ(zel::GaussianBlurAlgorithm(&W, nullptr, nullptr, 7), ZEL_OK);
    zel::ToBitmapRecord(mask.get(), &W);
    EXPECT_EQ(zeltest::PixelBytes(mask.get()), expected);
}

// The kernel's weights as documented: for size 3 the sides weigh about 0.5403
// and the corners 0.2919 of the centre; for size 2 the kernel reaches up and
// left only.
TEST(GaussianBlur, KernelShape) {
    Bitmap centre = zeltest::MakeBitmap(PX_GREY, 3, 3, 1);
    *zeltest::PixelAt(centre.get(), 1, 1) = 255;
    const auto out = Filtered(centre.get(), zelGaussianBlur, 3);
    const double W = 1 + 4 * 0.5403 + 4 * 0.2919;
    EXPECT_EQ(out[4], static_cast<int>(255 / W));
    EXPECT_EQ(out[1], static_cast<int>(255 * 0.5403 / W));
    EXPECT_EQ(out[0], static_cast<int>(255 * 0.2919 / W));

    // Size 2 at (x, y) reads (x - 1, y - 1) .. (x, y): a bright pixel at (1, 1)
    // shows at (1, 1), (2, 1), (1, 2), (2, 2) and nowhere up or left of it.
    Bitmap spot = zeltest::MakeBitmap(PX_GREY, 4, 4, 1);
    *zeltest::PixelAt(spot.get(), 1, 1) = 255;
    const auto two = Filtered(spot.get(), zelGaussianBlur, 2);
    const double W2 = 1 + 2 * 0.2502 + 0.0626;
    EXPECT_EQ(two[1 * 4 + 1], static_cast<int>(255 / W2));
    EXPECT_EQ(two[1 * 4 + 2], static_cast<int>(255 * 0.2502 / W2));
    EXPECT_EQ(two[2 * 4 + 2], static_cast<int>(255 * 0.0626 / W2));
    EXPECT_EQ(two[0 * 4 + 1], 0);
    EXPECT_EQ(two[1 * 4 + 0], 0);
}

// A 3 x 3 grey bitmap with centre p and every other pixel q: the centre's
// neighbours are all q.
Bitmap CentreOf(int p, int q) {
    Bitmap b = zeltest::MakeBitmap(PX_GREY, 3, 3, 1);
    std::memset(b->Data, q, 9);
    *zeltest::PixelAt(b.get(), 1, 1) = static_cast<uint8_t>(p);
    return b;
}

TEST(Smoothing, PinnedValues) {
    struct Case {
        const char* what;
        Exported op;
        int parameter, centre, neighbours, expected;
    };
    const Case cases[] = {
        {"soften 100", zelSoften, 100, 0, 255, 247},     // (100 x 2040) / 825
        {"blur 100", zelBlur, 100, 255, 0, 5},           // (25 x 255) / 1225
        {"sharpen 50", zelSharpen, 50, 100, 50, 150},    // (100 x 100 - 2500) / 50
        {"sharpen 100 up", zelSharpen, 100, 100, 98, 200},
        {"sharpen 100 down", zelSharpen, 100, 100, 102, 0},
        {"sharpen 0", zelSharpen, 0, 13, 250, 13},
    };
    for (const Case& c : cases) {
        Bitmap b = CentreOf(c.centre, c.neighbours);
        EXPECT_EQ(Filtered(b.get(), c.op, c.parameter)[4], c.expected) << c.what;
    }

    // Average of size 2 is the truncated mean of (x-1, y-1) .. (x, y).
    Bitmap a = zeltest::MakeBitmap(PX_GREY, 2, 2, 1);
    *zeltest::PixelAt(a.get(), 1, 1) = 3;
    const auto avg = Filtered(a.get(), zelAverage, 2);
    EXPECT_EQ(avg[3], 0);  // (0 + 0 + 0 + 3) / 4
    *zeltest::PixelAt(a.get(), 0, 0) = 5;
    EXPECT_EQ(Filtered(a.get(), zelAverage, 2)[3], 2);  // (5 + 0 + 0 + 3) / 4
}

TEST(Smoothing, FlatBitmapUnderAverageAndSharpen) {
    Bitmap src = zeltest::MakeBitmap(PX_BGR, 17, 9, 4, true);
    std::memset(src->Data, 91, static_cast<size_t>(src->BytesPerLine) * src->Height);
    const auto flat = zeltest::PixelBytes(src.get());
    for (int n = 2; n <= 15; ++n) EXPECT_EQ(Filtered(src.get(), zelAverage, n), flat) << "size " << n;
    for (int p : {0, 50}) EXPECT_EQ(Filtered(src.get(), zelSharpen, p), flat) << "sharpen " << p;
    // At 100 the pixel is pushed by the whole difference to its neighbours'
    // mean: a flat area has none, and 100 P - 100 P is 0.
    const auto full = Filtered(src.get(), zelSharpen, 100);
    EXPECT_EQ(full, std::vector<uint8_t>(full.size(), 0));
}

// Sizes outside the window ranges give 16. Percentages outside 0 .. 100 would
// make the centre weight negative, soften's divisor 0 at 126 and sharpen's
// divisor negative: they give 16 as well. Nothing is changed or made, and a
// PX_BINARY source is refused with 17 before the parameter is looked at.
TEST(Smoothing, ParametersOutsideTheirRangeAreRefused) {
    struct Case {
        const char* name;
        Exported op;
        std::vector<int> refused, accepted;
    };
    const Case cases[] = {
        {"Average", zelAverage, {-1, 0, 1, 16, 1000}, {2, 15}},
        {"GaussianBlur", zelGaussianBlur, {-5, 0, 1, 26, 625}, {2, 25}},
        {"Soften", zelSoften, {-1, 101, 126, 100000, INT32_MIN}, {0, 100}},
        {"Blur", zelBlur, {-1, 101, 126, INT32_MAX}, {0, 100}},
        {"Sharpen", zelSharpen, {-1, 101, 200, INT32_MIN}, {0, 100}},
    };
    for (const Case& c : cases) {
        for (int p : c.refused) {
            Bitmap src = zeltest::RandomBitmap(PX_RGBA, 6, 5, 8);
            const auto before = zeltest::RawBytes(src.get());
            uint8_t* data = src->Data;
            EXPECT_EQ(c.op(src.get(), nullptr, p), ZEL_ERR_PARAMETER) << c.name << " " << p;
            BitmapRecord* dst = src.get() + 1;
            EXPECT_EQ(c.op(src.get(), &dst, p), ZEL_ERR_PARAMETER) << c.name << " " << p;
            EXPECT_EQ(dst, nullptr);
            EXPECT_EQ(src->Data, data);
            EXPECT_EQ(zeltest::RawBytes(src.get()), before);
            Bitmap binary = zeltest::RandomBitmap(PX_BINARY, 6, 5, 8);
            EXPECT_EQ(c.op(binary.get(), nullptr, p), ZEL_ERR_PIXEL_TYPE) << c.name << " " << p;
        }
        for (int p : c.accepted) {
            Bitmap src = zeltest::RandomBitmap(PX_RGBA, 6, 5, 8);
            EXPECT_EQ(c.op(src.get(), nullptr, p), ZEL_OK) << c.name << " " << p;
        }
    }
}

}  // namespace
