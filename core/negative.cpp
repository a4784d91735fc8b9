// SPDX-License-Identifier: MIT
// zelNegative: inverts every pixel; PX_BINARY bit by bit, every other type
// through the single-table engine.
#include "engines.h"
#include "frame.h"
#include "zel.h"
#include "zelbase.h"

namespace zel {
namespace {

uint16_t InvertBits(WorkBitmap* S, WorkBitmap* D, const WorkRegion* region) {
    WorkRegion r;
    if (zofGetClippingRect(S, region, &r) != ZEL_OK) return ZEL_ERR_PARAMETER;
    if (D != nullptr) {
        // Pixels, colour count, transparent index and attached data; no colour map.
        const uint16_t copied = MakeDestinationCopy(S, D, false);
        if (copied != ZEL_OK) return copied;
    }
    WorkBitmap* O = OutputOf(S, D);
    for (int32_t y = r.Top; y < r.Top + r.Height; ++y) {
        uint8_t* row = O->Data + static_cast<size_t>(y) * O->BytesPerLine;
        for (int32_t x = r.Left; x < r.Left + r.Width; ++x)
            zofCleanAndSetBitAtBuffer(row, x, zofGetBitAtBuffer(row, x) ? 0 : 1);
    }
    return ZEL_OK;
}

}  // namespace
}  // namespace zel

extern "C" ZEL_API uint16_t zelNegative(BitmapRecord* src, BitmapRecord** dst) {
    return zel::RunOperationFrame(src, dst, [](WorkBitmap* S, WorkBitmap* D, const WorkRegion* region) -> uint16_t {
        if (S->PixelType == PX_BINARY) return zel::InvertBits(S, D, region);
        uint8_t T[256];
        for (int v = 0; v < 256; ++v) T[v] = static_cast<uint8_t>(255 - v);
        return zel::SingleTableEngine(S, D, region, T);
    });
}
