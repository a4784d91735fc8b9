// SPDX-License-Identifier: MIT
#include "reference/base_transform.h"

#include "zelbase.h"

namespace baseref {

void TransformSource(int transform, int u, int v, int w, int h, int* x, int* y) {
    switch (transform) {
        case ZELBASE_FLIP_HORIZONTAL:  // column u shows column w - 1 - u
            *x = w - 1 - u, *y = v;
            break;
        case ZELBASE_FLIP_VERTICAL:  // row v shows row h - 1 - v
            *x = u, *y = h - 1 - v;
            break;
        case ZELBASE_ROTATE_180:
            *x = w - 1 - u, *y = h - 1 - v;
            break;
        case ZELBASE_ROTATE_90:  // the left column, read upwards, becomes the top row
            *x = v, *y = h - 1 - u;
            break;
        case ZELBASE_ROTATE_270:  // the right column, read downwards, becomes the top row
            *x = w - 1 - v, *y = u;
            break;
        case ZELBASE_TRANSPOSE:  // rows become columns
            *x = v, *y = u;
            break;
        case ZELBASE_TRANSVERSE:  // rows become columns, both read backwards
            *x = w - 1 - v, *y = h - 1 - u;
            break;
        default:
            *x = *y = -1;
    }
}

}  // namespace baseref
