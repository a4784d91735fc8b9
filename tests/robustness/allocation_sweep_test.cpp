// SPDX-License-Identifier: MIT
// Every exported operation with its 1st, 2nd, ... allocation failed, until a
// run in which no allocation was failed. Each failed run must report one of the
// operation's codes for missing memory, leave the source (record, pixels,
// colour map) as it was and leave the destination or result pointer null; a
// run that reports success although an allocation failed must have produced
// exactly what a clean run produces. Leaks show in the sanitizer build, where
// LeakSanitizer checks the process at exit.
#include <algorithm>

#include <gtest/gtest.h>

#include "robustness/operations.h"
#include "zelbase.h"

namespace robust {
namespace {

// Which allocations to fail: every one of the first 64, then a sample that
// still reaches the last (operations that allocate thousands of times, such as
// a colour count that grows its slot array, keep the sweep short).
int64_t NextToFail(int64_t n) { return n < 64 ? n + 1 : n + std::max<int64_t>(1, n / 16); }

struct SweepCase {
    size_t op;
    uint16_t type;
    bool withDestination;
};

void Sweep(const SweepCase& c) {
    const Operation& op = Operations()[c.op];
    SCOPED_TRACE(std::string(zeltest::PixelTypeName(c.type)) + (c.withDestination ? " with a destination" : " in place"));
    Fixture fixture(op, c.type);
    ASSERT_NE(fixture.source(), nullptr);

    // The clean run: what success looks like.
    Env clean = fixture.Fresh(c.withDestination);
    zelTestFailAllocation(0);
    const uint32_t cleanCode = op.call(clean);
    const std::vector<uint8_t> expected = fixture.Outcome(clean, cleanCode);
    fixture.Release(clean);
    if (!op.mayBeUnavailable) {
        ASSERT_TRUE(Succeeded(op, cleanCode)) << "clean run gave " << cleanCode;
    }

    for (int64_t n = 1;; n = NextToFail(n)) {
        SCOPED_TRACE("allocation " + std::to_string(n) + " failed");
        Env env = fixture.Fresh(c.withDestination);
        const Snapshot before = Take(env.src);
        zelTestFailAllocation(n);
        const uint32_t code = op.call(env);
        const int64_t counted = zelTestAllocationCount();
        zelTestFailAllocation(0);

        if (counted < n) {
            // Nothing failed: the run must match the clean one.
            EXPECT_EQ(code, cleanCode);
            EXPECT_EQ(fixture.Outcome(env, code), expected);
            fixture.Release(env);
            break;
        }
        if (Succeeded(op, code)) {
            // A failure reported as success must not have changed the result.
            if (!op.failureMayDegrade) {
                EXPECT_EQ(fixture.Outcome(env, code), expected) << "success with a lost allocation";
            }
        } else {
            EXPECT_NE(std::find(op.allocationCodes.begin(), op.allocationCodes.end(), code), op.allocationCodes.end())
                << "code " << code;
            const bool mayHaveDrawn = op.inPlaceFailureMayDraw && !c.withDestination;
            if (!mayHaveDrawn) {
                EXPECT_TRUE(Take(env.src) == before) << "source changed by a failed call";
            }
            if (env.dst != nullptr) {
                if (op.failureMayKeepCopy && env.out != nullptr && env.out != PoisonRecord()) {
                    // The clone made before the failure stays the caller's;
                    // the source it copied is unchanged.
                    EXPECT_NE(env.out, env.src);
                } else {
                    EXPECT_EQ(env.out, nullptr) << "destination after a failure";
                    env.out = nullptr;  // whatever it holds is not ours to free
                }
            }
            EXPECT_EQ(env.outBlock, nullptr) << "block handed out by a failed call";
            EXPECT_EQ(env.outGdi, nullptr) << "bitmap handed out by a failed call";
            if (op.output == Output::File) {
                EXPECT_EQ(fixture.FileState(), fixture.OriginalFileState());
            }
            if (op.output == Output::ClipboardContents) {
                EXPECT_EQ(fixture.Outcome(env, 0), fixture.ClipboardBefore()) << "clipboard changed by a failed export";
            }
        }
        fixture.Release(env);
        if (::testing::Test::HasFatalFailure() || (::testing::Test::HasFailure() && n > 200)) break;
    }
}

// One test per operation: every fixture type, in place and with a destination.
class AllocationSweep : public ::testing::TestWithParam<size_t> {};

TEST_P(AllocationSweep, EveryFailedAllocationIsReportedCleanly) {
    const Operation& op = Operations()[GetParam()];
    for (uint16_t type : op.types)
        for (bool withDestination : {false, true}) {
            if (withDestination && !op.takesDestination) continue;
            Sweep({GetParam(), type, withDestination});
        }
}

std::vector<size_t> AllOperationIndices() {
    std::vector<size_t> v(Operations().size());
    for (size_t i = 0; i < v.size(); ++i) v[i] = i;
    return v;
}

INSTANTIATE_TEST_SUITE_P(AllOperations, AllocationSweep, ::testing::ValuesIn(AllOperationIndices()),
                         [](const ::testing::TestParamInfo<size_t>& info) { return Operations()[info.param].name; });

}  // namespace
}  // namespace robust
