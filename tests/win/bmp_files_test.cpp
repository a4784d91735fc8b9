// SPDX-License-Identifier: MIT
// BMP files as common tools write them: the zel tool reads each with the right
// pixels (against Pillow's decoding), and the BMP files it writes decode in
// Pillow to the pixels of their source.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "tests/win/win_support.h"

namespace {

using namespace wintest;
using zeltest::Bitmap;

// Drives a Python script and the zel tool as separate processes and compares the files they leave
// in a scratch directory. The fixture has the script fill that directory before each test body
// runs and deletes it afterwards. One test loads the tool's PNG in process and checks it against
// raw RGB bytes, another hands the tool's BMP output back to the script, and the last expects a
// failing exit status for shortened input.
std::string Quote(const std::string& s) { return "\"" + s + "\""; }

class BmpFiles : public ::testing::Test {
protected:
    void SetUp() override {
        if (std::string(ZEL_PIL_PYTHON).empty()) GTEST_SKIP() << "no Python with Pillow";
        // The test name in the path keeps tests of this fixture that run in parallel processes
        // from deleting each other's samples.
        dir_ = std::filesystem::temp_directory_path() /
               ("zel-bmp-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir_);
        const std::string make = Quote(ZEL_PIL_PYTHON) + " " + Quote(ZEL_BMP_SAMPLES) + " make " + Quote(dir_.string());
        ASSERT_EQ(std::system(make.c_str()), 0);
    }
    void TearDown() override {
        // dir_ is still empty when SetUp skipped, because the skip returns before assigning it and
        // TearDown runs regardless.
        if (!dir_.empty()) std::filesystem::remove_all(dir_);
    }
    // Returns the raw std::system status, whose encoding depends on the platform, so callers only
    // compare it with zero. Paths in args must already be quoted.
    int Tool(const std::string& args) {
        const std::string cmd = Quote(ZEL_TOOL_PATH) + " " + args + " 2>&1";
        return std::system(cmd.c_str());
    }
    std::filesystem::path dir_;
};

TEST_F(BmpFiles, ReadWithThePixelsPillowDecodes) {
    std::ifstream manifest(dir_ / "manifest.txt");
    std::string name;
    int w, h, count = 0;
    while (manifest >> name >> w >> h) {
        SCOPED_TRACE(name);
        ++count;
        const std::string bmp = (dir_ / (name + ".bmp")).string(), png = (dir_ / (name + ".png")).string();
        ASSERT_EQ(Tool("dib-roundtrip " + Quote(bmp) + " " + Quote(png)), 0);
        BitmapRecord* raw = nullptr;
        ASSERT_EQ(zelLoadBitmap(png.c_str(), &raw, nullptr, nullptr), ZEL_OK);
        Bitmap got(raw);
        ASSERT_EQ(got->Width, w);
        ASSERT_EQ(got->Height, h);
        std::ifstream rgbFile(dir_ / (name + ".rgb"), std::ios::binary);
        const std::vector<uint8_t> want((std::istreambuf_iterator<char>(rgbFile)), std::istreambuf_iterator<char>());
        // Checked before indexing: a missing or short .rgb file would otherwise be read past its
        // end.
        ASSERT_EQ(want.size(), static_cast<size_t>(3 * w * h));
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const Rgb c = ColourAt(got.get(), x, y);
                // Rows are packed without padding: with w = 4, pixel (1, 2) starts at byte 3 * (2
                // * 4 + 1) = 27.
                const uint8_t* p = &want[3 * (y * w + x)];
                ASSERT_TRUE(c.r == p[0] && c.g == p[1] && c.b == p[2])
                    << "pixel " << x << "," << y << ": " << c.r << "," << c.g << "," << c.b << " against "
                    << int(p[0]) << "," << int(p[1]) << "," << int(p[2]);
            }
    }
    // Without a minimum, a missing manifest would pass, since the loop would never run.
    EXPECT_GE(count, 17);
}

TEST_F(BmpFiles, WrittenFilesDecodeInPillow) {
    for (const char* mode : {"1", "L", "P", "RGB", "RGBA"}) {
        SCOPED_TRACE(mode);
        const std::string stem = std::string("source_") + mode;
        ASSERT_EQ(Tool("dib-roundtrip " + Quote((dir_ / (stem + ".png")).string()) + " " +
                       Quote((dir_ / (stem + ".out.bmp")).string())),
                  0);
    }
    const std::string check = Quote(ZEL_PIL_PYTHON) + " " + Quote(ZEL_BMP_SAMPLES) + " check " + Quote(dir_.string());
    EXPECT_EQ(std::system(check.c_str()), 0);
}

// A file whose header promises more than the file holds is refused.
TEST_F(BmpFiles, TruncatedFilesAreRefused) {
    const std::filesystem::path src = dir_ / "rgb32.bmp";
    std::ifstream in(src, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The cuts fall inside the 14-byte file header, inside the info header, shortly after byte 54
    // where a 40-byte info header ends, and one byte before the end.
    for (size_t keep : {size_t(10), size_t(30), size_t(60), bytes.size() - 1}) {
        SCOPED_TRACE(keep);
        const std::filesystem::path cut = dir_ / "cut.bmp";
        // The temporary stream closes at the end of this statement, so the bytes are on file
        // before the tool opens it; each pass overwrites the previous cut.
        std::ofstream(cut, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(keep));
        EXPECT_NE(Tool("dib-roundtrip " + Quote(cut.string()) + " " + Quote((dir_ / "cut.png").string())), 0);
    }
}

}  // namespace
