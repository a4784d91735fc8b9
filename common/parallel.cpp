// SPDX-License-Identifier: MIT
// The row-band pool behind ParallelRows.
//
// This is a deliberate departure from the library's original design, in which
// every operation ran on the calling thread and read no configuration: large
// operations now split their rows over a small pool of threads, and the
// environment variable ZEL_THREADS sets how many. The results are the same
// bytes for every thread count, and every allocation an operation makes stays
// on the calling thread in its old order.
//
// Threads. The pool is a handful of std::threads started lazily, the first
// time a call actually splits its work (never while the library is being
// loaded: no static constructor here starts anything). A call queues a job on
// its own stack and then works on it itself: bands are claimed one at a time
// from a counter in the job, by the caller and by whichever pool threads are
// free, so concurrent callers share the pool (a caller that finds every thread
// busy simply runs its bands alone) and the process never runs more than its
// callers plus ThreadCount() - 1 pool threads. A caller waits only for bands a
// pool thread has already claimed, which keeps nested and re-entrant calls (a
// call from inside another library's initialisation, whose threads cannot
// start yet) free of deadlocks.
//
// Lifetime. The pool's state is allocated once and never destroyed, and no
// destructor stops or joins its threads: at process exit the system ends them
// (Windows before any DLL_PROCESS_DETACH runs, Linux with the process), and a
// thread woken during exit still finds valid state. The code the threads wait
// in must never be unmapped under them, so once a thread exists the library
// stays loaded: on Linux libzel and libzelbase are linked with -z nodelete
// (dlclose keeps them), on Windows the first thread pins the DLL the pool is in
// (FreeLibrary keeps it), so nothing is joined under the loader lock.
//
// fork. A child process has only the forking thread: a fork handler gives it a
// fresh pool with no threads, which starts its own on first use (the parent's
// state is abandoned, mutex and all).
//
// Count. ZEL_THREADS, read once: a decimal integer 1 .. 256 (1 = every
// operation on the calling thread); anything else (empty, 0, negative, text,
// out of range) is ignored. Default: the cores the process may use, as the
// platform's UsableCores tells (platform/posix/usable_cores.cpp,
// platform/win32/usable_cores.cpp), at most 32.
//
// This file is compiled into the static library below both shared libraries,
// so each of them carries a pool of its own: the base library's (for the
// clone's copy) and the extension library's. Each reads ZEL_THREADS; the
// setters reach the library they are called in.
#include "common/parallel.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>

#ifdef _WIN32
#include <windows.h>
#else
#include <pthread.h>
#endif

namespace zel {
namespace {

constexpr int kMaxDefaultThreads = 32;
constexpr int kMaxThreads = 256;

// ---- the thread count ------------------------------------------------------

}  // namespace

int ThreadCountFromText(const char* text) {
    if (text == nullptr) return 0;
    while (*text == ' ' || *text == '\t') ++text;
    if (*text < '0' || *text > '9') return 0;
    errno = 0;
    char* end = nullptr;
    const long n = std::strtol(text, &end, 10);
    while (*end == ' ' || *end == '\t') ++end;
    if (errno != 0 || *end != '\0' || n < 1 || n > kMaxThreads) return 0;
    return static_cast<int>(n);
}

namespace {

int DefaultThreadCount() {
    static const int count = [] {
        const int fromEnvironment = ThreadCountFromText(std::getenv("ZEL_THREADS"));
        if (fromEnvironment > 0) return fromEnvironment;
        return std::max(1, std::min(UsableCores(), kMaxDefaultThreads));
    }();
    return count;
}

std::atomic<int> g_threadCount{0};  // set by SetThreadCount; 0 = default
std::atomic<bool> g_splitAllWork{false};

// ---- the pool --------------------------------------------------------------

using BandFunction = std::function<void(int, int64_t, int64_t)>;

// One call's work, on the caller's stack while it is queued.
struct Job {
    const BandFunction* band;
    int64_t rows;
    int bands;
    std::atomic<int> next{0};      // the next band to claim
    int inside = 0;                // pool threads working on it (pool mutex)
    bool queued = false;           // in the pool's queue (pool mutex)
    Job* after = nullptr;          // queue link (pool mutex)
    std::condition_variable left;  // inside fell to 0
};

struct Pool {
    std::mutex mutex;
    std::condition_variable work;  // a job was queued
    Job* head = nullptr;
    Job* tail = nullptr;
    int threads = 0;  // started so far; thread i works while i < ThreadCount() - 1
};

std::atomic<Pool*> g_pool{nullptr};

void RunBands(Job& job) {
    for (int k; (k = job.next.fetch_add(1, std::memory_order_relaxed)) < job.bands;)
        (*job.band)(k, job.rows * k / job.bands, job.rows * (k + 1) / job.bands);
}

void Unlink(Pool* pool, Job* job) {
    Job** link = &pool->head;
    Job* previous = nullptr;
    while (*link != job) {
        previous = *link;
        link = &(*link)->after;
    }
    *link = job->after;
    if (pool->tail == job) pool->tail = previous;
    job->queued = false;
}

void Work(Pool* pool, int index) {
    std::unique_lock<std::mutex> lock(pool->mutex);
    for (;;) {
        pool->work.wait(lock, [&] { return pool->head != nullptr && index < ThreadCount() - 1; });
        Job* job = pool->head;
        ++job->inside;
        lock.unlock();
        RunBands(*job);
        lock.lock();
        // Every band of the job is claimed now; the caller may be waiting for
        // this thread alone.
        if (job->queued) Unlink(pool, job);
        if (--job->inside == 0) job->left.notify_one();
    }
}

#ifndef _WIN32
void ForkChild() {
    // The child has no pool threads: it starts afresh. The parent's pool is
    // abandoned as it was at the fork (its mutex may be held by a thread that
    // does not exist here).
    g_pool.store(nullptr, std::memory_order_relaxed);
}
#endif

Pool* GetPool() {
    Pool* pool = g_pool.load(std::memory_order_acquire);
    if (pool != nullptr) return pool;
    Pool* fresh = new (std::nothrow) Pool;
    if (fresh == nullptr) return nullptr;
    if (!g_pool.compare_exchange_strong(pool, fresh, std::memory_order_acq_rel)) {
        delete fresh;
        return pool;
    }
#ifndef _WIN32
    static std::atomic<bool> forkHandler{false};
    if (!forkHandler.exchange(true)) pthread_atfork(nullptr, nullptr, ForkChild);
#endif
    return fresh;
}

// Starts pool threads until `wanted` exist (pool mutex held). A thread that
// cannot be started leaves the work to the threads that exist.
void StartThreads(Pool* pool, int wanted) {
    while (pool->threads < wanted) {
#ifdef _WIN32
        if (pool->threads == 0) {
            // The threads wait inside this DLL: it must stay loaded while they
            // exist (see the top of this file).
            HMODULE self = nullptr;
            if (!GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_PIN,
                                    reinterpret_cast<LPCWSTR>(&StartThreads), &self))
                return;
        }
#endif
        try {
            std::thread(Work, pool, pool->threads).detach();
        } catch (const std::system_error&) {
            return;
        }
        ++pool->threads;
    }
}

}  // namespace

int ThreadCount() {
    const int n = g_threadCount.load(std::memory_order_relaxed);
    return n > 0 ? n : DefaultThreadCount();
}

void SetThreadCount(int n) { g_threadCount.store(n > 0 ? std::min(n, kMaxThreads) : 0, std::memory_order_relaxed); }

void SetSplitAllWork(bool on) { g_splitAllWork.store(on, std::memory_order_relaxed); }

int BandCount(int64_t rows, int64_t minRowsPerBand) {
    if (rows < 2) return 1;
    const int threads = ThreadCount();
    if (threads <= 1) return 1;
    if (g_splitAllWork.load(std::memory_order_relaxed)) minRowsPerBand = 1;
    if (minRowsPerBand < 1) minRowsPerBand = 1;
    const int64_t bands = rows / minRowsPerBand;
    return static_cast<int>(std::max<int64_t>(1, std::min<int64_t>(bands, threads)));
}

void ParallelBands(int64_t rows, int bands, const BandFunction& band) {
    if (rows <= 0) return;
    if (bands > rows) bands = static_cast<int>(rows);
    if (bands <= 1) {
        band(0, 0, rows);
        return;
    }
    Job job;
    job.band = &band;
    job.rows = rows;
    job.bands = bands;
    Pool* pool = GetPool();
    int helpers = 0;
    if (pool != nullptr) {
        std::lock_guard<std::mutex> guard(pool->mutex);
        StartThreads(pool, std::min(bands, ThreadCount()) - 1);
        helpers = std::min(bands - 1, pool->threads);
        if (helpers > 0) {
            job.queued = true;
            if (pool->tail != nullptr)
                pool->tail->after = &job;
            else
                pool->head = &job;
            pool->tail = &job;
        }
    }
    for (int i = 0; i < helpers; ++i) pool->work.notify_one();
    RunBands(job);
    if (helpers > 0) {
        std::unique_lock<std::mutex> lock(pool->mutex);
        if (job.queued) Unlink(pool, &job);
        job.left.wait(lock, [&] { return job.inside == 0; });
    }
}

void ParallelRows(int64_t rows, int64_t minRowsPerBand, const std::function<void(int64_t, int64_t)>& band) {
    if (rows <= 0) return;
    const int bands = BandCount(rows, minRowsPerBand);
    if (bands <= 1) {
        band(0, rows);
        return;
    }
    ParallelBands(rows, bands, [&band](int, int64_t first, int64_t last) { band(first, last); });
}

}  // namespace zel
