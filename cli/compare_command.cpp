// SPDX-License-Identifier: MIT
// compare: whether two images hold the same picture, and how far they are
// apart. Pixels are compared by their colours, not their bytes, so a PNG and
// a BMP of the same picture are identical; rows are compared as displayed.
// Exit 0 identical, 1 different (sizes included).
#include <cmath>
#include <cstdio>
#include <cstring>

#include "commands.h"

namespace zelcli {
namespace {

// Decides whether two image files show the same picture and prints how far they differ. The parsed
// arguments land here; Compare loads both files, Prepare brings them to one sample layout, and a
// single pass over the displayed rows gathers the count, the largest differences, the sum of
// squares and a mask of differing pixels. That mask is what the optional picture is painted from,
// so the pass has to finish first. An empty diff means no picture was asked for.
struct CompareState {
    std::string a, b, diff;
};

// Frees its bitmap when it goes out of scope, so the early returns and a throwing SaveImage need
// no cleanup of their own.
struct Owned {
    BitmapRecord* bitmap = nullptr;
    ~Owned() { zelFreeBitmap(bitmap); }
};

// Row y counted from the top of the picture, whatever the storage order: in a bottom-up image of
// height 4, row 0 is stored row 3.
const uint8_t* DisplayedRow(const BitmapRecord* b, int32_t y) {
    const int32_t stored = (b->Origin & ZEL_ORIGIN_BOTTOM_UP) ? b->Height - 1 - y : y;
    return b->Data + static_cast<size_t>(stored) * b->BytesPerLine;
}

// A palette image counts as having alpha when one of its indices is marked transparent; a negative
// index means none is.
bool HasAlpha(const BitmapRecord* b) {
    return b->ComponentsPerPixel == 4 || (b->PixelType == PX_INDEXED && b->TransparentColorIndex >= 0);
}
bool IsGrey(const BitmapRecord* b) { return b->PixelType == PX_GREY || b->PixelType == PX_BINARY; }

// The two images as rows of samples of the same layout: the 16-bit samples
// themselves when both are 16-bit of one type, otherwise 8-bit RGBA through
// the base library's conversion.
struct Samples {
    // a and b are borrowed: they point at the caller's bitmaps or at heldA and heldB below, so the
    // loaded images must outlive this struct.
    const BitmapRecord* a = nullptr;
    const BitmapRecord* b = nullptr;
    Owned heldA, heldB;      // the conversions, when made
    int channels = 4;        // samples per pixel
    int bytes = 1;           // bytes per sample
    double peak = 255;       // the largest sample value
    std::vector<std::string> names;
    // Each entry is a channel number that indexes both names and Compare's largest.
    std::vector<int> shown;  // the channels reported (grey images: one)
};

// Fills s for the pass in Compare. Full 16-bit precision is kept only when both images have the
// same 16-bit pixel type; a 16-bit image against an 8-bit one, or RGB against BGR at 16 bits, is
// compared as 8-bit RGBA.
uint16_t Prepare(const BitmapRecord* a, const BitmapRecord* b, Samples* s) {
    if (a->BitsPerComponent == 16 && b->BitsPerComponent == 16 && a->PixelType == b->PixelType) {
        s->a = a, s->b = b;
        s->channels = a->ComponentsPerPixel;
        s->bytes = 2;
        s->peak = 65535;
        // Names follow the order in which the samples are stored, because shown uses the same
        // number for the sample's offset in the pixel and for its name.
        switch (a->PixelType) {
            case PX_GREY: s->names = {"grey"}; break;
            case PX_RGB: s->names = {"red", "green", "blue"}; break;
            case PX_BGR: s->names = {"blue", "green", "red"}; break;
            case PX_RGBA: s->names = {"red", "green", "blue", "alpha"}; break;
            case PX_BGRA: s->names = {"blue", "green", "red", "alpha"}; break;
            case PX_ARGB: s->names = {"alpha", "red", "green", "blue"}; break;
            default: s->names = {"alpha", "blue", "green", "red"}; break;
        }
        for (int k = 0; k < s->channels; ++k) s->shown.push_back(k);
        return ZEL_OK;
    }
    uint16_t code = zelConvertPixelType(a, PX_RGBA, &s->heldA.bitmap);
    if (code == ZEL_OK) code = zelConvertPixelType(b, PX_RGBA, &s->heldB.bitmap);
    if (code != ZEL_OK) return code;
    s->a = s->heldA.bitmap, s->b = s->heldB.bitmap;
    s->names = {"red", "green", "blue", "alpha"};
    // A single channel is reported only if both images pass IsGrey; grey against RGB reports red,
    // green and blue.
    if (IsGrey(a) && IsGrey(b)) s->names[0] = "grey", s->shown = {0};
    else s->shown = {0, 1, 2};
    // Alpha is compared as soon as one image has it, so a transparent pixel can differ from an
    // opaque one of the same colour.
    if (HasAlpha(a) || HasAlpha(b)) s->shown.push_back(3);
    return ZEL_OK;
}

// i counts samples, not bytes. The 16-bit value is copied out with memcpy, which needs no
// alignment of the row.
inline uint32_t SampleAt(const uint8_t* row, size_t i, int bytes) {
    if (bytes == 1) return row[i];
    uint16_t v;
    std::memcpy(&v, row + 2 * i, 2);
    return v;
}

// Rounded to two decimals: 1 of 8 gives "12.50 %", while 1 of 1000000 gives "0.00 %" although a
// pixel differs.
std::string Percent(uint64_t part, uint64_t whole) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f %%", whole == 0 ? 0.0 : 100.0 * static_cast<double>(part) / whole);
    return text;
}

// Returns ZEL_OK for identical pictures and kFailureReported for different ones, which gives exit
// 1 after the findings have been printed. Other codes come from failed conversions.
uint16_t Compare(const CompareState& o) {
    LoadedImage a, b;
    LoadImage(o.a, &a);
    LoadImage(o.b, &b);
    const BitmapRecord* pa = a.bitmap;
    const BitmapRecord* pb = b.bitmap;
    if (pa->Width != pb->Width || pa->Height != pb->Height) {
        std::printf("%s and %s differ in size: %d x %d and %d x %d\n", o.a.c_str(), o.b.c_str(), pa->Width,
                    pa->Height, pb->Width, pb->Height);
        if (!o.diff.empty()) std::fprintf(stderr, "zel: compare: no difference picture of images of two sizes\n");
        return kFailureReported;
    }
    Samples s;
    const uint16_t code = Prepare(pa, pb, &s);
    if (code != ZEL_OK) return code;
    const int32_t w = pa->Width, h = pa->Height;
    // One byte per pixel in displayed order, so the picture below can use the same index even if
    // its rows are stored the other way up.
    std::vector<uint8_t> differs(static_cast<size_t>(w) * static_cast<size_t>(h));
    // Sized by channels rather than by shown.size(), because it is indexed by channel number.
    std::vector<uint32_t> largest(static_cast<size_t>(s.channels), 0);
    uint64_t count = 0;
    double squares = 0;
    for (int32_t y = 0; y < h; ++y) {
        const uint8_t* ra = DisplayedRow(s.a, y);
        const uint8_t* rb = DisplayedRow(s.b, y);
        for (int32_t x = 0; x < w; ++x) {
            bool any = false;
            for (int c : s.shown) {
                const size_t i = static_cast<size_t>(x) * s.channels + c;
                const uint32_t va = SampleAt(ra, i, s.bytes), vb = SampleAt(rb, i, s.bytes);
                // The samples are unsigned, so the smaller is taken from the larger to keep the
                // difference from wrapping round.
                const uint32_t d = va > vb ? va - vb : vb - va;
                if (d == 0) continue;
                any = true;
                if (d > largest[c]) largest[c] = d;
                squares += static_cast<double>(d) * d;
            }
            // A pixel counts once, however many of its channels differ.
            if (any) ++count, differs[static_cast<size_t>(y) * w + x] = 1;
        }
    }
    const uint64_t pixels = static_cast<uint64_t>(w) * static_cast<uint64_t>(h);
    if (count == 0) {
        std::printf("%s and %s are identical: %d x %d, every pixel the same\n", o.a.c_str(), o.b.c_str(), w, h);
    } else {
        std::printf("%s and %s differ: %llu of %llu pixels (%s)\n", o.a.c_str(), o.b.c_str(),
                    static_cast<unsigned long long>(count), static_cast<unsigned long long>(pixels),
                    Percent(count, pixels).c_str());
        std::string line = "largest difference:";
        for (size_t k = 0; k < s.shown.size(); ++k)
            line += (k ? ", " : " ") + s.names[static_cast<size_t>(s.shown[k])] + " " +
                    std::to_string(largest[static_cast<size_t>(s.shown[k])]);
        std::printf("%s\n", line.c_str());
        // The mean runs over the reported channels only. This branch has at least one difference,
        // so mse is above zero and the division below is sound. One grey pixel of 100 that is off
        // by 10 gives squares 100, mse 1 and a PSNR of 48.13 dB.
        const double mse = squares / (static_cast<double>(pixels) * static_cast<double>(s.shown.size()));
        std::printf("PSNR: %.2f dB\n", 10.0 * std::log10(s.peak * s.peak / mse));
    }
    if (count == 0) std::printf("PSNR: infinite\n");
    if (!o.diff.empty()) {
        // The first image as light grey, each differing pixel red.
        Owned grey;
        // Going through grey removes the colour, and going on to RGB gives the three bytes per
        // pixel that the red marks need.
        uint16_t c = zelConvertPixelType(pa, PX_GREY, &grey.bitmap);
        Owned picture;
        if (c == ZEL_OK) c = zelConvertPixelType(grey.bitmap, PX_RGB, &picture.bitmap);
        if (c != ZEL_OK) return c;
        BitmapRecord* p = picture.bitmap;
        for (int32_t y = 0; y < h; ++y) {
            uint8_t* row = const_cast<uint8_t*>(DisplayedRow(p, y));
            for (int32_t x = 0; x < w; ++x) {
                uint8_t* px = row + 3 * static_cast<size_t>(x);
                if (differs[static_cast<size_t>(y) * w + x]) {
                    px[0] = 255, px[1] = 0, px[2] = 0;
                } else {
                    // Squeezes grey 0 .. 255 into 176 .. 255, so that the red stands out: 0
                    // becomes 176, 128 becomes 215 and 255 stays 255.
                    px[0] = px[1] = px[2] = static_cast<uint8_t>(176 + px[0] * 79 / 255);
                }
            }
        }
        // Also reached for identical images, whose picture is then all light grey. The empty
        // Metadata keeps the first image's EXIF and other data out of it.
        SaveImage(o.diff, p, Metadata());
    }
    return count == 0 ? static_cast<uint16_t>(ZEL_OK) : kFailureReported;
}

ZEL_COMMAND(Command{"compare",
                    "compare two images pixel by pixel: exit 0 when identical, 1 when they differ, with the number of "
                    "differing pixels, the largest difference per channel and the PSNR; --diff writes where they "
                    "differ (red on a light copy of A)",
                    Io::None, Needs::AsLoaded, [](CLI::App& app) -> Action {
                        // CLI11 writes into this state when it parses, after this function has
                        // returned. The action's copy of the shared pointer keeps the state alive
                        // until it runs.
                        auto s = std::make_shared<CompareState>();
                        app.add_option("A", s->a, "the first image (- for standard input)")->required();
                        app.add_option("B", s->b, "the second image")->required();
                        app.add_option("--diff", s->diff, "write a picture of where they differ to this file");
                        return [s](BitmapRecord*&) { return Compare(*s); };
                    }});

}  // namespace
}  // namespace zelcli
