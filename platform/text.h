// SPDX-License-Identifier: MIT
// The text renderer: draws a string into a DIB section and measures strings.
// On Windows it is GDI (CreateFontIndirect, TextOut, GetTextExtentPoint32); on
// Linux it is FreeType with fontconfig for font matching.
#pragma once

#include <cstdint>
#include <string>

#include "zel_types.h"

namespace zel {
namespace platform {

// The fields of a GDI LOGFONT as the text operations set them. The face name
// is kept in the caller's character width (narrow for zelAddText and
// zelGetTextExtent, UTF-16 for zelAddTextW), cut to 31 characters.
struct FontDescription {
    int32_t height = 0;       // positive: cell height (ascent + descent); negative: character height (em)
    int32_t width = 0;
    int32_t escapement = 0;   // tenths of a degree, counter-clockwise
    int32_t orientation = 0;
    int32_t weight = 400;     // 700 for bold
    uint8_t italic = 0;
    uint8_t underline = 0;
    uint8_t strikeOut = 0;
    uint8_t charSet = 1;      // DEFAULT_CHARSET
    uint8_t outPrecision = 0;
    uint8_t clipPrecision = 0;
    uint8_t quality = 2;      // 2 PROOF_QUALITY, 4 ANTIALIASED_QUALITY
    uint8_t pitchAndFamily = 0;
    bool wide = false;
    char faceName[32] = {0};
    ZELWCHAR faceNameW[32] = {0};
};

enum { kProofQuality = 2, kAntialiasedQuality = 4 };

// A string in the width of its operation.
struct TextRun {
    const char* narrow = nullptr;      // 8-bit text (Latin-1 on Linux, the ANSI code page on Windows)
    const ZELWCHAR* wide = nullptr;    // UTF-16 text
    size_t length = 0;                 // in characters (code units)
};

// Draws run with its top-left corner at (x, y) in displayed coordinates of the
// section, in colour colorRef (red | green << 8 | blue << 16), with a
// transparent background. Returns false when the section is not a surface the
// renderer can draw on; a font that cannot be created falls back to the
// default face, as GDI falls back to the device context's font.
bool DrawTextOnSection(HBITMAP section, const FontDescription& font, uint32_t colorRef, int32_t x, int32_t y,
                       const TextRun& run);

// The width and height of run's box in pixels: the advance width of the
// string and the cell height of the font.
bool MeasureText(const FontDescription& font, const TextRun& run, int32_t* width, int32_t* height);

}  // namespace platform
}  // namespace zel
