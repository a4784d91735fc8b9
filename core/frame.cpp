// SPDX-License-Identifier: MIT
#include "frame.h"

#include <cstring>

#include "common/records.h"
#include "zelbase.h"

namespace zel {

uint16_t BeginOperationFrame(BitmapRecord* source, BitmapRecord** destination, FrameState* state) {
    // A record whose fields contradict each other cannot be read safely.
    if (!RecordIsUsable(source)) return ZEL_ERR_UNUSABLE;
    if (source->BitsPerComponent > 8) return ZEL_ERR_UNUSABLE;
    state->source = source;
    state->fresh = nullptr;
    if (destination != nullptr && *destination != source) {
        auto* record = static_cast<BitmapRecord*>(zelMemoryAlloc(sizeof(BitmapRecord)));
        *destination = record;
        if (record == nullptr) return ZEL_ERR_MEMORY;
        // The fields the conversion does not write are zeroed rather than left
        // undefined.
        std::memset(record, 0, sizeof *record);
        state->fresh = record;
    }
    ToWorkBitmap(&state->S, source);
    std::memset(&state->D, 0, sizeof state->D);
    return ZEL_OK;
}

uint16_t EndOperationFrame(BitmapRecord** destination, FrameState* state, uint16_t code) {
    if (state->fresh == nullptr) {
        ToBitmapRecord(state->source, &state->S);
        return code;
    }
    if (code == ZEL_OK) {
        ToBitmapRecord(state->fresh, &state->D);
    } else {
        zelMemoryFree(state->fresh);
        *destination = nullptr;
    }
    return code;
}

void CopyPixelRows(const WorkBitmap* S, WorkBitmap* D, int64_t first, int64_t last) {
    if (D->Data == nullptr || S->Data == nullptr || first >= last) return;
    if (D->BytesPerLine == S->BytesPerLine) {
        const size_t row = static_cast<size_t>(D->BytesPerLine);
        std::memcpy(D->Data + static_cast<size_t>(first) * row, S->Data + static_cast<size_t>(first) * row,
                    row * static_cast<size_t>(last - first));
        return;
    }
    // A caller's record with rows longer than the base library would
    // allocate: copy row by row so that pixels stay in their rows.
    const size_t row = static_cast<size_t>(D->BytesPerLine < S->BytesPerLine ? D->BytesPerLine : S->BytesPerLine);
    for (int64_t y = first; y < last; ++y)
        std::memcpy(D->Data + static_cast<size_t>(y) * D->BytesPerLine, S->Data + static_cast<size_t>(y) * S->BytesPerLine,
                    row);
}

uint16_t MakeDestinationCopy(const WorkBitmap* S, WorkBitmap* D, bool copyColorMap, bool copyPixels) {
    // Without the copy the caller writes every pixel byte, so the new pixels
    // are not cleared first (only the row padding is).
    const int32_t made = copyPixels ? zofAllock(D, S->PixelType, S->RowAlignment, S->Width, S->Height)
                                    : zofAllockExUncleared(D, S->PixelType, S->RowAlignment, S->Width, S->Height, 0);
    if (!made) return ZEL_ERR_WORK_BITMAP;
    if (copyPixels) CopyPixelRows(S, D, 0, D->Height);
    D->ColorCount = S->ColorCount;
    D->TransparentColorIndex = S->TransparentColorIndex;
    if (copyColorMap && S->ColorMap != nullptr && D->ColorMap != nullptr)
        std::memcpy(D->ColorMap, S->ColorMap, ZEL_COLORMAP_BYTES);
    return CopyAttachedData(D, S);
}

uint16_t CopyAttachedData(WorkBitmap* N, const WorkBitmap* S) {
    zofCopyExtendedData(N, S);
    // zofCopyExtendedData cannot report a failed copy of attached data: a block
    // the source has and the new bitmap lacks means it ran out of memory.
    if ((S->Attached1 != nullptr && N->Attached1 == nullptr) || (S->Attached2 != nullptr && N->Attached2 == nullptr) ||
        (S->Attached3 != nullptr && N->Attached3 == nullptr)) {
        zofFree(N);
        return ZEL_ERR_WORK_BITMAP;
    }
    return ZEL_OK;
}

}  // namespace zel
