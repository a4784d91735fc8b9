// SPDX-License-Identifier: MIT
// Fixtures of the tone tests: the operations as a table (each with its literal
// reference), bitmap cases of every type, size, padding and origin, and helpers
// to read a lookup table back from a grey ramp.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "reference/tone_reference.h"
#include "support/bitmaps.h"

namespace tonetest {

using Op = std::function<uint16_t(BitmapRecord*, BitmapRecord**)>;
using RefOp = std::function<void(BitmapRecord*)>;

struct NamedOp {
    std::string name;
    Op run;
    RefOp reference;
};

// The operations that run the operation frame (tone curves, histogram
// operations, channel swap), with parameters, and their references.
const std::vector<NamedOp>& FrameOps();
// The clone-frame operations (sepia, tinted sepia, HLS).
const std::vector<NamedOp>& CloneOps();

// A PX_GREY bitmap 256 x 1 whose pixel i is i (256 levels).
zeltest::Bitmap GreyRamp();
// The table an operation applies: its output on the grey ramp.
std::vector<int> TableOf(const Op& op);
std::vector<int> RefTableOf(const std::function<void(uint8_t*)>& fill);

// Bytes clustered in 60 .. 156 with a few outliers anywhere, so that the
// histogram operations have ranges to stretch. PX_GREY pixels are kept below
// the level count; padding bytes are random too.
void FillClustered(BitmapRecord* b, uint32_t seed);

struct BitmapCase {
    uint16_t type;
    int32_t width, height;
    uint16_t align;
    bool bottomUp;
    int32_t colorCount;  // PX_GREY levels / PX_INDEXED entries; 0 keeps 256
    std::string Name() const;
};
// Every byte type x odd sizes x padded rows x both origins, with grey bitmaps
// of fewer levels and indexed bitmaps with fewer entries among them.
std::vector<BitmapCase> ByteCases();
// The colour types only.
std::vector<BitmapCase> ColorCases();
zeltest::Bitmap MakeCase(const BitmapCase& c, uint32_t seed, bool clustered);

// A record with 16 bits per component over memory the caller keeps: the base
// library's allocator makes 8-bit bitmaps only.
struct WideRecord {
    std::vector<uint8_t> pixels;
    std::vector<uint8_t> colorMap;
    BitmapRecord record{};
};
void MakeWide(WideRecord* w, uint16_t type, int32_t width, int32_t height);

}  // namespace tonetest
