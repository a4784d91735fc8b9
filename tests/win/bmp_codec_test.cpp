// SPDX-License-Identifier: MIT
// BMP files in the base library: zelLoadBitmap reads every bit count with the
// pixels the packed-DIB reader gives for the same DIB, in any requested row
// order and alignment, and zelSaveBitmap writes every pixel type as the
// packed-DIB writer lays it out, so that it reloads exactly.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "support/jpeg_files.h"
#include "tests/win/win_support.h"
#include "zel.h"

namespace {

using namespace wintest;
using zeltest::Bitmap;
using zeltest::Bytes;

// Puts the 14-byte file header in front of a packed DIB. The pixel offset has to step over the
// 40-byte info header, the masks and the colour table: 14 + 40 + 4 * 200 = 854 for the 8-bit form
// with 200 entries, and 14 + 40 + 12 = 66 for bit fields.
Bytes BmpFileOf(const Bytes& dib) {
    const zel::platform::DibHeader h = HeaderOf(dib);
    // A zero biClrUsed means a full table up to 8 bits, such as 16 entries for 4 bits, and no
    // table above that.
    const uint32_t entries = h.biClrUsed != 0 ? h.biClrUsed : h.biBitCount <= 8 ? 1u << h.biBitCount : 0;
    const uint32_t masks = h.biCompression == 3 ? 12 : 0;
    const uint32_t offBits = 14 + 40 + masks + 4 * entries;
    Bytes file = {'B', 'M'};
    // File size, the two reserved 16-bit words taken as one zero, and the pixel offset. They are
    // written byte by byte, low byte first, whatever the byte order of the host.
    const uint32_t fields[3] = {static_cast<uint32_t>(14 + dib.size()), 0, offBits};
    for (uint32_t f : fields)
        for (int i = 0; i < 4; ++i) file.push_back(static_cast<uint8_t>(f >> (8 * i)));
    file.insert(file.end(), dib.begin(), dib.end());
    return file;
}

// The pixel bytes of displayed row y (no padding).
Bytes DisplayRow(const BitmapRecord* b, int32_t y) {
    // In a bottom-up bitmap of height 5, displayed row 0 is stored row 4.
    const int32_t stored = (b->Origin & ZEL_ORIGIN_BOTTOM_UP) ? b->Height - 1 - y : y;
    const uint8_t* row = b->Data + static_cast<size_t>(stored) * b->BytesPerLine;
    const size_t n = b->PixelType == PX_BINARY ? (static_cast<size_t>(b->Width) + 7) / 8
                                               : static_cast<size_t>(b->Width) * b->BytesPerPixel;
    // Works on a copy, so masking the last byte leaves the bitmap alone. For width 13 the mask is
    // the low byte of 0xFF00 >> 5, which is 0xF8 and keeps the five leading bits.
    Bytes bytes(row, row + n);
    // Bits past the last pixel of a one-bit row are padding, not pixels.
    if (b->PixelType == PX_BINARY && b->Width % 8 != 0) bytes.back() &= static_cast<uint8_t>(0xFF00u >> (b->Width % 8));
    return bytes;
}

// Same type, size, colours counted, colour map and displayed pixel bytes.
::testing::AssertionResult SamePixels(const BitmapRecord* a, const BitmapRecord* b) {
    // Origin, row alignment and line length are deliberately not compared, since the same image
    // may be stored in different layouts. The message names only the types, even when it is the
    // size or the count that differs.
    if (a->PixelType != b->PixelType || a->Width != b->Width || a->Height != b->Height ||
        a->ColorCount != b->ColorCount || a->BytesPerPixel != b->BytesPerPixel)
        return ::testing::AssertionFailure() << "records differ: type " << a->PixelType << "/" << b->PixelType;
    // Both maps must be present or both absent before memcmp may run. All 768 bytes count,
    // including entries past ColorCount.
    if ((a->ColorMap == nullptr) != (b->ColorMap == nullptr) ||
        (a->ColorMap != nullptr && std::memcmp(a->ColorMap, b->ColorMap, 768) != 0))
        return ::testing::AssertionFailure() << "colour maps differ";
    for (int32_t y = 0; y < a->Height; ++y)
        if (DisplayRow(a, y) != DisplayRow(b, y)) return ::testing::AssertionFailure() << "row " << y << " differs";
    return ::testing::AssertionSuccess();
}

// One DIB pixel format; masks holds red, green and blue in that order and is filled only for
// compression 3.
struct Form {
    const char* name;
    uint16_t bits;
    uint32_t compression;
    std::vector<uint32_t> masks;
};

TEST(BmpCodec, EveryBitCountLoadsAsThePackedDibReaderReadsIt) {
    const Form forms[] = {
        {"1 bit", 1, 0, {}},
        {"4 bits", 4, 0, {}},
        {"8 bits", 8, 0, {}},
        {"16 bits 5-5-5", 16, 0, {}},
        {"16 bits 5-6-5 bit fields", 16, 3, {0xF800, 0x07E0, 0x001F}},
        {"24 bits", 24, 0, {}},
        {"32 bits", 32, 0, {}},
        {"32 bits bit fields", 32, 3, {0x00FF0000, 0x0000FF00, 0x000000FF}},
    };
    // The fixed seed makes runs repeatable. One generator runs through all combinations, so
    // inserting a form changes the bytes of those after it.
    std::mt19937 random(5);
    for (const Form& f : forms)
        for (int32_t width : {1, 6, 13})
            for (int32_t height : {3, -3}) {
                // A negative height marks a DIB whose rows are stored top-down.
                SCOPED_TRACE(testing::Message() << f.name << ", " << width << " x " << height);
                DibSpec s;
                s.width = width, s.height = height, s.bitCount = f.bits, s.compression = f.compression;
                s.masks = f.masks;
                if (f.bits <= 8) {
                    s.clrUsed = f.bits == 8 ? 200 : 0;  // a short table, and full ones
                    const uint32_t entries = s.clrUsed != 0 ? s.clrUsed : 1u << f.bits;
                    for (uint32_t i = 0; i < 4 * entries; ++i) s.table.push_back(static_cast<uint8_t>(random()));
                }
                // DIB rows are rounded up to 32 bits: 13 pixels of 24 bits are 312 bits, which
                // gives 10 words or 40 bytes.
                const size_t rowLength = ((static_cast<size_t>(f.bits) * width + 31) / 32) * 4;
                for (size_t i = 0; i < rowLength * 3; ++i) s.rows.push_back(static_cast<uint8_t>(random()));
                // Keeps each index inside the short table of 200 entries; the 1-bit and 4-bit
                // tables are full, so any pixel value has an entry there.
                if (f.bits == 8)
                    for (uint8_t& v : s.rows) v = static_cast<uint8_t>(v % 200);
                const Bytes dib = BuildDib(s);

                BitmapRecord* raw = nullptr;
                ASSERT_EQ(zelConvertDIBMemoryIntoBitmap(dib.data(), &raw), ZEL_OK);
                Bitmap want(raw);
                zeltest::TempDir dir;
                const std::string path = dir.File("image.bmp");
                zeltest::WriteFileBytes(path, BmpFileOf(dib));
                // Layout 0 passes no parameters, layout 1 asks for bottom-up rows aligned to 4,
                // and layout 2 leaves Origin at zero with rows aligned to 8.
                for (int layout = 0; layout < 3; ++layout) {
                    LoadParameters p{};
                    if (layout == 1) p.Origin = ZEL_ORIGIN_BOTTOM_UP, p.RowAlignment = 4;  // the reader's own
                    if (layout == 2) p.RowAlignment = 8;
                    LoadInfo info{};
                    // The previous pointer already belongs to want or to an earlier got, so it is
                    // cleared before reuse.
                    raw = nullptr;
                    ASSERT_EQ(zelLoadBitmap(path.c_str(), &raw, layout == 0 ? nullptr : &p, &info), 0) << layout;
                    Bitmap got(raw);
                    EXPECT_TRUE(SamePixels(got.get(), want.get())) << "layout " << layout;
                    // The requested order decides the origin, not the sign of the height in the
                    // file: layouts 0 and 2 must come out top-down for both heights.
                    EXPECT_EQ(got->Origin & ZEL_ORIGIN_BOTTOM_UP, layout == 1 ? ZEL_ORIGIN_BOTTOM_UP : 0);
                    EXPECT_EQ(info.FileFormat, ZELBASE_FORMAT_BMP);
                    EXPECT_EQ(info.Width, width);
                }
            }
}

// Alpha of a displayed pixel, found through the type's own byte position, so bitmaps with
// different channel orders can be compared. Types without alpha count as opaque, 255, and their
// pixel bytes are not read.
int AlphaAt(const BitmapRecord* b, int x, int y) {
    const int sy = (b->Origin & ZEL_ORIGIN_BOTTOM_UP) ? b->Height - 1 - y : y;
    const uint8_t* p = b->Data + static_cast<size_t>(sy) * b->BytesPerLine + static_cast<size_t>(x) * b->BytesPerPixel;
    switch (b->PixelType) {
        case PX_RGBA:
        case PX_BGRA: return p[3];
        case PX_ABGR:
        case PX_ARGB: return p[0];
        default: return 255;
    }
}

// Saved and loaded again: the same colour (and alpha) at every pixel, and the
// file is the 14-byte file header followed by exactly the packed DIB that
// zelConvertBitmapIntoDIB makes of the bitmap.
TEST(BmpCodec, EveryPixelTypeSavesAndReloadsExactly) {
    for (uint16_t type : {PX_BINARY, PX_GREY, PX_INDEXED, PX_RGB, PX_RGBA, PX_BGR, PX_ABGR, PX_BGRA, PX_ARGB})
        for (bool bottomUp : {false, true}) {
            SCOPED_TRACE(testing::Message() << zeltest::PixelTypeName(type) << (bottomUp ? " bottom-up" : ""));
            // Seven pixels at alignment 1 give 21-byte PX_RGB rows, while DIB rows need a multiple
            // of four, so saving has to add padding. The seed differs for each type.
            Bitmap b = zeltest::RandomBitmap(type, 7, 5, type + 11, 1, bottomUp);
            ASSERT_TRUE(b);
            if (type == PX_BINARY) b->ColorMap[1] = 200;  // a table other than black and white
            zeltest::TempDir dir;
            const std::string path = dir.File("out.bmp");
            ASSERT_EQ(zelSaveBitmap(path.c_str(), b.get(), ZELBASE_FORMAT_BMP, 0), 0);
            const Bytes file = zeltest::ReadFileBytes(path);

            Block block;
            ASSERT_EQ(zelConvertBitmapIntoDIB(b.get(), block.out()), ZEL_OK);
            const Bytes dib = block.Bytes();
            // Must stop the test on a mismatch: it ensures that the file holds at least the 14
            // bytes skipped in the next comparison.
            ASSERT_EQ(file.size(), 14 + dib.size());
            EXPECT_TRUE(Bytes(file.begin() + 14, file.end()) == dib);

            BitmapRecord* raw = nullptr;
            ASSERT_EQ(zelLoadBitmap(path.c_str(), &raw, nullptr, nullptr), 0);
            Bitmap back(raw);
            EXPECT_TRUE(SameColours(back.get(), b.get()));
            for (int y = 0; y < 5; ++y)
                for (int x = 0; x < 7; ++x) ASSERT_EQ(AlphaAt(back.get(), x, y), AlphaAt(b.get(), x, y));
        }
}

TEST(BmpCodec, RefusalsAndDamagedFiles) {
    zeltest::TempDir dir;
    const std::string path = dir.File("x.bmp");
    // The last argument asks for 16 bits per component, which the BMP writer must refuse.
    Bitmap wide(zelAllockBitmapEx(PX_RGB, 4, 4, 1, 16));
    ASSERT_TRUE(wide);
    EXPECT_EQ(zelSaveBitmap(path.c_str(), wide.get(), ZELBASE_FORMAT_BMP, 0), ZELBASE_ERR_PARAMETER);
    EXPECT_TRUE(dir.Entries().empty()) << "a refused bitmap does not reach the file system";

    Bitmap b = zeltest::RandomBitmap(PX_RGB, 9, 4, 3);
    ASSERT_EQ(zelSaveBitmap(path.c_str(), b.get(), ZELBASE_FORMAT_BMP, 0), 0);
    // The first two damaged files are cut from this valid one. A row of nine 24-bit pixels has 27
    // bytes and one of padding, so removing five bytes loses pixel data and not just padding.
    const Bytes good = zeltest::ReadFileBytes(path);
    struct Case {
        const char* name;
        Bytes bytes;
        uint16_t code;
    } cases[] = {
        {"cut in the rows", Bytes(good.begin(), good.end() - 5), ZELBASE_ERR_FILE_DATA},
        {"only the file header", Bytes(good.begin(), good.begin() + 14), ZELBASE_ERR_FILE_DATA},
        {"just the signature", Bytes{'B', 'M'}, ZELBASE_ERR_FILE_DATA},
    };
    for (const Case& c : cases) {
        zeltest::WriteFileBytes(path, c.bytes);
        // A non-null marker that must never be dereferenced; it shows that a failed load itself
        // sets the output to null, which a pointer starting at null could not prove.
        BitmapRecord* raw = reinterpret_cast<BitmapRecord*>(1);
        EXPECT_EQ(zelLoadBitmap(path.c_str(), &raw, nullptr, nullptr), c.code) << c.name;
        EXPECT_EQ(raw, nullptr) << c.name;
    }
}

}  // namespace
