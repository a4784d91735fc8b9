// SPDX-License-Identifier: MIT
// The desktop's clipboard under X11: the CLIPBOARD selection, holding images
// as image/png or image/bmp. The posix clipboard (clipboard.cpp) uses it when
// DISPLAY names a display that can be reached, and its in-process store
// otherwise.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/posix/x11.h"
#include "zel_types.h"

namespace zel {
namespace platform {
namespace posix {

// One use of the desktop clipboard by the thread that has the clipboard
// open, over a connection of its own.
class DesktopSession {
public:
    // Null when there is no display.
    static std::unique_ptr<DesktopSession> Open();
    ~DesktopSession();

    // True when another program owns the CLIPBOARD selection (not this
    // process's serving thread, and not nobody). Nobody owning it is recorded
    // as the import failure Empty.
    bool OwnedElsewhere();
    // The image the owner offers (image/png preferred, then image/bmp; INCR
    // transfers included) as a packed DIB in a new global block, or null (the
    // reason in LastImportFailure). The whole import, every step and every
    // increment, ends by one deadline (ImportTimeoutMilliseconds).
    HGLOBAL FetchImage();

private:
    DesktopSession() = default;
    HGLOBAL Fetch();
    xcb_connection_t* c_ = nullptr;
    int screen_ = 0;
};

// Offers a packed DIB to other programs as image/png and image/bmp: the
// serving thread (started on the first offer) takes the CLIPBOARD selection
// and answers requests until another program takes it. False when the DIB
// cannot be encoded or the selection cannot be taken.
bool OfferDib(HGLOBAL dib);
// Gives up the selection if this process holds it.
void WithdrawOffer();
// See zelClipboardWaitUntilTaken.
int WaitUntilTaken();

// Why the last import of the process found no image (the values of
// zelClipboardImportFailure in zel_platform.h).
enum class ImportFailure : int {
    None = 0,       // an image was found, or no import has run
    NoDisplay = 1,  // no X display: the clipboard is the process's own, and it holds no image
    Empty = 2,      // nobody owns the desktop clipboard
    NoImage = 3,    // its owner offers no image/png or image/bmp
    Timeout = 4,    // its owner did not send the image within the import's deadline
    Unreadable = 5, // the bytes sent are not an image the base library reads
    TooLarge = 6    // the image would need more memory than the decoders' bound
};
void SetImportFailure(ImportFailure failure);
ImportFailure LastImportFailure();

// The overall deadline of one import, in milliseconds: ZEL_CLIPBOARD_TIMEOUT
// (seconds, a positive number, fractions allowed; read at each import) or 10 s.
long ImportTimeoutMilliseconds();

// Test seam: transfers in increments (INCR) seen by imports and made by the
// serving thread, since the process started.
int IncrementalImports();
int IncrementalExports();

}  // namespace posix
}  // namespace platform
}  // namespace zel
