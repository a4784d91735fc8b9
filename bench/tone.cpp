// Tone and colour operations on photo-like PX_RGB bitmaps (smooth gradients
// with a little noise) of 4000 x 3000 and 4096 x 4096 pixels: every lookup
// operation in place, the channel swap and the colour count, with memcpy of the
// same pixel buffer as the limit a lookup pass can approach. Bytes processed
// are the pixel buffer's size, so the rates compare directly.
#include <benchmark/benchmark.h>

#include <cstring>
#include <functional>
#include <map>
#include <random>
#include <utility>
#include <vector>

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
    return true;
}();

}  // namespace
