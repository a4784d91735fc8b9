// SPDX-License-Identifier: MIT
// zelResultText: every code the operations and the base library return has
// its own sentence; anything else reads as unknown.
#include <cstring>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "zelbase.h"

namespace {

// Checks zelResultText from three sides: the listed codes each give a distinct, well-formed
// sentence, a few numeric codes carry the right keyword, and values between and beyond the codes
// fall back to one fixed text. The tests share no state and can run in any order.
TEST(ResultText, EveryCodeHasItsOwnSentence) {
    const uint16_t codes[] = {ZEL_OK,
                              ZEL_ERR_WORK_BITMAP,
                              ZEL_ERR_MEMORY,
                              ZEL_ERR_PARAMETER,
                              ZEL_ERR_PIXEL_TYPE,
                              ZEL_ERR_UNUSABLE,
                              ZEL_ERR_SYSTEM,
                              ZELBASE_ERR_MEMORY,
                              ZELBASE_ERR_PARAMETER,
                              ZELBASE_ERR_FILE_OPEN,
                              ZELBASE_ERR_FILE_FORMAT,
                              ZELBASE_ERR_FILE_DATA,
                              ZELBASE_ERR_CONVERSION,
                              ZELBASE_ERR_FILE_WRITE,
                              ZELBASE_ERR_UNAVAILABLE,
                              ZELBASE_ERR_VARIANT};
    // 2 is not a result code, so its text serves as the fallback that no listed code may return.
    const std::string unknown = zelResultText(2);
    std::set<std::string> texts;
    std::set<uint16_t> distinct;
    for (uint16_t code : codes) {
        SCOPED_TRACE(code);
        const char *text = zelResultText(code);
        // Must stop the test here, because building a std::string from a null pointer is
        // undefined.
        ASSERT_NE(text, nullptr);
        const std::string s = text;
        EXPECT_NE(s, unknown);
        // Also fatal: s[0] and s.back() below need a non-empty string.
        ASSERT_GT(s.size(), 10u);
        EXPECT_TRUE(s[0] >= 'A' && s[0] <= 'Z') << s;
        EXPECT_EQ(s.back(), '.') << s;
        texts.insert(s);
        distinct.insert(code);
    }
    // The base library shares 5 and 16 with the operations: one sentence each.
    EXPECT_EQ(texts.size(), distinct.size());
    // 16 entries less the two repeated values; a code added to the list with a new value raises
    // this number.
    EXPECT_EQ(distinct.size(), 14u);
}

// Literal numbers instead of the constants, so renumbering a code fails here.
TEST(ResultText, SpecificMeanings) {
    EXPECT_NE(std::strstr(zelResultText(0), "succeeded"), nullptr);
    EXPECT_NE(std::strstr(zelResultText(17), "pixel type"), nullptr);
    EXPECT_NE(std::strstr(zelResultText(20), "opened"), nullptr);
    EXPECT_NE(std::strstr(zelResultText(22), "damaged"), nullptr);
    EXPECT_NE(std::strstr(zelResultText(24), "written"), nullptr);
}

TEST(ResultText, OtherValuesAreUnknown) {
    // 49 and 51 enclose the code 50; 256 would read as 0, success, if the code were cut to eight
    // bits.
    for (uint16_t code : {2, 3, 4, 6, 15, 18, 19, 27, 49, 51, 254, 256, 65535}) {
        SCOPED_TRACE(code);
        EXPECT_STREQ(zelResultText(code), "Unknown result code.");
    }
}

}  // namespace
