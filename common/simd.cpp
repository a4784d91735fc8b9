// SPDX-License-Identifier: MIT
#include "common/simd.h"

#include <atomic>
#include <initializer_list>
#include <cstdlib>
#include <cstring>

namespace zel {
namespace {

// Settles the vector level for the kernels as the lowest of three: what the processor reports,
// what ZEL_SIMD asks for and a limit that can change at run time. The first two are worked out
// once and kept in function statics, so later changes to the environment have no effect. The limit
// is loaded again on each ActiveSimd call.
Simd DetectCpu() {
#if ZEL_HAVE_AVX2_DISPATCH
    __builtin_cpu_init();
#if ZEL_HAVE_AVX512_DISPATCH
    // __builtin_cpu_supports reports a feature only when the operating system
    // saves its registers (XGETBV), so the answer is safe to use.
    if (__builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
        __builtin_cpu_supports("avx512vl") && __builtin_cpu_supports("avx512dq") &&
        __builtin_cpu_supports("fma"))
        return Simd::kAvx512;
#endif
    if (__builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma")) return Simd::kAvx2;
#endif
    return Simd::kBaseline;
}

Simd Lower(Simd a, Simd b) { return static_cast<int>(a) < static_cast<int>(b) ? a : b; }

// The processor's level limited by ZEL_SIMD, fixed at the first call.
Simd ProcessSimd() {
    static const Simd level = [] {
        Simd asked;
        const Simd cpu = CpuSimd();
        // asked is read only after a successful parse; avx512 asked of an AVX2 processor still
        // gives kAvx2.
        return SimdFromText(std::getenv("ZEL_SIMD"), &asked) ? Lower(cpu, asked) : cpu;
    }();
    return level;
}

// Starts at the top level, so Lower changes nothing until SetSimdLimit is called.
std::atomic<int> g_limit{static_cast<int>(Simd::kAvx512)};

}  // namespace

Simd CpuSimd() {
    static const Simd level = DetectCpu();
    return level;
}

// Relaxed order is enough, as no other data is published through the limit.
Simd ActiveSimd() { return Lower(ProcessSimd(), static_cast<Simd>(g_limit.load(std::memory_order_relaxed))); }

void SetSimdLimit(Simd limit) { g_limit.store(static_cast<int>(limit), std::memory_order_relaxed); }

bool SimdFromText(const char* text, Simd* level) {
    if (text == nullptr) return false;
    while (*text == ' ' || *text == '\t') ++text;
    size_t n = std::strlen(text);
    while (n > 0 && (text[n - 1] == ' ' || text[n - 1] == '\t')) --n;
    for (Simd s : {Simd::kBaseline, Simd::kAvx2, Simd::kAvx512}) {
        const char* name = SimdName(s);
        // The length test stops prefixes: "avx2 " trims to n = 4 and matches, "avx" matches
        // nothing.
        if (std::strlen(name) == n && std::strncmp(text, name, n) == 0) {
            *level = s;
            return true;
        }
    }
    return false;
}

const char* SimdName(Simd level) {
    switch (level) {
        case Simd::kAvx2: return "avx2";
        case Simd::kAvx512: return "avx512";
        default: return "baseline";
    }
}

}  // namespace zel
