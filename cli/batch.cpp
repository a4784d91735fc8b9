// SPDX-License-Identifier: MIT
// Work over many files: a pool of jobs, per-file errors reported while the
// others go on, a progress bar on a terminal and plain lines otherwise.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <mutex>
#include <thread>

#include "commands.h"
#ifndef _WIN32
#include "zel_platform.h"
#endif

namespace zelcli {

namespace {
// Names the output of each file in a batch, checks those names for clashes and runs the work over
// the files on several threads. BatchOutput builds on IntoDirectory, and CheckBatchOutputs goes
// through the same function, so the names it checks are formed by the same rule. In RunOverFiles
// the workers draw file indexes from one atomic counter and share the tallies and stderr under a
// mutex. The current input is kept per thread, so workers don't see each other's image.
thread_local const LoadedImage* current = nullptr;
}  // namespace

const LoadedImage* CurrentInput() { return current; }
// Only the pointer is stored, so the image must outlive its use here; a thread that has set
// nothing reads null.
void SetCurrentInput(const LoadedImage* image) { current = image; }

int JobCount(int asked) {
    if (asked > 0) return asked;
    // The standard lets this return 0 when the core count is unknown, which would otherwise leave
    // no jobs.
    const unsigned cores = std::thread::hardware_concurrency();
    return cores == 0 ? 1 : static_cast<int>(cores);
}

// Linux: the library's setter. Windows (zel.dll exports the operations
// only): ZEL_THREADS, which the library reads once, before its first operation.
void SetLibraryThreads(int threads) {
#ifdef _WIN32
    _putenv_s("ZEL_THREADS", std::to_string(threads).c_str());
#else
    zelSetThreadCount(threads);
#endif
}

std::string BatchOutput(const std::string& dir, const std::string& path) {
    std::string name = IntoDirectory(dir, path);
    if (Options().format.empty()) return name;
    // --format: the name gets that format's extension in place of its own.
    const size_t dot = name.find_last_of('.'), slash = name.find_last_of("/\\");
    // A dot counts only after the last separator: "out.d/photo" loses nothing, while
    // "out/a.tar.gz" becomes "out/a.tar" before the new extension is added.
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) name.erase(dot);
    return name + FormatExtension(FormatByName(Options().format));
}

void CheckBatchOutputs(const std::string& dir, const std::vector<std::string>& files) {
    namespace fs = std::filesystem;
    std::error_code error;
    fs::create_directories(fs::u8path(dir), error);
    if (error) throw FileError{dir + ": cannot make the directory: " + error.message()};
    std::set<std::string> outputs;
    for (const auto& f : files) {
        const std::string out = BatchOutput(dir, f);
        // Inputs from different folders can clash, as a/x.png and b/x.png both map to x.png in
        // dir; with a format set, x.png and x.bmp in one folder clash too.
        if (!outputs.insert(out).second) throw UsageError{"batch: two files would both be written to " + out};
        // An output that is its own input (--out naming the files' folder)
        // would replace the file: that is what --in-place is for.
        if (fs::equivalent(fs::u8path(out), fs::u8path(f), error))
            throw UsageError{"batch: " + f + " would be replaced by its own result (--out " + dir +
                             " is its folder): use --in-place to replace the files"};
    }
}

// Both kinds of slash are separators on every platform. "in/a.png" into "out" or "out/" gives
// "out/a.png", and an empty dir leaves the bare "a.png".
std::string IntoDirectory(const std::string& dir, const std::string& path) {
    const size_t slash = path.find_last_of("/\\");
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    if (dir.empty()) return name;
    const char last = dir.back();
    return (last == '/' || last == '\\') ? dir + name : dir + "/" + name;
}

int RunOverFiles(const std::string& what, const std::vector<std::string>& files, int jobs,
                 const std::function<std::string(const std::string& file)>& work) {
    const bool bar = IsTerminal(stderr);
    const auto start = std::chrono::steady_clock::now();
    // Guards done, failed, lastExit and writes to stderr while the workers run.
    std::mutex lock;
    std::atomic<size_t> next{0};
    size_t done = 0, failed = 0;
    int lastExit = kExitDone;
    auto elapsed = [&] { return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(); };
    auto drawBar = [&] {  // with lock held
        const std::string line = ProgressLine(done, files.size(), elapsed(), TerminalColumns());
        std::fprintf(stderr, "\r%s\x1b[K", line.c_str());
        std::fflush(stderr);
    };
    auto worker = [&] {
        // The increment hands each index to one worker only. Every worker overshoots once before
        // it stops: with 3 files and 2 workers the counter ends at 5.
        for (size_t i; (i = next++) < files.size();) {
            const std::string& file = files[i];
            std::string result, error;
            int exit = kExitDone;
            // Nothing may escape the worker: an exception leaving a pool thread, or leaving this
            // function while pool threads are still joinable, would end the process. bad_alloc has
            // to precede std::exception, its base.
            try {
                result = work(file);
            } catch (const FileError& e) {
                error = e.message, exit = kExitFile;
            } catch (const OperationError& e) {
                error = e.message, exit = kExitFailed;
            } catch (const UsageError& e) {
                error = e.message, exit = kExitUsage;
            } catch (const std::bad_alloc&) {
                error = file + ": out of memory", exit = kExitFailed;
            } catch (const ExitNow& e) {
                // Leaving through ExitNow yields no result, so even a code of kExitDone is counted
                // as a failure.
                error = file + ": failed", exit = e.code == kExitDone ? kExitFailed : e.code;
            } catch (const std::exception& e) {
                error = file + ": " + e.what(), exit = kExitFailed;
            } catch (...) {
                error = file + ": an unexpected failure", exit = kExitFailed;
            }
            // Taken after the work, so files are processed in parallel and only the reporting is
            // serial.
            std::lock_guard<std::mutex> hold(lock);
            ++done;
            if (exit != kExitDone) {
                ++failed;
                lastExit = exit;
                // On a terminal the bar is erased first, so the message gets a clean line; the bar
                // is redrawn below it.
                std::fprintf(stderr, "%szel: %s\n", bar ? "\r\x1b[K" : "", error.c_str());
            } else if (!bar) {
                std::fprintf(stderr, "[%zu/%zu] %s\n", done, files.size(), result.c_str());
            }
            if (bar) drawBar();
        }
    };
    // 8 jobs for 3 files give 3 threads. An empty list still gives 1, whose worker returns at
    // once.
    const int threads = std::max(1, std::min<int>(jobs, static_cast<int>(files.size())));
    std::vector<std::thread> pool;
    for (int t = 1; t < threads; ++t) {
        try {
            pool.emplace_back(worker);
        } catch (...) {
            break;  // fewer threads: the others share the files
        }
    }
    // The calling thread is a worker too, hence the pool's count from 1; all files are handled
    // even if no other thread could start.
    worker();
    for (auto& t : pool) t.join();
    if (bar) std::fprintf(stderr, "\r\x1b[K");
    // The summary is left out only for a single failed file on a terminal, where the error line
    // has already said everything.
    if (files.size() > 1 || failed == 0 || !bar)
        std::fprintf(stderr, "zel %s: %zu of %zu files done, %zu failed, in %.1f s\n", what.c_str(), done - failed,
                     files.size(), failed, elapsed());
    if (failed == 0) return kExitDone;
    // Several files may fail for different reasons, so they share one general code; a single file
    // keeps its own.
    return files.size() == 1 ? lastExit : kExitFailed;
}

}  // namespace zelcli
