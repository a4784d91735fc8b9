// SPDX-License-Identifier: MIT
// The everyday commands typed as a user types them: resize, thumbnail, crop,
// flip, rotate, grey and convert against the base library's own calls, alone,
// in run and in batch; compare's verdicts and numbers; the messages of typing
// errors, number ranges and fonts; the progress line; zel help and its
// examples, and the README's list of them.
#include <cmath>
#include <functional>
#include <map>
#include <regex>

#include "tool_fixture.h"

namespace {

using zeltest::Bitmap;
using zeltest::Quote;

// Counts overlapping matches too, since the search resumes one character after the last hit: "aa"
// in "aaa" gives 2. An empty part matches at each position, so it gives the length plus one.
size_t Count(const std::string& text, const std::string& part) {
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

// Test fixture that adds a shell route to the base fixture. Run prefixes "zel" to its arguments
// and goes through Shell; Save writes the input pictures into the same folder, so the commands can
// name files without a path.
class Commands : public zeltest::Tool {
protected:
    // Runs a shell line in the test's folder with "zel" standing for the tool;
    // its exit code, standard output and standard error.
    int Shell(const std::string& line, std::string* out = nullptr, std::string* err = nullptr) {
        // "zel" is a shell function, so quoting, several words and whole example lines behave as
        // at a prompt; "$@" hands the arguments on without splitting them again. The redirections
        // are appended as text and bind to the last command of the line, so in a pipe or a list
        // only that command's output is captured.
        const std::string cmd = "cd " + Quote(dir_.string()) + " && zel() { LSAN_OPTIONS=suppressions=" +
                                Quote(ZEL_CLI_LSAN_SUPPRESSIONS) + " " + Quote(ZEL_TOOL_PATH) + " \"$@\"; }; " +
                                line + " >stdout.txt 2>stderr.txt";
        // system waits for the shell to end, so both output files are complete when they are read
        // below. The next call overwrites them, which is why the texts are copied out here.
        const int status = std::system(cmd.c_str());
        if (out != nullptr) *out = Read(Path("stdout.txt"));
        if (err != nullptr) *err = Read(Path("stderr.txt"));
        // -1 stands for a shell that did not exit normally, or could not be started. It is none of
        // the exit codes 0 to 3 that the tests expect, so such a run cannot pass as one of them.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    // The arguments are pasted into the shell line as they are: a caller that needs one argument
    // with blanks must quote it, as in 'blur 10'.
    int Run(const std::string& args, std::string* out = nullptr, std::string* err = nullptr) {
        return Shell("zel " + args, out, err);
    }
    // ASSERT_EQ returns from Save only, not from the test that called it. A failed save is
    // recorded, but the test goes on and may fail again when it uses the file.
    void Save(const std::string& name, const BitmapRecord* b, int32_t format = ZELBASE_FORMAT_PNG) {
        ASSERT_EQ(zelSaveBitmap(Path(name).c_str(), b, format, 90), 0) << name;
    }
};

// Each step runs three ways: alone, as a step of run, and through batch. The first result is
// checked pixel by pixel against a direct library call, the other two byte by byte against the
// first.
TEST_F(Commands, GeometryCommandsAreTheBaseLibraryCallsAloneInRunAndInBatch) {
    Bitmap rgb = zeltest::RandomBitmap(PX_RGB, 8, 6, 17);
    Save("in.png", rgb.get());
    // Sizes follow from the 8 x 6 source. --fit 4x4 scales by the smaller of 4/8 and 4/6, giving 4
    // x 3; --width 5 gives a height of 5 * 6 / 8 = 3.75, rounded to 4; --height 9 gives a width of
    // 9 * 8 / 6 = 12. thumbnail 2x5 gives 2 x 1.5, rounded to 2 x 2, and thumbnail 100 leaves the
    // size alone because it does not enlarge.
    struct Case {
        const char* args;
        int32_t width, height;
        std::function<uint16_t(const BitmapRecord*, BitmapRecord**)> service;
    } cases[] = {
        {"rotate 90", 6, 8, [](const BitmapRecord* s, BitmapRecord** d) { return zelTransformBitmap(s, ZELBASE_ROTATE_90, d); }},
        {"rotate -90", 6, 8, [](const BitmapRecord* s, BitmapRecord** d) { return zelTransformBitmap(s, ZELBASE_ROTATE_270, d); }},
        {"rotate 180", 8, 6, [](const BitmapRecord* s, BitmapRecord** d) { return zelTransformBitmap(s, ZELBASE_ROTATE_180, d); }},
        {"flip horizontal", 8, 6, [](const BitmapRecord* s, BitmapRecord** d) { return zelTransformBitmap(s, ZELBASE_FLIP_HORIZONTAL, d); }},
        {"flip vertical", 8, 6, [](const BitmapRecord* s, BitmapRecord** d) { return zelTransformBitmap(s, ZELBASE_FLIP_VERTICAL, d); }},
        {"crop 2 1 3 4", 3, 4, [](const BitmapRecord* s, BitmapRecord** d) { return zelCropBitmap(s, 2, 1, 3, 4, d); }},
        {"resize --fit 4x4", 4, 3, [](const BitmapRecord* s, BitmapRecord** d) { return zelResizeBitmap(s, 4, 3, d); }},
        {"resize --width 5", 5, 4, [](const BitmapRecord* s, BitmapRecord** d) { return zelResizeBitmap(s, 5, 4, d); }},
        {"resize --height 9", 12, 9, [](const BitmapRecord* s, BitmapRecord** d) { return zelResizeBitmap(s, 12, 9, d); }},
        {"resize --scale 50", 4, 3, [](const BitmapRecord* s, BitmapRecord** d) { return zelResizeBitmap(s, 4, 3, d); }},
        {"resize --size 3x7", 3, 7, [](const BitmapRecord* s, BitmapRecord** d) { return zelResizeBitmap(s, 3, 7, d); }},
        {"thumbnail 4", 4, 3, [](const BitmapRecord* s, BitmapRecord** d) { return zelResizeBitmap(s, 4, 3, d); }},
        {"thumbnail 2x5", 2, 2, [](const BitmapRecord* s, BitmapRecord** d) { return zelResizeBitmap(s, 2, 2, d); }},
        {"thumbnail 100", 8, 6, [](const BitmapRecord* s, BitmapRecord** d) { *d = zelCloneBitmap(s); return uint16_t(0); }},
        {"grey", 8, 6, [](const BitmapRecord* s, BitmapRecord** d) {
             *d = zelCloneBitmap(s);
             // The depth change works on the bitmap it is given, so it gets the clone: the source
             // is shared by all cases and must stay as loaded.
             return zelChangeColorDepth(*d, nullptr, ZELBASE_DEPTH_GREY, nullptr);
         }},
        {"convert", 8, 6, [](const BitmapRecord* s, BitmapRecord** d) { *d = zelCloneBitmap(s); return uint16_t(0); }},
    };
    // The library calls start from the picture read back from the file, the same input that the
    // tool gets.
    Bitmap in = Load("in.png");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        ASSERT_EQ(Run(std::string(c.args) + " in.png out.png"), 0);
        Bitmap out = Load("out.png");
        ASSERT_EQ(out->Width, c.width);
        ASSERT_EQ(out->Height, c.height);
        BitmapRecord* want = nullptr;
        ASSERT_EQ(c.service(in.get(), &want), 0);
        // The service hands back a raw pointer that the caller owns; this wrapper frees it at the
        // end of the round, while want stays usable for the comparison.
        Bitmap owned(want);
        // Pixels are compared here, not files, because the library result was never encoded.
        EXPECT_TRUE(zeltest::SameImage(out.get(), want));
        // The same step in a chain and over files gives the same bytes.
        ASSERT_EQ(Run("run in.png chained.png " + Quote(c.args)), 0);
        EXPECT_EQ(Read(Path("chained.png")), Read(Path("out.png")));
        // batch takes the step as separate words, where run takes it as one quoted argument. The
        // result keeps the input's name inside the --out folder, so each case overwrites the one
        // before and must be read at once.
        ASSERT_EQ(Run(std::string("batch ") + c.args + " --out batched in.png"), 0);
        EXPECT_EQ(Read(Path("batched/in.png")), Read(Path("out.png")));
    }
}

TEST_F(Commands, GeometryFollowsThePictureWhateverTheFileFormatAndType) {
    // A BMP stores its rows bottom-up: crop, flip and rotate work on the
    // picture as shown, so its results equal those of the same picture in PNG.
    Bitmap rgb = zeltest::RandomBitmap(PX_RGB, 9, 7, 5);
    Save("in.png", rgb.get());
    Save("in.bmp", rgb.get(), ZELBASE_FORMAT_BMP);
    // Covers cutting, mirroring, turning, resampling and a colour change, each run on both files.
    // A step that took the stored row order for the shown one would give different pictures.
    for (const char* step : {"crop 1 2 5 3", "flip vertical", "rotate 90", "resize --size 4x11", "grey"}) {
        SCOPED_TRACE(step);
        ASSERT_EQ(Run(std::string(step) + " in.png from-png.png"), 0);
        ASSERT_EQ(Run(std::string(step) + " in.bmp from-bmp.png"), 0);
        std::string out;
        // compare exits with 0 only for identical pictures, so its exit code is the check and its
        // text is just shown on failure.
        EXPECT_EQ(Run("compare from-png.png from-bmp.png", &out), 0) << out;
    }
    // Palette images are resampled as their colours; --keep-type keeps the palette.
    Bitmap indexed = zeltest::RandomBitmap(PX_INDEXED, 8, 6, 9);
    Save("palette.png", indexed.get());
    std::string err;
    // Resampling blends neighbouring colours, and a blend need not be in the palette. So the
    // default result is RGB, and the tool must say that the type changed.
    ASSERT_EQ(Run("resize --size 4x3 palette.png small.png", nullptr, &err), 0);
    EXPECT_NE(err.find("palette image resampled as RGB"), std::string::npos) << err;
    EXPECT_EQ(Load("small.png")->PixelType, PX_RGB);
    ASSERT_EQ(Run("resize --size 4x3 --keep-type palette.png kept.png"), 0);
    EXPECT_EQ(Load("kept.png")->PixelType, PX_INDEXED);
    // A rotation only moves pixels and makes no new colours, so the palette survives here without
    // --keep-type.
    ASSERT_EQ(Run("rotate 270 palette.png turned.png"), 0);
    EXPECT_EQ(Load("turned.png")->PixelType, PX_INDEXED);
    // grey keeps an alpha channel: grey colours, the same alpha.
    Bitmap rgba = zeltest::RandomBitmap(PX_RGBA, 5, 4, 3);
    Save("alpha.png", rgba.get());
    ASSERT_EQ(Run("grey alpha.png grey.png"), 0);
    Bitmap grey = Load("grey.png");
    // Stops the test if the type is wrong: the loop below reads four channels per pixel and would
    // run past the data of a smaller type.
    ASSERT_EQ(grey->PixelType, PX_RGBA);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 5; ++x) {
            const uint8_t* p = zeltest::PixelAt(grey.get(), x, y);
            const uint8_t* s = zeltest::PixelAt(rgba.get(), x, y);
            // Weighted sum in thousandths, with 500 added to round to nearest. For (100, 150, 200)
            // it is 29900 + 88050 + 22800 = 140750, plus 500 is 141250, giving 141. The weights
            // add up to 1000, so white stays 255.
            EXPECT_EQ(p[0], (299 * s[0] + 587 * s[1] + 114 * s[2] + 500) / 1000) << x << "," << y;
            EXPECT_TRUE(p[0] == p[1] && p[1] == p[2]);
            EXPECT_EQ(p[3], s[3]);
        }
}

// For each conversion this checks the note on standard error, the format that info reports, and
// whether compare finds the written picture equal to its source.
TEST_F(Commands, ConvertWritesEveryFormatAndSaysWhatTheFormatLoses) {
    Bitmap rgb = zeltest::RandomBitmap(PX_RGB, 9, 7, 21);
    Bitmap rgba = zeltest::RandomBitmap(PX_RGBA, 9, 7, 22);
    Bitmap indexed = zeltest::RandomBitmap(PX_INDEXED, 9, 7, 23);
    Save("rgb.png", rgb.get());
    Save("rgba.png", rgba.get());
    Save("indexed.png", indexed.get());
    ASSERT_EQ(Run("make-sample photo.jpg"), 0);  // a JPEG with EXIF data
    // note and exact are independent: a TIFF made from the photo loses its EXIF yet holds the same
    // pixels, while a JPEG made from RGB changes pixels without a note.
    struct Case {
        const char* args;
        const char* format;  // as info names it
        bool exact;          // compare finds the written picture identical to the source
        const char* note;    // what the tool must say, or null for nothing
    } cases[] = {
        {"rgb.png out.bmp", "BMP", true, nullptr},
        {"rgb.png out.tif", "TIFF", true, nullptr},
        {"rgba.png out.tiff", "TIFF", true, nullptr},
        {"rgb.png out.jpg", "JPEG", false, nullptr},
        {"rgb.png out.webp", "WebP", false, "WebP written lossy at quality 92"},
        {"rgb.png out.webp --quality 40", "WebP", false, "WebP written lossy at quality 40"},
        {"rgb.png out.gif", "GIF", false, "GIF holds 256 colours"},
        {"indexed.png out.gif", "GIF", true, nullptr},
        {"rgba.png out.jpg", "JPEG", false, "JPEG has no alpha channel: it is dropped"},
        {"rgb.png --format tiff out", "TIFF", true, nullptr},
        {"photo.jpg out.tif", "TIFF", true, "TIFF files are written without the source's EXIF"},
        {"photo.jpg out.png", "PNG", true, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        std::string err, info, out;
        ASSERT_EQ(Run(std::string("convert ") + c.args, nullptr, &err), 0) << err;
        // With no note expected, the word "note" must not occur anywhere in standard error, so an
        // unforeseen note fails the case as well.
        if (c.note != nullptr)
            EXPECT_NE(err.find(c.note), std::string::npos) << err;
        else
            EXPECT_EQ(err.find("note"), std::string::npos) << err;
        // The source is the first word and the target the word that begins with "out", wherever
        // options stand. "rgb.png --format tiff out" gives rgb.png and out. A new row must keep to
        // this naming.
        std::istringstream words(c.args);
        std::string source, target;
        words >> source;
        for (std::string w; words >> w;)
            if (w.rfind("out", 0) == 0) target = w;
        ASSERT_EQ(Run("info " + target, &info), 0);
        // rfind from position 0 tests for a prefix: the line must begin like "out.tif: TIFF,". The
        // format is thus read from the written file, which matters for the target without an
        // extension.
        EXPECT_EQ(info.rfind(target + ": " + c.format + ",", 0), 0u) << info;
        // Read back by the tool: the same picture where the format holds it.
        EXPECT_EQ(Run("compare " + source + " " + target, &out), c.exact ? 0 : 1) << out;
    }
}

TEST_F(Commands, CropAndResizeSayWhatTheyCannotDo) {
    Bitmap rgb = zeltest::RandomBitmap(PX_RGB, 8, 6, 2);
    Save("in.png", rgb.get());
    std::string err;
    // A partial overlap succeeds with a note. From column 5 of 8 there are 3 columns left, from
    // row 4 of 6 there are 2 rows, hence 3 x 2.
    ASSERT_EQ(Run("crop 5 4 10 10 in.png cut.png", nullptr, &err), 0);
    EXPECT_NE(err.find("reaches outside the 8 x 6 image: cut to 3 x 2"), std::string::npos) << err;
    EXPECT_EQ(Load("cut.png")->Width, 3);
    // These fail instead of being cut, since nothing would be left or the request is not valid.
    // Column 8 is the first one outside an image 8 wide, and a crop from -5 with width 5 ends at
    // column -1.
    struct Case {
        const char* args;
        const char* says;
    } cases[] = {
        {"crop 8 0 2 2 in.png x.png", "lies outside the 8 x 6 image"},
        {"crop -5 0 5 2 in.png x.png", "lies outside the 8 x 6 image"},
        {"crop 0 0 0 2 in.png x.png", "W: must be 1..2147483647, not 0"},
        {"resize in.png x.png", "give one of --fit WxH"},
        {"resize --width 4 --height 4 in.png x.png", "excludes"},
        {"resize --fit 4 in.png x.png", "must be WxH"},
        {"resize --scale 1000000 in.png x.png", "must be 0.01..10000"},
        {"thumbnail 0 in.png x.png", "must be N or WxH"},
        {"rotate 45 in.png x.png", "must be 90, 180 or 270"},
        {"flip diagonal in.png x.png", "diagonal"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        // Exit code 2 marks a request that cannot be carried out as typed, unlike 3, which compare
        // gives for a missing file.
        EXPECT_EQ(Run(c.args, nullptr, &err), 2);
        EXPECT_NE(err.find(c.says), std::string::npos) << err;
    }
}

TEST_F(Commands, CompareTellsIdenticalPicturesFromDifferentOnes) {
    Bitmap a = zeltest::RandomBitmap(PX_RGB, 8, 6, 4);
    Save("a.png", a.get());
    Save("a.bmp", a.get(), ZELBASE_FORMAT_BMP);  // another format, other row order, same picture
    std::string out, err;
    EXPECT_EQ(Run("compare a.png a.bmp", &out), 0);
    EXPECT_NE(out.find("identical: 8 x 6"), std::string::npos) << out;
    // Two pixels changed: red by 10 at (1, 0), blue by 3 at (7, 5).
    Bitmap b = zeltest::Clone(a.get());
    uint8_t* p = zeltest::PixelAt(b.get(), 1, 0);
    // Adding below 128 and subtracting from there on keeps the byte from wrapping, so the change
    // is exactly 10 whatever the random value: 127 becomes 137, 128 becomes 118.
    p[0] = static_cast<uint8_t>(p[0] < 128 ? p[0] + 10 : p[0] - 10);
    p = zeltest::PixelAt(b.get(), 7, 5);
    p[2] = static_cast<uint8_t>(p[2] < 128 ? p[2] + 3 : p[2] - 3);
    Save("b.png", b.get());
    EXPECT_EQ(Run("compare a.bmp b.png --diff where.png", &out), 1);
    // The image has 8 * 6 = 48 pixels, and 2 / 48 is 4.1667 %, shown as 4.17.
    EXPECT_NE(out.find("differ: 2 of 48 pixels (4.17 %)"), std::string::npos) << out;
    EXPECT_NE(out.find("largest difference: red 10, green 0, blue 3"), std::string::npos) << out;
    char psnr[32];
    // The mean squared error runs over all 48 * 3 channel values: (10 * 10 + 3 * 3) / 144 = 0.757.
    // With a peak of 255 that gives 49.34 dB.
    std::snprintf(psnr, sizeof psnr, "PSNR: %.2f dB", 10 * std::log10(255.0 * 255.0 / ((100.0 + 9.0) / (48 * 3))));
    EXPECT_NE(out.find(psnr), std::string::npos) << out << " wants " << psnr;
    Bitmap where = Load("where.png");
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 8; ++x) {
            const uint8_t* q = zeltest::PixelAt(where.get(), x, y);
            const bool red = q[0] == 255 && q[1] == 0 && q[2] == 0;
            // Checks both ways: the two changed pixels must be pure red in the --diff picture, and
            // no other pixel may be.
            EXPECT_EQ(red, (x == 1 && y == 0) || (x == 7 && y == 5)) << x << "," << y;
        }
    // 16-bit images differing in one low bit are not identical at 8 bits.
    Bitmap deep(zelAllockBitmapEx(PX_GREY, 3, 2, 1, 16));
    zeltest::FillRandom(deep.get(), 8);
    Save("deep-a.png", deep.get());
    // Flips the lowest bit of the first stored byte. The reported difference of 1 is on the 16-bit
    // scale: values such as 0x1234 and 0x1235 have the same upper byte, so a comparison of upper
    // bytes alone would miss it.
    deep->Data[0] ^= 1;
    Save("deep-b.png", deep.get());
    EXPECT_EQ(Run("compare deep-a.png deep-b.png", &out), 1);
    EXPECT_NE(out.find("largest difference: grey 1"), std::string::npos) << out;
    // Sizes, missing files.
    Bitmap small = zeltest::RandomBitmap(PX_RGB, 4, 6, 4);
    Save("small.png", small.get());
    // Different sizes are a verdict, exit code 1, while a file that is not there is an error, exit
    // code 3, named on standard error.
    EXPECT_EQ(Run("compare a.png small.png", &out), 1);
    EXPECT_NE(out.find("differ in size: 8 x 6 and 4 x 6"), std::string::npos) << out;
    EXPECT_EQ(Run("compare a.png nope.png", &out, &err), 3);
    EXPECT_NE(err.find("nope.png"), std::string::npos) << err;
}

TEST_F(Commands, TyposAndNumbersOutOfRangeAreAnsweredPrecisely) {
    Bitmap rgb = zeltest::RandomBitmap(PX_RGB, 8, 6, 2);
    Save("in.png", rgb.get());
    // The typos sit in different places: the command itself, a command after a global option, a
    // step inside run or batch, and an option after the files. Each has its own path to a
    // suggestion. "xyzzy" resembles no command, so it gets the pointer to zel help instead.
    struct Case {
        const char* args;
        const char* says;
    } cases[] = {
        {"gausian-blur 3 in.png x.png", "unknown command 'gausian-blur'; did you mean gaussian-blur?"},
        {"--quality 80 shrpen 30 in.png x.jpg", "did you mean sharpen?"},
        {"run in.png x.png 'blur 10' 'rotat 90'", "did you mean rotate?"},
        {"batch tumbnail 10 --out o in.png", "did you mean thumbnail?"},
        {"xyzzy in.png", "unknown command 'xyzzy' (zel help lists the commands)"},
        {"--qualty 80 negative in.png x.jpg", "unknown option '--qualty'; did you mean --quality?"},
        {"--strip negatve in.png x.png", "unknown command 'negatve'; did you mean negative?"},
        {"blur 30 in.png x.png y.png z.png", "unexpected: y.png z.png"},
        {"line 0 0 9 9 in.png x.png --wdth 3", "unexpected: --wdth 3; did you mean --width?"},
        {"run in.png x.png 'line 0 0 9 9 --colr red'", "line: unexpected: --colr red; did you mean --color?"},
        {"brightness 500 in.png x.png", "must be -255..255, not 500"},
        {"contrast -300 in.png x.png", "must be -255..255, not -300"},
        {"gamma 0 in.png x.png", "must be 0.01..100, not 0"},
        {"blur ten in.png x.png", "must be an integer 0..100, not ten"},
        {"hls 150 0 0 in.png x.png", "must be -100..100, not 150"},
        {"balance 20,300,0 in.png x.png", "OFFSETS: each must be an integer -128..127, not 300"},
        {"balance 20,0 in.png x.png", "OFFSETS: must be R,G,B, each -128..127, not 20,0"},
        {"drop-shadow 40 2 in.png x.png", "must be 0..16, not 40"},
        {"negative in.png x.jpg --quality 0", "must be 1..100, not 0"},
        {"text hi --angle 400 in.png x.png", "must be -360..360, not 400"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        std::string err;
        EXPECT_EQ(Run(c.args, nullptr, &err), 2);
        EXPECT_NE(err.find(c.says), std::string::npos) << err;
    }
    // Every number any command takes shows its range in its help.
    std::string list;
    ASSERT_EQ(Run("help", &list), 0);
    // Drops the text before the list of commands. If the heading is missing, find gives npos and
    // substr throws, which fails the test.
    list = list.substr(list.find("Subcommands:"));
    // Exactly two blanks before the name: lines indented deeper, such as the examples, have a
    // third blank where the name must start and are passed over.
    const std::regex name("^  ([a-z0-9-]+) ");
    std::istringstream lines(list);
    size_t commands = 0;
    for (std::string line; std::getline(lines, line);) {
        std::smatch m;
        if (!std::regex_search(line, m, name)) continue;
        ++commands;
        std::string help;
        ASSERT_EQ(Run("help " + m[1].str(), &help), 0) << m[1];
        // Finds a type word with no colon right after it, which means a number shown without its
        // range. The word boundaries keep INT from matching inside a longer word.
        const std::regex unranged("\\b(INT|FLOAT|UINT|NUMBER)\\b(?!:)");
        EXPECT_FALSE(std::regex_search(help, unranged)) << m[1] << ":\n" << help;
    }
    // Guards the loop above: if the list changed its layout and no line matched, nothing would be
    // checked and the test would pass.
    EXPECT_GT(commands, 60u);
}

TEST_F(Commands, FontsAreCheckedAndMissingGlyphsToldOnce) {
    Bitmap rgb = zeltest::RandomBitmap(PX_RGB, 60, 30, 2);
    Save("a.png", rgb.get());
    Save("b.png", rgb.get());
    std::string fonts, err;
    ASSERT_EQ(Run("fonts", &fonts), 0);
    // The line break belongs to the search, so that "DejaVu Sans Mono" alone does not count as
    // this font. The steps below need the font installed.
    ASSERT_NE(fonts.find("DejaVu Sans\n"), std::string::npos) << fonts;
    EXPECT_EQ(Run("text hi --font 'DejaVu Sanz' a.png x.png", nullptr, &err), 2);
    EXPECT_NE(err.find("no font 'DejaVu Sanz'; did you mean DejaVu Sans? Fonts found: "), std::string::npos) << err;
    EXPECT_NE(err.find("DejaVu Sans Mono"), std::string::npos) << err;
    // Case and blanks do not matter, as in the renderer's matching.
    EXPECT_EQ(Run("text hi --font 'dejavusans' a.png x.png"), 0);
    // Two characters DejaVu has no glyph for, in a batch of two files: told once.
    EXPECT_EQ(Run("batch text 'ok \xE4\xB8\xAD\xE6\x96\x87' --out o a.png b.png", nullptr, &err), 0);
    // Both files get the same text, so a message per file would count 2. The escapes are the UTF-8
    // bytes of the two characters, which the message must repeat beside their code points.
    EXPECT_EQ(Count(err, "has no glyph for 2 characters of the text: U+4E2D \xE4\xB8\xAD, U+6587 \xE6\x96\x87"), 1u)
        << err;
    EXPECT_EQ(Run("text 'plain text' a.png x.png", nullptr, &err), 0);
    EXPECT_EQ(err.find("no glyph"), std::string::npos) << err;
}

TEST_F(Commands, TheProgressLineFitsTheTerminalAndIsOffWithoutOne) {
    // Without script(1) there is no way here to give the tool a terminal, so the test is skipped
    // and not failed.
    if (std::system("command -v script >/dev/null 2>&1") != 0) GTEST_SKIP() << "no script(1) for a terminal";
    Bitmap rgb = zeltest::RandomBitmap(PX_RGB, 40, 30, 2);
    std::string files;
    for (int i = 0; i < 12; ++i) {
        Save("f" + std::to_string(i) + ".png", rgb.get());
        files += " f" + std::to_string(i) + ".png";
    }
    for (int columns : {30, 45, 120}) {
        SCOPED_TRACE(columns);
        // script(1) gives the tool a terminal of that width; what it draws lands in the file.
        const std::string line = "zel batch blur 20 -j 2 --out o" + files;
        // script starts a shell of its own that does not know the zel function, so substr(3) cuts
        // "zel" off and the tool's path and LSAN_OPTIONS are spelled out. stty must run first, so
        // that the width is set when the tool starts. The -e option passes on the command's exit
        // code.
        ASSERT_EQ(Shell("script -qfec " + Quote("stty cols " + std::to_string(columns) + "; " +
                                                "LSAN_OPTIONS=suppressions=" + ZEL_CLI_LSAN_SUPPRESSIONS + " " +
                                                ZEL_TOOL_PATH + line.substr(3)) +
                        " terminal.txt"),
                  0);
        // Removes the erase-to-end-of-line sequence: it takes no column on screen but would add
        // three bytes to each measured length.
        const std::string drawn = std::regex_replace(Read(Path("terminal.txt")), std::regex("\x1b\\[K"), "");
        size_t bars = 0;
        std::istringstream parts(drawn);
        // The line is redrawn after a carriage return, so splitting there gives each drawn state
        // on its own.
        for (std::string part; std::getline(parts, part, '\r');) {
            while (!part.empty() && part.back() == '\n') part.pop_back();
            // Keeps only the states of the progress line, which contain " files"; other output is
            // not bound to the width.
            if (part.find(" files") == std::string::npos || part.rfind("zel batch", 0) == 0) continue;
            ++bars;
            // Strictly less, so the last column stays free: at 30 columns a state may have at most
            // 29 bytes.
            EXPECT_LT(part.size(), static_cast<size_t>(columns)) << "'" << part << "'";
        }
        // Without this, a run that drew no progress line would pass the width check unnoticed.
        EXPECT_GT(bars, 0u) << drawn;
    }
    std::string err;
    // Shell sends standard error to a file here, so there is no terminal: no carriage return may
    // appear, but the count of the twelve files must.
    ASSERT_EQ(Run("batch blur 20 --out o" + files, nullptr, &err), 0);
    EXPECT_EQ(err.find('\r'), std::string::npos);
    EXPECT_NE(err.find("[12/12]"), std::string::npos) << err;
}

// Ties three texts together: the command list of --help, the examples of zel help and the README.
// Then it runs the examples themselves.
TEST_F(Commands, HelpListsEveryCommandWithAnExampleThatWorks) {
    std::string help, list;
    ASSERT_EQ(Run("--help", &help), 0);
    ASSERT_EQ(Run("help", &list), 0);
    list = list.substr(list.find("Subcommands:"));
    const std::string readme = Read(ZEL_README_PATH);
    // The commands of --help, each in zel help with an example line under it.
    const std::regex entry("\\n  ([a-z0-9-]+) +[^\\n]*\\n  +(zel [^\\n]*)");
    std::map<std::string, std::string> examples;
    for (auto it = std::sregex_iterator(list.begin(), list.end(), entry); it != std::sregex_iterator(); ++it)
        examples[(*it)[1]] = (*it)[2];
    const std::regex subcommand("\\n  ([a-z0-9-]+) {2,}");
    const std::string commands = help.substr(help.find("Subcommands:"));
    size_t listed = 0;
    for (auto it = std::sregex_iterator(commands.begin(), commands.end(), subcommand); it != std::sregex_iterator();
         ++it) {
        const std::string name = (*it)[1];
        ++listed;
        // Must come before examples[name] is used, since that would insert an empty entry for an
        // unknown name and spoil the size comparison after the loop.
        ASSERT_EQ(examples.count(name), 1u) << name << " has no example in zel help";
        EXPECT_EQ(examples[name].rfind("zel " + name, 0), 0u) << examples[name];
        // The backticks on both sides make the README hold the whole example line, not just a
        // longer line that contains it.
        EXPECT_NE(readme.find("`" + examples[name] + "`"), std::string::npos)
            << "the README's list of commands lacks " << examples[name];
    }
    // The loop has shown that each listed command has an example; equal counts show the reverse,
    // that zel help names no command that --help lacks.
    EXPECT_EQ(listed, examples.size());
    // Every example runs on a photo; those that need a desktop are left out.
    ASSERT_EQ(Run("make-sample photo.jpg"), 0);
    // These are the input files that the examples may name. They must exist before the loop, which
    // runs everything in this one folder in alphabetical order of the commands.
    ASSERT_EQ(Run("make-sample photo.png"), 0);
    ASSERT_EQ(Run("blur 30 photo.png edited.png"), 0);
    for (const auto& [name, example] : examples) {
        if (name == "capture" || name.rfind("clipboard-", 0) == 0) continue;
        SCOPED_TRACE(example);
        std::string out, err;
        // The example already begins with "zel", so it goes to Shell and not to Run, which would
        // add the word again.
        const int code = Shell(example, &out, &err);
        // The compare example is expected to find a difference, which is exit code 1 and not a
        // failure.
        EXPECT_EQ(code, name == "compare" ? 1 : 0) << err;
    }
}

}  // namespace
