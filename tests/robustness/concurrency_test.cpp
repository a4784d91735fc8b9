// SPDX-License-Identifier: MIT
// Calls on different bitmaps and files may run at once: eight threads each run
// every operation of the table on bitmaps (and a JPEG file) of their own, twice
// over, and must get exactly what a sequential run of the same mix gets. The
// ThreadSanitizer build (scripts/test-tsan.sh) runs these tests for data races.
// The operations themselves run in row bands on the shared pool meanwhile.
//
// Left out: the clipboard operations, whose store is one per process (calls
// on it from several threads are not independent), and the screen capture,
// which needs a display.
#include <thread>

#include <gtest/gtest.h>

#include "common/parallel.h"
#include "support/threads.h"
#include "robustness/operations.h"

namespace robust {
namespace {

bool Independent(const Operation& op) {
    return op.input != Input::Clipboard && op.output != Output::ClipboardContents && op.input != Input::Screen;
}

// Every independent operation on every fixture type, in place and with a
// destination, from bitmaps made with this seed.
std::vector<std::vector<uint8_t>> RunMix(uint32_t seed) {
    std::vector<std::vector<uint8_t>> outcomes;
    for (const Operation& op : Operations()) {
        if (!Independent(op)) continue;
        for (uint16_t type : op.types)
            for (bool withDestination : {false, true}) {
                if (withDestination && !op.takesDestination) continue;
                Fixture fixture(op, type, seed);
                Env env = fixture.Fresh(withDestination);
                const uint32_t code = op.call(env);
                outcomes.push_back(fixture.Outcome(env, code));
                fixture.Release(env);
            }
    }
    return outcomes;
}

TEST(Concurrency, ThreadsGetWhatASequentialRunGets) {
    // Every operation that splits its rows does so here, small fixtures
    // included, so the callers share the pool as well as the library.
    zeltest::ThreadsGuard bands(4, true);
    constexpr int kThreads = 8;
    constexpr int kRounds = 2;
    std::vector<std::vector<std::vector<uint8_t>>> expected(kThreads);
    for (int t = 0; t < kThreads; ++t) expected[t] = RunMix(100 + t);

    std::vector<std::vector<std::vector<uint8_t>>> got(kThreads * kRounds);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&got, t] {
            for (int round = 0; round < kRounds; ++round) got[t * kRounds + round] = RunMix(100 + t);
        });
    for (std::thread& thread : threads) thread.join();

    for (int t = 0; t < kThreads; ++t)
        for (int round = 0; round < kRounds; ++round) {
            const auto& outcomes = got[t * kRounds + round];
            ASSERT_EQ(outcomes.size(), expected[t].size());
            for (size_t i = 0; i < outcomes.size(); ++i)
                EXPECT_EQ(outcomes[i], expected[t][i]) << "thread " << t << " round " << round << " call " << i;
        }
}

}  // namespace
}  // namespace robust
