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
    // process's serving thread, and not nobody).
    bool OwnedElsewhere();
    // The image the owner offers (image/png preferred, then image/bmp; INCR
    // transfers included) as a packed DIB in a new global block, or null.
    HGLOBAL FetchImage();

private:
    DesktopSession() = default;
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

// Test seam: transfers in increments (INCR) seen by imports and made by the
// serving thread, since the process started.
int IncrementalImports();
int IncrementalExports();

}  // namespace posix
}  // namespace platform
}  // namespace zel
