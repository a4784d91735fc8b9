// SPDX-License-Identifier: MIT
// Literal versions of the tone and colour operations, written straight from
// their algorithm text and applied in place to a BitmapRecord, for comparison
// with the library on random bitmaps.
#pragma once

#include <cstdint>

#include "zel.h"

namespace toneref {

// Tables (256 entries) of the tone curves, for ordinary parameters.
void BrightnessTable(int32_t brightness, uint8_t T[256]);
void ContrastTable(int32_t contrast, uint8_t T[256]);
void GammaTable(double gamma, uint8_t T[256]);
void LogTable(uint8_t T[256]);
void ToneCurveTable(int32_t brightness, int32_t contrast, double gamma, uint8_t T[256]);

// The single-table and three-table engines on the whole bitmap, with the
// library's byte choice for four-byte pixels (the three colour bytes; bytes
// 1..3 for PX_ABGR and PX_ARGB).
void ApplySingle(BitmapRecord* b, const uint8_t T[256]);
void ApplyThree(BitmapRecord* b, const uint8_t T[768]);

// The operations, in place; each expects a byte type other than PX_BINARY
// (the clone-frame ones a colour type).
void Normalize(BitmapRecord* b);
void AutomaticLevels(BitmapRecord* b);
void Equalize(BitmapRecord* b);
void AutomaticContrast(BitmapRecord* b);
void EqualizeOnLuminance(BitmapRecord* b);
void Balance(BitmapRecord* b, int red, int green, int blue);
void Sepia(BitmapRecord* b, int32_t level);
void SepiaEx(BitmapRecord* b, int32_t level, const ColorRecord& tint);
void AdjustHLS(BitmapRecord* b, int32_t hue, int32_t lightness, int32_t saturation);
void SwapColors(BitmapRecord* b, uint16_t mode);
uint32_t CountColors(const BitmapRecord* b);

}  // namespace toneref
