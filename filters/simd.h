// SPDX-License-Identifier: MIT
// Row kernels of the filters are written as plain loops over the byte
// positions of a row, which the compiler vectorises. Each is instantiated for
// every level of common/simd.h (baseline, AVX2, AVX-512) and the frame is
// handed the one ActiveSimd() picks when the operation starts. Every
// instantiation computes the same integer (or exactly checked) results.
#pragma once

#include "common/simd.h"
#include "filter_frame.h"

// Defines `name()`, giving the row kernel for the active level: `body_fn(rows,
// out, c)` compiled for that level. body_fn must be an always-inline function
// (ZEL_INLINE) so that it is compiled into each variant.
// ZEL_DISPATCH_ROW_KERNEL_PAIR is the same with a body of its own for the
// baseline (base_fn) and for the vector levels (vec_fn), for kernels that use
// operations only AVX2 and above have (byte shuffles).
#if ZEL_HAVE_AVX512_DISPATCH
#define ZEL_ROW_KERNEL_AVX512(name, vec_fn)                                                           \
    static ZEL_TARGET_AVX512 void name##Avx512(const ::zel::FilterRows& rows, uint8_t* out, void* c) { \
        vec_fn(rows, out, c);                                                                          \
    }
#define ZEL_ROW_KERNEL_AVX512_OR_NULL(name) name##Avx512
#else
#define ZEL_ROW_KERNEL_AVX512(name, vec_fn)
#define ZEL_ROW_KERNEL_AVX512_OR_NULL(name) nullptr
#endif
#if ZEL_HAVE_AVX2_DISPATCH
#define ZEL_DISPATCH_ROW_KERNEL_PAIR(name, base_fn, vec_fn)                                          \
    static ZEL_TARGET_AVX2 void name##Avx2(const ::zel::FilterRows& rows, uint8_t* out, void* c) { \
        vec_fn(rows, out, c);                                                                      \
    }                                                                                              \
    ZEL_ROW_KERNEL_AVX512(name, vec_fn)                                                            \
    static void name##Base(const ::zel::FilterRows& rows, uint8_t* out, void* c) { base_fn(rows, out, c); } \
    static ::zel::FilterRowKernel name() {                                                         \
        return ::zel::PickSimd<::zel::FilterRowKernel>(name##Base, name##Avx2,                     \
                                                       ZEL_ROW_KERNEL_AVX512_OR_NULL(name));       \
    }
#else
#define ZEL_DISPATCH_ROW_KERNEL_PAIR(name, base_fn, vec_fn)                                          \
    static void name##Base(const ::zel::FilterRows& rows, uint8_t* out, void* c) { base_fn(rows, out, c); } \
    static ::zel::FilterRowKernel name() { return name##Base; }
#endif
#define ZEL_DISPATCH_ROW_KERNEL(name, body_fn) ZEL_DISPATCH_ROW_KERNEL_PAIR(name, body_fn, body_fn)
