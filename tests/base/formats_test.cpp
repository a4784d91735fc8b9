// SPDX-License-Identifier: MIT
// GIF, TIFF and WebP through the base library: every pixel type saved and
// loaded again with the colours each format can hold, the kinds the loader
// gives, and damaged files refused with a code.
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "base_test_util.h"

using zeltest::Bitmap;

namespace {

#ifdef ZEL_TEST_EXTRA_FORMATS

std::vector<uint8_t> Save(const BitmapRecord* b, int32_t format, int32_t quality) {
    void* bytes = nullptr;
    size_t size = 0;
    EXPECT_EQ(zelSaveBitmapToMemory(b, format, quality, &bytes, &size), 0);
    std::vector<uint8_t> out(static_cast<uint8_t*>(bytes), static_cast<uint8_t*>(bytes) + size);
    zelMemoryFree(bytes);
    return out;
}

Bitmap Load(const std::vector<uint8_t>& bytes, uint16_t asType, LoadInfo* info = nullptr, uint16_t* code = nullptr) {
    LoadParameters p;
    std::memset(&p, 0, sizeof p);
    p.PixelType = asType;
    BitmapRecord* b = nullptr;
    const uint16_t c = zelLoadBitmapFromMemory(bytes.data(), bytes.size(), &b, &p, info);
    if (code != nullptr) *code = c;
    return Bitmap(b);
}

// The colours of a bitmap as top-down RGBA, read through the PNG codec (which
// keeps every colour, alpha and transparent index) as the oracle.
std::vector<uint8_t> Rgba(const BitmapRecord* b) {
    Bitmap l = Load(Save(b, ZELBASE_FORMAT_PNG, 0), PX_RGBA);
    if (!l) return {};
    std::vector<uint8_t> out;
    for (int32_t y = 0; y < l->Height; ++y) {
        const std::vector<uint8_t> row = basetest::DisplayRow(l.get(), y);
        out.insert(out.end(), row.begin(), row.end());
    }
    return out;
}

// What a format keeps of a pixel type, and how closely.
struct Case {
    int32_t format;
    int32_t quality;
    uint16_t type;
    uint16_t naturalType;  // the type the loader gives
    int tolerance;         // per channel
    bool keepsTransparentIndex;
};

TEST(Formats, EveryPixelTypeSavesAndLoadsAgain) {
    const Case cases[] = {
        // GIF: palettes exactly; colours through the 3-3-2 palette, alpha dropped.
        {ZELBASE_FORMAT_GIF, 0, PX_BINARY, PX_INDEXED, 0, false},
        {ZELBASE_FORMAT_GIF, 0, PX_GREY, PX_INDEXED, 0, false},
        {ZELBASE_FORMAT_GIF, 0, PX_INDEXED, PX_INDEXED, 0, true},
        {ZELBASE_FORMAT_GIF, 0, PX_BGR, PX_INDEXED, 43, false},
        // TIFF: lossless; transparent indices have no place in it.
        {ZELBASE_FORMAT_TIFF, 0, PX_BINARY, PX_BINARY, 0, false},
        {ZELBASE_FORMAT_TIFF, 0, PX_GREY, PX_GREY, 0, false},
        {ZELBASE_FORMAT_TIFF, 0, PX_INDEXED, PX_INDEXED, 0, false},
        {ZELBASE_FORMAT_TIFF, 0, PX_BGR, PX_RGB, 0, false},
        {ZELBASE_FORMAT_TIFF, 0, PX_ARGB, PX_RGBA, 0, false},
        // WebP: quality 0 is lossless; alpha kept.
        {ZELBASE_FORMAT_WEBP, 0, PX_GREY, PX_RGB, 0, false},
        {ZELBASE_FORMAT_WEBP, 0, PX_INDEXED, PX_RGBA, 0, true},
        {ZELBASE_FORMAT_WEBP, 0, PX_RGB, PX_RGB, 0, false},
        {ZELBASE_FORMAT_WEBP, 0, PX_BGRA, PX_RGBA, 0, false},
    };
    for (const Case& c : cases)
        for (bool bottomUp : {false, true}) {
            SCOPED_TRACE(testing::Message() << "format " << c.format << " " << zeltest::PixelTypeName(c.type)
                                            << (bottomUp ? " bottom-up" : ""));
            Bitmap b = zeltest::RandomBitmap(c.type, 13, 7, 40 + c.type, 4, bottomUp);
            if (c.type == PX_BINARY) b->ColorMap[0] = 200, b->ColorMap[257] = 30;  // two colours, not black and white
            if (c.type == PX_GREY) b->ColorCount = 16;                              // levels stand for intensities
            if (c.type == PX_GREY)
                for (int32_t y = 0; y < b->Height; ++y)
                    for (int32_t x = 0; x < b->Width; ++x) zeltest::PixelAt(b.get(), x, y)[0] &= 15;
            if (c.type == PX_INDEXED) b->TransparentColorIndex = 5, zeltest::PixelAt(b.get(), 3, 2)[0] = 5;
            const std::vector<uint8_t> bytes = Save(b.get(), c.format, c.quality);
            LoadInfo info;
            uint16_t code;
            Bitmap natural = Load(bytes, 0, &info, &code);
            ASSERT_EQ(code, 0);
            EXPECT_EQ(natural->PixelType, c.naturalType);
            EXPECT_EQ(info.FileFormat, c.format);
            EXPECT_EQ(info.Frames, 1);
            EXPECT_EQ(natural->TransparentColorIndex, c.keepsTransparentIndex && c.naturalType == PX_INDEXED ? 5 : -1);

            std::vector<uint8_t> want = Rgba(b.get());
            if (!c.keepsTransparentIndex)
                for (size_t i = 3; i < want.size(); i += 4)
                    if (c.type == PX_INDEXED || c.format == ZELBASE_FORMAT_GIF) want[i] = 255;
            const std::vector<uint8_t> got = Rgba(natural.get());
            ASSERT_EQ(got.size(), want.size());
            int worst = 0;
            for (size_t i = 0; i < got.size(); ++i) worst = std::max(worst, std::abs(got[i] - want[i]));
            EXPECT_LE(worst, c.tolerance);
        }
}

TEST(Formats, LossyWebpIsCloseAndQualityIsChecked) {
    Bitmap b = zeltest::MakeBitmap(PX_RGB, 32, 32);
    for (int32_t y = 0; y < 32; ++y)
        for (int32_t x = 0; x < 32; ++x) {
            uint8_t* p = zeltest::PixelAt(b.get(), x, y);
            p[0] = static_cast<uint8_t>(8 * x), p[1] = static_cast<uint8_t>(8 * y), p[2] = 128;
        }
    const std::vector<uint8_t> lossy = Save(b.get(), ZELBASE_FORMAT_WEBP, 90);
    Bitmap l = Load(lossy, 0);
    ASSERT_TRUE(l);
    const std::vector<uint8_t> want = Rgba(b.get()), got = Rgba(l.get());
    double error = 0;
    for (size_t i = 0; i < got.size(); ++i) error += std::abs(got[i] - want[i]);
    EXPECT_LT(error / got.size(), 4.0);
    void* bytes = nullptr;
    size_t size = 0;
    EXPECT_EQ(zelSaveBitmapToMemory(b.get(), ZELBASE_FORMAT_WEBP, 101, &bytes, &size), ZELBASE_ERR_PARAMETER);
    EXPECT_EQ(zelSaveBitmapToMemory(b.get(), ZELBASE_FORMAT_WEBP, -1, &bytes, &size), ZELBASE_ERR_PARAMETER);
}

TEST(Formats, DamagedFilesGiveCodesNotCrashes) {
    Bitmap b = zeltest::RandomBitmap(PX_RGB, 40, 30, 3);
    for (int32_t format : {ZELBASE_FORMAT_GIF, ZELBASE_FORMAT_TIFF, ZELBASE_FORMAT_WEBP}) {
        SCOPED_TRACE(format);
        const std::vector<uint8_t> good = Save(b.get(), format, 0);
        ASSERT_GT(good.size(), 40u);
        // Cut short at several places, and with its data overwritten: a code
        // (never a crash); a load that succeeds gives the full size.
        for (size_t keep : {size_t{6}, size_t{13}, good.size() / 2, good.size() - 3}) {
            std::vector<uint8_t> cut(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(keep));
            uint16_t code;
            LoadInfo info;
            Bitmap l = Load(cut, 0, &info, &code);
            if (code == 0) {
                EXPECT_EQ(l->Width, 40);
                EXPECT_EQ(l->Height, 30);
            } else {
                EXPECT_TRUE(code == ZELBASE_ERR_FILE_DATA || code == ZELBASE_ERR_FILE_FORMAT) << code << " at " << keep;
            }
        }
        std::vector<uint8_t> noisy = good;
        for (size_t i = 20; i < noisy.size(); i += 7) noisy[i] ^= 0x5A;
        uint16_t code;
        Bitmap l = Load(noisy, 0, nullptr, &code);
        if (code != 0) { EXPECT_TRUE(code == ZELBASE_ERR_FILE_DATA || code == ZELBASE_ERR_MEMORY) << code; }
    }
}

TEST(Formats, SizesTheFormatsCannotHoldAreRefused) {
    Bitmap wide(zelAllockBitmap(PX_GREY, 70000, 1, 1, nullptr));
    ASSERT_TRUE(wide);
    void* bytes = nullptr;
    size_t size = 0;
    EXPECT_EQ(zelSaveBitmapToMemory(wide.get(), ZELBASE_FORMAT_GIF, 0, &bytes, &size), ZELBASE_ERR_PARAMETER);
    EXPECT_EQ(zelSaveBitmapToMemory(wide.get(), ZELBASE_FORMAT_WEBP, 0, &bytes, &size), ZELBASE_ERR_PARAMETER);
    EXPECT_EQ(zelSaveBitmapToMemory(wide.get(), ZELBASE_FORMAT_TIFF, 0, &bytes, &size), 0);
    zelMemoryFree(bytes);
}

// A TIFF of one strip of 2 x 1 pixels whose samples are 32-bit floating
// point (grey), written by hand: a variant, told apart from damage.
TEST(Formats, FloatingPointTiffIsAVariantNotDamage) {
    std::vector<uint8_t> f = {'I', 'I', 42, 0, 8, 0, 0, 0};
    const uint16_t tags[][2] = {{256, 2}, {257, 1}, {258, 32}, {259, 1}, {262, 1},
                                {273, 0}, {277, 1}, {278, 1},  {279, 8}, {339, 3}};
    const size_t count = sizeof tags / sizeof tags[0];
    const uint32_t stripAt = static_cast<uint32_t>(8 + 2 + count * 12 + 4);
    auto put = [&f](uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i) f.push_back(static_cast<uint8_t>(v >> (8 * i)));
    };
    put(count, 2);
    for (const auto& t : tags) {
        put(t[0], 2);
        put(t[0] == 273 ? 4 : 3, 2);  // LONG for the strip offset, SHORT for the rest
        put(1, 4);
        put(t[0] == 273 ? stripAt : t[1], 4);
    }
    put(0, 4);  // no next directory
    put(0x3F000000, 4);  // 0.5
    put(0x3F800000, 4);  // 1.0
    uint16_t code;
    Bitmap l = Load(f, 0, nullptr, &code);
    EXPECT_EQ(code, ZELBASE_ERR_VARIANT);
    EXPECT_FALSE(l);
}

// GIF, TIFF and WebP files that Pillow wrote read as Pillow reads them: the
// same first frame, and the number of frames or pages.
TEST(Formats, PillowWrittenFilesReadAsPillowReadsThem) {
    const std::string folder = basetest::TempPath("pillow_files").str();
    struct RemoveFolder {
        std::string path;
        ~RemoveFolder() {
            std::error_code ignored;
            std::filesystem::remove_all(path, ignored);
        }
    } removeFolder{folder};
    std::string why;
    if (!basetest::RunPythonScript(ZEL_PIL_PYTHON, ZEL_PILLOW_FILES, folder, &why)) GTEST_SKIP() << why;
    std::ifstream manifest(folder + "/manifest.txt");
    std::string name, ext;
    int frames = 0, seen = 0;
    while (manifest >> name >> ext >> frames) {
        SCOPED_TRACE(name);
        ++seen;
        basetest::RgbaFile pillow;
        ASSERT_TRUE(basetest::ReadRgbaFile(folder + "/" + name + ".pil", &pillow));
        LoadParameters p;
        std::memset(&p, 0, sizeof p);
        p.PixelType = PX_RGBA;
        LoadInfo info;
        BitmapRecord* raw = nullptr;
        ASSERT_EQ(zelLoadBitmap((folder + "/" + name + "." + ext).c_str(), &raw, &p, &info), 0);
        Bitmap b(raw);
        EXPECT_EQ(info.Frames, frames);
        ASSERT_EQ(b->Width, pillow.width);
        ASSERT_EQ(b->Height, pillow.height);
        std::vector<uint8_t> got;
        for (int32_t y = 0; y < b->Height; ++y) {
            const std::vector<uint8_t> row = basetest::DisplayRow(b.get(), y);
            got.insert(got.end(), row.begin(), row.end());
        }
        EXPECT_TRUE(got == pillow.rgba);
    }
    EXPECT_GT(seen, 0) << "the manifest was read";
}

#else

// A build without the three codecs still knows their files by their first
// bytes and refuses them, and refuses to write them, with code 25.
TEST(Formats, AreRefusedAsUnavailableInThisBuild) {
    const std::vector<std::vector<uint8_t>> heads = {
        {'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0, 0, 0},
        {'I', 'I', 42, 0, 8, 0, 0, 0, 0, 0, 0, 0},
        {'M', 'M', 0, 42, 0, 0, 0, 8, 0, 0, 0, 0},
        {'R', 'I', 'F', 'F', 4, 0, 0, 0, 'W', 'E', 'B', 'P', 'V', 'P', '8', 'L'},
    };
    for (const std::vector<uint8_t>& head : heads) {
        BitmapRecord* b = nullptr;
        EXPECT_EQ(zelLoadBitmapFromMemory(head.data(), head.size(), &b, nullptr, nullptr), ZELBASE_ERR_UNAVAILABLE);
        EXPECT_EQ(b, nullptr);
    }
    Bitmap image = zeltest::RandomBitmap(PX_RGB, 4, 3, 1);
    for (int32_t format : {ZELBASE_FORMAT_GIF, ZELBASE_FORMAT_TIFF, ZELBASE_FORMAT_WEBP}) {
        void* bytes = nullptr;
        size_t size = 0;
        EXPECT_EQ(zelSaveBitmapToMemory(image.get(), format, 0, &bytes, &size), ZELBASE_ERR_UNAVAILABLE) << format;
        EXPECT_EQ(bytes, nullptr);
    }
}

#endif

}  // namespace
