// SPDX-License-Identifier: MIT
// AddressSanitizer aborts on an allocation it cannot satisfy; a real allocator
// returns null, which is what the failure paths under test must handle. The
// robustness tests ask for the real allocator's behaviour.
#if !defined(_WIN32)
extern "C" __attribute__((visibility("default"))) const char* __asan_default_options() {
    return "allocator_may_return_null=1";
}
#endif
