// SPDX-License-Identifier: MIT
// The everyday commands: resize, thumbnail, crop, flip, rotate, grey and
// convert. Each is a thin call of a base library service (zelResizeBitmap,
// zelCropBitmap, zelTransformBitmap, zelChangeColorDepth, the file codecs);
// the tool only works out sizes and says what it did.
#include <cstdio>

#include "commands.h"

namespace zelcli {
namespace {

// Registers the commands that resize, crop, mirror, turn, grey and re-save an image. Each one
// binds its arguments to shared state during parsing and returns an action that reads this state
// once an image is there. Sizes given as text are checked by ParseSize during parsing and parsed
// again in the action, which can therefore ignore the second result. resize and thumbnail both end
// in Resized, which may change the pixel type before scaling; flip and rotate both end in
// Transform. An action may replace the bitmap behind the pointer it is given, so facts about the
// old image have to be read before that.
constexpr long long kMaxSide = 100000;  // larger sides are refused as usage errors, before any memory is asked for

struct Size {
    int32_t width = 0, height = 0;
};

// "WxH" (both 1 .. kMaxSide), or "N" for N x N when square is allowed.
bool ParseSize(const std::string& text, bool square, Size* size) {
    // The text is split at the first x: "640x480" gives 640 and 480, while in "6x4x2" the rest
    // "4x2" is not a number and is refused.
    const size_t x = text.find_first_of("xX");
    long long w = 0, h = 0;
    if (x == std::string::npos) {
        if (!square || !CLI::detail::lexical_cast(text, w)) return false;
        h = w;
    } else if (!CLI::detail::lexical_cast(text.substr(0, x), w) || !CLI::detail::lexical_cast(text.substr(x + 1), h)) {
        return false;
    }
    // The range is checked while the values are still long long, so the narrowing below cannot
    // lose anything. *size is written only on success.
    if (w < 1 || h < 1 || w > kMaxSide || h > kMaxSide) return false;
    size->width = static_cast<int32_t>(w), size->height = static_cast<int32_t>(h);
    return true;
}

// The same wording serves as the type shown in the help and as the core of the error message, so
// the two cannot drift apart.
CLI::Validator SizeCheck(bool square) {
    const std::string what = std::string(square ? "N or WxH" : "WxH") + ", each 1.." + std::to_string(kMaxSide);
    return CLI::Validator(
        [square, what](std::string& text) -> std::string {
            // The parsed size is dropped: a validator only accepts, by returning an empty string,
            // or explains its refusal. The option keeps its text.
            Size s;
            return ParseSize(text, square, &s) ? std::string() : "must be " + what + ", not " + text;
        },
        what, "size");
}

// n * num / den rounded to nearest, at least 1.
int32_t Scaled(int64_t n, int64_t num, int64_t den) {
    // Adding half the divisor before dividing rounds to nearest, halves upwards, for positive
    // input. For 400 rows at 250/600: (200000 + 600) / 1200 = 167, where plain division would give
    // 166. The 64-bit parameters keep the product from overflowing.
    const int64_t v = (2 * n * num + den) / (2 * den);
    // A very thin image would otherwise lose a side: 1000 x 1 scaled to a width of 100 gives 0
    // rows, which becomes 1.
    return static_cast<int32_t>(v < 1 ? 1 : v);
}

// The largest size of the image's aspect that fits the box: the limiting side
// takes the box's length exactly, the other is rounded.
Size Fit(const BitmapRecord* image, Size box) {
    const int64_t w = image->Width, h = image->Height;
    // Compares box.width / w with box.height / h by cross-multiplying, which avoids fractions. For
    // 1600 x 1200 in a 400 x 400 box, 480000 <= 640000, so the width is the limiting side and the
    // result is 400 x 300.
    if (static_cast<int64_t>(box.width) * h <= static_cast<int64_t>(box.height) * w)
        return Size{box.width, Scaled(h, box.width, w)};
    // The height limits here: 1200 x 1600 in the same box becomes 300 x 400.
    return Size{Scaled(w, box.height, h), box.height};
}

// Resampling averages colours: palette images become RGB (RGBA when an entry
// is transparent) and 1-bit images grey first, unless --keep-type (they then
// take the nearest pixel). 16-bit samples are resampled as they are.
uint16_t Resized(BitmapRecord*& image, Size to) {
    if (!Options().keepType && image->PixelType == PX_INDEXED) {
        // Index 0 is a valid transparent entry; only a negative index means that there is none.
        const uint16_t type = image->TransparentColorIndex >= 0 ? PX_RGBA : PX_RGB;
        const uint16_t code = IntoNewBitmap(
            image, [type](BitmapRecord* s, BitmapRecord** d) { return zelConvertPixelType(s, type, d); });
        // Returning before the note means that the user is told of a conversion only when it took
        // place.
        if (code != ZEL_OK) return code;
        Note("palette image resampled as RGB (--keep-type keeps the palette, taking the nearest pixels)");
    } else if (!Options().keepType && image->PixelType == PX_BINARY) {
        // This call changes the image in place, so it needs no IntoNewBitmap around it.
        const uint16_t code = zelChangeColorDepth(image, nullptr, ZELBASE_DEPTH_GREY, nullptr);
        if (code != ZEL_OK) return code;
        Note("1-bit image resampled as grey (--keep-type keeps 1 bit, taking the nearest pixels)");
    }
    return IntoNewBitmap(image, [to](BitmapRecord* s, BitmapRecord** d) {
        return zelResizeBitmap(s, to.width, to.height, d);
    });
}

// An empty string or a 0 means "not given". That works because the checks on the options refuse
// both as input.
struct ResizeState {
    std::string fit, size;
    int32_t width = 0, height = 0;
    double scale = 0;
};

ZEL_COMMAND(Command{
    "resize",
    "scale the image (areas averaged when shrinking, linear when growing): --fit WxH keeps the aspect within a box, "
    "--width or --height sets one side and keeps the aspect, --scale a percentage, --size WxH an exact size",
    Io::ImageToImage, Needs::AsLoaded, [](CLI::App& app) -> Action {
        auto s = std::make_shared<ResizeState>();
        auto* fit = app.add_option("--fit", s->fit, "the largest size of the image's aspect within W x H")
                        ->check(SizeCheck(false));
        auto* width = app.add_option("--width", s->width, "the new width; the height keeps the aspect")
                          ->check(IntRange(1, kMaxSide));
        auto* height = app.add_option("--height", s->height, "the new height; the width keeps the aspect")
                           ->check(IntRange(1, kMaxSide));
        auto* scale = app.add_option("--scale", s->scale, "percent of the size, both sides")
                          ->check(RealRange(0.01, 10000));
        auto* size = app.add_option("--size", s->size, "exactly W x H (the aspect is not kept)")->check(SizeCheck(false));
        const std::vector<CLI::Option*> ways = {fit, width, height, scale, size};
        // Every option excludes every other one, so at most one way of giving the size gets
        // through parsing.
        for (CLI::Option* a : ways)
            for (CLI::Option* b : ways)
                if (a != b) a->excludes(b);
        // Runs when parsing is finished and demands at least one of the options. Together with the
        // exclusions this leaves exactly one, which the action relies on when it treats --scale as
        // the remaining case.
        app.callback([ways] {
            for (CLI::Option* way : ways)
                if (way->count() > 0) return;
            throw CLI::ValidationError("resize", "give one of --fit WxH, --width W, --height H, --scale P, --size WxH");
        });
        return [s](BitmapRecord*& image) -> uint16_t {
            Size to;
            if (!s->fit.empty()) {
                Size box;
                // The result can be ignored, as SizeCheck has already accepted this very text.
                ParseSize(s->fit, false, &box);
                to = Fit(image, box);
            } else if (!s->size.empty()) {
                ParseSize(s->size, false, &to);
            } else if (s->width > 0) {
                // The side asked for is taken exactly and the other one derived: 800 x 600 with
                // --width 400 gives 400 x 300.
                to = Size{s->width, Scaled(image->Height, s->width, image->Width)};
            } else if (s->height > 0) {
                to = Size{Scaled(image->Width, s->height, image->Height), s->height};
            } else {
                // Percent in hundredths, so that 33.33 % is exact enough.
                const int64_t p = static_cast<int64_t>(s->scale * 100 + 0.5);
                // 33.33 % becomes p = 3333, so 300 pixels give (2 * 300 * 3333 + 10000) / 20000 =
                // 100. The smallest percentage allowed, 0.01, still makes p = 1.
                to = Size{Scaled(image->Width, p, 10000), Scaled(image->Height, p, 10000)};
            }
            // The option checks limit only the side that was typed, not the derived one: a 100 x
            // 5000 image with --width 20000 would become 1000000 rows high.
            if (to.width > kMaxSide || to.height > kMaxSide)
                throw UsageError{"resize: " + std::to_string(to.width) + " x " + std::to_string(to.height) +
                                 " is larger than " + std::to_string(kMaxSide) + " pixels a side"};
            return Resized(image, to);
        };
    }});

ZEL_COMMAND(Command{
    "thumbnail",
    "shrink the image to fit a box of SIZE (N for N x N, or WxH), keeping its aspect; an image that already fits "
    "keeps its size",
    Io::ImageToImage, Needs::AsLoaded, [](CLI::App& app) -> Action {
        auto text = std::make_shared<std::string>();
        app.add_option("SIZE", *text, "the box: N or WxH")->required()->check(SizeCheck(true));
        return [text](BitmapRecord*& image) -> uint16_t {
            Size box;
            ParseSize(*text, true, &box);
            // Without this return Fit would enlarge a small image to fill the box. It also leaves
            // the pixel type alone: a palette image that already fits stays a palette image.
            if (image->Width <= box.width && image->Height <= box.height) return ZEL_OK;
            return Resized(image, Fit(image, box));
        };
    }});

// x and y may be negative, for a rectangle that starts left of or above the image; width and
// height are at least 1 by their checks.
struct CropState {
    int32_t x = 0, y = 0, width = 0, height = 0;
};

ZEL_COMMAND(Command{
    "crop",
    "keep the rectangle of columns X..X+W-1 and rows Y..Y+H-1 (from the top); a rectangle reaching outside the "
    "image is cut to it",
    Io::ImageToImage, Needs::AsLoaded, [](CLI::App& app) -> Action {
        auto s = std::make_shared<CropState>();
        app.add_option("X", s->x, "first column")->required()->check(IntRange(INT32_MIN, INT32_MAX));
        app.add_option("Y", s->y, "first row, counted from the top")->required()->check(IntRange(INT32_MIN, INT32_MAX));
        app.add_option("W", s->width, "width in pixels")->required()->check(IntRange(1, INT32_MAX));
        app.add_option("H", s->height, "height in pixels")->required()->check(IntRange(1, INT32_MAX));
        return [s](BitmapRecord*& image) -> uint16_t {
            const std::string asked = std::to_string(s->width) + " x " + std::to_string(s->height) + " at " +
                                      std::to_string(s->x) + "," + std::to_string(s->y);
            // Taken before the crop because image points to the result afterwards, while the
            // message below has to name the old size.
            const std::string size = std::to_string(image->Width) + " x " + std::to_string(image->Height);
            // 64-bit sums are needed, since X and W may each be as large as INT32_MAX. Both values
            // are one past the last column or row.
            const int64_t right = static_cast<int64_t>(s->x) + s->width, bottom = static_cast<int64_t>(s->y) + s->height;
            // A rectangle that merely touches the image counts as outside: X = -10 with W = 10
            // ends at right = 0 and covers no column.
            if (right <= 0 || bottom <= 0 || s->x >= image->Width || s->y >= image->Height)
                throw UsageError{"crop: the rectangle " + asked + " lies outside the " + size + " image"};
            const uint16_t code = IntoNewBitmap(image, [&](BitmapRecord* src, BitmapRecord** d) {
                // The rectangle is passed on uncut; cutting it to the image is left to the
                // library.
                return zelCropBitmap(src, s->x, s->y, s->width, s->height, d);
            });
            // The new size shows whether something was cut: 50 x 50 at 80,0 on a 100 x 100 image
            // comes back as 20 x 50. This is only a message, and the command still succeeds.
            if (code == ZEL_OK && (image->Width != s->width || image->Height != s->height))
                std::fprintf(stderr, "zel: crop: the rectangle %s reaches outside the %s image: cut to %d x %d\n",
                             asked.c_str(), size.c_str(), image->Width, image->Height);
            return code;
        };
    }});

// Builds an action for one fixed transform. The value is captured by copy because the action may
// run after this function has returned.
Action Transform(int32_t transform) {
    return [transform](BitmapRecord*& image) {
        return IntoNewBitmap(image, [transform](BitmapRecord* s, BitmapRecord** d) {
            return zelTransformBitmap(s, transform, d);
        });
    };
}

ZEL_COMMAND(Command{"flip",
                    "mirror the image: horizontal swaps left and right, vertical turns it upside down (any format; "
                    "jpeg-transform does it to a JPEG without loss)",
                    Io::ImageToImage, Needs::AsLoaded, [](CLI::App& app) -> Action {
                        auto direction = std::make_shared<std::string>();
                        app.add_option("DIRECTION", *direction, "horizontal or vertical")
                            ->required()
                            ->check(CLI::IsMember({"horizontal", "vertical"}));
                        return [direction](BitmapRecord*& image) {
                            // The choice is made inside the action because the direction is still
                            // empty when the command is set up. The action from Transform is built
                            // and called at once.
                            return Transform(*direction == "horizontal" ? ZELBASE_FLIP_HORIZONTAL
                                                                        : ZELBASE_FLIP_VERTICAL)(image);
                        };
                    }});

ZEL_COMMAND(Command{"rotate",
                    "turn the image by a quarter, half or three quarters turn (any format; jpeg-transform does it "
                    "to a JPEG without loss)",
                    Io::ImageToImage, Needs::AsLoaded, [](CLI::App& app) -> Action {
                        auto degrees = std::make_shared<int32_t>(0);
                        app.add_option("DEGREES", *degrees, "clockwise: 90, 180 or 270 (-90, -180, -270 counter-clockwise)")
                            ->required()
                            ->check(CLI::Validator(
                                [](std::string& text) -> std::string {
                                    // The text itself is compared, not its value, so "090" or
                                    // "+90" is refused. What passes is a multiple of 90, and the
                                    // division in the action leaves no remainder.
                                    for (const char* ok : {"90", "180", "270", "-90", "-180", "-270"})
                                        if (text == ok) return std::string();
                                    return "must be 90, 180 or 270 (or -90, -180, -270), not " + text;
                                },
                                "90|180|270|-90|-180|-270", "degrees"));
                        return [degrees](BitmapRecord*& image) {
                            // In C++ the remainder of a negative number is negative or zero, hence
                            // the + 4 and the second % 4. For -90: -1 % 4 = -1, then 3, the same
                            // as 270 clockwise; -270 gives 1.
                            const int32_t quarter = ((*degrees / 90) % 4 + 4) % 4;  // clockwise quarter turns
                            // Entry 0 only fills the place, so that the index equals the number of
                            // quarter turns; the check on DEGREES lets no full turn through.
                            const int32_t transform[] = {0, ZELBASE_ROTATE_90, ZELBASE_ROTATE_180, ZELBASE_ROTATE_270};
                            return Transform(transform[quarter])(image);
                        };
                    }});

// The alpha byte of a 4-channel type, or -1.
int AlphaByte(uint16_t type) {
    // Palette images also give -1, even with a transparent entry, so callers have to test for that
    // themselves.
    switch (type) {
        case PX_RGBA: case PX_BGRA: return 3;
        case PX_ARGB: case PX_ABGR: return 0;
        default: return -1;
    }
}

ZEL_COMMAND(Command{
    "grey",
    "turn the colours into grey levels (the luminance 0.299 R + 0.587 G + 0.114 B); an image with alpha keeps it "
    "as grey RGBA, others become one-channel grey",
    Io::ImageToImage, Needs::AsLoaded, [](CLI::App&) -> Action {
        return [](BitmapRecord*& image) -> uint16_t {
            // Transparency may sit in an alpha channel or in a palette entry; either one leads to
            // the RGBA path.
            const bool alpha = AlphaByte(image->PixelType) >= 0 ||
                               (image->PixelType == PX_INDEXED && image->TransparentColorIndex >= 0);
            if (!alpha) return zelChangeColorDepth(image, nullptr, ZELBASE_DEPTH_GREY, nullptr);
            // Grey has no alpha channel: the luminance goes into the colour
            // bytes of an RGBA copy, whose alpha stays.
            BitmapRecord* rgba = nullptr;
            // Both copies are made from the untouched original, and the second only if the first
            // succeeded.
            uint16_t code = zelConvertPixelType(image, PX_RGBA, &rgba);
            BitmapRecord* grey = nullptr;
            if (code == ZEL_OK) code = zelConvertPixelType(image, PX_GREY, &grey);
            if (code == ZEL_OK) {
                for (int32_t y = 0; y < rgba->Height; ++y) {
                    // Rows are found through each bitmap's own BytesPerLine, as the two differ in
                    // pixel size. The cast makes the offset a size_t product, which does not
                    // overflow int32_t in tall images.
                    uint8_t* p = rgba->Data + static_cast<size_t>(y) * rgba->BytesPerLine;
                    const uint8_t* g = grey->Data + static_cast<size_t>(y) * grey->BytesPerLine;
                    // Bytes 0 to 2 of each pixel get the grey level; byte 3, the alpha, is not
                    // written.
                    for (int32_t x = 0; x < rgba->Width; ++x) p[4 * x] = p[4 * x + 1] = p[4 * x + 2] = g[x];
                }
                // The original is freed only once its replacement is complete, so after a failure
                // the caller still holds the old image.
                zelFreeBitmap(image);
                image = rgba;
                // image now owns this bitmap; without the reset, the cleanup below would free it.
                rgba = nullptr;
            }
            // Success and failure both pass through here, so zelFreeBitmap has to accept null:
            // rgba is null after every success.
            zelFreeBitmap(rgba);
            zelFreeBitmap(grey);
            return code;
        };
    }});

// The action has nothing to do, because the conversion lies in writing the unchanged image in
// another format, which happens after the action.
ZEL_COMMAND(Command{"convert",
                    "write the image in the format of OUTPUT's extension (or --format): PNG, BMP and TIFF keep every "
                    "pixel; JPEG and WebP are lossy (--quality), GIF holds 256 colours; what is lost is told",
                    Io::ImageToImage, Needs::AsLoaded,
                    [](CLI::App&) -> Action { return [](BitmapRecord*&) -> uint16_t { return ZEL_OK; }; }});

}  // namespace
}  // namespace zelcli
