// Commands of the tone and colour operations: curves, histogram operations,
// balance, HLS, sepia, channel swap and the colour count.
#include <cstdio>

#include "commands.h"

namespace zelcli {
namespace {

// "R,G,B": three signed offsets of -128 .. 127, the colour balance's argument.
ColorRecord ParseOffsets(const std::string& text) {
    ColorRecord c{0, 0, 0, 0};
    uint16_t* fields[3] = {&c.Red, &c.Green, &c.Blue};
    size_t start = 0;
    for (int n = 0; n < 3; ++n) {
        const size_t comma = text.find(',', start);
        if ((n < 2) != (comma != std::string::npos))
            throw UsageError{"offsets: expected R,G,B (each -128 .. 127): '" + text + "'"};
        const int32_t v = ParseInt(text.substr(start, comma == std::string::npos ? std::string::npos : comma - start),
                                   "offset");
        if (v < -128 || v > 127) throw UsageError{"offsets: each must lie in -128 .. 127: '" + text + "'"};
        *fields[n] = static_cast<uint16_t>(v & 0xFFFF);
        start = comma + 1;
    }
    return c;
}

// Registers an operation that takes no parameters.
#define ZEL_PLAIN_COMMAND(NAME, SUMMARY, FUNCTION)                                                 \
    ZEL_COMMAND({NAME, "", SUMMARY, Io::ImageToImage,                                              \
                 [](const std::vector<std::string>& args, BitmapRecord*& image) -> uint16_t {      \
                     ExpectArgs(args, 0, 0);                                                       \
                     return IntoNewBitmap(image, FUNCTION);                                        \
                 }})

ZEL_COMMAND({"brightness", "AMOUNT", "add AMOUNT (an integer, e.g. -40 or 25) to every colour value", Io::ImageToImage,
             [](const std::vector<std::string>& args, BitmapRecord*& image) -> uint16_t {
                 ExpectArgs(args, 1, 1);
                 const int32_t b = ParseInt(args[0], "brightness");
                 return IntoNewBitmap(image, [b](BitmapRecord* s, BitmapRecord** d) { return zelBrightness(s, d, b); });
             }});

ZEL_COMMAND({"contrast", "AMOUNT",
             "stretch (AMOUNT > 0: AMOUNT .. 255-AMOUNT over 0 .. 255) or squeeze (AMOUNT < 0) the tones",
             Io::ImageToImage, [](const std::vector<std::string>& args, BitmapRecord*& image) -> uint16_t {
                 ExpectArgs(args, 1, 1);
                 const int32_t k = ParseInt(args[0], "contrast");
                 return IntoNewBitmap(image, [k](BitmapRecord* s, BitmapRecord** d) { return zelContrast(s, d, k); });
             }});

ZEL_COMMAND({"gamma", "GAMMA", "gamma correction: value v becomes (v/255)^(1/GAMMA) x 255 (GAMMA > 1 brightens)",
             Io::ImageToImage, [](const std::vector<std::string>& args, BitmapRecord*& image) -> uint16_t {
                 ExpectArgs(args, 1, 1);
                 const double g = ParseDouble(args[0], "gamma");
                 return IntoNewBitmap(image, [g](BitmapRecord* s, BitmapRecord** d) { return zelGamma(s, d, g); });
             }});

ZEL_PLAIN_COMMAND("log-correction", "logarithmic tone curve: brightens the shadows", zelLogCorrection);

ZEL_COMMAND({"adjust", "BRIGHTNESS CONTRAST GAMMA", "brightness, then contrast, then gamma in one curve",
             Io::ImageToImage, [](const std::vector<std::string>& args, BitmapRecord*& image) -> uint16_t {
                 ExpectArgs(args, 3, 3);
                 const int32_t b = ParseInt(args[0], "brightness");
                 const int32_t k = ParseInt(args[1], "contrast");
                 const double g = ParseDouble(args[2], "gamma");
                 return IntoNewBitmap(image,
                                      [=](BitmapRecord* s, BitmapRecord** d) { return zelAdjust(s, d, b, k, g); });
             }});

ZEL_PLAIN_COMMAND("normalize", "stretch each channel's range of values over 0 .. 255", zelNormalize);
ZEL_PLAIN_COMMAND("auto-levels", "as normalize, ignoring the darkest and brightest 0.1 % of each channel",
                  zelAutomaticLevels);
ZEL_PLAIN_COMMAND("equalize", "equalize the histogram of each channel", zelEqualize);
ZEL_PLAIN_COMMAND("auto-contrast", "centre and stretch the luminance range, the same curve on every channel",
                  zelAutomaticContrast);
ZEL_PLAIN_COMMAND("equalize-luminance", "equalize the luminance histogram, the same curve on every channel",
                  zelEqualizeOnLuminance);

ZEL_COMMAND({"balance", "R,G,B", "shift red, green and blue by signed offsets (each -128 .. 127), e.g. 20,0,-20",
             Io::ImageToImage, [](const std::vector<std::string>& args, BitmapRecord*& image) -> uint16_t {
                 ExpectArgs(args, 1, 1);
                 const ColorRecord offsets = ParseOffsets(args[0]);
                 return IntoNewBitmap(image,
                                      [&](BitmapRecord* s, BitmapRecord** d) { return zelBalance(s, d, &offsets); });
             }});

ZEL_COMMAND({"hls", "HUE LIGHTNESS SATURATION",
             "shift hue (100 = a full turn), lightness and saturation (percent of the full range); colour images",
             Io::ImageToImage, [](const std::vector<std::string>& args, BitmapRecord*& image) -> uint16_t {
                 ExpectArgs(args, 3, 3);
                 const int32_t h = ParseInt(args[0], "hue");
                 const int32_t l = ParseInt(args[1], "lightness");
                 const int32_t s = ParseInt(args[2], "saturation");
                 return IntoNewBitmap(
                     image, [=](BitmapRecord* src, BitmapRecord** d) { return zelAdjustHLS(src, d, h, l, s); });
             }});

ZEL_COMMAND({"sepia", "LEVEL [--tint R,G,B]",
             "warm-toned grey (LEVEL percent of the warm tone), or with --tint: desaturate by LEVEL percent and tint",
             Io::ImageToImage, [](const std::vector<std::string>& argsIn, BitmapRecord*& image) -> uint16_t {
                 std::vector<std::string> args = argsIn;
                 std::string tintText;
                 const bool tinted = TakeOption(args, "--tint", &tintText);
                 ExpectArgs(args, 1, 1);
                 const int32_t level = ParseInt(args[0], "level");
                 if (!tinted)
                     return IntoNewBitmap(image,
                                          [=](BitmapRecord* s, BitmapRecord** d) { return zelSepia(s, d, level); });
                 const ColorRecord tint = ParseColor(tintText);
                 return IntoNewBitmap(
                     image, [&](BitmapRecord* s, BitmapRecord** d) { return zelSepiaEx(s, d, level, &tint); });
             }});

ZEL_COMMAND({"swap-colors", "MODE",
             "reorder the colour channels: 0 exchanges green and blue, 1 red and blue, 3 red and green; "
             "2 rotates (red takes green, green blue, blue red), 4 the other way; 5 and above change nothing",
             Io::ImageToImage, [](const std::vector<std::string>& args, BitmapRecord*& image) -> uint16_t {
                 ExpectArgs(args, 1, 1);
                 const int32_t mode = ParseInt(args[0], "mode");
                 if (mode < 0 || mode > 65535) throw UsageError{"mode: expected 0 .. 4"};
                 const auto m = static_cast<uint16_t>(mode);
                 return IntoNewBitmap(image,
                                      [m](BitmapRecord* s, BitmapRecord** d) { return zelSwapColors(s, d, m); });
             }});

ZEL_COMMAND({"colors", "", "print the number of distinct colours used by the image", Io::ImageOnly,
             [](const std::vector<std::string>& args, BitmapRecord*& image) -> uint16_t {
                 ExpectArgs(args, 0, 0);
                 const uint32_t n = zelGetNumberOfColorsUsed(image);
                 if (n == 0xFFFFFFFFu) return ZEL_ERR_WORK_BITMAP;  // no working memory for the count
                 std::printf("%u\n", n);
                 return ZEL_OK;
             }});

}  // namespace
}  // namespace zelcli
