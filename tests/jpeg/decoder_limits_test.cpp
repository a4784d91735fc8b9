// SPDX-License-Identifier: MIT
// The decoders' limits: the memory bound (ZEL_JPEG_MAX_MEMORY, by default the
// lesser of half the physical memory and 4 GiB) checked against the frame a
// file declares before anything is allocated, and the scan and warning limits
// that keep small crafted progressive files from taking seconds. Over a limit
// the transform returns 255 with the source untouched, and the base library's
// loaders return 5.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#ifndef _WIN32
#include <sys/wait.h>
#include <unistd.h>
#endif

#include "common/decoder_limits.h"
#include "support/bitmaps.h"
#include "support/jpeg_files.h"
#include "zel.h"
#include "zelbase.h"

namespace {

using namespace zeltest;

// A grey progressive picture with a valid scan script of 64 + refinements
// scans: the DC scan, one scan per AC coefficient without its lowest bit, then
// that bit for the first `refinements` coefficients.
Bytes ManyScans(int refinements) {
    JpegRecipe r;
    r.components = 1;
    r.progressive = true;
    r.scans.push_back({{0}, 0, 0, 0, 0});
    for (int k = 1; k < 64; ++k) r.scans.push_back({{0}, k, k, 0, 1});
    for (int k = 1; k <= refinements; ++k) r.scans.push_back({{0}, k, k, 1, 0});
    return EncodeJpeg(r);
}

uint16_t Transform(const std::string& path, uint16_t code = 1) {
    return zelJpegLosslessTransform(Wide(path).c_str(), code);
}

// Transforms the bytes as a file: the result, and whether the file and its
// directory were left exactly as they were.
struct Outcome {
    uint16_t result;
    bool untouched;
};
Outcome TransformBytes(const Bytes& jpeg, uint16_t code = 1) {
    TempDir dir;
    const std::string path = dir.File("image.jpg");
    WriteFileBytes(path, jpeg);
    const uint16_t result = Transform(path, code);
    return {result, ReadFileBytes(path) == jpeg && dir.Entries() == std::vector<std::string>{"image.jpg"}};
}

uint16_t LoadBytes(const Bytes& file, const char* name = "image.jpg") {
    TempDir dir;
    WriteFileBytes(dir.File(name), file);
    BitmapRecord* b = nullptr;
    const uint16_t code = zelLoadBitmap(dir.File(name).c_str(), &b, nullptr, nullptr);
    zelFreeBitmap(b);
    return code;
}

TEST(DecoderLimits, MemoryBoundValues) {
    struct Case {
        const char* text;
        uint64_t bytes;  // 0: refused
    } cases[] = {
        {"1048576", 1048576},
        {"512K", 512ull << 10},
        {"512k", 512ull << 10},
        {"64M", 64ull << 20},
        {"3g", 3ull << 30},
        {"512KiB", 512ull << 10},
        {"64MiB", 64ull << 20},
        {"3gib", 3ull << 30},
        {"100M ", 100ull << 20},
        {" 5", 5},
        {"\t2G\n", 2ull << 30},
        {"1 G", 1ull << 30},
        {" 256 MiB ", 256ull << 20},
        {"18446744073709551615", UINT64_MAX},
        {"0", 0},
        {"0G", 0},
        {"", 0},
        {"   ", 0},
        {"M", 0},
        {"MiB", 0},
        {"12x", 0},
        {"1KB", 0},
        {"1Ki", 0},
        {"1MiBs", 0},
        {"1 2M", 0},
        {"-5", 0},
        {"-1", 0},
        {"+5", 0},
        {"0x100000", 0},
        {"1.5G", 0},
        {"lots", 0},
        {"18446744073709551616", 0},
        {"17179869184G", 0},
    };
    for (const Case& c : cases) {
        uint64_t bytes = 0;
        const bool ok = zel::platform::ParseMemoryBound(c.text, &bytes);
        EXPECT_EQ(ok, c.bytes != 0) << '"' << c.text << '"';
        if (ok) {
            EXPECT_EQ(bytes, c.bytes) << c.text;
        }
    }
    const uint64_t d = zel::platform::DefaultMemoryBound();
    EXPECT_GT(d, 0u);
    EXPECT_LE(d, 4ull << 30);
}

// 1,100 bytes declaring 64015 x 64776 pixels in colour: over 12 GB of
// coefficients, over any default bound (once 24.9 GB of live heap).
TEST(DecoderLimits, AFrameBeyondTheDefaultBoundFailsBeforeAllocating) {
    const Bytes jpeg = Declaring(64015, 64776, 3, 700);
    ASSERT_LT(jpeg.size(), 1200u);
    for (uint16_t code : {0, 1, 6}) {
        const Outcome o = TransformBytes(jpeg, code);
        EXPECT_EQ(o.result, ZEL_ERR_SYSTEM) << "code " << code;
        EXPECT_TRUE(o.untouched) << "code " << code;
    }
    EXPECT_EQ(LoadBytes(jpeg), ZELBASE_ERR_MEMORY);
}

// A 2 KB progressive file of 2064 x 64768 pixels whose scans carry no data
// (once 16 to 18 seconds of decoding): refused after a few damaged scans.
TEST(DecoderLimits, ManyScansWithoutDataAreRefused) {
    const Bytes jpeg = EmptyScans(2064, 64768, 2048);
    ASSERT_EQ(jpeg.size(), 2048u);
    const Outcome o = TransformBytes(jpeg);
    EXPECT_EQ(o.result, ZEL_ERR_SYSTEM);
    EXPECT_TRUE(o.untouched);
    EXPECT_NE(LoadBytes(jpeg), 0);
}

// Valid scan scripts: up to 100 scans are transformed and loaded, more are
// refused (a file of many scans costs a walk over the image per scan).
TEST(DecoderLimits, ScanCountLimit) {
    const Bytes within = ManyScans(36);  // 64 + 36 = 100 scans
    const Bytes beyond = ManyScans(37);  // 101 scans
    ASSERT_EQ(CountScans(within), 100);
    ASSERT_EQ(CountScans(beyond), 101);
    EXPECT_EQ(TransformBytes(within).result, ZEL_OK);
    EXPECT_EQ(LoadBytes(within), 0);
    const Outcome o = TransformBytes(beyond);
    EXPECT_EQ(o.result, ZEL_ERR_SYSTEM);
    EXPECT_TRUE(o.untouched);
    EXPECT_EQ(LoadBytes(beyond), ZELBASE_ERR_MEMORY);
}

#ifndef _WIN32
// The bound is read once per process: cases with a bound of their own run in
// a fresh copy of this program with only that case selected and
// ZEL_JPEG_MAX_MEMORY set. The child marks a pass by creating a file, so that
// a filter that selected nothing does not count as a pass.
bool PassesWithBound(const char* bound, const char* test) {
    TempDir dir;
    const std::string mark = dir.File("passed");
    const pid_t pid = fork();
    if (pid < 0) return false;
    if (pid == 0) {
        setenv("ZEL_JPEG_MAX_MEMORY", bound, 1);
        setenv("ZEL_TEST_BOUND_MARK", mark.c_str(), 1);
        const std::string filter = std::string("--gtest_filter=") + test;
        execl("/proc/self/exe", "decoder-limits-child", filter.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return false;
    return FileExists(mark);
}

// Only in the child process of PassesWithBound.
#define BOUND_CHILD_ONLY()                                                                  \
    const char* mark = std::getenv("ZEL_TEST_BOUND_MARK");                                 \
    if (mark == nullptr) GTEST_SKIP() << "runs in a child process with a bound of its own"

void MarkPassed() {
    if (!testing::Test::HasFailure()) WriteFileBytes(std::getenv("ZEL_TEST_BOUND_MARK"), Bytes{1});
}

TEST(DecoderLimitsChild, FramesOverTheBoundFailAsOutOfMemory) {
    BOUND_CHILD_ONLY();
    ASSERT_EQ(zel::platform::DecoderMemoryBound(), 256ull << 20);
    // 629 bytes declaring 16000 x 16000 grey pixels: 512 MB of coefficients
    // (once transformed with 0 and 1.5 GB resident).
    const Bytes jpeg = Declaring(16000, 16000, 1, 400);
    ASSERT_LT(jpeg.size(), 700u);
    for (uint16_t code : {0, 1, 5}) {
        const Outcome o = TransformBytes(jpeg, code);
        EXPECT_EQ(o.result, ZEL_ERR_SYSTEM) << "code " << code;
        EXPECT_TRUE(o.untouched) << "code " << code;
    }
    // In colour: 768 MB of pixels.
    EXPECT_EQ(LoadBytes(Declaring(16000, 16000, 3, 400)), ZELBASE_ERR_MEMORY);

    // Within the bound: 9000 x 9000 grey (162 MB of coefficients) is still
    // transformed; rotated it needs twice that, so only the horizontal flip
    // (done in place) passes.
    JpegRecipe flat;
    flat.width = flat.height = 9000, flat.components = 1, flat.flat = true, flat.arithmetic = true;
    const Bytes smaller = EncodeJpeg(flat);
    EXPECT_EQ(TransformBytes(smaller, 5).result, ZEL_OK);
    EXPECT_EQ(TransformBytes(smaller, 1).result, ZEL_ERR_SYSTEM);

    // PNG: 16000 x 16000 RGB is 768 MB of pixels.
    BitmapRecord* small = zelAllockBitmap(PX_RGB, 16, 16, 1, nullptr);
    ASSERT_NE(small, nullptr);
    TempDir dir;
    ASSERT_EQ(zelSaveBitmap(dir.File("small.png").c_str(), small, ZELBASE_FORMAT_PNG, 0), 0);
    zelFreeBitmap(small);
    const Bytes png = ReadFileBytes(dir.File("small.png"));
    EXPECT_EQ(LoadBytes(zeltest::PngDeclaring(png, 16000, 16000), "big.png"), ZELBASE_ERR_MEMORY);
    EXPECT_EQ(LoadBytes(zeltest::PngDeclaring(png, 16, 16), "same.png"), 0);
    MarkPassed();
}

TEST(DecoderLimits, TheEnvironmentVariableSetsTheBound) {
    EXPECT_TRUE(PassesWithBound("256M", "DecoderLimitsChild.FramesOverTheBoundFailAsOutOfMemory"));
}

TEST(DecoderLimitsChild, AnInvalidValueKeepsTheDefault) {
    BOUND_CHILD_ONLY();
    EXPECT_EQ(zel::platform::DecoderMemoryBound(), zel::platform::DefaultMemoryBound());
    MarkPassed();
}

TEST(DecoderLimits, AnInvalidValueKeepsTheDefault) {
    EXPECT_TRUE(PassesWithBound("lots", "DecoderLimitsChild.AnInvalidValueKeepsTheDefault"));
}
#endif

}  // namespace
