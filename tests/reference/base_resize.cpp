// SPDX-License-Identifier: MIT
#include "reference/base_resize.h"

#include <cmath>

namespace baseref {
namespace {

struct Weight {
    int index;
    double w;
};

// The source positions and weights of destination position i.
std::vector<Weight> Weights(int i, int from, int to) {
    std::vector<Weight> out;
    if (to < from) {
        // Destination pixel i covers [i * from / to, (i + 1) * from / to) of the
        // source; a source pixel's weight is the length it shares, over from / to.
        const double lo = static_cast<double>(i) * from, hi = lo + from;  // in units of 1/to
        for (int j = 0; j < from; ++j) {
            const double a = std::max(lo, static_cast<double>(j) * to), b = std::min(hi, static_cast<double>(j + 1) * to);
            if (b > a) out.push_back({j, (b - a) / from});
        }
    } else {
        double x = (i + 0.5) * from / to - 0.5;
        x = std::min(std::max(x, 0.0), static_cast<double>(from - 1));
        const int j = static_cast<int>(std::floor(x));
        out.push_back({j, 1.0 - (x - j)});
        if (x - j > 0 && j + 1 < from) out.push_back({j + 1, x - j});
    }
    return out;
}

}  // namespace

std::vector<uint8_t> Resample(const std::vector<uint8_t>& src, int width, int height, int samples, int toWidth,
                              int toHeight) {
    std::vector<uint8_t> dst(static_cast<size_t>(toWidth) * toHeight * samples);
    for (int y = 0; y < toHeight; ++y)
        for (int x = 0; x < toWidth; ++x)
            for (int k = 0; k < samples; ++k) {
                double sum = 0;
                for (const Weight& wy : Weights(y, height, toHeight)) {
                    double row = 0;
                    for (const Weight& wx : Weights(x, width, toWidth))
                        row += wx.w * src[(static_cast<size_t>(wy.index) * width + wx.index) * samples + k];
                    sum += wy.w * row;
                }
                const double v = std::min(std::max(std::floor(sum + 0.5), 0.0), 255.0);
                dst[(static_cast<size_t>(y) * toWidth + x) * samples + k] = static_cast<uint8_t>(v);
            }
    return dst;
}

}  // namespace baseref
