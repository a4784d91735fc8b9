// The colour set of the colour count: an open-addressing hash set of 3-byte
// keys whose index is the top bits of each key byte, growing eightfold when it
// is 20 % full.
#pragma once

#include <cstddef>
#include <cstdint>

namespace zel {

class ColorSet {
public:
    // Slot layout: occupancy byte (0 empty, 1 occupied), then k0, k1, k2.
    static constexpr int kFirstLevel = 4;
    static constexpr int kLastLevel = 8;

    ColorSet() = default;
    ~ColorSet();
    ColorSet(const ColorSet&) = delete;
    ColorSet& operator=(const ColorSet&) = delete;

    // Allocates the level-4 array; false when it cannot be obtained.
    bool Create();
    // Looks the key up and inserts it when absent, growing first when the set
    // has reached its threshold. False when a grown array cannot be obtained
    // (the set then keeps its current array and entries).
    bool Add(uint8_t k0, uint8_t k1, uint8_t k2);

    // A hint that the key's home slot will be looked at soon; changes nothing.
    void Prefetch(uint8_t k0, uint8_t k1, uint8_t k2) const {
#if defined(__GNUC__)
        __builtin_prefetch(slots_ + 4 * SlotIndex(level_, k0, k1, k2));
#else
        (void)k0, (void)k1, (void)k2;
#endif
    }

    uint32_t Entries() const { return entries_; }
    int Level() const { return level_; }
    size_t Slots() const { return size_t{1} << (3 * level_); }
    // Entries before growth at the current level: slots x 20 / 100.
    size_t Threshold() const { return Slots() * 20 / 100; }

    static size_t SlotIndex(int level, uint8_t k0, uint8_t k1, uint8_t k2) {
        const int shift = 8 - level;
        const size_t index = (static_cast<size_t>(k0 >> shift) << (2 * level)) |
                             (static_cast<size_t>(k1 >> shift) << level) | static_cast<size_t>(k2 >> shift);
        return index & ((size_t{1} << (3 * level)) - 1);
    }

private:
    static uint8_t* AllocateSlots(int level);
    // Inserts a key known to be absent into slots of the given level.
    static void Place(uint8_t* slots, int level, uint8_t k0, uint8_t k1, uint8_t k2);
    bool Grow();

    uint8_t* slots_ = nullptr;
    int level_ = kFirstLevel;
    uint32_t entries_ = 0;
};

}  // namespace zel
