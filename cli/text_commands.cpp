// Commands of the text operations: text, text-extent, text-card.
#include <cstdio>
#include <cstring>

#include "commands.h"

namespace zelcli {
namespace {

struct TextOptions {
    std::string font = "DejaVu Sans";
    int32_t height = 24, angle = 0, x = 0, y = 0;
    int32_t bold = 0, italic = 0, underline = 0, strike = 0, antialias = 0;
    ColorRecord color = {0, 0, 0, 255};
};

const char* const kTextArguments =
    "TEXT [--font NAME] [--height N] [--at X,Y] [--color C] [--angle DEGREES] [--bold] [--italic] [--underline] "
    "[--strike] [--antialias]";

TextOptions TakeTextOptions(std::vector<std::string>& args) {
    TextOptions o;
    std::string v;
    if (TakeOption(args, "--font", &v)) o.font = v;
    if (TakeOption(args, "--height", &v)) o.height = ParseInt(v, "--height");
    if (TakeOption(args, "--angle", &v)) o.angle = ParseInt(v, "--angle");
    if (TakeOption(args, "--color", &v)) o.color = ParseColor(v);
    if (TakeOption(args, "--at", &v)) {
        const size_t comma = v.find(',');
        if (comma == std::string::npos) throw UsageError{"--at: expected X,Y"};
        o.x = ParseInt(v.substr(0, comma), "--at X");
        o.y = ParseInt(v.substr(comma + 1), "--at Y");
    }
    o.bold = TakeFlag(args, "--bold");
    o.italic = TakeFlag(args, "--italic");
    o.underline = TakeFlag(args, "--underline");
    o.strike = TakeFlag(args, "--strike");
    o.antialias = TakeFlag(args, "--antialias");
    return o;
}

uint16_t DrawText(BitmapRecord* image, const std::string& text, const TextOptions& o) {
    return zelAddText(image, text.c_str(), o.font.c_str(), o.x, o.y, o.height, o.angle, o.italic, o.bold, o.strike,
                      o.underline, o.antialias, &o.color);
}

ZEL_COMMAND({"text", kTextArguments, "draw text (8-bit text is read as Latin-1)", Io::ImageToImage,
             [](const std::vector<std::string>& in, BitmapRecord*& image) -> uint16_t {
                 std::vector<std::string> args = in;
                 const TextOptions o = TakeTextOptions(args);
                 ExpectArgs(args, 1, 1);
                 return DrawText(image, args[0], o);
             }});

ZEL_COMMAND({"text-extent", kTextArguments, "print the width and height of a string's box in pixels", Io::None,
             [](const std::vector<std::string>& in, BitmapRecord*&) -> uint16_t {
                 std::vector<std::string> args = in;
                 const TextOptions o = TakeTextOptions(args);
                 ExpectArgs(args, 1, 1);
                 int32_t w = 0, h = 0;
                 const uint16_t code = zelGetTextExtent(args[0].c_str(), o.font.c_str(), o.height, o.angle, o.italic,
                                                        o.bold, o.strike, o.underline, o.antialias, &w, &h);
                 if (code == ZEL_OK) std::printf("%d %d\n", w, h);
                 return code;
             }});

// A card of sizes, styles and angles: on a colour gradient (PX_RGB), or with
// --rgba on a transparent PX_RGBA bitmap, where the text's alpha shows.
ZEL_COMMAND({"text-card", "OUTPUT [--rgba]", "draw a sample card of text sizes, styles and angles", Io::None,
             [](const std::vector<std::string>& in, BitmapRecord*&) -> uint16_t {
                 std::vector<std::string> args = in;
                 const bool rgba = TakeFlag(args, "--rgba");
                 ExpectArgs(args, 1, 1);
                 const int32_t w = 640, h = 360;
                 BitmapRecord* card = zelAllockBitmap(rgba ? PX_RGBA : PX_RGB, w, h, 4, nullptr);
                 if (card == nullptr) return ZEL_ERR_MEMORY;
                 if (!rgba)
                     for (int32_t y = 0; y < h; ++y)
                         for (int32_t x = 0; x < w; ++x) {
                             uint8_t* p = card->Data + static_cast<size_t>(y) * card->BytesPerLine + x * 3;
                             p[0] = static_cast<uint8_t>(40 + x * 180 / w);
                             p[1] = static_cast<uint8_t>(60 + y * 120 / h);
                             p[2] = 140;
                         }
                 struct Line {
                     const char* text;
                     int32_t x, y, height, angle, bold, italic, underline, strike, antialias;
                     ColorRecord color;
                 };
                 const Line lines[] = {
                     {"zel text, 14 px proof", 20, 16, 14, 0, 0, 0, 0, 0, 0, {255, 255, 255, 255}},
                     {"20 px anti-aliased", 20, 40, 20, 0, 0, 0, 0, 0, 1, {255, 255, 0, 255}},
                     {"28 px bold", 20, 70, 28, 0, 1, 0, 0, 0, 1, {255, 255, 255, 255}},
                     {"28 px italic", 20, 106, 28, 0, 0, 1, 0, 0, 1, {255, 200, 200, 255}},
                     {"underlined", 20, 142, 28, 0, 0, 0, 1, 0, 1, {200, 255, 200, 255}},
                     {"struck out", 20, 178, 28, 0, 0, 0, 0, 1, 1, {200, 220, 255, 255}},
                     {"Big 56", 20, 220, 56, 0, 1, 0, 0, 0, 1, {255, 255, 255, 255}},
                     {"up 90\xB0", 600, 330, 32, 90, 0, 0, 0, 0, 1, {255, 255, 255, 255}},
                     {"rotated 30\xB0", 330, 300, 30, 30, 1, 0, 0, 0, 1, {255, 230, 120, 255}},
                     {"down -45\xB0", 380, 30, 26, 315, 0, 1, 0, 0, 1, {180, 255, 255, 255}},
                 };
                 for (const Line& l : lines) {
                     // Light colours on the gradient, their dark opposites on the transparent card.
                     ColorRecord c = l.color;
                     if (rgba) c = {static_cast<uint16_t>(255 - c.Red), static_cast<uint16_t>(255 - c.Green),
                                    static_cast<uint16_t>(255 - c.Blue), 255};
                     zelAddText(card, l.text, "DejaVu Sans", l.x, l.y, l.height, l.angle, l.italic, l.bold, l.strike,
                                l.underline, l.antialias, &c);
                 }
                 const uint16_t code = SaveImage(args[0], card);
                 zelFreeBitmap(card);
                 return code;
             }});

}  // namespace
}  // namespace zelcli
