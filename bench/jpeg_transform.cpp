// SPDX-License-Identifier: MIT
// The lossless JPEG transform on a 24-megapixel photo: the zel tool
// (`zel jpeg-transform FILE rotate-90`) against Debian's jpegtran with the
// same options (-copy all -optimize -trim -rotate 90), both as processes in
// the same run, and the library call itself.
//
// The photo is made once with libjpeg: 6000 x 4000, 4:2:0, quality 90, with
// fine texture so that its entropy-coded data is as large as a camera's.
// The tool is found beside this executable (../cli/zel) or through ZEL_TOOL.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include <limits.h>
#include <sys/wait.h>
#include <unistd.h>

#include <jpeglib.h>

#include "support/jpeg_files.h"
#include "zel.h"

namespace {

struct Files {
    std::string dir, source, work, output;
};

// Made on first use and kept to the end of the process (the exit handler that
// removes the files still needs the names).
const Files& Photo() {
    static const Files& files = *[] {
        Files* fp = new Files;
        Files& f = *fp;
        char pattern[] = "/tmp/zel-bench-jpeg-XXXXXX";
        if (mkdtemp(pattern) == nullptr) std::abort();
        f.dir = pattern;
        f.source = f.dir + "/photo.jpg";
        f.work = f.dir + "/work.jpg";
        f.output = f.dir + "/peer.jpg";
        const int w = 6000, h = 4000;
        jpeg_compress_struct c;
        jpeg_error_mgr e;
        c.err = jpeg_std_error(&e);
        jpeg_create_compress(&c);
        FILE* out = std::fopen(f.source.c_str(), "wb");
        jpeg_stdio_dest(&c, out);
        c.image_width = w, c.image_height = h, c.input_components = 3, c.in_color_space = JCS_RGB;
        jpeg_set_defaults(&c);
        jpeg_set_quality(&c, 90, TRUE);
        jpeg_start_compress(&c, TRUE);
        std::vector<uint8_t> row(w * 3);
        uint32_t noise = 12345;
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                for (int k = 0; k < 3; ++k) {
                    noise = noise * 1664525u + 1013904223u;
                    const double v = 128 + 60 * std::sin(x / (37.0 + 11 * k)) * std::cos(y / (53.0 - 7 * k)) +
                                     static_cast<int>(noise >> 27) - 16;
                    row[x * 3 + k] = static_cast<uint8_t>(v < 0 ? 0 : v > 255 ? 255 : v);
                }
            }
            JSAMPROW r = row.data();
            jpeg_write_scanlines(&c, &r, 1);
        }
        jpeg_finish_compress(&c);
        jpeg_destroy_compress(&c);
        std::fclose(out);
        std::atexit([] {
            const Files& g = Photo();
            for (const std::string* p : {&g.source, &g.work, &g.output}) std::remove(p->c_str());
            rmdir(g.dir.c_str());
        });
        return fp;
    }();
    return files;
}

void Copy(const std::string& from, const std::string& to) {
    std::ifstream in(from, std::ios::binary);
    std::ofstream out(to, std::ios::binary | std::ios::trunc);
    out << in.rdbuf();
}

int RunProcess(std::vector<std::string> args) {
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(&a[0]);
    argv.push_back(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        execv(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string ToolPath() {
    if (const char* env = std::getenv("ZEL_TOOL")) return env;
    char self[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0) return "";
    std::string dir(self, static_cast<size_t>(n));
    dir = dir.substr(0, dir.find_last_of('/'));
    return dir + "/../cli/zel";
}

void BM_ZelTool(benchmark::State& state) {
    const Files& f = Photo();
    const std::string tool = ToolPath();
    if (access(tool.c_str(), X_OK) != 0) {
        state.SkipWithError("the zel tool is not built (set ZEL_TOOL)");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        Copy(f.source, f.work);
        state.ResumeTiming();
        if (RunProcess({tool, "jpeg-transform", f.work, "rotate-90"}) != 0) state.SkipWithError("zel failed");
    }
}

void BM_Jpegtran(benchmark::State& state) {
    const Files& f = Photo();
    if (access("/usr/bin/jpegtran", X_OK) != 0) {
        state.SkipWithError("jpegtran (libjpeg-turbo-progs) is not installed");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        Copy(f.source, f.work);
        std::remove(f.output.c_str());
        state.ResumeTiming();
        if (RunProcess({"/usr/bin/jpegtran", "-copy", "all", "-optimize", "-trim", "-rotate", "90", "-outfile",
                        f.output, f.work}) != 0) {
            state.SkipWithError("jpegtran failed");
        }
    }
}

void BM_LibraryCall(benchmark::State& state) {
    const Files& f = Photo();
    const std::basic_string<ZELWCHAR> name(f.work.begin(), f.work.end());
    for (auto _ : state) {
        state.PauseTiming();
        Copy(f.source, f.work);
        state.ResumeTiming();
        if (zelJpegLosslessTransform(name.c_str(), 1) != 0) state.SkipWithError("transform failed");
    }
}

// Both tools in turn within each iteration, so that drifting machine load
// hits both alike; the counter ratio is zel's time over jpegtran's.
void BM_ZelOverJpegtran(benchmark::State& state) {
    const Files& f = Photo();
    const std::string tool = ToolPath();
    if (access(tool.c_str(), X_OK) != 0 || access("/usr/bin/jpegtran", X_OK) != 0) {
        state.SkipWithError("needs the zel tool and jpegtran");
        return;
    }
    double zel = 0, peer = 0;
    for (auto _ : state) {
        Copy(f.source, f.work);
        std::remove(f.output.c_str());
        auto t0 = std::chrono::steady_clock::now();
        RunProcess({"/usr/bin/jpegtran", "-copy", "all", "-optimize", "-trim", "-rotate", "90", "-outfile", f.output,
                    f.work});
        auto t1 = std::chrono::steady_clock::now();
        RunProcess({tool, "jpeg-transform", f.work, "rotate-90"});
        auto t2 = std::chrono::steady_clock::now();
        peer += std::chrono::duration<double>(t1 - t0).count();
        zel += std::chrono::duration<double>(t2 - t1).count();
    }
    state.counters["ratio"] = zel / peer;
    state.counters["zel_ms"] = 1000 * zel / state.iterations();
    state.counters["jpegtran_ms"] = 1000 * peer / state.iterations();
}

// Crafted files that once cost seconds or gigabytes: a 2 KB progressive file
// of 2064 x 64768 pixels whose scans carry no data (16 to 18 s before the scan
// and warning limits), and 1,100 bytes declaring 64015 x 64776 colour pixels
// (refused by the memory bound before anything is allocated). Both are
// refused with 255; the time is that of the refusal.
void BM_CraftedFile(benchmark::State& state) {
    const zeltest::Bytes jpeg =
        state.range(0) == 0 ? zeltest::EmptyScans(2064, 64768, 2048) : zeltest::Declaring(64015, 64776, 3, 700);
    zeltest::TempDir dir;
    const std::string path = dir.File("crafted.jpg");
    const std::basic_string<ZELWCHAR> name(path.begin(), path.end());
    for (auto _ : state) {
        state.PauseTiming();
        zeltest::WriteFileBytes(path, jpeg);
        state.ResumeTiming();
        if (zelJpegLosslessTransform(name.c_str(), 1) != 255) state.SkipWithError("the crafted file was transformed");
    }
    state.SetLabel(state.range(0) == 0 ? "2 KB of empty scans, 2064 x 64768" : "1,100 bytes declaring 64015 x 64776");
}
BENCHMARK(BM_CraftedFile)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(5);

// Alternating peers in one run, so that both see the same machine state.
BENCHMARK(BM_ZelTool)->Unit(benchmark::kMillisecond)->Iterations(8)->Repetitions(3);
BENCHMARK(BM_Jpegtran)->Unit(benchmark::kMillisecond)->Iterations(8)->Repetitions(3);
BENCHMARK(BM_LibraryCall)->Unit(benchmark::kMillisecond)->Iterations(8)->Repetitions(3);
BENCHMARK(BM_ZelOverJpegtran)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace
