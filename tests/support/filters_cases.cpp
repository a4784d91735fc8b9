// SPDX-License-Identifier: MIT
#include "support/filters_cases.h"

#include <random>

#include <gtest/gtest.h>

#include "support/simd.h"
#include "support/threads.h"

namespace zeltest {

// Supplies the filter tests with their bitmap shapes, their patterned content and the loop over
// kernels and thread counts. A test takes a FilterCase from the table, makes its bitmap, may
// overwrite the pixels with FillStructured, and runs its comparison inside ForEachKernelAndCut.
const std::vector<FilterCase>& FilterCases() {
    // Built once, on the first call, which must come after kBytePixelTypes is initialised in its
    // own source file. 8 types, 8 sizes, 3 alignments and 2 origins give 384 cases.
    static const std::vector<FilterCase> cases = [] {
        std::vector<FilterCase> out;
        const int sizes[][2] = {{1, 1}, {1, 9}, {9, 1}, {2, 2}, {7, 5}, {13, 11}, {97, 6}, {1031, 3}};
        for (uint16_t type : kBytePixelTypes)
            for (const auto& s : sizes)
                for (uint16_t align : {1, 4, 8})
                    for (bool bottomUp : {false, true}) out.push_back({type, s[0], s[1], align, bottomUp});
        return out;
    }();
    return cases;
}

void FillStructured(BitmapRecord* b, uint32_t seed) {
    std::mt19937 rng(seed);
    const int pattern = static_cast<int>(seed % kStructuredPatterns);
    // At most 199, so the flat pattern stays below 255 even with the channel added.
    const int base = static_cast<int>(rng() % 200);
    for (int y = 0; y < b->Height; ++y)
        for (int x = 0; x < b->Width; ++x)
            for (int c = 0; c < b->BytesPerPixel; ++c) {
                int v = base;
                switch (pattern) {
                    case 0: v = base + c; break;                                   // flat
                    case 1: v = base + x; break;                                   // horizontal ramp
                    case 2: v = base + 3 * y - c; break;                           // vertical ramp
                    case 3: v = ((x + y) & 1) ? 255 : 0; break;                    // checkerboard
                    case 4: v = (x / 4 + y / 3) % 2 ? 255 - base : base; break;  // flat patches
                    case 5: v = (base + x + 2 * c) & 255; break;                   // x mod 256, wrapping
                    case 6: v = (base + x + y) & 255; break;                       // diagonal ramp, wrapping
                    case 7: v = (base + x - y + c) & 255; break;                   // the other diagonal
                    default:                                                       // graded, clipped at both ends
                        // With base 100 the first row is 0 up to x = 22 and 255 from x = 51, with
                        // noise of up to 2 either way on the slope between.
                        v = 9 * x + 5 * y - 2 * base + static_cast<int>(rng() % 5) - 2;
                        break;
                }
                PixelAt(b, x, y)[c] = static_cast<uint8_t>(v < 0 ? 0 : (v > 255 ? 255 : v));
            }
}

void ForEachKernelAndCut(const std::function<void(const std::string& name)>& body) {
    // The body runs once per thread count within each level and gets the same name each time.
    ForEachSimdLevel([&](const std::string& level) { ForEachThreadCount([&] { body(level); }); });
}

}  // namespace zeltest
