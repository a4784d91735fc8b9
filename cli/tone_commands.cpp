// SPDX-License-Identifier: MIT
// Commands of the tone and colour operations: curves, histogram operations,
// balance, HLS, sepia, channel swap and the colour count.
#include <cstdio>

#include "commands.h"

namespace zelcli {
namespace {

// Tone curves and histogram operations change a palette image's map.
constexpr Needs kTones = Needs::Tones;

// "R,G,B": three signed offsets of -128..127, the colour balance's argument.
ColorRecord ParseOffsets(const std::string& text) {
    // Negative offsets are stored as 16-bit two's complement in the unsigned colour fields, so a
    // reader of the result has to take them as signed. The fourth field stays 0. Malformed input
    // throws UsageError.
    ColorRecord c{0, 0, 0, 0};
    // The fields are reached by index, so the loop fills them in the order of the text.
    uint16_t* fields[3] = {&c.Red, &c.Green, &c.Blue};
    size_t start = 0;
    for (int n = 0; n < 3; ++n) {
        const size_t comma = text.find(',', start);
        // The first two numbers must be followed by a comma and the third must not: "20,0" fails
        // on the second pass and "1,2,3,4" on the third.
        if ((n < 2) != (comma != std::string::npos))
            throw UsageError{"must be R,G,B, each -128..127, not " + text};
        const std::string part = text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        int v = 0;
        if (!CLI::detail::lexical_cast(part, v) || v < -128 || v > 127)
            throw UsageError{"each must be an integer -128..127, not " + part};
        *fields[n] = static_cast<uint16_t>(v & 0xFFFF);
        // On the last pass comma is npos and the sum wraps to 0; the loop ends there, so that
        // value is not used.
        start = comma + 1;
    }
    return c;
}

// The two limits bound AMOUNT, and the library function is handed over directly because its
// parameters already have the shape IntCommand calls.
ZEL_COMMAND(IntCommand("brightness", "add AMOUNT to every colour value", "AMOUNT", "added to every value, e.g. -40 or 25",
                       -255, 255, kTones, zelBrightness));
// With AMOUNT 50 the tones 50..205 are spread over 0..255: 50 becomes 0 and 205 becomes 255.
ZEL_COMMAND(IntCommand("contrast",
                       "stretch (AMOUNT > 0: AMOUNT .. 255-AMOUNT over 0 .. 255) or squeeze (AMOUNT < 0) the tones",
                       "AMOUNT", "signed amount", -255, 255, kTones, zelContrast));

ZEL_COMMAND(Command{"gamma", "gamma correction: value v becomes (v/255)^(1/GAMMA) x 255 (GAMMA > 1 brightens)",
                    Io::ImageToImage, kTones, [](CLI::App& app) -> Action {
                        auto g = std::make_shared<double>(1.0);
                        // The lower limit keeps GAMMA off zero, where the exponent 1/GAMMA has no
                        // value. With GAMMA 2, the value 64 becomes (64/255)^0.5 x 255, about 128.
                        app.add_option("GAMMA", *g, "gamma")->required()->check(RealRange(0.01, 100));
                        return [g](BitmapRecord*& image) {
                            const double v = *g;
                            // The lambda adds the gamma value to the source and destination pair
                            // that IntoNewBitmap supplies. The other commands with arguments of
                            // their own use the same adapter.
                            return IntoNewBitmap(image, [v](BitmapRecord* s, BitmapRecord** d) { return zelGamma(s, d, v); });
                        };
                    }});

// PlainCommand suits operations without arguments, whose function takes just a source and a
// destination.
ZEL_COMMAND(PlainCommand("log-correction", "logarithmic tone curve: brightens the shadows", kTones, zelLogCorrection));

// The initial values would leave the tones unchanged, but all three arguments are required, so
// parsing replaces them.
struct AdjustState {
    int32_t brightness = 0, contrast = 0;
    double gamma = 1.0;
};
// The limits repeat those of brightness, contrast and gamma; a change to one of those commands
// should be made here too.
ZEL_COMMAND(Command{"adjust", "brightness, then contrast, then gamma in one curve", Io::ImageToImage, kTones,
                    [](CLI::App& app) -> Action {
                        auto s = std::make_shared<AdjustState>();
                        app.add_option("BRIGHTNESS", s->brightness, "added to every value")->required()->check(IntRange(-255, 255));
                        app.add_option("CONTRAST", s->contrast, "as for contrast")->required()->check(IntRange(-255, 255));
                        app.add_option("GAMMA", s->gamma, "as for gamma")->required()->check(RealRange(0.01, 100));
                        return [s](BitmapRecord*& image) {
                            // Capturing by reference is enough because s outlives this call, in
                            // which the operation gives its result.
                            return IntoNewBitmap(image, [&](BitmapRecord* src, BitmapRecord** d) {
                                return zelAdjust(src, d, s->brightness, s->contrast, s->gamma);
                            });
                        };
                    }});

// Each channel gets its own range, so the balance between the colours can shift. A single pixel at
// 0 and another at 255 are enough to leave a channel as it was.
ZEL_COMMAND(PlainCommand("normalize", "stretch each channel's range of values over 0 .. 255", kTones, zelNormalize));
// Leaving out the extremes keeps a few stray pixels from blocking the stretch: in a 480 x 320
// image, 0.1 % is about 153 pixels at each end.
ZEL_COMMAND(PlainCommand("auto-levels", "as normalize, ignoring the darkest and brightest 0.1 % of each channel",
                         kTones, zelAutomaticLevels));
ZEL_COMMAND(PlainCommand("equalize", "equalize the histogram of each channel", kTones, zelEqualize));
// One curve for all channels means that equal values stay equal, so a grey pixel stays grey;
// separate curves for each channel can give it a tint.
ZEL_COMMAND(PlainCommand("auto-contrast", "centre and stretch the luminance range, the same curve on every channel",
                         kTones, zelAutomaticContrast));
ZEL_COMMAND(PlainCommand("equalize-luminance", "equalize the luminance histogram, the same curve on every channel",
                         kTones, zelEqualizeOnLuminance));

// The offsets stay text until the action runs. The validator parses them once to report mistakes
// along with the other command-line errors, and the action parses them again for their values.
ZEL_COMMAND(Command{"balance", "shift red, green and blue by signed offsets, e.g. 20,0,-20", Io::ImageToImage,
                    kTones, [](CLI::App& app) -> Action {
                        auto text = std::make_shared<std::string>();
                        app.add_option("OFFSETS", *text, "red, green and blue offsets")
                            ->required()
                            ->check(CLI::Validator(
                                [](std::string& t) -> std::string {
                                    // A CLI11 validator reports failure by returning a message, so
                                    // the exception is caught and its text handed back.
                                    try {
                                        ParseOffsets(t);
                                        // An empty string tells CLI11 that the argument is
                                        // acceptable.
                                        return "";
                                    } catch (const UsageError& e) {
                                        return e.message;
                                    }
                                },
                                "R,G,B, each -128..127", "offsets"));
                        return [text](BitmapRecord*& image) {
                            // The same text has passed the validator, so this second parse is not
                            // expected to throw. The result is a local whose address goes to
                            // zelBalance for the length of the call.
                            const ColorRecord offsets = ParseOffsets(*text);
                            return IntoNewBitmap(
                                image, [&](BitmapRecord* s, BitmapRecord** d) { return zelBalance(s, d, &offsets); });
                        };
                    }});

struct HlsState {
    int32_t hue = 0, lightness = 0, saturation = 0;
};
// Hue is counted in hundredths of a turn: 25 is 90 degrees, and -100, 0 and 100 all name the same
// hue.
ZEL_COMMAND(Command{"hls",
                    "shift hue (100 = a full turn), lightness and saturation (percent of the full range); grey "
                    "images are worked on as RGB",
                    Io::ImageToImage, Needs::Rgb, [](CLI::App& app) -> Action {
                        auto s = std::make_shared<HlsState>();
                        app.add_option("HUE", s->hue, "hue shift, 100 = a full turn")->required()->check(IntRange(-100, 100));
                        app.add_option("LIGHTNESS", s->lightness, "percent")->required()->check(IntRange(-100, 100));
                        app.add_option("SATURATION", s->saturation, "percent")->required()->check(IntRange(-100, 100));
                        return [s](BitmapRecord*& image) {
                            return IntoNewBitmap(image, [&](BitmapRecord* src, BitmapRecord** d) {
                                return zelAdjustHLS(src, d, s->hue, s->lightness, s->saturation);
                            });
                        };
                    }});

// The flag tells a missing --tint from a tint that happens to equal the default black.
struct SepiaState {
    int32_t level = 0;
    ColorRecord tint{0, 0, 0, 255};
    bool tinted = false;
};
ZEL_COMMAND(Command{"sepia",
                    "warm-toned grey (LEVEL percent of the warm tone), or with --tint: desaturate by LEVEL percent "
                    "and tint; grey images are worked on as RGB",
                    Io::ImageToImage, Needs::Rgb, [](CLI::App& app) -> Action {
                        auto s = std::make_shared<SepiaState>();
                        app.add_option("LEVEL", s->level, "percent")->required()->check(IntRange(0, 100));
                        AddColour(app, "--tint", &s->tint, &s->tinted, "tint colour");
                        return [s](BitmapRecord*& image) {
                            // The choice also changes what level means: without a tint it is the
                            // strength of the warm tone, with one it is the share of colour
                            // removed.
                            if (!s->tinted)
                                return IntoNewBitmap(image, [&](BitmapRecord* src, BitmapRecord** d) {
                                    return zelSepia(src, d, s->level);
                                });
                            return IntoNewBitmap(image, [&](BitmapRecord* src, BitmapRecord** d) {
                                return zelSepiaEx(src, d, s->level, &s->tint);
                            });
                        };
                    }});

// For a pixel (10, 20, 30) the modes give: 0 (10, 30, 20), 1 (30, 20, 10), 2 (20, 30, 10), 3 (20,
// 10, 30) and 4 (30, 10, 20).
ZEL_COMMAND(IntCommand("swap-colors",
                       "reorder the colour channels: 0 exchanges green and blue, 1 red and blue, 3 red and green; 2 "
                       "rotates (red takes green, green blue, blue red), 4 the other way",
                       "MODE", "swap mode", 0, 4, Needs::Tones,
                       [](BitmapRecord* s, BitmapRecord** d, int32_t m) {
                           // The wrapper exists because IntCommand passes an int32_t and the
                           // library wants a uint16_t; the limits 0..4 mean that the cast loses
                           // nothing.
                           return zelSwapColors(s, d, static_cast<uint16_t>(m));
                       }));

// The image is taken as loaded, since a conversion beforehand could change the number of colours
// being counted.
ZEL_COMMAND(Command{"colors", "print the number of distinct colours used by the image", Io::ImageOnly,
                    Needs::AsLoaded, [](CLI::App&) -> Action {
                        return [](BitmapRecord*& image) -> uint16_t {
                            const uint32_t n = zelGetNumberOfColorsUsed(image);
                            // The largest 32-bit value marks a failed count, so it is tested
                            // before anything is printed.
                            if (n == 0xFFFFFFFFu) return ZEL_ERR_WORK_BITMAP;  // no working memory for the count
                            std::printf("%u\n", n);
                            return ZEL_OK;
                        };
                    }});

}  // namespace
}  // namespace zelcli
