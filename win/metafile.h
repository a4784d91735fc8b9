// SPDX-License-Identifier: MIT
// The size a metafile picture from the clipboard is rendered at.
#pragma once

#include <cstdint>

#include "zel_types.h"

namespace zel {
namespace win {

struct PictureSize {
    int32_t width;
    int32_t height;
};

// Extents in hundredths of a millimetre (2540 to the inch) at the display's
// pixels per inch: x extent x logPixelsX / 2540 by y extent x logPixelsY /
// 2540, truncated toward zero; 256 x 256 unless both extents are non-zero.
// Products are formed in 64 bits, so large extents do not wrap.
PictureSize MetafilePictureSize(int32_t xExt, int32_t yExt, int32_t logPixelsX, int32_t logPixelsY);

// True when the block holds a packed DIB of width or height 0.
bool IsEmptyPackedDib(HGLOBAL dib);

}  // namespace win
}  // namespace zel
