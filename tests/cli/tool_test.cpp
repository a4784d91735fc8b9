// SPDX-License-Identifier: MIT
// The zel tool run as a user runs it: metadata carried from camera-like photos
// (made here through Pillow, read back with exiftool), inputs converted for the
// operations, UTF-8 text, quoted run steps, batches, special files and the
// exit codes.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "cli/tool_fixture.h"
#include "support/bitmaps.h"
#include "support/trickling_owner.h"
#include "support/xvfb.h"
#include "zel.h"
#include "zelbase.h"

namespace {

namespace fs = std::filesystem;
using zeltest::Bitmap;
using zeltest::Quote;
using zeltest::Tool;

// A 64 x 48 photo with EXIF orientation 6 and an sRGB ICC profile.
const char* const kPhotoScript = R"(
from PIL import Image, ImageCms
im = Image.new("RGB", (64, 48))
im.putdata([(x * 4, y * 5, (x + y) * 2) for y in range(48) for x in range(64)])
profile = ImageCms.ImageCmsProfile(ImageCms.createProfile("sRGB")).tobytes()
exif = Image.Exif()
exif[0x0112] = 6
im.save("photo.jpg", quality=80, exif=exif.tobytes(), icc_profile=profile)
im.quantize(64).save("palette.png")
im.quantize(64).convert("RGB").save("palette-as-rgb.png")
im.convert("L").save("grey.png")
deep = Image.new("I;16", (40, 30))
deep.putdata([x * 1600 + y * 10 for y in range(30) for x in range(40)])
deep.save("deep.png")
)";

TEST_F(Tool, PhotoMetadataIsKeptInJpegAndPngAndStrippedOnRequest) {
    if (std::string(ZEL_EXIFTOOL_PATH).empty()) GTEST_SKIP() << "no exiftool";
    Python(kPhotoScript);
    ASSERT_EQ(Exif("photo.jpg", "Orientation"), "6");
    const std::string profile = Exif("photo.jpg", "ProfileDescription");
    ASSERT_FALSE(profile.empty());
    for (const char* out : {"out.jpg", "out.png"}) {
        SCOPED_TRACE(out);
        ASSERT_EQ(Zel(std::string("sharpen 30 photo.jpg ") + out), 0);
        EXPECT_EQ(Exif(out, "Orientation"), "6");
        EXPECT_EQ(Exif(out, "ProfileDescription"), profile);
        ASSERT_EQ(Zel(std::string("sharpen 30 photo.jpg stripped-") + out + " --strip"), 0);
        EXPECT_EQ(Exif(std::string("stripped-") + out, "Orientation"), "");
        EXPECT_EQ(Exif(std::string("stripped-") + out, "ProfileDescription"), "");
    }
    // --auto-orient turns the pixels (64 x 48 stored, shown 48 x 64) and resets the orientation.
    ASSERT_EQ(Zel("negative --auto-orient photo.jpg upright.jpg"), 0);
    EXPECT_EQ(Exif("upright.jpg", "Orientation"), "1");
    EXPECT_EQ(Exif("upright.jpg", "ImageWidth"), "48");
    EXPECT_EQ(Exif("upright.jpg", "ProfileDescription"), profile);
    std::string out;
    ASSERT_EQ(Zel("info --json --decode out.png", nullptr, &out), 0);
    EXPECT_NE(out.find("\"exif_orientation\": 6"), std::string::npos) << out;
    EXPECT_NE(out.find("\"pixel_type\": \"PX_RGB\""), std::string::npos) << out;
}

TEST_F(Tool, InputsAreConvertedForTheOperations) {
    Python(kPhotoScript);
    // A palette image is blurred as its RGB conversion, not as indices.
    std::string err;
    ASSERT_EQ(Zel("blur 60 palette.png blurred.png", &err), 0);
    EXPECT_NE(err.find("palette image converted to RGB"), std::string::npos) << err;
    ASSERT_EQ(Zel("blur 60 palette-as-rgb.png blurred-rgb.png"), 0);
    EXPECT_TRUE(zeltest::SameImage(Load("blurred.png").get(), Load("blurred-rgb.png").get()));
    // --keep-type runs the library on the indices.
    ASSERT_EQ(Zel("blur 60 palette.png --keep-type indices.png"), 0);
    EXPECT_EQ(Load("indices.png")->PixelType, PX_INDEXED);
    // 16-bit images work, as 8-bit.
    ASSERT_EQ(Zel("gaussian-blur 5 deep.png deep-out.png"), 0);
    EXPECT_EQ(Load("deep-out.png")->BitsPerComponent, 8);
    // Grey stays grey where the operation keeps it; sepia and hls work on it as RGB.
    ASSERT_EQ(Zel("negative grey.png grey-negative.png"), 0);
    EXPECT_EQ(Load("grey-negative.png")->PixelType, PX_GREY);
    ASSERT_EQ(Zel("sepia 40 grey.png grey-sepia.png"), 0);
    EXPECT_EQ(Load("grey-sepia.png")->PixelType, PX_RGB);
    ASSERT_EQ(Zel("hls 10 5 5 grey.png grey-hls.png"), 0);
}

TEST_F(Tool, Utf8TextDrawsAsTheWideCharacterCall) {
    const std::string text = "Caf\xC3\xA9 10 \xE2\x82\xAC \xCE\x95\xCE\xBB\xCE\xBB\xCE\xAC\xCE\xB4\xCE\xB1";
    const ZELWCHAR wide[] = {'C', 'a', 'f', 0xE9, ' ', '1', '0', ' ', 0x20AC, ' ', 0x395, 0x3BB, 0x3BB, 0x3AC, 0x3B4,
                             0x3B1, 0};
    const ZELWCHAR font[] = {'D', 'e', 'j', 'a', 'V', 'u', ' ', 'S', 'a', 'n', 's', 0};
    for (const uint16_t type : {PX_RGB, PX_RGBA}) {
        SCOPED_TRACE(type);
        Bitmap canvas = zeltest::MakeBitmap(type, 200, 40);
        ASSERT_EQ(zelSaveBitmap(Path("canvas.png").c_str(), canvas.get(), ZELBASE_FORMAT_PNG, 0), 0);
        ASSERT_EQ(Zel("text " + Quote(text) + " --at 4,4 --height 20 --color red --antialias canvas.png text.png"), 0);
        const ColorRecord red = {255, 0, 0, 255};
        ASSERT_EQ(zelAddTextW(canvas.get(), wide, font, 4, 4, 20, 0, 0, 0, 0, 0, 1, &red), 0);
        Bitmap drawn = Load("text.png");
        ASSERT_EQ(drawn->PixelType, type);
        if (type == PX_RGB) {
            EXPECT_TRUE(zeltest::SameImage(drawn.get(), canvas.get()));
            continue;
        }
        // On the transparent canvas the colours match the wide call, and the
        // text is opaque in the alpha plane as zelAddText makes it.
        size_t opaque = 0;
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 200; ++x) {
                const uint8_t* a = drawn->Data + y * drawn->BytesPerLine + x * 4;
                const uint8_t* b = canvas->Data + y * canvas->BytesPerLine + x * 4;
                ASSERT_TRUE(a[0] == b[0] && a[1] == b[1] && a[2] == b[2]) << x << "," << y;
                if (a[0] != 0) {
                    EXPECT_GT(a[3], 0) << x << "," << y;
                }
                opaque += a[3] == 255;
            }
        EXPECT_GT(opaque, 100u);
    }
}

TEST_F(Tool, RunStepsAreSplitAsTheShellSplitsWords) {
    ASSERT_EQ(Zel("make-sample sample.png"), 0);
    ASSERT_EQ(Zel("run sample.png chained.png 'polyline \"10,10 50,80 90,10\" --color navy --width 3' "
                  "'text \"Hello, wide world\" --at 20,20 --height 30'"),
              0);
    ASSERT_EQ(Zel("polyline '10,10 50,80 90,10' sample.png one.png --color navy --width 3"), 0);
    ASSERT_EQ(Zel("text 'Hello, wide world' one.png two.png --at 20,20 --height 30"), 0);
    EXPECT_TRUE(zeltest::SameImage(Load("chained.png").get(), Load("two.png").get()));
    std::string err;
    EXPECT_EQ(Zel("run sample.png x.png 'text \"unterminated'", &err), 2);
    EXPECT_NE(err.find("unterminated"), std::string::npos) << err;
}

TEST_F(Tool, UsageErrorsNameWhatIsWrong) {
    ASSERT_EQ(Zel("make-sample sample.png"), 0);
    struct Case {
        const char* args;
        int exit;
        const char* says;
    };
    const Case cases[] = {
        {"swap-colors 9 sample.png x.png", 2, "must be 0..4, not 9"},
        {"blur 30 sample.png x.png --wdth 3", 2, "--wdth"},
        {"line 0 0 9 9 --color no-such-colour sample.png x.png", 2, "no-such-colour"},
        {"blur 30 nope.jpg x.png", 3, "nope.jpg: no such file"},
        {"jpeg-transform exif nope.jpg", 3, "nope.jpg: no such file"},
        {"blur 30 sample.png x.xyz", 2, "unknown output format"},
        {"no-such-operation sample.png", 2, "no-such-operation"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        std::string err;
        EXPECT_EQ(Zel(c.args, &err), c.exit);
        EXPECT_NE(err.find(c.says), std::string::npos) << err;
    }
    // Options after the files, CSS colour names, --version.
    ASSERT_EQ(Zel("line 0 0 100 100 sample.png css.png --color red --width 3"), 0);
    ASSERT_EQ(Zel("line 0 0 100 100 --color '#ff0000' --width 3 sample.png hex.png"), 0);
    EXPECT_TRUE(zeltest::SameImage(Load("css.png").get(), Load("hex.png").get()));
    std::string out;
    ASSERT_EQ(Zel("--version", nullptr, &out), 0);
    EXPECT_EQ(out.rfind("zel ", 0), 0u) << out;
}

// zel help COMMAND prints exactly what zel COMMAND --help prints (batch has a
// parser of its own), zel help the tool's page; a wrong topic is a usage error.
TEST_F(Tool, HelpCommandPrintsTheCommandsOwnHelp) {
    const char* const topics[] = {"", "gaussian-blur", "convolve", "run", "batch"};
    for (const char* topic : topics) {
        SCOPED_TRACE(topic);
        std::string viaHelp, viaOption;
        ASSERT_EQ(Zel(std::string("help ") + topic, nullptr, &viaHelp), 0);
        ASSERT_EQ(Zel(std::string(topic) + " --help", nullptr, &viaOption), 0);
        EXPECT_FALSE(viaHelp.empty());
        EXPECT_EQ(viaHelp, viaOption);
    }
    struct Case {
        const char* args;
        const char* says;
    };
    const Case wrong[] = {
        {"help no-such-operation", "help: unknown command 'no-such-operation'"},
        {"help gausian-blur", "did you mean gaussian-blur?"},
        {"help blur sharpen", "help takes one command"},
    };
    for (const Case& c : wrong) {
        SCOPED_TRACE(c.args);
        std::string err;
        EXPECT_EQ(Zel(c.args, &err), 2);
        EXPECT_NE(err.find(c.says), std::string::npos) << err;
    }
}

// A memory bound the libraries cannot read keeps the default; the tool says
// so once, naming the value, and runs the command all the same.
TEST_F(Tool, AnUnreadableMemoryBoundIsNamedOnceInAWarning) {
    struct Case {
        const char* value;
        bool warns;
    };
    const Case cases[] = {
        {"100M ", false}, {"2GiB", false}, {" 512 KiB", false}, {"1048576", false},
        {"0x100000", true}, {"1.5G", true},   {"0", true},        {"-1", true}, {"plenty", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        env_ = std::string("ZEL_JPEG_MAX_MEMORY=") + Quote(c.value) + " ";
        std::string err;
        EXPECT_EQ(Zel("make-sample sample.png", &err), 0);
        const std::string named = std::string("ZEL_JPEG_MAX_MEMORY=\"") + c.value + "\"";
        if (c.warns) {
            const size_t at = err.find(named);
            ASSERT_NE(at, std::string::npos) << err;
            EXPECT_EQ(err.find(named, at + 1), std::string::npos) << err;  // once
            EXPECT_NE(err.find("default"), std::string::npos) << err;
        } else {
            EXPECT_EQ(err, "");
        }
    }
}

TEST_F(Tool, SpecialFilesFailCleanlyWithExitThree) {
    fs::create_directories(dir_ / "folder.bmp");
    fs::create_symlink("/dev/zero", dir_ / "zero.bmp");
    fs::create_symlink("/dev/zero", dir_ / "zero.kernel");
    ASSERT_EQ(Zel("make-sample sample.png"), 0);
    const char* const cases[][2] = {
        {"info folder.bmp", "folder.bmp: is a directory"},
        {"info zero.bmp", "zero.bmp: is a device"},
        {"negative zero.bmp x.png", "zero.bmp: is a device"},
        {"convolve --kernel zero.kernel sample.png x.png", "zero.kernel: is a device"},
        {"negative sample.png folder.bmp", "folder.bmp: is a directory"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c[0]);
        std::string err;
        EXPECT_EQ(Zel(c[0], &err), 3);
        EXPECT_NE(err.find(c[1]), std::string::npos) << err;
    }
    // Standard input is read up to its bound: a pipe of zeros is refused, not read forever.
    std::string err;
    EXPECT_EQ(Zel("info - < /dev/zero", &err), 3);
    EXPECT_NE(err.find("1 GiB"), std::string::npos) << err;
    // Standard input and output carry images.
    std::string piped;
    ASSERT_EQ(Zel("negative - - < sample.png", nullptr, &piped), 0);
    std::ofstream(Path("piped.png"), std::ios::binary) << piped;
    ASSERT_EQ(Zel("negative sample.png direct.png"), 0);
    EXPECT_TRUE(zeltest::SameImage(Load("piped.png").get(), Load("direct.png").get()));
}

TEST_F(Tool, BatchGivesTheBytesOfSingleCallsAndCarriesOnPastADamagedFile) {
    std::string files;
    fs::create_directories(dir_ / "in");
    for (int i = 0; i < 200; ++i) {
        // Small, different images of the kinds the tool converts and keeps.
        const uint16_t types[] = {PX_RGB, PX_GREY, PX_RGBA, PX_INDEXED};
        const std::string name = "in/f" + std::to_string(i) + ".png";
        Bitmap b = zeltest::RandomBitmap(types[i % 4], 17 + i % 5, 11 + i % 3, 1000 + i);
        ASSERT_EQ(zelSaveBitmap(Path(name).c_str(), b.get(), ZELBASE_FORMAT_PNG, 0), 0);
        files += " " + name;
    }
    std::ofstream(Path("in/damaged.png")) << "\x89PNG\r\n\x1a\n not really";
    std::string err;
    EXPECT_EQ(Zel("batch run 'blur 40' 'sharpen 20' --out out -j 8" + files + " in/damaged.png", &err), 1);
    EXPECT_NE(err.find("in/damaged.png"), std::string::npos) << err;
    EXPECT_NE(err.find("200 of 201 files done, 1 failed"), std::string::npos) << err;
    for (int i = 0; i < 200; i += 1) {
        const std::string name = "f" + std::to_string(i) + ".png";
        ASSERT_EQ(Zel("run in/" + name + " single.png 'blur 40' 'sharpen 20'"), 0);
        ASSERT_EQ(Read(Path("single.png")), Read(Path("out/" + name))) << name;
    }
    // In place: through a temporary file, nothing left beside it.
    ASSERT_EQ(Zel("batch negative --in-place in/f1.png in/f2.png"), 0);
    ASSERT_EQ(Zel("negative in/f3.png neg3.png"), 0);
    for (const auto& e : fs::directory_iterator(dir_ / "in"))
        EXPECT_EQ(e.path().filename().string().find(".zel-"), std::string::npos) << e.path();
}

TEST_F(Tool, SamplePhotoTurnsUprightByItsExifOrientation) {
    ASSERT_EQ(Zel("make-sample --orientation 6 photo.jpg"), 0);
    std::string out;
    ASSERT_EQ(Zel("info photo.jpg", nullptr, &out), 0);
    EXPECT_NE(out.find("320 x 480"), std::string::npos) << out;
    EXPECT_NE(out.find("EXIF orientation: 6"), std::string::npos) << out;
    ASSERT_EQ(Zel("jpeg-transform exif photo.jpg"), 0);
    ASSERT_EQ(Zel("info photo.jpg", nullptr, &out), 0);
    EXPECT_NE(out.find("480 x 320"), std::string::npos) << out;
    EXPECT_NE(out.find("EXIF orientation: 1"), std::string::npos) << out;
    // Turned upright, the photo shows the sample drawn upright (JPEG loss aside).
    ASSERT_EQ(Zel("make-sample sample.png"), 0);
    Bitmap photo = Load("photo.jpg"), sample = Load("sample.png");
    ASSERT_EQ(photo->Width, sample->Width);
    long long diff = 0;
    for (int y = 0; y < sample->Height; ++y)
        for (int x = 0; x < sample->Width * 3; ++x)
            diff += std::abs(photo->Data[y * photo->BytesPerLine + x] - sample->Data[y * sample->BytesPerLine + x]);
    EXPECT_LT(diff / (sample->Width * sample->Height * 3), 8);
    if (!std::string(ZEL_EXIFTOOL_PATH).empty()) {
        EXPECT_NE(Exif("photo.jpg", "ThumbnailLength"), "");
    }
}

}  // namespace

namespace {

// Without a display no other program could ever read an export: the tool
// says so and fails, as an import does, with the exit code of that cause.
TEST_F(Tool, ClipboardWithoutADisplayFailsWithItsOwnCode) {
    ASSERT_EQ(Zel("make-sample sample.png"), 0);
    for (const char* args : {"clipboard-export sample.png", "clipboard-import back.png"}) {
        SCOPED_TRACE(args);
        std::string err;
        EXPECT_EQ(Zel(args, &err, nullptr, true), 4);
        EXPECT_NE(err.find("no X display"), std::string::npos) << err;
    }
    EXPECT_FALSE(fs::exists(dir_ / "back.png"));
}

// Each reason an import from the desktop finds no image has its exit code and
// its message: nobody owns the clipboard, its owner offers text, its owner
// trickles the image in increments past --timeout, the image declares more
// pixels than the memory bound allows.
TEST_F(Tool, ClipboardImportNamesWhyItFoundNoImage) {
    if (std::system("command -v xclip >/dev/null 2>&1") != 0) GTEST_SKIP() << "xclip is not installed";
    zeltest::XvfbServer server("320x240x24");
    if (server.Name().empty()) GTEST_SKIP() << "Xvfb is not available";
    auto copies = [&](const std::string& command) {
        ASSERT_EQ(std::system(("DISPLAY=" + server.Name() + " " + command + " >/dev/null 2>&1").c_str()), 0);
        for (int i = 0; i < 100 && std::system(("DISPLAY=" + server.Name() +
                                                 " xclip -selection clipboard -o -t TARGETS >/dev/null 2>&1")
                                                    .c_str()) != 0;
             ++i)
            usleep(20000);
    };
    std::string err;
    EXPECT_EQ(Zel("clipboard-import back.png", &err), 5);
    EXPECT_NE(err.find("nothing is on the clipboard"), std::string::npos) << err;

    copies("printf words | xclip -selection clipboard -i");
    EXPECT_EQ(Zel("clipboard-import back.png", &err), 6);
    EXPECT_NE(err.find("holds no image"), std::string::npos) << err;

    ASSERT_EQ(Zel("make-sample sample.png"), 0);
    Python(R"(
import struct, zlib
png = open("sample.png", "rb").read()
ihdr = b"IHDR" + struct.pack(">II", 20000, 20000) + png[24:29]
open("huge.png", "wb").write(png[:12] + ihdr + struct.pack(">I", zlib.crc32(ihdr)) + png[33:])
)");
    copies("xclip -selection clipboard -t image/png -i " + Quote(Path("huge.png")));
    EXPECT_EQ(Zel("clipboard-import back.png", &err), 1);
    EXPECT_NE(err.find("more memory than the decoders' bound"), std::string::npos) << err;

    {
        zeltest::TricklingClipboardOwner owner(server.Name(), std::chrono::milliseconds(300));
        ASSERT_TRUE(owner.Owns());
        EXPECT_EQ(Zel("clipboard-import --timeout 1 back.png", &err), 7);
        EXPECT_NE(err.find("did not send the image in time"), std::string::npos) << err;
    }
    EXPECT_FALSE(fs::exists(dir_ / "back.png"));
}

}  // namespace

namespace {

// With an X display, clipboard-export returns at once and leaves a process
// that serves the image to later commands until another program takes the
// clipboard.
TEST_F(Tool, ClipboardExportServesTheDesktopFromTheBackground) {
    if (std::system("command -v xclip >/dev/null 2>&1") != 0) GTEST_SKIP() << "xclip is not installed";
    // A server of its own (Xvfb picks a free display): a display shared with
    // another test's clipboard would take the export away.
    zeltest::XvfbServer server("320x240x24");
    if (server.Name().empty()) GTEST_SKIP() << "Xvfb is not available";
    const std::string display = server.Name();
    ASSERT_EQ(Zel("make-sample served.png"), 0);
    env_ = "DISPLAY=" + display + " ";
    ASSERT_EQ(Zel("clipboard-export served.png"), 0);
    ASSERT_EQ(Zel("clipboard-import back.png"), 0);
    EXPECT_TRUE(zeltest::SameImage(Load("back.png").get(), Load("served.png").get()));
    // Another program takes the clipboard: the background process ends.
    ASSERT_EQ(std::system(("echo taken | DISPLAY=" + display +
                           " xclip -selection clipboard -i -loops 1 >/dev/null 2>&1 &")
                              .c_str()),
              0);
    bool gone = false;
    for (int i = 0; i < 150 && !gone; ++i) {  // up to 15 s on a loaded machine
        // "[c]" keeps the pattern from matching the shell that runs pgrep.
        gone = std::system(("pgrep -f -- " + Quote(std::string(ZEL_TOOL_PATH) + " [c]lipboard-export served.png") +
                            " >/dev/null")
                               .c_str()) != 0;
        if (!gone) usleep(100000);
    }
    EXPECT_TRUE(gone);
}

}  // namespace
