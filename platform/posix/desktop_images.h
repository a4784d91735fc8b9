// SPDX-License-Identifier: MIT
// The image forms of the desktop clipboard: what an export offers other
// programs (image/png and image/bmp) and what an import receives from them,
// made from and into packed DIBs, the form the library's clipboard holds.
// The X conversation (desktop_clipboard.cpp) moves these bytes; it does not
// look inside them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/posix/desktop_clipboard.h"
#include "zel_types.h"

namespace zel {
namespace platform {
namespace posix {

using Bytes = std::vector<uint8_t>;

// The PNG and BMP files of a packed DIB with a 40-byte header (`size` bytes).
// The BMP file is the DIB behind a file header; the PNG file is its image
// through the base library's codecs. An empty image has no PNG form (PNG
// holds no image of 0 pixels): png is left empty. False when the DIB cannot be
// encoded.
bool OfferedForms(const uint8_t* dib, size_t size, Bytes* png, Bytes* bmp);

// A received PNG or BMP file as a packed DIB in a new global block, or null
// with the cause in *why: TooLarge when the image would need more memory
// than the decoders' bound (counted from its header, before anything is
// decoded), else Unreadable.
HGLOBAL DibOfPng(const Bytes& png, ImportFailure* why);
HGLOBAL DibOfBmp(const Bytes& bmp, ImportFailure* why);

}  // namespace posix
}  // namespace platform
}  // namespace zel
