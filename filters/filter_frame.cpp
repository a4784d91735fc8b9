// SPDX-License-Identifier: MIT
#include "filter_frame.h"

#include <cstring>

#include "core/frame.h"
#include "core/heap.h"
#include "common/parallel.h"
#include "row_cache.h"
#include "zelbase.h"

namespace zel {

size_t ScratchPerCacheByte(const WorkBitmap* S, int32_t n, size_t elementBytes) {
    size_t row = 0, bytes = 0;
    if (!RowBufferBytes(S->Width, S->BytesPerPixel, n, &row)) return SIZE_MAX;
    if (!CheckedSize(row, elementBytes, &bytes)) return SIZE_MAX;
    return bytes;
}

namespace {

size_t RoundUp64(size_t v) { return (v + 63) & ~static_cast<size_t>(63); }

// Everything a band needs, shared read-only by all bands.
struct BandJob {
    const WorkBitmap* S;
    WorkBitmap* R;
    FilterRowKernel kernel;
    const void* context;
    KernelRows reading;
    int32_t n;
    int32_t top;
    int64_t rows;        // output rows of the work region
    int32_t bands;       // as cut by ParallelBands
    size_t begin, end;   // byte positions of the work region in a row
    uint8_t* memory;     // bands x bandBytes
    size_t rowsBytes;    // window rows of one band (rounded to 64)
    size_t bandBytes;    // window rows and scratch of one band
    size_t pieceScratch; // CarriedByPiece: the scratch of one piece (rounded to 64)
    bool withScratch;
};

// Output rows first .. last - 1 with the working memory of band `band`.
void RunBand(const BandJob& job, int32_t band, int32_t first, int32_t last) {
    const WorkBitmap* S = job.S;
    if (first >= last) return;
    uint8_t* memory = job.memory + job.bandBytes * static_cast<size_t>(band);
    FilterRows rows;
    rows.leaving = nullptr;
    rows.scratch = job.withScratch ? memory + job.rowsBytes : nullptr;
    rows.n = job.n;
    rows.half = job.n / 2;
    rows.b = S->BytesPerPixel;
    rows.width = S->Width;
    uint8_t* const data = job.R->Data;
    const size_t line = static_cast<size_t>(job.R->BytesPerLine);
    if (job.reading == KernelRows::Carried) {
        RowCache cache;
        cache.Attach(memory, S, job.n);
        rows.slot = cache.Slots();
        rows.begin = job.begin;
        rows.end = job.end;
        cache.Prime(S, first);
        for (int32_t y = first; y < last; ++y) {
            cache.Advance(S, y);
            rows.leaving = cache.Leaving();
            rows.first = y == first;
            rows.y = y;
            job.kernel(rows, data + static_cast<size_t>(y) * line, job.context);
        }
        return;
    }
    EdgeRows edges;
    edges.Attach(memory, S, job.n);
    edges.Prime(S, first);
    for (int32_t y = first; y < last; ++y) {
        edges.Advance(S, y);
        rows.first = y == first;
        rows.y = y;
        for (int32_t i = 0; i < edges.PieceCount(); ++i) {
            const EdgeRows::Piece piece = edges.PieceAt(i);
            rows.begin = piece.begin > job.begin ? piece.begin : job.begin;
            rows.end = piece.end < job.end ? piece.end : job.end;
            if (rows.begin >= rows.end) continue;
            rows.slot = piece.slot;
            rows.leaving = piece.leaving;
            if (job.reading == KernelRows::CarriedByPiece && job.withScratch)
                rows.scratch = memory + job.rowsBytes + job.pieceScratch * static_cast<size_t>(i);
            job.kernel(rows, data + static_cast<size_t>(y) * line, job.context);
        }
    }
}

}  // namespace

int32_t FilterBandCount(int64_t rows, size_t rowBytes, int32_t n, size_t bandBytes) {
    // A band re-reads n - 1 rows before its first output row (and a kernel
    // with state sets it up from n rows): at least 2 n rows a band keep that
    // small; below about 256 KB of pixels a band the threads' start costs
    // more than they save.
    int64_t minRows = MinRowsPerBand(static_cast<int64_t>(rowBytes));
    if (minRows < 2 * static_cast<int64_t>(n)) minRows = 2 * static_cast<int64_t>(n);
    int64_t bands = BandCount(rows, minRows);
    // Working memory of all bands within the larger of 64 MB and the image.
    const double pixels = static_cast<double>(rows) * static_cast<double>(rowBytes);
    const double limit = pixels > 64.0 * (1 << 20) ? pixels : 64.0 * (1 << 20);
    if (bandBytes != 0 && static_cast<double>(bandBytes) * static_cast<double>(bands) > limit)
        bands = static_cast<int64_t>(limit / static_cast<double>(bandBytes));
    return bands < 1 ? 1 : static_cast<int32_t>(bands);
}

uint16_t CheckFilterParameters(const WorkBitmap* S, bool parameterValid) {
    if (S->PixelType == PX_BINARY) return ZEL_ERR_PIXEL_TYPE;
    if (!parameterValid) return ZEL_ERR_PARAMETER;
    return ZEL_OK;
}

uint16_t RunFilterFrame(WorkBitmap* S, WorkBitmap* D, const WorkRegion* region, int32_t n, FilterRowKernel kernel,
                        const void* context, size_t scratchBytes, KernelRows reading) {

    WorkRegion work;
    if (zofGetClippingRect(S, region, &work) != ZEL_OK) return ZEL_ERR_PARAMETER;

    // The pixels are not cleared: every byte of every row is written below,
    // by the kernels in the work region and by the copy of the source outside
    // it; the base library clears the row padding.
    WorkBitmap R;
    std::memset(&R, 0, sizeof R);
    if (!zofAllockExUncleared(&R, S->PixelType, S->RowAlignment, S->Width, S->Height, S->BitsPerComponent))
        return ZEL_ERR_WORK_BITMAP;

    if (region != nullptr && R.Data != nullptr && S->Data != nullptr) {
        // Pixels outside the work region keep the source's values.
        const size_t rowBytes = static_cast<size_t>(S->BytesPerLine < R.BytesPerLine ? S->BytesPerLine : R.BytesPerLine);
        for (int32_t y = 0; y < S->Height; ++y)
            std::memcpy(R.Data + static_cast<size_t>(y) * R.BytesPerLine,
                        S->Data + static_cast<size_t>(y) * S->BytesPerLine, rowBytes);
    }

    R.ColorCount = S->ColorCount;
    R.TransparentColorIndex = -1;
    const uint16_t copied = CopyAttachedData(&R, S);
    if (copied != ZEL_OK) return copied;

    // A work region that reaches outside the bitmap is cut to it, so that no
    // row or column outside the buffers is ever written.
    int32_t left = work.Left < 0 ? 0 : work.Left;
    int32_t top = work.Top < 0 ? 0 : work.Top;
    int64_t right = static_cast<int64_t>(work.Left) + work.Width;
    int64_t bottom = static_cast<int64_t>(work.Top) + work.Height;
    if (right > S->Width) right = S->Width;
    if (bottom > S->Height) bottom = S->Height;
    const bool anyPixel = right > left && bottom > top && S->Width > 0 && S->Height > 0;

    if (anyPixel) {
        // One block for all bands, made here on the calling thread before any
        // band starts: each band's window rows, then its scratch block.
        BandJob job;
        job.S = S;
        job.R = &R;
        job.kernel = kernel;
        job.context = context;
        job.reading = reading;
        job.n = n;
        job.top = top;
        job.rows = bottom - top;
        job.begin = static_cast<size_t>(left) * S->BytesPerPixel;
        job.end = static_cast<size_t>(right) * S->BytesPerPixel;
        job.withScratch = scratchBytes != 0;
        size_t windowBytes = 0, total = 0;
        bool ready = reading == KernelRows::Carried ? RowCache::BlockBytes(S, n, &windowBytes)
                                                    : EdgeRows::BlockBytes(S, n, &windowBytes);
        ready = ready && scratchBytes != SIZE_MAX && windowBytes < SIZE_MAX / 4 && scratchBytes < SIZE_MAX / 4;
        uint8_t* memory = nullptr;
        if (ready) {
            job.rowsBytes = RoundUp64(windowBytes);
            job.pieceScratch = RoundUp64(scratchBytes);
            const size_t scratchCount = reading == KernelRows::CarriedByPiece ? EdgeRows::kMaxPieces : 1;
            job.bandBytes = job.rowsBytes + job.pieceScratch * scratchCount;
            job.bands = FilterBandCount(job.rows, job.end - job.begin, n, job.bandBytes);
            ready = CheckedSize(job.bandBytes, static_cast<size_t>(job.bands), &total) &&
                    CheckedSizeAdd(total, 64, &total);
            if (ready) memory = static_cast<uint8_t*>(HeapAllocate(total));
            ready = memory != nullptr;
        }
        if (!ready) {
            zofFree(&R);
            return ZEL_ERR_WORK_BITMAP;
        }
        job.memory = memory + ((64 - (reinterpret_cast<uintptr_t>(memory) & 63)) & 63);
        const BandJob* shared = &job;
        ParallelBands(job.rows, job.bands, [shared](int band, int64_t first, int64_t last) {
            RunBand(*shared, band, shared->top + static_cast<int32_t>(first), shared->top + static_cast<int32_t>(last));
        });
        HeapRelease(memory);
    }

    if (S->ColorMap != nullptr && R.ColorMap != nullptr) std::memcpy(R.ColorMap, S->ColorMap, ZEL_COLORMAP_BYTES);

    if (D == nullptr) {
        zofFree(S);
        *S = R;
    } else {
        *D = R;
    }
    return ZEL_OK;
}

}  // namespace zel
