// SPDX-License-Identifier: MIT
// zofResize: the destination becomes the source scaled to width x height.
//
// Resampling, axis by axis and byte position by byte position (alpha included):
// an axis that shrinks averages the source pixels each destination pixel covers,
// weighted by the covered length (area averaging); an axis that grows or keeps
// its size interpolates linearly between the two nearest source pixel centres
// (bilinear, edges clamped), so an unchanged size copies exactly. PX_BINARY and
// PX_INDEXED take the nearest source pixel (a destination pixel centre maps to
// source pixel floor((i + 0.5) * S / D)), since their values are not
// intensities. 16-bit bitmaps resample their 16-bit samples.
#include <cmath>
#include <cstring>

#include "base_internal.h"

namespace {

struct Tap {
    int32_t index;
    double weight;
};

// For each destination position i, the source positions and weights
// taps[start[i]] .. taps[start[i + 1] - 1]. Both arrays come from zelMemoryAlloc.
struct AxisWeights {
    int32_t* start = nullptr;
    Tap* taps = nullptr;
    ~AxisWeights() {
        zelMemoryFree(start);
        zelMemoryFree(taps);
    }
};

bool BuildAxis(int32_t from, int32_t to, AxisWeights* axis) {
    // At most from + to taps when shrinking (each destination pixel overlaps one
    // more source pixel than it fully covers), 2 per position when growing.
    const uint64_t maxTaps = static_cast<uint64_t>(from) + 2 * static_cast<uint64_t>(to) + 1;
    if (maxTaps > SIZE_MAX / sizeof(Tap)) return false;
    axis->start = static_cast<int32_t*>(zelMemoryAlloc((static_cast<size_t>(to) + 1) * sizeof(int32_t)));
    if (axis->start == nullptr) return false;
    axis->taps = static_cast<Tap*>(zelMemoryAlloc(static_cast<size_t>(maxTaps) * sizeof(Tap)));
    if (axis->taps == nullptr) return false;
    int32_t n = 0;
    if (to < from) {
        // Destination pixel i covers [i * from / to, (i + 1) * from / to). In
        // units of 1/to it covers [i * from, (i + 1) * from) and source pixel j
        // covers [j * to, (j + 1) * to).
        for (int32_t i = 0; i < to; ++i) {
            axis->start[i] = n;
            const int64_t lo = static_cast<int64_t>(i) * from, hi = lo + from;
            for (int64_t j = lo / to; j * to < hi && j < from; ++j) {
                const int64_t a = j * to > lo ? j * to : lo;
                const int64_t b = (j + 1) * to < hi ? (j + 1) * to : hi;
                if (b > a) axis->taps[n++] = {static_cast<int32_t>(j), static_cast<double>(b - a) / from};
            }
        }
    } else {
        for (int32_t i = 0; i < to; ++i) {
            axis->start[i] = n;
            double x = (i + 0.5) * from / to - 0.5;
            if (x < 0) x = 0;
            if (x > from - 1) x = from - 1;
            const int32_t j = static_cast<int32_t>(std::floor(x));
            const double f = x - j;
            axis->taps[n++] = {j, 1.0 - f};
            if (f > 0 && j + 1 < from) axis->taps[n++] = {j + 1, f};
        }
    }
    axis->start[to] = n;
    return true;
}

inline int32_t Nearest(int32_t i, int32_t from, int32_t to) {
    return static_cast<int32_t>((2 * static_cast<int64_t>(i) + 1) * from / (2 * static_cast<int64_t>(to)));
}

template <typename Sample, size_t samples>  // samples per pixel
bool ResampleSamplesOf(const WorkBitmap& s, WorkBitmap* d, double maxValue) {
    AxisWeights ax, ay;
    if (!BuildAxis(s.Width, d->Width, &ax) || !BuildAxis(s.Height, d->Height, &ay)) return false;
    // The source rows a destination row uses are consecutive and move down
    // with it, so horizontally resampled rows are kept in a ring of as many
    // rows as the most taps of any destination row.
    int32_t ring = 1;
    for (int32_t y = 0; y < d->Height; ++y)
        if (ay.start[y + 1] - ay.start[y] > ring) ring = ay.start[y + 1] - ay.start[y];
    const size_t midRow = static_cast<size_t>(d->Width) * samples;
    const size_t sourceRow = static_cast<size_t>(s.Width) * samples;
    const uint64_t cells = static_cast<uint64_t>(ring) * midRow + midRow + sourceRow;
    if (cells > SIZE_MAX / sizeof(double)) return false;
    auto* buffer = static_cast<double*>(zelMemoryAlloc(static_cast<size_t>(cells) * sizeof(double)));
    if (buffer == nullptr) return false;
    auto* held = static_cast<int32_t*>(zelMemoryAlloc(static_cast<size_t>(ring) * sizeof(int32_t)));
    if (held == nullptr) {
        zelMemoryFree(buffer);
        return false;
    }
    for (int32_t i = 0; i < ring; ++i) held[i] = -1;
    double* const rows = buffer;                       // ring of resampled rows
    double* const acc = buffer + ring * midRow;        // one output row
    double* const line = acc + midRow;                 // one source row as doubles
    auto resampledRow = [&](int32_t j) -> const double* {
        double* out = rows + static_cast<size_t>(j % ring) * midRow;
        if (held[j % ring] == j) return out;
        held[j % ring] = j;
        const uint8_t* row = s.Data + static_cast<size_t>(j) * s.BytesPerLine;
        for (size_t i = 0; i < sourceRow; ++i) {
            Sample v;
            std::memcpy(&v, row + i * sizeof(Sample), sizeof v);
            line[i] = v;
        }
        for (int32_t x = 0; x < d->Width; ++x) {
            double* o = out + static_cast<size_t>(x) * samples;
            for (size_t k = 0; k < samples; ++k) o[k] = 0;
            for (int32_t t = ax.start[x]; t < ax.start[x + 1]; ++t) {
                const double w = ax.taps[t].weight;
                const double* p = line + static_cast<size_t>(ax.taps[t].index) * samples;
                for (size_t k = 0; k < samples; ++k) o[k] += w * p[k];
            }
        }
        return out;
    };
    for (int32_t y = 0; y < d->Height; ++y) {
        for (size_t c = 0; c < midRow; ++c) acc[c] = 0;
        for (int32_t t = ay.start[y]; t < ay.start[y + 1]; ++t) {
            const double w = ay.taps[t].weight;
            const double* p = resampledRow(ay.taps[t].index);
            for (size_t c = 0; c < midRow; ++c) acc[c] += w * p[c];
        }
        uint8_t* out = d->Data + static_cast<size_t>(y) * d->BytesPerLine;
        for (size_t c = 0; c < midRow; ++c) {
            double v = std::floor(acc[c] + 0.5);
            if (v < 0) v = 0;
            if (v > maxValue) v = maxValue;
            const Sample q = static_cast<Sample>(v);
            std::memcpy(out + c * sizeof(Sample), &q, sizeof q);
        }
    }
    zelMemoryFree(held);
    zelMemoryFree(buffer);
    return true;
}

template <typename Sample>
bool ResampleSamplesBy(const WorkBitmap& s, WorkBitmap* d, double maxValue) {
    switch (s.BytesPerPixel / sizeof(Sample)) {
        case 1: return ResampleSamplesOf<Sample, 1>(s, d, maxValue);
        case 3: return ResampleSamplesOf<Sample, 3>(s, d, maxValue);
        default: return ResampleSamplesOf<Sample, 4>(s, d, maxValue);
    }
}

bool ResampleSamples(const WorkBitmap& s, WorkBitmap* d) {
    return s.BitsPerComponent == 16 ? ResampleSamplesBy<uint16_t>(s, d, 65535.0) : ResampleSamplesBy<uint8_t>(s, d, 255.0);
}

void ResampleNearest(const WorkBitmap& s, WorkBitmap* d) {
    for (int32_t y = 0; y < d->Height; ++y) {
        const uint8_t* from = s.Data + static_cast<size_t>(Nearest(y, s.Height, d->Height)) * s.BytesPerLine;
        uint8_t* to = d->Data + static_cast<size_t>(y) * d->BytesPerLine;
        for (int32_t x = 0; x < d->Width; ++x) {
            const int32_t sx = Nearest(x, s.Width, d->Width);
            if (s.PixelType == PX_BINARY) zofCleanAndSetBitAtBuffer(to, x, zofGetBitAtBuffer(from, sx));
            else to[x] = from[sx];
        }
    }
}

}  // namespace

// On any failure (mode not 0, a size below 1, an unreadable or empty source,
// memory) the destination is all zeros: Data null, nothing allocated.
extern "C" ZELBASE_API void zofResize(const WorkBitmap* source, WorkBitmap* destination, int32_t width,
                                      int32_t height, int32_t mode) {
    if (destination == nullptr) return;
    if (source == destination || source == nullptr || mode != 0 || width <= 0 || height <= 0 ||
        !zelbase::WorkIsReadable(*source) || source->Width <= 0 || source->Height <= 0) {
        if (source != destination) std::memset(destination, 0, sizeof *destination);
        return;
    }
    WorkBitmap d;
    if (!zofAllockEx(&d, source->PixelType, source->RowAlignment, width, height, source->BitsPerComponent)) {
        std::memset(destination, 0, sizeof *destination);
        return;
    }
    if (source->ColorMap != nullptr && d.ColorMap != nullptr) std::memcpy(d.ColorMap, source->ColorMap, ZEL_COLORMAP_BYTES);
    d.ColorCount = source->ColorCount;
    d.TransparentColorIndex = source->TransparentColorIndex;
    if (source->PixelType == PX_BINARY || source->PixelType == PX_INDEXED) {
        ResampleNearest(*source, &d);
    } else if (!ResampleSamples(*source, &d)) {
        zofFree(&d);
        std::memset(destination, 0, sizeof *destination);
        return;
    }
    if (!zelbase::CopyExtendedChecked(&d, source)) {
        zofFree(&d);
        std::memset(destination, 0, sizeof *destination);
        return;
    }
    *destination = d;
}
