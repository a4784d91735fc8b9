// SPDX-License-Identifier: MIT
// Loading and saving PNG and JPEG files: round trips, natural types, load
// parameters, damaged files and oversized headers.
#include <cmath>
#include <cstring>

#include "base_test_util.h"

using basetest::TempPath;
using zeltest::Bitmap;

namespace {

// Loads a file and passes ownership to the returned handle, which is empty on failure, so callers
// test the handle before using it. The result code is optional and is stored before the branch, so
// it can be read after a failure too.
Bitmap Load(const TempPath& path, LoadParameters* params = nullptr, LoadInfo* info = nullptr, uint16_t* code = nullptr) {
    // Starts as a non-null dummy that is never dereferenced. The loader has to overwrite it with
    // null on failure, which a null start value could not show.
    BitmapRecord* b = reinterpret_cast<BitmapRecord*>(1);
    const uint16_t c = zelLoadBitmap(path.c_str(), &b, params, info);
    if (code) *code = c;
    if (c != 0) {
        EXPECT_EQ(b, nullptr) << "a failed load must not hand out a bitmap";
        return Bitmap();
    }
    return Bitmap(b);
}

// For tests that care only about the code: a picture that does load is freed at once, so loops
// over hundreds of damaged files do not pile up bitmaps. The final check only compares the pointer
// value.
uint16_t LoadCode(const std::string& path) {
    BitmapRecord* b = nullptr;
    const uint16_t code = zelLoadBitmap(path.c_str(), &b, nullptr, nullptr);
    zelFreeBitmap(b);
    if (code != 0) { EXPECT_EQ(b, nullptr); }
    return code;
}

// Compares by displayed rows, so two bitmaps may differ in origin and padding and still match. The
// sizes are asserted first, because the row loop takes its limit from a alone. A failed ASSERT
// leaves this helper, not the test that called it.
void ExpectSameDisplay(const BitmapRecord* a, const BitmapRecord* b) {
    ASSERT_EQ(a->Width, b->Width);
    ASSERT_EQ(a->Height, b->Height);
    for (int32_t y = 0; y < a->Height; ++y) ASSERT_EQ(basetest::DisplayRow(a, y), basetest::DisplayRow(b, y)) << "row " << y;
}

LoadParameters Params(uint16_t type, bool bottomUp, uint32_t align) {
    LoadParameters p;
    // Fields not set below stay zero. A PixelType of 0 asks for no particular type, so the loader
    // keeps the file's natural one.
    std::memset(&p, 0, sizeof p);
    p.PixelType = type;
    p.Origin = bottomUp ? ZEL_ORIGIN_BOTTOM_UP : 0;
    p.RowAlignment = align;
    return p;
}

TEST(PngRoundTrip, EveryTypeOriginAndAlignmentIsExact) {
    // 6 rows are written as they are; 517 rows go through the encoder's trial
    // of sample bands (the last band short).
    for (uint16_t type : zeltest::kAllPixelTypes)
        for (int32_t height : {6, 517})
            for (bool bottomUp : {false, true})
                for (uint16_t align : {1, 4}) {
                    SCOPED_TRACE(zeltest::CaseName(type, 13, height, align, bottomUp));
                    // Width 13 gives awkward rows: a binary row ends with 3 unused bits, and an
                    // RGB row of 39 bytes is padded to 40 at alignment 4. Adding the type to the
                    // seed gives each type different content.
                    Bitmap b = zeltest::RandomBitmap(type, 13, height, 17 + type, align, bottomUp);
                    if (type == PX_INDEXED) b->TransparentColorIndex = 7;
                    TempPath path("round.png");
                    ASSERT_EQ(zelSaveBitmap(path.c_str(), b.get(), ZELBASE_FORMAT_PNG, 0), 0);
                    // Natural load: top-down, unpadded.
                    Bitmap n = Load(path);
                    ASSERT_TRUE(n);
                    EXPECT_EQ(n->Origin, 0);
                    // Types that the file stores in another form, such as PX_BGR, which comes back
                    // as PX_RGB, cannot be compared byte for byte here. The load with parameters
                    // below covers them.
                    if (n->PixelType == type) { ExpectSameDisplay(b.get(), n.get()); }
                    // Load as the same type, origin and alignment: the same bitmap.
                    LoadParameters p = Params(type, bottomUp, align);
                    // The origin and alignment are asked for explicitly, since a load without
                    // parameters would give top-down, unpadded rows and the layout checks below
                    // would fail.
                    Bitmap l = Load(path, &p);
                    ASSERT_TRUE(l);
                    EXPECT_TRUE(zeltest::SameImage(b.get(), l.get()));
                    EXPECT_EQ(l->Origin, b->Origin);
                    EXPECT_EQ(l->BytesPerLine, b->BytesPerLine);
                    if (type == PX_INDEXED) { EXPECT_EQ(l->TransparentColorIndex, 7); }
                }
}

TEST(PngLoad, NaturalTypesAndInfo) {
    // Each row pairs the type saved with the type a load without parameters gives back, and with
    // the component count and depth the file reports. The orders of PX_BGR, PX_ABGR and PX_BGRA
    // are not kept: they return as PX_RGB or PX_RGBA.
    struct Case {
        uint16_t saved, loaded;
        int components, bits;
    } cases[] = {{PX_BINARY, PX_BINARY, 1, 1}, {PX_GREY, PX_GREY, 1, 8}, {PX_INDEXED, PX_INDEXED, 1, 8},
                 {PX_RGB, PX_RGB, 3, 8},       {PX_BGR, PX_RGB, 3, 8},    {PX_ABGR, PX_RGBA, 4, 8},
                 {PX_BGRA, PX_RGBA, 4, 8}};
    for (const Case& c : cases) {
        Bitmap b = zeltest::RandomBitmap(c.saved, 9, 4, 3);
        TempPath path("natural.png");
        ASSERT_EQ(zelSaveBitmap(path.c_str(), b.get(), ZELBASE_FORMAT_PNG, 0), 0);
        LoadInfo info;
        // A nonzero fill makes a field the loader forgets to write show up as a wrong value
        // instead of a plausible zero.
        std::memset(&info, 0x55, sizeof info);
        Bitmap l = Load(path, nullptr, &info);
        ASSERT_TRUE(l);
        EXPECT_EQ(l->PixelType, c.loaded);
        // -1 means that no colour index is transparent, which applies here because no transparent
        // index was set before saving.
        EXPECT_EQ(l->TransparentColorIndex, -1);
        EXPECT_EQ(info.FileFormat, ZELBASE_FORMAT_PNG);
        EXPECT_EQ(info.Width, 9);
        EXPECT_EQ(info.Height, 4);
        EXPECT_EQ(info.Components, c.components);
        EXPECT_EQ(info.BitsPerComponent, c.bits);
    }
}

TEST(PngRoundTrip, SixteenBitSamples) {
    for (uint16_t type : {PX_GREY, PX_RGB, PX_RGBA, PX_BGRA}) {
        SCOPED_TRACE(zeltest::PixelTypeName(type));
        Bitmap b(zelAllockBitmapEx(type, 5, 3, 4, 16));
        ASSERT_TRUE(b);
        zeltest::FillRandom(b.get(), 5);
        TempPath path("wide.png");
        ASSERT_EQ(zelSaveBitmap(path.c_str(), b.get(), ZELBASE_FORMAT_PNG, 0), 0);
        // Type 0 leaves the samples at 16 bits. Only the alignment is asked for, and it equals
        // that of the saved bitmap.
        LoadParameters p = Params(0, false, 4);
        LoadInfo info;
        Bitmap l = Load(path, &p, &info);
        ASSERT_TRUE(l);
        EXPECT_EQ(info.BitsPerComponent, 16);
        EXPECT_EQ(l->BitsPerComponent, 16);
        // PX_BGRA is left out because its natural load comes back in R G B A order, so its bytes
        // would differ although the picture is the same.
        if (type != PX_BGRA) {
            EXPECT_EQ(l->PixelType, type);
            EXPECT_EQ(zeltest::PixelBytes(l.get()), zeltest::PixelBytes(b.get()));
        }
        // A requested type forces 8 bits per component: the high-order byte, rounded.
        p.PixelType = PX_RGB;
        Bitmap e = Load(path, &p);
        ASSERT_TRUE(e);
        EXPECT_EQ(e->BitsPerComponent, 8);
        EXPECT_EQ(e->BytesPerPixel, 3);
    }
}

TEST(PngLoad, ParametersConvertToEveryType) {
    // One row of known colours saved as RGB.
    Bitmap b(zelAllockBitmap(PX_RGB, 4, 1, 1, nullptr));
    // Black, white and two mixed colours whose luminances, 88 and 164, fall on either side of the
    // binary threshold of 128.
    const uint8_t colours[12] = {0, 0, 0, 255, 255, 255, 200, 30, 90, 20, 250, 100};
    std::memcpy(b->Data, colours, 12);
    TempPath path("colours.png");
    ASSERT_EQ(zelSaveBitmap(path.c_str(), b.get(), ZELBASE_FORMAT_PNG, 0), 0);
    for (uint16_t type : zeltest::kAllPixelTypes) {
        SCOPED_TRACE(zeltest::PixelTypeName(type));
        LoadParameters p = Params(type, false, 8);
        Bitmap l = Load(path, &p);
        ASSERT_TRUE(l);
        EXPECT_EQ(l->PixelType, type);
        // Rounds the used bytes up to a multiple of 8. Four binary pixels fit in 1 byte and give
        // 8, four grey pixels give 8, and four RGB pixels take 12 bytes and give 16.
        EXPECT_EQ(l->BytesPerLine, 8 * (((type == PX_BINARY ? 1 : 4 * l->BytesPerPixel) + 7) / 8));
        EXPECT_EQ(l->RowAlignment, 8);
        for (int x = 0; x < 4; ++x) {
            const int r = colours[3 * x], g = colours[3 * x + 1], bl = colours[3 * x + 2];
            const int lum = (299 * r + 587 * g + 114 * bl + 500) / 1000;
            const uint8_t* px = l->Data + x * l->BytesPerPixel;
            switch (type) {
                case PX_BINARY: EXPECT_EQ(zofGetBitAtBuffer(l->Data, x), lum >= 128 ? 1 : 0) << x; break;
                case PX_GREY: EXPECT_EQ(px[0], lum) << x; break;
                case PX_INDEXED: {
                    // The fixed 3-3-2 palette: the entry is the nearest level per channel.
                    const int want = (((r * 7 + 127) / 255) << 5) | (((g * 7 + 127) / 255) << 2) | ((bl * 3 + 127) / 255);
                    EXPECT_EQ(px[0], want) << x;
                    // The index holds red in the top three bits, green in the next three and blue
                    // in the last two. For 200, 30, 90 the levels are 5, 1 and 1, so the index is
                    // 160 + 4 + 1 = 165, and its map entry must have red 5 * 255 / 7 = 182 and
                    // blue 85.
                    EXPECT_EQ(l->ColorMap[want], ((want >> 5) & 7) * 255 / 7);
                    EXPECT_EQ(l->ColorMap[512 + want], (want & 3) * 255 / 3);
                    break;
                }
                default: {
                    // A one-pixel bitmap of the wanted type lets zelGetColorArray supply the
                    // expected byte order, so the offsets need not be repeated here. The alpha is
                    // 255 because the file was saved without alpha and must load as opaque.
                    Bitmap probe(zelAllockBitmap(type, 1, 1, 1, nullptr));
                    const ColorRecord c{static_cast<uint16_t>(r), static_cast<uint16_t>(g), static_cast<uint16_t>(bl), 255};
                    uint8_t want[4];
                    ASSERT_EQ(zelGetColorArray(probe.get(), &c, want), 0);
                    EXPECT_EQ(std::memcmp(px, want, l->BytesPerPixel), 0) << x;
                }
            }
        }
    }
    // 3 is not a pixel type the loader can convert to. The file itself is good, so the code must
    // be the one for conversion, not one for file data.
    LoadParameters bad = Params(3, false, 1);
    uint16_t code;
    EXPECT_FALSE(Load(path, &bad, nullptr, &code));
    EXPECT_EQ(code, ZELBASE_ERR_CONVERSION);
}

TEST(PngLoad, BottomUpStoresTheTopRowLast) {
    Bitmap b = zeltest::RandomBitmap(PX_RGB, 3, 4, 9);
    TempPath path("rows.png");
    ASSERT_EQ(zelSaveBitmap(path.c_str(), b.get(), ZELBASE_FORMAT_PNG, 0), 0);
    LoadParameters p = Params(0, true, 4);
    Bitmap l = Load(path, &p);
    ASSERT_TRUE(l);
    EXPECT_EQ(l->Origin, ZEL_ORIGIN_BOTTOM_UP);
    EXPECT_EQ(l->BytesPerLine, 12);
    // Saved rows are 9 bytes without padding, loaded rows 12 with padding, so only 9 bytes are
    // compared. Row 0 must sit at offset 36, the last row in memory, and row 3 at offset 0.
    for (int y = 0; y < 4; ++y)
        EXPECT_EQ(std::memcmp(l->Data + (3 - y) * 12, b->Data + y * 9, 9), 0) << y;
}

TEST(Load, RowPaddingOfLoadedBitmapsIsZero) {
    for (int format : {ZELBASE_FORMAT_PNG, ZELBASE_FORMAT_JPEG})
        for (uint16_t type : {PX_GREY, PX_RGB, PX_BINARY}) {
            Bitmap b = zeltest::RandomBitmap(type, 5, 6, 12);
            TempPath path("padding");
            ASSERT_EQ(zelSaveBitmap(path.c_str(), b.get(), format, 90), 0);
            // PNG files are loaded bottom-up and JPEG files top-down, so both row orders have
            // their padding checked.
            LoadParameters p = Params(0, format == ZELBASE_FORMAT_PNG, 16);
            Bitmap l = Load(path, &p);
            ASSERT_TRUE(l);
            // The loaded type decides the used length, since a file need not give back the type
            // that was saved. Five pixels take 1, 5 or 15 bytes, so a 16-byte row has at least one
            // padding byte to check.
            const size_t used = l->PixelType == PX_BINARY ? 1 : 5u * l->BytesPerPixel;
            ASSERT_EQ(l->BytesPerLine, 16);
            for (int y = 0; y < l->Height; ++y)
                for (size_t i = used; i < 16; ++i) ASSERT_EQ(l->Data[y * 16 + i], 0) << y << "," << i;
        }
}

TEST(PngSave, FewGreyLevelsAndInvertedBinaryMap) {
    Bitmap g(zelAllockBitmap(PX_GREY, 3, 1, 1, nullptr));
    g->ColorCount = 16;
    g->Data[0] = 0, g->Data[1] = 1, g->Data[2] = 15;
    TempPath path("levels.png");
    ASSERT_EQ(zelSaveBitmap(path.c_str(), g.get(), ZELBASE_FORMAT_PNG, 0), 0);
    Bitmap l = Load(path);
    ASSERT_TRUE(l);
    // The file brings the grey back with 256 levels, so the 16-level values must have been
    // rescaled on the way: 1 becomes 17 and 15 becomes 255.
    EXPECT_EQ(l->ColorCount, 256);
    EXPECT_EQ(l->Data[1], 17);
    EXPECT_EQ(l->Data[2], 255);
    // A binary bitmap whose map is white then black keeps its look.
    Bitmap bin(zelAllockBitmap(PX_BINARY, 4, 1, 1, nullptr));
    bin->Data[0] = 0x50;  // pixels 1 and 3 set: black with this map
    // Entry 0 becomes white and entry 1 black in each of the three planes, so a set bit now means
    // black.
    for (int k = 0; k < 3; ++k) bin->ColorMap[256 * k] = 255, bin->ColorMap[256 * k + 1] = 0;
    ASSERT_EQ(zelSaveBitmap(path.c_str(), bin.get(), ZELBASE_FORMAT_PNG, 0), 0);
    // Loading as grey compares how the picture looks, not its bits, so it does not matter whether
    // the file keeps the map or inverts the pixels.
    LoadParameters p = Params(PX_GREY, false, 1);
    Bitmap lb = Load(path, &p);
    ASSERT_TRUE(lb);
    const uint8_t want[4] = {255, 0, 255, 0};
    EXPECT_EQ(std::memcmp(lb->Data, want, 4), 0);
}

// Averages the absolute byte difference over the displayed rows. The two bitmaps should have the
// same height, since the loop takes its limit from a; of two rows with different lengths only the
// common part counts.
double MeanDifference(const BitmapRecord* a, const BitmapRecord* b) {
    double sum = 0;
    size_t n = 0;
    for (int32_t y = 0; y < a->Height; ++y) {
        const auto ra = basetest::DisplayRow(a, y), rb = basetest::DisplayRow(b, y);
        for (size_t i = 0; i < ra.size() && i < rb.size(); ++i, ++n) sum += std::abs(ra[i] - rb[i]);
    }
    // With nothing to compare the result is huge, so that a check for a small difference fails
    // instead of passing on empty input.
    return n ? sum / n : 1e9;
}

// A smooth picture JPEG can keep closely.
Bitmap Gradient(uint16_t type, bool bottomUp) {
    Bitmap b = zeltest::MakeBitmap(type, 40, 24, 4, bottomUp);
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 40; ++x) {
            uint8_t* p = zeltest::PixelAt(b.get(), x, y);
            // Values rise gently, by 3 per column and by at most 4 per row in the three colour
            // channels. These peak at 20 + 117 + 92 = 229, so they never wrap from 255 to 0, which
            // would make a hard edge that JPEG blurs.
            for (int k = 0; k < b->BytesPerPixel; ++k) p[k] = static_cast<uint8_t>(20 + x * 3 + y * 2 * k);
        }
    return b;
}

TEST(JpegRoundTrip, CloseForColourAndGreyWithAlphaDropped) {
    struct Case {
        uint16_t saved, loaded;
        bool bottomUp;
    } cases[] = {{PX_RGB, PX_RGB, false}, {PX_BGR, PX_RGB, true}, {PX_GREY, PX_GREY, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(zeltest::PixelTypeName(c.saved));
        Bitmap b = Gradient(c.saved, c.bottomUp);
        TempPath path("photo.jpg");
        ASSERT_EQ(zelSaveBitmap(path.c_str(), b.get(), ZELBASE_FORMAT_JPEG, 95), 0);
        LoadInfo info;
        Bitmap l = Load(path, nullptr, &info);
        ASSERT_TRUE(l);
        EXPECT_EQ(l->PixelType, c.loaded);
        EXPECT_EQ(info.FileFormat, ZELBASE_FORMAT_JPEG);
        EXPECT_EQ(info.Components, c.loaded == PX_GREY ? 1 : 3);
        // Asking for the saved type and origin gives both bitmaps the same channel order, so the
        // difference measures compression loss and not swapped channels.
        LoadParameters p = Params(c.saved, c.bottomUp, 4);
        Bitmap same = Load(path, &p);
        ASSERT_TRUE(same);
        EXPECT_EQ(same->PixelType, c.saved);
        EXPECT_LT(MeanDifference(b.get(), same.get()), 2.5);
    }
    // Alpha is dropped: an RGBA bitmap loads as RGB with its colours.
    Bitmap rgba = Gradient(PX_RGBA, false);
    // The RGBA original has four bytes per pixel and cannot be compared with the loaded RGB
    // picture. Its clone, reduced to RGB, serves as the reference.
    Bitmap rgb = zeltest::Clone(rgba.get());
    ASSERT_EQ(zelChangeColorDepth(rgb.get(), nullptr, ZELBASE_DEPTH_RGB, nullptr), 0);
    TempPath path("alpha.jpg");
    ASSERT_EQ(zelSaveBitmap(path.c_str(), rgba.get(), ZELBASE_FORMAT_JPEG, 95), 0);
    Bitmap l = Load(path);
    ASSERT_TRUE(l);
    EXPECT_EQ(l->PixelType, PX_RGB);
    EXPECT_LT(MeanDifference(rgb.get(), l.get()), 2.5);
}

TEST(Load, RecognisesTheFormatByItsBytesNotItsName) {
    Bitmap b = zeltest::RandomBitmap(PX_RGB, 4, 4, 2);
    // Each name carries the other format's extension, so a loader that went by the name would
    // choose the wrong decoder both times.
    TempPath png("really_png.jpg"), jpg("really_jpeg.png");
    ASSERT_EQ(zelSaveBitmap(png.c_str(), b.get(), ZELBASE_FORMAT_PNG, 0), 0);
    ASSERT_EQ(zelSaveBitmap(jpg.c_str(), b.get(), ZELBASE_FORMAT_JPEG, 80), 0);
    LoadInfo info;
    ASSERT_TRUE(Load(png, nullptr, &info));
    EXPECT_EQ(info.FileFormat, ZELBASE_FORMAT_PNG);
    ASSERT_TRUE(Load(jpg, nullptr, &info));
    EXPECT_EQ(info.FileFormat, ZELBASE_FORMAT_JPEG);
}

// Gives the bytes of a freshly saved file for the tests that damage or patch them. The save is
// checked with EXPECT because an ASSERT cannot be used in a function that returns a value.
std::vector<uint8_t> SavedBytes(uint16_t type, int format) {
    Bitmap b = zeltest::RandomBitmap(type, 23, 17, 4);
    TempPath path("sample");
    EXPECT_EQ(zelSaveBitmap(path.c_str(), b.get(), format, 90), 0);
    return basetest::ReadFile(path.str());
}

TEST(Load, MissingUnknownDamagedAndTruncatedFilesGiveCodes) {
    TempPath path("damaged");
    // Nothing has been written to the path yet, so this is the case of a missing file.
    EXPECT_EQ(LoadCode(path.str()), ZELBASE_ERR_FILE_OPEN);
    BitmapRecord* out = nullptr;
    EXPECT_EQ(zelLoadBitmap(nullptr, &out, nullptr, nullptr), ZELBASE_ERR_PARAMETER);
    EXPECT_EQ(zelLoadBitmap(path.c_str(), nullptr, nullptr, nullptr), ZELBASE_ERR_PARAMETER);
    // An empty file does exist and can be opened, so the code changes from an open failure to an
    // unknown format.
    basetest::WriteFile(path.str(), {});
    EXPECT_EQ(LoadCode(path.str()), ZELBASE_ERR_FILE_FORMAT);
    basetest::WriteFile(path.str(), {'B', 'M', 1, 2, 3, 4, 5, 6, 7, 8});
    EXPECT_EQ(LoadCode(path.str()), ZELBASE_ERR_FILE_DATA) << "a BMP file cut short inside its headers";
    basetest::WriteFile(path.str(), {'G', 'I', 'F', '8', '9', 'a', 1, 2, 3, 4});
    EXPECT_EQ(LoadCode(path.str()), basetest::kExtraFormats ? ZELBASE_ERR_FILE_DATA : ZELBASE_ERR_UNAVAILABLE)
        << "a GIF file cut short inside its headers";
    // A complete 1 x 1 picture in a format the loader does not recognise. It must be reported as
    // unknown, not as damaged.
    basetest::WriteFile(path.str(), {'P', '6', '\n', '1', ' ', '1', '\n', '2', '5', '5', '\n', 0, 0, 0});
    EXPECT_EQ(LoadCode(path.str()), ZELBASE_ERR_FILE_FORMAT);

    for (int format : {ZELBASE_FORMAT_PNG, ZELBASE_FORMAT_JPEG}) {
        SCOPED_TRACE(format == ZELBASE_FORMAT_PNG ? "PNG" : "JPEG");
        const std::vector<uint8_t> good = SavedBytes(PX_RGB, format);
        // Makes sure that the truncation loop gets past 80 bytes and so uses both of its step
        // sizes.
        ASSERT_GT(good.size(), 100u);
        // Every truncation (the signature alone, partial headers, partial data).
        for (size_t n = 3; n < good.size(); n += (n < 80 ? 1 : 7)) {
            basetest::WriteFile(path.str(), std::vector<uint8_t>(good.begin(), good.begin() + n));
            const uint16_t code = LoadCode(path.str());
            // The PNG signature is 8 bytes long, so a shorter piece cannot be recognised and gives
            // the format code. A JPEG is recognised from its first 3 bytes, where the loop starts,
            // so each cut of it counts as damaged data.
            if (format == ZELBASE_FORMAT_PNG && n < 8) EXPECT_EQ(code, ZELBASE_ERR_FILE_FORMAT) << n;
            else EXPECT_EQ(code, ZELBASE_ERR_FILE_DATA) << "truncated to " << n;
        }
        // Damaged bytes after the signature: a code (22), or a picture if the
        // damage hit something harmless, never a crash.
        for (size_t at = 8; at < good.size(); at += 5) {
            // A fresh copy each time, so that exactly one byte differs from the good file.
            std::vector<uint8_t> bad = good;
            // XOR with a nonzero value changes the byte whatever it held before; storing a fixed
            // value might leave it as it was.
            bad[at] ^= 0x5A;
            basetest::WriteFile(path.str(), bad);
            const uint16_t code = LoadCode(path.str());
            EXPECT_TRUE(code == 0 || code == ZELBASE_ERR_FILE_DATA) << "byte " << at << ": " << code;
        }
    }
    // A changed PNG data byte breaks its chunk checksum.
    std::vector<uint8_t> png = SavedBytes(PX_RGB, ZELBASE_FORMAT_PNG);
    // A PNG ends with the 12-byte IEND chunk, and the 4 bytes before that are the previous chunk's
    // checksum. Counting back 20 therefore lands among the last data bytes of that chunk.
    png[png.size() - 20] ^= 1;
    basetest::WriteFile(path.str(), png);
    EXPECT_EQ(LoadCode(path.str()), ZELBASE_ERR_FILE_DATA);
}

// The checksum PNG uses for its chunks, worked out bit by bit without a table. It lets the tests
// below build chunks whose checksums are right, so that a refusal must come from the sizes
// claimed.
uint32_t Crc32(const uint8_t* p, size_t n) {
    uint32_t c = 0xFFFFFFFFu;
    for (size_t i = 0; i < n; ++i) {
        c ^= p[i];
        // 0u - (c & 1) is all ones when the lowest bit is set and zero otherwise, so the constant
        // is mixed in only for a set bit, without a branch.
        for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1)));
    }
    return ~c;
}

void PutBe32(std::vector<uint8_t>& v, uint32_t x) {
    // The highest byte goes first, as PNG requires: 1000000 is 0x000F4240 and is appended as 00 0F
    // 42 40. The shift count is signed so that the loop can end by going below zero.
    for (int s = 24; s >= 0; s -= 8) v.push_back(static_cast<uint8_t>(x >> s));
}

// Appends one PNG chunk: length, four-letter type, data, checksum. The length counts the data
// alone, while the checksum covers type and data. An empty chunk still takes 12 bytes.
void Chunk(std::vector<uint8_t>& out, const char* type, const std::vector<uint8_t>& data) {
    PutBe32(out, static_cast<uint32_t>(data.size()));
    std::vector<uint8_t> body(type, type + 4);
    body.insert(body.end(), data.begin(), data.end());
    out.insert(out.end(), body.begin(), body.end());
    PutBe32(out, Crc32(body.data(), body.size()));
}

TEST(Load, HeadersClaimingHugeImagesAreRefusedAsMemory) {
    TempPath path("bomb");
    // A PNG of 1,000,000 x 1,000,000 RGBA pixels (4 TB) in a few dozen bytes.
    std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<uint8_t> ihdr;
    PutBe32(ihdr, 1000000);
    PutBe32(ihdr, 1000000);
    // Bit depth 8 and colour type 6, which is RGBA, followed by zeros for the compression, filter
    // and interlace methods.
    ihdr.insert(ihdr.end(), {8, 6, 0, 0, 0});
    Chunk(png, "IHDR", ihdr);
    Chunk(png, "IDAT", {});
    Chunk(png, "IEND", {});
    basetest::WriteFile(path.str(), png);
    // The IDAT chunk is empty, so a loader that got as far as decoding would report bad data. The
    // memory code shows that the claimed size was refused first.
    EXPECT_EQ(LoadCode(path.str()), ZELBASE_ERR_MEMORY);
    // 40000 x 40000 grey is 1.6 GB: allowed as such, refused when asked as RGBA.
    png.resize(8);
    // The signature was kept by the resize, but the old header must go, or the new size would be
    // appended behind the first one.
    ihdr.clear();
    PutBe32(ihdr, 40000);
    PutBe32(ihdr, 60000);
    // Colour type 0 is grey, one byte per pixel at depth 8. Width 40000 and height 60000 make 2.4
    // billion pixels, which need 9.6 GB once they are asked for as RGBA.
    ihdr.insert(ihdr.end(), {8, 0, 0, 0, 0});
    Chunk(png, "IHDR", ihdr);
    Chunk(png, "IDAT", {});
    Chunk(png, "IEND", {});
    basetest::WriteFile(path.str(), png);
    LoadParameters p = Params(PX_RGBA, false, 1);
    uint16_t code;
    EXPECT_FALSE(Load(path, &p, nullptr, &code));
    EXPECT_EQ(code, ZELBASE_ERR_MEMORY);

    // A JPEG whose frame header says 65000 x 65000 colour pixels.
    std::vector<uint8_t> jpg = SavedBytes(PX_RGB, ZELBASE_FORMAT_JPEG);
    bool patched = false;
    // Looks for the frame header marker, FF C0 for baseline or FF C2 for progressive, starting
    // after the two-byte start marker. The limit i + 9 keeps the last patched byte, i + 8, inside
    // the file.
    for (size_t i = 2; i + 9 < jpg.size(); ++i)
        if (jpg[i] == 0xFF && (jpg[i + 1] == 0xC0 || jpg[i + 1] == 0xC2)) {
            // After the marker come two length bytes and one precision byte, so the height starts
            // at i + 5 and the width at i + 7, high byte first: 0xFDE8 is 65000.
            jpg[i + 5] = 0xFD, jpg[i + 6] = 0xE8;  // height 65000
            jpg[i + 7] = 0xFD, jpg[i + 8] = 0xE8;  // width 65000
            patched = true;
            break;
        }
    // Without a patched header the file would still be a good picture and the check below would
    // fail for a misleading reason.
    ASSERT_TRUE(patched);
    basetest::WriteFile(path.str(), jpg);
    EXPECT_EQ(LoadCode(path.str()), ZELBASE_ERR_MEMORY);
}

TEST(Save, RefusalsAndUnwritablePlaces) {
    Bitmap b = zeltest::RandomBitmap(PX_RGB, 4, 4, 1);
    TempPath path("refused.png");
    EXPECT_EQ(zelSaveBitmap(path.c_str(), b.get(), 7, 0), ZELBASE_ERR_PARAMETER);
    EXPECT_EQ(zelSaveBitmap(path.c_str(), b.get(), 0, 0), ZELBASE_ERR_PARAMETER);
    // JPEG quality runs from 1 to 100, and 0 and 101 test both edges. PNG saves elsewhere in these
    // tests pass 0 and succeed, so the limit belongs to JPEG.
    EXPECT_EQ(zelSaveBitmap(path.c_str(), b.get(), ZELBASE_FORMAT_JPEG, 0), ZELBASE_ERR_PARAMETER);
    EXPECT_EQ(zelSaveBitmap(path.c_str(), b.get(), ZELBASE_FORMAT_JPEG, 101), ZELBASE_ERR_PARAMETER);
    EXPECT_EQ(zelSaveBitmap(path.c_str(), nullptr, ZELBASE_FORMAT_PNG, 0), ZELBASE_ERR_PARAMETER);
    EXPECT_EQ(zelSaveBitmap(nullptr, b.get(), ZELBASE_FORMAT_PNG, 0), ZELBASE_ERR_PARAMETER);
    // A picture of width 0 has nothing to encode and is refused as a bad argument before any file
    // is involved.
    Bitmap empty(zelAllockBitmap(PX_RGB, 0, 4, 1, nullptr));
    EXPECT_EQ(zelSaveBitmap(path.c_str(), empty.get(), ZELBASE_FORMAT_PNG, 0), ZELBASE_ERR_PARAMETER);
    Bitmap broken = zeltest::Clone(b.get());
    broken->BytesPerLine = 2;  // shorter than its pixels
    EXPECT_EQ(zelSaveBitmap(path.c_str(), broken.get(), ZELBASE_FORMAT_PNG, 0), ZELBASE_ERR_PARAMETER);
    // The arguments are valid here and only the directory is absent, so the code must be the one
    // for opening a file.
    const std::string missing = ::testing::TempDir() + "no_such_dir/x.png";
    EXPECT_EQ(zelSaveBitmap(missing.c_str(), b.get(), ZELBASE_FORMAT_PNG, 0), ZELBASE_ERR_FILE_OPEN);
    EXPECT_EQ(zelSaveBitmap(missing.c_str(), b.get(), ZELBASE_FORMAT_JPEG, 50), ZELBASE_ERR_FILE_OPEN);
}

TEST(FileSeam, PngTrialBandsFailCleanly) {
    // 40 rows: the sample band and every trial encoding allocate too.
    Bitmap b = zeltest::RandomBitmap(PX_RGB, 9, 40, 8);
    TempPath path("seam.png");
    basetest::WalkAllocationFailures([&] {
        const uint16_t code = zelSaveBitmap(path.c_str(), b.get(), ZELBASE_FORMAT_PNG, 0);
        // Whichever allocation fails, the save may report only the memory code; a file or
        // parameter code would hide the real cause.
        if (code != 0) { EXPECT_EQ(code, ZELBASE_ERR_MEMORY); }
        return code == 0;
    });
}

TEST(FileSeam, EveryFailedAllocationGivesCodeFiveAndLeaksNothing) {
    for (int format : {ZELBASE_FORMAT_PNG, ZELBASE_FORMAT_JPEG, ZELBASE_FORMAT_BMP})
        for (uint16_t type : {PX_INDEXED, PX_RGBA}) {
            SCOPED_TRACE(zeltest::PixelTypeName(type));
            Bitmap b = zeltest::RandomBitmap(type, 9, 7, 6);
            TempPath path("seam");
            basetest::WalkAllocationFailures([&] {
                // The same path is used for each attempt, so a save must also cope with whatever
                // an earlier attempt left there.
                const uint16_t code = zelSaveBitmap(path.c_str(), b.get(), format, 75);
                if (code != 0) { EXPECT_EQ(code, ZELBASE_ERR_MEMORY); }
                return code == 0;
            });
            // One more save, outside the walk, makes sure that a complete file is in place before
            // the load attempts begin.
            ASSERT_EQ(zelSaveBitmap(path.c_str(), b.get(), format, 75), 0);
            // 0 loads the natural type, PX_BGRA needs reordered channels and PX_INDEXED needs a
            // palette, so the walk reaches different conversions. The casts give the braced list a
            // single element type.
            for (uint16_t asked : {uint16_t(0), uint16_t(PX_BGRA), uint16_t(PX_INDEXED)})
                basetest::WalkAllocationFailures([&] {
                    LoadParameters p = Params(asked, true, 4);
                    uint16_t code;
                    // The handle frees a loaded bitmap when the attempt ends, and Load itself
                    // checks that a failed attempt hands out none.
                    Bitmap l = Load(path, &p, nullptr, &code);
                    if (code != 0) { EXPECT_EQ(code, ZELBASE_ERR_MEMORY); }
                    return code == 0;
                });
        }
}

}  // namespace
