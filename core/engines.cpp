// SPDX-License-Identifier: MIT
#include "engines.h"

#include <algorithm>
#include <cstring>

#include "common/parallel.h"
#include "core/clamped_shift.h"
#include "core/table_lookup.h"
#include "frame.h"
#include "zelbase.h"

namespace zel {

void ReduceGreyLevels(uint8_t T[256], int n) {
    uint8_t reduced[256] = {0};
    for (int v = 0; v < n; ++v) reduced[v] = static_cast<uint8_t>(((n - 1) * T[(v * 255) / (n - 1)]) / 255);
    std::memcpy(T, reduced, 256);
}

namespace {

void MapColorMap(const WorkBitmap* S, WorkBitmap* O, const uint8_t* t0, const uint8_t* t1, const uint8_t* t2) {
    if (O->ColorMap != S->ColorMap) std::memcpy(O->ColorMap, S->ColorMap, ZEL_COLORMAP_BYTES);
    uint8_t* red = O->ColorMap;
    uint8_t* green = red + 256;
    uint8_t* blue = green + 256;
    const int count = S->ColorCount < 256 ? S->ColorCount : 256;
    for (int i = 0; i < count; ++i) {
        red[i] = t0[red[i]];
        green[i] = t1[green[i]];
        blue[i] = t2[blue[i]];
    }
}

// Maps n bytes from s to d with the tables in turn (byte j uses table j %
// period); s and d may be the same. The tables are local copies, so the
// compiler knows the stores into the pixels cannot change them; 12 values are
// looked up before any is stored.
template <int period>
inline void MapBytes(const uint8_t* s, uint8_t* d, size_t n, const uint8_t (&t)[3][256]) {
    size_t j = 0;
    for (; j + 12 <= n; j += 12) {
        uint8_t v[12];
        for (int k = 0; k < 12; ++k) v[k] = t[k % period][s[j + k]];
        std::memcpy(d + j, v, 12);
    }
    for (int k = 0; j < n; ++j, ++k) d[j] = t[k % period][s[j]];
}

// Four-byte pixels: the three colour bytes from `first` on are mapped, the
// fourth byte (alpha) is carried over.
inline void MapQuads(const uint8_t* s, uint8_t* d, size_t pixels, int first, const uint8_t (&t)[3][256]) {
    if (first == 1) {
        // Alpha-first types: byte 0 is alpha and is kept; the colour bytes
        // 1..3 are mapped.
        for (size_t i = 0; i < pixels; ++i, s += 4, d += 4) {
            const uint8_t a = t[0][s[1]], b = t[1][s[2]], c = t[2][s[3]];
            d[0] = s[0], d[1] = a, d[2] = b, d[3] = c;
        }
    } else {
        // byte 3 (alpha of PX_RGBA and PX_BGRA) is kept
        for (size_t i = 0; i < pixels; ++i, s += 4, d += 4) {
            const uint8_t a = t[0][s[0]], b = t[1][s[1]], c = t[2][s[2]];
            d[0] = a, d[1] = b, d[2] = c, d[3] = s[3];
        }
    }
}

// Visits the pixels of the work region of S with one table per byte position
// and writes them into O (O is S in place). With a separate O, everything
// outside the region (other rows, the bytes around the region in its rows,
// padding, alpha) is copied from S, so O ends as the destination copy mapped
// over the region.
void MapPixels(const WorkBitmap* S, WorkBitmap* O, const WorkRegion& r, const uint8_t* t0, const uint8_t* t1,
               const uint8_t* t2) {
    const int bpp = O->BytesPerPixel;
    uint8_t t[3][256];
    std::memcpy(t[0], t0, 256);
    std::memcpy(t[1], t1, 256);
    std::memcpy(t[2], t2, 256);
    const bool apart = O != S;
    if (O->Data == nullptr || S->Data == nullptr) return;  // no pixels
    const size_t rowBytes =
        static_cast<size_t>(O->BytesPerLine < S->BytesPerLine ? O->BytesPerLine : S->BytesPerLine);
    const size_t left = static_cast<size_t>(r.Left) * bpp;
    const size_t n = static_cast<size_t>(r.Width) * bpp;
    const int first = bpp == 4 ? FirstColorByte(O->PixelType) : 0;
    // Tables that are clamped shifts (the negative, the balance) are applied
    // as vector arithmetic; alpha positions keep their bytes (shift zero).
    ShiftPattern shifts{};
    const int period = bpp == 4 ? 4 : (bpp == 3 ? 3 : 1);
    bool shifted = true;
    for (int k = 0; k < (period == 1 ? 1 : 3) && shifted; ++k)
        shifted = SetClampedShift(t[k], (period == 4 ? first : 0) + k, period, &shifts);
    // One table for every byte (grey, or three-byte pixels with three equal
    // tables): vector lookups where the processor has them.
    const bool oneTable = bpp == 1 || (bpp == 3 && std::memcmp(t[0], t[1], 256) == 0 && std::memcmp(t[0], t[2], 256) == 0);
    // A run of bytes of whole pixels, mapped.
    auto mapRun = [&](const uint8_t* s, uint8_t* d, size_t bytes) {
        if (shifted) {
            ApplyShifts(s, d, bytes, shifts);
            return;
        }
        if (oneTable && LookupBytes(s, d, bytes, t[0])) return;
        switch (bpp) {
            case 4: MapQuads(s, d, bytes / 4, first, t); break;
            case 3: MapBytes<3>(s, d, bytes, t); break;
            default: MapBytes<1>(s, d, bytes, t); break;
        }
    };
    // With a destination every row is written (rows outside the region are
    // copied); in place only the region's rows are visited.
    const int64_t rows = apart ? O->Height : r.Height;
    const int64_t top = apart ? 0 : r.Top;
    // Rows of whole width without padding follow each other in memory, and a
    // row is a whole number of periods of the tables, so a band of them is
    // mapped as one run: no per-row calls, and the vector loops run on
    // through the row ends.
    const bool contiguous = static_cast<size_t>(O->BytesPerLine) == n && static_cast<size_t>(S->BytesPerLine) == n;
    ParallelRows(rows, MinRowsPerBand(static_cast<int64_t>(n)), [&](int64_t from, int64_t to) {
        if (contiguous) {
            // The band's rows of the region: [a, b); with a destination the
            // rest of the band is copied.
            const int64_t a = std::clamp(static_cast<int64_t>(r.Top), top + from, top + to);
            const int64_t b = std::clamp(static_cast<int64_t>(r.Top) + r.Height, a, top + to);
            auto at = [&](uint8_t* data, int64_t y) { return data + static_cast<size_t>(y) * n; };
            if (apart) {
                std::memcpy(at(O->Data, top + from), at(S->Data, top + from), static_cast<size_t>(a - top - from) * n);
                std::memcpy(at(O->Data, b), at(S->Data, b), static_cast<size_t>(top + to - b) * n);
            }
            mapRun(at(S->Data, a), at(O->Data, a), static_cast<size_t>(b - a) * n);
            return;
        }
        for (int64_t y = top + from; y < top + to; ++y) {
            const uint8_t* srow = S->Data + static_cast<size_t>(y) * S->BytesPerLine;
            uint8_t* orow = O->Data + static_cast<size_t>(y) * O->BytesPerLine;
            if (apart) {
                if (y < r.Top || y >= r.Top + r.Height) {
                    std::memcpy(orow, srow, rowBytes);
                    continue;
                }
                std::memcpy(orow, srow, left);
                std::memcpy(orow + left + n, srow + left + n, rowBytes - left - n);
            }
            mapRun(srow + left, orow + left, n);
        }
    });
}

uint16_t RunEngine(WorkBitmap* S, WorkBitmap* D, const WorkRegion* region, uint8_t* t0, const uint8_t* t1,
                   const uint8_t* t2, bool single) {
    // The tables of an indexed bitmap change its colour map; without one there
    // are no colours to map, and the pixels are indices into nothing: 50, as
    // for any bitmap that cannot be used. (A PX_GREY bitmap without a map is
    // mapped on its levels like any other.)
    if (S->PixelType == PX_INDEXED && S->ColorMap == nullptr) return ZEL_ERR_UNUSABLE;
    WorkRegion r;
    const uint16_t code = zofGetClippingRect(S, region, &r);
    if (code != ZEL_OK) return code;
    if (D != nullptr) {
        // The pixels of a PX_INDEXED bitmap are copied as they are; other
        // pixels are mapped from S straight into D below.
        const bool indexed = S->PixelType == PX_INDEXED;
        const uint16_t copied = MakeDestinationCopy(S, D, !single, indexed);
        if (copied != ZEL_OK) return copied;
    }
    WorkBitmap* O = OutputOf(S, D);
    // A PX_GREY bitmap whose level count lies outside 2..255 is mapped as 256
    // levels: there is no smaller scale to reduce to.
    if (single && O->PixelType == PX_GREY && O->ColorCount >= 2 && O->ColorCount < 256)
        ReduceGreyLevels(t0, O->ColorCount);
    if (O->PixelType == PX_INDEXED) {
        MapColorMap(S, O, t0, t1, t2);
        return ZEL_OK;
    }
    MapPixels(S, O, r, t0, t1, t2);
    return ZEL_OK;
}

}  // namespace

uint16_t SingleTableEngine(WorkBitmap* S, WorkBitmap* D, const WorkRegion* region, uint8_t T[256]) {
    return RunEngine(S, D, region, T, T, T, true);
}

uint16_t ThreeTableEngine(WorkBitmap* S, WorkBitmap* D, const WorkRegion* region, const uint8_t T[768]) {
    // The pixel loop never writes through t0 in the three-table case.
    uint8_t t0[256];
    std::memcpy(t0, T, 256);
    return RunEngine(S, D, region, t0, T + 256, T + 512, false);
}

}  // namespace zel
