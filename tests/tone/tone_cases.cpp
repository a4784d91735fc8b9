// SPDX-License-Identifier: MIT
#include "tone_cases.h"

#include <random>
#include <sstream>

namespace tonetest {

namespace {
// Turns a table builder into an in-place reference operation: each call fills a fresh 256-entry
// table and hands it to toneref::ApplySingle. The builder is a plain function pointer, which only
// a lambda without captures converts to, so the parameters of a curve have to be written out
// inside the lambda. The returned closure holds a copy of that pointer and stays valid after this
// function returns.
std::function<void(BitmapRecord*)> WithTable(void (*fill)(uint8_t*)) {
    return [fill](BitmapRecord* b) {
        uint8_t T[256];
        fill(T);
        toneref::ApplySingle(b, T);
    };
}
}  // namespace

// The table is built on the first call, and later calls return the same vector. Parameters are
// spelled twice in an entry, once for the library call and once for the reference, and a third
// time in many names; change them together, or the two sides compute different things.
const std::vector<NamedOp>& FrameOps() {
    // Static storage lets the lambdas below use the record without capturing it. 65486 is 0xFFCE,
    // whose low byte 0xCE is -50 as a signed byte, and 300 is 0x12C, whose low byte 0x2C is 44;
    // the reference is given those reduced values directly.
    static const ColorRecord balance{20, 65486, 300, 7};  // +20, -50, +44 (low bytes), alpha unused
    static const std::vector<NamedOp> ops = {
        {"brightness_37", [](BitmapRecord* s, BitmapRecord** d) { return zelBrightness(s, d, 37); },
         WithTable([](uint8_t* T) { toneref::BrightnessTable(37, T); })},
        {"brightness_-90", [](BitmapRecord* s, BitmapRecord** d) { return zelBrightness(s, d, -90); },
         WithTable([](uint8_t* T) { toneref::BrightnessTable(-90, T); })},
        {"contrast_50", [](BitmapRecord* s, BitmapRecord** d) { return zelContrast(s, d, 50); },
         WithTable([](uint8_t* T) { toneref::ContrastTable(50, T); })},
        {"contrast_-60", [](BitmapRecord* s, BitmapRecord** d) { return zelContrast(s, d, -60); },
         WithTable([](uint8_t* T) { toneref::ContrastTable(-60, T); })},
        {"contrast_200", [](BitmapRecord* s, BitmapRecord** d) { return zelContrast(s, d, 200); },
         WithTable([](uint8_t* T) { toneref::ContrastTable(200, T); })},
        {"gamma_2.2", [](BitmapRecord* s, BitmapRecord** d) { return zelGamma(s, d, 2.2); },
         WithTable([](uint8_t* T) { toneref::GammaTable(2.2, T); })},
        {"gamma_0.45", [](BitmapRecord* s, BitmapRecord** d) { return zelGamma(s, d, 0.45); },
         WithTable([](uint8_t* T) { toneref::GammaTable(0.45, T); })},
        {"log", [](BitmapRecord* s, BitmapRecord** d) { return zelLogCorrection(s, d); },
         WithTable([](uint8_t* T) { toneref::LogTable(T); })},
        {"adjust_-20_30_1.8", [](BitmapRecord* s, BitmapRecord** d) { return zelAdjust(s, d, -20, 30, 1.8); },
         WithTable([](uint8_t* T) { toneref::ToneCurveTable(-20, 30, 1.8, T); })},
        {"normalize", zelNormalize, toneref::Normalize},
        {"automatic_levels", zelAutomaticLevels, toneref::AutomaticLevels},
        {"equalize", zelEqualize, toneref::Equalize},
        {"automatic_contrast", zelAutomaticContrast, toneref::AutomaticContrast},
        {"equalize_on_luminance", zelEqualizeOnLuminance, toneref::EqualizeOnLuminance},
        {"balance", [](BitmapRecord* s, BitmapRecord** d) { return zelBalance(s, d, &balance); },
         [](BitmapRecord* b) { toneref::Balance(b, 20, -50, 44); }},
        {"swap_0", [](BitmapRecord* s, BitmapRecord** d) { return zelSwapColors(s, d, 0); },
         [](BitmapRecord* b) { toneref::SwapColors(b, 0); }},
        {"swap_1", [](BitmapRecord* s, BitmapRecord** d) { return zelSwapColors(s, d, 1); },
         [](BitmapRecord* b) { toneref::SwapColors(b, 1); }},
        {"swap_2", [](BitmapRecord* s, BitmapRecord** d) { return zelSwapColors(s, d, 2); },
         [](BitmapRecord* b) { toneref::SwapColors(b, 2); }},
        {"swap_3", [](BitmapRecord* s, BitmapRecord** d) { return zelSwapColors(s, d, 3); },
         [](BitmapRecord* b) { toneref::SwapColors(b, 3); }},
        {"swap_4", [](BitmapRecord* s, BitmapRecord** d) { return zelSwapColors(s, d, 4); },
         [](BitmapRecord* b) { toneref::SwapColors(b, 4); }},
        {"swap_9", [](BitmapRecord* s, BitmapRecord** d) { return zelSwapColors(s, d, 9); },
         [](BitmapRecord* b) { toneref::SwapColors(b, 9); }},
    };
    return ops;
}

// Pairs library calls with references in the same way as FrameOps, but the references change the
// bitmap directly, with no 256-entry table in between. The values 170, -283 and 500 are passed on
// unchanged to both sides, so any limiting or wrapping has to agree between them.
const std::vector<NamedOp>& CloneOps() {
    // Static like the balance record above: the lambdas capture nothing, yet pass the addresses of
    // these records on every run.
    static const ColorRecord tint{255, 200, 150, 0};
    static const ColorRecord dark{30, 90, 255, 0};
    static const std::vector<NamedOp> ops = {
        {"sepia_100", [](BitmapRecord* s, BitmapRecord** d) { return zelSepia(s, d, 100); },
         [](BitmapRecord* b) { toneref::Sepia(b, 100); }},
        {"sepia_33", [](BitmapRecord* s, BitmapRecord** d) { return zelSepia(s, d, 33); },
         [](BitmapRecord* b) { toneref::Sepia(b, 33); }},
        {"sepia_ex_50", [](BitmapRecord* s, BitmapRecord** d) { return zelSepiaEx(s, d, 50, &tint); },
         [](BitmapRecord* b) { toneref::SepiaEx(b, 50, tint); }},
        {"sepia_ex_100", [](BitmapRecord* s, BitmapRecord** d) { return zelSepiaEx(s, d, 100, &dark); },
         [](BitmapRecord* b) { toneref::SepiaEx(b, 100, dark); }},
        {"sepia_ex_170", [](BitmapRecord* s, BitmapRecord** d) { return zelSepiaEx(s, d, 170, &dark); },
         [](BitmapRecord* b) { toneref::SepiaEx(b, 170, dark); }},
        {"hls_0_0_0", [](BitmapRecord* s, BitmapRecord** d) { return zelAdjustHLS(s, d, 0, 0, 0); },
         [](BitmapRecord* b) { toneref::AdjustHLS(b, 0, 0, 0); }},
        {"hls_37_-20_45", [](BitmapRecord* s, BitmapRecord** d) { return zelAdjustHLS(s, d, 37, -20, 45); },
         [](BitmapRecord* b) { toneref::AdjustHLS(b, 37, -20, 45); }},
        {"hls_-283_15_-30", [](BitmapRecord* s, BitmapRecord** d) { return zelAdjustHLS(s, d, -283, 15, -30); },
         [](BitmapRecord* b) { toneref::AdjustHLS(b, -283, 15, -30); }},
        {"hls_500_0_0", [](BitmapRecord* s, BitmapRecord** d) { return zelAdjustHLS(s, d, 500, 0, 0); },
         [](BitmapRecord* b) { toneref::AdjustHLS(b, 500, 0, 0); }},
        {"hls_100_0_0", [](BitmapRecord* s, BitmapRecord** d) { return zelAdjustHLS(s, d, 100, 0, 0); },
         [](BitmapRecord* b) { toneref::AdjustHLS(b, 100, 0, 0); }},
    };
    return ops;
}

zeltest::Bitmap GreyRamp() {
    zeltest::Bitmap b = zeltest::MakeBitmap(PX_GREY, 256, 1);
    for (int i = 0; i < 256; ++i) b->Data[i] = static_cast<uint8_t>(i);
    return b;
}

// The null destination makes the operation write into the ramp itself, so pixel i afterwards holds
// the entry for input i; brightness 20 leaves 120 at index 100. For an operation that derives its
// table from the histogram, the result describes the ramp only. A failing code is recorded with
// EXPECT, since ASSERT cannot be used in a function that returns a value, and the vector still has
// 256 entries.
std::vector<int> TableOf(const Op& op) {
    zeltest::Bitmap b = GreyRamp();
    const uint16_t code = op(b.get(), nullptr);
    EXPECT_EQ(code, ZEL_OK);
    return std::vector<int>(b->Data, b->Data + 256);
}

// The builder must write all 256 entries, because the array starts uninitialised. Widening to int
// matches TableOf and makes failures print numbers instead of characters.
std::vector<int> RefTableOf(const std::function<void(uint8_t*)>& fill) {
    uint8_t T[256];
    fill(T);
    return std::vector<int>(T, T + 256);
}

void FillClustered(BitmapRecord* b, uint32_t seed) {
    std::mt19937 rng(seed);
    // Counts whole stored rows, so padding bytes are filled as well.
    const size_t n = static_cast<size_t>(b->BytesPerLine) * static_cast<size_t>(b->Height);
    for (size_t i = 0; i < n; ++i) {
        const uint32_t r = rng();
        // One draw serves twice: r % 100 picks about one byte in a hundred as an outlier, and the
        // bits above the low eight give the value. For r = 1000 the byte is the outlier 3; for r =
        // 1001 it is 60 + 3 = 63.
        b->Data[i] = static_cast<uint8_t>(r % 100 == 0 ? (r >> 8) : 60 + (r >> 8) % 97);
    }
    // The level count must already be set and must not be zero. With 16 levels a byte of 156
    // becomes 12; with 256 levels nothing changes.
    if (b->PixelType == PX_GREY)
        for (size_t i = 0; i < n; ++i) b->Data[i] = static_cast<uint8_t>(b->Data[i] % b->ColorCount);
}

// The suffix appears only for a reduced count, which keeps a 16-level grey case apart from the
// full one of the same size, alignment and origin.
std::string BitmapCase::Name() const {
    std::string name = zeltest::CaseName(type, width, height, align, bottomUp);
    if (colorCount) name += "_n" + std::to_string(colorCount);
    return name;
}

namespace {
// Four sizes, two alignments and two origins give 16 cases for a type; PX_GREY and PX_INDEXED get
// 32, as each combination is repeated with a reduced count.
std::vector<BitmapCase> CasesOf(const std::vector<uint16_t>& types) {
    struct Size {
        int32_t w, h;
    };
    // 203: rows of whole vector blocks (192 bytes) and a tail, for every type.
    const Size sizes[] = {{1, 1}, {7, 5}, {61, 37}, {203, 3}};
    std::vector<BitmapCase> cases;
    for (uint16_t t : types)
        for (const Size& s : sizes)
            for (uint16_t align : {uint16_t{1}, uint16_t{4}})
                for (bool bu : {false, true}) {
                    cases.push_back({t, s.w, s.h, align, bu, 0});
                    if (t == PX_GREY) cases.push_back({t, s.w, s.h, align, bu, 16});
                    if (t == PX_INDEXED) cases.push_back({t, s.w, s.h, align, bu, 40});
                }
    return cases;
}
}  // namespace

std::vector<BitmapCase> ByteCases() { return CasesOf(zeltest::kBytePixelTypes); }
std::vector<BitmapCase> ColorCases() { return CasesOf({PX_RGB, PX_RGBA, PX_BGR, PX_ABGR, PX_BGRA, PX_ARGB}); }

zeltest::Bitmap MakeCase(const BitmapCase& c, uint32_t seed, bool clustered) {
    zeltest::Bitmap b = zeltest::MakeBitmap(c.type, c.width, c.height, c.align, c.bottomUp);
    if (!b) return b;
    // Set before the fill, because FillClustered reduces grey pixels by this count.
    if (c.colorCount) b->ColorCount = c.colorCount;
    if (clustered)
        FillClustered(b.get(), seed);
    else
        zeltest::FillRandom(b.get(), seed);
    return b;
}

// The record points into the vectors of w, so w must outlive its use, and a copied WideRecord
// would still point at the buffers of the source. Calling it again on the same w starts afresh.
void MakeWide(WideRecord* w, uint16_t type, int32_t width, int32_t height) {
    int components = 3;
    if (type == PX_GREY || type == PX_INDEXED) components = 1;
    if (type == PX_RGBA || type == PX_BGRA || type == PX_ABGR || type == PX_ARGB) components = 4;
    // Two bytes per component and no row padding: 5 x 2 pixels of PX_RGB take 60 bytes, 30 to a
    // row. The cast comes first so that the product is formed in size_t.
    w->pixels.assign(static_cast<size_t>(width) * height * components * 2, 0);
    w->colorMap.assign(ZEL_COLORMAP_BYTES, 0);
    BitmapRecord& r = w->record;
    r = BitmapRecord{};
    r.PixelType = type;
    r.Width = width;
    r.Height = height;
    r.BytesPerLine = width * components * 2;
    r.RowAlignment = 1;
    r.BitsPerComponent = 16;
    r.ComponentsPerPixel = static_cast<uint16_t>(components);
    r.BytesPerPixel = static_cast<uint16_t>(components * 2);
    r.TransparentColorIndex = -1;
    r.ColorCount = components == 1 ? 256 : 0;
    r.ColorMap = components == 1 ? w->colorMap.data() : nullptr;
    // Taken after the assign calls, which may move the buffers.
    r.Data = w->pixels.data();
}

}  // namespace tonetest
