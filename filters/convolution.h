// SPDX-License-Identifier: MIT
// Convolution with a caller's matrix and with the preset 3 x 3 kernels, on
// WorkBitmaps through the filter frame.
#pragma once

#include <cstdint>

#include "zel_types.h"

namespace zel {

// The presets, in the order of the preset kernel table.
enum class Preset : int {
    EnhanceDetail,
    EnhanceFocus,
    FocusRestoration,
    EdgeDetectLight,
    EdgeDetectMedium,
    EdgeDetectHeavy,
    Emboss,
    EmbossMore,
    Count
};

struct PresetKernel {
    int32_t weight[9];  // row by row; weight[4] is the component itself
    int32_t divisor;
    int32_t bias;
};
const PresetKernel& PresetKernelOf(Preset preset);

// Matrix size outside 1 .. 7 or divisor 0: 16.
uint16_t ConvolveAlgorithm(WorkBitmap* S, WorkBitmap* D, const WorkRegion* region, const FilterMatrix* matrix);
uint16_t PresetAlgorithm(WorkBitmap* S, WorkBitmap* D, const WorkRegion* region, Preset preset);

}  // namespace zel
