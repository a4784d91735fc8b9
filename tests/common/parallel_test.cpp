// SPDX-License-Identifier: MIT
// The row-band pool: every row visited exactly once for any cut, small work
// kept on the calling thread, concurrent and nested callers, a forked child,
// and the reading of ZEL_THREADS.
#include <atomic>
#include <set>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/wait.h>
#include <unistd.h>

#include "zel_platform.h"
#endif

#include "common/parallel.h"
#include "support/bitmaps.h"
#include "support/threads.h"
#include "zel.h"

namespace {

// Checks how row ranges are cut into bands, then how those bands behave under several callers,
// nesting and fork. The thread count is state shared by the whole process: SetThreadCount changes
// what BandCount and ParallelRows do afterwards, so a test that sets it declares a ThreadsGuard
// first. Callbacks run on several threads at once, so they count through atomics or write to a
// slot of their own, and the totals are read after the parallel call has returned.
TEST(Parallel, EveryRowExactlyOnceForEveryCut) {
    zeltest::ThreadsGuard restore;
    for (int threads : {1, 2, 3, 7, 32})
        for (int64_t rows : {1, 2, 3, 5, 31, 64, 1000})
            for (int64_t minRows : {1, 4, 100}) {
                SCOPED_TRACE(testing::Message() << threads << " threads, " << rows << " rows, min " << minRows);
                zel::SetThreadCount(threads);
                std::vector<std::atomic<int>> seen(static_cast<size_t>(rows));
                std::atomic<int> calls{0};
                zel::ParallelRows(rows, minRows, [&](int64_t first, int64_t last) {
                    // An empty band must not be handed out. The assertion leaves only this
                    // callback, so the rows it skips also show up as unvisited below.
                    ASSERT_LT(first, last);
                    ++calls;
                    for (int64_t y = first; y < last; ++y) ++seen[static_cast<size_t>(y)];
                });
                for (int64_t y = 0; y < rows; ++y) EXPECT_EQ(seen[static_cast<size_t>(y)].load(), 1) << "row " << y;
                // One band per full minRows, capped by the thread count and never below one. With
                // 7 threads, 1000 rows at min 100 give min(10, 7) = 7 bands; 64 rows at min 100
                // give 0, raised to 1.
                const int64_t expectedBands = std::max<int64_t>(1, std::min<int64_t>(rows / minRows, threads));
                EXPECT_EQ(calls.load(), expectedBands);
                EXPECT_EQ(zel::BandCount(rows, minRows), expectedBands);
            }
}

TEST(Parallel, BandsKnowTheirIndexAndRows) {
    zeltest::ThreadsGuard restore;
    zel::SetThreadCount(5);
    const int64_t rows = 23;
    const int bands = zel::BandCount(rows, 1);
    ASSERT_EQ(bands, 5);
    // A pair left at -1 shows a band that never ran. Each band writes only its own element, so no
    // lock is needed.
    std::vector<std::pair<int64_t, int64_t>> got(static_cast<size_t>(bands), {-1, -1});
    zel::ParallelBands(rows, bands, [&](int k, int64_t first, int64_t last) { got[static_cast<size_t>(k)] = {first, last}; });
    for (int k = 0; k < bands; ++k) {
        // One band's end and the next one's start come from the same formula, so rounding leaves
        // neither gap nor overlap: 23 rows in 5 bands cut at 0, 4, 9, 13, 18 and 23.
        EXPECT_EQ(got[static_cast<size_t>(k)].first, rows * k / bands);
        EXPECT_EQ(got[static_cast<size_t>(k)].second, rows * (k + 1) / bands);
    }
}

TEST(Parallel, SmallWorkStaysOnTheCallingThread) {
    zeltest::ThreadsGuard restore;
    zel::SetThreadCount(8);
    const std::thread::id caller = std::this_thread::get_id();
    std::set<std::thread::id> where;
    // 100 / 64 is a single band, so eight threads change nothing. The set has no lock and relies
    // on that one call.
    zel::ParallelRows(100, 64, [&](int64_t first, int64_t last) {
        EXPECT_EQ(first, 0);
        EXPECT_EQ(last, 100);
        where.insert(std::this_thread::get_id());
    });
    EXPECT_EQ(where, std::set<std::thread::id>{caller});
    zel::SetThreadCount(1);
    zel::ParallelRows(1000, 1, [&](int64_t first, int64_t last) {
        EXPECT_EQ(first, 0);
        EXPECT_EQ(last, 1000);
        EXPECT_EQ(std::this_thread::get_id(), caller);
    });
}

TEST(Parallel, SplitAllWorkCutsSmallWork) {
    zeltest::ThreadsGuard restore;
    zel::SetThreadCount(3);
    // The minimum of 1000 rows no longer counts; only the number of rows and the three threads
    // limit the bands.
    zel::SetSplitAllWork(true);
    EXPECT_EQ(zel::BandCount(2, 1000), 2);
    EXPECT_EQ(zel::BandCount(10, 1000), 3);
    EXPECT_EQ(zel::BandCount(1, 1000), 1);
}

// Many callers at once, each splitting work that itself splits again: every
// row of every call is done exactly once and nobody waits forever.
TEST(Parallel, ConcurrentAndNestedCallers) {
    zeltest::ThreadsGuard restore;
    zel::SetThreadCount(4);
    constexpr int kCallers = 8, kRounds = 50, kRows = 40, kInner = 16;
    std::vector<std::thread> callers;
    std::atomic<int64_t> total{0};
    for (int c = 0; c < kCallers; ++c)
        callers.emplace_back([&] {
            for (int round = 0; round < kRounds; ++round) {
                std::vector<std::atomic<int>> seen(kRows * kInner);
                // The outer call may return only when its nested calls are done, because the
                // counters are read right after it and destroyed at the end of the round.
                zel::ParallelRows(kRows, 1, [&](int64_t first, int64_t last) {
                    for (int64_t y = first; y < last; ++y)
                        zel::ParallelRows(kInner, 1, [&](int64_t a, int64_t b) {
                            for (int64_t x = a; x < b; ++x) ++seen[static_cast<size_t>(y * kInner + x)];
                        });
                });
                for (auto& s : seen) {
                    EXPECT_EQ(s.load(), 1);
                    total += s.load();
                }
            }
        });
    for (std::thread& t : callers) t.join();
    EXPECT_EQ(total.load(), int64_t{kCallers} * kRounds * kRows * kInner);
}

// Surrounding spaces are accepted and the range is 1 to 256. Anything else, including a sign,
// trailing characters, null or a number too large for 64 bits, gives 0.
TEST(Parallel, ThreadCountText) {
    struct Case {
        const char* text;
        int count;
    };
    const Case cases[] = {{"1", 1}, {"4", 4}, {" 12 ", 12}, {"256", 256}, {"0", 0},  {"-2", 0},  {"257", 0},
                          {"", 0},  {"x", 0}, {"3x", 0},    {"1.5", 0},   {"+3", 0}, {nullptr, 0}, {"99999999999999999999", 0}};
    for (const Case& c : cases) EXPECT_EQ(zel::ThreadCountFromText(c.text), c.count) << (c.text ? c.text : "(null)");
}

TEST(Parallel, DefaultCountIsWithinBounds) {
    zeltest::ThreadsGuard restore;
    // Zero drops the explicit count and returns to the default, which depends on the environment,
    // so only its lower bound is checked.
    zel::SetThreadCount(0);
    EXPECT_GE(zel::ThreadCount(), 1);
    zel::SetThreadCount(6);
    EXPECT_EQ(zel::ThreadCount(), 6);
    zel::SetThreadCount(0);
    EXPECT_GE(zel::ThreadCount(), 1);
}

#ifndef _WIN32
TEST(Parallel, LinuxSetterSetsTheCount) {
    zeltest::ThreadsGuard restore;
    zelSetThreadCount(3);
    EXPECT_EQ(zel::ThreadCount(), 3);
    // Too large a number is clamped to 256 here, whereas ThreadCountFromText turns 257 into 0.
    zelSetThreadCount(1000);
    EXPECT_EQ(zel::ThreadCount(), 256);
    zelSetThreadCount(0);
    const int fallback = zel::ThreadCount();
    zelSetThreadCount(-4);
    EXPECT_EQ(zel::ThreadCount(), fallback);
}

// A host that forks after zel has started its threads: the child, which has
// none of them, runs a split operation to the same bytes and exits normally.
TEST(Parallel, ForkedChildRunsOperations) {
#if defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "ThreadSanitizer cannot start threads in the child of a multi-threaded fork";
#endif
    zeltest::ThreadsGuard restore;
    zel::SetThreadCount(4);
    // Makes the cut independent of the image's size, so that 47 rows are still split.
    zel::SetSplitAllWork(true);
    zeltest::Bitmap image = zeltest::RandomBitmap(PX_RGB, 61, 47, 5);
    BitmapRecord* expected = nullptr;
    ASSERT_EQ(zelNegative(image.get(), &expected), ZEL_OK);
    zeltest::Bitmap expectedOwned(expected);
    // The parent's pool threads are running (and may hold the pool's lock)
    // when the fork happens.
    std::atomic<bool> stop{false};
    std::thread busy([&] {
        while (!stop) zel::ParallelRows(64, 1, [](int64_t, int64_t) {});
    });

    const pid_t child = fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        alarm(30);  // a deadlock in the child fails the test instead of hanging it
        // Test assertions made in the child would not reach the parent, so the exit code carries
        // the result: 1 for missing rows, 2 for a failed operation, 3 for differing bytes.
        int status = 0;
        std::atomic<int64_t> rows{0};
        zel::ParallelRows(1000, 1, [&](int64_t first, int64_t last) { rows += last - first; });
        if (rows != 1000) status = 1;
        for (int round = 0; round < 20 && status == 0; ++round) {
            BitmapRecord* out = nullptr;
            if (zelNegative(image.get(), &out) != ZEL_OK) status = 2;
            else if (zeltest::RawBytes(out) != zeltest::RawBytes(expected)) status = 3;
            zelFreeBitmap(out);
        }
        // Ends the child without running destructors or exit handlers; destroying its copy of the
        // still joinable busy thread would terminate the process.
        _exit(status);
    }
    stop = true;
    busy.join();
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // The exit code is meaningful only after a normal exit; a child stopped by the alarm is
    // reported here by its signal.
    ASSERT_TRUE(WIFEXITED(status)) << "child ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
    EXPECT_EQ(WEXITSTATUS(status), 0);
}
#endif

}  // namespace
