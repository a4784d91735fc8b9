// SPDX-License-Identifier: MIT
// zelSwapColors: reorders the three colour channels of every pixel, or of every
// colour-map entry of an indexed bitmap, by one of five fixed permutations.
#include <cstring>

#include "common/channel_permute.h"
#include "core/engines.h"
#include "core/frame.h"
#include "common/parallel.h"
#include "zel.h"
#include "zelbase.h"

namespace zel {
namespace {

// For each mode, the source byte that result byte 0, 1, 2 takes; modes 5 and
// above keep the pixel.
const uint8_t kSwapOrder[5][3] = {
    {0, 2, 1},  // 0: green and blue exchanged (on RGB)
    {2, 1, 0},  // 1: red and blue exchanged
    {1, 2, 0},  // 2: red takes green, green takes blue, blue takes red
    {1, 0, 2},  // 3: red and green exchanged
    {2, 0, 1},  // 4: red takes blue, green takes red, blue takes green
};

uint16_t SwapAlgorithm(WorkBitmap* S, WorkBitmap* D, const WorkRegion* region, unsigned mode) {
    if (S->PixelType == PX_BINARY) return ZEL_ERR_PIXEL_TYPE;
    // The colour-map loop reads entries 0 .. ColorCount - 1 of a 256-entry map;
    // a larger count would reach past it. The frame refuses such records, and
    // so does the algorithm for any caller.
    if (S->PixelType == PX_INDEXED && S->ColorCount > 256) return ZEL_ERR_UNUSABLE;
    // An indexed bitmap is swapped in its colour map; without one it has no
    // colours to swap: 50, like any bitmap that cannot be used.
    if (S->PixelType == PX_INDEXED && S->ColorMap == nullptr) return ZEL_ERR_UNUSABLE;
    WorkRegion r;
    if (zofGetClippingRect(S, region, &r) != ZEL_OK) return ZEL_ERR_PARAMETER;
    // Alpha-first types permute their colour bytes 1..3 and keep alpha (byte
    // 0). PX_ABGR, whose colour bytes run blue, green, red as in PX_BGR, has
    // modes 0 and 3 exchanged like PX_BGR and PX_BGRA, so that modes 0, 1 and
    // 3 exchange the same named channels on every type.
    if ((S->PixelType == PX_BGR || S->PixelType == PX_BGRA || S->PixelType == PX_ABGR) && (mode == 0 || mode == 3))
        mode = 3 - mode;

    WorkBitmap N;
    std::memset(&N, 0, sizeof N);
    // Every pixel byte of N is written below (copied or permuted): it is not
    // cleared first.
    if (!zofAllockExUncleared(&N, S->PixelType, S->RowAlignment, S->Width, S->Height, S->BitsPerComponent))
        return ZEL_ERR_WORK_BITMAP;
    N.ColorCount = S->ColorCount;
    N.TransparentColorIndex = -1;  // the result never has a transparent colour
    const uint16_t copied = CopyAttachedData(&N, S);
    if (copied != ZEL_OK) return copied;

    // The whole colour map is carried over: for PX_INDEXED before its entries
    // are permuted, and for PX_GREY too, whose pixels come out unchanged and
    // which would otherwise get the base library's default map in place of its
    // own.
    if (S->ColorMap != nullptr && N.ColorMap != nullptr) std::memcpy(N.ColorMap, S->ColorMap, ZEL_COLORMAP_BYTES);
    if (S->PixelType == PX_INDEXED) {
        if (N.ColorMap != nullptr && mode < 5) {
            const uint8_t* order = kSwapOrder[mode];
            for (int i = 0; i < S->ColorCount; ++i)
                for (int k = 0; k < 3; ++k) N.ColorMap[256 * k + i] = S->ColorMap[256 * order[k] + i];
        }
    }

    // Every byte of every row is copied (padding and the bytes the mode leaves
    // alone included; rows are addressed with each bitmap's own BytesPerLine),
    // the pixels of the work region permuted on the way, in row bands.
    const size_t row = static_cast<size_t>(N.BytesPerLine < S->BytesPerLine ? N.BytesPerLine : S->BytesPerLine);
    const bool permute = S->PixelType != PX_INDEXED && S->BytesPerPixel >= 3 && mode < 5;
    const int bpp = S->BytesPerPixel;
    const int first = bpp == 4 ? FirstColorByte(S->PixelType) : 0;
    // Byte k of a result pixel is byte pick[k] of the source pixel; alpha
    // stays where it is.
    int pick[4] = {0, 1, 2, 3};
    if (permute)
        for (int k = 0; k < 3; ++k) pick[first + k] = first + kSwapOrder[mode][k];
    const size_t left = static_cast<size_t>(r.Left) * static_cast<size_t>(bpp);
    const size_t right = left + static_cast<size_t>(r.Width) * static_cast<size_t>(bpp);
    if (row != 0)
        ParallelRows(S->Height, MinRowsPerBand(static_cast<int64_t>(row)), [&](int64_t top, int64_t bottom) {
            for (int64_t y = top; y < bottom; ++y) {
                const uint8_t* srow = S->Data + static_cast<size_t>(y) * S->BytesPerLine;
                uint8_t* nrow = N.Data + static_cast<size_t>(y) * N.BytesPerLine;
                if (!permute || y < r.Top || y >= r.Top + r.Height) {
                    std::memcpy(nrow, srow, row);
                    continue;
                }
                std::memcpy(nrow, srow, left);
                PermuteChannels(nrow + left, srow + left, r.Width, bpp, pick);
                std::memcpy(nrow + right, srow + right, row - right);
            }
        });

    if (D == nullptr) {
        zofFree(S);
        *S = N;
    } else {
        *D = N;
    }
    return ZEL_OK;
}

}  // namespace
}  // namespace zel

extern "C" ZEL_API uint16_t zelSwapColors(BitmapRecord* src, BitmapRecord** dst, uint16_t mode) {
    return zel::RunOperationFrame(src, dst, [mode](WorkBitmap* S, WorkBitmap* D, const WorkRegion* region) {
        return zel::SwapAlgorithm(S, D, region, mode);
    });
}
