// make-sample: draws the demonstration image (gradients, colour discs, a
// checkerboard, fine lines and a noisy patch) so that every operation has
// something to show.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "commands.h"

namespace zelcli {
namespace {

void PutRgb(BitmapRecord* b, int x, int y, int r, int g, int bl) {
    uint8_t* p = b->Data + static_cast<size_t>(y) * b->BytesPerLine + static_cast<size_t>(x) * 3;
    p[0] = static_cast<uint8_t>(r);
    p[1] = static_cast<uint8_t>(g);
    p[2] = static_cast<uint8_t>(bl);
}

BitmapRecord* DrawSample(int w, int h) {
    BitmapRecord* b = zelAllockBitmap(PX_RGB, w, h, 4, nullptr);
    if (b == nullptr) return nullptr;
    uint32_t noise = 12345;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            int r = x * 255 / (w - 1), g = y * 255 / (h - 1), bl = 255 - (x + y) * 255 / (w + h - 2);
            // Three overlapping discs.
            const int cx[3] = {w / 4, w / 2, 3 * w / 4}, cy[3] = {h / 3, 2 * h / 3, h / 3};
            const int colour[3][3] = {{230, 40, 40}, {40, 200, 60}, {50, 80, 230}};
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
                noise = noise * 1103515245u + 12345u;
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

ZEL_COMMAND({"make-sample", "OUTPUT", "draw the demonstration image (480 x 320, RGB)", Io::None,
             [](const std::vector<std::string>& args, BitmapRecord*&) -> uint16_t {
                 ExpectArgs(args, 1, 1);
                 BitmapRecord* sample = DrawSample(480, 320);
                 if (sample == nullptr) return ZEL_ERR_MEMORY;
                 const uint16_t code = SaveImage(args[0], sample);
                 zelFreeBitmap(sample);
                 return code;
             }});

}  // namespace
}  // namespace zelcli
