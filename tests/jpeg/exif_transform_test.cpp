// SPDX-License-Identifier: MIT
// Code 6 turns an image upright by its EXIF orientation and resets the
// orientation to 1; whenever the image is turned, the EXIF thumbnail is turned
// the same way through a scratch file, unless it would grow.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "jpeg/transform.h"
#include "support/jpeg_files.h"
#include "zel.h"
#include "zelbase.h"

namespace {

using namespace zeltest;

// The variable the temporary directory comes from: TMPDIR on POSIX, TMP on
// Windows (the first one GetTempPathW reads).
#ifdef _WIN32
constexpr const char* kTempVariable = "TMP";
void SetVariable(const char* name, const char* value) { _putenv_s(name, value); }
// An empty value makes _putenv_s remove the variable, so this matches unsetenv in the other
// branch.
void UnsetVariable(const char* name) { _putenv_s(name, ""); }
#else
constexpr const char* kTempVariable = "TMPDIR";
void SetVariable(const char* name, const char* value) { setenv(name, value, 1); }
void UnsetVariable(const char* name) { unsetenv(name); }
#endif

// Points the temporary directory, where the scratch files go, at a directory
// of the test.
class ScratchDirectory {
public:
    // dir_ is already built when the body runs, so its path is ready to use. The old value is
    // copied into old_ before the variable is set, because the pointer from getenv need not
    // survive a change to the environment.
    ScratchDirectory() {
        const char* old = std::getenv(kTempVariable);
        if (old != nullptr) old_ = old, hadOld_ = true;
        SetVariable(kTempVariable, dir_.path().c_str());
    }
    // Puts the variable back before dir_ is destroyed, since members go after the destructor body.
    // hadOld_ tells a variable that was unset from one that held an empty string.
    ~ScratchDirectory() {
        if (hadOld_) {
            SetVariable(kTempVariable, old_.c_str());
        } else {
            UnsetVariable(kTempVariable);
        }
    }
    std::vector<std::string> Entries() const { return dir_.Entries(); }

private:
    TempDir dir_;
    std::string old_;
    bool hadOld_ = false;
};

// With hs and vs of 2 the smallest unit a lossless transform can move is 16 x 16 pixels (8 times
// the sampling factor each way), with 1 and 1 it is 8 x 8. The sizes the tests expect follow from
// this.
JpegRecipe Picture(int w, int h, int hs, int vs, uint32_t seed) {
    JpegRecipe s;
    s.width = w, s.height = h, s.components = 3, s.hSampling = hs, s.vSampling = vs, s.seed = seed;
    return s;
}

// EXIF orientation to libjpeg transform kind.
int KindOfOrientation(int o) {
    // Indexed by orientation, with slot 0 unused. For example 6 gives 5 (rotate 90), 8 gives 7
    // (rotate 270) and 3 gives 6 (rotate 180). A value outside 1 to 8 counts as kind 0, no
    // transform.
    static const int kKinds[9] = {0, 0, 1, 6, 2, 3, 5, 4, 7};
    return o >= 1 && o <= 8 ? kKinds[o] : 0;
}

std::vector<std::string> JpegtranOptions(int kind) {
    static const char* const kOptions[8][2] = {{nullptr, nullptr}, {"-flip", "horizontal"}, {"-flip", "vertical"},
                                               {"-transpose", nullptr}, {"-transverse", nullptr}, {"-rotate", "90"},
                                               {"-rotate", "180"}, {"-rotate", "270"}};
    // -trim drops the partial blocks at an edge that cannot be mirrored, which the comparison with
    // the library depends on: rotating 35 x 19 by 90 degrees gives 16 x 35, not 19 x 35.
    std::vector<std::string> o = {"-copy", "all", "-optimize", "-trim"};
    // Unused slots are null and skipped, so kind 0 adds no transform option at all.
    for (const char* a : kOptions[kind]) {
        if (a != nullptr) o.push_back(a);
    }
    return o;
}

// The thumbnail as the library transforms a JPEG file of its own.
Bytes TransformedAlone(const Bytes& jpeg, int kind) {
    // The library rewrites the file in place, so the result is read back from the same path. An
    // empty result means the transform failed.
    TempDir dir;
    const std::string path = dir.File("thumb.jpg");
    WriteFileBytes(path, jpeg);
    zel::jpeg::TransformRequest request;
    request.kind = static_cast<zel::jpeg::TransformKind>(kind);
    if (!zel::jpeg::LosslessTransformFile(Wide(path).c_str(), request)) return {};
    return ReadFileBytes(path);
}

// Looks at the marker code alone, so an APP1 holding something other than EXIF is returned too.
// The pointer leads into d and is valid only while d lives; it is null when there is no APP1.
const Marker* FirstApp1(const Decoded& d) {
    for (const Marker& m : d.markers) {
        if (m.code == 0xE1) return &m;
    }
    return nullptr;
}

// Writes v in the byte order of the EXIF block: the value 1 becomes 00 01 when big is true and 01
// 00 when it is false.
void Put16(Bytes& b, size_t at, uint16_t v, bool big) {
    b.at(at) = static_cast<uint8_t>(big ? v >> 8 : v);
    b.at(at + 1) = static_cast<uint8_t>(big ? v : v >> 8);
}

struct Outcome {
    uint16_t result;
    Decoded before, after;
    std::vector<std::string> entries, scratch;
};

// Runs one transform on a 35 x 19 picture and records what the file and both directories look like
// around it. The checks here are EXPECT, as ASSERT cannot be used in a function that returns a
// value, so callers still have to check result first.
Outcome TransformWithExif(const Bytes& exif, uint16_t code, std::vector<Marker> extra = {}) {
    JpegRecipe recipe = Picture(35, 19, 2, 2, 3);
    recipe.markers = {{0xE1, exif}, {0xFE, {'c'}}};
    // The extra markers go after the first APP1 and the comment, so an APP1 among them is the
    // second one in the file.
    recipe.markers.insert(recipe.markers.end(), extra.begin(), extra.end());
    const Bytes source = EncodeJpeg(recipe);
    Outcome run;
    EXPECT_TRUE(DecodeJpeg(source, &run.before));
    TempDir dir;
    // Must exist before the transform is called, or the scratch files would go to the real
    // temporary directory and the check for leftovers would see nothing.
    ScratchDirectory scratch;
    const std::string path = dir.File("photo.jpg");
    WriteFileBytes(path, source);
    run.result = zelJpegLosslessTransform(Wide(path).c_str(), code);
    EXPECT_TRUE(DecodeJpeg(ReadFileBytes(path), &run.after));
    // Both listings are taken here because the two directories are local and end with this
    // function.
    run.entries = dir.Entries();
    run.scratch = scratch.Entries();
    return run;
}

TEST(JpegExifTransform, TurnsTheImageAndItsThumbnailUprightForEveryOrientation) {
    const Bytes thumb = EncodeJpeg(Picture(24, 16, 2, 2, 9));
    for (int o = 1; o <= 8; ++o) {
        // Even orientations use big-endian EXIF and odd ones little-endian, so the loop goes
        // through both byte orders.
        const bool big = o % 2 == 0;
        SCOPED_TRACE(testing::Message() << "orientation " << o << (big ? " MM" : " II"));
        const int kind = KindOfOrientation(o);
        const int thumbOrientation = o == 1 ? 6 : o;  // for 1 it must stay whatever it was
        ExifLayout layout;
        const Bytes exif = BuildExif({big, o, thumb, thumbOrientation, 2}, &layout);
        const Outcome run = TransformWithExif(exif, 6);
        ASSERT_EQ(run.result, ZEL_OK);
        EXPECT_EQ(run.entries, std::vector<std::string>{"photo.jpg"});
        EXPECT_TRUE(run.scratch.empty()) << "scratch files left: " << run.scratch.size();

        const Decoded expected = TransformPixels(run.before, kind, 16, 16);
        ASSERT_EQ(run.after.width, expected.width);
        ASSERT_EQ(run.after.height, expected.height);
        // The expected picture is made by moving decoded pixels, while the library's output is
        // decoded after the turn, so small rounding differences are allowed.
        EXPECT_LT(MeanDifference(run.after, expected), 1.0);

        // The EXIF block keeps its size and layout: the orientation becomes 1
        // and, when the image turned, the thumbnail is the transformed one at
        // the old offset (the old bytes after its end stay) with orientation 1.
        const Marker* app1 = FirstApp1(run.after);
        ASSERT_NE(app1, nullptr);
        // Starting from the original block means that a change to any byte not patched below makes
        // the comparison fail.
        Bytes want = exif;
        Put16(want, layout.orientationValue, 1, big);
        if (kind != 0) {
            const Bytes turned = TransformedAlone(thumb, kind);
            ASSERT_FALSE(turned.empty());
            // The turned thumbnail has to fit in the room of the old one, otherwise the copy below
            // would run past it.
            ASSERT_LE(turned.size(), thumb.size());
            std::copy(turned.begin(), turned.end(), want.begin() + layout.thumbnailOffset);
            Put16(want, layout.thumbOrientationValue, 1, big);
        }
        EXPECT_TRUE(app1->data == want);
        Decoded thumbAfter, thumbBefore;
        // The range runs to the end of the block, leftover bytes included, so this relies on the
        // decoder stopping at the thumbnail's own end marker.
        ASSERT_TRUE(DecodeJpeg(Bytes(app1->data.begin() + layout.thumbnailOffset, app1->data.end()), &thumbAfter));
        ASSERT_TRUE(DecodeJpeg(thumb, &thumbBefore));
        EXPECT_LT(MeanDifference(thumbAfter, TransformPixels(thumbBefore, kind, 16, 16)), 1.0);
    }
}

TEST(JpegExifTransform, MatchesJpegtranForEveryOrientation) {
    if (JpegtranPath().empty()) GTEST_SKIP() << "jpegtran (libjpeg-turbo-progs) is not installed";
    for (int o = 2; o <= 8; ++o) {
        SCOPED_TRACE(testing::Message() << "orientation " << o);
        JpegRecipe recipe = Picture(35, 19, 2, 2, 4);
        recipe.markers = {{0xE1, BuildExif({false, o, {}, -1, 1})}};
        TempDir dir;
        WriteFileBytes(dir.File("photo.jpg"), EncodeJpeg(recipe));
        // jpegtran has to run first: the library call that follows replaces photo.jpg, which is
        // the input of both.
        ASSERT_TRUE(RunJpegtran(JpegtranOptions(KindOfOrientation(o)), dir.File("photo.jpg"), dir.File("peer.jpg")));
        ASSERT_EQ(zelJpegLosslessTransform(Wide(dir.File("photo.jpg")).c_str(), 6), ZEL_OK);
        Decoded ours, peer;
        ASSERT_TRUE(DecodeJpeg(ReadFileBytes(dir.File("photo.jpg")), &ours));
        ASSERT_TRUE(DecodeJpeg(ReadFileBytes(dir.File("peer.jpg")), &peer));
        // Both tools rearrange the same coefficients without recoding the picture, so the decoded
        // pixels must be identical, with no tolerance.
        EXPECT_EQ(MaxDifference(ours, peer), 0);
    }
}

TEST(JpegExifTransform, WithoutAnOrientationInTheFirstApp1OnlyRewrites) {
    const Bytes xmp = {'h', 't', 't', 'p', ':', '/', '/', 'n', 's', 0, '<', 'x', '/', '>'};
    struct Case {
        const char* name;
        Bytes first;
        std::vector<Marker> extra;
    };
    // In the last case the second APP1 asks for a quarter turn, which would change the 35 x 19
    // picture to 16 x 35; equal pixels show that it was ignored.
    const Case cases[] = {
        {"EXIF without an orientation tag", BuildExif({false, -1, {}, -1, 3}), {}},
        {"an APP1 that is not EXIF", xmp, {}},
        {"orientation only in the second APP1", xmp, {{0xE1, BuildExif({true, 6, {}, -1, 1})}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Outcome run = TransformWithExif(c.first, 6, c.extra);
        ASSERT_EQ(run.result, ZEL_OK);
        EXPECT_EQ(MaxDifference(run.after, run.before), 0);
        EXPECT_TRUE(SameMarkers(run.after.markers, run.before.markers));
    }
    // No APP1 at all.
    TempDir dir;
    const JpegRecipe recipe = Picture(35, 19, 2, 2, 3);
    WriteFileBytes(dir.File("plain.jpg"), EncodeJpeg(recipe));
    ASSERT_EQ(zelJpegLosslessTransform(Wide(dir.File("plain.jpg")).c_str(), 6), ZEL_OK);
    Decoded before, after;
    // Encoding the recipe a second time stands in for the source, which was overwritten; this
    // needs EncodeJpeg to give the same picture for the same recipe.
    ASSERT_TRUE(DecodeJpeg(EncodeJpeg(recipe), &before));
    ASSERT_TRUE(DecodeJpeg(ReadFileBytes(dir.File("plain.jpg")), &after));
    EXPECT_EQ(MaxDifference(after, before), 0);
}

TEST(JpegExifTransform, OtherCodesTurnTheThumbnailButLeaveTheOrientation) {
    const Bytes thumb = EncodeJpeg(Picture(24, 16, 2, 2, 9));
    ExifLayout layout;
    const Bytes exif = BuildExif({true, 6, thumb, 6, 2}, &layout);
    const Outcome run = TransformWithExif(exif, 1);  // rotate 90
    ASSERT_EQ(run.result, ZEL_OK);
    EXPECT_TRUE(run.scratch.empty());
    // Rotating by 90 degrees makes the 19 rows the new width, trimmed to one whole unit of 16; the
    // 35 columns become the height and keep their partial unit.
    EXPECT_EQ(run.after.width, 16);
    EXPECT_EQ(run.after.height, 35);
    const Marker* app1 = FirstApp1(run.after);
    ASSERT_NE(app1, nullptr);
    Bytes want = exif;  // the image's orientation stays 6
    const Bytes turned = TransformedAlone(thumb, 5);
    std::copy(turned.begin(), turned.end(), want.begin() + layout.thumbnailOffset);
    // The thumbnail's own orientation is reset even though the image's is not.
    Put16(want, layout.thumbOrientationValue, 1, true);
    EXPECT_TRUE(app1->data == want);
}

TEST(JpegExifTransform, AThumbnailThatCannotBeTurnedInPlaceStaysAsItWas) {
    // An arithmetic-coded thumbnail comes back Huffman-coded, and larger.
    JpegRecipe arithmetic = Picture(32, 32, 1, 1, 11);
    arithmetic.arithmetic = true;
    const Bytes grows = EncodeJpeg(arithmetic);
    // Guards the test data: if this thumbnail did not grow, the case would no longer exercise the
    // refusal.
    ASSERT_GT(TransformedAlone(grows, 5).size(), grows.size());
    const Bytes garbage(200, 0x42);  // not a JPEG: the nested transform fails
    for (const Bytes* thumb : {&grows, &garbage}) {
        SCOPED_TRACE(thumb == &grows ? "would grow" : "not a JPEG");
        ExifLayout layout;
        const Bytes exif = BuildExif({false, 6, *thumb, 6, 2}, &layout);
        const Outcome run = TransformWithExif(exif, 6);
        ASSERT_EQ(run.result, ZEL_OK);
        EXPECT_EQ(run.entries, std::vector<std::string>{"photo.jpg"});
        EXPECT_TRUE(run.scratch.empty());
        EXPECT_EQ(run.after.width, 16);  // the image itself is turned
        const Marker* app1 = FirstApp1(run.after);
        ASSERT_NE(app1, nullptr);
        Bytes want = exif;
        // Only the image's orientation changes. The thumbnail's bytes and its own orientation of 6
        // stay, since it was not turned.
        Put16(want, layout.orientationValue, 1, false);
        EXPECT_TRUE(app1->data == want);
    }
}

// A thumbnail may carry an EXIF thumbnail of its own: the nested runs turn
// those too, down to a fixed depth, and leave deeper ones alone.
TEST(JpegExifTransform, NestedThumbnailsAreTurnedToAFixedDepth) {
    // Five levels of 32 x 16 pictures, each the thumbnail of the one above.
    const int kLevels = 5;
    Bytes inner = EncodeJpeg(Picture(32, 16, 2, 2, 20));
    // Builds from the inside out: the first picture is the deepest, and four rounds wrap it, which
    // makes five levels. The last one written becomes the main image, level 0 in the loop below.
    for (int level = kLevels - 1; level >= 1; --level) {
        JpegRecipe recipe = Picture(32, 16, 2, 2, 20 + level);
        recipe.markers = {{0xE1, BuildExif({level % 2 == 0, 1, inner, 1, 1})}};
        inner = EncodeJpeg(recipe);
    }
    TempDir dir;
    ScratchDirectory scratch;
    const std::string path = dir.File("photo.jpg");
    WriteFileBytes(path, inner);
    ASSERT_EQ(zelJpegLosslessTransform(Wide(path).c_str(), 1), ZEL_OK);
    EXPECT_TRUE(scratch.Entries().empty());

    Bytes current = ReadFileBytes(path);
    for (int level = 0; level < kLevels; ++level) {
        SCOPED_TRACE(testing::Message() << "level " << level);
        Decoded d;
        ASSERT_TRUE(DecodeJpeg(current, &d));
        // The main image and three levels of thumbnails below it are turned.
        const bool turned = level <= zel::jpeg::kMaxThumbnailNesting;
        // Both sides are multiples of 16, so nothing is trimmed and 32 x 16 turns into exactly 16
        // x 32. The width alone tells whether a level was turned.
        EXPECT_EQ(d.width, turned ? 16 : 32);
        EXPECT_EQ(d.height, turned ? 32 : 16);
        // The deepest picture was encoded without an APP1, so there is nothing further to open.
        if (level == kLevels - 1) break;
        const Marker* app1 = FirstApp1(d);
        ASSERT_NE(app1, nullptr);
        ThumbInfo info;
        ASSERT_NE(EXIFThumbGet(app1->data.data(), static_cast<uint32_t>(app1->data.size()), &info), 0);
        // Steps one level down by cutting the thumbnail out of the block; d holds its own markers,
        // so overwriting current here is fine.
        current.assign(app1->data.begin() + info.Offset, app1->data.begin() + info.Offset + info.Size);
    }
}

}  // namespace
