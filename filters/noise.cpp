// SPDX-License-Identifier: MIT
// zelReduceNoise: a fixed 5 x 5 cross-shaped weighting through the filter
// frame, P the component, N/S/W/E its neighbours one and two pixels away:
// (7 P + 3 (N1 + S1 + W1 + E1) - (N2 + S2 + W2 + E2)) / 15, clamped.
#include "core/frame.h"
#include "filter_frame.h"
#include "rank.h"
#include "simd.h"
#include "zel.h"

namespace zel {
namespace {

ZEL_INLINE void ReduceNoiseRow(const FilterRows& rows, uint8_t* out) {
    const size_t b = static_cast<size_t>(rows.b);
    // Every component reads column offsets 0 .. 4 pixels of the padded rows;
    // offset 2 is the component itself.
    const uint8_t* __restrict n2 = rows.slot[0] + 2 * b;
    const uint8_t* __restrict n1 = rows.slot[1] + 2 * b;
    const uint8_t* __restrict mid = rows.slot[2];
    const uint8_t* __restrict s1 = rows.slot[3] + 2 * b;
    const uint8_t* __restrict s2 = rows.slot[4] + 2 * b;
    uint8_t* __restrict o = out;
    const size_t begin = rows.begin, end = rows.end;
    for (size_t p = begin; p < end; ++p) {
        const int inner = n1[p] + s1[p] + mid[p + b] + mid[p + 3 * b];
        const int outer = n2[p] + s2[p] + mid[p] + mid[p + 4 * b];
        const int v = 7 * mid[p + 2 * b] + 3 * inner - outer;
        // A negative sum gives a quotient of 0 or below (truncation toward
        // zero), which the clamp turns into 0: clamping the sum first is the
        // same and keeps the division unsigned.
        const unsigned q = static_cast<unsigned>(v < 0 ? 0 : v) / 15u;
        o[p] = static_cast<uint8_t>(q > 255u ? 255u : q);
    }
}

ZEL_DISPATCH_ROW_KERNEL(ReduceNoiseKernel, ReduceNoiseRow)

}  // namespace

uint16_t ReduceNoiseAlgorithm(WorkBitmap* S, WorkBitmap* D, const WorkRegion* region) {
    const uint16_t code = CheckFilterParameters(S, true);
    return code != ZEL_OK ? code : RunFilterFrame(S, D, region, 5, ReduceNoiseKernel(), nullptr, 0, KernelRows::PerCall);
}

}  // namespace zel

extern "C" ZEL_API uint16_t zelReduceNoise(BitmapRecord* src, BitmapRecord** dst) {
    return zel::RunOperationFrame(src, dst, [](WorkBitmap* S, WorkBitmap* D, const WorkRegion* region) {
        return zel::ReduceNoiseAlgorithm(S, D, region);
    });
}
