// SPDX-License-Identifier: MIT
// Row kernels of the filters are written as plain loops over the byte
// positions of a row, which the compiler vectorises. Each is instantiated for
// every level of common/simd.h (baseline, AVX2, AVX-512) and the frame is
// handed the one ActiveSimd() picks when the operation starts. Every
// instantiation computes the same integer (or exactly checked) results.
//
// The bodies are always-inline functions (ZEL_INLINE), so that each variant
// compiles its own copy:
//   ZEL_DISPATCH_ROW_KERNEL(name, body)             body(rows, out)
//   ZEL_DISPATCH_TYPED_ROW_KERNEL(name, C, body)    body(rows, out, const C& context)
//   ZEL_DISPATCH_TYPED_ROW_KERNEL_PAIR(name, C, base, vec)
//       the same with a body of its own for the baseline and for the vector
//       levels, for kernels that use operations only AVX2 and above have
//       (byte shuffles).
// Each defines `name()`, giving the FilterRowKernel for the active level; the
// frame's untyped context pointer is turned into the kernel's own structure
// here and nowhere else.
#pragma once

#include "common/simd.h"
#include "filter_frame.h"

#define ZEL_ROW_KERNEL_FN(name, suffix, target, call) \
    static target void name##suffix(const ::zel::FilterRows& rows, uint8_t* out, const void* c) { \
        (void)c;                                                                                   \
        call;                                                                                      \
    }
#if ZEL_HAVE_AVX512_DISPATCH
#define ZEL_ROW_KERNEL_AVX512(name, call) ZEL_ROW_KERNEL_FN(name, Avx512, ZEL_TARGET_AVX512, call)
#define ZEL_ROW_KERNEL_AVX512_OR_NULL(name) name##Avx512
#else
#define ZEL_ROW_KERNEL_AVX512(name, call)
#define ZEL_ROW_KERNEL_AVX512_OR_NULL(name) nullptr
#endif
#if ZEL_HAVE_AVX2_DISPATCH
#define ZEL_ROW_KERNEL_SET(name, base_call, vec_call)                                        \
    ZEL_ROW_KERNEL_FN(name, Base, , base_call)                                               \
    ZEL_ROW_KERNEL_FN(name, Avx2, ZEL_TARGET_AVX2, vec_call)                                 \
    ZEL_ROW_KERNEL_AVX512(name, vec_call)                                                    \
    static ::zel::FilterRowKernel name() {                                                   \
        return ::zel::PickSimd<::zel::FilterRowKernel>(name##Base, name##Avx2,               \
                                                       ZEL_ROW_KERNEL_AVX512_OR_NULL(name)); \
    }
#else
#define ZEL_ROW_KERNEL_SET(name, base_call, vec_call) \
    ZEL_ROW_KERNEL_FN(name, Base, , base_call)        \
    static ::zel::FilterRowKernel name() { return name##Base; }
#endif

#define ZEL_DISPATCH_ROW_KERNEL(name, body) ZEL_ROW_KERNEL_SET(name, body(rows, out), body(rows, out))
#define ZEL_DISPATCH_TYPED_ROW_KERNEL_PAIR(name, Context, base, vec)                 \
    ZEL_ROW_KERNEL_SET(name, base(rows, out, *static_cast<const Context*>(c)), \
                       vec(rows, out, *static_cast<const Context*>(c)))
#define ZEL_DISPATCH_TYPED_ROW_KERNEL(name, Context, body) ZEL_DISPATCH_TYPED_ROW_KERNEL_PAIR(name, Context, body, body)
