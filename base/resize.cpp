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

bool ResampleSamples(const WorkBitmap& s, WorkBitmap* d) {
    const bool wide = s.BitsPerComponent == 16;
    const int32_t samples = s.BytesPerPixel / (wide ? 2 : 1);  // samples per pixel
    const double maxValue = wide ? 65535.0 : 255.0;
    AxisWeights ax, ay;
    if (!BuildAxis(s.Width, d->Width, &ax) || !BuildAxis(s.Height, d->Height, &ay)) return false;
    // Horizontal pass into a double buffer of s.Height rows of d->Width pixels.
    size_t count;
    if (!zelbase::BufferBytes(d->Width, s.Height, &count)) return false;
    const uint64_t cells = static_cast<uint64_t>(count) * static_cast<uint64_t>(samples);
    if (cells > SIZE_MAX / sizeof(double)) return false;
    auto* mid = static_cast<double*>(zelMemoryAlloc(static_cast<size_t>(cells) * sizeof(double)));
    if (mid == nullptr) return false;
    auto sample = [&](const uint8_t* row, int32_t x, int32_t k) -> double {
        if (wide) {
            uint16_t v;
            std::memcpy(&v, row + (static_cast<size_t>(x) * samples + k) * 2, 2);
            return v;
        }
        return row[static_cast<size_t>(x) * samples + k];
    };
    const size_t midRow = static_cast<size_t>(d->Width) * samples;
    for (int32_t y = 0; y < s.Height; ++y) {
        const uint8_t* row = s.Data + static_cast<size_t>(y) * s.BytesPerLine;
        double* out = mid + static_cast<size_t>(y) * midRow;
        for (int32_t x = 0; x < d->Width; ++x)
            for (int32_t k = 0; k < samples; ++k) {
                double acc = 0;
                for (int32_t t = ax.start[x]; t < ax.start[x + 1]; ++t) acc += ax.taps[t].weight * sample(row, ax.taps[t].index, k);
                out[static_cast<size_t>(x) * samples + k] = acc;
            }
    }
    for (int32_t y = 0; y < d->Height; ++y) {
        uint8_t* out = d->Data + static_cast<size_t>(y) * d->BytesPerLine;
        for (size_t c = 0; c < midRow; ++c) {
            double acc = 0;
            for (int32_t t = ay.start[y]; t < ay.start[y + 1]; ++t)
                acc += ay.taps[t].weight * mid[static_cast<size_t>(ay.taps[t].index) * midRow + c];
            double v = std::floor(acc + 0.5);
            if (v < 0) v = 0;
            if (v > maxValue) v = maxValue;
            if (wide) {
                const uint16_t w = static_cast<uint16_t>(v);
                std::memcpy(out + c * 2, &w, 2);
            } else {
                out[c] = static_cast<uint8_t>(v);
            }
        }
    }
    zelMemoryFree(mid);
    return true;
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
