// SPDX-License-Identifier: MIT
// Reads every byte of a decoded buffer so that AddressSanitizer reports a
// buffer shorter than its record says. The bytes are copied out in blocks:
// the sanitizer checks each block's whole range at once, where a loop over
// single bytes would pay for a traced comparison per byte (minutes for the
// few hundred megabytes a tiny run-length file may declare).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace zelfuzz {

inline void TouchBytes(const uint8_t* bytes, size_t count) {
    static uint8_t block[1 << 16];
    volatile uint8_t sink = 0;
    for (size_t at = 0; at < count; at += sizeof block) {
        const size_t n = count - at < sizeof block ? count - at : sizeof block;
        std::memcpy(block, bytes + at, n);
        sink = sink ^ block[n - 1];
    }
    (void)sink;
}

}  // namespace zelfuzz
