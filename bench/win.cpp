// The interchange's pixel paths on a 1920 x 1080 picture: packed DIBs written
// in one piece and pixel by pixel, read back, and a DIB section round trip.
#include <benchmark/benchmark.h>

#include <random>

#include "platform/memory.h"
#include "win/dib_section.h"
#include "zel.h"
#include "zelbase.h"

namespace {

BitmapRecord* Picture(uint16_t type, bool bottomUp) {
    BitmapRecord* b = zelAllockBitmap(type, 1920, 1080, 4, nullptr);
    std::mt19937 rng(1);
    for (size_t i = 0; i < static_cast<size_t>(b->BytesPerLine) * b->Height; ++i) b->Data[i] = static_cast<uint8_t>(rng());
    if (bottomUp) b->Origin = ZEL_ORIGIN_BOTTOM_UP;
    return b;
}

void WriteDib(benchmark::State& state, uint16_t type, bool bottomUp) {
    BitmapRecord* b = Picture(type, bottomUp);
    for (auto _ : state) {
        HGLOBAL dib = nullptr;
        zelConvertBitmapIntoDIB(b, &dib);
        zel::platform::FreeBlock(dib);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(b->BytesPerLine) * b->Height);
    zelFreeBitmap(b);
}
void BM_WriteDibBgraOnePiece(benchmark::State& s) { WriteDib(s, PX_BGRA, true); }
void BM_WriteDibRgbaPerPixel(benchmark::State& s) { WriteDib(s, PX_RGBA, false); }
void BM_WriteDibRgbPerPixel(benchmark::State& s) { WriteDib(s, PX_RGB, false); }
BENCHMARK(BM_WriteDibBgraOnePiece);
BENCHMARK(BM_WriteDibRgbaPerPixel);
BENCHMARK(BM_WriteDibRgbPerPixel);

void BM_ReadDib24(benchmark::State& state) {
    BitmapRecord* b = Picture(PX_BGR, true);
    HGLOBAL dib = nullptr;
    zelConvertBitmapIntoDIB(b, &dib);
    for (auto _ : state) {
        BitmapRecord* out = nullptr;
        zelConvertDIBIntoBitmap(dib, &out);
        zelFreeBitmap(out);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(b->BytesPerLine) * b->Height);
    zel::platform::FreeBlock(dib);
    zelFreeBitmap(b);
}
BENCHMARK(BM_ReadDib24);

void BM_DibSectionRoundTripRgb(benchmark::State& state) {
    BitmapRecord* b = Picture(PX_RGB, false);
    for (auto _ : state) {
        HBITMAP section = nullptr;
        uint8_t* bits = nullptr;
        zel::win::BitmapToDibSection(b, &section, &bits);
        zel::win::DibSectionToBitmap(bits, b);
        zel::platform::DeleteGdiObject(section);
    }
    state.SetBytesProcessed(state.iterations() * 2 * static_cast<int64_t>(b->BytesPerLine) * b->Height);
    zelFreeBitmap(b);
}
BENCHMARK(BM_DibSectionRoundTripRgb);

}  // namespace
