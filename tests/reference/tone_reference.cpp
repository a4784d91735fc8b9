// SPDX-License-Identifier: MIT
#include "reference/tone_reference.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <set>
#include <vector>

namespace toneref {
namespace {

// Recomputes tone and colour changes one pixel at a time, directly in the bitmap given. The
// statistical operations count byte values or luminances, turn the counts into 256-entry tables
// and send the bitmap through them; the fixed curves only fill a table for the caller. ApplySingle
// repeats its table three times and hands over to ApplyThree, which edits the colour map of
// PX_INDEXED and the pixel bytes of other types. Operations that mix a pixel's components use
// ForEachColor instead. Counts must be complete before a table is applied, since pixels are
// overwritten in place.
int Clamp(int v) { return v < 0 ? 0 : v > 255 ? 255 : v; }

uint8_t* Pixel(BitmapRecord* b, int x, int y) { return b->Data + y * b->BytesPerLine + x * b->BytesPerPixel; }

// Byte positions of table 0, 1, 2 in a pixel.
void TableBytes(const BitmapRecord* b, int pos[3]) {
    // Tables are numbered in memory order, not by colour: table 0 belongs to blue in PX_BGR. With
    // alpha in byte 0 the positions become 1, 2, 3, so alpha is never looked up.
    const bool alphaFirst = b->PixelType == PX_ABGR || b->PixelType == PX_ARGB;
    for (int k = 0; k < 3; ++k) pos[k] = alphaFirst ? k + 1 : k;
}

// Gives byte offsets by colour, where TableBytes gives them by position. The pixel needs at least
// three bytes, or the offsets reach into its neighbours.
void RedGreenBlue(const BitmapRecord* b, int* r, int* g, int* bl) {
    *r = 0, *g = 1, *bl = 2;
    if (b->PixelType == PX_BGR || b->PixelType == PX_BGRA) *r = 2, *g = 1, *bl = 0;
    if (b->PixelType == PX_ABGR) *r = 3, *g = 2, *bl = 1;
    if (b->PixelType == PX_ARGB) *r = 1, *g = 2, *bl = 3;
}

// A positive k stretches the inputs k .. 255 - k over the full range: with k = 50, 50 gives 0, 100
// gives 82 and 205 gives 255. A negative k squeezes the output instead: with k = -50, 0 gives 50
// and 255 gives 205. The divisor 255 - 2k is odd, so it is never zero, but from k = 128 on it is
// negative and the curve falls.
int ContrastOf(int v, int k) {
    int t;
    if (k > 0)
        t = static_cast<int>((v - k) * 255.0 / (255.0 - 2 * k));
    else
        t = static_cast<int>((2 * k + 255.0) * v / 255.0 - k);
    return Clamp(t);
}

int Channels(const BitmapRecord* b) { return b->BytesPerPixel == 4 ? 3 : b->BytesPerPixel; }

// Counts of byte k (table byte k for four-byte pixels).
std::vector<std::vector<long long>> ChannelCounts(BitmapRecord* b) {
    // Three histograms exist whatever the pixel size; those of channels the bitmap lacks stay
    // zero.
    std::vector<std::vector<long long>> h(3, std::vector<long long>(256, 0));
    int pos[3];
    TableBytes(b, pos);
    for (int y = 0; y < b->Height; ++y)
        for (int x = 0; x < b->Width; ++x)
            for (int k = 0; k < Channels(b); ++k) {
                const int at = b->BytesPerPixel == 4 ? pos[k] : k;
                h[k][Pixel(b, x, y)[at]]++;
            }
    return h;
}

std::vector<long long> LuminanceCounts(BitmapRecord* b) {
    std::vector<long long> h(256, 0);
    for (int y = 0; y < b->Height; ++y)
        for (int x = 0; x < b->Width; ++x) {
            const uint8_t* p = Pixel(b, x, y);
            if (b->BytesPerPixel == 1) {
                int v = p[0];
                const int n = b->ColorCount;
                // A grey bitmap with fewer than 256 levels is counted on the full scale: with n =
                // 16, level 7 counts as 7 * 255 / 15 = 119. The minimum keeps a byte at or above n
                // inside the histogram.
                if (b->PixelType == PX_GREY && n >= 2 && n < 256) v = std::min(255, v * 255 / (n - 1));
                h[v]++;
            } else {
                int r, g, bl;
                RedGreenBlue(b, &r, &g, &bl);
                // The weights add up to 256, so white gives exactly 255 and the index cannot leave
                // the histogram.
                h[(77 * p[r] + 150 * p[g] + 29 * p[bl]) >> 8]++;
            }
        }
    return h;
}

// Maps lo .. hi linearly onto 0 .. 255 with truncation: for lo = 50 and hi = 200, 100 becomes 255
// * 50 / 150 = 85. The lo == hi test must come before the division; it lets a single value keep
// its level.
void Stretch(int lo, int hi, uint8_t* T) {
    for (int i = 0; i < 256; ++i) {
        if (i < lo) T[i] = 0;
        else if (i > hi) T[i] = 255;
        else if (lo == hi) T[i] = i;
        else T[i] = (255 * (i - lo)) / (hi - lo);
    }
}

// Uses the running count, less the pixels at 0, as the new level. With 10 pixels at 0, 30 at 100
// and 60 at 200, D is 90, so 100 becomes 30 * 255 / 90 = 85 and 200 becomes 255.
void EqualizeOf(const std::vector<long long>& h, uint8_t* T) {
    std::vector<long long> C(256);
    long long run = 0;
    for (int i = 0; i < 256; ++i) {
        run += h[i];
        C[i] = run;
    }
    // If no pixel lies above 0 the difference is zero; a divisor of 1 then yields a table of
    // zeros.
    long long D = std::max(1LL, C[255] - C[0]);
    for (int i = 0; i < 256; ++i) T[i] = static_cast<uint8_t>(static_cast<long long>((C[i] - C[0]) * 255.0 / D));
}

void SetCount256(BitmapRecord* b) {
    if (b->PixelType == PX_GREY || b->PixelType == PX_INDEXED) b->ColorCount = 256;
}

// Builds one table per channel from its counts, with the one-channel rule.
void ChannelTables(BitmapRecord* b, const std::function<void(const std::vector<long long>&, uint8_t*)>& build) {
    auto h = ChannelCounts(b);
    uint8_t T[768];
    for (int k = 0; k < Channels(b); ++k) build(h[k], T + 256 * k);
    // A one-byte bitmap builds only table 0, yet ApplyThree reads three tables for the colour map
    // of PX_INDEXED, so the first is repeated.
    for (int k = Channels(b); k < 3; ++k) std::copy(T, T + 256, T + 256 * k);
    ApplyThree(b, T);
    // The count is raised last: ApplyThree walks ColorCount entries of an indexed colour map, and
    // must see the original number.
    SetCount256(b);
}

// The callback gets references into the pixel, so what it assigns is stored at once and alpha is
// left alone. It must read the old components it needs before writing.
void ForEachColor(BitmapRecord* b, const std::function<void(uint8_t&, uint8_t&, uint8_t&)>& f) {
    int r, g, bl;
    RedGreenBlue(b, &r, &g, &bl);
    for (int y = 0; y < b->Height; ++y)
        for (int x = 0; x < b->Width; ++x) {
            uint8_t* p = Pixel(b, x, y);
            f(p[r], p[g], p[bl]);
        }
}

}  // namespace

void BrightnessTable(int32_t brightness, uint8_t T[256]) {
    for (int i = 0; i < 256; ++i) T[i] = Clamp(i + brightness);
}
void ContrastTable(int32_t contrast, uint8_t T[256]) {
    for (int i = 0; i < 256; ++i) T[i] = ContrastOf(i, contrast);
}
void GammaTable(double gamma, uint8_t T[256]) {
    // The added 0.5 rounds to nearest: gamma 2 takes 64 to 128.
    for (int i = 0; i < 256; ++i) T[i] = static_cast<uint8_t>(static_cast<long long>(std::pow(i / 255.0, 1.0 / gamma) * 255.0 + 0.5));
}
void LogTable(uint8_t T[256]) {
    // Truncates without rounding: entry 15 is half of 255, 127.5, and becomes 127.
    for (int i = 0; i < 256; ++i) T[i] = static_cast<uint8_t>(static_cast<long long>(std::log(i + 1.0) * 255.0 / std::log(256.0)));
}
void ToneCurveTable(int32_t brightness, int32_t contrast, double gamma, uint8_t T[256]) {
    for (int i = 0; i < 256; ++i) {
        // Each stage works on the clamped result of the one before, so the order matters:
        // brightness 10 and contrast 50 take 90 to 100 and then to 82.
        int v = Clamp(brightness + i);
        v = ContrastOf(v, contrast);
        // Near 1 the power step is skipped and the integer passes through unchanged.
        if (gamma < 0.9999 || gamma > 1.0001) v = static_cast<int>(std::pow(v / 255.0, 1.0 / gamma) * 255.0 + 0.5);
        T[i] = static_cast<uint8_t>(v);
    }
}

void ApplySingle(BitmapRecord* b, const uint8_t T0[256]) {
    uint8_t T[256];
    std::copy(T0, T0 + 256, T);
    const int n = b->ColorCount;
    if (b->PixelType == PX_GREY && n >= 2 && n < 256) {
        uint8_t R[256] = {0};
        // Levels of a reduced grey bitmap are widened to 0 .. 255, looked up and scaled back. With
        // n = 16, level 7 reads T[119]; if that is 200, the new level is 15 * 200 / 255 = 11.
        // Results stay within 0 .. n - 1, and n >= 2 keeps the divisor above zero.
        for (int v = 0; v < n; ++v) R[v] = ((n - 1) * T[(v * 255) / (n - 1)]) / 255;
        std::copy(R, R + 256, T);
    }
    uint8_t T3[768];
    for (int k = 0; k < 3; ++k) std::copy(T, T + 256, T3 + 256 * k);
    ApplyThree(b, T3);
}

void ApplyThree(BitmapRecord* b, const uint8_t T[768]) {
    if (b->PixelType == PX_INDEXED) {
        // The map holds three planes of 256 entries, one per table. Only the used entries change;
        // the indexes in the pixels stay.
        for (int i = 0; i < b->ColorCount; ++i)
            for (int k = 0; k < 3; ++k) b->ColorMap[256 * k + i] = T[256 * k + b->ColorMap[256 * k + i]];
        return;
    }
    int pos[3];
    TableBytes(b, pos);
    for (int y = 0; y < b->Height; ++y)
        for (int x = 0; x < b->Width; ++x) {
            uint8_t* p = Pixel(b, x, y);
            if (b->BytesPerPixel == 4) {
                for (int k = 0; k < 3; ++k) p[pos[k]] = T[256 * k + p[pos[k]]];
            } else {
                for (int k = 0; k < b->BytesPerPixel; ++k) p[k] = T[256 * k + p[k]];
            }
        }
}

void Normalize(BitmapRecord* b) {
    ChannelTables(b, [](const std::vector<long long>& h, uint8_t* T) {
        int lo = 0, hi = 255;
        // The scan runs down so that the last hit, the one kept, is the lowest occupied value; the
        // next scan does the reverse. An empty histogram keeps 0 and 255, which makes an identity
        // table.
        for (int v = 255; v >= 0; --v) if (h[v]) lo = v;
        for (int v = 0; v < 256; ++v) if (h[v]) hi = v;
        Stretch(lo, hi, T);
    });
}

void AutomaticLevels(BitmapRecord* b) {
    // The cut is a thousandth of the pixels, rounded down: 200 x 100 gives 20, so an end is the
    // first value at which the running count reaches 21. Below 1000 pixels it is 0 and the ends
    // are the outermost occupied values. The cast makes the product 64 bits wide.
    const long long t = static_cast<long long>(b->Width) * b->Height / 1000;
    ChannelTables(b, [t](const std::vector<long long>& h, uint8_t* T) {
        int lo = 0, hi = 255;
        long long s = 0;
        for (int v = 0; v < 256; ++v) { s += h[v]; if (s > t) { lo = v; break; } }
        s = 0;
        for (int v = 255; v >= 0; --v) { s += h[v]; if (s > t) { hi = v; break; } }
        // When both cuts stop at one value that dominates, the full occupied range is used; only a
        // bitmap with a single value still has equal ends.
        if (lo == hi) {
            for (int v = 255; v >= 0; --v) if (h[v]) lo = v;
            for (int v = 0; v < 256; ++v) if (h[v]) hi = v;
        }
        Stretch(lo, hi, T);
    });
}

void Equalize(BitmapRecord* b) { ChannelTables(b, EqualizeOf); }

void AutomaticContrast(BitmapRecord* b) {
    auto h = LuminanceCounts(b);
    const long long t = static_cast<long long>(b->Width) * b->Height / 1000;
    int lo = 255, hi = 0;
    long long s = 0;
    for (int v = 0; v < 256; ++v) { s += h[v]; if (s > t) { lo = v; break; } }
    s = 0;
    for (int v = 255; v >= 0; --v) { s += h[v]; if (s > t) { hi = v; break; } }
    if (lo == hi) {
        for (int v = 255; v >= 0; --v) if (h[v]) lo = v;
        for (int v = 0; v < 256; ++v) if (h[v]) hi = v;
    }
    uint8_t T[256];
    // Moves the middle of the range to 128 and then widens it. For lo = 60 and hi = 180 brightness
    // is 8 and contrast 67, which takes 60 to 2 and 180 to 255.
    ToneCurveTable(128 - (lo + hi) / 2, (lo - hi + 255) / 2, 1.0, T);
    ApplySingle(b, T);
}

void EqualizeOnLuminance(BitmapRecord* b) {
    uint8_t T[256];
    EqualizeOf(LuminanceCounts(b), T);
    const bool reduced = b->PixelType == PX_GREY && b->ColorCount >= 2 && b->ColorCount < 256;
    ApplySingle(b, T);
    // ApplySingle has put a reduced grey bitmap back on its own levels, so its count must stay as
    // it is.
    if (!reduced) SetCount256(b);
}

void Balance(BitmapRecord* b, int red, int green, int blue) {
    const bool bgr = b->PixelType == PX_BGR || b->PixelType == PX_BGRA || b->PixelType == PX_ABGR;
    // Offsets are arranged in the memory order ApplyThree expects, hence blue first for the
    // reversed layouts.
    const int offsets[3] = {bgr ? blue : red, green, bgr ? red : blue};
    uint8_t T[768];
    for (int k = 0; k < 3; ++k)
        for (int i = 0; i < 256; ++i) T[256 * k + i] = Clamp(i + offsets[k]);
    ApplyThree(b, T);
    SetCount256(b);
}

void Sepia(BitmapRecord* b, int32_t level) {
    const double f = level / 100.0;
    const uint8_t dR = static_cast<uint8_t>(static_cast<long long>(f * 64.0));
    const uint8_t dG = static_cast<uint8_t>(static_cast<long long>(f * 32.0));
    ForEachColor(b, [&](uint8_t& r, uint8_t& g, uint8_t& bl) {
        // Y is taken before the writes below, which overwrite its inputs.
        const int Y = (77 * r + 150 * g + 29 * bl) >> 8;
        r = std::min(255, Y + dR);
        g = std::min(255, Y + dG);
        bl = Y;
    });
}

void SepiaEx(BitmapRecord* b, int32_t level, const ColorRecord& C) {
    const double f = level / 100.0;
    // The tint is applied by subtracting its distance from white: a red of 155 at level 50 takes
    // (255 - 155) * 0.5 = 50 off red.
    const uint8_t dR = static_cast<uint8_t>(static_cast<long long>((255 - C.Red) * f));
    const uint8_t dG = static_cast<uint8_t>(static_cast<long long>((255 - C.Green) * f));
    const uint8_t dB = static_cast<uint8_t>(static_cast<long long>((255 - C.Blue) * f));
    ForEachColor(b, [&](uint8_t& r, uint8_t& g, uint8_t& bl) {
        int R = r, G = g, B = bl;
        // Level 100 uses the weighted luminance; other levels blend towards the plain mean. At
        // level 50, red 200 in a pixel summing to 300 becomes 100 + 50 = 150.
        if (level == 100) {
            R = G = B = (77 * R + 150 * G + 29 * B) >> 8;
        } else {
            const int s = R + G + B;
            R = static_cast<int>(R * (1.0 - f) + s * (f / 3.0));
            G = static_cast<int>(G * (1.0 - f) + s * (f / 3.0));
            B = static_cast<int>(B * (1.0 - f) + s * (f / 3.0));
        }
        r = static_cast<uint8_t>(std::max(0, R - dR));
        g = static_cast<uint8_t>(std::max(0, G - dG));
        bl = static_cast<uint8_t>(std::max(0, B - dB));
    });
}

namespace {
// Turns a hue angle into one component: a rise from m1 to m2 over 0 .. 60, m2 up to 180, a fall
// until 240, then m1. The loops wrap the angle, so callers may pass H + 120 or a negative value.
double V(double m1, double m2, double x) {
    while (x > 360) x -= 360;
    while (x < 0) x += 360;
    if (x < 60) return m1 + (m2 - m1) * x / 60;
    if (x < 180) return m2;
    if (x < 240) return m1 + (m2 - m1) * (240 - x) / 60;
    return m1;
}
}  // namespace

void AdjustHLS(BitmapRecord* b, int32_t h, int32_t l, int32_t s) {
    ForEachColor(b, [&](uint8_t& R, uint8_t& G, uint8_t& B) {
        const double r = R / 255.0, g = G / 255.0, bl = B / 255.0;
        const double max = std::max(r, std::max(g, bl)), min = std::min(r, std::min(g, bl));
        double L = (min + max) * 0.5, S = 0, H = 0;
        if (max != min) {
            const double d = max - min;
            // Since max and min differ here, neither divisor can be zero.
            S = L <= 0.5 ? d / (min + max) : d / (2.0 - max - min);
            if (r == max) H = (g - bl) / d;
            else if (g == max) H = (bl - r) / d + 2.0;
            else H = (r - g) / d + 4.0;
            H = H * 60.0;
            while (H < 0) H += 360.0;
        }
        // Hue is a percentage of the full circle, so 100 adds 360 degrees; lightness and
        // saturation are added as hundredths and clamped.
        if (h != 0) H = H + h * 3.6;
        if (l != 0) L = std::min(1.0, std::max(0.0, L + l / 100.0));
        // A grey pixel has H = 0, so raising its saturation tints it red.
        if (s != 0) S = std::min(1.0, std::max(0.0, S + s / 100.0));
        const double m2 = L <= 0.5 ? L * (1.0 + S) : L + S - L * S;
        const double m1 = 2.0 * L - m2;
        double outR = L, outG = L, outB = L;
        if (S != 0) {
            outR = V(m1, m2, H + 120);
            outG = V(m1, m2, H);
            outB = V(m1, m2, H - 120);
        }
        R = static_cast<uint8_t>(static_cast<long long>(outR * 255.0));
        G = static_cast<uint8_t>(static_cast<long long>(outG * 255.0));
        B = static_cast<uint8_t>(static_cast<long long>(outB * 255.0));
    });
}

void SwapColors(BitmapRecord* b, uint16_t mode) {
    // Entry k of a row names the old byte that moves to position k; row 1 exchanges the outer two.
    static const int order[5][3] = {{0, 2, 1}, {2, 1, 0}, {1, 2, 0}, {1, 0, 2}, {2, 0, 1}};
    const uint16_t t = b->PixelType;
    // Exchanging green and blue touches bytes 1 and 2 in red-first order but bytes 0 and 1 in
    // blue-first order, so modes 0 and 3 trade places.
    if ((t == PX_BGR || t == PX_BGRA || t == PX_ABGR) && (mode == 0 || mode == 3)) mode = mode == 0 ? 3 : 0;
    // Reset before the returns below, so it happens even for a mode that moves nothing.
    b->TransparentColorIndex = -1;
    if (mode >= 5) return;
    if (t == PX_INDEXED) {
        for (int i = 0; i < b->ColorCount; ++i) {
            const uint8_t old[3] = {b->ColorMap[i], b->ColorMap[256 + i], b->ColorMap[512 + i]};
            for (int k = 0; k < 3; ++k) b->ColorMap[256 * k + i] = old[order[mode][k]];
        }
        return;
    }
    if (b->BytesPerPixel < 3) return;
    const int first = (t == PX_ABGR || t == PX_ARGB) ? 1 : 0;
    for (int y = 0; y < b->Height; ++y)
        for (int x = 0; x < b->Width; ++x) {
            uint8_t* p = Pixel(b, x, y) + first;
            const uint8_t old[3] = {p[0], p[1], p[2]};
            for (int k = 0; k < 3; ++k) p[k] = old[order[mode][k]];
        }
}

uint32_t CountColors(const BitmapRecord* b) {
    if (b->PixelType == PX_BINARY) return 2;
    // The cast only satisfies Pixel's signature; nothing is written through m.
    BitmapRecord* m = const_cast<BitmapRecord*>(b);
    if (b->BytesPerPixel == 1) {
        std::vector<uint32_t> counter(256, 0);
        for (int y = 0; y < b->Height; ++y)
            for (int x = 0; x < b->Width; ++x) counter[Pixel(m, x, y)[0]]++;
        if (b->PixelType == PX_INDEXED) {
            const int n = std::min(b->ColorCount, 256);
            const uint8_t* cm = b->ColorMap;
            // Entries of equal colour are merged into the lowest index. If 2 and 5 match with
            // counts 3 and 4, counter[2] becomes 7 and counter[5] 0, so they count as one colour
            // and 5 is not merged again.
            for (int i = 0; i <= n - 2; ++i)
                for (int j = i + 1; j <= n - 1; ++j)
                    if (counter[j] != 0 && cm[j] == cm[i] && cm[256 + j] == cm[256 + i] && cm[512 + j] == cm[512 + i]) {
                        counter[i] += counter[j];
                        counter[j] = 0;
                    }
        }
        // Descending order puts the used colours first, so the loop can stop at the first zero.
        std::sort(counter.begin(), counter.end(), std::greater<uint32_t>());
        uint32_t n = 0;
        while (n < 256 && counter[n] != 0) ++n;
        return n;
    }
    const int first = (b->PixelType == PX_ABGR || b->PixelType == PX_ARGB) ? 1 : 0;
    std::set<uint32_t> keys;
    for (int y = 0; y < b->Height; ++y)
        for (int x = 0; x < b->Width; ++x) {
            const uint8_t* p = Pixel(m, x, y) + first;
            // Alpha is left out, so pixels that differ only there count once. Byte order does not
            // affect how many keys are distinct.
            keys.insert(p[0] << 16 | p[1] << 8 | p[2]);
        }
    return static_cast<uint32_t>(keys.size());
}

}  // namespace toneref
