// SPDX-License-Identifier: MIT
// Helpers of the drawing tests: pen bytes as the base library chooses them,
// and comparison of a drawn bitmap against a picture drawn by hand.
#pragma once

#include <algorithm>
#include <cstring>
#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "draw/pen.h"
#include "support/bitmaps.h"

namespace drawtest {

using zeltest::Bitmap;

inline const ColorRecord kRed{255, 0, 0, 255};
inline const ColorRecord kBlue{0, 0, 255, 128};
inline const ColorRecord kWhite{255, 255, 255, 255};

// The pen bytes the base library gives `color` on bitmap b.
inline std::vector<uint8_t> PenBytes(const BitmapRecord* b, const ColorRecord& color) {
    uint8_t buffer[16] = {};
    EXPECT_EQ(zelGetColorArray(b, &color, buffer), 0);
    return std::vector<uint8_t>(buffer, buffer + b->BytesPerPixel);
}

// The first byte of displayed pixel (x, y) (y from the top as displayed).
// The pen of a colour on a bitmap, as the literal reference walks take it.
inline zel::draw::Pen ReferencePen(const BitmapRecord* b, const ColorRecord& color) {
    zel::draw::Pen pen{};
    const std::vector<uint8_t> bytes = PenBytes(b, color);
    std::copy(bytes.begin(), bytes.end(), pen.bytes);
    pen.size = b->BytesPerPixel;
    return pen;
}

// Random canvases for comparisons with a literal walk: every byte pixel type,
// sizes 1x1, 9x6 and 23x31, both origins, 40 rounds each with row alignment 1
// and 4 in turn. check(lib, ref, rng, round, name) draws on the two equal
// copies, one through the library and one through the reference, and compares.
template <typename Check>
void ForRandomCanvases(uint32_t seed, Check&& check) {
    std::mt19937 rng(seed);
    struct Size {
        int32_t w, h;
    };
    for (uint16_t type : zeltest::kBytePixelTypes)
        for (const Size s : {Size{1, 1}, Size{9, 6}, Size{23, 31}})
            for (bool bottomUp : {false, true})
                for (int round = 0; round < 40; ++round) {
                    const uint16_t align = round % 2 ? 4 : 1;
                    Bitmap lib = zeltest::RandomBitmap(type, s.w, s.h, rng(), align, bottomUp);
                    Bitmap ref = zeltest::Clone(lib.get());
                    check(lib.get(), ref.get(), rng, round, zeltest::CaseName(type, s.w, s.h, align, bottomUp));
                    if (::testing::Test::HasFatalFailure()) return;  // the first differing case is enough
                }
}

inline const uint8_t* Displayed(const BitmapRecord* b, int32_t x, int32_t y) {
    const int32_t stored = (b->Origin & ZEL_ORIGIN_BOTTOM_UP) ? b->Height - 1 - y : y;
    return zeltest::PixelAt(b, x, stored);
}

// A picture: one string per displayed row, one character per pixel. '.' means
// "as before the drawing"; '#' the first colour, '+' the second.
using Picture = std::vector<std::string>;

// Checks `after` against `before` and the picture: pixels marked with a colour
// hold that colour's pen bytes, all others (and every padding byte) are as in
// `before`.
inline ::testing::AssertionResult MatchesPicture(const BitmapRecord* before, const BitmapRecord* after,
                                                 const Picture& picture, const ColorRecord& first,
                                                 const ColorRecord& second = kBlue) {
    if (after == nullptr) return ::testing::AssertionFailure() << "no bitmap";
    if (static_cast<int32_t>(picture.size()) != after->Height)
        return ::testing::AssertionFailure() << "picture has " << picture.size() << " rows, bitmap " << after->Height;
    const std::vector<uint8_t> pen1 = PenBytes(after, first), pen2 = PenBytes(after, second);
    const size_t bpp = after->BytesPerPixel;
    std::ostringstream diff;
    int differences = 0;
    for (int32_t y = 0; y < after->Height; ++y) {
        if (static_cast<int32_t>(picture[y].size()) != after->Width)
            return ::testing::AssertionFailure() << "picture row " << y << " has the wrong width";
        for (int32_t x = 0; x < after->Width; ++x) {
            const char c = picture[y][x];
            const uint8_t* want = c == '#' ? pen1.data() : c == '+' ? pen2.data() : Displayed(before, x, y);
            if (std::memcmp(Displayed(after, x, y), want, bpp) != 0 && differences++ < 8)
                diff << " (" << x << "," << y << ") expected '" << c << "'";
        }
    }
    // Row padding is never written.
    const size_t rowBytes = static_cast<size_t>(after->Width) * bpp;
    for (int32_t y = 0; y < after->Height; ++y) {
        const uint8_t* a = after->Data + static_cast<size_t>(y) * after->BytesPerLine;
        const uint8_t* b = before->Data + static_cast<size_t>(y) * before->BytesPerLine;
        if (std::memcmp(a + rowBytes, b + rowBytes, after->BytesPerLine - rowBytes) != 0 && differences++ < 8)
            diff << " padding of stored row " << y;
    }
    if (differences == 0) return ::testing::AssertionSuccess();
    std::ostringstream drawn;
    for (int32_t y = 0; y < after->Height; ++y) {
        drawn << "\n  ";
        for (int32_t x = 0; x < after->Width; ++x) {
            const uint8_t* p = Displayed(after, x, y);
            drawn << (std::memcmp(p, pen2.data(), bpp) == 0   ? '+'
                      : std::memcmp(p, pen1.data(), bpp) == 0 ? '#'
                      : std::memcmp(p, Displayed(before, x, y), bpp) == 0 ? '.'
                                                                          : '?');
        }
    }
    return ::testing::AssertionFailure() << differences << " pixels differ:" << diff.str() << "\ndrawn:" << drawn.str();
}

// A w x h picture with the given pixels marked '#'.
inline Picture Points(int32_t w, int32_t h, const std::vector<std::pair<int32_t, int32_t>>& points) {
    Picture p(static_cast<size_t>(h), std::string(static_cast<size_t>(w), '.'));
    for (const auto& [x, y] : points) p[y][x] = '#';
    return p;
}

// A drawing call: (bitmap, destination or null) -> result code.
using Draw = std::function<uint16_t(BitmapRecord*, BitmapRecord**)>;

// Draws on every byte pixel type, both origins, with and without row padding,
// in place and into a destination, each time on random pixels, and compares
// with the picture. With a destination the source must stay unchanged.
inline ::testing::AssertionResult DrawsPicture(const Draw& draw, const Picture& picture,
                                               const ColorRecord& first = kRed,
                                               const ColorRecord& second = kBlue) {
    const int32_t w = static_cast<int32_t>(picture[0].size()), h = static_cast<int32_t>(picture.size());
    uint32_t seed = 1;
    for (uint16_t type : zeltest::kBytePixelTypes)
        for (bool bottomUp : {false, true})
            for (uint16_t align : {1, 4})
                for (bool intoDestination : {false, true}) {
                    const std::string where = zeltest::CaseName(type, w, h, align, bottomUp) +
                                              (intoDestination ? " into a destination" : " in place");
                    Bitmap src = zeltest::RandomBitmap(type, w, h, seed++, align, bottomUp);
                    Bitmap before = zeltest::Clone(src.get());
                    BitmapRecord* dst = nullptr;
                    const uint16_t code = draw(src.get(), intoDestination ? &dst : nullptr);
                    Bitmap owned(dst);
                    if (code != 0) return ::testing::AssertionFailure() << where << ": result code " << code;
                    const BitmapRecord* drawn = src.get();
                    if (intoDestination) {
                        if (dst == nullptr || dst == src.get())
                            return ::testing::AssertionFailure() << where << ": no separate destination";
                        if (zeltest::RawBytes(src.get()) != zeltest::RawBytes(before.get()))
                            return ::testing::AssertionFailure() << where << ": the source changed";
                        drawn = dst;
                    }
                    ::testing::AssertionResult r = MatchesPicture(before.get(), drawn, picture, first, second);
                    if (!r) return ::testing::AssertionFailure() << where << ": " << r.message();
                }
    return ::testing::AssertionSuccess();
}

}  // namespace drawtest
