// SPDX-License-Identifier: MIT
// Hue, lightness and saturation, sepia and tinted sepia: colour operations on
// true-colour bitmaps that work on the caller's BitmapRecord (or a clone of it)
// pixel by pixel, in double precision where the colour model needs it, in
// row bands over the pool. HLS also has an AVX2 form that converts four pixels
// at once with the same IEEE operations (see HlsRowAvx2).
#include <cmath>
#include <cstring>

#include "common/parallel.h"
#include "common/records.h"
#include "common/simd.h"
#include "core/clone_frame.h"
#include "tone/tone.h"
#include "zel.h"
#include "zelbase.h"

#if ZEL_HAVE_AVX2_DISPATCH
#include <immintrin.h>
#endif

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

// Where a pixel's red, green and blue bytes are.
struct Positions {
    int bpp, r, g, b;
};

// The clone frame (core/clone_frame.h) on the colour types, handing every row
// of the target to rows(row, width, positions). The bit 1024 beside the colour
// types is kept as these operations always had it (a record with it is not
// usable and is refused first).
template <typename Rows>
uint16_t RunColorRows(BitmapRecord* src, BitmapRecord** dst, int64_t bandBytes, Rows rows) {
    const uint16_t colorTypes = PX_RGB | PX_RGBA | PX_BGR | PX_ABGR | PX_BGRA | PX_ARGB | 1024;
    return RunCloneFrame(src, dst, colorTypes, bandBytes, [&rows](uint8_t* row, const BitmapRecord& target) {
        Positions at;
        ColorPositions(target.PixelType, &at.r, &at.g, &at.b);
        at.bpp = target.BytesPerPixel;
        rows(row, target.Width, at);
    });
}

// Row loops over pixels with change(red, green, blue) -> the new red, green,
// blue, compiled for each layout so that the byte positions are constants. The
// change runs on values and a local copy of itself, so the stores into the
// pixels cannot make the compiler reload its parameters.
struct Rgb {
    uint8_t r, g, b;
};
template <int bpp, int R, int G, int B, typename Change>
inline void EachPixel(uint8_t* p, int32_t width, Change change) {
    for (int32_t x = 0; x < width; ++x, p += bpp) {
        const Rgb v = change(p[R], p[G], p[B]);
        p[R] = v.r, p[G] = v.g, p[B] = v.b;
    }
}
template <typename Change>
void EachPixel(uint8_t* p, int32_t width, const Positions& at, const Change& change) {
    if (at.bpp == 3 && at.r == 0) return EachPixel<3, 0, 1, 2>(p, width, change);
    if (at.bpp == 3 && at.r == 2) return EachPixel<3, 2, 1, 0>(p, width, change);
    if (at.bpp == 4 && at.r == 0) return EachPixel<4, 0, 1, 2>(p, width, change);
    if (at.bpp == 4 && at.r == 2) return EachPixel<4, 2, 1, 0>(p, width, change);
    if (at.bpp == 4 && at.r == 3) return EachPixel<4, 3, 2, 1>(p, width, change);
    if (at.bpp == 4 && at.r == 1) return EachPixel<4, 1, 2, 3>(p, width, change);
    for (int32_t x = 0; x < width; ++x, p += at.bpp) {
        const Rgb v = change(p[at.r], p[at.g], p[at.b]);
        p[at.r] = v.r, p[at.g] = v.g, p[at.b] = v.b;
    }
}

// channel / 255.0 for every byte value (the same division, done once).
const double* UnitValues() {
    static const struct Table {
        double v[256];
        Table() {
            for (int i = 0; i < 256; ++i) v[i] = i / 255.0;
        }
    } table;
    return table.v;
}

struct HlsParams {
    int32_t hue, lightness, saturation;
    double hueStep, lightnessStep, saturationStep;
};

// One pixel, literally: the baseline, the row tails and the lanes the vector
// form leaves to it.
inline void HlsPixel(uint8_t& red, uint8_t& green, uint8_t& blue, const HlsParams& k, const double* unit) {
    double H, L, S;
    RgbToHls(unit[red], unit[green], unit[blue], &H, &L, &S);
    if (k.hue != 0) H = H + k.hueStep;
    if (k.lightness != 0) {
        L = L + k.lightnessStep;
        L = L < 0.0 ? 0.0 : L > 1.0 ? 1.0 : L;
    }
    if (k.saturation != 0) {
        S = S + k.saturationStep;
        S = S < 0.0 ? 0.0 : S > 1.0 ? 1.0 : S;
    }
    double r, g, b;
    HlsToRgb(H, L, S, &r, &g, &b);
    red = LowByte(TruncateToInt64(r * 255.0));
    green = LowByte(TruncateToInt64(g * 255.0));
    blue = LowByte(TruncateToInt64(b * 255.0));
}

void HlsRowBase(uint8_t* p, int32_t width, const Positions& at, const HlsParams& k) {
    const double* unit = UnitValues();
    auto change = [&k, unit](uint8_t r, uint8_t g, uint8_t b) {
        HlsPixel(r, g, b, k, unit);
        return Rgb{r, g, b};
    };
    EachPixel(p, width, at, change);
}

#if ZEL_HAVE_AVX2_DISPATCH
// The vector form of HlsPixel, four pixels in the lanes of __m256d. Every
// value is computed with the same IEEE double operations in the same order as
// the scalar code; its branches become compares and blends (both sides are
// computed, the taken one is kept), and divisors of lanes whose side is not
// taken are replaced by 1 so that no lane divides by zero.
struct Vec {
    ZEL_TARGET_AVX2 static inline __m256d Pick(__m256d mask, __m256d yes, __m256d no) {
        return _mm256_blendv_pd(no, yes, mask);
    }
};

// The hue-to-value function. Its wrapping into 0 .. 360 is the literal loop
// run twice each way (x > 360: subtract 360; then x < 0: add 360), which
// covers every x from -720 to 1080, that is every hue change of at most one
// full turn either way; the lanes outside leave *outside set and are done by
// the scalar HueValue (whose fmod gives the loop's result).
ZEL_TARGET_AVX2 static inline __m256d HueValue4(__m256d m1, __m256d m2, __m256d x, bool* outside) {
    const __m256d turn = _mm256_set1_pd(360.0), zero = _mm256_setzero_pd();
    for (int i = 0; i < 2; ++i) x = Vec::Pick(_mm256_cmp_pd(x, turn, _CMP_GT_OQ), _mm256_sub_pd(x, turn), x);
    for (int i = 0; i < 2; ++i) x = Vec::Pick(_mm256_cmp_pd(x, zero, _CMP_LT_OQ), _mm256_add_pd(x, turn), x);
    const __m256d bad = _mm256_or_pd(_mm256_cmp_pd(x, turn, _CMP_GT_OQ), _mm256_cmp_pd(x, zero, _CMP_LT_OQ));
    if (_mm256_movemask_pd(bad) != 0) *outside = true;
    const __m256d lt60 = _mm256_cmp_pd(x, _mm256_set1_pd(60.0), _CMP_LT_OQ);
    const __m256d lt180 = _mm256_cmp_pd(x, _mm256_set1_pd(180.0), _CMP_LT_OQ);
    const __m256d lt240 = _mm256_cmp_pd(x, _mm256_set1_pd(240.0), _CMP_LT_OQ);
    // x < 60: m1 + (m2 - m1) * x / 60; 180 <= x < 240: the same with 240 - x.
    const __m256d t = Vec::Pick(lt60, x, _mm256_sub_pd(_mm256_set1_pd(240.0), x));
    const __m256d ramp =
        _mm256_add_pd(m1, _mm256_div_pd(_mm256_mul_pd(_mm256_sub_pd(m2, m1), t), _mm256_set1_pd(60.0)));
    return Vec::Pick(lt60, ramp, Vec::Pick(lt180, m2, Vec::Pick(lt240, ramp, m1)));
}

ZEL_TARGET_AVX2 static inline __m256d Clamp01(__m256d v) {
    const __m256d zero = _mm256_setzero_pd(), one = _mm256_set1_pd(1.0);
    return Vec::Pick(_mm256_cmp_pd(v, zero, _CMP_LT_OQ), zero, Vec::Pick(_mm256_cmp_pd(v, one, _CMP_GT_OQ), one, v));
}

ZEL_TARGET_AVX2 static void HlsRowAvx2(uint8_t* row, int32_t width, const Positions& at, const HlsParams& k) {
    const double* unit = UnitValues();
    const int bpp = at.bpp;
    const __m256d zero = _mm256_setzero_pd(), one = _mm256_set1_pd(1.0), half = _mm256_set1_pd(0.5);
    const __m256d two = _mm256_set1_pd(2.0);
    int32_t x = 0;
    for (; x + 4 <= width; x += 4) {
        uint8_t* p = row + static_cast<size_t>(x) * bpp;
        uint8_t* q[4] = {p, p + bpp, p + 2 * bpp, p + 3 * bpp};
        const __m256d r = _mm256_set_pd(unit[q[3][at.r]], unit[q[2][at.r]], unit[q[1][at.r]], unit[q[0][at.r]]);
        const __m256d g = _mm256_set_pd(unit[q[3][at.g]], unit[q[2][at.g]], unit[q[1][at.g]], unit[q[0][at.g]]);
        const __m256d b = _mm256_set_pd(unit[q[3][at.b]], unit[q[2][at.b]], unit[q[1][at.b]], unit[q[0][at.b]]);

        // RgbToHls
        const __m256d max = _mm256_max_pd(_mm256_max_pd(r, g), b);
        const __m256d min = _mm256_min_pd(_mm256_min_pd(r, g), b);
        __m256d L = _mm256_mul_pd(_mm256_add_pd(min, max), half);
        const __m256d grey = _mm256_cmp_pd(max, min, _CMP_EQ_OQ);
        const __m256d d = Vec::Pick(grey, one, _mm256_sub_pd(max, min));
        const __m256d low = _mm256_cmp_pd(L, half, _CMP_LE_OQ);
        const __m256d den =
            Vec::Pick(grey, one, Vec::Pick(low, _mm256_add_pd(min, max), _mm256_sub_pd(_mm256_sub_pd(two, max), min)));
        __m256d S = Vec::Pick(grey, zero, _mm256_div_pd(d, den));
        const __m256d rMax = _mm256_cmp_pd(r, max, _CMP_EQ_OQ);
        const __m256d gMax = _mm256_cmp_pd(g, max, _CMP_EQ_OQ);
        const __m256d num =
            Vec::Pick(rMax, _mm256_sub_pd(g, b), Vec::Pick(gMax, _mm256_sub_pd(b, r), _mm256_sub_pd(r, g)));
        const __m256d quotient = _mm256_div_pd(num, d);
        __m256d H = Vec::Pick(rMax, quotient, _mm256_add_pd(quotient, Vec::Pick(gMax, two, _mm256_set1_pd(4.0))));
        H = _mm256_mul_pd(H, _mm256_set1_pd(60.0));
        // while (H < 0) H += 360: H is at least -60 here, so once.
        H = Vec::Pick(_mm256_cmp_pd(H, zero, _CMP_LT_OQ), _mm256_add_pd(H, _mm256_set1_pd(360.0)), H);
        H = Vec::Pick(grey, zero, H);

        if (k.hue != 0) H = _mm256_add_pd(H, _mm256_set1_pd(k.hueStep));
        if (k.lightness != 0) L = Clamp01(_mm256_add_pd(L, _mm256_set1_pd(k.lightnessStep)));
        if (k.saturation != 0) S = Clamp01(_mm256_add_pd(S, _mm256_set1_pd(k.saturationStep)));

        // HlsToRgb
        const __m256d low2 = _mm256_cmp_pd(L, half, _CMP_LE_OQ);
        const __m256d m2 = Vec::Pick(low2, _mm256_mul_pd(L, _mm256_add_pd(one, S)),
                                     _mm256_sub_pd(_mm256_add_pd(L, S), _mm256_mul_pd(L, S)));
        const __m256d m1 = _mm256_sub_pd(_mm256_mul_pd(two, L), m2);
        const __m256d flat = _mm256_cmp_pd(S, zero, _CMP_EQ_OQ);
        bool outside = false;
        __m256d rv = HueValue4(m1, m2, _mm256_add_pd(H, _mm256_set1_pd(120.0)), &outside);
        __m256d gv = HueValue4(m1, m2, H, &outside);
        __m256d bv = HueValue4(m1, m2, _mm256_sub_pd(H, _mm256_set1_pd(120.0)), &outside);
        if (outside) {
            // A hue change of more than a turn: these four pixels the
            // scalar way.
            for (int i = 0; i < 4; ++i) HlsPixel(q[i][at.r], q[i][at.g], q[i][at.b], k, unit);
            continue;
        }
        rv = Vec::Pick(flat, L, rv);
        gv = Vec::Pick(flat, L, gv);
        bv = Vec::Pick(flat, L, bv);

        // truncate(value * 255): the values lie in 0 .. 1, so a 32-bit
        // truncation gives the same integer.
        const __m256d scale = _mm256_set1_pd(255.0);
        alignas(16) int32_t R[4], G[4], B[4];
        _mm_store_si128(reinterpret_cast<__m128i*>(R), _mm256_cvttpd_epi32(_mm256_mul_pd(rv, scale)));
        _mm_store_si128(reinterpret_cast<__m128i*>(G), _mm256_cvttpd_epi32(_mm256_mul_pd(gv, scale)));
        _mm_store_si128(reinterpret_cast<__m128i*>(B), _mm256_cvttpd_epi32(_mm256_mul_pd(bv, scale)));
        for (int i = 0; i < 4; ++i) {
            q[i][at.r] = static_cast<uint8_t>(R[i]);
            q[i][at.g] = static_cast<uint8_t>(G[i]);
            q[i][at.b] = static_cast<uint8_t>(B[i]);
        }
    }
    if (x < width) HlsRowBase(row + static_cast<size_t>(x) * bpp, width - x, at, k);
}
#endif

void HlsRow(uint8_t* row, int32_t width, const Positions& at, const HlsParams& k) {
#if ZEL_HAVE_AVX2_DISPATCH
    if (ActiveSimd() != Simd::kBaseline) return HlsRowAvx2(row, width, at, k);
#endif
    HlsRowBase(row, width, at, k);
}

// The two sepias' per-pixel rules, for the scalar loops and, on integer
// lanes, for the vector form below.
struct SepiaParams {
    int dR, dG;
};
struct SepiaExParams {
    bool luminance;
    int64_t dR, dG, dB;
    double keep, share;
    const double* kept;    // x * keep for x = 0 .. 255
    const double* shared;  // t * share for t = 0 .. 765
};

inline Rgb SepiaPixel(int red, int green, int blue, const SepiaParams& k) {
    const int Y = (77 * red + 150 * green + 29 * blue) >> 8;
    return Rgb{static_cast<uint8_t>(Y + k.dR < 255 ? Y + k.dR : 255), static_cast<uint8_t>(Y + k.dG < 255 ? Y + k.dG : 255),
               static_cast<uint8_t>(Y)};
}

inline Rgb SepiaExPixel(int red, int green, int blue, const SepiaExParams& k) {
    int64_t r, g, b;
    if (k.luminance) {
        r = g = b = (77 * red + 150 * green + 29 * blue) >> 8;
    } else {
        const double s = k.shared[red + green + blue];
        r = TruncateToInt64(k.kept[red] + s);
        g = TruncateToInt64(k.kept[green] + s);
        b = TruncateToInt64(k.kept[blue] + s);
    }
    return Rgb{LowByte(r - k.dR > 0 ? r - k.dR : 0), LowByte(g - k.dG > 0 ? g - k.dG : 0),
               LowByte(b - k.dB > 0 ? b - k.dB : 0)};
}

#if ZEL_HAVE_AVX2_DISPATCH
// Eight pixels of three or four bytes at a time: byte shuffles take the red,
// green and blue bytes of four pixels from each 16-byte half into 32-bit
// lanes, the rule runs on the lanes, and shuffles put the results back over
// the bytes they came from (alpha is stored as it was read; no byte past the
// eighth pixel is written).
struct Shuffles {
    __m256i take[3];   // channel c of pixel i into byte 0 of lane i
    __m256i put[3];    // byte 0 of lane i back to channel c of pixel i
    __m256i keep;      // bytes that are not red, green or blue: all ones
    int step;          // bytes from the first half to the second
};

ZEL_TARGET_AVX2 static Shuffles MakeShuffles(const Positions& at) {
    alignas(32) int8_t take[3][32], put[3][32], keep[32];
    const int pos[3] = {at.r, at.g, at.b};
    std::memset(keep, -1, sizeof keep);
    for (int c = 0; c < 3; ++c)
        for (int half = 0; half < 2; ++half)
            for (int j = 0; j < 16; ++j) {
                take[c][16 * half + j] = -128;
                put[c][16 * half + j] = -128;
            }
    for (int c = 0; c < 3; ++c)
        for (int half = 0; half < 2; ++half)
            for (int i = 0; i < 4; ++i) {
                const int byte = i * at.bpp + pos[c];
                take[c][16 * half + 4 * i] = static_cast<int8_t>(byte);
                put[c][16 * half + byte] = static_cast<int8_t>(4 * i);
                keep[16 * half + byte] = 0;
            }
    Shuffles s;
    for (int c = 0; c < 3; ++c) {
        s.take[c] = _mm256_load_si256(reinterpret_cast<const __m256i*>(take[c]));
        s.put[c] = _mm256_load_si256(reinterpret_cast<const __m256i*>(put[c]));
    }
    s.keep = _mm256_load_si256(reinterpret_cast<const __m256i*>(keep));
    s.step = 4 * at.bpp;
    return s;
}

// rule(R, G, B, &r, &g, &b) on eight 32-bit lanes holding 0 .. 255, giving
// the new bytes as the low eight bits of the same lanes.
template <typename Rule>
ZEL_TARGET_AVX2 ZEL_INLINE void EachEightPixels(uint8_t* row, int32_t width, const Positions& at, const Rule& rule,
                                                int32_t* done) {
    const Shuffles s = MakeShuffles(at);
    // A pass reads 4 * bpp + 16 bytes; the last bytes of the row stay for the
    // scalar loop, so nothing past the row's pixels is read or written.
    int32_t x = 0;
    for (; (static_cast<int64_t>(x) + 8) * at.bpp + (16 - 4 * at.bpp) <= int64_t{width} * at.bpp; x += 8) {
        uint8_t* p = row + static_cast<size_t>(x) * at.bpp;
        const __m256i v = _mm256_inserti128_si256(
            _mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p))),
            _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + s.step)), 1);
        const __m256i R = _mm256_shuffle_epi8(v, s.take[0]);
        const __m256i G = _mm256_shuffle_epi8(v, s.take[1]);
        const __m256i B = _mm256_shuffle_epi8(v, s.take[2]);
        __m256i r, g, b;
        rule(R, G, B, &r, &g, &b);
        const __m256i out = _mm256_or_si256(
            _mm256_and_si256(v, s.keep),
            _mm256_or_si256(_mm256_shuffle_epi8(r, s.put[0]),
                            _mm256_or_si256(_mm256_shuffle_epi8(g, s.put[1]), _mm256_shuffle_epi8(b, s.put[2]))));
        // The first half first: for three-byte pixels the halves overlap by
        // four bytes, which the second store writes with their new values.
        _mm_storeu_si128(reinterpret_cast<__m128i*>(p), _mm256_castsi256_si128(out));
        const __m128i second = _mm256_extracti128_si256(out, 1);
        if (at.bpp == 4) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(p + s.step), second);
        } else {
            // Only the twelve bytes of its four pixels: a store reaching into
            // the bytes the next pass loads would stall that load.
            _mm_storel_epi64(reinterpret_cast<__m128i*>(p + s.step), second);
            const int32_t last = _mm_extract_epi32(second, 2);
            std::memcpy(p + s.step + 8, &last, 4);
        }
    }
    *done = x;
}

// (77 R + 150 G + 29 B) >> 8 on lanes of 0 .. 255: the sum stays below 2^16,
// so 16-bit products give it exactly.
ZEL_TARGET_AVX2 ZEL_INLINE __m256i Luminance8(__m256i R, __m256i G, __m256i B) {
    const __m256i sum = _mm256_add_epi16(
        _mm256_add_epi16(_mm256_mullo_epi16(R, _mm256_set1_epi32(77)), _mm256_mullo_epi16(G, _mm256_set1_epi32(150))),
        _mm256_mullo_epi16(B, _mm256_set1_epi32(29)));
    return _mm256_srli_epi32(sum, 8);
}

ZEL_TARGET_AVX2 static void SepiaRowAvx2(uint8_t* row, int32_t width, const Positions& at, const SepiaParams& k) {
    const __m256i dR = _mm256_set1_epi32(k.dR), dG = _mm256_set1_epi32(k.dG), top = _mm256_set1_epi32(255);
    int32_t done = 0;
    EachEightPixels(
        row, width, at,
        [&](__m256i R, __m256i G, __m256i B, __m256i* r, __m256i* g, __m256i* b) ZEL_TARGET_AVX2 {
            const __m256i Y = Luminance8(R, G, B);
            *r = _mm256_min_epi32(_mm256_add_epi32(Y, dR), top);
            *g = _mm256_min_epi32(_mm256_add_epi32(Y, dG), top);
            *b = Y;
        },
        &done);
    auto change = [&k](int r, int g, int b) { return SepiaPixel(r, g, b, k); };
    EachPixel(row + static_cast<size_t>(done) * at.bpp, width - done, at, change);
}

// Four lanes of x * keep + shared, truncated, with shared = s * share: the
// same products (those of the tables) and the same sum. Only used when every
// value fits in 32 bits.
ZEL_TARGET_AVX2 ZEL_INLINE __m128i Blend4(__m128i x, __m256d keep, __m256d shared) {
    return _mm256_cvttpd_epi32(_mm256_add_pd(_mm256_mul_pd(_mm256_cvtepi32_pd(x), keep), shared));
}

ZEL_TARGET_AVX2 static void SepiaExRowAvx2(uint8_t* row, int32_t width, const Positions& at, const SepiaExParams& k) {
    const __m256i dR = _mm256_set1_epi32(static_cast<int32_t>(k.dR)), dG = _mm256_set1_epi32(static_cast<int32_t>(k.dG)),
                  dB = _mm256_set1_epi32(static_cast<int32_t>(k.dB)), zero = _mm256_setzero_si256();
    const __m256d keep = _mm256_set1_pd(k.keep), share = _mm256_set1_pd(k.share);
    auto blend = [&](__m256i x, __m256d sharedLo, __m256d sharedHi) ZEL_TARGET_AVX2 {
        const __m128i lo = Blend4(_mm256_castsi256_si128(x), keep, sharedLo);
        const __m128i hi = Blend4(_mm256_extracti128_si256(x, 1), keep, sharedHi);
        return _mm256_inserti128_si256(_mm256_castsi128_si256(lo), hi, 1);
    };
    // max(0, v - d); the shuffle that stores it takes its low eight bits.
    auto finish = [&](__m256i v, __m256i d) ZEL_TARGET_AVX2 { return _mm256_max_epi32(_mm256_sub_epi32(v, d), zero); };
    int32_t done = 0;
    EachEightPixels(
        row, width, at,
        [&](__m256i R, __m256i G, __m256i B, __m256i* r, __m256i* g, __m256i* b) ZEL_TARGET_AVX2 {
            __m256i nr, ng, nb;
            if (k.luminance) {
                nr = ng = nb = Luminance8(R, G, B);
            } else {
                const __m256i s = _mm256_add_epi32(_mm256_add_epi32(R, G), B);
                const __m256d sLo = _mm256_mul_pd(_mm256_cvtepi32_pd(_mm256_castsi256_si128(s)), share);
                const __m256d sHi = _mm256_mul_pd(_mm256_cvtepi32_pd(_mm256_extracti128_si256(s, 1)), share);
                nr = blend(R, sLo, sHi);
                ng = blend(G, sLo, sHi);
                nb = blend(B, sLo, sHi);
            }
            *r = finish(nr, dR);
            *g = finish(ng, dG);
            *b = finish(nb, dB);
        },
        &done);
    auto change = [&k](int r, int g, int b) { return SepiaExPixel(r, g, b, k); };
    EachPixel(row + static_cast<size_t>(done) * at.bpp, width - done, at, change);
}
#endif

void SepiaRow(uint8_t* row, int32_t width, const Positions& at, const SepiaParams& k) {
#if ZEL_HAVE_AVX2_DISPATCH
    if (ActiveSimd() != Simd::kBaseline) return SepiaRowAvx2(row, width, at, k);
#endif
    auto change = [&k](int r, int g, int b) { return SepiaPixel(r, g, b, k); };
    EachPixel(row, width, at, change);
}

void SepiaExRow(uint8_t* row, int32_t width, const Positions& at, const SepiaExParams& k, bool lanesFit) {
#if ZEL_HAVE_AVX2_DISPATCH
    if (lanesFit && ActiveSimd() != Simd::kBaseline) return SepiaExRowAvx2(row, width, at, k);
#else
    (void)lanesFit;
#endif
    auto change = [&k](int r, int g, int b) { return SepiaExPixel(r, g, b, k); };
    EachPixel(row, width, at, change);
}

// A band's minimum size: that of a table look-up pass (kMinBandBytes), scaled
// by the cost of a byte measured with bench_hls_sepia at one thread on
// 4096 x 4096 RGB: HLS 6.6 ns, tinted sepia 1.0 ns, sepia 0.36 ns, against
// 0.55 ns for a lookup table (bench_lookup).
constexpr int64_t kHlsBandBytes = kMinBandBytes / 8;
constexpr int64_t kSepiaExBandBytes = kMinBandBytes / 2;
constexpr int64_t kSepiaBandBytes = kMinBandBytes;

}  // namespace
}  // namespace zel

extern "C" ZEL_API uint16_t zelSepia(BitmapRecord* src, BitmapRecord** dst, int32_t level) {
    const double f = level / 100.0;
    const zel::SepiaParams k{static_cast<uint8_t>(zel::TruncateToInt64(f * 64.0)),
                             static_cast<uint8_t>(zel::TruncateToInt64(f * 32.0))};
    return zel::RunColorRows(src, dst, zel::kSepiaBandBytes, [&k](uint8_t* row, int32_t width, const zel::Positions& at) {
        zel::SepiaRow(row, width, at, k);
    });
}

extern "C" ZEL_API uint16_t zelSepiaEx(BitmapRecord* src, BitmapRecord** dst, int32_t level, const ColorRecord* tint) {
    // A missing tint is a malformed argument.
    if (tint == nullptr) return ZEL_ERR_UNUSABLE;
    const double f = level / 100.0;
    const double keep = 1.0 - f;
    const double share = f / 3.0;
    // x * keep for every channel value and s * share for every sum of three:
    // the same products, made once.
    double kept[256], shared[766];
    for (int x = 0; x < 256; ++x) kept[x] = x * keep;
    for (int t = 0; t < 766; ++t) shared[t] = t * share;
    const zel::SepiaExParams k{level == 100,
                               static_cast<uint8_t>(zel::TruncateToInt64((255 - static_cast<int>(tint->Red)) * f)),
                               static_cast<uint8_t>(zel::TruncateToInt64((255 - static_cast<int>(tint->Green)) * f)),
                               static_cast<uint8_t>(zel::TruncateToInt64((255 - static_cast<int>(tint->Blue)) * f)),
                               keep,
                               share,
                               kept,
                               shared};
    // The vector form truncates in 32 bits: only when every blend fits (any
    // level from -100000 to 100000 does).
    const bool lanesFit = std::fabs(keep) * 255.0 + std::fabs(share) * 765.0 < 2.0e9;
    return zel::RunColorRows(src, dst, zel::kSepiaExBandBytes,
                             [&k, lanesFit](uint8_t* row, int32_t width, const zel::Positions& at) {
                                 zel::SepiaExRow(row, width, at, k, lanesFit);
                             });
}

extern "C" ZEL_API uint16_t zelAdjustHLS(BitmapRecord* src, BitmapRecord** dst, int32_t hue, int32_t lightness,
                                         int32_t saturation) {
    const zel::HlsParams k{hue, lightness, saturation, hue * 3.6, lightness / 100.0, saturation / 100.0};
    return zel::RunColorRows(src, dst, zel::kHlsBandBytes,
                             [&k](uint8_t* row, int32_t width, const zel::Positions& at) { zel::HlsRow(row, width, at, k); });
}
