// SPDX-License-Identifier: MIT
// Grey and indexed bitmaps whose record has no colour map, handed to every
// operation that reads a BitmapRecord. A PX_GREY bitmap without a map means
// the grey ramp of its levels: every operation answers it as it answers the
// same bitmap with that ramp as its map. A PX_INDEXED bitmap without a map has
// no colours: the filters work on its indices and carry no map, the DIB
// writers (and text, which draws through a DIB section) give it a grey-ramp
// colour table, the drawing operations clone it and then refuse its colour
// (50, the unchanged clone in the destination), and the lookup-table
// operations, the swap and the count refuse it (50; all bits set for the
// count) without a write.
#include <cstring>

#include <gtest/gtest.h>

#include "robustness/operations.h"
#include "zelbase.h"

namespace robust {
namespace {

constexpr uint32_t kNoCount = 0xFFFFFFFFu;

bool NameIn(const Operation& op, std::initializer_list<const char*> names) {
    for (const char* name : names)
        if (std::strcmp(op.name, name) == 0) return true;
    return false;
}

bool IsFilter(const Operation& op) {
    return NameIn(op, {"Convolve", "EnhanceDetail", "EnhanceFocus", "FocusRestoration", "EdgeDetectLight",
                       "EdgeDetectMedium", "EdgeDetectHeavy", "Emboss", "EmbossMore", "Average", "Soften", "Blur",
                       "GaussianBlur", "Sharpen", "Maximum", "Minimum", "MedianBox", "MedianCross", "ReduceNoise",
                       "DropShadow", "DropShadowKeepSize", "DropShadowSmall"});
}
bool IsDrawing(const Operation& op) { return std::strncmp(op.name, "Draw", 4) == 0; }
bool IsText(const Operation& op) { return std::strncmp(op.name, "AddText", 7) == 0; }
bool IsWriter(const Operation& op) {
    return op.output == Output::GlobalBlock || op.output == Output::GdiBitmap ||
           op.output == Output::ClipboardContents;
}
// HLS and sepia work on colour types only.
bool ColourOnly(const Operation& op) { return NameIn(op, {"AdjustHLS", "Sepia", "SepiaEx"}); }

// What a call gave, with the pixels of a bitmap result in place of all its
// bytes: a result's own colour map is the base library's business when the
// source had none to copy.
std::vector<uint8_t> Answer(const Operation& op, Fixture& fixture, Env& env, uint32_t code) {
    if (op.output != Output::InPlaceOrDestination) return fixture.Outcome(env, code);
    std::vector<uint8_t> v(4);
    std::memcpy(v.data(), &code, 4);
    const BitmapRecord* out = env.dst != nullptr && env.out != PoisonRecord() ? env.out : env.src;
    if (out != nullptr && code == 0) {
        const std::vector<uint8_t> p = zeltest::PixelBytes(out);
        v.insert(v.end(), p.begin(), p.end());
    }
    return v;
}

// Runs op on a fresh copy of the fixture with its colour map replaced by
// `map` (null: none), and hands the result to check before releasing it.
template <typename Check>
void RunWithMap(const Operation& op, Fixture& fixture, bool withDestination, const uint8_t* map, Check&& check) {
    Env env = fixture.Fresh(withDestination);
    if (map == nullptr) {
        zelMemoryFree(env.src->ColorMap);
        env.src->ColorMap = nullptr;
    } else {
        std::memcpy(env.src->ColorMap, map, ZEL_COLORMAP_BYTES);
    }
    const Snapshot before = Take(env.src);
    const uint32_t code = op.call(env);
    check(env, code, before);
    if (env.out == env.src) env.out = nullptr;
    fixture.Release(env);
}

TEST(MissingColourMap, GreyMeansTheGreyRampOfItsLevels) {
    for (const Operation& op : Operations()) {
        if (op.input != Input::Bitmap) continue;
        Fixture fixture(op, PX_GREY);  // 64 levels
        const int32_t levels = fixture.source()->ColorCount;
        uint8_t ramp[ZEL_COLORMAP_BYTES] = {};
        for (int32_t i = 0; i < levels; ++i)
            ramp[i] = ramp[256 + i] = ramp[512 + i] = static_cast<uint8_t>(i * 255 / (levels - 1));
        for (bool withDestination : {false, true}) {
            if (withDestination && !op.takesDestination) continue;
            SCOPED_TRACE(std::string(op.name) + (withDestination ? " with a destination" : " in place"));
            std::vector<uint8_t> expected, got;
            uint32_t expectedCode = 0;
            RunWithMap(op, fixture, withDestination, ramp, [&](Env& env, uint32_t code, const Snapshot&) {
                expectedCode = code;
                expected = Answer(op, fixture, env, code);
            });
            if (ColourOnly(op)) {
                EXPECT_EQ(expectedCode, uint32_t{ZEL_ERR_UNUSABLE});
            } else {
                EXPECT_TRUE(Succeeded(op, expectedCode)) << "code " << expectedCode;
            }
            RunWithMap(op, fixture, withDestination, nullptr,
                       [&](Env& env, uint32_t code, const Snapshot&) { got = Answer(op, fixture, env, code); });
            EXPECT_EQ(got, expected);
        }
    }
}

TEST(MissingColourMap, IndexedHasNoColours) {
    for (const Operation& op : Operations()) {
        if (op.input != Input::Bitmap) continue;
        // With 256 entries in use, the grey ramp over all of them is what the
        // DIB writers and the DIB section give an indexed bitmap without a map.
        Fixture fixture(op, PX_INDEXED);
        ASSERT_EQ(fixture.source()->ColorCount, 256);
        uint8_t ramp[ZEL_COLORMAP_BYTES] = {};
        for (int i = 0; i < 256; ++i) ramp[i] = ramp[256 + i] = ramp[512 + i] = static_cast<uint8_t>(i);
        for (bool withDestination : {false, true}) {
            if (withDestination && !op.takesDestination) continue;
            SCOPED_TRACE(std::string(op.name) + (withDestination ? " with a destination" : " in place"));
            const bool accepted = IsFilter(op) || IsWriter(op) || IsText(op);
            std::vector<uint8_t> withRamp;
            if (accepted)
                RunWithMap(op, fixture, withDestination, ramp, [&](Env& env, uint32_t code, const Snapshot&) {
                    EXPECT_EQ(code, 0u);
                    withRamp = Answer(op, fixture, env, code);
                });
            RunWithMap(op, fixture, withDestination, nullptr, [&](Env& env, uint32_t code, const Snapshot& before) {
                if (accepted) {
                    // Filters: the same indices, filtered; writers and text:
                    // the same output as with the grey ramp.
                    EXPECT_EQ(Answer(op, fixture, env, code), withRamp);
                    return;
                }
                EXPECT_EQ(code, op.output == Output::Count ? kNoCount : uint32_t{ZEL_ERR_UNUSABLE});
                EXPECT_TRUE(Take(env.src) == before) << "source written";
                if (env.dst == nullptr) return;
                if (IsDrawing(op)) {
                    // The clone comes before the colour, which the base library
                    // refuses: the unchanged copy is the caller's.
                    ASSERT_NE(env.out, PoisonRecord());
                    ASSERT_NE(env.out, nullptr);
                    EXPECT_EQ(env.out->ColorMap, nullptr);
                    EXPECT_EQ(zeltest::RawBytes(env.out), zeltest::RawBytes(env.src));
                } else {
                    EXPECT_TRUE(env.out == nullptr || env.out == PoisonRecord());
                }
            });
        }
    }
}

}  // namespace
}  // namespace robust
