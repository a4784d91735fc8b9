// SPDX-License-Identifier: MIT
// The one choice of vector instructions for every kernel of both libraries.
//
// Kernels that profit from wider vectors are compiled more than once: for the
// x86-64 baseline, for AVX2 and (where the compiler can) for AVX-512, and
// pick their variant at run time through ActiveSimd(), so one binary runs on
// every x86-64 processor. The processor is asked once (CPUID, with the
// operating system's consent for the wider registers); ZEL_SIMD=baseline,
// avx2 or avx512 (read once) asks for no more than that level, and the test
// switch SetSimdLimit does the same for the calls that follow, so that the
// tests run every variant of every kernel on a machine that has them all.
// Every variant computes the same bytes.
#pragma once

#include <cstdint>

#if defined(__GNUC__) && defined(__x86_64__) && !defined(__clang_analyzer__)
#define ZEL_HAVE_AVX2_DISPATCH 1
#define ZEL_TARGET_AVX2 __attribute__((target("avx2")))
// The AVX2 level with fused multiply-adds, for the kernels whose error bounds
// allow them (estimates, never literal sums: the tree is built without
// contraction, and only these kernels call the fused forms, by name). The
// AVX2 level is chosen only where the processor has FMA too.
#define ZEL_TARGET_AVX2_FMA __attribute__((target("avx2,fma")))
#define ZEL_INLINE inline __attribute__((always_inline))
// Kernels that run once per block of a row: aligned to a cache line, so that
// code added elsewhere in their file does not move their loops across fetch
// boundaries (which measured up to 8 % on the Gaussian blur's estimate).
#define ZEL_HOT_ALIGNED __attribute__((aligned(64)))
// AVX-512 variants: not for Windows, where GCC cannot align the stack for
// 64-byte spills (its bug 54412); there the AVX2 variants are the widest.
#if defined(_WIN32)
#define ZEL_HAVE_AVX512_DISPATCH 0
#elif defined(__clang__)
#define ZEL_HAVE_AVX512_DISPATCH 1
#define ZEL_TARGET_AVX512 __attribute__((target("avx512f,avx512bw,avx512vl,avx512dq")))
#else
#define ZEL_HAVE_AVX512_DISPATCH 1
// GCC vectorises with 256-bit registers even for AVX-512 unless asked.
#define ZEL_TARGET_AVX512 __attribute__((target("avx512f,avx512bw,avx512vl,avx512dq,prefer-vector-width=512")))
#endif
#else
#define ZEL_HAVE_AVX2_DISPATCH 0
#define ZEL_HAVE_AVX512_DISPATCH 0
#define ZEL_TARGET_AVX2
#define ZEL_TARGET_AVX2_FMA
#define ZEL_INLINE inline
#define ZEL_HOT_ALIGNED
#endif

// Tells the vectoriser that the loop that follows has no dependences between
// its iterations through memory (the pointers it writes never overlap those it
// reads).
#if defined(__clang__)
#define ZEL_IVDEP _Pragma("clang loop vectorize(assume_safety)")
#elif defined(__GNUC__)
#define ZEL_IVDEP _Pragma("GCC ivdep")
#else
#define ZEL_IVDEP
#endif

namespace zel {

// Instruction-set levels, each including the ones below it. kAvx512 means
// AVX-512 F, BW, VL and DQ.
enum class Simd : int { kBaseline = 0, kAvx2 = 1, kAvx512 = 2 };

// The widest level this processor and this build both have (asked once).
Simd CpuSimd();

// The level kernels use now: CpuSimd(), no more than ZEL_SIMD asks for, and no
// more than the test switch allows.
Simd ActiveSimd();

// Test switch: kernels called after it use no level above `limit` (a limit
// above CpuSimd() leaves CpuSimd()). SetSimdLimit(Simd::kAvx512) lifts it.
void SetSimdLimit(Simd limit);

// ZEL_SIMD's text: "baseline", "avx2" or "avx512" (between spaces); false for
// anything else, which leaves the processor's level in force.
bool SimdFromText(const char* text, Simd* level);

// "baseline", "avx2" or "avx512".
const char* SimdName(Simd level);

// Picks the variant of a kernel for ActiveSimd(): avx512 where that level is
// active (avx2 when the kernel has no AVX-512 variant, given as null), avx2
// for AVX2, base otherwise.
template <typename Fn>
Fn PickSimd(Fn base, Fn avx2, Fn avx512) {
    switch (ActiveSimd()) {
        case Simd::kAvx512: return avx512 != nullptr ? avx512 : avx2;
        case Simd::kAvx2: return avx2;
        default: return base;
    }
}

}  // namespace zel
