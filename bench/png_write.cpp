// SPDX-License-Identifier: MIT
// PNG writing: the base library's encoder against libpng and libspng at each
// row filter and zlib level, on a 6 MP photo and a screenshot-like picture.
// Each run reports the file's size (counter "bytes"), so a faster setting can
// be told apart from one that only writes bigger files.
//
// The photo is ZEL_BENCH_PHOTO when set (a JPEG of bench/tool/make_photos.py,
// as the tool's end-to-end benchmark converts them), else a built-in
// photo-like picture of 3000 x 2000: smooth light fields with sensor noise.
#include <benchmark/benchmark.h>
#include <png.h>
#ifdef ZEL_HAVE_SPNG
#include <spng.h>
#endif

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

#include "zelbase.h"

namespace {

// Tightly packed 8-bit RGB rows, as every encoder here is given them.
struct Picture {
    int width = 0, height = 0;
    std::vector<uint8_t> rgb;
};

Picture BuiltInPhoto() {
    Picture p;
    p.width = 3000;
    p.height = 2000;
    p.rgb.resize(static_cast<size_t>(p.width) * p.height * 3);
    std::mt19937 rng(20261230);
    std::normal_distribution<float> noise(0.0f, 4.0f);
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x)
            for (int c = 0; c < 3; ++c) {
                const float fx = static_cast<float>(x) / p.width, fy = static_cast<float>(y) / p.height;
                float v = 110 + 70 * std::sin(6.3f * (fx * (0.5f + 0.3f * c) + 0.2f * c)) *
                                    std::cos(6.3f * (fy * (0.4f + 0.2f * c) + 0.1f));
                v += noise(rng);
                p.rgb[(static_cast<size_t>(y) * p.width + x) * 3 + c] =
                    static_cast<uint8_t>(std::lround(v < 0 ? 0 : v > 255 ? 255 : v));
            }
    return p;
}

Picture LoadedPhoto(const char* path) {
    Picture p;
    BitmapRecord* b = nullptr;
    if (zelLoadBitmap(path, &b, nullptr, nullptr) != 0) return p;
    if (zelChangeColorDepth(b, nullptr, ZELBASE_DEPTH_RGB, nullptr) != 0) {
        zelFreeBitmap(b);
        return p;
    }
    p.width = b->Width;
    p.height = b->Height;
    p.rgb.resize(static_cast<size_t>(p.width) * p.height * 3);
    for (int y = 0; y < p.height; ++y)
        std::memcpy(&p.rgb[static_cast<size_t>(y) * p.width * 3], b->Data + static_cast<size_t>(y) * b->BytesPerLine,
                    static_cast<size_t>(p.width) * 3);
    zelFreeBitmap(b);
    return p;
}

const Picture& Photo() {
    static const Picture p = [] {
        const char* path = std::getenv("ZEL_BENCH_PHOTO");
        Picture loaded = path != nullptr ? LoadedPhoto(path) : Picture{};
        return loaded.width > 0 ? loaded : BuiltInPhoto();
    }();
    return p;
}

// 1920 x 1080: flat panels, a title bar gradient and rows of text-like strokes.
const Picture& Screenshot() {
    static const Picture p = [] {
        Picture s;
        s.width = 1920;
        s.height = 1080;
        s.rgb.assign(static_cast<size_t>(s.width) * s.height * 3, 0);
        for (int y = 0; y < s.height; ++y)
            for (int x = 0; x < s.width; ++x) {
                uint8_t* px = &s.rgb[(static_cast<size_t>(y) * s.width + x) * 3];
                uint8_t r = 246, g = 246, b = 248;
                if (y < 40) r = g = b = static_cast<uint8_t>(60 + y);           // title bar
                else if (x < 260) r = 40, g = 44, b = 52;                        // side panel
                const bool textRow = y > 60 && (y - 60) % 24 < 14;
                const bool glyph = ((x / 3 * 7 + y / 2 * 13) % 11) < 4 && (x / 60) % 7 != 6;
                if (textRow && glyph) r = g = b = x < 260 ? 200 : 30;
                px[0] = r, px[1] = g, px[2] = b;
            }
        return s;
    }();
    return p;
}

void Write(png_structp png, png_bytep data, png_size_t size) {
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + size);
}
void Flush(png_structp) {}

// libpng with one filter set, one zlib level and one zlib strategy (libpng's
// own choice when negative: Z_FILTERED for filtered rows).
size_t Libpng(const Picture& p, int filters, int level, int strategy = -1) {
    std::vector<uint8_t> out;
    out.reserve(p.rgb.size());
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return 0;
    }
    png_set_write_fn(png, &out, Write, Flush);
    png_set_IHDR(png, info, p.width, p.height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, filters);
    png_set_compression_level(png, level);
    if (strategy >= 0) png_set_compression_strategy(png, strategy);
    png_write_info(png, info);
    for (int y = 0; y < p.height; ++y)
        png_write_row(png, const_cast<png_bytep>(&p.rgb[static_cast<size_t>(y) * p.width * 3]));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out.size();
}

// A pick by trial: bands of 16 rows, one in every 512, are written with
// libpng's default (every filter, level 6) and with the two faster settings
// that won on some photos (the up filter at level 3; every filter with
// Huffman coding only); the picture is written with the fastest setting
// whose bands came out no bigger than the default's, else the default.
struct Setting {
    int filters, level, strategy;
};

size_t Band(const Picture& p, int y0, int rows, const Setting& s) {
    Picture band;
    band.width = p.width;
    band.height = rows;
    const size_t rowBytes = static_cast<size_t>(p.width) * 3;
    band.rgb.assign(p.rgb.begin() + static_cast<long>(y0 * rowBytes),
                    p.rgb.begin() + static_cast<long>((y0 + rows) * rowBytes));
    return Libpng(band, s.filters, s.level, s.strategy);
}

size_t LibpngTrial(const Picture& p) {
    const Setting fallback{PNG_ALL_FILTERS, 6, -1};
    const Setting faster[] = {{PNG_ALL_FILTERS, 6, 2 /* Z_HUFFMAN_ONLY */}, {PNG_FILTER_UP, 3, -1}};
    auto sampled = [&p](const Setting& s) {
        size_t total = 0;
        for (int y = 0; y < p.height; y += 512) total += Band(p, y, std::min(16, p.height - y), s);
        return total;
    };
    const size_t reference = sampled(fallback);
    for (const Setting& s : faster)
        if (sampled(s) <= reference) return Libpng(p, s.filters, s.level, s.strategy);
    return Libpng(p, fallback.filters, fallback.level, fallback.strategy);
}

#ifdef ZEL_HAVE_SPNG
// libspng with one filter set and one zlib level (its own defaults when
// filters is negative).
size_t Libspng(const Picture& p, int filters, int level) {
    spng_ctx* ctx = spng_ctx_new(SPNG_CTX_ENCODER);
    spng_set_option(ctx, SPNG_ENCODE_TO_BUFFER, 1);
    if (filters >= 0) {
        spng_set_option(ctx, SPNG_FILTER_CHOICE, filters);
        spng_set_option(ctx, SPNG_IMG_COMPRESSION_LEVEL, level);
    }
    spng_ihdr ihdr{};
    ihdr.width = static_cast<uint32_t>(p.width);
    ihdr.height = static_cast<uint32_t>(p.height);
    ihdr.bit_depth = 8;
    ihdr.color_type = SPNG_COLOR_TYPE_TRUECOLOR;
    spng_set_ihdr(ctx, &ihdr);
    size_t size = 0;
    if (spng_encode_image(ctx, p.rgb.data(), p.rgb.size(), SPNG_FMT_PNG, SPNG_ENCODE_FINALIZE) == 0) {
        int error = 0;
        void* bytes = spng_get_png_buffer(ctx, &size, &error);
        std::free(bytes);
    }
    spng_ctx_free(ctx);
    return size;
}
#endif

// The base library's own encoder, as the tool calls it.
size_t Zel(const Picture& p) {
    BitmapRecord* b = zelAllockBitmap(PX_RGB, p.width, p.height, 1, nullptr);
    for (int y = 0; y < p.height; ++y)
        std::memcpy(b->Data + static_cast<size_t>(y) * b->BytesPerLine, &p.rgb[static_cast<size_t>(y) * p.width * 3],
                    static_cast<size_t>(p.width) * 3);
    void* bytes = nullptr;
    size_t size = 0;
    zelSaveBitmapToMemory(b, ZELBASE_FORMAT_PNG, 0, &bytes, &size);
    zelMemoryFree(bytes);
    zelFreeBitmap(b);
    return size;
}

const Picture& Content(int which) { return which == 0 ? Photo() : Screenshot(); }

void Run(benchmark::State& state, size_t (*encode)(const Picture&)) {
    const Picture& p = Content(static_cast<int>(state.range(0)));
    size_t size = 0;
    for (auto _ : state) benchmark::DoNotOptimize(size = encode(p));
    state.counters["bytes"] = static_cast<double>(size);
    state.counters["MP/s"] = benchmark::Counter(static_cast<double>(p.width) * p.height / 1e6 *
                                                    static_cast<double>(state.iterations()),
                                                benchmark::Counter::kIsRate);
}

void BM_ZelPng(benchmark::State& state) { Run(state, Zel); }
void BM_LibpngTrial(benchmark::State& state) { Run(state, LibpngTrial); }

template <typename Encoder>
void RunFiltered(benchmark::State& state, Encoder encode) {
    const Picture& p = Content(static_cast<int>(state.range(0)));
    const int filters = static_cast<int>(state.range(1)), level = static_cast<int>(state.range(2));
    size_t size = 0;
    for (auto _ : state) benchmark::DoNotOptimize(size = encode(p, filters, level));
    state.counters["bytes"] = static_cast<double>(size);
    state.counters["MP/s"] = benchmark::Counter(static_cast<double>(p.width) * p.height / 1e6 *
                                                    static_cast<double>(state.iterations()),
                                                benchmark::Counter::kIsRate);
}

void BM_Libpng(benchmark::State& state) {
    RunFiltered(state, [](const Picture& p, int filters, int level) { return Libpng(p, filters, level); });
}

// The fourth argument is the zlib strategy (Z_DEFAULT_STRATEGY 0,
// Z_FILTERED 1, Z_HUFFMAN_ONLY 2, Z_RLE 3).
void BM_LibpngStrategy(benchmark::State& state) {
    const int strategy = static_cast<int>(state.range(3));
    RunFiltered(state, [strategy](const Picture& p, int filters, int level) {
        return Libpng(p, filters, level, strategy);
    });
}
#ifdef ZEL_HAVE_SPNG
void BM_Libspng(benchmark::State& state) { RunFiltered(state, Libspng); }
#endif

// Arguments: content (0 photo, 1 screenshot), the filter set, the zlib level.
// libpng and libspng use the same filter bits (none 8, sub 16, up 32, avg 64,
// paeth 128; all 248).
void Settings(benchmark::internal::Benchmark* b) {
    for (int content : {0, 1})
        for (int filters : {8, 16, 32, 128, 248})
            for (int level : {1, 3, 6}) b->Args({content, filters, level});
}

BENCHMARK(BM_ZelPng)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_LibpngTrial)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Libpng)->Apply(Settings)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_LibpngStrategy)
    ->ArgsProduct({{0, 1}, {32, 248}, {4, 5, 6, 9}, {0, 3}})
    ->ArgsProduct({{0, 1}, {32, 128, 248}, {2, 4, 5}, {1}})
    ->ArgsProduct({{0}, {32, 128, 248}, {6}, {2}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
#ifdef ZEL_HAVE_SPNG
BENCHMARK(BM_Libspng)->Args({0, -1, 0})->Args({1, -1, 0})->Apply(Settings)->Unit(benchmark::kMillisecond)->Iterations(3);
#endif

}  // namespace
