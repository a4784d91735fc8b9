// SPDX-License-Identifier: MIT
// The clipboard, opened without an owner window. The same rules hold on both
// targets: opening fails while the clipboard is open elsewhere; data is set
// and read only while it is open; set data belongs to the clipboard; the
// bitmap form (CF_BITMAP) is offered for data set as a packed DIB (CF_DIB).
#pragma once

#include <cstdint>

namespace zel {
namespace platform {

enum : uint32_t {
    kClipboardBitmap = 2,       // CF_BITMAP: an HBITMAP
    kClipboardMetafilePict = 3, // CF_METAFILEPICT: an HGLOBAL holding a MetafilePicture
    kClipboardDib = 8,          // CF_DIB: an HGLOBAL holding a packed DIB
    kClipboardPalette = 9       // CF_PALETTE: an HPALETTE
};

bool ClipboardOpen();   // OpenClipboard(NULL)
bool ClipboardClose();  // CloseClipboard
bool ClipboardEmpty();  // EmptyClipboard: frees what it held
bool ClipboardHasFormat(uint32_t format);  // IsClipboardFormatAvailable
// GetClipboardData: the handle of that form (still the clipboard's), or null.
void* ClipboardGetData(uint32_t format);
// SetClipboardData: on success the clipboard owns handle and it is returned;
// null means refused, and the handle stays the caller's.
void* ClipboardSetData(uint32_t format, void* handle);

}  // namespace platform
}  // namespace zel
