// SPDX-License-Identifier: MIT
#include "reference/filters_convolution.h"

#include <cmath>

namespace zelref {
namespace {

// Computes smoothing, sharpening and general convolution one component at a time. Each filter
// hands EachComponent a function of pixel and component; that function reads the neighbourhood
// through Window, directly or as a Compass, and returns one byte. The source is only read, and the
// results are collected in a new vector, so no output feeds into a later window.
int Clamp(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }

template <typename F>
std::vector<uint8_t> EachComponent(const BitmapRecord* s, F value) {
    std::vector<uint8_t> out;
    for (int y = 0; y < s->Height; ++y)
        for (int x = 0; x < s->Width; ++x)
            for (int c = 0; c < s->BytesPerPixel; ++c) out.push_back(value(x, y, c));
    return out;
}

// The 3 x 3 neighbours by compass direction, in memory order.
struct Compass {
    int N, S, W, E, NW, NE, SW, SE, P;
};
Compass Neighbours(const BitmapRecord* s, int x, int y, int c) {
    auto w = [&](int r, int q) { return static_cast<int>(Window(s, x, y, c, 3, r, q)); };
    // The braces fill the members by position, so this order must match the declaration of
    // Compass.
    return {w(0, 1), w(2, 1), w(1, 0), w(1, 2), w(0, 0), w(0, 2), w(2, 0), w(2, 2), w(1, 1)};
}

// Falls as the percentage rises, which strengthens the effect: 0 gives 3200, 50 gives 1612 and 100
// gives 25.
int CentreWeight(int p) { return 25 + ((100 - p) * 3175) / 100; }

}  // namespace

uint8_t Window(const BitmapRecord* s, int x, int y, int c, int n, int r, int q) {
    // At x = 0 with n = 3 the first window column would be -1 and reads column 0 instead.
    const int col = Clamp(x - n / 2 + q, 0, s->Width - 1);
    const int row = Clamp(y - n / 2 + r, 0, s->Height - 1);
    return s->Data[static_cast<size_t>(row) * s->BytesPerLine + static_cast<size_t>(col) * s->BytesPerPixel + c];
}

std::vector<uint8_t> Convolve(const BitmapRecord* s, int n, const int32_t* weights, int32_t divisor, int32_t bias) {
    return EachComponent(s, [&](int x, int y, int c) -> uint8_t {
        int32_t sum = 0;
        for (int r = 0; r < n; ++r)
            for (int q = 0; q < n; ++q) sum += weights[r * n + q] * Window(s, x, y, c, n, r, q);
        // The division truncates towards zero and comes before the bias: -7 / 2 + 10 is 7. The
        // divisor must not be 0, and the sum has to fit in 32 bits.
        const int32_t v = sum / divisor + bias;
        return static_cast<uint8_t>(v > 255 ? 255 : (v < 0 ? 0 : v));
    });
}

std::vector<uint8_t> Average(const BitmapRecord* s, int n) {
    return EachComponent(s, [&](int x, int y, int c) -> uint8_t {
        int sum = 0;
        for (int r = 0; r < n; ++r)
            for (int q = 0; q < n; ++q) sum += Window(s, x, y, c, n, r, q);
        return static_cast<uint8_t>(sum / (n * n));
    });
}

std::vector<uint8_t> Soften(const BitmapRecord* s, int p) {
    // D is the sum of all nine weights, eight of 100 and the centre, so a flat area keeps its
    // value. For percentages from 0 to 100 the result stays within a byte and the mask changes
    // nothing.
    const int k = CentreWeight(p), D = k + 800;
    return EachComponent(s, [&](int x, int y, int c) -> uint8_t {
        const Compass a = Neighbours(s, x, y, c);
        const int v = (100 * (a.N + a.S + a.W + a.E + a.NW + a.NE + a.SW + a.SE) + k * a.P) / D;
        return static_cast<uint8_t>(v & 0xFF);
    });
}

std::vector<uint8_t> Blur(const BitmapRecord* s, int p) {
    // The four direct neighbours weigh 200 and the diagonal ones 100, which makes 1200 besides the
    // centre.
    const int k = CentreWeight(p), D = k + 1200;
    return EachComponent(s, [&](int x, int y, int c) -> uint8_t {
        const Compass a = Neighbours(s, x, y, c);
        const int v = (100 * (2 * (a.N + a.S + a.W + a.E) + a.NW + a.NE + a.SW + a.SE) + k * a.P) / D;
        return static_cast<uint8_t>(v & 0xFF);
    });
}

std::vector<uint8_t> Sharpen(const BitmapRecord* s, int p) {
    // Avoids a division by 0 at 100 percent.
    const int w = p == 100 ? 1 : 100 - p;
    return EachComponent(s, [&](int x, int y, int c) -> uint8_t {
        const Compass a = Neighbours(s, x, y, c);
        const int s8 = a.N + a.S + a.W + a.E + a.NW + a.NE + a.SW + a.SE;
        const int m = (p * s8) / 8;
        // With p = 50, a centre of 120 and neighbours of 100, m is 5000 and the result (12000 -
        // 5000) / 50 = 140.
        const int v = (100 * a.P - m) / w;
        return static_cast<uint8_t>(v > 255 ? 255 : (v < 0 ? 0 : v));
    });
}

std::vector<uint8_t> GaussianBlur(const BitmapRecord* s, int n) {
    // Chosen so that the weight falls to 1/255 at distance n: D equals n * n / ln 255.
    const double q = static_cast<double>(-(n * n)) / (std::log(1.0 / 255) * 2);
    const double sigma = std::sqrt(q);
    const double D = (sigma * 2) * sigma;
    std::vector<double> weight;
    double W = 0;
    for (int dy = -(n / 2); dy < -(n / 2) + n; ++dy)
        for (int dx = -(n / 2); dx < -(n / 2) + n; ++dx) {
            const double d = std::sqrt(static_cast<double>(dx * dx + dy * dy));
            const double w = std::exp(-(d * d / D));
            weight.push_back(w);
            W = W + w;
        }
    return EachComponent(s, [&](int x, int y, int c) -> uint8_t {
        double t = 0;
        for (int r = 0; r < n; ++r)
            for (int q2 = 0; q2 < n; ++q2) t = t + static_cast<double>(Window(s, x, y, c, n, r, q2)) * weight[r * n + q2];
        // The weights are not normalised, so their sum W divides here; the result is truncated,
        // not rounded. The order of the floating-point operations can decide the last unit.
        return static_cast<uint8_t>(static_cast<int>(t / W));
    });
}

}  // namespace zelref
