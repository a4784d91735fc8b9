// SPDX-License-Identifier: MIT
// The three loaders: the load parameters they set, the conversion of what was
// loaded, and the load's own failure passed through.
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/win/win_support.h"
#include "zel.h"

namespace {

using namespace wintest;
using zeltest::Bitmap;

class Loaders : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = std::filesystem::temp_directory_path() /
               ("zel-loaders-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir_);
        source_ = zeltest::RandomBitmap(PX_RGB, 5, 3, 8);
        path_ = (dir_ / "picture.png").string();
        ASSERT_EQ(zelSaveBitmap(path_.c_str(), source_.get(), ZELBASE_FORMAT_PNG, 0), ZEL_OK);
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }

    // The file's pixels as blue, green, red, 255 per pixel, bottom row first.
    std::vector<uint8_t> ExpectedBgra() const {
        std::vector<uint8_t> v;
        for (int y = 2; y >= 0; --y)
            for (int x = 0; x < 5; ++x) {
                const uint8_t* p = zeltest::PixelAt(source_.get(), x, y);
                v.insert(v.end(), {p[2], p[1], p[0], 255});
            }
        return v;
    }

    std::filesystem::path dir_;
    std::string path_;
    Bitmap source_;
};

TEST_F(Loaders, IntoDibAsksForBottomUpBgraRows) {
    LoadParameters params{};
    params.Flags = 0x80;
    Block dib;
    ASSERT_EQ(zelLoadBitmapIntoDIB(path_.c_str(), dib.out(), &params, nullptr), ZEL_OK);
    EXPECT_EQ(params.Origin, ZEL_ORIGIN_BOTTOM_UP);
    EXPECT_EQ(params.PixelType, PX_BGRA);
    EXPECT_EQ(params.RowAlignment, 4u);
    EXPECT_EQ(params.Flags, 0x80u);
    const std::vector<uint8_t> bytes = dib.Bytes();
    const auto h = HeaderOf(bytes);
    EXPECT_EQ(h.biBitCount, 32);
    EXPECT_EQ(h.biWidth, 5);
    EXPECT_EQ(h.biHeight, 3);
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 40, bytes.end()), ExpectedBgra());
}

TEST_F(Loaders, IntoDibSection) {
    LoadParameters params{};
    Object section;
    ASSERT_EQ(zelLoadBitmapIntoDIBSection(path_.c_str(), section.bitmapOut(), &params, nullptr), ZEL_OK);
    ASSERT_NE(section.bitmap(), nullptr);
    zel::platform::BitmapFacts facts;
    ASSERT_TRUE(zel::platform::GetBitmapFacts(section.bitmap(), &facts));
    EXPECT_EQ(facts.bitsPixel, 32);
    ASSERT_NE(facts.bits, nullptr);
    const std::vector<uint8_t> expected = ExpectedBgra();
    EXPECT_EQ(0, std::memcmp(facts.bits, expected.data(), expected.size()));
    EXPECT_EQ(params.PixelType, PX_BGRA);
}

TEST_F(Loaders, IntoDdbAlsoSetsFlagBit0) {
    LoadParameters params{};
    params.Flags = 0x80;
    Object ddb;
    ASSERT_EQ(zelLoadBitmapIntoDDB(path_.c_str(), ddb.bitmapOut(), &params, nullptr), ZEL_OK);
    EXPECT_EQ(params.Flags, 0x81u);
    EXPECT_EQ(params.Origin, ZEL_ORIGIN_BOTTOM_UP);
    BitmapRecord* raw = nullptr;
    ASSERT_EQ(zelConvertDDBIntoBitmap(ddb.bitmap(), &raw), ZEL_OK);
    Bitmap back(raw);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x) {
            const uint8_t* s = zeltest::PixelAt(source_.get(), x, y);
            const uint8_t* d = zeltest::PixelAt(back.get(), x, 2 - y);
            ASSERT_TRUE(d[0] == s[2] && d[1] == s[1] && d[2] == s[0]);
        }
}

TEST_F(Loaders, LoadFailurePassesThrough) {
    const std::string missing = (dir_ / "missing.png").string();
    LoadParameters params{};
    BitmapRecord* probe = nullptr;
    const uint16_t expected = zelLoadBitmap(missing.c_str(), &probe, &params, nullptr);
    ASSERT_NE(expected, ZEL_OK);
    Block dib;
    EXPECT_EQ(zelLoadBitmapIntoDIB(missing.c_str(), dib.out(), &params, nullptr), expected);
    EXPECT_EQ(dib.get(), nullptr);
    Object section, ddb;
    EXPECT_EQ(zelLoadBitmapIntoDIBSection(missing.c_str(), section.bitmapOut(), &params, nullptr), expected);
    EXPECT_EQ(zelLoadBitmapIntoDDB(missing.c_str(), ddb.bitmapOut(), &params, nullptr), expected);
}

}  // namespace
