// SPDX-License-Identifier: MIT
// Tone curves: brightness, contrast, gamma, logarithmic correction and the
// combined adjustment. Each builds one 256-entry table and runs the
// single-table engine inside the operation frame.
#include <cmath>

#include "core/engines.h"
#include "core/frame.h"
#include "tone/tone.h"
#include "zel.h"

namespace zel {

uint8_t ContrastValue(int64_t value, int32_t contrast) {
    // Differences and doubled contrast are formed in 64 bits, so every 32-bit
    // contrast gives its exact value instead of a wrapped one.
    const int64_t k = contrast;
    int64_t t;
    if (k > 0)
        t = TruncateToInt64(static_cast<double>(value - k) * 255.0 / (255.0 - static_cast<double>(2 * k)));
    else
        t = TruncateToInt64((static_cast<double>(2 * k) + 255.0) * static_cast<double>(value) / 255.0 -
                            static_cast<double>(k));
    return ClampByte(t);
}

void ToneCurve(uint8_t T[256], int32_t brightness, int32_t contrast, double gamma) {
    const bool gammaStep = gamma < 0.9999 || gamma > 1.0001;
    for (int i = 0; i < 256; ++i) {
        int32_t v = ClampByte(static_cast<int64_t>(brightness) + i);
        v = ContrastValue(v, contrast);
        if (gammaStep) v = TruncateToInt32(std::pow(v / 255.0, 1.0 / gamma) * 255.0 + 0.5);
        T[i] = static_cast<uint8_t>(v);
    }
}

uint16_t AdjustAlgorithm(WorkBitmap* S, WorkBitmap* D, const WorkRegion* region, int32_t brightness,
                         int32_t contrast, double gamma) {
    if (S->PixelType == PX_BINARY) return ZEL_ERR_PIXEL_TYPE;
    uint8_t T[256];
    ToneCurve(T, brightness, contrast, gamma);
    return SingleTableEngine(S, D, region, T);
}

namespace {

// Runs the frame with an algorithm that refuses PX_BINARY and otherwise applies
// the table that fill builds.
template <typename Fill>
uint16_t RunCurve(BitmapRecord* src, BitmapRecord** dst, Fill fill) {
    return RunOperationFrame(src, dst, [&](WorkBitmap* S, WorkBitmap* D, const WorkRegion* region) -> uint16_t {
        if (S->PixelType == PX_BINARY) return ZEL_ERR_PIXEL_TYPE;
        uint8_t T[256];
        fill(T);
        return SingleTableEngine(S, D, region, T);
    });
}

}  // namespace
}  // namespace zel

extern "C" ZEL_API uint16_t zelBrightness(BitmapRecord* src, BitmapRecord** dst, int32_t brightness) {
    return zel::RunCurve(src, dst, [brightness](uint8_t T[256]) {
        for (int i = 0; i < 256; ++i) T[i] = zel::ClampByte(static_cast<int64_t>(i) + brightness);
    });
}

extern "C" ZEL_API uint16_t zelContrast(BitmapRecord* src, BitmapRecord** dst, int32_t contrast) {
    return zel::RunCurve(src, dst, [contrast](uint8_t T[256]) {
        for (int i = 0; i < 256; ++i) T[i] = zel::ContrastValue(i, contrast);
    });
}

extern "C" ZEL_API uint16_t zelGamma(BitmapRecord* src, BitmapRecord** dst, double gamma) {
    return zel::RunCurve(src, dst, [gamma](uint8_t T[256]) {
        for (int i = 0; i < 256; ++i)
            T[i] = static_cast<uint8_t>(zel::TruncateToInt64(std::pow(i / 255.0, 1.0 / gamma) * 255.0 + 0.5));
    });
}

extern "C" ZEL_API uint16_t zelLogCorrection(BitmapRecord* src, BitmapRecord** dst) {
    return zel::RunCurve(src, dst, [](uint8_t T[256]) {
        for (int i = 0; i < 256; ++i)
            T[i] = static_cast<uint8_t>(zel::TruncateToInt64(std::log(i + 1.0) * 255.0 / std::log(256.0)));
    });
}

extern "C" ZEL_API uint16_t zelAdjust(BitmapRecord* src, BitmapRecord** dst, int32_t brightness, int32_t contrast,
                                      double gamma) {
    return zel::RunOperationFrame(src, dst, [&](WorkBitmap* S, WorkBitmap* D, const WorkRegion* region) {
        return zel::AdjustAlgorithm(S, D, region, brightness, contrast, gamma);
    });
}
