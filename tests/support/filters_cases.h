// SPDX-License-Identifier: MIT
// Bitmaps for the randomised comparisons of the filters with their literal
// references: every byte pixel type, sizes from 1 x 1 up (single rows and
// columns, odd widths, rows that span several of the kernels' chunks of 512
// and 1024 byte positions even with one byte per pixel), padded rows and both
// origins.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "support/bitmaps.h"

namespace zeltest {

struct FilterCase {
    uint16_t type;
    int32_t width, height;
    uint16_t align;
    bool bottomUp;
    Bitmap Make(uint32_t seed) const { return RandomBitmap(type, width, height, seed, align, bottomUp); }
    std::string Name() const { return CaseName(type, width, height, align, bottomUp); }
};

const std::vector<FilterCase>& FilterCases();

// Content with flat areas, ramps (also wrapping at 256 and both diagonals),
// symmetric patterns and gradients clipped at 0 and 255, where weighted means
// land exactly on (or next to) integers: fills every pixel byte of b with the
// pattern seed % kStructuredPatterns.
constexpr uint32_t kStructuredPatterns = 9;
void FillStructured(BitmapRecord* b, uint32_t seed);

// Runs body(name) on every vector level the machine has (support/simd.h), each
// at every thread count of ForEachThreadCount (support/threads.h); name says
// which kernels ran.
void ForEachKernelAndCut(const std::function<void(const std::string& name)>& body);

}  // namespace zeltest
