// SPDX-License-Identifier: MIT
// The clone frame: the frame of the operations that change the caller's
// record where it is or, given a destination, a clone of it made by
// zelCloneBitmap (the HLS and sepia operations, and drawing). Unlike the
// operation frame (core/frame.h) no work bitmap is made: the rows of the
// target record are changed in place.
#pragma once

#include <cstdint>

#include "common/parallel.h"
#include "zel_types.h"

namespace zel {

// The target of the operation: source itself when destination is null, else a
// clone of source (zelCloneBitmap: every field, pixels, colour map and
// attached data), which is stored through destination. Returns 0, or 5 when
// the clone cannot be made (*destination is then null).
uint16_t CloneTarget(BitmapRecord* source, BitmapRecord** destination, BitmapRecord** target);

// The frame's checks: a record that cannot be read safely, more than 8 bits
// per component or a pixel type not among the bits of acceptedTypes give 50.
uint16_t CheckCloneSource(const BitmapRecord* source, uint16_t acceptedTypes);

// The whole frame for an operation on rows: CheckCloneSource, CloneTarget,
// then rows(row, target) for every stored row of the target, in row bands of
// at least bandBytes bytes (ParallelRows): rows must give the same bytes for
// any cut.

template <typename Rows>
uint16_t RunCloneFrame(BitmapRecord* source, BitmapRecord** destination, uint16_t acceptedTypes, int64_t bandBytes,
                       Rows rows) {
    uint16_t code = CheckCloneSource(source, acceptedTypes);
    if (code != 0) return code;
    BitmapRecord* target = nullptr;
    code = CloneTarget(source, destination, &target);
    if (code != 0) return code;
    const int64_t rowBytes = int64_t{target->Width} * target->BytesPerPixel;
    ParallelRows(target->Height, MinRowsPerBand(rowBytes, bandBytes), [&](int64_t top, int64_t bottom) {
        for (int64_t y = top; y < bottom; ++y)
            rows(target->Data + static_cast<size_t>(y) * static_cast<size_t>(target->BytesPerLine), *target);
    });
    return 0;
}

}  // namespace zel
