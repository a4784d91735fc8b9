// The edge-replicating row cache of the neighbourhood filters.
//
// For a window of size n (half = n / 2) every buffer holds one whole source row
// of width x b bytes (b = BytesPerPixel) with `half` copies of the row's first
// pixel in front of it and `half` copies of its last pixel behind it, so that a
// filter reads window position (r, s) of the component at byte p of the output
// row as slot(r)[p + s * b], with no bounds test. Row indices outside the
// bitmap are clamped when the row is loaded (edge replication of rows).
#pragma once

#include <cstddef>
#include <cstdint>

#include "zel_types.h"

namespace zel {

// Bytes of one cache buffer: (width + 2 * (n / 2)) * b; false on overflow.
bool RowBufferBytes(int32_t width, int32_t bytesPerPixel, int32_t n, size_t* bytes);

// The row loader: clamps `row` into 0 .. Height - 1, copies that source row into
// `buffer` behind n / 2 leading pixels and fills the leading and trailing pixels
// with copies of the row's first and last pixel. S must have Width > 0 and
// Height > 0.
void LoadCacheRow(uint8_t* buffer, const WorkBitmap* S, int32_t row, int32_t n);

// n slots of window rows plus one spare buffer. The spare lets a filter that
// keeps running column sums see the row that has just left the window. Rotation
// exchanges buffer pointers; rows are never copied between slots.
class RowCache {
public:
    RowCache() = default;
    ~RowCache();
    RowCache(const RowCache&) = delete;
    RowCache& operator=(const RowCache&) = delete;

    // Allocates the buffers for rows of S and window size n (1 <= n).
    // Returns false when the memory cannot be obtained (or its size overflows).
    bool Allocate(const WorkBitmap* S, int32_t n);
    void Release();

    // Fills slots 0 .. n - 2 with source rows top - n/2 + j (edge clamped).
    void Prime(const WorkBitmap* S, int32_t top);
    // Makes the slots hold the window rows of output row y: the buffer of the
    // previous slot 0 becomes Leaving(), the others move up one slot, and
    // source row y - n/2 + n - 1 is loaded into slot n - 1. The first call after
    // Prime only loads slot n - 1 and Leaving() is null.
    void Advance(const WorkBitmap* S, int32_t y);

    const uint8_t* const* Slots() const { return slots_; }
    const uint8_t* Leaving() const { return leaving_; }
    int32_t Size() const { return n_; }

private:
    enum { kMaxSlots = 64 };
    uint8_t* block_ = nullptr;
    uint8_t* slots_[kMaxSlots + 1] = {};
    const uint8_t* leaving_ = nullptr;
    uint8_t* spare_ = nullptr;
    int32_t n_ = 0;
    bool primed_ = false;
};

}  // namespace zel
