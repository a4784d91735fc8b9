// SPDX-License-Identifier: MIT
// BMP files in the base library: every header, compression, bit depth, row
// order and palette length real files use read as they mean (checked against
// Pillow by the generator), damaged files read as Pillow reads them or are
// refused with a code, the alpha rule of 32-bit rows, the two colours of
// 1-bit files, and every pixel type written and read back.
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "base_test_util.h"

using basetest::TempPath;
using zeltest::Bitmap;

namespace {

Bitmap LoadFile(const std::string& path, uint16_t asType, uint16_t* code) {
    LoadParameters p;
    std::memset(&p, 0, sizeof p);
    p.PixelType = asType;
    BitmapRecord* b = reinterpret_cast<BitmapRecord*>(1);
    *code = zelLoadBitmap(path.c_str(), &b, &p, nullptr);
    if (*code != 0) {
        EXPECT_EQ(b, nullptr);
        return Bitmap();
    }
    return Bitmap(b);
}

std::vector<uint8_t> TopDownRgba(const BitmapRecord* b) {
    std::vector<uint8_t> out;
    for (int32_t y = 0; y < b->Height; ++y) {
        const std::vector<uint8_t> row = basetest::DisplayRow(b, y);
        out.insert(out.end(), row.begin(), row.end());
    }
    return out;
}

// The generated variants, made once for the whole test program.
class BmpVariants : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        folder_ = new std::string(TempPath("bmp_variants").str());  // a name of this process's own
        ready_ = basetest::RunPythonScript(ZEL_PIL_PYTHON, ZEL_BMP_VARIANTS, *folder_, &why_);
    }
    static void TearDownTestSuite() {
        std::error_code ignored;
        std::filesystem::remove_all(*folder_, ignored);
        delete folder_;
        folder_ = nullptr;
    }
    void SetUp() override {
        if (!ready_) GTEST_SKIP() << why_;
    }
    static std::string File(const std::string& name) { return *folder_ + "/" + name; }
    static std::string* folder_;
    static bool ready_;
    static std::string why_;
};
std::string* BmpVariants::folder_ = nullptr;
bool BmpVariants::ready_ = false;
std::string BmpVariants::why_;

TEST_F(BmpVariants, GoodFilesReadAsTheyMeanDamagedAsPillowOrACode) {
    std::ifstream manifest(File("manifest.txt"));
    std::string line;
    int good = 0;
    while (std::getline(manifest, line)) {
        std::istringstream fields(line);
        std::string name, kind;
        int expected = 0;
        fields >> name >> kind >> expected;
        SCOPED_TRACE(name);
        uint16_t code;
        Bitmap b = LoadFile(File(name + ".bmp"), PX_RGBA, &code);
        basetest::RgbaFile truth, pillow;
        const bool pillowReads = basetest::ReadRgbaFile(File(name + ".pil"), &pillow);
        if (kind == "good") {
            ++good;
            ASSERT_EQ(code, 0);
            ASSERT_TRUE(basetest::ReadRgbaFile(File(name + ".truth"), &truth));
            ASSERT_EQ(b->Width, truth.width);
            ASSERT_EQ(b->Height, truth.height);
            EXPECT_TRUE(TopDownRgba(b.get()) == truth.rgba);
        } else if (kind == "refused") {
            EXPECT_EQ(code, expected);
        } else if (code == 0 && pillowReads) {
            ASSERT_EQ(b->Width, pillow.width);
            ASSERT_EQ(b->Height, pillow.height);
            EXPECT_TRUE(TopDownRgba(b.get()) == pillow.rgba) << "a damaged file Pillow reads reads the same";
        } else if (code != 0) {
            EXPECT_EQ(code, ZELBASE_ERR_FILE_DATA);
        }
    }
    EXPECT_GT(good, 0) << "the generator's manifest was read";
}

// Natural types: 1-bit files keep their two table colours and their bits;
// the alpha rule of 32-bit rows; short tables set the colour count.
TEST_F(BmpVariants, NaturalTypesColourMapsAndAlpha) {
    struct Case {
        const char* name;
        uint16_t type;
        int32_t colorCount;
    } cases[] = {
        {"pal1_colours", PX_BINARY, 2},
        {"pal1_white_black", PX_BINARY, 2},
        {"pal2_h40_bu", PX_INDEXED, 4},
        {"pal8_short", PX_INDEXED, 20},
        {"rle4", PX_INDEXED, 16},
        {"rgb16_565_bf_h40_bu", PX_BGR, 0},
        {"rgb24_h64_td", PX_BGR, 0},
        {"rgb32_opaque_h40_bu", PX_BGR, 0},    // fourth bytes all zero: opaque
        {"rgb32_alpha_h40_bu", PX_BGRA, 0},    // fourth bytes vary: alpha
        {"bf32_bgrx_h124", PX_BGR, 0},         // bit fields without an alpha mask: opaque
        {"bf32_bgra_h124", PX_BGRA, 0},        // with one: its alpha
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        uint16_t code;
        Bitmap b = LoadFile(File(std::string(c.name) + ".bmp"), 0, &code);
        ASSERT_EQ(code, 0);
        EXPECT_EQ(b->PixelType, c.type);
        EXPECT_EQ(b->ColorCount, c.colorCount);
    }
    // A white-on-black table: bit 1 is black, as the file says, so an
    // inverted picture stays inverted.
    uint16_t code;
    Bitmap inverted = LoadFile(File("pal1_white_black.bmp"), 0, &code);
    ASSERT_EQ(code, 0);
    EXPECT_EQ(inverted->ColorMap[0], 255);
    EXPECT_EQ(inverted->ColorMap[1], 0);
    Bitmap colours = LoadFile(File("pal1_colours.bmp"), 0, &code);
    ASSERT_EQ(code, 0);
    const uint8_t want[6] = {200, 10, 30, 220, 40, 90};  // red 0, red 1, green 0, green 1, blue 0, blue 1
    for (int c = 0; c < 3; ++c)
        for (int i = 0; i < 2; ++i) EXPECT_EQ(colours->ColorMap[256 * c + i], want[2 * c + i]);
}

// Hand-made run-length files of 8 x 3 pixels: runs past the row are clipped,
// rows and deltas past the image dropped, an early end leaves index 0.
TEST(BmpRunLength, OverrunsAreClippedAndTheFileStillLoads) {
    auto file = [](const std::vector<uint8_t>& stream, uint16_t bits) {
        std::vector<uint8_t> f = {'B', 'M', 0, 0, 0, 0, 0, 0, 0, 0};
        const uint32_t entries = 1u << bits, off = 14 + 40 + 4 * entries;
        for (int i = 0; i < 4; ++i) f.push_back(static_cast<uint8_t>(off >> (8 * i)));
        const uint32_t header[] = {40, 8, 3};
        for (uint32_t v : header)
            for (int i = 0; i < 4; ++i) f.push_back(static_cast<uint8_t>(v >> (8 * i)));
        f.insert(f.end(), {1, 0, static_cast<uint8_t>(bits), 0, static_cast<uint8_t>(bits == 8 ? 1 : 2), 0, 0, 0});
        f.resize(14 + 40, 0);
        for (uint32_t i = 0; i < entries; ++i) f.insert(f.end(), {static_cast<uint8_t>(i), 0, 0, 0});
        f.insert(f.end(), stream.begin(), stream.end());
        return f;
    };
    struct Case {
        const char* name;
        std::vector<uint8_t> stream;
        uint16_t bits;
        const char* rows;  // top row first, one digit (hex) per index
    } cases[] = {
        {"encoded run past the row", {20, 7, 0, 0, 3, 9, 0, 0, 0, 1}, 8, "00000000 99900000 77777777"},
        {"absolute run past the row", {0, 10, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 0, 0, 2, 4, 0, 1}, 8,
         "00000000 44000000 12345678"},
        {"more rows than the image", {8, 1, 0, 0, 8, 2, 0, 0, 8, 3, 0, 0, 8, 4, 0, 0, 0, 1}, 8,
         "33333333 22222222 11111111"},
        {"no end of bitmap", {8, 5, 0, 0, 4, 6}, 8, "00000000 66660000 55555555"},
        {"delta past the image", {2, 1, 0, 2, 1, 200, 3, 4, 0, 1}, 8, "00000000 00000000 11000000"},
        {"delta within", {0, 2, 2, 1, 3, 9, 0, 1}, 8, "00000000 00999000 00000000"},
        {"RLE4 run past the row", {30, 0x12, 0, 0, 0, 3, 0xAB, 0xC0, 0, 1}, 4, "00000000 abc00000 12121212"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        uint16_t code;
        Bitmap b;
        {
            TempPath path("rle.bmp");
            basetest::WriteFile(path.str(), file(c.stream, c.bits));
            b = LoadFile(path.str(), 0, &code);
        }
        ASSERT_EQ(code, 0);
        ASSERT_EQ(b->PixelType, PX_INDEXED);
        std::string got;
        for (int32_t y = 0; y < 3; ++y) {
            if (y != 0) got += ' ';
            for (uint8_t v : basetest::DisplayRow(b.get(), y)) got += "0123456789abcdef"[v & 15];
        }
        EXPECT_EQ(got, c.rows);
    }
}

// Every pixel type written and read again: the same colours (grey levels as
// their intensities, 16-bit samples to 8 bits) and the same alpha, in the
// plain Windows form (a 40-byte header, bottom-up BI_RGB rows).
TEST(BmpWrite, EveryPixelTypeSavesAndReadsBack) {
    for (uint16_t type : zeltest::kAllPixelTypes)
        for (uint16_t bits : {8, 16})
            for (bool bottomUp : {false, true}) {
                if (bits == 16 && (type == PX_BINARY || type == PX_INDEXED)) continue;
                SCOPED_TRACE(testing::Message() << zeltest::PixelTypeName(type) << " " << bits
                                                << (bottomUp ? " bottom-up" : ""));
                Bitmap b(zelAllockBitmapEx(type, 7, 5, 1, bits == 8 ? 0 : bits));
                ASSERT_TRUE(b);
                b->Origin = bottomUp ? ZEL_ORIGIN_BOTTOM_UP : 0;
                zeltest::FillRandom(b.get(), type + bits);
                if (type == PX_BINARY) b->ColorMap[1] = 200, b->ColorMap[512] = 70;  // not black and white
                if (type == PX_GREY && bits == 8) {
                    b->ColorCount = 16;
                    for (int32_t y = 0; y < 5; ++y)
                        for (int32_t x = 0; x < 7; ++x) zeltest::PixelAt(b.get(), x, y)[0] &= 15;
                }
                void* bytes = nullptr;
                size_t size = 0;
                ASSERT_EQ(zelSaveBitmapToMemory(b.get(), ZELBASE_FORMAT_BMP, 0, &bytes, &size), 0);
                const std::vector<uint8_t> file(static_cast<uint8_t*>(bytes), static_cast<uint8_t*>(bytes) + size);
                zelMemoryFree(bytes);
                ASSERT_GE(file.size(), 54u);
                EXPECT_EQ(file[14], 40);
                EXPECT_EQ(file[30], 0) << "BI_RGB";
                BitmapRecord* raw = nullptr;
                ASSERT_EQ(zelLoadBitmapFromMemory(file.data(), file.size(), &raw, nullptr, nullptr), 0);
                Bitmap back(raw);
                if (type == PX_BINARY) { EXPECT_EQ(back->PixelType, PX_BINARY); }
                // 16-bit samples: the PNG oracle keeps their high byte, the
                // BMP writer rounds; they differ by one at most.
                const std::vector<uint8_t> got = basetest::RgbaOf(back.get()), want = basetest::RgbaOf(b.get());
                ASSERT_EQ(got.size(), want.size());
                int worst = 0;
                for (size_t i = 0; i < got.size(); ++i) worst = std::max(worst, std::abs(got[i] - want[i]));
                EXPECT_LE(worst, bits == 16 ? 1 : 0);
            }
}

TEST(BmpLoad, RefusalsAndDamagedFiles) {
    Bitmap b = zeltest::RandomBitmap(PX_RGB, 9, 4, 3);
    void* bytes = nullptr;
    size_t size = 0;
    ASSERT_EQ(zelSaveBitmapToMemory(b.get(), ZELBASE_FORMAT_BMP, 0, &bytes, &size), 0);
    const std::vector<uint8_t> good(static_cast<uint8_t*>(bytes), static_cast<uint8_t*>(bytes) + size);
    zelMemoryFree(bytes);
    // The 80-byte file that once loaded as a 0 x 16777087 image.
    std::vector<uint8_t> zeroWidth(80, 0);
    const uint8_t head[] = {'B', 'M', 80, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0, 40, 0, 0, 0,
                            0, 0, 0, 0, 0x7F, 0xFF, 0xFF, 0, 1, 0, 24, 0};
    std::memcpy(zeroWidth.data(), head, sizeof head);
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        uint16_t code;
    } cases[] = {
        {"zero width", zeroWidth, ZELBASE_ERR_FILE_DATA},
        {"the fuzzer's zero-width input", basetest::ReadFile(ZEL_FUZZ_INPUTS "/load_image/zero_width_huge_height.bmp"),
         ZELBASE_ERR_FILE_DATA},
        {"cut in the rows", std::vector<uint8_t>(good.begin(), good.end() - 12), ZELBASE_ERR_FILE_DATA},
        {"only the last row's padding missing", std::vector<uint8_t>(good.begin(), good.end() - 1), 0},
        {"only the file header", std::vector<uint8_t>(good.begin(), good.begin() + 14), ZELBASE_ERR_FILE_DATA},
        {"just the signature", std::vector<uint8_t>{'B', 'M'}, ZELBASE_ERR_FILE_DATA},
    };
    for (const Case& c : cases) {
        ASSERT_FALSE(c.bytes.empty()) << c.name;
        BitmapRecord* raw = reinterpret_cast<BitmapRecord*>(1);
        EXPECT_EQ(zelLoadBitmapFromMemory(c.bytes.data(), c.bytes.size(), &raw, nullptr, nullptr), c.code) << c.name;
        if (c.code != 0) { EXPECT_EQ(raw, nullptr) << c.name; }
        zelFreeBitmap(c.code == 0 ? raw : nullptr);
    }
}

}  // namespace
