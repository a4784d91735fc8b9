// SPDX-License-Identifier: MIT
// Text drawing and measuring with a pinned font (DejaVu Sans).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#ifndef _WIN32
#include "platform/posix/text_render.h"  // the FreeType renderer's own helpers
#endif
#include "support/bitmaps.h"

namespace {

using zeltest::Bitmap;
using zeltest::MakeBitmap;

const char* const kFont = "DejaVu Sans";

// Where GDI is the renderer (Windows, and Wine's GDI in the test runs), the
// glyph decisions are its own: a cell height may come out a pixel off the
// request (GDI rounds to the face's metrics), proof quality follows the
// system's font smoothing, and an empty string's height is GDI's. The
// FreeType renderer of the Linux build gives the exact cell height, renders
// proof quality without blending and measures an empty string as one cell.
#ifdef _WIN32
constexpr bool kFreeTypeRenderer = false;
constexpr int kCellHeightSlack = 1;
#else
constexpr bool kFreeTypeRenderer = true;
constexpr int kCellHeightSlack = 0;
#endif
const ColorRecord kRed = {255, 0, 0, 255};

struct Box {
    int32_t left = INT32_MAX, top = INT32_MAX, right = -1, bottom = -1;  // inclusive
    int64_t pixels = 0;
    bool Empty() const { return pixels == 0; }
    int32_t Width() const { return right - left + 1; }
    int32_t Height() const { return bottom - top + 1; }
};

// The displayed box of the pixels whose bytes differ between a and b.
Box ChangedBox(const BitmapRecord* a, const BitmapRecord* b) {
    Box box;
    for (int32_t row = 0; row < a->Height; ++row) {
        const int32_t y = (a->Origin & ZEL_ORIGIN_BOTTOM_UP) ? a->Height - 1 - row : row;
        for (int32_t x = 0; x < a->Width; ++x) {
            if (std::memcmp(zeltest::PixelAt(a, x, row), zeltest::PixelAt(b, x, row), a->BytesPerPixel) == 0)
                continue;
            ++box.pixels;
            box.left = std::min(box.left, x);
            box.right = std::max(box.right, x);
            box.top = std::min(box.top, y);
            box.bottom = std::max(box.bottom, y);
        }
    }
    return box;
}

struct TextArgs {
    std::string text = "Hg";
    int32_t x = 10, y = 10, height = 32, orientation = 0;
    int32_t italic = 0, bold = 0, strikeOut = 0, underline = 0, antiAlias = 0;
    ColorRecord color = kRed;
};

uint16_t Draw(BitmapRecord* b, const TextArgs& a) {
    return zelAddText(b, a.text.c_str(), kFont, a.x, a.y, a.height, a.orientation, a.italic, a.bold, a.strikeOut,
                      a.underline, a.antiAlias, &a.color);
}

// Draws on a copy of a white RGB canvas and returns the box of what changed.
Box DrawnBox(const TextArgs& a, int32_t w = 200, int32_t h = 200, bool bottomUp = false) {
    Bitmap canvas = MakeBitmap(PX_RGB, w, h, 4, bottomUp);
    std::memset(canvas->Data, 255, static_cast<size_t>(canvas->BytesPerLine) * h);
    Bitmap before = zeltest::Clone(canvas.get());
    EXPECT_EQ(Draw(canvas.get(), a), 0);
    return ChangedBox(before.get(), canvas.get());
}

std::vector<ZELWCHAR> Utf16(const std::u16string& s) {
    std::vector<ZELWCHAR> out(s.begin(), s.end());
    out.push_back(0);
    return out;
}

TEST(Text, EmptyStringDrawsNothingAndMeasuresZeroWidth) {
    TextArgs a;
    a.text = "";
    EXPECT_TRUE(DrawnBox(a).Empty());
    int32_t w = -1, h = -1;
    ASSERT_EQ(zelGetTextExtent("", kFont, 32, 0, 0, 0, 0, 0, 0, &w, &h), 0);
    EXPECT_EQ(w, 0);
    if (kFreeTypeRenderer) {
        EXPECT_EQ(h, 32);  // a positive height is the cell height
    }
}

TEST(Text, DrawsAtTheSameDisplayedPlaceOnBothOrigins) {
    TextArgs a;
    const Box top = DrawnBox(a, 160, 90, false);
    const Box bottom = DrawnBox(a, 160, 90, true);
    ASSERT_FALSE(top.Empty());
    EXPECT_EQ(top.left, bottom.left);
    EXPECT_EQ(top.top, bottom.top);
    EXPECT_EQ(top.right, bottom.right);
    EXPECT_EQ(top.bottom, bottom.bottom);
    EXPECT_EQ(top.pixels, bottom.pixels);
    // The string hangs from its top-left corner.
    EXPECT_GE(top.left, a.x);
    EXPECT_GE(top.top, a.y);
    EXPECT_LE(top.bottom, a.y + a.height);
}

TEST(Text, MeasuringAgreesWithTheDrawnBox) {
    for (const char* s : {"Hello", "Wide WWW", "i"}) {
        TextArgs a;
        a.text = s;
        a.x = 5;
        a.y = 5;
        int32_t w = 0, h = 0;
        ASSERT_EQ(zelGetTextExtent(s, kFont, a.height, 0, 0, 0, 0, 0, 0, &w, &h), 0);
        const Box box = DrawnBox(a, 400, 80);
        SCOPED_TRACE(s);
        EXPECT_NEAR(h, a.height, kCellHeightSlack);
        // Ink lies within the advance box, give or take a pixel of side bearing.
        EXPECT_GE(box.left, a.x - 1);
        EXPECT_LE(box.right, a.x + w);
        EXPECT_GE(box.Width(), w - 2 * (a.height / 4));
    }
}

TEST(Text, NegativeHeightIsTheCharacterHeight) {
    int32_t wCell = 0, hCell = 0, wEm = 0, hEm = 0;
    ASSERT_EQ(zelGetTextExtent("Hello", kFont, 40, 0, 0, 0, 0, 0, 0, &wCell, &hCell), 0);
    ASSERT_EQ(zelGetTextExtent("Hello", kFont, -40, 0, 0, 0, 0, 0, 0, &wEm, &hEm), 0);
    EXPECT_EQ(hCell, 40);
    // An em of 40 pixels makes a taller cell than a cell of 40 pixels.
    EXPECT_GT(hEm, 40);
    EXPECT_GT(wEm, wCell);
}

TEST(Text, BoldIsWiderAndUnderlineAddsPixelsBelowTheBaseline) {
    int32_t regular = 0, bold = 0, h = 0;
    ASSERT_EQ(zelGetTextExtent("Hello", kFont, 32, 0, 0, 0, 0, 0, 0, &regular, &h), 0);
    ASSERT_EQ(zelGetTextExtent("Hello", kFont, 32, 0, 0, 1, 0, 0, 0, &bold, &h), 0);
    EXPECT_GT(bold, regular);

    TextArgs a;
    a.text = "Hmm";  // no descenders: everything below the baseline is the underline
    const Box plain = DrawnBox(a);
    a.underline = 1;
    const Box underlined = DrawnBox(a);
    EXPECT_GT(underlined.bottom, plain.bottom);
    EXPECT_GT(underlined.pixels, plain.pixels);
    a.underline = 0;
    a.strikeOut = 1;
    const Box struck = DrawnBox(a);
    EXPECT_GT(struck.pixels, plain.pixels);
    EXPECT_EQ(struck.bottom, plain.bottom);  // the strike-out runs through the letters
}

// How far the top of a tall vertical stroke ("l") leans right of its bottom,
// per row: the mean column of the inked pixels of the stroke's top quarter
// minus that of its bottom quarter, over the rows between the two quarters'
// middles (the tangent of the slant; faces draw "l" at different sizes).
double Lean(const char* font, int32_t italic, int32_t bold) {
    const int32_t w = 200, h = 200;
    Bitmap canvas = MakeBitmap(PX_RGB, w, h, 4, false);
    std::memset(canvas->Data, 255, static_cast<size_t>(canvas->BytesPerLine) * h);
    Bitmap before = zeltest::Clone(canvas.get());
    EXPECT_EQ(zelAddText(canvas.get(), "l", font, 60, 10, 120, 0, italic, bold, 0, 0, 0, &kRed), 0);
    const Box box = ChangedBox(before.get(), canvas.get());
    if (box.Empty() || box.Height() < 8) return 0;
    auto meanColumn = [&](int32_t top, int32_t bottom) {
        double sum = 0, count = 0;
        for (int32_t y = top; y <= bottom; ++y)
            for (int32_t x = 0; x < w; ++x)
                if (std::memcmp(zeltest::PixelAt(canvas.get(), x, y), zeltest::PixelAt(before.get(), x, y), 3) != 0)
                    sum += x, ++count;
        return count > 0 ? sum / count : 0.0;
    };
    const int32_t quarter = box.Height() / 4;
    return (meanColumn(box.top, box.top + quarter) - meanColumn(box.bottom - quarter, box.bottom)) /
           (box.bottom - box.top - quarter);
}

// Italic text leans: through the family's own italic or oblique face where it
// has one (DejaVu Sans Oblique, Bold Oblique), and through the upright face
// slanted by about 12 degrees where it has none (DejaVu Math TeX Gyre), as the
// Windows text engine synthesises it. Upright text stands straight.
TEST(Text, ItalicLeansWithTheFamilysOwnFaceOrASlantedUprightOne) {
    if (!kFreeTypeRenderer) GTEST_SKIP() << "the slant is the system text engine's";
    struct Case {
        const char* font;
        int32_t italic, bold;
        bool leans;
    } cases[] = {
        {"DejaVu Sans", 0, 0, false},
        {"DejaVu Sans", 1, 0, true},            // DejaVu Sans Oblique
        {"DejaVu Sans", 1, 1, true},            // DejaVu Sans Bold Oblique
        {"DejaVu Math TeX Gyre", 0, 0, false},
        {"DejaVu Math TeX Gyre", 1, 0, true},   // no italic face: slanted
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.font) + (c.italic ? " italic" : "") + (c.bold ? " bold" : ""));
        const double lean = Lean(c.font, c.italic, c.bold);
        // tan(12 degrees) is 0.21.
        if (c.leans) EXPECT_GT(lean, 0.12);
        else EXPECT_LT(std::abs(lean), 0.03);
    }
}

// Bold on a family without a bold face is the regular face emboldened.
TEST(Text, BoldWithoutABoldFaceIsEmboldened) {
    if (!kFreeTypeRenderer) GTEST_SKIP() << "the emboldening is the system text engine's";
    int64_t pixels[2] = {0, 0};
    for (int32_t bold = 0; bold < 2; ++bold) {
        Bitmap canvas = MakeBitmap(PX_RGB, 200, 80, 4, false);
        std::memset(canvas->Data, 255, static_cast<size_t>(canvas->BytesPerLine) * 80);
        Bitmap before = zeltest::Clone(canvas.get());
        ASSERT_EQ(zelAddText(canvas.get(), "Hello", "DejaVu Math TeX Gyre", 5, 5, 40, 0, 0, bold, 0, 0, 0, &kRed), 0);
        pixels[bold] = ChangedBox(before.get(), canvas.get()).pixels;
    }
    EXPECT_GT(pixels[1], pixels[0] * 11 / 10);
}

TEST(Text, OnlyTheLowByteOfAFlagCounts) {
    TextArgs a;
    const Box plain = DrawnBox(a);
    a.underline = 256;
    a.bold = 512;
    const Box off = DrawnBox(a);
    EXPECT_EQ(plain.pixels, off.pixels);
    EXPECT_EQ(plain.bottom, off.bottom);
}

TEST(Text, OrientationNinetyRunsUpwards) {
    TextArgs a;
    a.text = "Hello";
    a.x = 60;
    a.y = 150;
    a.orientation = 90;
    const Box box = DrawnBox(a);
    ASSERT_FALSE(box.Empty());
    EXPECT_GT(box.Height(), box.Width());  // a column, not a row
    EXPECT_LE(box.bottom, a.y + 1);        // it rises from the anchor
    EXPECT_GE(box.left, a.x - 1);          // the letters' tops point left, their feet right of x
    EXPECT_LE(box.right, a.x + a.height + 1);
}

TEST(Text, ColourTakesOnlyTheLowBytesAndProofQualityDoesNotBlend) {
    Bitmap canvas = MakeBitmap(PX_RGB, 120, 60, 4);
    TextArgs a;
    a.color = {0x1FF, 0x100, 0x0200, 0};  // red 0xFF, green 0, blue 0
    ASSERT_EQ(Draw(canvas.get(), a), 0);
    int64_t red = 0;
    for (int32_t y = 0; y < canvas->Height; ++y)
        for (int32_t x = 0; x < canvas->Width; ++x) {
            const uint8_t* p = zeltest::PixelAt(canvas.get(), x, y);
            const bool black = p[0] == 0 && p[1] == 0 && p[2] == 0;
            const bool isRed = p[0] == 0xFF && p[1] == 0 && p[2] == 0;
            if (kFreeTypeRenderer) {
                ASSERT_TRUE(black || isRed) << x << "," << y;
            } else {
                ASSERT_TRUE(p[1] == 0 && p[2] == 0) << x << "," << y << ": only red may be blended in";
            }
            red += isRed;
        }
    EXPECT_GT(red, 50);
}

TEST(Text, AntialiasingBlendsTheEdges) {
    Bitmap canvas = MakeBitmap(PX_RGB, 120, 60, 4);
    TextArgs a;
    a.antiAlias = 1;
    ASSERT_EQ(Draw(canvas.get(), a), 0);
    int64_t partial = 0;
    for (int32_t y = 0; y < canvas->Height; ++y)
        for (int32_t x = 0; x < canvas->Width; ++x) {
            const uint8_t r = zeltest::PixelAt(canvas.get(), x, y)[0];
            partial += r > 0 && r < 255;
        }
    EXPECT_GT(partial, 10);
}

TEST(Text, IndexedBitmapsGetOnlyTheNearestColourMapIndex) {
    Bitmap canvas = MakeBitmap(PX_INDEXED, 120, 60, 4);
    // Entry 7 is the nearest to the text colour (250, 10, 10); the pixels start at 0.
    std::memset(canvas->ColorMap, 0, 768);
    for (int i = 0; i < 256; ++i) canvas->ColorMap[i] = canvas->ColorMap[256 + i] = canvas->ColorMap[512 + i] = 128;
    canvas->ColorMap[0] = canvas->ColorMap[256] = canvas->ColorMap[512] = 0;
    canvas->ColorMap[7] = 240, canvas->ColorMap[256 + 7] = 0, canvas->ColorMap[512 + 7] = 0;
    canvas->ColorCount = 256;
    std::memset(canvas->Data, 0, static_cast<size_t>(canvas->BytesPerLine) * canvas->Height);
    TextArgs a;
    a.color = {250, 10, 10, 0};
    a.antiAlias = 1;  // even anti-aliased text never blends on a colour table
    ASSERT_EQ(Draw(canvas.get(), a), 0);
    int64_t drawn = 0;
    for (int32_t y = 0; y < canvas->Height; ++y)
        for (int32_t x = 0; x < canvas->Width; ++x) {
            const uint8_t v = *zeltest::PixelAt(canvas.get(), x, y);
            ASSERT_TRUE(v == 0 || v == 7) << int(v);
            drawn += v == 7;
        }
    EXPECT_GT(drawn, 50);
}

TEST(Text, AddTextMakesTheTextOpaqueInTheAlphaPlaneAndAddTextWDoesNot) {
    for (uint16_t type : {PX_RGBA, PX_BGRA, PX_ARGB, PX_ABGR}) {
        SCOPED_TRACE(zeltest::PixelTypeName(type));
        const int alpha = (type == PX_RGBA || type == PX_BGRA) ? 3 : 0;
        Bitmap narrow = MakeBitmap(type, 120, 60, 4);  // alpha 0 everywhere
        Bitmap wide = MakeBitmap(type, 120, 60, 4);
        TextArgs a;
        a.antiAlias = 1;
        ASSERT_EQ(Draw(narrow.get(), a), 0);
        const auto text = Utf16(u"Hg"), font = Utf16(u"DejaVu Sans");
        ASSERT_EQ(zelAddTextW(wide.get(), text.data(), font.data(), a.x, a.y, a.height, 0, 0, 0, 0, 0, 1, &a.color), 0);
        int64_t opaque = 0, partial = 0, wideAlpha = 0;
        for (int32_t y = 0; y < 60; ++y)
            for (int32_t x = 0; x < 120; ++x) {
                const uint8_t v = zeltest::PixelAt(narrow.get(), x, y)[alpha];
                opaque += v == 255;
                partial += v > 0 && v < 255;
                wideAlpha += zeltest::PixelAt(wide.get(), x, y)[alpha] != 0;
                // The colour channels of both agree: only the alpha step differs.
                for (int k = 0; k < 4; ++k) {
                    if (k == alpha) continue;
                    ASSERT_EQ(zeltest::PixelAt(narrow.get(), x, y)[k], zeltest::PixelAt(wide.get(), x, y)[k]);
                }
            }
        EXPECT_GT(opaque, 50);
        EXPECT_GT(partial, 5);
        EXPECT_EQ(wideAlpha, 0);  // the section's copy back keeps the old alpha
    }
}

TEST(Text, NarrowTextIsLatin1AndWideTextJoinsSurrogatePairs) {
    Bitmap narrow = MakeBitmap(PX_RGB, 120, 60, 4);
    Bitmap wide = MakeBitmap(PX_RGB, 120, 60, 4);
    ASSERT_EQ(zelAddText(narrow.get(), "\xE9t\xE9", kFont, 5, 5, 30, 0, 0, 0, 0, 0, 0, &kRed), 0);
    const auto text = Utf16(u"\u00E9t\u00E9"), font = Utf16(u"DejaVu Sans");
    ASSERT_EQ(zelAddTextW(wide.get(), text.data(), font.data(), 5, 5, 30, 0, 0, 0, 0, 0, 0, &kRed), 0);
    EXPECT_TRUE(zeltest::SameImage(narrow.get(), wide.get()));

#ifndef _WIN32
    zel::platform::TextRun run;
    const ZELWCHAR units[] = {0xD835, 0xDC00, 0xD800, 'a', 0xDC00};
    run.wide = units;
    run.length = 5;
    EXPECT_EQ(zel::platform::DecodeRun(run), std::u32string({U'\U0001D400', 0xFFFD, U'a', 0xFFFD}));
#endif
}

TEST(Text, LongFaceNamesAreCutAndUnknownFacesFallBack) {
    int32_t w1 = 0, h1 = 0, w2 = 0, h2 = 0;
    const std::string longName(300, 'x');
    ASSERT_EQ(zelGetTextExtent("Hello", longName.c_str(), 32, 0, 0, 0, 0, 0, 0, &w1, &h1), 0);
    ASSERT_EQ(zelGetTextExtent("Hello", "No Such Face", 32, 0, 0, 0, 0, 0, 0, &w2, &h2), 0);
    EXPECT_GT(w1, 0);
    EXPECT_EQ(w1, w2);
    EXPECT_NEAR(h1, 32, kCellHeightSlack);
#ifndef _WIN32
    // The face name is read up to 31 characters.
    zel::platform::FontDescription f;
    std::memcpy(f.faceName, "DejaVu Sans Mono", 16);
    EXPECT_EQ(zel::platform::FaceNameUtf8(f), "DejaVu Sans Mono");
#endif
}

TEST(Text, RefusesWhatCannotBeUsed) {
    Bitmap canvas = MakeBitmap(PX_RGB, 40, 40, 4);
    EXPECT_EQ(zelAddText(nullptr, "a", kFont, 0, 0, 20, 0, 0, 0, 0, 0, 0, &kRed), ZEL_ERR_UNUSABLE);
    EXPECT_EQ(zelAddText(canvas.get(), nullptr, kFont, 0, 0, 20, 0, 0, 0, 0, 0, 0, &kRed), ZEL_ERR_UNUSABLE);
    EXPECT_EQ(zelAddText(canvas.get(), "a", kFont, 0, 0, 20, 0, 0, 0, 0, 0, 0, nullptr), ZEL_ERR_UNUSABLE);
    int32_t w, h;
    EXPECT_EQ(zelGetTextExtent("a", kFont, 20, 0, 0, 0, 0, 0, 0, nullptr, &h), ZEL_ERR_UNUSABLE);
    EXPECT_EQ(zelGetTextExtent(nullptr, kFont, 20, 0, 0, 0, 0, 0, 0, &w, &h), ZEL_ERR_UNUSABLE);

    Bitmap deep(zelAllockBitmapEx(PX_RGB, 20, 20, 4, 16));
    ASSERT_TRUE(deep);
    const auto before = zeltest::RawBytes(deep.get());
    EXPECT_EQ(zelAddText(deep.get(), "a", kFont, 0, 0, 20, 0, 0, 0, 0, 0, 0, &kRed), ZEL_ERR_UNUSABLE);
    EXPECT_EQ(zeltest::RawBytes(deep.get()), before);
}

TEST(Text, HostileSizesAndAnglesStayBounded) {
    TextArgs a;
    for (int32_t height : {INT32_MIN, INT32_MAX, 0, 1, -1}) {
        a.height = height;
        Bitmap canvas = MakeBitmap(PX_RGB, 50, 50, 4);
        EXPECT_EQ(Draw(canvas.get(), a), 0) << height;
    }
    a.height = 20;
    for (int32_t angle : {INT32_MIN, INT32_MAX, -90, 450}) {
        a.orientation = angle;
        Bitmap canvas = MakeBitmap(PX_RGB, 50, 50, 4);
        EXPECT_EQ(Draw(canvas.get(), a), 0) << angle;
    }
    a.orientation = 0;
    a.x = INT32_MAX - 5;
    a.y = INT32_MIN + 5;
    EXPECT_TRUE(DrawnBox(a, 50, 50).Empty());
}

TEST(Text, AllocationFailuresLeaveTheBitmapUnchangedOrDrawn) {
    Bitmap reference = MakeBitmap(PX_RGBA, 60, 40, 4);
    TextArgs a;
    ASSERT_EQ(Draw(reference.get(), a), 0);
    for (int64_t n = 1;; ++n) {
        Bitmap canvas = MakeBitmap(PX_RGBA, 60, 40, 4);
        const auto before = zeltest::RawBytes(canvas.get());
        zelTestFailAllocation(n);
        const uint16_t code = Draw(canvas.get(), a);
        const int64_t counted = zelTestAllocationCount();
        zelTestFailAllocation(0);
        if (code != 0) {
            EXPECT_EQ(code, ZEL_ERR_MEMORY) << n;
            EXPECT_EQ(zeltest::RawBytes(canvas.get()), before) << n;
        } else if (counted < n) {
            EXPECT_TRUE(zeltest::SameImage(canvas.get(), reference.get()));
            break;
        }
        ASSERT_LT(n, 10000);
    }
}

}  // namespace
