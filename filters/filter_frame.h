// SPDX-License-Identifier: MIT
// The filter frame shared by every neighbourhood filter (convolution and its
// presets, smoothing and sharpening, rank and noise filters).
//
// A filter only computes output components from the edge-replicated window
// rows the frame hands it; the frame does everything else, in this order:
//   1. PX_BINARY source: 17.
//   2. The filter's own parameter check failed: 16.
//   Steps 1 and 2 are CheckFilterParameters, which every filter calls first,
//   before it builds its kernel's context from the parameters; RunFilterFrame
//   starts at step 3.
//   3. Work region from zofGetClippingRect(S, region): anything but 0 gives 16.
//   4. Result bitmap R: zofAllockEx with the source's pixel type, row alignment,
//      width, height and bits per component; failure gives 1.
//   5. With a region argument, the source's pixels are copied whole into R, so
//      that pixels outside the work region keep their values.
//   6. R gets the source's ColorCount, TransparentColorIndex -1 and the source's
//      attached data (zofCopyExtendedData through CopyAttachedData); a block
//      that cannot be copied gives 1 (R is released, the source untouched).
//   7. Working memory, one block: for every band of output rows its window
//      rows (see below) and the filter's scratch block; failure gives 1 (R is
//      released, the source untouched).
//   8./9. The output rows are cut into bands run through ParallelBands
//      (several threads); each band primes its own window rows, then for
//      every output row y of the band advances them and calls the row kernel.
//      The bytes do not depend on the cut: a kernel sees the same window
//      whichever band a row falls into, and state it carries from row to row
//      starts afresh at each band's first row.
//   10. Release the cache and scratch; copy the source's colour map block into
//      R's when both have one.
//   11. Hand-over: in place zofFree(S) and *S = R; otherwise *D = R.
//   12. 0.
//
// Window of size n, h = n / 2: the n x n block of columns x - h .. x - h + n - 1
// and rows y - h .. y - h + n - 1 (for even n one pixel more to the left and up
// than to the right and down). Window position (r, s) of the component at byte
// position p of output row y is rows.slot[r][p + s * rows.b]; the middle row /
// column of the window (r = h, s = h) is the component itself. Rows and columns
// outside the bitmap read the nearest edge pixel (the bitmap's edge, not the
// work region's).
//
// How a filter plugs in (rank filters the same way as convolutions):
//
//   uint16_t MaximumAlgorithm(WorkBitmap* S, WorkBitmap* D, const WorkRegion* region, int32_t n) {
//       const uint16_t code = CheckFilterParameters(S, n >= 2 && n <= 15);
//       if (code != 0) return code;
//       auto kernel = [](const FilterRows& rows, uint8_t* out) {
//           for (size_t p = rows.begin; p < rows.end; ++p) {
//               uint8_t m = 0;
//               for (int32_t r = 0; r < rows.n; ++r)
//                   for (int32_t s = 0; s < rows.n; ++s) m = std::max(m, rows.slot[r][p + s * rows.b]);
//               out[p] = m;
//           }
//       };
//       return RunFilterFrame(S, D, region, n, kernel);
//   }
//
// A kernel that keeps state from row to row (running column sums, column
// histograms) asks for a scratch block (scratchBytes, not zeroed) and finds it
// in rows.scratch; rows.first tells it that this is the first output row of a
// band (set up the state from the n slots), otherwise rows.leaving is the
// window row that left since the previous call (source row y - 1 - h, edge
// clamped, same layout as a slot) and slot n - 1 is the row that entered. Such
// a kernel runs on whole cached rows (KernelRows::Carried): every buffer holds
// a copy of its source row with the replicated edge pixels.
//
// A kernel that computes each call from the window alone (KernelRows::PerCall)
// is not given copies: the frame points the interior of the slots at the
// source rows where they are and calls the kernel up to three times a row, on
// column pieces (left edge, interior, right edge) with begin .. end narrowed to
// the piece; only the edge pieces read buffers of replicated pixels (see
// EdgeRows). Such a kernel may still use its scratch block within a call;
// rows.first and rows.leaving mean nothing to it. A kernel that keeps state
// but reads only what its windows cover takes the rows the same way
// (KernelRows::CarriedByPiece), with a scratch block for each piece and
// rows.first and rows.leaving as for Carried. Kernels that read in place must
// read a slot (and the leaving row) only at the bytes their piece's windows
// cover, rows.begin .. rows.end - 1 + (n - 1) b: past them lies another row,
// or no memory of the bitmap at all.
//
// The result bitmap is not cleared before the kernels run (only its row
// padding is): the frame writes every byte of every row's pixels, the
// kernels those of the work region and the copy of the source the rest.
#pragma once

#include <cstddef>
#include <cstdint>

#include "zel_types.h"

namespace zel {

// What a row kernel sees for one output row.
struct FilterRows {
    const uint8_t* const* slot;  // n window rows, slot[r][p + s * b] = window position (r, s)
    const uint8_t* leaving;      // the row that left the window since the previous output row; null when first
    void* scratch;               // the filter's scratch block (scratchBytes), or null when none was asked for
    int32_t n;                   // window size
    int32_t half;                // n / 2
    int32_t b;                   // BytesPerPixel of the source
    int32_t y;                   // output row (stored row index)
    int32_t width;               // the source's width in pixels (a slot holds width + 2 * half pixels)
    size_t begin, end;           // byte positions to compute: left * b .. (left + width) * b (end excluded)
    bool first;                  // first output row of this call
};

// Computes out[p] for every p in [rows.begin, rows.end); `out` is the start of
// output row rows.y of the result bitmap.
// The context is the kernel's own parameters, read only (filters/simd.h
// hands it to the kernel bodies as their own typed structure).
using FilterRowKernel = void (*)(const FilterRows& rows, uint8_t* out, const void* context);

// How a kernel reads its window rows (see above).
enum class KernelRows {
    Carried,         // keeps state from row to row: whole cached rows, one call a row
    PerCall,         // each call stands alone: rows read in place, column pieces
    CarriedByPiece,  // rows read in place, column pieces as PerCall, and state
                     // kept from row to row for each piece on its own: every
                     // piece has a scratch block of its own (scratchBytes,
                     // which the kernel indexes from rows.begin); rows.first
                     // and rows.leaving as for Carried, the leaving row laid
                     // out like the piece's slots
};

// Steps 1 and 2 of the frame: 17 for a PX_BINARY source, else 16 when
// parameterValid (the filter's own check of its parameters) is false, else 0.
uint16_t CheckFilterParameters(const WorkBitmap* S, bool parameterValid);

// Runs the frame from step 3 with window size n (1 .. 64), for a source and
// parameters that CheckFilterParameters accepted. scratchBytes the size of the kernel's scratch
// block (0 for none; SIZE_MAX when its computation overflowed, which fails
// with 1 at step 7). The kernel and its context are used from several threads
// at once (each band with its own scratch block): they must not change
// anything but the output row and the scratch block.
uint16_t RunFilterFrame(WorkBitmap* S, WorkBitmap* D, const WorkRegion* region, int32_t n, FilterRowKernel kernel,
                        const void* context, size_t scratchBytes = 0, KernelRows reading = KernelRows::Carried);

// The same with any callable kernel(const FilterRows&, uint8_t* out).
template <typename K>
uint16_t RunFilterFrame(WorkBitmap* S, WorkBitmap* D, const WorkRegion* region, int32_t n, const K& kernel,
                        size_t scratchBytes = 0, KernelRows reading = KernelRows::Carried) {
    return RunFilterFrame(
        S, D, region, n,
        [](const FilterRows& rows, uint8_t* out, const void* context) { (*static_cast<const K*>(context))(rows, out); },
        &kernel, scratchBytes, reading);
}

// How many bands RunFilterFrame cuts `rows` output rows of `rowBytes` bytes
// into for window size n, when each band needs `bandBytes` of working memory:
// BandCount of the row-band pool (core/parallel.h) for bands of at least 2 n
// rows and 256 KB of pixels, fewer when the working memory of all bands
// would exceed the larger of 64 MB and the image.
int32_t FilterBandCount(int64_t rows, size_t rowBytes, int32_t n, size_t bandBytes);

// Scratch sizes: count elements of elementBytes for every byte of a cache row
// (width + 2 * (n / 2)) * b of S; SIZE_MAX on overflow.
size_t ScratchPerCacheByte(const WorkBitmap* S, int32_t n, size_t elementBytes);

}  // namespace zel
