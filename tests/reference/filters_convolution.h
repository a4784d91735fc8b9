// SPDX-License-Identifier: MIT
// Literal reference versions of the convolution and smoothing filters, written
// straight from the algorithm text: for every component of every pixel, every
// window position read with clamped coordinates, the arithmetic as stated. The
// optimised kernels of the library must give exactly these bytes.
#pragma once

#include <cstdint>
#include <vector>

#include "zel_types.h"

namespace zelref {

// Window position (r, s) of component c of pixel (x, y) for window size n:
// column x - n/2 + s of row y - n/2 + r, outside positions reading the nearest
// pixel of the bitmap.
uint8_t Window(const BitmapRecord* src, int x, int y, int c, int n, int r, int s);

// The pixel bytes (rows without padding, memory order) of a convolution with
// n x n weights (row by row), a divisor and a bias.
std::vector<uint8_t> Convolve(const BitmapRecord* src, int n, const int32_t* weights, int32_t divisor, int32_t bias);

std::vector<uint8_t> Average(const BitmapRecord* src, int n);
std::vector<uint8_t> Soften(const BitmapRecord* src, int percent);
std::vector<uint8_t> Blur(const BitmapRecord* src, int percent);
std::vector<uint8_t> Sharpen(const BitmapRecord* src, int percent);
std::vector<uint8_t> GaussianBlur(const BitmapRecord* src, int n);

}  // namespace zelref
