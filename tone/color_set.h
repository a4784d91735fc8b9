// SPDX-License-Identifier: MIT
// The two colour sets of the colour count for pixels of three 8-bit colour
// bytes: a bit per possible key for large images, and a hashed set whose size
// follows the number of colours for small ones. Keys are the 24-bit values
// k0 << 16 | k1 << 8 | k2 of a pixel's three colour bytes. Both sets take
// their memory from the library heap (core/heap.h), so running out of it goes
// through the allocation-failure seam like every other working block.
#pragma once

#include <cstddef>
#include <cstdint>

namespace zel {

constexpr uint32_t kColorKeys = uint32_t{1} << 24;
// 64-bit words of one bit per possible key: 262144 words, 2 MiB.
constexpr size_t kColorBitsetWords = kColorKeys / 64;
// Images of this many pixels or more are counted in the bitset, smaller ones
// in a KeySet. Measured (bench_tone, BM_ColorCountSmall, random colours): the
// hashed set takes 0.5 ms for 2^14 pixels where clearing and counting the
// bitset alone takes 1.4 ms, and the two meet near 2^16 pixels; images with
// fewer colours than pixels favour the hashed set further.
constexpr int64_t kBitsetPixels = int64_t{1} << 16;

// Sets the bits of keys in a 2^24-bit bitset. Keys of one 64-bit word gather
// in a register and reach memory when the word changes: ordered keys and
// gradients set many bits of one word in a row, and a store and reload of the
// same word for each would chain them. Flush before the bits are read.
class BitsetMarker {
public:
    explicit BitsetMarker(uint64_t* bits) : bits_(bits) {}
    void Mark(uint32_t key) {
        const size_t word = key >> 6;
        const uint64_t bit = uint64_t{1} << (key & 63);
        if (word == word_) {
            pending_ |= bit;
        } else {
            bits_[word_] |= pending_;
            word_ = word;
            pending_ = bit;
        }
    }
    void Flush() {
        bits_[word_] |= pending_;
        pending_ = 0;
    }

private:
    uint64_t* bits_;
    size_t word_ = 0;
    uint64_t pending_ = 0;
};

// The set bits of words [first, last) of `bands` bitsets laid end to end,
// counted as the bits of their union (a key set in two bands counts once).
uint64_t CountUnionBits(const uint64_t* bits, size_t bands, size_t first, size_t last);

// A hashed set of 24-bit keys: open addressing over 32-bit slots (the key with
// bit 24 set, 0 for an empty slot), a multiplicative (Fibonacci) hash that
// spreads neighbouring keys over the whole table, linear probing, and a
// doubling of the table whenever it is half full. Ordered keys therefore land
// in scattered slots instead of one growing cluster.
class KeySet {
public:
    static constexpr int kFirstBits = 8;  // 256 slots, 1 KiB

    KeySet() = default;
    ~KeySet();
    KeySet(const KeySet&) = delete;
    KeySet& operator=(const KeySet&) = delete;

    // Allocates the first table; false when it cannot be obtained.
    bool Create();
    // Inserts the key when absent, doubling the table first when it is half
    // full. False when a doubled table cannot be obtained (the set then keeps
    // its table and entries).
    bool Add(uint32_t key);

    uint32_t Entries() const { return entries_; }
    size_t Slots() const { return size_t{1} << bits_; }

private:
    static size_t Home(uint32_t stored, int bits) {
        return static_cast<size_t>((stored * 0x9E3779B1u) >> (32 - bits));
    }
    static void Place(uint32_t* slots, int bits, uint32_t stored);
    bool Grow();

    uint32_t* slots_ = nullptr;
    int bits_ = kFirstBits;
    uint32_t entries_ = 0;
};

}  // namespace zel
