// SPDX-License-Identifier: MIT
// Tone and colour operations on photo-like PX_RGB bitmaps (smooth gradients
// with a little noise) of 4000 x 3000 and 4096 x 4096 pixels: every lookup
// operation in place, the channel swap and the colour count, with memcpy of the
// same pixel buffer as the limit a lookup pass can approach. Bytes processed
// are the pixel buffer's size, so the rates compare directly. The colour
// count also runs on ordered, reversed, random, gradient and photo-like inputs
// beside a plain bitset count, and its two sets on small images.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <functional>
#include <map>
#include <random>
#include <utility>
#include <vector>

#include "core/heap.h"
#include "common/parallel.h"
#include "tone/color_set.h"
#include "zel.h"
#include "zelbase.h"

namespace {

BitmapRecord* MakePhoto(int width, int height, bool noise) {
    BitmapRecord* b = zelAllockBitmap(PX_RGB, width, height, 4, nullptr);
    std::mt19937 rng(7);
    for (int y = 0; y < height; ++y) {
        uint8_t* p = b->Data + static_cast<size_t>(y) * b->BytesPerLine;
        for (int x = 0; x < width; ++x, p += 3) {
            if (!noise) {
                const uint32_t r = rng();
                p[0] = uint8_t(r), p[1] = uint8_t(r >> 8), p[2] = uint8_t(r >> 16);
                continue;
            }
            const int n = static_cast<int>(rng() % 9) - 4;
            auto clamp = [](int v) { return static_cast<uint8_t>(v < 0 ? 0 : v > 255 ? 255 : v); };
            p[0] = clamp(40 + x * 180 / width + n);
            p[1] = clamp(30 + y * 200 / height + n);
            p[2] = clamp(60 + (x + y) * 120 / (width + height) + n);
        }
    }
    return b;
}

// Sources are made once per size and kind and kept for the whole run.
BitmapRecord* Source(int width, int height, bool photo = true) {
    static std::map<std::pair<std::pair<int, int>, bool>, BitmapRecord*> sources;
    BitmapRecord*& b = sources[{{width, height}, photo}];
    if (b == nullptr) b = MakePhoto(width, height, photo);
    return b;
}

size_t Bytes(const BitmapRecord* b) { return static_cast<size_t>(b->BytesPerLine) * b->Height; }

void BM_Memcpy(benchmark::State& state) {
    BitmapRecord* src = Source(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    std::vector<uint8_t> copy(Bytes(src));
    for (auto _ : state) {
        std::memcpy(copy.data(), src->Data, copy.size());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * Bytes(src)));
}

using InPlace = std::function<uint16_t(BitmapRecord*)>;

// Runs an operation in place on a private copy of the source; the copy is
// renewed outside the timing every iteration so each pass sees the photo.
void RunInPlace(benchmark::State& state, const InPlace& op) {
    BitmapRecord* src = Source(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    BitmapRecord* work = zelCloneBitmap(src);
    for (auto _ : state) {
        state.PauseTiming();
        std::memcpy(work->Data, src->Data, Bytes(src));
        state.ResumeTiming();
        if (op(work) != ZEL_OK) state.SkipWithError("operation failed");
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * Bytes(src)));
    zelFreeBitmap(work);
}

const ColorRecord kBalance{20, 0, static_cast<uint16_t>(-20 & 0xFFFF), 0};

const std::vector<std::pair<const char*, InPlace>>& Operations() {
    static const std::vector<std::pair<const char*, InPlace>> ops = {
        {"Negative", [](BitmapRecord* b) { return zelNegative(b, nullptr); }},
        {"Brightness", [](BitmapRecord* b) { return zelBrightness(b, nullptr, 20); }},
        {"Contrast", [](BitmapRecord* b) { return zelContrast(b, nullptr, 50); }},
        {"Gamma", [](BitmapRecord* b) { return zelGamma(b, nullptr, 2.2); }},
        {"LogCorrection", [](BitmapRecord* b) { return zelLogCorrection(b, nullptr); }},
        {"Adjust", [](BitmapRecord* b) { return zelAdjust(b, nullptr, 10, 20, 1.5); }},
        {"Normalize", [](BitmapRecord* b) { return zelNormalize(b, nullptr); }},
        {"AutomaticLevels", [](BitmapRecord* b) { return zelAutomaticLevels(b, nullptr); }},
        {"Equalize", [](BitmapRecord* b) { return zelEqualize(b, nullptr); }},
        {"AutomaticContrast", [](BitmapRecord* b) { return zelAutomaticContrast(b, nullptr); }},
        {"EqualizeOnLuminance", [](BitmapRecord* b) { return zelEqualizeOnLuminance(b, nullptr); }},
        {"Balance", [](BitmapRecord* b) { return zelBalance(b, nullptr, &kBalance); }},
        {"SwapColors", [](BitmapRecord* b) { return zelSwapColors(b, nullptr, 1); }},
    };
    return ops;
}

void BM_ColorCount(benchmark::State& state) {
    BitmapRecord* src = Source(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)), state.range(2) != 0);
    uint32_t colours = 0;
    for (auto _ : state) {
        colours = zelGetNumberOfColorsUsed(src);
        benchmark::DoNotOptimize(colours);
    }
    state.counters["colours"] = colours;
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * Bytes(src)));
}

// The colour count on 16-megapixel PX_RGB inputs of every kind, beside the
// plainest exact count of the same pixels: one bit per possible colour in a
// 2^24-bit bitset, set for every pixel, the set bits counted at the end. Each
// iteration times both; the counters give zel_ms, bitset_ms and their ratio
// (the goal: at most 2 on every input) and the thread count zel may use.
enum CountInput { kOrdered, kReversed, kRandom, kGradient, kPhoto };
const char* const kCountInputNames[] = {"ordered", "reversed", "random", "gradient", "photo"};

BitmapRecord* MakeCountInput(int kind) {
    constexpr int kSide = 4096;
    if (kind == kRandom) return MakePhoto(kSide, kSide, false);
    if (kind == kPhoto) return MakePhoto(kSide, kSide, true);
    BitmapRecord* b = zelAllockBitmap(PX_RGB, kSide, kSide, 4, nullptr);
    for (int y = 0; y < kSide; ++y) {
        uint8_t* p = b->Data + static_cast<size_t>(y) * b->BytesPerLine;
        for (int x = 0; x < kSide; ++x, p += 3) {
            const uint32_t i = static_cast<uint32_t>(y) * kSide + static_cast<uint32_t>(x);
            uint32_t key;
            if (kind == kOrdered) {
                key = i;  // every colour once, in order
            } else if (kind == kReversed) {
                key = 0xFFFFFFu - i;
            } else {
                // Smooth gradients without noise: neighbouring pixels share
                // or step their colours.
                key = uint32_t(x * 255 / (kSide - 1)) << 16 | uint32_t(y * 255 / (kSide - 1)) << 8 |
                      uint32_t((x + y) * 255 / (2 * kSide - 2));
            }
            p[0] = uint8_t(key >> 16), p[1] = uint8_t(key >> 8), p[2] = uint8_t(key);
        }
    }
    return b;
}

uint32_t BitsetCount(const BitmapRecord* b, std::vector<uint64_t>& bits) {
    std::fill(bits.begin(), bits.end(), 0);
    for (int32_t y = 0; y < b->Height; ++y) {
        const uint8_t* p = b->Data + static_cast<size_t>(y) * b->BytesPerLine;
        for (int32_t x = 0; x < b->Width; ++x, p += 3) {
            const uint32_t key = uint32_t{p[0]} << 16 | uint32_t{p[1]} << 8 | p[2];
            bits[key >> 6] |= uint64_t{1} << (key & 63);
        }
    }
    uint64_t n = 0;
    for (uint64_t word : bits) n += static_cast<uint64_t>(__builtin_popcountll(word));
    return static_cast<uint32_t>(n);
}

void BM_ColorCountInputs(benchmark::State& state) {
    static BitmapRecord* inputs[5] = {};
    const int kind = static_cast<int>(state.range(0));
    if (inputs[kind] == nullptr) inputs[kind] = MakeCountInput(kind);
    BitmapRecord* src = inputs[kind];
    std::vector<uint64_t> bits((size_t{1} << 24) / 64);
    double zelSeconds = 0, bitsetSeconds = 0;
    uint32_t colours = 0, reference = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        colours = zelGetNumberOfColorsUsed(src);
        benchmark::DoNotOptimize(colours);
        const auto t1 = std::chrono::steady_clock::now();
        reference = BitsetCount(src, bits);
        benchmark::DoNotOptimize(reference);
        const auto t2 = std::chrono::steady_clock::now();
        zelSeconds += std::chrono::duration<double>(t1 - t0).count();
        bitsetSeconds += std::chrono::duration<double>(t2 - t1).count();
    }
    if (colours != reference) state.SkipWithError("the counts differ");
    state.SetLabel(kCountInputNames[kind]);
    const double n = static_cast<double>(state.iterations());
    state.counters["colours"] = colours;
    state.counters["zel_ms"] = 1000 * zelSeconds / n;
    state.counters["bitset_ms"] = 1000 * bitsetSeconds / n;
    state.counters["ratio"] = zelSeconds / bitsetSeconds;
    state.counters["threads"] = zel::ThreadCount();
}

// The two sets of the count on small random images (nearly every pixel its
// own colour): the hashed set (0) against the bitset (1), both as the count
// runs them; where they cross decides zel::kBitsetPixels.
void BM_ColorCountSmall(benchmark::State& state) {
    const int side = static_cast<int>(state.range(0));
    BitmapRecord* src = Source(side, side, false);
    const bool bitset = state.range(1) != 0;
    std::vector<uint32_t> keys;
    for (int32_t y = 0; y < src->Height; ++y)
        for (int32_t x = 0; x < src->Width; ++x) {
            const uint8_t* p = src->Data + static_cast<size_t>(y) * src->BytesPerLine + 3 * static_cast<size_t>(x);
            keys.push_back(uint32_t{p[0]} << 16 | uint32_t{p[1]} << 8 | p[2]);
        }
    uint64_t colours = 0;
    for (auto _ : state) {
        if (bitset) {
            zel::HeapBuffer<uint64_t> bits(zel::kColorBitsetWords);
            std::memset(bits.get(), 0, zel::kColorBitsetWords * sizeof(uint64_t));
            zel::BitsetMarker marker(bits.get());
            for (uint32_t key : keys) marker.Mark(key);
            marker.Flush();
            colours = zel::CountUnionBits(bits.get(), 1, 0, zel::kColorBitsetWords);
        } else {
            zel::KeySet set;
            set.Create();
            for (uint32_t key : keys) set.Add(key);
            colours = set.Entries();
        }
        benchmark::DoNotOptimize(colours);
    }
    state.SetLabel(bitset ? "bitset" : "hashed set");
    state.counters["pixels"] = static_cast<double>(keys.size());
    state.counters["colours"] = static_cast<double>(colours);
}

void Sizes(benchmark::internal::Benchmark* b) {
    b->Args({4000, 3000})->Args({4096, 4096})->Unit(benchmark::kMillisecond);
}

const bool kRegistered = [] {
    Sizes(benchmark::RegisterBenchmark("BM_Memcpy", BM_Memcpy));
    for (const auto& op : Operations())
        Sizes(benchmark::RegisterBenchmark((std::string("BM_") + op.first).c_str(),
                                           [fn = op.second](benchmark::State& s) { RunInPlace(s, fn); }));
    // Third argument: 1 photo-like, 0 random bytes (nearly every pixel its own colour).
    benchmark::RegisterBenchmark("BM_ColorCount", BM_ColorCount)
        ->Args({4000, 3000, 1})
        ->Args({4096, 4096, 1})
        ->Args({4096, 4096, 0})
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_ColorCountInputs", BM_ColorCountInputs)
        ->DenseRange(kOrdered, kPhoto)
        ->Unit(benchmark::kMillisecond);
    auto* small = benchmark::RegisterBenchmark("BM_ColorCountSmall", BM_ColorCountSmall);
    for (int side : {64, 128, 256, 362, 512, 724, 1024})
        for (int bitset : {0, 1}) small->Args({side, bitset});
    small->Unit(benchmark::kMicrosecond);
    return true;
}();

}  // namespace
