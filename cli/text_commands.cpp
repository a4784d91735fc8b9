// SPDX-License-Identifier: MIT
// Commands of the text operations: text, text-extent, text-card.
#include <cstdio>
#include <cstring>
#include <mutex>

#include "commands.h"

namespace zelcli {
namespace {

// Draws and measures text for three commands. AddTextOptions binds the common switches to one
// TextOptions object, which the text and text-extent actions read after parsing; text-card has two
// settings of its own and a fixed table of lines. The text action widens its UTF-8 input and draws
// through DrawTextW, which adds an alpha pass on four-channel bitmaps, while text-extent narrows
// the same input to Latin-1 for an 8-bit call. TextLock guards the text action's font report and
// its drawing; the mutex is not recursive, so it must be free again before DrawTextW is called.
struct TextOptions {
    std::string text;
    std::string font = "DejaVu Sans";
    int32_t height = 24, angle = 0, x = 0, y = 0;
    bool bold = false, italic = false, underline = false, strike = false, antialias = false;
    ColorRecord color = {0, 0, 0, 255};
    std::string at;
};

// The result is shared between the option bindings, which write into it while the command line is
// parsed, and the action, which captures the pointer and so keeps the object alive until it runs.
std::shared_ptr<TextOptions> AddTextOptions(CLI::App& app) {
    auto o = std::make_shared<TextOptions>();
    app.add_option("TEXT", o->text, "the text, UTF-8 (quote it when it has spaces)")->required();
    app.add_option("--font", o->font, "font family (UTF-8; zel fonts lists them)")->check(FontCheck());
    app.add_option("--height", o->height, "cell height in pixels (negative: character height)")
        ->check(IntRange(-10000, 10000));
    app.add_option("--angle", o->angle, "angle in degrees, counter-clockwise")->check(IntRange(-360, 360));
    AddColour(app, "--color", &o->color, nullptr, "text colour (default black)");
    app.add_option_function<std::string>(
           "--at",
           [o](const std::string& v) {
               // The point parser can return a list, so the count is checked here: one pair sets x
               // and y, anything else is a usage error. Without --at both stay 0.
               const std::vector<ZelPoint> p = ParsePoints(v);
               if (p.size() != 1) throw UsageError{"--at: expected X,Y: '" + v + "'"};
               o->x = p[0].X, o->y = p[0].Y;
           },
           "top-left corner X,Y")
        ->type_name("X,Y");
    app.add_flag("--bold", o->bold, "bold");
    app.add_flag("--italic", o->italic, "italic");
    app.add_flag("--underline", o->underline, "underlined");
    app.add_flag("--strike", o->strike, "struck out");
    app.add_flag("--antialias", o->antialias, "anti-aliased edges");
    return o;
}

// The text renderer's font matching is not known to be safe on several
// threads at once (zel batch -j): one text is drawn at a time.
std::mutex& TextLock() {
    // A function-local static is built once, on first use, even when several threads arrive
    // together, and all callers get the same mutex.
    static std::mutex lock;
    return lock;
}

// Byte of the alpha channel in a 4-channel pixel.
int AlphaByte(uint16_t pixelType) { return (pixelType == PX_RGBA || pixelType == PX_BGRA) ? 3 : 0; }

// zelAddTextW draws the colour channels only. On a 4-channel bitmap the tool
// then makes the text opaque in the alpha plane the way zelAddText does: the
// alpha channel as a grey plane, turned into RGB, the same string drawn on it
// in white, the plane back to grey and into the alpha channel (anti-aliased
// edges blend over the old alpha). A failure there leaves the alpha as it was.
uint16_t DrawTextW(BitmapRecord* image, const std::basic_string<ZELWCHAR>& text,
                   const std::basic_string<ZELWCHAR>& font, int32_t x, int32_t y, int32_t height, int32_t angle,
                   int32_t italic, int32_t bold, int32_t strike, int32_t underline, int32_t antialias,
                   const ColorRecord* color) {
    // Held until the function returns, so the colour drawing and the alpha drawing below run under
    // one lock.
    std::lock_guard<std::mutex> hold(TextLock());
    const uint16_t code = zelAddTextW(image, text.c_str(), font.c_str(), x, y, height, angle, italic, bold, strike,
                                      underline, antialias, color);
    // The alpha pass needs four channels of one byte each. A failed drawing, or any other layout,
    // ends here with the renderer's code.
    if (code != ZEL_OK || image->ComponentsPerPixel != 4 || image->BytesPerPixel != 4) return code;
    BitmapRecord* plane = zelAllockBitmap(PX_GREY, image->Width, image->Height, image->RowAlignment, nullptr);
    if (plane == nullptr) return code;
    // Both drawings use the same x and y, so the plane has to match the image in Origin as well as
    // in size.
    plane->Origin = image->Origin;
    // The offset is 3 for PX_RGBA and PX_BGRA and 0 for any other type, which treats alpha as the
    // first byte.
    const int a = AlphaByte(image->PixelType);
    for (int32_t row = 0; row < image->Height; ++row) {
        const uint8_t* src = image->Data + static_cast<size_t>(row) * image->BytesPerLine;
        uint8_t* dst = plane->Data + static_cast<size_t>(row) * plane->BytesPerLine;
        for (int32_t col = 0; col < image->Width; ++col) dst[col] = src[static_cast<size_t>(col) * 4 + a];
    }
    // The plane is converted in place. Grey becomes three equal channels, so white text raises the
    // old alpha towards 255: where alpha was 0, a half-covered edge pixel ends near 128, and where
    // it was 255 it stays 255.
    if (zelChangeColorDepth(plane, nullptr, ZELBASE_DEPTH_RGB, nullptr) == 0) {
        const ColorRecord white = {255, 255, 255, 0};
        zelAddTextW(plane, text.c_str(), font.c_str(), x, y, height, angle, italic, bold, strike, underline, antialias,
                    &white);
        // The copy below walks the plane with the image's width and height and one byte per pixel,
        // so a plane of another shape or type must not reach it.
        if (zelChangeColorDepth(plane, nullptr, ZELBASE_DEPTH_GREY, nullptr) == 0 && plane->PixelType == PX_GREY &&
            plane->ComponentsPerPixel == 1 && plane->BytesPerPixel == 1 && plane->Width == image->Width &&
            plane->Height == image->Height) {
            for (int32_t row = 0; row < image->Height; ++row) {
                // Data and BytesPerLine are read from the plane again, because the two conversions
                // may have changed its buffer and row length.
                const uint8_t* src = plane->Data + static_cast<size_t>(row) * plane->BytesPerLine;
                uint8_t* dst = image->Data + static_cast<size_t>(row) * image->BytesPerLine;
                for (int32_t col = 0; col < image->Width; ++col) dst[static_cast<size_t>(col) * 4 + a] = src[col];
            }
        }
    }
    zelFreeBitmap(plane);
    // At this point code is ZEL_OK: the colour text is in the image, whether or not the alpha pass
    // went through.
    return code;
}

ZEL_COMMAND(Command{"text", "draw UTF-8 text", Io::ImageToImage, Needs::Colours, [](CLI::App& app) -> Action {
                        auto o = AddTextOptions(app);
                        return [o](BitmapRecord*& image) {
                            // The second argument names the input, so that a message can tell the
                            // text from the font name.
                            const auto text = Utf8ToWide(o->text, "the text");
                            const auto font = Utf8ToWide(o->font, "the font name");
                            {
                                // The inner block ends the lock before DrawTextW takes the same
                                // mutex; holding it across that call would lock it twice on one
                                // thread.
                                std::lock_guard<std::mutex> hold(TextLock());
                                ReportMissingCharacters(o->font, o->bold, o->italic, text);
                            }
                            // The order here is italic, then bold, the reverse of the call above.
                            // All of these are plain integers or flags, so a swap would compile
                            // without complaint.
                            return DrawTextW(image, text, font, o->x, o->y, o->height, o->angle, o->italic, o->bold,
                                             o->strike, o->underline, o->antialias, &o->color);
                        };
                    }});

// zelGetTextExtent takes 8-bit text (Latin-1): UTF-8 text is measured when
// every character has a Latin-1 code.
std::string Latin1(const std::string& utf8, const char* what) {
    std::string out;
    for (ZELWCHAR c : Utf8ToWide(utf8, what)) {
        // Unicode values up to 0xFF equal their Latin-1 codes, so a cast is enough: the UTF-8
        // bytes C3 A9 become the single byte E9. The euro sign, U+20AC, is refused.
        if (c > 0xFF) throw UsageError{std::string(what) + ": only Latin-1 characters can be measured"};
        out.push_back(static_cast<char>(c));
    }
    return out;
}

ZEL_COMMAND(Command{"text-extent", "print the width and height of a string's box in pixels", Io::None,
                    Needs::AsLoaded, [](CLI::App& app) -> Action {
                        // The options are those of the text command, but a box has neither place
                        // nor colour: --at and --color are accepted and do not affect the result.
                        auto o = AddTextOptions(app);
                        return [o](BitmapRecord*&) -> uint16_t {
                            const std::string text = Latin1(o->text, "the text");
                            const std::string font = Latin1(o->font, "the font name");
                            int32_t w = 0, h = 0;
                            const uint16_t code =
                                zelGetTextExtent(text.c_str(), font.c_str(), o->height, o->angle, o->italic, o->bold,
                                                 o->strike, o->underline, o->antialias, &w, &h);
                            // The size is printed on success alone, so a script reading the output
                            // does not take the initial zeros for a measurement.
                            if (code == ZEL_OK) std::printf("%d %d\n", w, h);
                            return code;
                        };
                    }});

// A card of sizes, styles and angles: on a colour gradient (PX_RGB), or with
// --rgba on a transparent PX_RGBA bitmap, where the text's alpha shows.
ZEL_COMMAND(Command{"text-card", "draw a sample card of text sizes, styles and angles", Io::None, Needs::AsLoaded,
                    [](CLI::App& app) -> Action {
                        auto output = std::make_shared<std::string>();
                        auto rgba = std::make_shared<bool>(false);
                        app.add_option("OUTPUT", *output, "image file to write")->required();
                        app.add_flag("--rgba", *rgba, "a transparent RGBA card");
                        return [output, rgba](BitmapRecord*&) -> uint16_t {
                 const bool rgba_ = *rgba;
                 const int32_t w = 640, h = 360;
                 // The RGBA card is not filled here; its transparency rests on the new bitmap
                 // starting out as zeros.
                 BitmapRecord* card = zelAllockBitmap(rgba_ ? PX_RGBA : PX_RGB, w, h, 4, nullptr);
                 if (card == nullptr) return ZEL_ERR_MEMORY;
                 if (!rgba_)
                     for (int32_t y = 0; y < h; ++y)
                         for (int32_t x = 0; x < w; ++x) {
                             uint8_t* p = card->Data + static_cast<size_t>(y) * card->BytesPerLine + x * 3;
                             // Red runs from 40 to 219 and green from 60 to 179, so both stay
                             // within a byte.
                             p[0] = static_cast<uint8_t>(40 + x * 180 / w);
                             p[1] = static_cast<uint8_t>(60 + y * 120 / h);
                             p[2] = 140;
                         }
                 // Bold comes before italic here, while zelAddText takes italic first. The rows
                 // below are filled by position, so moving a field means reordering each of them.
                 struct Line {
                     const char* text;
                     int32_t x, y, height, angle, bold, italic, underline, strike, antialias;
                     ColorRecord color;
                 };
                 // The strings are 8-bit text, with \xB0 as the degree sign. It stands last
                 // because a hex escape would swallow any hex digit after it. The -45 degree line
                 // is given as 315.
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
                     // Alpha is set to 255 and not inverted, which would make the text
                     // transparent: {255, 200, 200, 255} becomes {0, 55, 55, 255}.
                     if (rgba_) c = {static_cast<uint16_t>(255 - c.Red), static_cast<uint16_t>(255 - c.Green),
                                    static_cast<uint16_t>(255 - c.Blue), 255};
                     zelAddText(card, l.text, "DejaVu Sans", l.x, l.y, l.height, l.angle, l.italic, l.bold, l.strike,
                                l.underline, l.antialias, &c);
                 }
                 try {
                     // As in the other commands that save, the card is a raw pointer and has to be
                     // freed on both paths.
                     SaveImage(*output, card, Metadata());
                 } catch (...) {
                     zelFreeBitmap(card);
                     throw;
                 }
                 zelFreeBitmap(card);
                 return ZEL_OK;
                        };
                    }});

}  // namespace
}  // namespace zelcli
