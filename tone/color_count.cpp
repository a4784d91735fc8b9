// zelGetNumberOfColorsUsed: the number of distinct colours in a bitmap's
// pixels. One-component pixels are counted with one counter per value (with
// duplicate colour-map entries of an indexed bitmap merged); pixels of three or
// more components go through a colour set.
#include <cstring>

#include "core/engines.h"
#include "core/heap.h"
#include "core/records.h"
#include "tone/color_set.h"
#include "zel.h"

namespace zel {

ColorSet::~ColorSet() { HeapRelease(slots_); }

uint8_t* ColorSet::AllocateSlots(int level) {
    const size_t bytes = (size_t{1} << (3 * level)) * 4;
    auto* slots = static_cast<uint8_t*>(HeapAllocate(bytes));
    if (slots != nullptr) std::memset(slots, 0, bytes);
    return slots;
}

bool ColorSet::Create() {
    level_ = kFirstLevel;
    entries_ = 0;
    slots_ = AllocateSlots(level_);
    return slots_ != nullptr;
}

void ColorSet::Place(uint8_t* slots, int level, uint8_t k0, uint8_t k1, uint8_t k2) {
    const size_t mask = (size_t{1} << (3 * level)) - 1;
    size_t i = SlotIndex(level, k0, k1, k2);
    while (slots[4 * i] != 0) i = (i + 1) & mask;
    uint8_t* slot = slots + 4 * i;
    slot[0] = 1;
    slot[1] = k0;
    slot[2] = k1;
    slot[3] = k2;
}

bool ColorSet::Grow() {
    const int level = level_ + 1;
    uint8_t* grown = AllocateSlots(level);
    if (grown == nullptr) return false;
    const size_t slots = Slots();
    for (size_t i = 0; i < slots; ++i) {
        const uint8_t* slot = slots_ + 4 * i;
        if (slot[0] != 0) Place(grown, level, slot[1], slot[2], slot[3]);
    }
    HeapRelease(slots_);
    slots_ = grown;
    level_ = level;
    return true;
}

bool ColorSet::Add(uint8_t k0, uint8_t k1, uint8_t k2) {
    // A slot compares as one 32-bit word: occupancy byte 1 followed by the key.
    const uint8_t wanted[4] = {1, k0, k1, k2};
    uint32_t want;
    std::memcpy(&want, wanted, 4);
    const size_t mask = Slots() - 1;
    size_t i = SlotIndex(level_, k0, k1, k2);
    for (;; i = (i + 1) & mask) {
        uint32_t slot;
        std::memcpy(&slot, slots_ + 4 * i, 4);
        if (slot == want) return true;
        if (slot == 0) break;  // an empty slot's occupancy byte is 0 and its key bytes were never written
    }
    // Past the level-8 threshold (more than 3355443 distinct keys) the set stays
    // at level 8: there the index is the key itself, every possible key has its
    // own slot, and the count stays exact up to all 16777216 keys.
    if (entries_ >= Threshold() && level_ < kLastLevel) {
        if (!Grow()) return false;
        Place(slots_, level_, k0, k1, k2);
    } else {
        std::memcpy(slots_ + 4 * i, wanted, 4);
    }
    ++entries_;
    return true;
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

// One-component pixels: a counter per value (256 for 8-bit pixels, 65536 for
// 16-bit ones), duplicate colour-map entries of an indexed bitmap merged, the
// counters that are not 0 counted.
uint32_t CountValues(const WorkBitmap& W) {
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
    if (W.PixelType == PX_INDEXED && W.ColorMap != nullptr) {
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
                    counters[i] += counters[j];
                    counters[j] = 0;
                }
    }
    // The number of counters that are not 0 (what sorting them in descending
    // order and counting the leading nonzero ones gives).
    uint64_t used = 0;
    for (size_t v = 0; v < values; ++v) used += counters[v] != 0;
    return AsCount(used);
}

constexpr int32_t kPrefetchAhead = 16;  // pixels
constexpr int kRecentBits = 14;         // 16384 keys known present (64 KiB)
constexpr uint32_t kSeenValid = 1u << 24;

// Pixels of three or more 8-bit bytes: the colour set over the three colour
// bytes (bytes 0..2, or 1..3 for the alpha-first types, whose byte 0 is
// alpha). Alpha is never part of the key.

uint32_t CountColors(const WorkBitmap& W) {
    ColorSet set;
    if (!set.Create()) return kNoCount;
    // Keys known to be in the set already, in a small direct-mapped table:
    // photographs repeat their colours nearby, and a key found here needs no
    // probing through the set's clusters. Every key enters the set through
    // Add, so the set and the count are the same as without this table.
    static_assert(kRecentBits <= 16, "kept small: it lives on the stack");
    uint32_t recent[1u << kRecentBits] = {};
    const int bpp = W.BytesPerPixel;
    const int first = bpp == 4 ? FirstColorByte(W.PixelType) : 0;
    for (int32_t y = 0; y < W.Height; ++y) {
        const uint8_t* p = W.Data + static_cast<size_t>(y) * W.BytesPerLine + first;
        // A run of pixels with the key just added needs no look-up: the key is
        // in the set already, and the count is the same.
        bool have = false;
        uint8_t k0 = 0, k1 = 0, k2 = 0;
        for (int32_t x = 0; x < W.Width; ++x, p += bpp) {
            // The home slots of large sets are far apart in memory: ask for the
            // one of a pixel further on while this one is looked up.
            if (x + kPrefetchAhead < W.Width) {
                const uint8_t* ahead = p + kPrefetchAhead * bpp;
                set.Prefetch(ahead[0], ahead[1], ahead[2]);
            }
            if (have && p[0] == k0 && p[1] == k1 && p[2] == k2) continue;
            k0 = p[0], k1 = p[1], k2 = p[2];
            have = true;
            const uint32_t key = (uint32_t{k0} << 16 | uint32_t{k1} << 8 | k2) | kSeenValid;
            uint32_t& seen = recent[(key * 0x9E3779B1u) >> (32 - kRecentBits)];
            if (seen == key) continue;
            if (!set.Add(k0, k1, k2)) return kNoCount;
            seen = key;
        }
    }
    return set.Entries();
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
    // The count works on the WorkBitmap view, whose colour count keeps only the
    // low 16 bits of the record's.
    WorkBitmap W;
    zel::ToWorkBitmap(&W, bitmap);
    if (W.BytesPerPixel <= 2) return zel::CountValues(W);
    if (W.BitsPerComponent > 8) return zel::CountWideColors(W);
    return zel::CountColors(W);
}
