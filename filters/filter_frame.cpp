#include "filter_frame.h"

#include <cstring>

#include "core/frame.h"
#include "core/heap.h"
#include "row_cache.h"
#include "zelbase.h"

namespace zel {

size_t ScratchPerCacheByte(const WorkBitmap* S, int32_t n, size_t elementBytes) {
    size_t row = 0, bytes = 0;
    if (!RowBufferBytes(S->Width, S->BytesPerPixel, n, &row)) return SIZE_MAX;
    if (!CheckedSize(row, elementBytes, &bytes)) return SIZE_MAX;
    return bytes;
}

uint16_t RunFilterFrame(WorkBitmap* S, WorkBitmap* D, const WorkRegion* region, int32_t n, bool parameterValid,
                        FilterRowKernel kernel, void* context, size_t scratchBytes) {
    if (S->PixelType == PX_BINARY) return ZEL_ERR_PIXEL_TYPE;
    if (!parameterValid) return ZEL_ERR_PARAMETER;

    WorkRegion work;
    if (zofGetClippingRect(S, region, &work) != ZEL_OK) return ZEL_ERR_PARAMETER;

    WorkBitmap R;
    std::memset(&R, 0, sizeof R);
    if (!zofAllockEx(&R, S->PixelType, S->RowAlignment, S->Width, S->Height, S->BitsPerComponent))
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
        RowCache cache;
        bool ready = cache.Allocate(S, n);
        void* scratch = nullptr;
        if (ready && scratchBytes != 0) {
            scratch = scratchBytes == SIZE_MAX ? nullptr : HeapAllocate(scratchBytes);
            ready = scratch != nullptr;
        }
        if (!ready) {
            zofFree(&R);
            return ZEL_ERR_WORK_BITMAP;
        }
        FilterRows rows;
        rows.slot = cache.Slots();
        rows.leaving = nullptr;
        rows.scratch = scratch;
        rows.n = n;
        rows.half = n / 2;
        rows.b = S->BytesPerPixel;
        rows.width = S->Width;
        rows.begin = static_cast<size_t>(left) * S->BytesPerPixel;
        rows.end = static_cast<size_t>(right) * S->BytesPerPixel;
        cache.Prime(S, top);
        for (int32_t y = top; y < bottom; ++y) {
            cache.Advance(S, y);
            rows.leaving = cache.Leaving();
            rows.first = y == top;
            rows.y = y;
            kernel(rows, R.Data + static_cast<size_t>(y) * R.BytesPerLine, context);
        }
        HeapRelease(scratch);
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
