// SPDX-License-Identifier: MIT
// Limits of the image decoders, shared by the lossless JPEG transform and the
// base library's JPEG and PNG loaders.
//
// The memory bound: how much memory one call of the
// lossless JPEG transform, or one JPEG or PNG load of the base library, may
// ask for. A small file can declare a frame of gigapixels; what it declares is
// checked against this bound before anything is allocated, and libjpeg's own
// memory manager is held to it (max_memory_to_use).
//
// This source is compiled into both libraries (the base library cannot call
// the extension library), each with its own copy of the value.
#pragma once

#include <cstdint>
#include <string>

namespace zel {
namespace platform {

// The bound in bytes: ZEL_JPEG_MAX_MEMORY when it is set to a valid value,
// otherwise the lesser of half the physical memory and 4 GiB. Read once per
// process, on the first call.
uint64_t DecoderMemoryBound();

// The value of ZEL_JPEG_MAX_MEMORY: a decimal number of bytes, optionally
// followed by K, M or G or by KiB, MiB or GiB (either case; binary multiples
// both: 1K = 1KiB = 1024 bytes), with spaces allowed around the whole and
// between number and suffix, nothing else, and not zero. False for anything
// else (the default applies then: signs, fractions, hexadecimal, other words)
// and for values that overflow 64 bits.
bool ParseMemoryBound(const std::string& text, uint64_t* bytes);

// A warning for the user when ZEL_JPEG_MAX_MEMORY is set to a value
// ParseMemoryBound refuses (the default bound applies then), naming the
// value; empty otherwise. The libraries never print: the tool shows it.
std::string MemoryBoundSettingWarning();

// The default: the lesser of half the physical memory and 4 GiB (4 GiB when
// the physical memory cannot be found).
uint64_t DefaultMemoryBound();

// The bound as libjpeg's memory manager takes it (max_memory_to_use is a
// long, which has 32 bits on Windows: there it is at most 2 GiB - 1).
long LibjpegMemoryLimit();

// The most scans a JPEG source may have: as many as libjpeg's encoder lets a
// scan script hold. Each scan costs a walk over every block of the image,
// whatever few bytes it takes in the file (a scan without data, or of "end of
// band" runs standing for thousands of blocks), so a small crafted file with
// many scans could otherwise keep a decoder busy for many seconds; libjpeg-
// turbo's own tools guard against it the same way (-maxscans).
constexpr int kMaxJpegScans = 100;

}  // namespace platform
}  // namespace zel
