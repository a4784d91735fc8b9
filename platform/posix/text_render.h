// SPDX-License-Identifier: MIT
// The FreeType text renderer of the Linux build, on a plain surface
// description so that it can be tested without a DIB section.
#pragma once

#include <cstdint>
#include <string>

#include "platform/text.h"

namespace zel {
namespace platform {

// The pixels of a DIB section: bitCount 1, 4, 8 (with colorTable, BGRx quads),
// 16 (x555), 24 (BGR) or 32 (BGRx); rows of stride bytes, stored bottom-up
// unless topDown.
struct TextSurface {
    uint8_t* bits = nullptr;
    int32_t width = 0;
    int32_t height = 0;
    int32_t stride = 0;
    int bitCount = 0;
    const uint8_t* colorTable = nullptr;
    int colorCount = 0;
    bool topDown = false;
};

bool DrawTextOnSurface(const TextSurface& surface, const FontDescription& font, uint32_t colorRef, int32_t x,
                       int32_t y, const TextRun& run);

// Code points of a run: 8-bit text is read as Latin-1 (every byte is the code
// point of the same value), UTF-16 with surrogate pairs joined; an unpaired
// surrogate becomes U+FFFD.
std::u32string DecodeRun(const TextRun& run);

// The face name as UTF-8 for fontconfig.
std::string FaceNameUtf8(const FontDescription& font);

}  // namespace platform
}  // namespace zel
