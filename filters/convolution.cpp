// SPDX-License-Identifier: MIT
// Convolution with a caller's matrix and the preset 3 x 3 kernels.
//
// The weighted sum is exact in 32-bit integers. The quotient is truncated
// toward zero as an integer division would. The presets divide by constants
// (which the compiler turns into multiplications). A caller's matrix divides
// in floating point, which vectorises and is exact: for |sum| < 2^p (p = 24
// for float, used when the weights allow no larger sum, else 53 for double)
// the rounded quotient lies closer to sum / d than 1 / |d|, and a quotient
// that is not an integer is at least 1 / |d| away from every integer, so
// truncating the rounded quotient truncates the exact one.
#include "convolution.h"

#include <cstring>

#include "filter_frame.h"
#include "simd.h"
#include "zel.h"
#include "core/frame.h"

namespace zel {
namespace {

constexpr PresetKernel kPresets[static_cast<int>(Preset::Count)] = {
    {{0, -1, 0, -1, 10, -1, 0, -1, 0}, 6, 0},      // EnhanceDetail
    {{-1, 0, -1, 0, 7, 0, -1, 0, -1}, 3, 0},       // EnhanceFocus
    {{0, -1, 0, -1, 5, -1, 0, -1, 0}, 1, 0},       // FocusRestoration
    {{0, 1, 0, 1, -4, 1, 0, 1, 0}, 1, 128},        // EdgeDetectLight
    {{-1, -1, -1, -1, 8, -1, -1, -1, -1}, 1, 128}, // EdgeDetectMedium
    {{1, -2, 1, -2, 4, -2, 1, -2, 1}, 1, 128},     // EdgeDetectHeavy
    {{-1, 0, 0, 0, 0, 0, 0, 0, 1}, 1, 128},        // Emboss
    {{-1, -2, 0, -2, 0, 2, 0, 2, 1}, 1, 128},      // EmbossMore
};

ZEL_INLINE uint8_t Clamp255(int32_t v) { return static_cast<uint8_t>(v < 0 ? 0 : (v > 255 ? 255 : v)); }

// One preset, its weights known at compile time: the sums of all presets stay
// within -2550 .. 2550 and the loop vectorises with narrow lanes.
template <int I>
ZEL_INLINE void PresetRow(const FilterRows& rows, uint8_t* __restrict out) {
    constexpr PresetKernel K = kPresets[I];
    const size_t b = static_cast<size_t>(rows.b);
    const uint8_t* __restrict a = rows.slot[0];
    const uint8_t* __restrict m = rows.slot[1];
    const uint8_t* __restrict c = rows.slot[2];
    for (size_t p = rows.begin; p < rows.end; ++p) {
        const int32_t sum = K.weight[0] * a[p] + K.weight[1] * a[p + b] + K.weight[2] * a[p + 2 * b] +
                            K.weight[3] * m[p] + K.weight[4] * m[p + b] + K.weight[5] * m[p + 2 * b] +
                            K.weight[6] * c[p] + K.weight[7] * c[p + b] + K.weight[8] * c[p + 2 * b];
        const int32_t q = sum / K.divisor;  // a constant: multiply-high sequences, no division
        out[p] = Clamp255(q + K.bias);
    }
}

ZEL_INLINE void EnhanceDetailRow(const FilterRows& r, uint8_t* o) { PresetRow<0>(r, o); }
ZEL_INLINE void EnhanceFocusRow(const FilterRows& r, uint8_t* o) { PresetRow<1>(r, o); }
ZEL_INLINE void FocusRestorationRow(const FilterRows& r, uint8_t* o) { PresetRow<2>(r, o); }
ZEL_INLINE void EdgeLightRow(const FilterRows& r, uint8_t* o) { PresetRow<3>(r, o); }
ZEL_INLINE void EdgeMediumRow(const FilterRows& r, uint8_t* o) { PresetRow<4>(r, o); }
ZEL_INLINE void EdgeHeavyRow(const FilterRows& r, uint8_t* o) { PresetRow<5>(r, o); }
ZEL_INLINE void EmbossRow(const FilterRows& r, uint8_t* o) { PresetRow<6>(r, o); }
ZEL_INLINE void EmbossMoreRow(const FilterRows& r, uint8_t* o) { PresetRow<7>(r, o); }

ZEL_DISPATCH_ROW_KERNEL(EnhanceDetailKernel, EnhanceDetailRow)
ZEL_DISPATCH_ROW_KERNEL(EnhanceFocusKernel, EnhanceFocusRow)
ZEL_DISPATCH_ROW_KERNEL(FocusRestorationKernel, FocusRestorationRow)
ZEL_DISPATCH_ROW_KERNEL(EdgeLightKernel, EdgeLightRow)
ZEL_DISPATCH_ROW_KERNEL(EdgeMediumKernel, EdgeMediumRow)
ZEL_DISPATCH_ROW_KERNEL(EdgeHeavyKernel, EdgeHeavyRow)
ZEL_DISPATCH_ROW_KERNEL(EmbossKernel, EmbossRow)
ZEL_DISPATCH_ROW_KERNEL(EmbossMoreKernel, EmbossMoreRow)

// A caller's matrix: the n x n weights, divisor and bias as 32-bit integers.
struct MatrixContext {
    int32_t weight[49];
    int32_t n;
    int32_t divisor;
    int32_t bias;
    bool singlePrecision;  // every |sum| is below 2^24: the quotient is exact in float
};

// Sums weight by weight over a chunk of the row into a 32-bit accumulator that
// stays in the first-level cache, then divides and clamps.
// |sum| <= 49 x 255 x 32768 < 2^31.
ZEL_INLINE void MatrixRow(const FilterRows& rows, uint8_t* __restrict out, const MatrixContext& M) {
    const size_t b = static_cast<size_t>(rows.b);
    constexpr size_t kChunk = 1024;
    for (size_t p0 = rows.begin; p0 < rows.end; p0 += kChunk) {
        const size_t len = rows.end - p0 < kChunk ? rows.end - p0 : kChunk;
        int32_t acc[kChunk];
        bool started = false;
        for (int32_t r = 0; r < M.n; ++r) {
            for (int32_t s = 0; s < M.n; ++s) {
                const int32_t w = M.weight[r * M.n + s];
                if (w == 0) continue;
                const uint8_t* __restrict src = rows.slot[r] + p0 + static_cast<size_t>(s) * b;
                if (started) {
                    for (size_t i = 0; i < len; ++i) acc[i] += w * src[i];
                } else {
                    for (size_t i = 0; i < len; ++i) acc[i] = w * src[i];
                    started = true;
                }
            }
        }
        if (!started) std::memset(acc, 0, len * sizeof *acc);
        uint8_t* __restrict dst = out + p0;
        const int32_t bias = M.bias;
        if (M.divisor == 1) {
            for (size_t i = 0; i < len; ++i) dst[i] = Clamp255(acc[i] + bias);
        } else if (M.singlePrecision) {
            const float d = static_cast<float>(M.divisor);
            for (size_t i = 0; i < len; ++i)
                dst[i] = Clamp255(static_cast<int32_t>(static_cast<float>(acc[i]) / d) + bias);
        } else {
            const double d = M.divisor;
            for (size_t i = 0; i < len; ++i)
                dst[i] = Clamp255(static_cast<int32_t>(static_cast<double>(acc[i]) / d) + bias);
        }
    }
}

ZEL_DISPATCH_TYPED_ROW_KERNEL(MatrixKernel, MatrixContext, MatrixRow)

}  // namespace

const PresetKernel& PresetKernelOf(Preset preset) { return kPresets[static_cast<int>(preset)]; }

uint16_t ConvolveAlgorithm(WorkBitmap* S, WorkBitmap* D, const WorkRegion* region, const FilterMatrix* matrix) {
    // The record has room for sizes 1 to 7 only, and a divisor of 0 cannot
    // divide: both are refused as bad parameters (as is a missing matrix)
    // rather than read past the record or divide by zero.
    const bool valid = matrix != nullptr && matrix->Size >= 1 && matrix->Size <= 7 && matrix->Divisor != 0;
    const uint16_t code = CheckFilterParameters(S, valid);
    if (code != ZEL_OK) return code;
    MatrixContext M;
    std::memset(&M, 0, sizeof M);
    M.n = matrix->Size;
    int64_t reach = 0;
    for (int32_t i = 0; i < M.n * M.n; ++i) {
        M.weight[i] = matrix->Matrix[i];
        reach += M.weight[i] < 0 ? -M.weight[i] : M.weight[i];
    }
    M.divisor = matrix->Divisor;
    M.bias = matrix->Bias;
    M.singlePrecision = reach * 255 < (int64_t{1} << 24);
    return RunFilterFrame(S, D, region, M.n, MatrixKernel(), &M, 0, KernelRows::PerCall);
}

uint16_t PresetAlgorithm(WorkBitmap* S, WorkBitmap* D, const WorkRegion* region, Preset preset) {
    FilterRowKernel kernel = nullptr;
    switch (preset) {
        case Preset::EnhanceDetail: kernel = EnhanceDetailKernel(); break;
        case Preset::EnhanceFocus: kernel = EnhanceFocusKernel(); break;
        case Preset::FocusRestoration: kernel = FocusRestorationKernel(); break;
        case Preset::EdgeDetectLight: kernel = EdgeLightKernel(); break;
        case Preset::EdgeDetectMedium: kernel = EdgeMediumKernel(); break;
        case Preset::EdgeDetectHeavy: kernel = EdgeHeavyKernel(); break;
        case Preset::Emboss: kernel = EmbossKernel(); break;
        case Preset::EmbossMore: kernel = EmbossMoreKernel(); break;
        case Preset::Count: break;
    }
    if (kernel == nullptr) return ZEL_ERR_PARAMETER;
    const uint16_t code = CheckFilterParameters(S, true);
    return code != ZEL_OK ? code : RunFilterFrame(S, D, region, 3, kernel, nullptr, 0, KernelRows::PerCall);
}

}  // namespace zel

extern "C" ZEL_API uint16_t zelConvolve(BitmapRecord* src, BitmapRecord** dst, const FilterMatrix* matrix) {
    return zel::RunOperationFrame(src, dst, [matrix](WorkBitmap* S, WorkBitmap* D, const WorkRegion* region) {
        return zel::ConvolveAlgorithm(S, D, region, matrix);
    });
}
