// SPDX-License-Identifier: MIT
// The one SIMD dispatch: the override's text, the test limit, and the channel
// permute kernel on every level against the plain loop.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <random>
#include <vector>

#include "common/channel_permute.h"
#include "common/simd.h"
#include "support/simd.h"

namespace {

TEST(Simd, OverrideText) {
    struct Case {
        const char* text;
        bool known;
        zel::Simd level;
    };
    const Case cases[] = {{"baseline", true, zel::Simd::kBaseline}, {" avx2 ", true, zel::Simd::kAvx2},
                          {"avx512", true, zel::Simd::kAvx512},    {"AVX2", false, zel::Simd::kBaseline},
                          {"avx", false, zel::Simd::kBaseline},    {"", false, zel::Simd::kBaseline},
                          {"avx2x", false, zel::Simd::kBaseline},  {nullptr, false, zel::Simd::kBaseline}};
    for (const Case& c : cases) {
        zel::Simd level = zel::Simd::kBaseline;
        EXPECT_EQ(zel::SimdFromText(c.text, &level), c.known) << (c.text ? c.text : "(null)");
        if (c.known) {
            EXPECT_EQ(level, c.level) << c.text;
        }
    }
}

TEST(Simd, LimitNeverRaisesAboveTheProcessor) {
    for (zel::Simd limit : {zel::Simd::kBaseline, zel::Simd::kAvx2, zel::Simd::kAvx512}) {
        zeltest::SimdGuard guard(limit);
        const int expected = std::min(static_cast<int>(limit), static_cast<int>(zel::CpuSimd()));
        // ZEL_SIMD may lower the level further for the whole process.
        EXPECT_LE(static_cast<int>(zel::ActiveSimd()), expected) << zel::SimdName(limit);
        if (limit == zel::Simd::kBaseline) {
            EXPECT_EQ(zel::ActiveSimd(), zel::Simd::kBaseline);
        }
    }
    EXPECT_EQ(zeltest::SimdLevels().back(), zel::Simd::kBaseline);
}

// ZEL_SIMD caps the level for the whole process (tests.cmake runs these
// tests once more with ZEL_SIMD=baseline).
TEST(Simd, EnvironmentCapsTheLevel) {
    zel::Simd asked;
    if (!zel::SimdFromText(std::getenv("ZEL_SIMD"), &asked)) GTEST_SKIP() << "ZEL_SIMD not set";
    EXPECT_LE(static_cast<int>(zel::ActiveSimd()), static_cast<int>(asked));
}

// Every permutation of three and four bytes, rows of 0 to 70 pixels, into a
// buffer with guard bytes after the row: each level writes exactly the plain
// loop's bytes and nothing past the row.
TEST(Simd, ChannelPermuteMatchesThePlainLoopOnEveryLevel) {
    std::mt19937 rng(7);
    zeltest::ForEachSimdLevel([&](const std::string& level) {
        for (int step : {3, 4})
            for (int32_t width : {0, 1, 4, 5, 15, 16, 17, 21, 33, 70}) {
                std::vector<uint8_t> src(static_cast<size_t>(width) * step + 64);
                for (uint8_t& v : src) v = static_cast<uint8_t>(rng());
                int pick[4] = {0, 1, 2, 3};
                do {
                    std::vector<uint8_t> got(src.size(), 0xA5), want(src.size(), 0xA5);
                    zel::PermuteChannels(got.data(), src.data(), width, step, pick);
                    for (int32_t x = 0; x < width; ++x)
                        for (int k = 0; k < step; ++k) want[x * step + k] = src[x * step + pick[k]];
                    ASSERT_EQ(got, want) << level << " step " << step << " width " << width << " pick " << pick[0]
                                         << pick[1] << pick[2] << pick[3];
                } while (std::next_permutation(pick, pick + step));
            }
    });
}

}  // namespace
