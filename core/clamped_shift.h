// SPDX-License-Identifier: MIT
// The lookup tables of the tone operations that are a clamped shift,
// t[v] = clamp((v ^ x) + c, 0, 255) with x 0 or 255 and c from -255 to 255:
// the negative (x 255, c 0), the colour balance and brightness (x 0, c the
// shift), the identity. The engines recognise such tables by comparing every
// entry with the formula, and then apply them as vector XOR and saturating
// add and subtract (16, 32 or 64 bytes at a time, common/simd.h) instead of
// looking every byte up: the same bytes, since each entry was checked.
#pragma once

#include <cstddef>
#include <cstdint>

namespace zel {

// A shift for each byte position of a block of kShiftBlock bytes (a multiple
// of 3, 4 and the widest vector): position j of a row takes shift j %
// kShiftBlock, so one to four tables repeat across it.
constexpr size_t kShiftBlock = 192;
struct ShiftPattern {
    alignas(64) uint8_t x[kShiftBlock];    // XOR first
    alignas(64) uint8_t add[kShiftBlock];  // then add, saturating at 255
    alignas(64) uint8_t sub[kShiftBlock];  // then subtract, saturating at 0
};

// True, with the shift of position `position` of p set for every one of its
// positions that is position modulo period, when t is a clamped shift.
bool SetClampedShift(const uint8_t t[256], int position, int period, ShiftPattern* p);

// d[j] = the shift of position j % kShiftBlock applied to s[j], for j < n; s
// and d may be the same (in place), or must not overlap.
void ApplyShifts(const uint8_t* s, uint8_t* d, size_t n, const ShiftPattern& p);

}  // namespace zel
