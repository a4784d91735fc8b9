// SPDX-License-Identifier: MIT
// The operation frame every source/destination operation runs, and the
// destination copy its algorithms make.
#pragma once

#include <cstdint>

#include "zel_types.h"

namespace zel {

// An algorithm run by the frame: (source view S, destination D or null for in
// place, region or null) -> result code. The frame always passes a null region.
// In place, an algorithm either changes S's buffers where they are or replaces
// S by a new bitmap after releasing the old buffers with zofFree.
template <typename F>
uint16_t RunOperationFrame(BitmapRecord* source, BitmapRecord** destination, F&& algorithm);

// Checks and record handling around the algorithm; see RunOperationFrame.
struct FrameState {
    BitmapRecord* source;
    BitmapRecord* fresh;  // the fresh destination record, or null in place
    WorkBitmap S;
    WorkBitmap D;
};
// Steps 1-3: returns 0 and fills state, or the frame's own code.
uint16_t BeginOperationFrame(BitmapRecord* source, BitmapRecord** destination, FrameState* state);
// Step 5: converts back and returns code. A failed algorithm with a fresh
// destination releases that record and clears the destination pointer, so the
// caller never receives a record with undefined fields.
uint16_t EndOperationFrame(BitmapRecord** destination, FrameState* state, uint16_t code);

template <typename F>
uint16_t RunOperationFrame(BitmapRecord* source, BitmapRecord** destination, F&& algorithm) {
    FrameState state;
    uint16_t code = BeginOperationFrame(source, destination, &state);
    if (code != ZEL_OK) return code;
    code = algorithm(&state.S, state.fresh ? &state.D : nullptr, static_cast<const WorkRegion*>(nullptr));
    return EndOperationFrame(destination, &state, code);
}

// Copies S's attached data into N, a bitmap just allocated for a result, with
// zofCopyExtendedData, and tells whether it all arrived: 0, or 1 when a block
// could not be copied for lack of memory. N's buffers are then released
// (zofFree), so a result never goes out without the caller's attached data,
// and an algorithm working in place returns before it replaces the caller's
// record, whose own blocks stay. Every path that copies attached data into a
// result uses this one.
uint16_t CopyAttachedData(WorkBitmap* N, const WorkBitmap* S);

// Makes D a copy of S (allocation attributes, pixels, colour count, transparent
// index, attached data; the colour map when copyColorMap and S has one).
// Returns 0, or 1 when D or a copy of its attached data cannot be allocated.
// With copyPixels false the pixel bytes are left for the caller to write
// (every byte CopyPixelRows would copy), after the same allocations in the
// same order.
uint16_t MakeDestinationCopy(const WorkBitmap* S, WorkBitmap* D, bool copyColorMap, bool copyPixels = true);

// Copies rows first .. last - 1 of S's pixel bytes into D, as the destination
// copy does: min(BytesPerLine) bytes a row, padding included.
void CopyPixelRows(const WorkBitmap* S, WorkBitmap* D, int64_t first, int64_t last);

// The output bitmap O of an algorithm: D when there is one, else S.
inline WorkBitmap* OutputOf(WorkBitmap* S, WorkBitmap* D) { return D ? D : S; }

}  // namespace zel
