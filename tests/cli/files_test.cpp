// SPDX-License-Identifier: MIT
// The tool's files as a user meets them: every kind of input works with every
// command, output formats, and the user's files never harmed.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <vector>

#include "cli/tool_fixture.h"
#include "commands.h"
#include "support/xvfb.h"

namespace {

namespace fs = std::filesystem;
using zeltest::Bitmap;
using zeltest::Quote;
using zeltest::Tool;

// Inputs of the kinds the library's frames refuse or would misread: 16-bit
// PNGs of each colour type, 1-bit PNG and BMP files, a palette image; and
// their 8-bit, grey and RGB counterparts as Pillow reads them.
const char* const kInputsScript = R"(
import struct, zlib
from PIL import Image
im = Image.new("RGB", (40, 30))
im.putdata([(x * 6, y * 8, (x + y) * 3) for y in range(30) for x in range(40)])
im.save("rgb.png")
bw = im.convert("1")
bw.save("bw.png")
bw.save("bw.bmp")
bw.convert("L").save("bw-grey.png")
pal = im.quantize(16)
pal.save("pal.png")
pal.convert("RGB").save("pal-rgb.png")
def png16(name, colour_type, channels):
    w, h = 20, 10
    raw = b""
    for y in range(h):
        raw += b"\0" + b"".join(struct.pack(">H", (x * 3001 + y * 517 + c * 7000) % 65536)
                                for x in range(w) for c in range(channels))
    def chunk(t, d):
        return struct.pack(">I", len(d)) + t + d + struct.pack(">I", zlib.crc32(t + d))
    open(name, "wb").write(b"\x89PNG\r\n\x1a\n" +
                           chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 16, colour_type, 0, 0, 0)) +
                           chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b""))
png16("grey16.png", 0, 1)
png16("ga16.png", 4, 2)
png16("rgb16.png", 2, 3)
png16("rgba16.png", 6, 4)
)";

// The value at (x, y) of component c of a bitmap, for the types compared here.
int Sample(const BitmapRecord* b, int x, int y, int c) {
    const uint8_t* row = b->Data + static_cast<size_t>(y) * b->BytesPerLine;
    if (b->PixelType == PX_BINARY) return (row[x / 8] >> (7 - x % 8)) & 1;
    if (b->BitsPerComponent == 16) {
        uint16_t v;
        std::memcpy(&v, row + 2 * (static_cast<size_t>(x) * b->ComponentsPerPixel + c), 2);
        return v;
    }
    return row[static_cast<size_t>(x) * b->BytesPerPixel + c];
}

// The pixels as RGB, through the base library's own conversion.
Bitmap AsRgb(Bitmap b) {
    EXPECT_EQ(zelChangeColorDepth(b.get(), nullptr, ZELBASE_DEPTH_RGB, nullptr), 0);
    return b;
}

// Files as users have them, made by Pillow: a 16-bit PNG, a palette PNG, a
// 1-bit PNG whose two colours are not black and white, an animated GIF, TIFF,
// lossless WebP, a 32-bit BMP whose fourth bytes are all zero (opaque, not
// invisible) and a photo with EXIF orientation 6.
const char* const kEverydayFilesScript = R"(
import struct, zlib
from PIL import Image
im = Image.new("RGB", (40, 30))
im.putdata([(x * 6, y * 8, (x + y) * 3) for y in range(30) for x in range(40)])
im.quantize(16).save("palette.png")
two = Image.new("P", (40, 30))
two.putpalette([20, 30, 120, 250, 220, 40])
two.putdata([(x // 5 + y // 5) % 2 for y in range(30) for x in range(40)])
two.save("two-colours.png", bits=1)
frames = [im.quantize(16), im.transpose(Image.FLIP_LEFT_RIGHT).quantize(16)]
frames[0].save("animated.gif", save_all=True, append_images=frames[1:])
im.save("picture.tif")
im.save("picture.webp", lossless=True)
flipped = im.transpose(Image.FLIP_TOP_BOTTOM)
im.save("pages.tif", save_all=True, append_images=[flipped])
im.save("animated.webp", save_all=True, append_images=[flipped], lossless=True)
exif = Image.Exif()
exif[0x0112] = 6
im.save("turned.jpg", quality=90, exif=exif.tobytes())
w, h = 40, 30
pixels = b"".join(bytes([x * 6, y * 8, (x + y) * 3, 0]) for y in range(h) for x in range(w))
info = struct.pack("<IiiHHIIiiII", 40, w, h, 1, 32, 0, len(pixels), 2835, 2835, 0, 0)
open("empty-fourth.bmp", "wb").write(b"BM" + struct.pack("<IHHI", 54 + len(pixels), 0, 0, 54) + info + pixels)
def bmp1(name, c0, c1):
    # A 1-bit BMP with the two table colours given (blue, green, red order in
    # the file), bottom-up rows padded to four bytes.
    stride = (w + 31) // 32 * 4
    rows = b""
    for y in reversed(range(h)):
        bits = [(x // 5 + y // 5) % 2 for x in range(w)]
        row = bytes(sum(bits[x + k] << (7 - k) for k in range(8) if x + k < w) for x in range(0, w, 8))
        rows += row + b"\0" * (stride - len(row))
    table = bytes([c0[2], c0[1], c0[0], 0, c1[2], c1[1], c1[0], 0])
    info = struct.pack("<IiiHHIIiiII", 40, w, h, 1, 1, 0, len(rows), 2835, 2835, 2, 0)
    open(name, "wb").write(b"BM" + struct.pack("<IHHI", 62 + len(rows), 0, 0, 62) + info + table + rows)
bmp1("white-black.bmp", (255, 255, 255), (0, 0, 0))
bmp1("two-colours.bmp", (20, 30, 120), (250, 220, 40))
raw = b"".join(b"\0" + b"".join(struct.pack(">HHH", x * 1600 + 7, y * 2100 + 300, 65535 - x * 1600)
                                for x in range(w)) for y in range(h))
def chunk(t, d):
    return struct.pack(">I", len(d)) + t + d + struct.pack(">I", zlib.crc32(t + d))
open("deep.png", "wb").write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 16, 2, 0, 0, 0)) +
                             chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b""))
)";

// Compares an output with its input as Pillow reads both: prints the
// output's mode and exits 1 at the first pixel off the rule by more than the
// tolerance. Rules: "negative" (RGB negated, alpha kept), "upright-negative"
// (the same after turning the input by its EXIF orientation), "swapped" (a
// two-colour input's pixels each take the other of its two colours).
const char* const kCompareScript = R"(
import sys
from PIL import Image, ImageOps
source, output, rule, tolerance = sys.argv[1], sys.argv[2], sys.argv[3], int(sys.argv[4])
a = Image.open(source)
if rule.startswith("upright"):
    a = ImageOps.exif_transpose(a)
b = Image.open(output)
print(b.mode)
a, b = a.convert("RGBA"), b.convert("RGBA")
if a.size != b.size:
    sys.exit("size %s, not %s" % (b.size, a.size))
pair = sorted(set(a.getdata()))
for i, (p, q) in enumerate(zip(a.getdata(), b.getdata())):
    if rule == "swapped":
        want = pair[1] if p == pair[0] else pair[0]
    else:
        want = tuple(255 - v for v in p[:3]) + (p[3],)
    if max(abs(x - y) for x, y in zip(want, q)) > tolerance:
        sys.exit("pixel %d,%d is %s, not %s" % (i % a.size[0], i // a.size[0], q, want))
)";

TEST_F(Tool, EverydayFilesInGiveThePixelsAndMetadataOut) {
    Python(kEverydayFilesScript);
    std::ofstream(Path("compare.py")) << kCompareScript;
    struct Case {
        const char* command;    // as typed, after "zel"
        const char* input;
        const char* output;
        const char* mode;       // Pillow's mode of the output
        int tolerance;          // of each component, against Pillow's reading
        const char* note;       // in the tool's standard error ("" none)
        const char* tag;        // EXIF tag of the output and its value ("" none)
        const char* value;
    };
    const Case cases[] = {
        // Pillow drops the low byte of 16-bit samples; the tool rounds.
        {"negative", "deep.png", "deep-out.png", "RGB", 1, "16-bit samples reduced to 8 bits", "", ""},
        {"negative", "palette.png", "palette-out.png", "P", 0, "", "", ""},
        {"negative", "two-colours.png", "two-colours-out.png", "P", 0, "", "", ""},
        {"negative", "animated.gif", "animated-out.png", "P", 0, "the first of its 2 images", "", ""},
        {"negative", "picture.tif", "picture-out.tif", "RGB", 0, "", "", ""},
        {"negative", "picture.webp", "picture-out.bmp", "RGB", 0, "", "", ""},
        {"negative", "pages.tif", "pages-out.png", "RGB", 0, "the first of its 2 images", "", ""},
        {"negative", "animated.webp", "animated-webp-out.png", "RGBA", 0, "the first of its 2 images", "", ""},
        {"negative", "empty-fourth.bmp", "empty-fourth-out.png", "RGB", 0, "", "", ""},
        // 1-bit files keep their table colours and their polarity: the
        // negative flips every bit, so white on black becomes black on white
        // and a coloured pair trades places.
        {"negative", "white-black.bmp", "white-black-out.png", "P", 0, "", "", ""},
        {"negative", "two-colours.bmp", "two-colours-bmp-out.png", "P", 0, "", "", ""},
        {"negative --auto-orient", "turned.jpg", "upright.png", "RGB", 0, "", "Orientation", "1"},
        {"negative", "turned.jpg", "turned-out.jpg", "RGB", 8, "quality 90", "Orientation", "6"},
    };
    const bool exiftool = !std::string(ZEL_EXIFTOOL_PATH).empty();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.command) + " " + c.input + " " + c.output);
        std::string err;
        ASSERT_EQ(Zel(std::string(c.command) + " " + c.input + " " + c.output, &err), 0) << err;
        if (*c.note != 0) {
            EXPECT_NE(err.find(c.note), std::string::npos) << err;
        }
        const std::string rule = std::string(c.command).find("auto-orient") != std::string::npos ? "upright-negative"
                                 : std::string(c.input) == "two-colours.bmp"                     ? "swapped"
                                                                                                 : "negative";
        const std::string result = Path("compare.txt");
        const int status = std::system(("cd " + Quote(dir_.string()) + " && " + Quote(ZEL_CLI_PYTHON) +
                                        " compare.py " + c.input + " " + c.output + " " + rule + " " +
                                        std::to_string(c.tolerance) + " >" + Quote(result) + " 2>&1")
                                           .c_str());
        const std::string said = Read(result);
        EXPECT_EQ(status, 0) << said;
        EXPECT_EQ(said.substr(0, said.find('\n')), c.mode) << said;
        if (*c.tag != 0 && exiftool) {
            EXPECT_EQ(Exif(c.output, c.tag), c.value);
        }
    }
}

TEST_F(Tool, EveryKindOfInputWorksWithEveryCommand) {
    Python(kInputsScript);
    const char* const inputs[] = {"grey16.png", "ga16.png", "rgb16.png", "rgba16.png", "bw.png", "bw.bmp", "pal.png"};
    // Every command that takes an image and writes one, with the tone
    // operations, filters, rank filters, drawing, text and the DIB exchange.
    const char* const commands[] = {
        "negative", "brightness 20", "contrast 20", "gamma 1.5", "log-correction", "adjust 10 10 1.2", "normalize",
        "auto-levels", "equalize", "auto-contrast", "equalize-luminance", "balance 10,0,-10", "hls 10 5 5",
        "sepia 40", "swap-colors 1", "convolve --matrix 1,1,1,1,1,1,1,1,1", "enhance-detail", "edge-detect-heavy",
        "emboss", "average 3", "soften 30", "blur 50", "gaussian-blur 5", "sharpen 30", "maximum 3", "minimum 3",
        "median-box 3", "median-cross 3", "reduce-noise", "drop-shadow 5 3", "point 5 5", "line 0 0 10 10",
        "rectangle 1 1 5 5", "polyline '1,1 10,1 5,8'", "polygon '1,1 10,1 5,8'", "circle 10 5 4",
        "text Hi --at 1,1 --height 10", "dib-roundtrip"};
    for (const char* input : inputs)
        for (const char* command : commands) {
            SCOPED_TRACE(std::string(command) + " " + input);
            std::string err;
            EXPECT_EQ(Zel(std::string(command) + " " + input + " out.png", &err), 0) << err;
        }
}

TEST_F(Tool, InputsAreConvertedAsTheOperationNeedsThem) {
    Python(kInputsScript);
    std::string err;
    // 16-bit: every sample v becomes round(v * 255 / 65535) before the
    // operation, and the tool says so once however many steps need it.
    ASSERT_EQ(Zel("run grey16.png neg16.png negative 'brightness 0'", &err), 0);
    const std::string note = "16-bit samples reduced to 8 bits";
    ASSERT_NE(err.find(note), std::string::npos) << err;
    EXPECT_EQ(err.find(note, err.find(note) + 1), std::string::npos) << err;
    {
        Bitmap deep = Load("grey16.png"), neg = Load("neg16.png");
        ASSERT_EQ(neg->BitsPerComponent, 8);
        for (int y = 0; y < deep->Height; ++y)
            for (int x = 0; x < deep->Width; ++x)
                ASSERT_EQ(Sample(neg.get(), x, y, 0), 255 - (Sample(deep.get(), x, y, 0) * 255 + 32767) / 65535)
                    << x << "," << y;
    }
    // A palette image keeps its palette for a tone operation (the map
    // changes, so the colours change as the RGB image's would), and is
    // filtered as RGB.
    ASSERT_EQ(Zel("brightness 40 pal.png pal-bright.png"), 0);
    ASSERT_EQ(Zel("brightness 40 pal-rgb.png rgb-bright.png"), 0);
    EXPECT_EQ(Load("pal-bright.png")->PixelType, PX_INDEXED);
    EXPECT_TRUE(zeltest::SameImage(AsRgb(Load("pal-bright.png")).get(), Load("rgb-bright.png").get()));
    ASSERT_EQ(Zel("median-box 3 pal.png pal-median.png"), 0);
    ASSERT_EQ(Zel("median-box 3 pal-rgb.png rgb-median.png"), 0);
    EXPECT_TRUE(zeltest::SameImage(Load("pal-median.png").get(), Load("rgb-median.png").get()));
    // 1-bit: the negative is the inverted picture; operations that refuse
    // 1-bit images get its grey levels.
    for (const char* file : {"bw.png", "bw.bmp"}) {
        SCOPED_TRACE(file);
        ASSERT_EQ(Zel(std::string("negative ") + file + " bw-neg.png"), 0);
        Bitmap bw = AsRgb(Load(file)), neg = AsRgb(Load("bw-neg.png"));
        for (int y = 0; y < bw->Height; ++y)
            for (int x = 0; x < bw->Width; ++x)
                ASSERT_EQ(Sample(neg.get(), x, y, 0), 255 - Sample(bw.get(), x, y, 0)) << x << "," << y;
        ASSERT_EQ(Zel(std::string("blur 50 ") + file + " bw-blur.png", &err), 0);
        EXPECT_NE(err.find("1-bit image converted to grey"), std::string::npos) << err;
        ASSERT_EQ(Zel("blur 50 bw-grey.png grey-blur.png"), 0);
        EXPECT_TRUE(zeltest::SameImage(Load("bw-blur.png").get(), Load("grey-blur.png").get()));
    }
}

TEST_F(Tool, FormatOptionDecidesFileOutputsAndBatchNames) {
    ASSERT_EQ(Zel("make-sample sample.png"), 0);
    std::string err;
    ASSERT_EQ(Zel("negative sample.png picture --format jpeg"), 0);
    LoadInfo info;
    BitmapRecord* b = nullptr;
    ASSERT_EQ(zelLoadBitmap(Path("picture").c_str(), &b, nullptr, &info), 0);
    zelFreeBitmap(b);
    EXPECT_EQ(info.FileFormat, ZELBASE_FORMAT_JPEG);
    EXPECT_EQ(Zel("negative sample.png x.jpg --format png", &err), 2);
    EXPECT_NE(err.find("the name says JPEG but --format says PNG"), std::string::npos) << err;
    // batch: the outputs take the format's extension and its content.
    ASSERT_EQ(Zel("make-sample photo.jpg"), 0);
    ASSERT_EQ(Zel("batch negative --format png --out out photo.jpg sample.png", &err), 0) << err;
    for (const char* name : {"out/photo.png", "out/sample.png"}) {
        SCOPED_TRACE(name);
        b = nullptr;
        ASSERT_EQ(zelLoadBitmap(Path(name).c_str(), &b, nullptr, &info), 0);
        zelFreeBitmap(b);
        EXPECT_EQ(info.FileFormat, ZELBASE_FORMAT_PNG);
    }
    EXPECT_FALSE(fs::exists(dir_ / "out" / "photo.jpg"));
    EXPECT_EQ(Zel("batch negative --format png --in-place photo.jpg", &err), 2);
    EXPECT_NE(err.find("--format with --in-place"), std::string::npos) << err;
}

TEST_F(Tool, TheUsersFilesAreNeverHarmed) {
    ASSERT_EQ(Zel("make-sample sample.png"), 0);
    ASSERT_EQ(Zel("make-sample kept.png"), 0);
    const std::string kept = Read(Path("kept.png"));
    std::string err;
    // A read-only file is refused, as cp and editors refuse it (root
    // included): for one output, in batch --in-place and for jpeg-transform.
    ASSERT_EQ(chmod(Path("kept.png").c_str(), 0444), 0);
    ASSERT_EQ(Zel("make-sample kept.jpg"), 0);
    ASSERT_EQ(chmod(Path("kept.jpg").c_str(), 0444), 0);
    const std::string keptJpeg = Read(Path("kept.jpg"));
    const char* const refusals[][2] = {
        {"negative sample.png kept.png", "kept.png: is read-only"},
        {"batch negative --in-place kept.png", "kept.png: is read-only"},
        {"jpeg-transform rotate-90 kept.jpg", "kept.jpg: is read-only"},
    };
    for (const auto& c : refusals) {
        SCOPED_TRACE(c[0]);
        EXPECT_NE(Zel(c[0], &err), 0);
        EXPECT_NE(err.find(c[1]), std::string::npos) << err;
    }
    EXPECT_EQ(Read(Path("kept.png")), kept);
    EXPECT_EQ(Read(Path("kept.jpg")), keptJpeg);
    // A hard-linked file keeps its links: both names hold the old file.
    ASSERT_EQ(Zel("make-sample linked.png"), 0);
    ASSERT_EQ(link(Path("linked.png").c_str(), Path("other-name.png").c_str()), 0);
    const std::string linked = Read(Path("linked.png"));
    EXPECT_EQ(Zel("negative sample.png linked.png", &err), 3);
    EXPECT_NE(err.find("linked.png: has 2 hard links"), std::string::npos) << err;
    EXPECT_EQ(Read(Path("linked.png")), linked);
    EXPECT_EQ(Read(Path("other-name.png")), linked);
    // A dangling link is followed, as the base library follows it: the file
    // it names is made and the link stays.
    fs::create_symlink("made-through-link.png", dir_ / "link.png");
    ASSERT_EQ(Zel("negative sample.png link.png"), 0);
    EXPECT_TRUE(fs::is_symlink(dir_ / "link.png"));
    EXPECT_TRUE(zeltest::SameImage(Load("made-through-link.png").get(), Load("link.png").get()));
    // batch --out naming the files' own folder would replace them.
    fs::create_directories(dir_ / "in");
    fs::copy_file(dir_ / "sample.png", dir_ / "in" / "a.png");
    const std::string before = Read(Path("in/a.png"));
    EXPECT_EQ(Zel("batch negative --out in in/a.png", &err), 2);
    EXPECT_NE(err.find("use --in-place"), std::string::npos) << err;
    EXPECT_EQ(Zel("batch negative --out ./in/ in/a.png", &err), 2);
    EXPECT_EQ(Read(Path("in/a.png")), before);
    // Files, pipes and standard streams are read and written without a copy
    // under the temporary folder (here one that does not exist), and nothing
    // is left beside the files.
    env_ = "TMPDIR=" + Quote(Path("no-such-folder")) + " ";
    ASSERT_EQ(Zel("negative - piped.jpg < sample.png"), 0);
    ASSERT_EQ(Zel("negative sample.png - > piped.png"), 0);
    ASSERT_EQ(Zel("batch negative --out out sample.png piped.jpg"), 0);
    for (const auto& e : fs::recursive_directory_iterator(dir_))
        EXPECT_EQ(e.path().filename().string().find(".zel"), std::string::npos) << e.path();
}

// The tool killed with SIGKILL at any moment of writing an output, a new one
// or one replaced in place, leaves the old file or the complete new one and
// nothing beside it: the file being written has no name until it is complete.
TEST_F(Tool, AKilledSaveLeavesNothingBehind) {
    Python(R"(
import random
from PIL import Image
random.seed(5)
Image.frombytes("RGB", (1600, 1200), random.randbytes(1600 * 1200 * 3)).save("big.png")
)");
    fs::copy_file(dir_ / "big.png", dir_ / "in-place.png");
    const std::vector<std::vector<std::string>> commands = {
        {"negative", "big.png", "out.png"},
        {"batch", "negative", "--in-place", "in-place.png"},
    };
    for (const auto& command : commands) {
        for (int trial = 0; trial < 8; ++trial) {
            SCOPED_TRACE(command[0] + " trial " + std::to_string(trial));
            const pid_t pid = fork();
            ASSERT_GE(pid, 0);
            if (pid == 0) {
                if (chdir(dir_.c_str()) != 0) _exit(127);
                std::vector<char*> argv{const_cast<char*>("zel")};
                for (const std::string& a : command) argv.push_back(const_cast<char*>(a.c_str()));
                argv.push_back(nullptr);
                const int null = open("/dev/null", O_WRONLY);
                dup2(null, 2);
                execv(ZEL_TOOL_PATH, argv.data());
                _exit(127);
            }
            usleep(static_cast<useconds_t>(60000 + 40000 * trial));
            kill(pid, SIGKILL);
            ASSERT_EQ(waitpid(pid, nullptr, 0), pid);
            std::vector<std::string> names;
            for (const auto& e : fs::directory_iterator(dir_)) names.push_back(e.path().filename().string());
            std::sort(names.begin(), names.end());
            std::vector<std::string> expected = {"big.png", "in-place.png", "make.py"};
            if (fs::exists(dir_ / "out.png")) expected.push_back("out.png");
            std::sort(expected.begin(), expected.end());
            EXPECT_EQ(names, expected);
            for (const char* name : {"out.png", "in-place.png"})
                if (fs::exists(dir_ / name)) {
                    EXPECT_NE(Load(name).get(), nullptr) << name;
                }
            fs::remove(dir_ / "out.png");
        }
    }
}

TEST_F(Tool, JpegTransformNeedsAJpegAndLeavesUprightFilesAlone) {
    ASSERT_EQ(Zel("make-sample sample.png"), 0);
    ASSERT_EQ(Zel("make-sample upright.jpg"), 0);
    std::string err;
    EXPECT_EQ(Zel("jpeg-transform rotate-90 sample.png", &err), 3);
    EXPECT_NE(err.find("sample.png: not a JPEG file"), std::string::npos) << err;
    // exif on a file whose orientation is 1 leaves its bytes as they are and says so.
    const std::string upright = Read(Path("upright.jpg"));
    ASSERT_EQ(Zel("jpeg-transform exif upright.jpg", &err), 0);
    EXPECT_NE(err.find("upright.jpg: already upright, left as it is"), std::string::npos) << err;
    EXPECT_EQ(Read(Path("upright.jpg")), upright);
    // --force rewrites it, as the library call does.
    ASSERT_EQ(Zel("jpeg-transform exif --force upright.jpg", &err), 0);
    EXPECT_NE(Read(Path("upright.jpg")), upright);
}

TEST_F(Tool, WhatTheSourceCarriedIsKeptAndStripLeavesTheDensity) {
    if (std::string(ZEL_EXIFTOOL_PATH).empty()) GTEST_SKIP() << "no exiftool";
    Python(R"(
from PIL import Image
im = Image.new("RGB", (64, 48))
im.putdata([(x * 4, y * 5, (x + y) * 2) for y in range(48) for x in range(64)])
im.save("photo.jpg", quality=75, dpi=(300, 300))
)");
    ASSERT_EQ(std::system((Quote(ZEL_EXIFTOOL_PATH) + " -q -overwrite_original -Comment='taken at dawn' "
                           "-IPTC:Keywords=harbour -XMP:Title='the pier' " + Quote(Path("photo.jpg")))
                              .c_str()),
              0);
    std::string err;
    ASSERT_EQ(Zel("sharpen 20 photo.jpg out.jpg", &err), 0);
    ASSERT_EQ(Zel("sharpen 20 photo.jpg out.png"), 0);
    ASSERT_EQ(Zel("sharpen 20 photo.jpg stripped.jpg --strip"), 0);
    ASSERT_EQ(Zel("sharpen 20 out.png from-png.jpg"), 0);
    struct Case {
        const char* file;
        const char* tag;
        const char* value;
    };
    const Case cases[] = {
        {"out.jpg", "Comment", "taken at dawn"}, {"out.jpg", "Keywords", "harbour"},
        {"out.jpg", "Title", "the pier"},        {"out.jpg", "XResolution", "300"},
        {"out.jpg", "ResolutionUnit", "1"},      {"out.png", "Comment", "taken at dawn"},
        {"out.png", "Title", "the pier"},        {"out.png", "PixelsPerUnitX", "11811"},
        {"out.png", "PixelUnits", "1"},          {"from-png.jpg", "XResolution", "300"},
        {"from-png.jpg", "Comment", "taken at dawn"},
        {"stripped.jpg", "Comment", ""},         {"stripped.jpg", "Keywords", ""},
        {"stripped.jpg", "Title", ""},           {"stripped.jpg", "XResolution", "300"},
    };
    for (const Case& c : cases) EXPECT_EQ(Exif(c.file, c.tag), c.value) << c.file << " " << c.tag;
    // A JPEG is written at its source's quality, and says so; --quality
    // overrides; another source gives 92.
    EXPECT_NE(err.find("quality 75"), std::string::npos) << err;
    ASSERT_EQ(Zel("sharpen 20 photo.jpg q75.jpg --quality 75"), 0);
    EXPECT_EQ(Read(Path("out.jpg")), Read(Path("q75.jpg")));
    ASSERT_EQ(Zel("sharpen 20 photo.jpg q40.jpg --quality 40"), 0);
    EXPECT_NE(Read(Path("out.jpg")), Read(Path("q40.jpg")));
    ASSERT_EQ(Zel("sharpen 20 out.png q92.jpg --quality 92"), 0);
    EXPECT_EQ(Read(Path("from-png.jpg")), Read(Path("q92.jpg")));
}

TEST_F(Tool, InfoReadsTheHeaderWithoutDecodingThePixels) {
    // A photo whose frame header claims 20000 x 20000 pixels over the data of
    // 64 x 48: decoding it fails (and would cost gigabytes); its header is read.
    Python(R"(
from PIL import Image
Image.new("RGB", (64, 48), (200, 10, 10)).save("small.jpg", quality=80)
b = bytearray(open("small.jpg", "rb").read())
at = b.index(b"\xff\xc0")
b[at + 5:at + 9] = (20000).to_bytes(2, "big") * 2
open("claims-huge.jpg", "wb").write(b)
)");
    std::string out, err;
    ASSERT_EQ(Zel("info claims-huge.jpg", &err, &out), 0) << err;
    EXPECT_NE(out.find("JPEG, 20000 x 20000, 3 components of 8 bits"), std::string::npos) << out;
    EXPECT_NE(out.find("JPEG quality: about 80"), std::string::npos) << out;
    EXPECT_EQ(Zel("info --decode claims-huge.jpg", &err), 3);
    ASSERT_EQ(Zel("info --decode --json small.jpg", nullptr, &out), 0);
    EXPECT_NE(out.find("\"width\": 64, \"height\": 48"), std::string::npos) << out;
    EXPECT_NE(out.find("\"colours_used\": "), std::string::npos) << out;
    std::ofstream(Path("cut.png"), std::ios::binary) << "\x89PNG\r\n\x1a\n\0\0";
    EXPECT_EQ(Zel("info cut.png", &err), 3);
    EXPECT_NE(err.find("cut.png: the PNG header is damaged"), std::string::npos) << err;
}

TEST_F(Tool, AutoOrientTurnsTheExifThumbnailWithThePicture) {
    if (std::string(ZEL_EXIFTOOL_PATH).empty()) GTEST_SKIP() << "no exiftool";
    ASSERT_EQ(Zel("make-sample --orientation 6 photo.jpg"), 0);
    ASSERT_EQ(Zel("sharpen 0 --auto-orient photo.jpg upright.jpg"), 0);
    EXPECT_EQ(Exif("upright.jpg", "Orientation"), "1");
    for (const char* f : {"photo", "upright"})
        ASSERT_EQ(std::system((Quote(ZEL_EXIFTOOL_PATH) + " -b -ThumbnailImage " + Quote(Path(std::string(f) + ".jpg")) +
                               " > " + Quote(Path(std::string(f) + "-thumb.jpg")))
                                  .c_str()),
                  0);
    Bitmap before = Load("photo-thumb.jpg"), after = Load("upright-thumb.jpg");
    ASSERT_EQ(after->Width, before->Height);
    ASSERT_EQ(after->Height, before->Width);
    // Orientation 6: the stored picture is turned a quarter clockwise to stand
    // upright, so upright (u, v) is stored (v, height - 1 - u); JPEG loss aside.
    long long diff = 0;
    for (int v = 0; v < after->Height; ++v)
        for (int u = 0; u < after->Width; ++u)
            for (int c = 0; c < 3; ++c)
                diff += std::abs(after->Data[v * after->BytesPerLine + u * 3 + c] -
                                 before->Data[(before->Height - 1 - u) * before->BytesPerLine + v * 3 + c]);
    EXPECT_LT(diff / (after->Width * after->Height * 3), 6);
}

// A 32-bit BI_RGB DIB leaves its fourth byte unused (screenshots carry
// zeros there): written as PNG, it must not become an invisible picture.
TEST_F(Tool, ClipboardDibWithAnEmptyFourthByteIsWrittenOpaque) {
    if (std::system("command -v xclip >/dev/null 2>&1") != 0) GTEST_SKIP() << "no xclip";
    zeltest::XvfbServer server("64x64x24");
    if (server.Name().empty()) GTEST_SKIP() << "no Xvfb";
    Python(R"(
import struct
def bmp(name, alpha):
    w, h = 4, 2
    pixels = b"".join(bytes([10 * x, 20 * y, 200, alpha(x, y)]) for y in range(h) for x in range(w))
    info = struct.pack("<IiiHHIIiiII", 40, w, h, 1, 32, 0, len(pixels), 2835, 2835, 0, 0)
    head = b"BM" + struct.pack("<IHHI", 14 + len(info) + len(pixels), 0, 0, 14 + len(info))
    open(name, "wb").write(head + info + pixels)
bmp("empty-alpha.bmp", lambda x, y: 0)
)");
    struct Case {
        const char* file;
        int alpha[4];  // of the four pixels of a row, as written
    };
    const Case cases[] = {{"empty-alpha.bmp", {255, 255, 255, 255}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        ASSERT_EQ(std::system(("xclip -selection clipboard -t image/bmp -loops 1 -i " + Quote(Path(c.file)) +
                               " >/dev/null 2>&1 &")
                                  .c_str()),
                  0);
        std::string err;
        int code = 1;
        for (int i = 0; i < 50 && code != 0; ++i) {
            code = Zel("clipboard-import pasted.png", &err);
            if (code != 0) usleep(100000);
        }
        ASSERT_EQ(code, 0) << err;
        // RGB (no alpha plane at all) or RGBA, opaque.
        Bitmap pasted = Load("pasted.png");
        ASSERT_TRUE(pasted->PixelType == PX_RGBA || pasted->PixelType == PX_RGB);
        const int bytes = pasted->PixelType == PX_RGBA ? 4 : 3;
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 4; ++x) {
                const uint8_t* p = pasted->Data + y * pasted->BytesPerLine + x * bytes;
                EXPECT_EQ(p[0], 200) << x << "," << y;
                EXPECT_EQ(bytes == 4 ? p[3] : 255, c.alpha[x]) << x << "," << y;
            }
    }
}

// The rule on bitmaps: every pixel type with four bytes, an empty fourth
// byte made opaque, a real one kept, other types untouched; padded rows.
TEST(DibAlphaRule, AnEmptyFourthByteIsOpaqueAndARealOneStays) {
    struct Case {
        uint16_t type;
        int alphaByte;  // -1: no alpha byte
    };
    const Case cases[] = {{PX_BGRA, 3}, {PX_RGBA, 3}, {PX_ARGB, 0}, {PX_ABGR, 0}, {PX_RGB, -1}, {PX_BGR, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        for (const bool empty : {true, false}) {
            Bitmap b = zeltest::RandomBitmap(c.type, 7, 3, 11, 4);
            for (int y = 0; y < b->Height; ++y)
                for (int x = 0; x < b->Width && c.alphaByte >= 0; ++x)
                    b->Data[y * b->BytesPerLine + x * 4 + c.alphaByte] = empty ? 0 : static_cast<uint8_t>(x * 30);
            Bitmap before(zelCloneBitmap(b.get()));
            zelcli::OpaqueWhenAlphaIsEmpty(b.get());
            for (int y = 0; y < b->Height; ++y)
                for (int i = 0; i < b->Width * b->BytesPerPixel; ++i) {
                    const uint8_t was = before->Data[y * b->BytesPerLine + i];
                    const bool alpha = c.alphaByte >= 0 && i % 4 == c.alphaByte;
                    EXPECT_EQ(b->Data[y * b->BytesPerLine + i], alpha && empty ? 255 : was) << i << "," << y;
                }
        }
    }
}

}  // namespace
