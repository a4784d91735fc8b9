// SPDX-License-Identifier: MIT
// The clipboard: the Windows calls, opened without an owner window.
#include "platform/clipboard.h"

#include <windows.h>

namespace zel {
namespace platform {

// Passes each clipboard request straight to its USER call and reduces the result to a bool or a
// raw handle. Format numbers cross untranslated, which these equalities make valid.
static_assert(kClipboardBitmap == CF_BITMAP && kClipboardMetafilePict == CF_METAFILEPICT && kClipboardDib == CF_DIB &&
                  kClipboardPalette == CF_PALETTE,
              "clipboard format numbers");

bool ClipboardOpen() { return OpenClipboard(nullptr) != 0; }
bool ClipboardClose() { return CloseClipboard() != 0; }
bool ClipboardEmpty() { return EmptyClipboard() != 0; }
bool ClipboardHasFormat(uint32_t format) { return IsClipboardFormatAvailable(format) != 0; }
void* ClipboardGetData(uint32_t format) { return GetClipboardData(format); }
// Once this succeeds the system owns the handle, so the caller must not free it; after a null
// return the caller still owns it.
void* ClipboardSetData(uint32_t format, void* handle) { return SetClipboardData(format, static_cast<HANDLE>(handle)); }

}  // namespace platform
}  // namespace zel
