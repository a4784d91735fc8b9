// SPDX-License-Identifier: MIT
// make-sample: draws the demonstration image (gradients, colour discs, a
// checkerboard, fine lines and a noisy patch) so that every operation has
// something to show.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "commands.h"

namespace zelcli {
namespace {

// Draws a test picture in memory and writes it to disk as one command. DrawSample paints a fresh
// RGB bitmap pixel by pixel through PutRgb; for a JPEG the action draws the picture again at 120 x
// 80, turns both copies by the same orientation, and has CameraExif wrap the encoded small one in
// a metadata block. The bitmaps are raw pointers held by the action, so a new way out, by return
// or by exception, has to free what is held at that point. PutRgb checks neither the position nor
// the values: a value above 255 would be cut to its low byte.
void PutRgb(BitmapRecord* b, int x, int y, int r, int g, int bl) {
    uint8_t* p = b->Data + static_cast<size_t>(y) * b->BytesPerLine + static_cast<size_t>(x) * 3;
    p[0] = static_cast<uint8_t>(r);
    p[1] = static_cast<uint8_t>(g);
    p[2] = static_cast<uint8_t>(bl);
}

// The caller owns the returned bitmap; null means it could not be allocated. Both sides must be at
// least 2, because the gradients divide by w - 1 and h - 1.
BitmapRecord* DrawSample(int w, int h) {
    BitmapRecord* b = zelAllockBitmap(PX_RGB, w, h, 4, nullptr);
    if (b == nullptr) return nullptr;
    // A fixed seed, local to the call, makes each run and each size repeatable.
    uint32_t noise = 12345;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            // Red runs 0..255 from left to right, green from top to bottom, and blue falls from
            // 255 at the top left to 0 at the bottom right.
            int r = x * 255 / (w - 1), g = y * 255 / (h - 1), bl = 255 - (x + y) * 255 / (w + h - 2);
            // Three overlapping discs.
            const int cx[3] = {w / 4, w / 2, 3 * w / 4}, cy[3] = {h / 3, 2 * h / 3, h / 3};
            const int colour[3][3] = {{230, 40, 40}, {40, 200, 60}, {50, 80, 230}};
            // Averaging tints the gradient instead of covering it. At 480 x 320 the radius is 64
            // and the first centre is (120, 106), where red 63 becomes (63 + 230) / 2 = 146.
            for (int i = 0; i < 3; ++i) {
                const int dx = x - cx[i], dy = y - cy[i];
                if (dx * dx + dy * dy < (h / 5) * (h / 5)) {
                    r = (r + colour[i][0]) / 2;
                    g = (g + colour[i][1]) / 2;
                    bl = (bl + colour[i][2]) / 2;
                }
            }
            // A checkerboard strip along the bottom and a noisy patch at the top right.
            if (y > h - h / 8) r = g = bl = (((x / 8) + (y / 8)) & 1) ? 240 : 20;
            if (x > w - w / 6 && y < h / 6) {
                // The generator advances on patch pixels alone and relies on unsigned wrap-around.
                noise = noise * 1103515245u + 12345u;
                // Six bits less 32 give -32..31. One n serves all three channels, so the noise
                // changes brightness more than hue, and the clamps keep PutRgb's casts from
                // wrapping.
                const int n = static_cast<int>((noise >> 16) & 63) - 32;
                r = std::min(255, std::max(0, r + n));
                g = std::min(255, std::max(0, g + n));
                bl = std::min(255, std::max(0, bl + n));
            }
            // Fine diagonal lines at the left.
            if (x < w / 8 && ((x + y) % 12) == 0) r = g = bl = 255;
            PutRgb(b, x, y, r, g, bl);
        }
    }
    return b;
}

// Low byte first, as the "II" mark in the TIFF header promises.
void Put16(std::vector<uint8_t>& v, uint16_t x) {
    v.push_back(static_cast<uint8_t>(x));
    v.push_back(static_cast<uint8_t>(x >> 8));
}
void Put32(std::vector<uint8_t>& v, uint32_t x) {
    Put16(v, static_cast<uint16_t>(x));
    Put16(v, static_cast<uint16_t>(x >> 16));
}
// Each entry takes 12 bytes: tag 2, type 2, count 4 and value 4. The offsets in CameraExif depend
// on that size.
void Entry(std::vector<uint8_t>& v, uint16_t tag, uint16_t type, uint32_t value) {
    Put16(v, tag);
    Put16(v, type);
    Put32(v, 1);
    if (type == 3) {  // SHORT: the value in the first two bytes of the field
        Put16(v, static_cast<uint16_t>(value));
        Put16(v, 0);
    } else {
        Put32(v, value);
    }
}

// A camera-like EXIF block: "Exif\0\0", a little-endian TIFF header, IFD0
// with the orientation, IFD1 describing the JPEG thumbnail that follows it.
std::vector<uint8_t> CameraExif(int orientation, const std::vector<uint8_t>& thumbnail) {
    std::vector<uint8_t> v = {'E', 'x', 'i', 'f', 0, 0, 'I', 'I', 42, 0};
    Put32(v, 8);  // IFD0 right after the header
    // Offsets count from the "II", not from the six "Exif" bytes before it: IFD1 starts at 26 and
    // the thumbnail at 26 + 2 + 36 + 4 = 68. Adding an entry means changing the entry count and
    // these sums together.
    const uint32_t ifd1 = 8 + 2 + 12 + 4;
    const uint32_t thumbAt = ifd1 + 2 + 3 * 12 + 4;
    Put16(v, 1);
    Entry(v, 0x0112, 3, static_cast<uint32_t>(orientation));
    Put32(v, ifd1);
    Put16(v, 3);
    Entry(v, 0x0103, 3, 6);  // compression: JPEG
    Entry(v, 0x0201, 4, thumbAt);
    Entry(v, 0x0202, 4, static_cast<uint32_t>(thumbnail.size()));
    Put32(v, 0);
    v.insert(v.end(), thumbnail.begin(), thumbnail.end());
    return v;
}

struct SampleState {
    std::string output;
    // 0 stands for "not given", which the range 1..8 keeps apart from an explicit 1.
    int orientation = 0;
};

ZEL_COMMAND(Command{
    "make-sample",
    "draw the demonstration image (480 x 320, RGB); a JPEG gets an EXIF block with a thumbnail, and with "
    "--orientation N its pixels are stored turned the way a camera held that way stores them",
    Io::None, Needs::AsLoaded, [](CLI::App& app) -> Action {
        auto s = std::make_shared<SampleState>();
        app.add_option("OUTPUT", s->output, "image file to write")->required();
        app.add_option("--orientation", s->orientation, "EXIF orientation of a JPEG sample (default 1)")
            ->check(IntRange(1, 8));
        return [s](BitmapRecord*&) -> uint16_t {
            const FileFormat format = OutputFormat(s->output, FileFormat::Png);
            // Checked before any bitmap exists, so this throw has nothing to free.
            if (s->orientation != 0 && format != FileFormat::Jpeg)
                throw UsageError{"--orientation: only a JPEG sample carries an EXIF orientation"};
            BitmapRecord* sample = DrawSample(480, 320);
            if (sample == nullptr) return ZEL_ERR_MEMORY;
            Metadata meta;
            if (format == FileFormat::Jpeg) {
                const int orientation = s->orientation != 0 ? s->orientation : 1;
                BitmapRecord* thumb = DrawSample(120, 80);
                // Picture and thumbnail get the same turn, since the one orientation tag has to
                // fit both.
                BitmapRecord* stored = Orient(sample, orientation, true);
                BitmapRecord* storedThumb = thumb != nullptr ? Orient(thumb, orientation, true) : nullptr;
                zelFreeBitmap(sample);
                zelFreeBitmap(thumb);
                // From here on sample names the turned copy, so the later clean-up is the same for
                // every format.
                sample = stored;
                if (sample == nullptr || storedThumb == nullptr) {
                    zelFreeBitmap(sample);
                    zelFreeBitmap(storedThumb);
                    return ZEL_ERR_MEMORY;
                }
                try {
                    meta.exif = CameraExif(orientation, EncodeImage(storedThumb, FileFormat::Jpeg, Metadata(),
                                                                    "the thumbnail"));
                } catch (...) {
                    zelFreeBitmap(storedThumb);
                    zelFreeBitmap(sample);
                    throw;
                }
                zelFreeBitmap(storedThumb);
            }
            // A failed save arrives as an exception; the bitmap is freed before it travels on.
            try {
                SaveImage(s->output, sample, meta);
            } catch (...) {
                zelFreeBitmap(sample);
                throw;
            }
            zelFreeBitmap(sample);
            return ZEL_OK;
        };
    }});

}  // namespace
}  // namespace zelcli
