// SPDX-License-Identifier: MIT
// zelGetNumberOfColorsUsed: the number of distinct colours in a bitmap's
// pixels. One-component pixels are counted with one counter per value (with
// duplicate colour-map entries of an indexed bitmap merged); pixels of three or
// more components go through a colour set.
#include <algorithm>
#include <atomic>
#include <cstring>

#include "core/engines.h"
#include "core/heap.h"
#include "common/parallel.h"
#include "common/records.h"
#include "tone/color_set.h"
#include "zel.h"

namespace zel {

KeySet::~KeySet() { HeapRelease(slots_); }

bool KeySet::Create() {
    bits_ = kFirstBits;
    entries_ = 0;
    const size_t bytes = Slots() * sizeof(uint32_t);
    slots_ = static_cast<uint32_t*>(HeapAllocate(bytes));
    if (slots_ != nullptr) std::memset(slots_, 0, bytes);
    return slots_ != nullptr;
}

void KeySet::Place(uint32_t* slots, int bits, uint32_t stored) {
    const size_t mask = (size_t{1} << bits) - 1;
    size_t i = Home(stored, bits);
    while (slots[i] != 0) i = (i + 1) & mask;
    slots[i] = stored;
}

bool KeySet::Grow() {
    const int bits = bits_ + 1;
    const size_t bytes = (size_t{1} << bits) * sizeof(uint32_t);
    auto* grown = static_cast<uint32_t*>(HeapAllocate(bytes));
    if (grown == nullptr) return false;
    std::memset(grown, 0, bytes);
    const size_t slots = Slots();
    for (size_t i = 0; i < slots; ++i)
        if (slots_[i] != 0) Place(grown, bits, slots_[i]);
    HeapRelease(slots_);
    slots_ = grown;
    bits_ = bits;
    return true;
}

bool KeySet::Add(uint32_t key) {
    const uint32_t stored = key | kColorKeys;
    const size_t mask = Slots() - 1;
    size_t i = Home(stored, bits_);
    for (;; i = (i + 1) & mask) {
        if (slots_[i] == stored) return true;
        if (slots_[i] == 0) break;
    }
    if (entries_ >= Slots() / 2) {
        if (!Grow()) return false;
        Place(slots_, bits_, stored);
    } else {
        slots_[i] = stored;
    }
    ++entries_;
    return true;
}

uint64_t CountUnionBits(const uint64_t* bits, size_t bands, size_t first, size_t last) {
    uint64_t n = 0;
    for (size_t w = first; w < last; ++w) {
        uint64_t word = bits[w];
        for (size_t b = 1; b < bands; ++b) word |= bits[b * kColorBitsetWords + w];
        n += static_cast<uint64_t>(__builtin_popcountll(word));
    }
    return n;
}

namespace {

constexpr uint32_t kNoCount = 0xFFFFFFFFu;

// Wide keys of pixels with 16-bit components: an open-addressing set of 48-bit
// keys (stored plus one, so zero marks an empty slot) that doubles at half
// load.
class WideKeySet {
public:
    ~WideKeySet() { HeapRelease(slots_); }
    bool Create() { return Resize(size_t{1} << 12); }
    bool Add(uint64_t key) {
        if (entries_ >= capacity_ / 2 && !Resize(capacity_ * 2)) return false;
        if (Insert(slots_, capacity_, key + 1)) ++entries_;
        return true;
    }
    uint64_t Entries() const { return entries_; }

private:
    static size_t Home(uint64_t stored, size_t capacity) {
        return static_cast<size_t>((stored * 0x9E3779B97F4A7C15ull) >> 20) & (capacity - 1);
    }
    static bool Insert(uint64_t* slots, size_t capacity, uint64_t stored) {
        for (size_t i = Home(stored, capacity);; i = (i + 1) & (capacity - 1)) {
            if (slots[i] == stored) return false;
            if (slots[i] == 0) {
                slots[i] = stored;
                return true;
            }
        }
    }
    bool Resize(size_t capacity) {
        size_t bytes;
        if (!CheckedSize(capacity, sizeof(uint64_t), &bytes)) return false;
        auto* grown = static_cast<uint64_t*>(HeapAllocate(bytes));
        if (grown == nullptr) return false;
        std::memset(grown, 0, bytes);
        for (size_t i = 0; i < capacity_; ++i)
            if (slots_[i] != 0) Insert(grown, capacity, slots_[i]);
        HeapRelease(slots_);
        slots_ = grown;
        capacity_ = capacity;
        return true;
    }
    uint64_t* slots_ = nullptr;
    size_t capacity_ = 0;
    uint64_t entries_ = 0;
};

uint32_t AsCount(uint64_t n) { return n >= kNoCount ? kNoCount - 1 : static_cast<uint32_t>(n); }

// Merges the counts (or presence flags) of the indexed bitmap's colour-map
// entries that hold the same colour into the first of them. Only whether a
// counter is 0 matters afterwards, so they are combined with OR, which no
// number of merges can wrap to 0.
template <typename Count>
void MergeSameEntries(const WorkBitmap& W, Count* counters) {
    if (W.PixelType != PX_INDEXED || W.ColorMap == nullptr) return;
    // Only entries below both the colour count and the 256 entries of the
    // colour map are merged; every other index counts as a colour of its
    // own. A colour count above 256 thus never reads past the map.
    const int n = W.ColorCount < 256 ? W.ColorCount : 256;
    const uint8_t* red = W.ColorMap;
    const uint8_t* green = red + 256;
    const uint8_t* blue = green + 256;
    for (int i = 0; i + 1 < n; ++i)
        for (int j = i + 1; j < n; ++j)
            if (counters[j] != 0 && red[j] == red[i] && green[j] == green[i] && blue[j] == blue[i]) {
                counters[i] |= counters[j];
                counters[j] = 0;
            }
}

// One-byte pixels: only whether each value occurs matters, so every band of
// rows marks the values it meets in flags of its own (a store, with no chain
// of increments through one counter) and stops once it has met all 256, or
// another band has; the bands' flags are then combined. The flags live on
// this stack, so no working memory is needed.
uint32_t CountByteValues(const WorkBitmap& W) {
    constexpr int kMaxBands = 32;
    const int bands = std::min(kMaxBands, BandCount(W.Height, MinRowsPerBand(W.Width)));
    uint8_t seen[kMaxBands][256];
    std::memset(seen, 0, sizeof seen);
    std::atomic<bool> everyValue{false};
    // Rows between two looks at the flags: about 64 KiB of pixels.
    const int64_t chunk = std::max<int64_t>(1, (int64_t{1} << 16) / std::max<int32_t>(1, W.Width));
    ParallelBands(W.Height, bands, [&](int k, int64_t top, int64_t bottom) {
        uint8_t* flags = seen[k];
        for (int64_t y = top; y < bottom && !everyValue.load(std::memory_order_relaxed);) {
            for (const int64_t end = std::min(bottom, y + chunk); y < end; ++y) {
                const uint8_t* p = W.Data + static_cast<size_t>(y) * W.BytesPerLine;
                int32_t x = 0;
                // Eight values a load, taken apart in registers.
                for (; x + 8 <= W.Width; x += 8) {
                    uint64_t v;
                    std::memcpy(&v, p + x, 8);
                    for (int i = 0; i < 8; ++i, v >>= 8) flags[v & 255] = 1;
                }
                for (; x < W.Width; ++x) flags[p[x]] = 1;
            }
            int met = 0;
            for (int v = 0; v < 256; ++v) met += flags[v];
            if (met == 256) everyValue.store(true, std::memory_order_relaxed);
        }
    });
    uint8_t present[256];
    for (int v = 0; v < 256; ++v) {
        uint8_t any = 0;
        for (int b = 0; b < bands; ++b) any |= seen[b][v];
        present[v] = any;
    }
    MergeSameEntries(W, present);
    uint32_t used = 0;
    for (int v = 0; v < 256; ++v) used += present[v] != 0;
    return used;
}

// One-component pixels: a counter per value (65536 for 16-bit pixels; 8-bit ones
// take CountByteValues), duplicate colour-map entries of an indexed bitmap merged, the
// counters that are not 0 counted.
uint32_t CountValues(const WorkBitmap& W) {
    if (W.BytesPerPixel == 1) return CountByteValues(W);
    const bool wide = W.BytesPerPixel == 2;
    const size_t values = wide ? 65536 : 256;
    // 64-bit counters: no bitmap size can make one wrap to 0.
    HeapBuffer<uint64_t> counters(values);
    if (!counters) return kNoCount;
    std::memset(counters.get(), 0, values * sizeof(uint64_t));
    for (int32_t y = 0; y < W.Height; ++y) {
        const uint8_t* p = W.Data + static_cast<size_t>(y) * W.BytesPerLine;
        if (wide) {
            for (int32_t x = 0; x < W.Width; ++x, p += 2) {
                uint16_t v;
                std::memcpy(&v, p, 2);
                ++counters[v];
            }
        } else {
            for (int32_t x = 0; x < W.Width; ++x) ++counters[p[x]];
        }
    }
    MergeSameEntries(W, counters.get());
    // The number of counters that are not 0 (what sorting them in descending
    // order and counting the leading nonzero ones gives).
    uint64_t used = 0;
    for (size_t v = 0; v < values; ++v) used += counters[v] != 0;
    return AsCount(used);
}

// Pixels of three or more 8-bit bytes: the distinct keys over the three colour
// bytes (bytes 0..2, or 1..3 for the alpha-first types, whose byte 0 is
// alpha). Alpha is never part of the key.
//
// This departs from the colour set the count is defined with (an
// open-addressing table indexed by the top bits of each key byte, with linear
// probing, growing eightfold at 20 % load) in method, not in result: the number
// is the same on every input. That index puts neighbouring keys into
// neighbouring slots, so on ordered keys (gradients, an image holding every
// colour in order) the keys pile up in one cluster that each new key probes to
// its end: 76 s for the 2^24 colours in order. Here instead:
// - images of kBitsetPixels pixels or more set one bit per key in a 2^24-bit
//   bitset (2 MiB) and count the set bits at the end: the same few operations
//   per pixel whatever the order of the keys, and less memory than the largest
//   table of the defined set (64 MiB);
// - smaller images, where clearing 2 MiB would cost more than the pixels
//   themselves, use a hashed set (KeySet) whose mixing hash scatters ordered
//   keys and whose size follows the number of colours.
// Both sets come from the library heap; a block that cannot be obtained gives
// all bits set, as before.
//
// Large images are counted in bands of rows on several threads, each band in
// a bitset of its own; the bands' bitsets are one block allocated before the
// bands start, and the count is that of their union, the same for any cut.

// A band of the bitset count: at least 2^20 pixels, so that clearing and
// merging its 2 MiB stays small beside its pixels; at most 4 bands, so that
// the bitsets of all bands (8 MiB) stay within a common last-level cache,
// which random colours reach at every pixel.
constexpr int64_t kPixelsPerBand = int64_t{1} << 20;
constexpr int64_t kMaxBands = 4;
// Words of the merged bitsets counted in one task.
constexpr size_t kMergeWords = 4096;

// Calls mark(key) for every pixel of rows [first, last). With skipRuns, a run
// of one key calls it once (photographs and flat areas repeat a colour along a
// row, and a hashed look-up costs more than the comparison).
template <bool skipRuns, typename Mark>
inline bool VisitKeys(const WorkBitmap& W, int64_t first, int64_t last, Mark&& mark) {
    // An empty row has no key; an empty bitmap may have no data to point into.
    if (W.Width <= 0) return true;
    const int bpp = W.BytesPerPixel;
    const int at = bpp == 4 ? FirstColorByte(W.PixelType) : 0;
    for (int64_t y = first; y < last; ++y) {
        const uint8_t* p = W.Data + static_cast<size_t>(y) * static_cast<size_t>(W.BytesPerLine) + at;
        uint32_t previous = kColorKeys;  // no key has this value
        for (int32_t x = 0; x < W.Width; ++x, p += bpp) {
            const uint32_t key = uint32_t{p[0]} << 16 | uint32_t{p[1]} << 8 | p[2];
            if (skipRuns) {
                if (key == previous) continue;
                previous = key;
            }
            if (!mark(key)) return false;
        }
    }
    return true;
}

uint32_t CountColorsHashed(const WorkBitmap& W) {
    KeySet set;
    if (!set.Create()) return kNoCount;
    if (!VisitKeys<true>(W, 0, W.Height, [&set](uint32_t key) { return set.Add(key); })) return kNoCount;
    return set.Entries();
}

uint32_t CountColorsBitset(const WorkBitmap& W) {
    // Rows of at least kPixelsPerBand pixels a band, at most kMaxBands bands.
    const int64_t minRows = (kPixelsPerBand + W.Width - 1) / W.Width;
    int bands = BandCount(W.Height, minRows);
    if (bands > kMaxBands) bands = static_cast<int>(kMaxBands);
    // One block for every band's bitset, taken here on the calling thread.
    HeapBuffer<uint64_t> bits(static_cast<size_t>(bands) * kColorBitsetWords);
    if (!bits) return kNoCount;
    uint64_t* const all = bits.get();
    ParallelBands(W.Height, bands, [&](int band, int64_t first, int64_t last) {
        uint64_t* mine = all + static_cast<size_t>(band) * kColorBitsetWords;
        std::memset(mine, 0, kColorBitsetWords * sizeof(uint64_t));
        BitsetMarker marker(mine);
        VisitKeys<false>(W, first, last, [&marker](uint32_t key) {
            marker.Mark(key);
            return true;
        });
        marker.Flush();
    });
    // The union, counted in slices of words; the slices' counts add up in a
    // fixed order.
    constexpr size_t kSlices = kColorBitsetWords / kMergeWords;
    uint64_t counts[kSlices];
    ParallelRows(static_cast<int64_t>(kSlices), 1, [&](int64_t first, int64_t last) {
        for (int64_t s = first; s < last; ++s)
            counts[s] = CountUnionBits(all, static_cast<size_t>(bands), static_cast<size_t>(s) * kMergeWords,
                                       static_cast<size_t>(s + 1) * kMergeWords);
    });
    uint64_t n = 0;
    for (size_t s = 0; s < kSlices; ++s) n += counts[s];
    return static_cast<uint32_t>(n);
}

uint32_t CountColors(const WorkBitmap& W) {
    const int64_t pixels = static_cast<int64_t>(W.Width) * W.Height;
    return pixels >= kBitsetPixels ? CountColorsBitset(W) : CountColorsHashed(W);
}

// Pixels with 16-bit components: exact colours over the three 16-bit colour
// components (the last three of an alpha-first pixel, else the first three).
uint32_t CountWideColors(const WorkBitmap& W) {
    WideKeySet set;
    if (!set.Create()) return kNoCount;
    const int bpp = W.BytesPerPixel;
    const int first = bpp == 8 ? 2 * FirstColorByte(W.PixelType) : 0;
    for (int32_t y = 0; y < W.Height; ++y) {
        const uint8_t* p = W.Data + static_cast<size_t>(y) * W.BytesPerLine + first;
        for (int32_t x = 0; x < W.Width; ++x, p += bpp) {
            uint16_t c[3];
            std::memcpy(c, p, 6);
            if (!set.Add(c[0] | static_cast<uint64_t>(c[1]) << 16 | static_cast<uint64_t>(c[2]) << 32)) return kNoCount;
        }
    }
    return AsCount(set.Entries());
}

}  // namespace
}  // namespace zel

extern "C" ZEL_API uint32_t zelGetNumberOfColorsUsed(BitmapRecord* bitmap) {
    // A record that cannot be read safely has no count: it gets the one value
    // that is not a count.
    if (bitmap == nullptr) return zel::kNoCount;
    if (bitmap->PixelType == PX_BINARY) return 2;
    // The count reads ColorCount only to bound the colour-map merge, so any
    // PX_INDEXED colour count is accepted here (the usability check would
    // refuse one above 256).
    BitmapRecord probe = *bitmap;
    if (probe.PixelType == PX_INDEXED && (probe.ColorCount < 0 || probe.ColorCount > 256)) probe.ColorCount = 0;
    // No depth is refused either: the layout is checked against the container
    // its depth needs (one byte per component up to 8 bits, two above).
    probe.BitsPerComponent = probe.BitsPerComponent > 8 ? 16 : 8;
    if (!zel::RecordIsUsable(&probe)) return zel::kNoCount;
    // An indexed bitmap's colours are its colour-map entries; without a map it
    // has none to count: refused like an unusable record. (A PX_GREY bitmap
    // without a map counts its levels, the grey ramp.)
    if (probe.PixelType == PX_INDEXED && probe.ColorMap == nullptr) return zel::kNoCount;
    // The count works on the WorkBitmap view, whose colour count keeps only the
    // low 16 bits of the record's.
    WorkBitmap W;
    zel::ToWorkBitmap(&W, bitmap);
    if (W.BytesPerPixel <= 2) return zel::CountValues(W);
    if (W.BitsPerComponent > 8) return zel::CountWideColors(W);
    return zel::CountColors(W);
}
