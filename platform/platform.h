// SPDX-License-Identifier: MIT
// The narrow platform interface of the library: everything win/, jpeg/ and the
// text operations need from the operating system, one small header per concern.
// Two backends implement it: platform/win32 (the real Windows calls) and
// platform/posix (our own objects that carry the bytes Windows would, the X11
// screen for capture, FreeType for text).
//
//   platform/memory.h     movable global memory blocks
//   platform/gdi.h        DIB sections, screen-compatible bitmaps and their
//                         packed-DIB read-back, palettes, device contexts,
//                         screen metrics and capture, window rectangles,
//                         metafile playback
//   platform/clipboard.h  the clipboard
//   platform/text.h       text drawing and measuring (the text renderer)
//   platform/files.h      file services by wide-character name (JPEG transform)
//
// Everything lives in namespace zel::platform. Functions keep the meaning and
// the failure values of the Windows calls they stand for, so the code above
// them reads the same on both targets.
#pragma once

#include "platform/clipboard.h"
#include "platform/gdi.h"
#include "platform/memory.h"
