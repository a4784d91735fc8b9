// SPDX-License-Identifier: MIT
// A literal version of zelTransformBitmap's pixel moves: for a transform and a
// destination pixel (u, v) in displayed coordinates, the source pixel it shows,
// written out case by case as the picture is turned or mirrored.
#pragma once

namespace baseref {

// w and h: the source's width and height. Sets *x and *y to the source pixel.
void TransformSource(int transform, int u, int v, int w, int h, int* x, int* y);

}  // namespace baseref
