// SPDX-License-Identifier: MIT
// Files the library itself never writes, made here with libpng and libjpeg:
// interlaced PNG, packed palettes and greys, grey with alpha, 16-bit grey with
// alpha, and CMYK/YCCK JPEG; and libpng's default encoding as the yardstick
// of the library's own PNG files.
#include <cstdio>
// jpeglib.h needs size_t and FILE declared first.
#include <jpeglib.h>
#include <png.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "base_test_util.h"

using basetest::TempPath;
using zeltest::Bitmap;

namespace {

// Writes a PNG whose rows are already packed in the file's layout.
void WritePng(const TempPath& path, int width, int height, int depth, int colorType, bool interlaced,
              const std::vector<std::vector<uint8_t>>& rows, const std::vector<png_color>& palette = {},
              const std::vector<uint8_t>& alpha = {}) {
    FILE* f = std::fopen(path.c_str(), "wb");
    // A fatal assertion returns from this helper only, which is why it has to be void; the calling
    // test carries on and then fails when it loads the file.
    ASSERT_NE(f, nullptr);
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_set_IHDR(png, info, width, height, depth, colorType, interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (!palette.empty()) png_set_PLTE(png, info, palette.data(), static_cast<int>(palette.size()));
    // One alpha byte per palette entry, starting at entry 0. Entries past the end of the list are
    // opaque.
    if (!alpha.empty()) png_set_tRNS(png, info, alpha.data(), static_cast<int>(alpha.size()), nullptr);
    png_init_io(png, f);
    // These point into the caller's rows, which must stay alive until the write is done. The cast
    // is there because libpng takes non-const row pointers.
    std::vector<png_bytep> pointers;
    for (const auto& r : rows) pointers.push_back(const_cast<png_bytep>(r.data()));
    png_set_rows(png, info, pointers.data());
    // The identity transform writes the rows as given, so callers pack small samples themselves,
    // leftmost pixel in the high bits, and supply 16-bit samples high byte first.
    png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
    png_destroy_write_struct(&png, &info);
    std::fclose(f);
}

// Loads with null parameters, which leaves the pixel type to the file. The check is non-fatal
// because the function returns a value, so tests assert on the returned handle before using it.
Bitmap Load(const TempPath& path, LoadInfo* info = nullptr) {
    BitmapRecord* b = nullptr;
    EXPECT_EQ(zelLoadBitmap(path.c_str(), &b, nullptr, info), 0);
    return Bitmap(b);
}

TEST(PngFixtures, InterlacedRgbLoadsLikeItsPixels) {
    // At 11 x 9 the picture is larger than the 8 x 8 cell of Adam7 in both directions, so the
    // interlace pattern repeats and is cut off at the edges.
    std::vector<std::vector<uint8_t>> rows(9, std::vector<uint8_t>(3 * 11));
    for (int y = 0; y < 9; ++y)
        for (int i = 0; i < 33; ++i) rows[y][i] = static_cast<uint8_t>(y * 31 + i * 7);
    TempPath path("interlaced.png");
    WritePng(path, 11, 9, 8, PNG_COLOR_TYPE_RGB, true, rows);
    Bitmap b = Load(path);
    ASSERT_TRUE(b);
    EXPECT_EQ(b->PixelType, PX_RGB);
    for (int y = 0; y < 9; ++y) EXPECT_EQ(basetest::DisplayRow(b.get(), y), rows[y]) << y;
}

TEST(PngFixtures, PackedPaletteWithTransparencyAndPackedGrey) {
    // 4-bit palette: pixels 0..9 of one row, two per byte.
    std::vector<png_color> palette;
    // Entry 9 becomes red 180, green 246 and blue 7, the values looked up in the three planes of
    // the map below.
    for (int i = 0; i < 10; ++i) palette.push_back({static_cast<png_byte>(i * 20), static_cast<png_byte>(255 - i), 7});
    std::vector<std::vector<uint8_t>> rows = {{0x01, 0x23, 0x45, 0x67, 0x89}};
    TempPath path("palette4.png");
    // Five alpha values for ten entries: 2 is half transparent, 3 and 4 fully, and 5 to 9 are
    // opaque by omission.
    WritePng(path, 10, 1, 4, PNG_COLOR_TYPE_PALETTE, false, rows, palette, {255, 255, 128, 0, 0});
    LoadInfo info;
    Bitmap b = Load(path, &info);
    ASSERT_TRUE(b);
    EXPECT_EQ(b->PixelType, PX_INDEXED);
    EXPECT_EQ(b->ColorCount, 10);
    EXPECT_EQ(b->TransparentColorIndex, 3);  // the first fully transparent entry
    // The info describes the file's depth, while the bitmap itself is unpacked to one byte per
    // pixel.
    EXPECT_EQ(info.BitsPerComponent, 4);
    for (int x = 0; x < 10; ++x) EXPECT_EQ(b->Data[x], x);
    EXPECT_EQ(b->ColorMap[9], 180);
    EXPECT_EQ(b->ColorMap[256 + 9], 246);
    EXPECT_EQ(b->ColorMap[512 + 9], 7);

    // 2-bit grey scales its four levels to 0, 85, 170, 255.
    rows = {{0x1B}};  // levels 0, 1, 2, 3
    // Reuses the path, as opening for writing replaces the earlier file. The byte 0x1B is 00 01 10
    // 11 in binary, and each level is multiplied by 85.
    WritePng(path, 4, 1, 2, PNG_COLOR_TYPE_GRAY, false, rows);
    Bitmap g = Load(path);
    ASSERT_TRUE(g);
    EXPECT_EQ(g->PixelType, PX_GREY);
    EXPECT_EQ(g->ColorCount, 256);
    const uint8_t levels[4] = {0, 85, 170, 255};
    EXPECT_EQ(std::memcmp(g->Data, levels, 4), 0);
}

TEST(PngFixtures, OneBitPaletteKeepsItsTwoColours) {
    // Two colours that are not black and white, the first one the brighter:
    // a palette image of those two entries, so the picture keeps its look and
    // a tone operation on the map keeps its polarity.
    const std::vector<png_color> palette = {{230, 220, 40}, {10, 20, 120}};
    // The second byte of a row carries three pixels in its high bits: 0x40 is 010 followed by five
    // unused bits.
    const std::vector<std::vector<uint8_t>> rows = {{0xA5, 0x40}, {0x0F, 0xC0}};  // 11 pixels a row
    TempPath path("palette1.png");
    WritePng(path, 11, 2, 1, PNG_COLOR_TYPE_PALETTE, false, rows, palette);
    Bitmap b = Load(path);
    ASSERT_TRUE(b);
    EXPECT_EQ(b->PixelType, PX_INDEXED);
    EXPECT_EQ(b->ColorCount, 2);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(b->ColorMap[i], palette[i].red);
        EXPECT_EQ(b->ColorMap[256 + i], palette[i].green);
        EXPECT_EQ(b->ColorMap[512 + i], palette[i].blue);
    }
    // Loads the same file a second time with RGB forced, so the expanded colours can be compared
    // with the indices pixel by pixel.
    LoadParameters asRgb;
    std::memset(&asRgb, 0, sizeof asRgb);
    asRgb.PixelType = PX_RGB;
    BitmapRecord* raw = nullptr;
    ASSERT_EQ(zelLoadBitmap(path.c_str(), &raw, &asRgb, nullptr), 0);
    Bitmap rgb(raw);
    for (int y = 0; y < 2; ++y) {
        const std::vector<uint8_t> indices = basetest::DisplayRow(b.get(), y), shown = basetest::DisplayRow(rgb.get(), y);
        for (int x = 0; x < 11; ++x) {
            // The highest bit is the leftmost pixel. For x = 9 in the first row, byte 1 is 0x40
            // and the shift is 7 - 1 = 6, which gives 1.
            const int bit = (rows[y][x / 8] >> (7 - x % 8)) & 1;
            EXPECT_EQ(indices[x], bit) << x << "," << y;
            const uint8_t want[3] = {palette[bit].red, palette[bit].green, palette[bit].blue};
            EXPECT_EQ(std::memcmp(&shown[3 * x], want, 3), 0) << x << "," << y;
        }
    }
    // Saved again it shows the same.
    TempPath again("palette1_again.png");
    ASSERT_EQ(zelSaveBitmap(again.c_str(), b.get(), ZELBASE_FORMAT_PNG, 0), 0);
    Bitmap c = Load(again);
    ASSERT_TRUE(c);
    EXPECT_TRUE(zeltest::SameImage(b.get(), c.get()));
}

TEST(PngFixtures, GreyWithAlphaBecomesRgba) {
    std::vector<std::vector<uint8_t>> rows = {{10, 200, 90, 0}};
    TempPath path("grey_alpha.png");
    WritePng(path, 2, 1, 8, PNG_COLOR_TYPE_GRAY_ALPHA, false, rows);
    LoadInfo info;
    Bitmap b = Load(path, &info);
    ASSERT_TRUE(b);
    EXPECT_EQ(b->PixelType, PX_RGBA);
    // Counts the channels in the file, grey and alpha, not the four of the loaded bitmap.
    EXPECT_EQ(info.Components, 2);
    const uint8_t want[8] = {10, 10, 10, 200, 90, 90, 90, 0};
    EXPECT_EQ(std::memcmp(b->Data, want, 8), 0);
    // 16 bits: samples kept in native order.
    rows = {{0x12, 0x34, 0xFF, 0xFE}};
    // The bytes are high byte first, as PNG stores them, so grey is 0x1234 and alpha 0xFFFE.
    WritePng(path, 1, 1, 16, PNG_COLOR_TYPE_GRAY_ALPHA, false, rows);
    Bitmap w = Load(path);
    ASSERT_TRUE(w);
    EXPECT_EQ(w->BitsPerComponent, 16);
    uint16_t s[4];
    // Copied into 16-bit integers so that the comparison holds on either byte order.
    std::memcpy(s, w->Data, 8);
    EXPECT_EQ(s[0], 0x1234);
    EXPECT_EQ(s[1], 0x1234);
    EXPECT_EQ(s[2], 0x1234);
    EXPECT_EQ(s[3], 0xFFFE);
}

// Pictures of 640 x 520 (so two sample bands of the encoder's trial, the
// second one short), as display rows in the file's layout.
enum class Content { Screenshot, Noise };

// Builds one of two contrasting contents, flat areas with sharp repeating strokes or a smooth
// field with noise, as tightly packed 8-bit rows.
std::vector<std::vector<uint8_t>> Picture(Content content, int components) {
    const int width = 640, height = 520;
    std::vector<std::vector<uint8_t>> rows(height, std::vector<uint8_t>(static_cast<size_t>(width) * components));
    // A fixed seed makes the noise the same on each call.
    std::mt19937 rng(4242);
    std::normal_distribution<float> noise(0.0f, 4.0f);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < components; ++c) {
                int v;
                if (content == Content::Screenshot) {
                    // Flat panels, a title bar gradient and rows of text-like strokes.
                    v = y < 30 ? 60 + y : x < 120 ? 40 + 6 * c : 246 + c;
                    // Text lines are 14 rows high and repeat every 24, built from blocks 3 pixels
                    // wide and 2 high. At (120, 41) the sum is 40 * 7 + 20 * 13 = 540, and 540 %
                    // 11 = 1 is below 4, so the pixel is inked.
                    const bool text = y > 40 && (y - 40) % 24 < 14 && ((x / 3 * 7 + y / 2 * 13) % 11) < 4;
                    // Light strokes on the dark side panel and dark ones on the bright page.
                    if (text) v = x < 120 ? 200 : 30;
                } else {
                    // A smooth field under independent sensor noise.
                    v = static_cast<int>(110 + 60 * std::sin(0.01f * x + c) * std::cos(0.013f * y) + noise(rng));
                    // The field itself stays within 50 to 170, but the noise has no bound, and a
                    // value outside 0 to 255 would wrap in the cast below.
                    v = v < 0 ? 0 : v > 255 ? 255 : v;
                }
                rows[y][static_cast<size_t>(x) * components + c] = static_cast<uint8_t>(v);
            }
    return rows;
}

// Saves each picture twice to compare the bytes, measures the result against libpng's file of the
// same rows, and then loads it back to prove that the small size cost no pixels.
TEST(PngWriting, DefaultIsDeterministicAndNoBiggerThanLibpngDefaults) {
    struct Case {
        const char* what;
        Content content;
        uint16_t type;
        int components, colorType;
        bool bottomUp;
    } cases[] = {{"screenshot rgb", Content::Screenshot, PX_RGB, 3, PNG_COLOR_TYPE_RGB, false},
                 {"noise rgb", Content::Noise, PX_RGB, 3, PNG_COLOR_TYPE_RGB, true},
                 {"screenshot grey", Content::Screenshot, PX_GREY, 1, PNG_COLOR_TYPE_GRAY, true},
                 {"noise grey", Content::Noise, PX_GREY, 1, PNG_COLOR_TYPE_GRAY, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto rows = Picture(c.content, c.components);
        const int32_t width = static_cast<int32_t>(rows[0].size()) / c.components, height = static_cast<int32_t>(rows.size());
        Bitmap b(zelAllockBitmap(c.type, width, height, 4, nullptr));
        ASSERT_TRUE(b);
        if (c.bottomUp) b->Origin = ZEL_ORIGIN_BOTTOM_UP;
        for (int32_t y = 0; y < height; ++y) {
            // In a bottom-up bitmap display row 0 is the last one stored, here row 519. Without
            // the flip the bitmap would show the picture upside down and the comparisons with rows
            // would fail.
            const int32_t stored = c.bottomUp ? height - 1 - y : y;
            std::memcpy(b->Data + static_cast<size_t>(stored) * b->BytesPerLine, rows[y].data(), rows[y].size());
        }
        std::vector<uint8_t> first, second;
        for (std::vector<uint8_t>* out : {&first, &second}) {
            void* bytes = nullptr;
            size_t size = 0;
            ASSERT_EQ(zelSaveBitmapToMemory(b.get(), ZELBASE_FORMAT_PNG, 0, &bytes, &size), 0);
            out->assign(static_cast<uint8_t*>(bytes), static_cast<uint8_t*>(bytes) + size);
            zelMemoryFree(bytes);
        }
        EXPECT_EQ(first, second) << "the same bitmap must give the same file";
        TempPath path("yardstick.png");
        // WritePng sets no compression level or filter choice, so this is the size libpng reaches
        // with its defaults.
        WritePng(path, width, height, 8, c.colorType, false, rows);
        // The yardstick has to be read here, since the same path is overwritten with the library's
        // own file next.
        EXPECT_LE(first.size(), basetest::ReadFile(path.str()).size());
        // And the file holds the pixels.
        basetest::WriteFile(path.str(), first);
        Bitmap back = Load(path);
        ASSERT_TRUE(back);
        ASSERT_EQ(back->PixelType, c.type);
        for (int32_t y = 0; y < height; ++y) ASSERT_EQ(basetest::DisplayRow(back.get(), y), rows[y]) << "row " << y;
    }
}

// Writes four-channel pixels, either as CMYK or converted by libjpeg to YCCK, depending on stored.
void WriteCmykJpeg(const TempPath& path, J_COLOR_SPACE stored, const std::vector<uint8_t>& pixels, int width, int height) {
    FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    jpeg_compress_struct c;
    jpeg_error_mgr err;
    // The error manager must be in place before the compressor is created, because creation can
    // already report errors.
    c.err = jpeg_std_error(&err);
    jpeg_create_compress(&c);
    jpeg_stdio_dest(&c, f);
    c.image_width = width;
    c.image_height = height;
    c.input_components = 4;
    c.in_color_space = JCS_CMYK;
    // The defaults are derived from in_color_space, so that is set first. The stored colour space
    // and the quality come afterwards, as this call would overwrite them.
    jpeg_set_defaults(&c);
    jpeg_set_colorspace(&c, stored);
    jpeg_set_quality(&c, 100, TRUE);
    jpeg_start_compress(&c, TRUE);
    for (int y = 0; y < height; ++y) {
        JSAMPROW row = const_cast<JSAMPROW>(pixels.data() + static_cast<size_t>(y) * width * 4);
        jpeg_write_scanlines(&c, &row, 1);
    }
    jpeg_finish_compress(&c);
    jpeg_destroy_compress(&c);
    std::fclose(f);
}

TEST(JpegFixtures, CmykAndYcckConvertToRgb) {
    // Flat 16x16 areas of one ink value each (so compression keeps them), stored
    // the Adobe way (inverted: 255 = no ink); libjpeg writes the Adobe marker.
    struct Ink {
        uint8_t c, m, y, k;
    } inks[] = {{255, 255, 255, 255}, {0, 255, 255, 255}, {255, 128, 255, 200}};
    for (J_COLOR_SPACE stored : {JCS_CMYK, JCS_YCCK})
        for (const Ink& ink : inks) {
            std::vector<uint8_t> pixels;
            for (int i = 0; i < 16 * 16; ++i) pixels.insert(pixels.end(), {ink.c, ink.m, ink.y, ink.k});
            TempPath path("cmyk.jpg");
            WriteCmykJpeg(path, stored, pixels, 16, 16);
            LoadInfo info;
            Bitmap b = Load(path, &info);
            ASSERT_TRUE(b);
            EXPECT_EQ(b->PixelType, PX_RGB);
            EXPECT_EQ(info.Components, 4);
            // With inverted inks the product of ink and black is the light that remains. The third
            // ink gives 255 * 200 / 255 = 200 for red and blue, and 128 * 200 / 255 = 100 for
            // green.
            const int want[3] = {ink.c * ink.k / 255, ink.m * ink.k / 255, ink.y * ink.k / 255};
            // Reads the pixel at column 8 of row 8, with rows of 16 * 3 = 48 bytes, so it starts
            // at byte 408. The tolerance of 3 absorbs the rounding of the lossy coding and the
            // colour conversion.
            for (int k = 0; k < 3; ++k) EXPECT_NEAR(b->Data[8 * 3 * 16 + 8 * 3 + k], want[k], 3) << k;
        }
}

}  // namespace
