// SPDX-License-Identifier: MIT
// Widths and heights whose buffer sizes overflow 32 bits (and reach 2^62 bytes)
// must fail allocation cleanly wherever an operation allocates its result
// before it reads a pixel: the result bitmap of the filters, the drop-shadow
// canvas, the destination copy of the frame, the clone of the drawing and HLS
// operations, packed DIBs, DIB sections, DDB rows, the text section; and the
// base library's own allocators. A size computed in 32 bits would wrap to a
// small block and the operation would then write far past it.
//
// Left out, because they read the source before they allocate anything (and
// the records here describe pixels that do not exist): the tone curves and
// the other per-pixel operations in place, the histogram statistics, the
// colour count.
#include <algorithm>
#include <cstring>

#include <gtest/gtest.h>

#include "robustness/operations.h"
#include "zelbase.h"

namespace robust {
namespace {

struct HugeSize {
    const char* name;
    int32_t width, height;
};

// 1048577^2 = 2^40 + 2^21 + 1: 2 MB when wrapped to 32 bits, a terabyte in
// fact; 1024 x (2^31 - 1) rows; 2^31 - 4 bytes per row x (2^31 - 1) rows.
const HugeSize kSizes[] = {
    {"wraps_32_bits", 1048577, 1048577},
    {"tallest", 1024, INT32_MAX},
    {"widest_rows", 536870911, INT32_MAX},
};

bool AllocatesFirst(const Operation& op, bool withDestination) {
    static const char* const kStatisticsFirst[] = {"Normalize", "AutomaticLevels", "Equalize", "AutomaticContrast",
                                                   "EqualizeOnLuminance"};
    for (const char* name : kStatisticsFirst)
        if (std::strcmp(op.name, name) == 0) return false;
    if (op.input != Input::Bitmap || op.output == Output::Count) return false;
    if (op.output != Output::InPlaceOrDestination) return true;  // writers and text sections
    if (std::strncmp(op.name, "AddText", 7) == 0) return true;
    if (withDestination) return true;
    // In place, only the filters allocate a result bitmap.
    static const char* const kInPlaceResult[] = {
        "Convolve", "EnhanceDetail", "EnhanceFocus", "FocusRestoration", "EdgeDetectLight", "EdgeDetectMedium",
        "EdgeDetectHeavy", "Emboss", "EmbossMore", "Average", "Soften", "Blur", "GaussianBlur", "Sharpen",
        "Maximum", "Minimum", "MedianBox", "MedianCross", "ReduceNoise", "DropShadow", "DropShadowKeepSize"};
    for (const char* name : kInPlaceResult)
        if (std::strcmp(op.name, name) == 0) return true;
    return false;
}

TEST(HugeSizes, ResultAllocationsFailCleanly) {
    for (const Operation& op : Operations())
        for (bool withDestination : {false, true}) {
            if (withDestination && !op.takesDestination) continue;
            if (!AllocatesFirst(op, withDestination)) continue;
            for (uint16_t type : op.types)
                for (const HugeSize& size : kSizes) {
                    SCOPED_TRACE(std::string(op.name) + " " + zeltest::PixelTypeName(type) + " " + size.name +
                                 (withDestination ? " with a destination" : " in place"));
                    Fixture fixture(op, type);
                    Env env = fixture.Fresh(withDestination);
                    const BitmapRecord original = *env.src;
                    // The record claims the huge size; its few real bytes are
                    // all an operation may touch before its allocation fails.
                    // PX_BINARY rows hold eight pixels a byte: eight times the
                    // width keeps the buffer far above what the base library
                    // allocates at all.
                    const int32_t width = type == PX_BINARY ? static_cast<int32_t>(std::min<int64_t>(
                                                                  int64_t(size.width) * 8, INT32_MAX))
                                                            : size.width;
                    env.src->Width = width;
                    env.src->Height = size.height;
                    const int64_t row = type == PX_BINARY ? (int64_t(width) + 7) / 8
                                                          : int64_t(width) * env.src->BytesPerPixel;
                    env.src->BytesPerLine = static_cast<int32_t>((row + 3) & ~3);
                    const Snapshot before = Take(&original);
                    const uint32_t code = op.call(env);
                    // 1 or 5, or a DIB section's 0 with nothing made. The drop
                    // shadow refuses a canvas whose size does not fit 32 bits
                    // with 16, before it allocates.
                    if (op.output == Output::GdiBitmap && code == 0) {
                        EXPECT_EQ(env.outGdi, nullptr);
                    } else if (std::strncmp(op.name, "DropShadow", 10) == 0 && code == ZEL_ERR_PARAMETER) {
                        EXPECT_GT(int64_t(size.width) + int64_t(size.height), INT32_MAX);
                    } else {
                        EXPECT_TRUE(code == ZEL_ERR_WORK_BITMAP || code == ZEL_ERR_MEMORY) << "code " << code;
                    }
                    EXPECT_EQ(env.src->Width, width) << "record changed";
                    EXPECT_EQ(env.outBlock, nullptr);
                    if (env.dst != nullptr) {
                        EXPECT_EQ(env.out, nullptr);
                    }
                    *env.src = original;
                    EXPECT_TRUE(Take(env.src) == before) << "pixels written";
                    fixture.Release(env);
                }
        }
}

// The base library's allocators refuse the same sizes, and sizes whose row
// length does not fit the record's 32-bit BytesPerLine.
TEST(HugeSizes, BaseAllocatorsRefuse) {
    struct Case {
        uint16_t type;
        int32_t width, height;
    };
    const Case cases[] = {
        {PX_GREY, 1048577, 1048577},     {PX_BGRA, 1048577, 1048577}, {PX_GREY, 1024, INT32_MAX},
        {PX_BGRA, 536870911, INT32_MAX}, {PX_BGRA, INT32_MAX, 1},     {PX_RGB, INT32_MAX, INT32_MAX},
        {PX_BINARY, INT32_MAX, INT32_MAX},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(zeltest::PixelTypeName(c.type)) + " " + std::to_string(c.width) + "x" +
                     std::to_string(c.height));
        EXPECT_EQ(zelAllockBitmap(c.type, c.width, c.height, 4, nullptr), nullptr);
        WorkBitmap w;
        std::memset(&w, 0, sizeof w);
        EXPECT_EQ(zofAllock(&w, c.type, 4, c.width, c.height), 0);
        EXPECT_EQ(w.Data, nullptr);
        EXPECT_EQ(zofAllockEx(&w, c.type, 4, c.width, c.height, c.type == PX_BINARY ? 1 : 16), 0);
        EXPECT_EQ(w.Data, nullptr);
    }
}

}  // namespace
}  // namespace robust
