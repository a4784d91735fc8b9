// SPDX-License-Identifier: MIT
// GDI bitmaps back into packed DIBs, and the system palette they are read with.
#pragma once

#include "zel_types.h"

namespace zel {
namespace win {

// A packed DIB of the bitmap in a new movable block (1, 4, 8 or 24 bits by the
// bitmap's depth), read with the palette (or the default palette) realized in
// the screen DC; null when the bitmap cannot be read.
HGLOBAL DdbToPackedDib(HBITMAP bitmap, HPALETTE palette);

// A logical palette holding the current system palette, or null.
HPALETTE CreateSystemPalette();

}  // namespace win
}  // namespace zel
