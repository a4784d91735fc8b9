// SPDX-License-Identifier: MIT
// The two lookup-table engines against their literal versions: every byte
// type, padded rows, bottom-up bitmaps, regions, in place and into a
// destination.
#include <cstring>
#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "core/engines.h"
#include "common/records.h"
#include "reference/core_engines.h"
#include "support/bitmaps.h"
#include "support/simd.h"
#include "support/threads.h"
#include "zel.h"

using zeltest::Bitmap;

namespace {

struct Shape {
    int32_t width, height;
    uint16_t align;
    bool bottomUp;
};
// The wider rows hold whole vector blocks of the shift kernels and a last,
// partial block of whole vectors and a tail.
const Shape kShapes[] = {{1, 1, 1, false},  {5, 3, 1, false},  {13, 7, 4, true},
                         {17, 4, 8, false}, {32, 2, 4, true},  {100, 2, 4, false}, {131, 3, 4, false}};

struct RegionCase {
    bool whole;
    WorkRegion region;  // clipped by the bitmap
};
// The last: whole rows in the middle, which rows without padding map as one run
// (with a destination, the rows around it copied).
const RegionCase kRegions[] = {
    {true, {}}, {false, {1, 1, 3, 2}}, {false, {-2, 0, 4, 100}}, {false, {0, 1, 1000, 2}}};

void RandomTables(uint8_t* t, int n, uint32_t seed) {
    std::mt19937 rng(seed);
    for (int i = 0; i < n; ++i) t[i] = static_cast<uint8_t>(rng());
}

// Tables the engines apply as clamped shifts, (v ^ x) + c clamped to 0 .. 255:
// the negative, shifts up and down (to the ends), a shifted negative; kind 5
// spoils one entry of the second table, so that the lookups must be used.
void ShiftTables(uint8_t* t, int kind) {
    const int shifts[][3] = {{0, 0, 0}, {30, -30, 255}, {-255, 1, -1}, {100, 200, -200}, {7, 0, -7}, {7, 0, -7}};
    for (int k = 0; k < 3; ++k)
        for (int v = 0; v < 256; ++v) {
            const int u = kind == 0 || kind == 3 ? 255 - v : v;
            const int y = u + shifts[kind][k];
            t[256 * k + v] = static_cast<uint8_t>(y < 0 ? 0 : (y > 255 ? 255 : y));
        }
    if (kind == 5) t[256 + 99] ^= 1;
}

// The bitmap D of an engine run as a record owned by the test.
Bitmap Adopt(const WorkBitmap& D) {
    auto* r = static_cast<BitmapRecord*>(zelMemoryAlloc(sizeof(BitmapRecord)));
    std::memset(r, 0, sizeof *r);
    zel::ToBitmapRecord(r, &D);
    return Bitmap(r);
}

// The work region, or false when the region misses the bitmap.
bool Clip(const BitmapRecord* b, const RegionCase& rc, WorkRegion* r) {
    WorkBitmap w;
    zel::ToWorkBitmap(&w, b);
    return zofGetClippingRect(&w, rc.whole ? nullptr : &rc.region, r) == 0;
}

TEST(Engines, MatchTheLiteralEnginesOnEveryByteType) {
    zeltest::ForEachSimdLevel([&](const std::string& level) {
    zeltest::ForEachThreadCount([&] {
        uint32_t seed = 1;
        for (int tables = -1; tables < 6; ++tables)
        for (bool three : {false, true})
            for (uint16_t type : zeltest::kBytePixelTypes)
                for (const Shape& s : kShapes)
                    for (const RegionCase& rc : kRegions)
                        for (bool withDestination : {false, true}) {
                            SCOPED_TRACE(zeltest::CaseName(type, s.width, s.height, s.align, s.bottomUp) +
                                         (three ? " three" : " single") + (withDestination ? " dst" : " in place") +
                                         (rc.whole ? " whole" : " region") + " tables " +
                                         std::to_string(tables) + level);
                            ++seed;
                            Bitmap b = zeltest::RandomBitmap(type, s.width, s.height, seed, s.align, s.bottomUp);
                            if (type == PX_INDEXED) b->ColorCount = 200;
                            if (type == PX_GREY && seed % 2 == 0) b->ColorCount = 16;
                            if (type == PX_GREY && b->ColorCount == 16)
                                for (int i = 0; i < b->BytesPerLine * b->Height; ++i) b->Data[i] &= 15;
                            uint8_t T[768];
                            if (tables < 0) RandomTables(T, 768, seed * 7);
                            else ShiftTables(T, tables);
                            Bitmap expected = zeltest::Clone(b.get());
                            WorkRegion r;
                            if (!Clip(b.get(), rc, &r)) continue;
                            if (three) coreref::ThreeTable(expected.get(), r, T);
                            else coreref::SingleTable(expected.get(), r, T);
                            const Bitmap original = zeltest::Clone(b.get());

                            WorkBitmap S, D;
                            zel::ToWorkBitmap(&S, b.get());
                            std::memset(&D, 0, sizeof D);
                            uint8_t single[256];
                            std::memcpy(single, T, 256);
                            const WorkRegion* region = rc.whole ? nullptr : &rc.region;
                            const uint16_t code = three ? zel::ThreeTableEngine(&S, withDestination ? &D : nullptr, region, T)
                                                        : zel::SingleTableEngine(&S, withDestination ? &D : nullptr, region, single);
                            ASSERT_EQ(code, 0);
                            if (withDestination) {
                                Bitmap out = Adopt(D);
                                EXPECT_EQ(zeltest::RawBytes(b.get()), zeltest::RawBytes(original.get())) << "source changed";
                                EXPECT_EQ(zeltest::ColorMapBytes(b.get()), zeltest::ColorMapBytes(original.get()));
                                EXPECT_EQ(zeltest::RawBytes(out.get()), zeltest::RawBytes(expected.get()));
                                if (type == PX_INDEXED || three) {
                                    EXPECT_EQ(zeltest::ColorMapBytes(out.get()), zeltest::ColorMapBytes(expected.get()));
                                }
                                EXPECT_EQ(out->ColorCount, b->ColorCount);
                            } else {
                                // In place the padding bytes are untouched too.
                                EXPECT_EQ(zeltest::RawBytes(b.get()), zeltest::RawBytes(expected.get()));
                                EXPECT_EQ(zeltest::ColorMapBytes(b.get()), zeltest::ColorMapBytes(expected.get()));
                            }
                        }
    });
    });
}

TEST(Engines, EmptyRegionIsRefusedWithNothingChanged) {
    Bitmap b = zeltest::RandomBitmap(PX_RGB, 6, 6, 3);
    const auto raw = zeltest::RawBytes(b.get());
    WorkBitmap S, D;
    zel::ToWorkBitmap(&S, b.get());
    std::memset(&D, 0, sizeof D);
    uint8_t T[768] = {0};
    const WorkRegion outside{10, 10, 2, 2};
    zelTestFailAllocation(0);
    EXPECT_EQ(zel::SingleTableEngine(&S, nullptr, &outside, T), ZEL_ERR_PARAMETER);
    EXPECT_EQ(zel::ThreeTableEngine(&S, &D, &outside, T), ZEL_ERR_PARAMETER);
    EXPECT_EQ(zelTestAllocationCount(), 0);
    EXPECT_EQ(D.Data, nullptr);
    EXPECT_EQ(zeltest::RawBytes(b.get()), raw);
}

TEST(Engines, GreyLevelReduction) {
    uint8_t T[256];
    for (int v = 0; v < 256; ++v) T[v] = static_cast<uint8_t>(v);
    zel::ReduceGreyLevels(T, 16);
    for (int v = 0; v < 16; ++v) EXPECT_EQ(T[v], v);  // identity stays identity
    for (int v = 16; v < 256; ++v) EXPECT_EQ(T[v], 0);
    for (int v = 0; v < 256; ++v) T[v] = static_cast<uint8_t>(v < 128 ? 0 : 255);
    zel::ReduceGreyLevels(T, 4);  // levels 0, 85, 170, 255
    const uint8_t want[4] = {0, 0, 3, 3};
    for (int v = 0; v < 4; ++v) EXPECT_EQ(T[v], want[v]);
}

}  // namespace

namespace {

// A caller's record whose rows are longer than the base library would make
// them: with a destination, every row is mapped from its own place in the
// source into the destination's own rows, at every band cut.
TEST(Engines, LongerCallerRowsMapIntoTheDestinationRowByRow) {
    for (uint16_t type : {PX_GREY, PX_RGB, PX_ARGB}) {
        Bitmap model = zeltest::RandomBitmap(type, 13, 9, 77);
        const int32_t rowBytes = 13 * model->BytesPerPixel;
        const int32_t longRow = rowBytes + 11;
        std::vector<uint8_t> pixels(static_cast<size_t>(longRow) * 9);
        std::mt19937 rng(5);
        for (uint8_t& v : pixels) v = static_cast<uint8_t>(rng());
        BitmapRecord record = *model;
        record.BytesPerLine = longRow;
        record.RowAlignment = 1;
        record.Data = pixels.data();
        const std::vector<uint8_t> before = pixels;
        zeltest::ForEachThreadCount([&] {
            SCOPED_TRACE(zeltest::PixelTypeName(type));
            BitmapRecord* out = nullptr;
            ASSERT_EQ(zelBrightness(&record, &out, 30), ZEL_OK);
            Bitmap owned(out);
            EXPECT_EQ(pixels, before) << "source changed";
            const int first = type == PX_ARGB ? 1 : 0;
            for (int32_t y = 0; y < 9; ++y)
                for (int32_t i = 0; i < rowBytes; ++i) {
                    const uint8_t v = pixels[static_cast<size_t>(y) * longRow + i];
                    const bool colour = type != PX_ARGB || i % 4 >= first;
                    const int want = colour ? std::min(255, v + 30) : v;
                    ASSERT_EQ(out->Data[static_cast<size_t>(y) * out->BytesPerLine + i], want) << y << "," << i;
                }
        });
    }
}

}  // namespace

#include "core/table_lookup.h"

namespace {

// The vector lookup of one table against the plain loop: runs of 0 to 200
// bytes (whole vectors and tails) at every start offset, into a destination
// with guard bytes and in place. Where no vector form is active it must say so
// and write nothing.
TEST(Engines, VectorTableLookupMatchesThePlainLoop) {
    uint8_t table[256];
    RandomTables(table, 256, 41);
    std::mt19937 rng(42);
    std::vector<uint8_t> src(210 + 3);
    for (uint8_t& v : src) v = static_cast<uint8_t>(rng());
    zeltest::ForEachSimdLevel([&](const std::string& level) {
        for (size_t offset = 0; offset < 4; ++offset)
            for (size_t n = 0; n <= 200; ++n) {
                SCOPED_TRACE("n " + std::to_string(n) + " offset " + std::to_string(offset) + level);
                const uint8_t* s = src.data() + offset;
                std::vector<uint8_t> want(n + 8, 0xA5), got(n + 8, 0xA5);
                for (size_t j = 0; j < n; ++j) want[j] = table[s[j]];
                if (!zel::LookupBytes(s, got.data(), n, table)) {
                    EXPECT_EQ(got, std::vector<uint8_t>(n + 8, 0xA5)) << "written without a vector form";
                    continue;
                }
                EXPECT_EQ(got, want);
                std::vector<uint8_t> inPlace(s, s + n);
                ASSERT_TRUE(zel::LookupBytes(inPlace.data(), inPlace.data(), n, table));
                EXPECT_TRUE(std::equal(inPlace.begin(), inPlace.end(), want.begin()));
            }
    });
    // Above the baseline the vector form is the one run, so the comparison
    // above did test it on every level this processor has.
    if (zel::ActiveSimd() != zel::Simd::kBaseline) {
        uint8_t d = 0;
        const uint8_t s = 7;
        EXPECT_TRUE(zel::LookupBytes(&s, &d, 1, table));
    }
}

}  // namespace

#include "core/clamped_shift.h"

namespace {

// The shift kernels against the formula, byte by byte: runs of 0 to 420 bytes
// (whole double periods, up to five vectors after them, a last vector that
// overlaps them) written at every offset from a 32-byte boundary, so that
// every head before the aligned stores occurs, in place and into a
// destination with guard bytes; tables of period 1, 3 and 4 with shifts up,
// down, negated and none.
TEST(Engines, ShiftKernelsMatchTheFormulaAtEveryLengthAndOffset) {
    struct Table {
        int x, c;
    };
    const std::vector<std::vector<Table>> patterns = {
        {{255, 0}}, {{0, 37}, {255, -200}, {0, -1}}, {{0, 0}, {255, 255}, {0, 100}, {255, -255}}};
    std::mt19937 rng(43);
    alignas(64) uint8_t src[512 + 64];
    for (uint8_t& v : src) v = static_cast<uint8_t>(rng());
    zeltest::ForEachSimdLevel([&](const std::string& level) {
        for (const auto& tables : patterns) {
            const int period = static_cast<int>(tables.size());
            zel::ShiftPattern p{};
            for (int k = 0; k < period; ++k) {
                uint8_t t[256];
                for (int v = 0; v < 256; ++v) t[v] = static_cast<uint8_t>(std::clamp((v ^ tables[k].x) + tables[k].c, 0, 255));
                ASSERT_TRUE(zel::SetClampedShift(t, k, period, &p));
            }
            auto want = [&](const uint8_t* s, size_t j) {
                const Table& t = tables[j % period];
                return static_cast<uint8_t>(std::clamp((s[j] ^ t.x) + t.c, 0, 255));
            };
            for (size_t offset = 0; offset < 32; ++offset)
                for (size_t n = 0; n <= 420; ++n) {
                    SCOPED_TRACE("period " + std::to_string(period) + " n " + std::to_string(n) + " offset " +
                                 std::to_string(offset) + level);
                    const uint8_t* s = src + (offset * 7) % 61;
                    alignas(64) uint8_t out[512 + 64];
                    std::memset(out, 0xA5, sizeof out);
                    zel::ApplyShifts(s, out + offset, n, p);
                    for (size_t j = 0; j < sizeof out; ++j) {
                        const bool inside = j >= offset && j < offset + n;
                        ASSERT_EQ(out[j], inside ? want(s, j - offset) : 0xA5) << "byte " << j;
                    }
                    alignas(64) uint8_t same[512 + 64];
                    std::memcpy(same, src, sizeof same);
                    zel::ApplyShifts(same + offset, same + offset, n, p);
                    for (size_t j = 0; j < sizeof same; ++j) {
                        const bool inside = j >= offset && j < offset + n;
                        ASSERT_EQ(same[j], inside ? want(src + offset, j - offset) : src[j]) << "in place, byte " << j;
                    }
                }
        }
    });
}

}  // namespace
