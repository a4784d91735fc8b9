#include "engines.h"

#include <cstring>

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

// Maps n bytes at p with the tables in turn (byte j uses table j % period).
// The tables are local copies, so the compiler knows the stores into the
// pixels cannot change them; 12 values are looked up before any is stored.
template <int period>
inline void MapBytes(uint8_t* p, size_t n, const uint8_t (&t)[3][256]) {
    size_t j = 0;
    for (; j + 12 <= n; j += 12) {
        uint8_t v[12];
        for (int k = 0; k < 12; ++k) v[k] = t[k % period][p[j + k]];
        std::memcpy(p + j, v, 12);
    }
    for (int k = 0; j < n; ++j, ++k) p[j] = t[k % period][p[j]];
}

// Visits the pixels of the work region of O with one table per byte position.
void MapPixels(WorkBitmap* O, const WorkRegion& r, const uint8_t* t0, const uint8_t* t1, const uint8_t* t2) {
    const int bpp = O->BytesPerPixel;
    uint8_t t[3][256];
    std::memcpy(t[0], t0, 256);
    std::memcpy(t[1], t1, 256);
    std::memcpy(t[2], t2, 256);
    for (int32_t y = r.Top; y < r.Top + r.Height; ++y) {
        uint8_t* p = O->Data + static_cast<size_t>(y) * O->BytesPerLine + static_cast<size_t>(r.Left) * bpp;
        const size_t n = static_cast<size_t>(r.Width) * bpp;
        uint8_t* const end = p + n;
        switch (bpp) {
            case 4:
                if (FirstColorByte(O->PixelType) == 1) {
                    // Alpha-first types: byte 0 is alpha and is kept; the colour
                    // bytes 1..3 are mapped.
                    for (; p < end; p += 4) {
                        const uint8_t a = t[0][p[1]], b = t[1][p[2]], c = t[2][p[3]];
                        p[1] = a, p[2] = b, p[3] = c;
                    }
                } else {
                    // byte 3 (alpha of PX_RGBA and PX_BGRA) is kept
                    for (; p < end; p += 4) {
                        const uint8_t a = t[0][p[0]], b = t[1][p[1]], c = t[2][p[2]];
                        p[0] = a, p[1] = b, p[2] = c;
                    }
                }
                break;
            case 3:
                MapBytes<3>(p, n, t);
                break;
            default:
                MapBytes<1>(p, n, t);
                break;
        }
    }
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
        const uint16_t copied = MakeDestinationCopy(S, D, !single);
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
    MapPixels(O, r, t0, t1, t2);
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
