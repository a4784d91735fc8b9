// SPDX-License-Identifier: MIT
// The edge-replicating row cache of the neighbourhood filters.
//
// For a window of size n (half = n / 2) every buffer holds one whole source row
// of width x b bytes (b = BytesPerPixel) with `half` copies of the row's first
// pixel in front of it and `half` copies of its last pixel behind it, so that a
// filter reads window position (r, s) of the component at byte p of the output
// row as slot(r)[p + s * b], with no bounds test. Row indices outside the
// bitmap are clamped when the row is loaded (edge replication of rows).
//
// Kernels that look at each output row on its own need no whole copies: they
// read the interior of a row where it is in the source (EdgeRows below), and
// only the few pixels near the left and right edges, whose windows reach past
// the row, come from small buffers of replicated pixels. Both give a kernel the
// same bytes at the same positions; only where they live differs.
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

    // Bytes of the block that Attach takes for rows of S and window size n;
    // false when n is outside 1 .. 64 or the size overflows.
    static bool BlockBytes(const WorkBitmap* S, int32_t n, size_t* bytes);
    // Lays the buffers out in `block` (BlockBytes bytes, owned by the caller).
    void Attach(uint8_t* block, const WorkBitmap* S, int32_t n);

    // Allocates a block of its own for rows of S and window size n (1 <= n).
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
    uint8_t* owned_ = nullptr;
    uint8_t* slots_[kMaxSlots + 1] = {};
    const uint8_t* leaving_ = nullptr;
    uint8_t* spare_ = nullptr;
    int32_t n_ = 0;
    bool primed_ = false;
};

// Window rows read in place. An output row is computed in up to three column
// pieces: the left edge (pixels 0 .. half - 1), whose windows reach left of the
// row; the interior, whose windows lie inside the row and read the source rows
// where they are; and the right edge, whose windows reach past the last pixel.
// The edge pieces read small buffers holding exactly the replicated pixels
// and the row's first or last pixels that their windows cover; they rotate
// like the row cache, so each source row is read into them once. Rows narrower
// than 2 n pixels are one piece, a whole buffered row.
//
// Positions are those of the row cache: in a piece, slot r at byte p + s * b is
// window position (r, s) of output byte p, for p in the piece's byte range.
class EdgeRows {
public:
    enum { kMaxPieces = 3 };
    struct Piece {
        size_t begin, end;                  // output byte positions of the piece
        const uint8_t* const* slot;         // n slots, indexed like cache rows
        const uint8_t* leaving;             // the row that left, indexed like a slot; null after Prime
    };

    EdgeRows() = default;
    EdgeRows(const EdgeRows&) = delete;
    EdgeRows& operator=(const EdgeRows&) = delete;

    static bool BlockBytes(const WorkBitmap* S, int32_t n, size_t* bytes);
    void Attach(uint8_t* block, const WorkBitmap* S, int32_t n);

    // As RowCache::Prime and RowCache::Advance; after Advance(S, y) the pieces
    // describe the window rows of output row y and the row that left the
    // window since output row y - 1.
    void Prime(const WorkBitmap* S, int32_t top);
    void Advance(const WorkBitmap* S, int32_t y);

    int32_t PieceCount() const { return pieces_; }
    Piece PieceAt(int32_t i) const { return Piece{begin_[i], end_[i], slots_[i], leaving_[i]}; }

private:
    enum { kMaxSlots = 64 };
    void LoadEdges(uint8_t* buffer, const WorkBitmap* S, int32_t row) const;
    void PointPieces(const uint8_t* buffer, int32_t row, const uint8_t** piece) const;
    const WorkBitmap* S_ = nullptr;
    uint8_t* ring_[kMaxSlots] = {};         // edge buffers, slot order
    uint8_t* spare_ = nullptr;              // the buffer of the row that left
    const uint8_t* slots_[kMaxPieces][kMaxSlots] = {};
    const uint8_t* leaving_[kMaxPieces] = {};
    size_t begin_[kMaxPieces] = {}, end_[kMaxPieces] = {};
    int32_t n_ = 0, half_ = 0, pieces_ = 0;
    size_t leftPixels_ = 0;                 // cache pixels 0 .. leftPixels_ - 1 in front
    size_t rightFirst_ = 0, rightPixels_ = 0;  // cache pixels rightFirst_ .. behind them
    bool whole_ = false;                    // one piece: whole cache rows
    bool primed_ = false;
};

}  // namespace zel
