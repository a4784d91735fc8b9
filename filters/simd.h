// SPDX-License-Identifier: MIT
// Kernels of the filters are written as plain loops over the byte positions of
// a row, which the compiler vectorises. Each is instantiated twice: once for
// the x86-64 baseline and once for AVX2, chosen at run time, so the library
// runs on every x86-64 processor and uses the wider vectors where they exist.
// Both instantiations compute the same integer (or exactly checked) results.
#pragma once

#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__)) && !defined(__clang_analyzer__)
#define ZEL_HAVE_AVX2_DISPATCH 1
#define ZEL_TARGET_AVX2 __attribute__((target("avx2")))
#define ZEL_INLINE inline __attribute__((always_inline))
#else
#define ZEL_HAVE_AVX2_DISPATCH 0
#define ZEL_TARGET_AVX2
#define ZEL_INLINE inline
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

#include <atomic>

namespace zel {

// Test seam: makes the dispatch pick the baseline kernels, so that the tests
// compare both instantiations with the reference on a machine with AVX2.
inline std::atomic<bool>& BaselineKernelsOnly() {
    static std::atomic<bool> only{false};
    return only;
}

inline bool CpuHasAvx2() {
#if ZEL_HAVE_AVX2_DISPATCH
    static const bool has = __builtin_cpu_supports("avx2");
    return has && !BaselineKernelsOnly().load(std::memory_order_relaxed);
#else
    return false;
#endif
}

}  // namespace zel

// Defines `name(args)` that runs `body_fn(args)` compiled for AVX2 when the
// processor has it and for the baseline otherwise. body_fn must be an
// always-inline function (ZEL_INLINE) so that it is compiled into each variant.
// ZEL_DISPATCH_ROW_KERNEL_PAIR is the same with a body of its own for each
// variant (base_fn for the baseline, avx2_fn for AVX2), for kernels that use
// operations only AVX2 has (byte shuffles) where the baseline takes another way.
#if ZEL_HAVE_AVX2_DISPATCH
#define ZEL_DISPATCH_ROW_KERNEL_PAIR(name, base_fn, avx2_fn)                                     \
    static ZEL_TARGET_AVX2 void name##Avx2(const ::zel::FilterRows& rows, uint8_t* out, void* c) { \
        avx2_fn(rows, out, c);                                                                   \
    }                                                                                            \
    static void name##Base(const ::zel::FilterRows& rows, uint8_t* out, void* c) { base_fn(rows, out, c); } \
    static ::zel::FilterRowKernel name() { return ::zel::CpuHasAvx2() ? name##Avx2 : name##Base; }
#else
#define ZEL_DISPATCH_ROW_KERNEL_PAIR(name, base_fn, avx2_fn)                                     \
    static void name##Base(const ::zel::FilterRows& rows, uint8_t* out, void* c) { base_fn(rows, out, c); } \
    static ::zel::FilterRowKernel name() { return name##Base; }
#endif
#define ZEL_DISPATCH_ROW_KERNEL(name, body_fn) ZEL_DISPATCH_ROW_KERNEL_PAIR(name, body_fn, body_fn)
