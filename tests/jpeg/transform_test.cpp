// SPDX-License-Identifier: MIT
// zelJpegLosslessTransform on small JPEG files made here with libjpeg: the
// geometry and trimming of every code, the coding of the output (one
// sequential scan, optimised Huffman tables, every marker kept), byte-for-byte
// agreement with Debian's jpegtran, and the codes that only rewrite.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/jpeg_files.h"
#include "zel.h"

namespace {

using namespace zeltest;

// Drives the transform through files: a recipe is encoded in memory, written as image.jpg into a
// fresh temporary directory, transformed in place through Transform, then read back and decoded.
// The tests differ in what they hold the result against: a pixel-level model of the move, jpegtran
// run on the same input, or the decoded source itself. KindOfCode and JpegtranOptions translate
// the same codes for the model and for jpegtran, so the two must agree with each other.
struct Image {
    const char* name;
    JpegRecipe recipe;
};

JpegRecipe Recipe(int w, int h, int components, int hs, int vs, bool progressive = false, uint32_t seed = 1) {
    JpegRecipe s;
    s.width = w, s.height = h, s.components = components, s.hSampling = hs, s.vSampling = vs;
    s.progressive = progressive, s.seed = seed;
    return s;
}

// Works on its own copy, so the recipe passed in stays as it was. The markers are out of numerical
// order, and the 300-byte payload needs both bytes of the segment's length field.
JpegRecipe WithMarkers(JpegRecipe s) {
    s.markers = {{0xFE, {'h', 'e', 'l', 'l', 'o'}},
                 {0xE2, Bytes(300, 0x5A)},
                 {0xEC, {'D', 'u', 'c', 'k', 'y', 0, 1}},
                 {0xE1, {'h', 't', 't', 'p', ':', '/', '/', 'n', 's', 0, '<', 'x', '/', '>'}}};
    return s;
}

// The sizes mix whole and partial MCUs: 32x48 at 2x2 sampling divides evenly into 16x16, while
// 35x19 leaves 3 columns and 3 rows over. The last test picks entries 4 and 6 by position, so new
// pictures belong at the end.
const std::vector<Image> kImages = {
    {"grey_16x16", Recipe(16, 16, 1, 1, 1)},
    {"grey_13x11", Recipe(13, 11, 1, 1, 1)},
    {"yuv444_21x13", Recipe(21, 13, 3, 1, 1)},
    {"yuv420_32x48", Recipe(32, 48, 3, 2, 2)},
    {"yuv420_35x19", Recipe(35, 19, 3, 2, 2)},
    {"yuv422_27x17", Recipe(27, 17, 3, 2, 1)},
    {"yuv420_progressive_35x19", Recipe(35, 19, 3, 2, 2, true)},
    {"yuv420_markers_40x24", WithMarkers(Recipe(40, 24, 3, 2, 2, false, 5))},
};

// A scan of a single component is not interleaved, so its MCU is one 8x8 block whatever the
// sampling; with three components, a factor of 2 gives 16.
int McuWidth(const JpegRecipe& s) { return s.components == 1 ? 8 : 8 * s.hSampling; }
int McuHeight(const JpegRecipe& s) { return s.components == 1 ? 8 : 8 * s.vSampling; }

// Code 1..5 to the libjpeg transform kind it stands for.
int KindOfCode(uint16_t code) {
    // Kinds 3 and 4, transpose and transverse in libjpeg's numbering, have no code here. Kind 0
    // moves nothing.
    switch (code) {
        case 1: return 5;
        case 2: return 6;
        case 3: return 7;
        case 4: return 2;
        case 5: return 1;
        default: return 0;
    }
}

// Code 0 adds no geometric option, so jpegtran then only recodes the file. Without -progressive
// its output is sequential even when the input is progressive.
std::vector<std::string> JpegtranOptions(uint16_t code) {
    std::vector<std::string> o = {"-copy", "all", "-optimize", "-trim"};
    switch (code) {
        case 1: o.insert(o.end(), {"-rotate", "90"}); break;
        case 2: o.insert(o.end(), {"-rotate", "180"}); break;
        case 3: o.insert(o.end(), {"-rotate", "270"}); break;
        case 4: o.insert(o.end(), {"-flip", "vertical"}); break;
        case 5: o.insert(o.end(), {"-flip", "horizontal"}); break;
        default: break;
    }
    return o;
}

// The temporary from Wide lives until the end of the full expression, so the pointer stays valid
// during the call.
uint16_t Transform(const std::string& path, uint16_t code) {
    return zelJpegLosslessTransform(Wide(path).c_str(), code);
}

TEST(JpegTransform, EveryCodeMovesPixelsTrimsPartialMcusAndWritesOneOptimisedScan) {
    for (const Image& image : kImages) {
        const Bytes source = EncodeJpeg(image.recipe);
        Decoded before;
        ASSERT_TRUE(DecodeJpeg(source, &before));
        for (uint16_t code = 1; code <= 5; ++code) {
            SCOPED_TRACE(testing::Message() << image.name << " code " << code);
            TempDir dir;
            const std::string path = dir.File("image.jpg");
            WriteFileBytes(path, source);
            // A failed ASSERT leaves the whole test, not just this code, so the remaining pictures
            // are then not tried.
            ASSERT_EQ(Transform(path, code), ZEL_OK);
            EXPECT_EQ(dir.Entries(), std::vector<std::string>{"image.jpg"}) << "no temporary file is left";

            const Bytes output = ReadFileBytes(path);
            Decoded after;
            ASSERT_TRUE(DecodeJpeg(output, &after));
            // The model starts from the decoded source and needs the MCU size to trim: turning
            // 35x19 at 2x2 sampling by 180 degrees leaves 32x16.
            const Decoded expected =
                TransformPixels(before, KindOfCode(code), McuWidth(image.recipe), McuHeight(image.recipe));
            // The sizes are fatal checks because the pixel comparisons below only make sense
            // between pictures of equal size.
            ASSERT_EQ(after.width, expected.width);
            ASSERT_EQ(after.height, expected.height);
            // The coefficients are moved, not recomputed: only the decoder's
            // rounding and chroma upsampling along moved block edges differ
            // (measured: at most 11, on average under 0.7). Any other
            // rotation or flip of these pictures is off by 7 or more on average.
            EXPECT_LE(MaxDifference(after, expected), 16);
            // The mean is what exposes a wrong orientation; the maximum alone would let a small
            // error across the whole picture pass.
            EXPECT_LT(MeanDifference(after, expected), 1.0);
            EXPECT_FALSE(after.progressive);
            EXPECT_EQ(CountScans(output), 1);
            EXPECT_FALSE(HasStandardHuffmanTable(output));
            EXPECT_TRUE(SameMarkers(after.markers, before.markers));
        }
    }
}

TEST(JpegTransform, OutputEqualsJpegtranByteForByte) {
    if (JpegtranPath().empty()) GTEST_SKIP() << "jpegtran (libjpeg-turbo-progs) is not installed";
    for (const Image& image : kImages) {
        const Bytes source = EncodeJpeg(image.recipe);
        for (uint16_t code = 0; code <= 5; ++code) {
            SCOPED_TRACE(testing::Message() << image.name << " code " << code);
            TempDir dir;
            const std::string path = dir.File("image.jpg");
            WriteFileBytes(path, source);
            // The peer has to be made first: Transform overwrites image.jpg, and jpegtran would
            // otherwise start from the already moved picture.
            ASSERT_TRUE(RunJpegtran(JpegtranOptions(code), path, dir.File("peer.jpg")));
            ASSERT_EQ(Transform(path, code), ZEL_OK);
            const Bytes ours = ReadFileBytes(path);
            const Bytes peer = ReadFileBytes(dir.File("peer.jpg"));
            Decoded a, b;
            ASSERT_TRUE(DecodeJpeg(ours, &a));
            ASSERT_TRUE(DecodeJpeg(peer, &b));
            // Checked apart from the bytes so that a failure shows whether the picture changed or
            // only its coding.
            EXPECT_EQ(MaxDifference(a, b), 0) << "decoded pixels differ";
            EXPECT_TRUE(ours == peer) << "files differ: " << ours.size() << " against " << peer.size() << " bytes";
        }
    }
}

TEST(JpegTransform, CodesWithoutGeometricChangeRewriteTheFile) {
    // A sequential file with the standard tables and a progressive one: both
    // come back with the same pixels as one scan with optimised tables.
    for (const Image& image : {kImages[4], kImages[6]}) {
        const Bytes source = EncodeJpeg(image.recipe);
        Decoded before;
        ASSERT_TRUE(DecodeJpeg(source, &before));
        // The list deduces int, hence the cast at the call; 65535 is the largest uint16_t, so no
        // value changes in it.
        for (uint16_t code : {0, 7, 8, 100, 65535}) {
            SCOPED_TRACE(testing::Message() << image.name << " code " << code);
            TempDir dir;
            const std::string path = dir.File("image.jpg");
            WriteFileBytes(path, source);
            ASSERT_EQ(Transform(path, static_cast<uint16_t>(code)), ZEL_OK);
            const Bytes output = ReadFileBytes(path);
            Decoded after;
            ASSERT_TRUE(DecodeJpeg(output, &after));
            // Exact equality is required here, unlike after a move, because each block keeps its
            // neighbours and the decoder rounds and upsamples as before.
            EXPECT_EQ(MaxDifference(after, before), 0);
            EXPECT_FALSE(after.progressive);
            EXPECT_EQ(CountScans(output), 1);
            EXPECT_FALSE(HasStandardHuffmanTable(output));
            EXPECT_EQ(dir.Entries(), std::vector<std::string>{"image.jpg"});
        }
    }
}

}  // namespace
