// SPDX-License-Identifier: MIT
// The colour count: one-byte pixels with duplicate colour-map entries, the
// hashed set and its growth, the bitset of large images, agreement with an
// independent count on large random, ordered and photo-like images, 16-bit
// pixels and the failure value.
#include <algorithm>
#include <cstring>
#include <random>
#include <set>

#include "support/threads.h"
#include "tone/color_set.h"
#include "tone_cases.h"

namespace tonetest {
namespace {

using zeltest::Bitmap;

constexpr uint32_t kNoCount = 0xFFFFFFFFu;

// Distinct colours over the three colour bytes, counted with a bit per key.
uint32_t IndependentCount(const BitmapRecord* b) {
    std::vector<uint64_t> seen((1u << 24) / 64, 0);
    const int first = (b->PixelType == PX_ABGR || b->PixelType == PX_ARGB) ? 1 : 0;
    uint32_t n = 0;
    for (int32_t y = 0; y < b->Height; ++y)
        for (int32_t x = 0; x < b->Width; ++x) {
            const uint8_t* p = zeltest::PixelAt(b, x, y) + first;
            const uint32_t key = uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
            uint64_t& word = seen[key >> 6];
            const uint64_t bit = uint64_t{1} << (key & 63);
            if (!(word & bit)) ++n, word |= bit;
        }
    return n;
}

TEST(ColorCount, BinaryIsTwoAndEmptyBitmapsHaveNoColours) {
    Bitmap binary = zeltest::MakeBitmap(PX_BINARY, 5, 5);  // all pixels clear: one colour used
    EXPECT_EQ(zelGetNumberOfColorsUsed(binary.get()), 2u);
    for (uint16_t type : zeltest::kAllPixelTypes) {
        Bitmap b = zeltest::MakeBitmap(type, 0, 3);
        ASSERT_TRUE(b);
        EXPECT_EQ(zelGetNumberOfColorsUsed(b.get()), type == PX_BINARY ? 2u : 0u) << zeltest::PixelTypeName(type);
    }
    EXPECT_EQ(zelGetNumberOfColorsUsed(nullptr), kNoCount);
}

// Entries 3 and 7 hold the same colour and both occur: one colour when both lie
// below the colour count, two when entry 7 is beyond it.
TEST(ColorCount, DuplicateColourMapEntriesMergeBelowTheColourCount) {
    struct Case {
        int32_t colorCount;
        uint32_t expected;
    };
    // 300 lies beyond the 256 entries of the map: entries up to 255 merge and
    // nothing past the map is read. 65536 keeps 0 in its low 16 bits: no merge.
    for (const Case& c : {Case{8, 3}, Case{5, 4}, Case{256, 3}, Case{300, 3}, Case{65536, 4}, Case{-3, 4}}) {
        SCOPED_TRACE(c.colorCount);
        Bitmap b = zeltest::MakeBitmap(PX_INDEXED, 4, 2, 4);
        const uint8_t pixels[8] = {3, 7, 3, 1, 7, 255, 1, 3};
        for (int i = 0; i < 8; ++i) zeltest::PixelAt(b.get(), i % 4, i / 4)[0] = pixels[i];
        for (int k = 0; k < 3; ++k) b->ColorMap[256 * k + 7] = b->ColorMap[256 * k + 3];
        b->ColorCount = c.colorCount;
        EXPECT_EQ(zelGetNumberOfColorsUsed(b.get()), c.expected);
    }
    // Every index in use and every entry the same colour: all 256 merge into
    // one, however many merge into the first entry.
    Bitmap same = zeltest::MakeBitmap(PX_INDEXED, 256, 3, 4);
    for (int x = 0; x < 256; ++x)
        for (int y = 0; y < 3; ++y) zeltest::PixelAt(same.get(), x, y)[0] = static_cast<uint8_t>(x + y);
    for (int i = 0; i < ZEL_COLORMAP_BYTES; ++i) same->ColorMap[i] = 40;
    same->ColorCount = 256;
    EXPECT_EQ(zelGetNumberOfColorsUsed(same.get()), 1u);
}

TEST(ColorCount, AlphaIsNotPartOfTheColour) {
    for (uint16_t type : {PX_RGBA, PX_BGRA, PX_ABGR, PX_ARGB}) {
        SCOPED_TRACE(zeltest::PixelTypeName(type));
        const int alpha = (type == PX_ABGR || type == PX_ARGB) ? 0 : 3;
        Bitmap b = zeltest::MakeBitmap(type, 16, 1);
        for (int x = 0; x < 16; ++x) {
            uint8_t* p = zeltest::PixelAt(b.get(), x, 0);
            for (int k = 0; k < 4; ++k) p[k] = static_cast<uint8_t>(k == alpha ? x * 16 : 40 + k);
        }
        EXPECT_EQ(zelGetNumberOfColorsUsed(b.get()), 1u);
        zeltest::PixelAt(b.get(), 9, 0)[3 - alpha] ^= 1;  // a colour byte
        EXPECT_EQ(zelGetNumberOfColorsUsed(b.get()), 2u);
    }
}

TEST(ColorCount, MatchesReferenceOnEveryLayout) {
    uint32_t seed = 500;
    for (const BitmapCase& c : ByteCases())
        for (bool clustered : {false, true}) {
            SCOPED_TRACE(c.Name());
            Bitmap b = MakeCase(c, ++seed, clustered);
            EXPECT_EQ(zelGetNumberOfColorsUsed(b.get()), toneref::CountColors(b.get()));
        }
}

// The hashed set of small images doubles at half load; every key survives
// each doubling, whatever the order the keys come in (ordered keys are the
// ones a top-bits index piles into one cluster).
TEST(ColorCount, KeySetKeepsEveryKeyThroughItsGrowth) {
    struct Order {
        const char* name;
        uint32_t (*key)(uint32_t i);
    };
    const Order orders[] = {
        {"ordered", [](uint32_t i) { return i; }},
        {"reversed", [](uint32_t i) { return 0xFFFFFFu - i; }},
        {"one byte apart", [](uint32_t i) { return ((i << 8) | (i >> 16)) & 0xFFFFFF; }},
        {"two bytes apart", [](uint32_t i) { return ((i << 16) | (i >> 8)) & 0xFFFFFF; }},
    };
    for (const Order& o : orders) {
        SCOPED_TRACE(o.name);
        zel::KeySet set;
        ASSERT_TRUE(set.Create());
        EXPECT_EQ(set.Slots(), size_t{1} << zel::KeySet::kFirstBits);
        const uint32_t n = 70000;
        for (uint32_t i = 0; i < n; ++i) ASSERT_TRUE(set.Add(o.key(i)));
        EXPECT_EQ(set.Entries(), n);
        EXPECT_GE(set.Slots(), 2 * size_t{n}) << "grows at half load";
        for (uint32_t i = 0; i < n; ++i) ASSERT_TRUE(set.Add(o.key(i)));
        EXPECT_EQ(set.Entries(), n) << "every key survives the growth";
    }
}

// Images with every colour in order (the slow case of a top-bits index with
// linear probing), in reverse, and as a permutation: all 16777216 colours
// count, and the first half of the rows 8388608.
TEST(ColorCount, EveryColourOfAFullImageCounts) {
    Bitmap b = zeltest::MakeBitmap(PX_BGR, 4096, 4096);
    ASSERT_TRUE(b);
    struct Order {
        const char* name;
        uint32_t (*key)(uint32_t i);
    };
    const Order orders[] = {
        {"ordered", [](uint32_t i) { return i; }},
        {"reversed", [](uint32_t i) { return 0xFFFFFFu - i; }},
        {"permuted", [](uint32_t i) { return (i * 2654435761u) & 0xFFFFFF; }},  // odd multiplier
    };
    for (const Order& o : orders) {
        SCOPED_TRACE(o.name);
        b->Height = 4096;
        for (uint32_t i = 0; i < 4096u * 4096u; ++i) {
            const uint32_t key = o.key(i);
            uint8_t* p = b->Data + 3 * static_cast<size_t>(i);
            p[0] = uint8_t(key >> 16), p[1] = uint8_t(key >> 8), p[2] = uint8_t(key);
        }
        zeltest::ForEachThreadCount([&] {
            b->Height = 4096;
            EXPECT_EQ(zelGetNumberOfColorsUsed(b.get()), 16777216u);
            b->Height = 2048;
            EXPECT_EQ(zelGetNumberOfColorsUsed(b.get()), 8388608u);
        });
    }
    b->Height = 4096;
}

// Images just below and at the size where the count changes from the hashed
// set to the bitset, on three- and four-byte layouts (alpha last and first)
// with padded rows and both origins, random and clustered: both give the
// reference count.
TEST(ColorCount, BothSetsAgreeWithTheReferenceAtTheirBoundary) {
    const int32_t width = 513;  // odd: rows of every layout are padded
    const int32_t atBoundary = static_cast<int32_t>((zel::kBitsetPixels + width - 1) / width);
    uint32_t seed = 900;
    for (uint16_t type : {PX_RGB, PX_BGRA, PX_ARGB})
        for (int32_t height : {atBoundary - 1, atBoundary})
            for (bool clustered : {false, true}) {
                const BitmapCase c{type, width, height, 4, (seed & 1) != 0, 0};
                SCOPED_TRACE(c.Name() + (clustered ? " clustered" : " random"));
                Bitmap b = MakeCase(c, ++seed, clustered);
                ASSERT_TRUE(b);
                EXPECT_EQ(int64_t{width} * height >= zel::kBitsetPixels, height == atBoundary);
                const uint32_t expected = toneref::CountColors(b.get());
                // The bitset path counts in row bands, each in a bitset of its
                // own: every cut gives the count of their union.
                zeltest::ForEachThreadCount([&] { EXPECT_EQ(zelGetNumberOfColorsUsed(b.get()), expected); });
            }
}

TEST(ColorCount, AgreesWithAnIndependentCountOnLargeImages) {
    // Random: nearly every pixel its own colour.
    Bitmap random = zeltest::RandomBitmap(PX_RGB, 4096, 4096, 77);
    ASSERT_TRUE(random);
    EXPECT_EQ(zelGetNumberOfColorsUsed(random.get()), IndependentCount(random.get()));
    // Photo-like: smooth gradients with a little noise, on a padded bottom-up
    // four-byte layout.
    Bitmap photo = zeltest::MakeBitmap(PX_ARGB, 3001, 2003, 4, true);
    ASSERT_TRUE(photo);
    std::mt19937 rng(5);
    for (int32_t y = 0; y < photo->Height; ++y)
        for (int32_t x = 0; x < photo->Width; ++x) {
            uint8_t* p = zeltest::PixelAt(photo.get(), x, y);
            const int noise = static_cast<int>(rng() % 7) - 3;
            p[0] = static_cast<uint8_t>(rng());
            p[1] = static_cast<uint8_t>(std::clamp(x * 255 / 3000 + noise, 0, 255));
            p[2] = static_cast<uint8_t>(std::clamp(y * 255 / 2002 + noise, 0, 255));
            p[3] = static_cast<uint8_t>(std::clamp((x + y) / 20 + noise, 0, 255));
        }
    const uint32_t expected = IndependentCount(photo.get());
    EXPECT_GT(expected, 100000u);
    EXPECT_EQ(zelGetNumberOfColorsUsed(photo.get()), expected);
}

// 16 bits per component: exact colours over the three 16-bit colour
// components (alpha left out), and exact 16-bit grey values.
TEST(ColorCount, SixteenBitPixelsCountTheirFullValues) {
    WideRecord rgb;
    MakeWide(&rgb, PX_RGB, 300, 200);
    std::mt19937 rng(3);
    std::vector<uint16_t> components(300 * 200 * 3);
    for (auto& c : components) c = static_cast<uint16_t>(rng() % 40);  // 64000 possible colours on 60000 pixels
    std::memcpy(rgb.pixels.data(), components.data(), rgb.pixels.size());
    std::set<uint64_t> keys;
    for (size_t i = 0; i < components.size(); i += 3)
        keys.insert(components[i] | uint64_t(components[i + 1]) << 16 | uint64_t(components[i + 2]) << 32);
    EXPECT_EQ(zelGetNumberOfColorsUsed(&rgb.record), keys.size());

    WideRecord argb;
    MakeWide(&argb, PX_ARGB, 4, 1);
    uint16_t px[16] = {1, 500, 600, 700, 2, 500, 600, 700, 3, 500, 600, 701, 4, 256, 600, 700};
    std::memcpy(argb.pixels.data(), px, sizeof px);
    EXPECT_EQ(zelGetNumberOfColorsUsed(&argb.record), 3u);

    // Any depth above 8 bits in two-byte components is counted the same way.
    rgb.record.BitsPerComponent = 12;
    EXPECT_EQ(zelGetNumberOfColorsUsed(&rgb.record), keys.size());

    WideRecord grey;
    MakeWide(&grey, PX_GREY, 1000, 1);
    for (int x = 0; x < 1000; ++x) {
        const uint16_t v = static_cast<uint16_t>(x % 300 * 200);  // 300 values, most of them above 255
        std::memcpy(grey.pixels.data() + 2 * x, &v, 2);
    }
    EXPECT_EQ(zelGetNumberOfColorsUsed(&grey.record), 300u);
}

// Working memory that cannot be obtained: the hashed set's first table or a
// grown one, the bitset. All bits set, nothing leaked (the
// sanitizer build checks); once no allocation fails, the count again.
TEST(ColorCount, MissingWorkingMemoryGivesAllBitsSet) {
    struct Case {
        const char* name;
        uint16_t type;
        int32_t width, height;
        int64_t allocations;  // the count's own blocks
    };
    const Case cases[] = {
        // About 10000 colours: the first table of 256 slots and seven
        // doublings to 32768.
        {"hashed set", PX_RGB, 100, 100, 8},
        {"bitset", PX_BGRA, 1024, 512, 1},
        // (One-byte pixels are marked in flags on the stack: no working
        // memory to miss.)
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bitmap b = zeltest::RandomBitmap(c.type, c.width, c.height, 9);
        const uint32_t full = zelGetNumberOfColorsUsed(b.get());
        ASSERT_NE(full, kNoCount);
        zelTestFailAllocation(0);
        zelGetNumberOfColorsUsed(b.get());
        EXPECT_EQ(zelTestAllocationCount(), c.allocations);
        for (int64_t n = 1; n <= c.allocations; ++n) {
            zelTestFailAllocation(n);
            EXPECT_EQ(zelGetNumberOfColorsUsed(b.get()), kNoCount) << "allocation " << n;
            zelTestFailAllocation(0);
        }
        zelTestFailAllocation(c.allocations + 1);
        EXPECT_EQ(zelGetNumberOfColorsUsed(b.get()), full);
        zelTestFailAllocation(0);
    }
}

TEST(ColorCount, UnusableRecordsGetTheFailureValue) {
    Bitmap b = zeltest::RandomBitmap(PX_RGB, 10, 10, 2);
    BitmapRecord broken = *b;
    broken.BytesPerLine = 5;  // shorter than a row of pixels
    EXPECT_EQ(zelGetNumberOfColorsUsed(&broken), kNoCount);
    broken = *b;
    broken.Data = nullptr;
    EXPECT_EQ(zelGetNumberOfColorsUsed(&broken), kNoCount);
}

}  // namespace
}  // namespace tonetest
