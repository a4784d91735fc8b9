// SPDX-License-Identifier: MIT
// Histogram operations: normalize, automatic levels, automatic contrast,
// equalize, equalize on luminance, and the colour balance. The tables come from
// counts over the whole source and are applied through the lookup engines.
#include <algorithm>
#include <cstring>

#include "core/engines.h"
#include "core/frame.h"
#include "core/heap.h"
#include "common/parallel.h"
#include "common/simd.h"
#include "tone/tone.h"
#include "zel.h"

namespace zel {

namespace {

// Counting spreads consecutive pixels over four banks of counters, so that
// runs of equal values (common in photographs) do not wait on one counter;
// the banks are added up at the end.
constexpr int kBanks = 4;
using Banks = int64_t[kBanks][3][256];
struct BandBanks {
    Banks banks;
};

template <int bpp, int n>
void CountChannels(const WorkBitmap* S, int first, Banks& banks, int64_t top, int64_t bottom) {
    for (int64_t y = top; y < bottom; ++y) {
        const uint8_t* p = S->Data + static_cast<size_t>(y) * S->BytesPerLine + first;
        int32_t x = 0;
        for (; x + kBanks <= S->Width; x += kBanks, p += kBanks * bpp)
            for (int b = 0; b < kBanks; ++b)
                for (int k = 0; k < n; ++k) ++banks[b][k][p[b * bpp + k]];
        for (; x < S->Width; ++x, p += bpp)
            for (int k = 0; k < n; ++k) ++banks[0][k][p[k]];
    }
}

// The luminance (or the byte itself) of every pixel, through a table of
// intensities for one-byte pixels.
template <int bpp>
void CountLuminance(const WorkBitmap* S, int r, int g, int b, const int* intensity, Banks& banks, int64_t top,
                    int64_t bottom) {
    for (int64_t y = top; y < bottom; ++y) {
        const uint8_t* p = S->Data + static_cast<size_t>(y) * S->BytesPerLine;
        auto value = [&](const uint8_t* q) {
            return bpp == 1 ? intensity[q[0]] : (77 * q[r] + 150 * q[g] + 29 * q[b]) >> 8;
        };
        int32_t x = 0;
        for (; x + kBanks <= S->Width; x += kBanks, p += kBanks * bpp)
            for (int k = 0; k < kBanks; ++k) ++banks[k][0][value(p + k * bpp)];
        for (; x < S->Width; ++x, p += bpp) ++banks[0][0][value(p)];
    }
}

// Runs count(banks, top, bottom) over the rows of S into banks: on large
// bitmaps in row bands, each band into counters of its own (one heap block for
// all bands, allocated here before they start), added into banks band by band
// in order. When that block cannot be had, the rows are counted on this
// thread: the counts are the same either way.
template <typename Count>
void CountRows(const WorkBitmap* S, Banks& banks, Count count) {
    const int64_t rowBytes = static_cast<int64_t>(S->Width) * S->BytesPerPixel;
    const int bands = BandCount(S->Height, MinRowsPerBand(rowBytes));
    if (bands > 1) {
        HeapBuffer<BandBanks> perBand(static_cast<size_t>(bands));
        if (perBand) {
            ParallelBands(S->Height, bands, [&](int k, int64_t top, int64_t bottom) {
                Banks& own = perBand[static_cast<size_t>(k)].banks;
                std::memset(own, 0, sizeof own);
                count(own, top, bottom);
            });
            for (int k = 0; k < bands; ++k) {
                const int64_t* from = &perBand[static_cast<size_t>(k)].banks[0][0][0];
                int64_t* to = &banks[0][0][0];
                for (size_t i = 0; i < sizeof(Banks) / sizeof(int64_t); ++i) to[i] += from[i];
            }
            return;
        }
    }
    count(banks, 0, S->Height);
}

void AddBanks(const Banks& banks, int n, Histogram* H) {
    for (int k = 0; k < n; ++k)
        for (int v = 0; v < 256; ++v) {
            int64_t sum = 0;
            for (int b = 0; b < kBanks; ++b) sum += banks[b][k][v];
            H[k][v] = sum;
        }
}

}  // namespace

int ChannelHistograms(const WorkBitmap* S, Histogram H[3]) {
    std::memset(H, 0, sizeof(Histogram) * 3);
    Banks banks = {};
    const int bpp = S->BytesPerPixel;
    switch (bpp) {
        case 1:
            CountRows(S, banks, [S](Banks& b, int64_t top, int64_t bottom) { CountChannels<1, 1>(S, 0, b, top, bottom); });
            break;
        case 3:
            CountRows(S, banks, [S](Banks& b, int64_t top, int64_t bottom) { CountChannels<3, 3>(S, 0, b, top, bottom); });
            break;
        case 4: {
            const int first = FirstColorByte(S->PixelType);
            CountRows(S, banks,
                      [S, first](Banks& b, int64_t top, int64_t bottom) { CountChannels<4, 3>(S, first, b, top, bottom); });
            break;
        }
        default: return 0;  // the frame admits no other byte pixels
    }
    const int n = bpp == 4 ? 3 : bpp;
    AddBanks(banks, n, H);
    return n;
}

void LuminanceHistogram(const WorkBitmap* S, Histogram H) {
    Banks banks = {};
    const int bpp = S->BytesPerPixel;
    if (bpp == 1) {
        // A PX_GREY bitmap of fewer than 256 levels counts the intensity each
        // level stands for (levels beyond the scale count as 255): the
        // single-table engine maps such a bitmap as intensities 0..255 through
        // its grey level reduction, so the table derived from these counts must
        // be one over intensities too. The same rule as the engine decides
        // which bitmaps are reduced.
        const int levels = S->ColorCount;
        const bool reduced = S->PixelType == PX_GREY && levels >= 2 && levels < 256;
        int intensity[256];
        for (int v = 0; v < 256; ++v) {
            const int i = reduced ? (v * 255) / (levels - 1) : v;
            intensity[v] = i > 255 ? 255 : i;
        }
        CountRows(S, banks, [&](Banks& bk, int64_t top, int64_t bottom) {
            CountLuminance<1>(S, 0, 0, 0, intensity, bk, top, bottom);
        });
    } else {
        int r = 0, g = 1, b = 2;
        switch (S->PixelType) {
            case PX_BGR:
            case PX_BGRA: r = 2, g = 1, b = 0; break;
            case PX_ABGR: r = 3, g = 2, b = 1; break;
            case PX_ARGB: r = 1, g = 2, b = 3; break;
            default: break;
        }
        CountRows(S, banks, [&](Banks& bk, int64_t top, int64_t bottom) {
            if (bpp == 3)
                CountLuminance<3>(S, r, g, b, nullptr, bk, top, bottom);
            else
                CountLuminance<4>(S, r, g, b, nullptr, bk, top, bottom);
        });
    }
    AddBanks(banks, 1, reinterpret_cast<Histogram*>(H));
}

namespace {

// ---- extents: the smallest and largest value of every channel ----------------

// Position j of a row's pixel bytes is kept in slot j % kExtentSlots (a
// multiple of 3 and 4), so that the minimum and maximum run down whole rows
// as plain vector loops; the slots of a channel are combined at the end.
constexpr size_t kExtentSlots = 192;
struct SlotExtents {
    uint8_t lo[kExtentSlots], hi[kExtentSlots];
};

ZEL_INLINE void ExtentRowsBody(const WorkBitmap* S, int64_t top, int64_t bottom, SlotExtents* e) {
    const size_t n = static_cast<size_t>(S->Width) * static_cast<size_t>(S->BytesPerPixel);
    uint8_t lo[kExtentSlots], hi[kExtentSlots];
    std::memcpy(lo, e->lo, kExtentSlots);
    std::memcpy(hi, e->hi, kExtentSlots);
    for (int64_t y = top; y < bottom; ++y) {
        const uint8_t* p = S->Data + static_cast<size_t>(y) * static_cast<size_t>(S->BytesPerLine);
        size_t j = 0;
        for (; j + kExtentSlots <= n; j += kExtentSlots)
            for (size_t t = 0; t < kExtentSlots; ++t) {
                const uint8_t v = p[j + t];
                lo[t] = v < lo[t] ? v : lo[t];
                hi[t] = v > hi[t] ? v : hi[t];
            }
        for (size_t t = 0; j < n; ++j, ++t) {
            const uint8_t v = p[j];
            lo[t] = v < lo[t] ? v : lo[t];
            hi[t] = v > hi[t] ? v : hi[t];
        }
    }
    std::memcpy(e->lo, lo, kExtentSlots);
    std::memcpy(e->hi, hi, kExtentSlots);
}

using ExtentRows = void (*)(const WorkBitmap*, int64_t, int64_t, SlotExtents*);
void ExtentRowsBase(const WorkBitmap* S, int64_t top, int64_t bottom, SlotExtents* e) {
    ExtentRowsBody(S, top, bottom, e);
}
#if ZEL_HAVE_AVX2_DISPATCH
ZEL_TARGET_AVX2 void ExtentRowsAvx2(const WorkBitmap* S, int64_t top, int64_t bottom, SlotExtents* e) {
    ExtentRowsBody(S, top, bottom, e);
}
#endif
#if ZEL_HAVE_AVX512_DISPATCH
ZEL_TARGET_AVX512 void ExtentRowsAvx512(const WorkBitmap* S, int64_t top, int64_t bottom, SlotExtents* e) {
    ExtentRowsBody(S, top, bottom, e);
}
#endif

ExtentRows ExtentKernel() {
#if ZEL_HAVE_AVX512_DISPATCH
    return PickSimd<ExtentRows>(ExtentRowsBase, ExtentRowsAvx2, ExtentRowsAvx512);
#elif ZEL_HAVE_AVX2_DISPATCH
    return PickSimd<ExtentRows>(ExtentRowsBase, ExtentRowsAvx2, nullptr);
#else
    return ExtentRowsBase;
#endif
}

}  // namespace

int ChannelExtents(const WorkBitmap* S, int lo[3], int hi[3]) {
    const int bpp = S->BytesPerPixel;
    if (bpp != 1 && bpp != 3 && bpp != 4) return 0;  // the frame admits no other byte pixels
    const int n = bpp == 4 ? 3 : bpp;
    for (int k = 0; k < n; ++k) lo[k] = 0, hi[k] = 255;
    if (S->Width <= 0 || S->Height <= 0 || S->Data == nullptr) return n;
    // Each band has its own slots, on this stack: at most kMaxBands of them.
    constexpr int kMaxBands = 32;
    const int64_t rowBytes = static_cast<int64_t>(S->Width) * bpp;
    const int bands = std::min(kMaxBands, BandCount(S->Height, MinRowsPerBand(rowBytes)));
    SlotExtents slots[kMaxBands];
    const ExtentRows kernel = ExtentKernel();
    for (int b = 0; b < bands; ++b) {
        std::memset(slots[b].lo, 255, kExtentSlots);
        std::memset(slots[b].hi, 0, kExtentSlots);
    }
    ParallelBands(S->Height, bands, [&](int k, int64_t top, int64_t bottom) { kernel(S, top, bottom, &slots[k]); });
    // Channel k is byte position first + k of a pixel (four-byte pixels: see
    // FirstColorByte); rows shorter than the slots leave the unused ones at
    // lo 255, hi 0, which change nothing.
    const int first = bpp == 4 ? FirstColorByte(S->PixelType) : 0;
    for (int k = 0; k < n; ++k) {
        int l = 255, h = 0;
        for (int b = 0; b < bands; ++b)
            for (size_t t = static_cast<size_t>(first + k); t < kExtentSlots; t += static_cast<size_t>(bpp)) {
                l = std::min<int>(l, slots[b].lo[t]);
                h = std::max<int>(h, slots[b].hi[t]);
            }
        lo[k] = l, hi[k] = h;
    }
    return n;
}

namespace {

int64_t Threshold(const WorkBitmap* S) { return static_cast<int64_t>(S->Width) * S->Height / 1000; }

void StretchTable(uint8_t* T, int lo, int hi) {
    for (int i = 0; i < 256; ++i) {
        if (i < lo)
            T[i] = 0;
        else if (i > hi)
            T[i] = 255;
        else if (lo == hi)
            T[i] = static_cast<uint8_t>(i);
        else
            T[i] = static_cast<uint8_t>((255 * (i - lo)) / (hi - lo));
    }
}

// The smallest and largest value with a nonzero count; false when there is none.
bool Extent(const Histogram H, int* lo, int* hi) {
    int v = 0;
    while (v < 256 && H[v] == 0) ++v;
    if (v == 256) return false;
    *lo = v;
    v = 255;
    while (H[v] == 0) --v;
    *hi = v;
    return true;
}

// The first value counting up (lo) and down (hi) at which the running sum
// exceeds t; each keeps its value when the sum never does.
void Clip(const Histogram H, int64_t t, int* lo, int* hi) {
    int64_t sum = 0;
    for (int v = 0; v < 256; ++v)
        if ((sum += H[v]) > t) {
            *lo = v;
            break;
        }
    sum = 0;
    for (int v = 255; v >= 0; --v)
        if ((sum += H[v]) > t) {
            *hi = v;
            break;
        }
}

// Equalization table from the cumulative counts; level 0 is left out.
void EqualizeTable(const Histogram H, uint8_t* T) {
    int64_t C[256];
    int64_t sum = 0;
    for (int i = 0; i < 256; ++i) C[i] = sum += H[i];
    int64_t D = C[255] - C[0];
    if (D < 1) D = 1;
    for (int i = 0; i < 256; ++i)
        T[i] = static_cast<uint8_t>(
            TruncateToInt64(static_cast<double>(C[i] - C[0]) * 255.0 / static_cast<double>(D)));
}

// Output colour count of the histogram operations.
void SetFullColorCount(WorkBitmap* O) {
    if (O->PixelType == PX_GREY || O->PixelType == PX_INDEXED) O->ColorCount = 256;
}

// Common shape of the three channel-table operations: histograms of the
// source, one table per channel from build(histogram, table), the one-channel
// indexed rule, the three-table engine and the colour count rule.
// The tail of the channel-table operations: n tables in T, the one-channel
// indexed rule, the three-table engine and the colour count rule.
uint16_t ApplyChannelTables(WorkBitmap* S, WorkBitmap* D, const WorkRegion* region, int n, uint8_t T[768]) {
    // One-channel bitmaps: table 0 serves all three (for PX_INDEXED the red,
    // green and blue of the colour map; PX_GREY uses table 0 only).
    for (int k = n; k < 3; ++k) std::memcpy(T + 256 * k, T, 256);
    const uint16_t code = ThreeTableEngine(S, D, region, T);
    if (code == ZEL_OK) SetFullColorCount(OutputOf(S, D));
    return code;
}

template <typename Build>
uint16_t ChannelTableAlgorithm(WorkBitmap* S, WorkBitmap* D, const WorkRegion* region, Build build) {
    if (S->PixelType == PX_BINARY) return ZEL_ERR_PIXEL_TYPE;
    Histogram H[3];
    const int n = ChannelHistograms(S, H);
    uint8_t T[768];
    for (int k = 0; k < n; ++k) build(H[k], T + 256 * k);
    return ApplyChannelTables(S, D, region, n, T);
}

// Normalize needs only each channel's extent (what Extent finds in its
// histogram): one pass of minimum and maximum in place of the counts.
uint16_t NormalizeAlgorithm(WorkBitmap* S, WorkBitmap* D, const WorkRegion* region) {
    if (S->PixelType == PX_BINARY) return ZEL_ERR_PIXEL_TYPE;
    int lo[3], hi[3];
    const int n = ChannelExtents(S, lo, hi);
    uint8_t T[768];
    for (int k = 0; k < n; ++k) StretchTable(T + 256 * k, lo[k], hi[k]);
    return ApplyChannelTables(S, D, region, n, T);
}

uint16_t RunChannelTables(BitmapRecord* src, BitmapRecord** dst, void (*build)(const Histogram, uint8_t*, int64_t)) {
    return RunOperationFrame(src, dst, [build](WorkBitmap* S, WorkBitmap* D, const WorkRegion* region) {
        const int64_t t = Threshold(S);
        return ChannelTableAlgorithm(S, D, region, [&](const Histogram H, uint8_t* T) { build(H, T, t); });
    });
}

void LevelsTable(const Histogram H, uint8_t* T, int64_t t) {
    // As in NormalizeTable, an empty bitmap keeps lo = 0, hi = 255: the identity.
    int lo = 0, hi = 255;
    Clip(H, t, &lo, &hi);
    if (lo == hi) Extent(H, &lo, &hi);
    StretchTable(T, lo, hi);
}

void EqualizeChannelTable(const Histogram H, uint8_t* T, int64_t) { EqualizeTable(H, T); }

}  // namespace
}  // namespace zel

extern "C" ZEL_API uint16_t zelNormalize(BitmapRecord* src, BitmapRecord** dst) {
    // A bitmap without pixels has no extent: lo = 0 and hi = 255 give the
    // identity, so an empty PX_INDEXED bitmap keeps its colour map.
    return zel::RunOperationFrame(src, dst, zel::NormalizeAlgorithm);
}

extern "C" ZEL_API uint16_t zelAutomaticLevels(BitmapRecord* src, BitmapRecord** dst) {
    return zel::RunChannelTables(src, dst, zel::LevelsTable);
}

extern "C" ZEL_API uint16_t zelEqualize(BitmapRecord* src, BitmapRecord** dst) {
    return zel::RunChannelTables(src, dst, zel::EqualizeChannelTable);
}

extern "C" ZEL_API uint16_t zelAutomaticContrast(BitmapRecord* src, BitmapRecord** dst) {
    return zel::RunOperationFrame(src, dst, [](WorkBitmap* S, WorkBitmap* D, const WorkRegion* region) -> uint16_t {
        if (S->PixelType == PX_BINARY) return ZEL_ERR_PIXEL_TYPE;
        zel::Histogram H;
        zel::LuminanceHistogram(S, H);
        int lo = 255, hi = 0;
        zel::Clip(H, zel::Threshold(S), &lo, &hi);
        if (lo == hi) zel::Extent(H, &lo, &hi);
        const int32_t contrast = (lo - hi + 255) / 2;
        const int32_t brightness = 128 - (lo + hi) / 2;
        return zel::AdjustAlgorithm(S, D, region, brightness, contrast, 1.0);
    });
}

extern "C" ZEL_API uint16_t zelEqualizeOnLuminance(BitmapRecord* src, BitmapRecord** dst) {
    return zel::RunOperationFrame(src, dst, [](WorkBitmap* S, WorkBitmap* D, const WorkRegion* region) -> uint16_t {
        if (S->PixelType == PX_BINARY) return ZEL_ERR_PIXEL_TYPE;
        zel::Histogram H;
        zel::LuminanceHistogram(S, H);
        uint8_t T[256];
        zel::EqualizeTable(H, T);
        const uint16_t code = zel::SingleTableEngine(S, D, region, T);
        if (code != ZEL_OK) return code;
        // A PX_GREY bitmap of fewer than 256 levels comes out of the grey level
        // reduction still stored in its own levels; a colour count of 256 would
        // make every level read as a far darker intensity, so such a bitmap
        // keeps its level count. Every other PX_GREY and PX_INDEXED output gets
        // 256.
        WorkBitmap* O = zel::OutputOf(S, D);
        const bool reduced = O->PixelType == PX_GREY && O->ColorCount >= 2 && O->ColorCount < 256;
        if (!reduced) zel::SetFullColorCount(O);
        return ZEL_OK;
    });
}

extern "C" ZEL_API uint16_t zelBalance(BitmapRecord* src, BitmapRecord** dst, const ColorRecord* offsets) {
    // A missing colour record is a malformed argument.
    if (offsets == nullptr) return ZEL_ERR_UNUSABLE;
    // Only the low byte of each field counts, as a signed 8-bit offset.
    const int red = static_cast<int8_t>(offsets->Red & 0xFF);
    const int green = static_cast<int8_t>(offsets->Green & 0xFF);
    const int blue = static_cast<int8_t>(offsets->Blue & 0xFF);
    return zel::RunOperationFrame(src, dst, [&](WorkBitmap* S, WorkBitmap* D, const WorkRegion* region) -> uint16_t {
        if (S->PixelType == PX_BINARY) return ZEL_ERR_PIXEL_TYPE;
        // Offsets in the order of the pixel's colour bytes. The alpha-first
        // types are balanced on their colour bytes 1..3, which the engine maps
        // (PX_ABGR: blue, green, red; PX_ARGB: red, green, blue); alpha, like
        // the alpha offset, is never used. PX_GREY uses the red offset.
        int order[3] = {red, green, blue};
        if (S->PixelType == PX_BGR || S->PixelType == PX_BGRA || S->PixelType == PX_ABGR) {
            order[0] = blue;
            order[2] = red;
        }
        uint8_t T[768];
        for (int k = 0; k < 3; ++k)
            for (int i = 0; i < 256; ++i) T[256 * k + i] = zel::ClampByte(i + order[k]);
        const uint16_t code = zel::ThreeTableEngine(S, D, region, T);
        if (code == ZEL_OK) zel::SetFullColorCount(zel::OutputOf(S, D));
        return code;
    });
}
