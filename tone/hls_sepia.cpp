// Hue, lightness and saturation, sepia and tinted sepia: colour operations on
// true-colour bitmaps that work on the caller's BitmapRecord (or a clone of it)
// pixel by pixel, in double precision where the colour model needs it.
#include <cmath>

#include "core/records.h"
#include "tone/tone.h"
#include "zel.h"
#include "zelbase.h"

namespace zel {
namespace {

void ColorPositions(uint16_t pixelType, int* red, int* green, int* blue) {
    switch (pixelType) {
        case PX_BGR:
        case PX_BGRA: *red = 2, *green = 1, *blue = 0; break;
        case PX_ABGR: *red = 3, *green = 2, *blue = 1; break;
        case PX_ARGB: *red = 1, *green = 2, *blue = 3; break;
        default: *red = 0, *green = 1, *blue = 2; break;
    }
}

void RgbToHls(double r, double g, double b, double* H, double* L, double* S) {
    const double max = r > g ? (r > b ? r : b) : (g > b ? g : b);
    const double min = r < g ? (r < b ? r : b) : (g < b ? g : b);
    *L = (min + max) * 0.5;
    if (max == min) {
        *S = 0.0;
        *H = 0.0;
        return;
    }
    const double d = max - min;
    *S = *L <= 0.5 ? d / (min + max) : d / (2.0 - max - min);
    double h;
    if (r == max)
        h = (g - b) / d;
    else if (g == max)
        h = (b - r) / d + 2.0;
    else
        h = (r - g) / d + 4.0;
    h = h * 60.0;
    while (h < 0) h += 360.0;
    *H = h;
}

// The hue-to-value function. Its wrapping into 0 .. 360 is done with fmod,
// which gives exactly the value of subtracting or adding 360 one step at a
// time (every step but the last adding one is exact) without a loop whose
// length grows with the hue change.
double HueValue(double m1, double m2, double x) {
    if (x > 360.0) {
        x = std::fmod(x, 360.0);
        if (x == 0.0) x = 360.0;  // the loop stops at 360, not at 0
    } else if (x < 0.0) {
        x = std::fmod(x, 360.0);
        x = x < 0.0 ? x + 360.0 : 0.0;
    }
    if (x < 60.0) return m1 + (m2 - m1) * x / 60.0;
    if (x < 180.0) return m2;
    if (x < 240.0) return m1 + (m2 - m1) * (240.0 - x) / 60.0;
    return m1;
}

void HlsToRgb(double H, double L, double S, double* r, double* g, double* b) {
    const double m2 = L <= 0.5 ? L * (1.0 + S) : L + S - L * S;
    const double m1 = 2.0 * L - m2;
    if (S == 0.0) {
        *r = *g = *b = L;
        return;
    }
    *r = HueValue(m1, m2, H + 120.0);
    *g = HueValue(m1, m2, H);
    *b = HueValue(m1, m2, H - 120.0);
}

// Stores truncate(value) into a byte, keeping its low eight bits.
inline uint8_t LowByte(int64_t v) { return static_cast<uint8_t>(v); }

// The clone frame: checks the source, works on it or on a clone stored through
// dst, and hands every pixel's red, green and blue bytes to change.
template <typename Change>
uint16_t RunCloneFrame(BitmapRecord* src, BitmapRecord** dst, Change change) {
    // A record that cannot be read safely is refused like any unusable source.
    if (!RecordIsUsable(src)) return ZEL_ERR_UNUSABLE;
    const uint16_t colorTypes = PX_RGB | PX_RGBA | PX_BGR | PX_ABGR | PX_BGRA | PX_ARGB | 1024;
    if (src->BitsPerComponent > 8 || (src->PixelType & colorTypes) == 0) return ZEL_ERR_UNUSABLE;
    BitmapRecord* target = src;
    if (dst != nullptr) {
        target = zelCloneBitmap(src);
        *dst = target;
        if (target == nullptr) return ZEL_ERR_MEMORY;
    }
    int r, g, b;
    ColorPositions(target->PixelType, &r, &g, &b);
    const int bpp = target->BytesPerPixel;
    for (int32_t y = 0; y < target->Height; ++y) {
        uint8_t* p = target->Data + static_cast<size_t>(y) * target->BytesPerLine;
        for (int32_t x = 0; x < target->Width; ++x, p += bpp) change(p[r], p[g], p[b]);
    }
    return ZEL_OK;
}

}  // namespace
}  // namespace zel

extern "C" ZEL_API uint16_t zelSepia(BitmapRecord* src, BitmapRecord** dst, int32_t level) {
    const double f = level / 100.0;
    const int dR = static_cast<uint8_t>(zel::TruncateToInt64(f * 64.0));
    const int dG = static_cast<uint8_t>(zel::TruncateToInt64(f * 32.0));
    return zel::RunCloneFrame(src, dst, [dR, dG](uint8_t& red, uint8_t& green, uint8_t& blue) {
        const int Y = (77 * red + 150 * green + 29 * blue) >> 8;
        red = static_cast<uint8_t>(Y + dR < 255 ? Y + dR : 255);
        green = static_cast<uint8_t>(Y + dG < 255 ? Y + dG : 255);
        blue = static_cast<uint8_t>(Y);
    });
}

extern "C" ZEL_API uint16_t zelSepiaEx(BitmapRecord* src, BitmapRecord** dst, int32_t level, const ColorRecord* tint) {
    // A missing tint is a malformed argument.
    if (tint == nullptr) return ZEL_ERR_UNUSABLE;
    const double f = level / 100.0;
    const int64_t dR = static_cast<uint8_t>(zel::TruncateToInt64((255 - static_cast<int>(tint->Red)) * f));
    const int64_t dG = static_cast<uint8_t>(zel::TruncateToInt64((255 - static_cast<int>(tint->Green)) * f));
    const int64_t dB = static_cast<uint8_t>(zel::TruncateToInt64((255 - static_cast<int>(tint->Blue)) * f));
    const bool luminance = level == 100;
    const double keep = 1.0 - f;
    const double share = f / 3.0;
    return zel::RunCloneFrame(src, dst, [&](uint8_t& red, uint8_t& green, uint8_t& blue) {
        int64_t r, g, b;
        if (luminance) {
            r = g = b = (77 * red + 150 * green + 29 * blue) >> 8;
        } else {
            const int s = red + green + blue;
            r = zel::TruncateToInt64(red * keep + s * share);
            g = zel::TruncateToInt64(green * keep + s * share);
            b = zel::TruncateToInt64(blue * keep + s * share);
        }
        red = zel::LowByte(r - dR > 0 ? r - dR : 0);
        green = zel::LowByte(g - dG > 0 ? g - dG : 0);
        blue = zel::LowByte(b - dB > 0 ? b - dB : 0);
    });
}

extern "C" ZEL_API uint16_t zelAdjustHLS(BitmapRecord* src, BitmapRecord** dst, int32_t hue, int32_t lightness,
                                         int32_t saturation) {
    const double hueStep = hue * 3.6;
    const double lightnessStep = lightness / 100.0;
    const double saturationStep = saturation / 100.0;
    return zel::RunCloneFrame(src, dst, [&](uint8_t& red, uint8_t& green, uint8_t& blue) {
        double H, L, S;
        zel::RgbToHls(red / 255.0, green / 255.0, blue / 255.0, &H, &L, &S);
        if (hue != 0) H = H + hueStep;
        if (lightness != 0) {
            L = L + lightnessStep;
            L = L < 0.0 ? 0.0 : L > 1.0 ? 1.0 : L;
        }
        if (saturation != 0) {
            S = S + saturationStep;
            S = S < 0.0 ? 0.0 : S > 1.0 ? 1.0 : S;
        }
        double r, g, b;
        zel::HlsToRgb(H, L, S, &r, &g, &b);
        red = zel::LowByte(zel::TruncateToInt64(r * 255.0));
        green = zel::LowByte(zel::TruncateToInt64(g * 255.0));
        blue = zel::LowByte(zel::TruncateToInt64(b * 255.0));
    });
}
