// SPDX-License-Identifier: MIT
// A literal version of zofResize's resampling for byte types of 8 bits per
// component: per destination sample, the sum over source rows of the row
// weight times the sum over source columns of the column weight times the
// sample; weights by area on a shrinking axis, linear between pixel centres on
// a growing one; rounded half up and clamped to 0..255.
#pragma once

#include <cstdint>
#include <vector>

namespace baseref {

// src: height rows of width * samples bytes, tightly packed; returns the
// destination the same way.
std::vector<uint8_t> Resample(const std::vector<uint8_t>& src, int width, int height, int samples, int toWidth,
                              int toHeight);

}  // namespace baseref
