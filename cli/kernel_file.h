// SPDX-License-Identifier: MIT
// Convolution kernels as text: the `zel convolve` kernel file and its inline
// --matrix form. A reader of outside bytes, so it has its own fuzz target.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "zel.h"

namespace zelcli {

// A matrix is n x n integers (n = 1 .. 7) separated by commas or white space,
// row by row. In a kernel file, '#' starts a comment, and the words "divisor"
// and "bias", each followed by an integer, may follow the weights.
struct MatrixText {
    std::vector<int32_t> weights;
    bool hasDivisor = false, hasBias = false;
    int32_t divisor = 0, bias = 0;
};

// A decimal int32; throws UsageError naming what.
int32_t ParseInt(const std::string& text, const char* what);

// Both throw UsageError (commands.h) naming what is wrong.
MatrixText ParseMatrixText(const std::string& text);
// Divisor left unspecified: the sum of the weights, or 1 when they sum to 0
// (edge kernels), so that flat areas keep their level where they can.
FilterMatrix BuildMatrix(const MatrixText& m);

}  // namespace zelcli
