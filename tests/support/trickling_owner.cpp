// SPDX-License-Identifier: MIT
#ifndef _WIN32
#include "support/trickling_owner.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <unistd.h>

namespace zeltest {
namespace {

// The requestor's window may be gone when the next piece is due (the import
// gave up): errors on this owner's own connection are expected and ignored;
// those of every other connection go to the handler that was there before.
std::atomic<Display*> g_ownerDisplay{nullptr};
// Xlib has one error handler for the whole process, so the replaced one is kept for passing on
// errors of other connections.
XErrorHandler g_previousHandler = nullptr;

int IgnoreOwnErrors(Display* display, XErrorEvent* error) {
    if (display == g_ownerDisplay.load()) return 0;
    return g_previousHandler != nullptr ? g_previousHandler(display, error) : 0;
}

}  // namespace

// Returns only once the thread has tried to take the selection, so a test can paste right away.
TricklingClipboardOwner::TricklingClipboardOwner(const std::string& display, std::chrono::milliseconds pause)
    : thread_([this, display, pause] { Serve(display, pause); }) {
    while (!ready_.load()) usleep(1000);
}

// Serve looks at stop_ once per round, so the join normally waits for little more than one 5 ms
// sleep.
TricklingClipboardOwner::~TricklingClipboardOwner() {
    stop_.store(true);
    thread_.join();
}

// Runs on its own thread with its own connection. It offers a PNG through an INCR transfer and
// sends a single byte each time, with a pause before each.
void TricklingClipboardOwner::Serve(const std::string& name, std::chrono::milliseconds pause) {
    using Clock = std::chrono::steady_clock;
    Display* x = XOpenDisplay(name.c_str());
    if (x == nullptr) {
        // Set on failure too, since the constructor would otherwise wait forever.
        ready_.store(true);
        return;
    }
    g_ownerDisplay.store(x);
    XErrorHandler previous = XSetErrorHandler(IgnoreOwnErrors);
    // With the handler already installed, storing it as the previous one would make it call itself
    // without end.
    if (previous != IgnoreOwnErrors) g_previousHandler = previous;
    const Atom clipboard = XInternAtom(x, "CLIPBOARD", False), targets = XInternAtom(x, "TARGETS", False),
               png = XInternAtom(x, "image/png", False), incr = XInternAtom(x, "INCR", False);
    const Window w = XCreateSimpleWindow(x, DefaultRootWindow(x), 0, 0, 1, 1, 0, 0, 0);
    XSetSelectionOwner(x, clipboard, w, CurrentTime);
    XSync(x, False);
    // Asks the server who owns the selection, because XSetSelectionOwner does not report a
    // refusal.
    owns_.store(XGetSelectionOwner(x, clipboard) == w);
    ready_.store(true);
    Window requestor = None;
    Atom property = None;
    bool asked = false;  // the requestor deleted the property: it waits for the next piece
    Clock::time_point sendAt{};
    const unsigned char piece = 0x89;  // the first byte of a PNG, over and over
    while (!stop_.load()) {
        while (XPending(x) > 0) {
            XEvent e;
            XNextEvent(x, &e);
            if (e.type == SelectionRequest) {
                const XSelectionRequestEvent& r = e.xselectionrequest;
                XSelectionEvent notify{};
                notify.type = SelectionNotify;
                notify.requestor = r.requestor;
                notify.selection = r.selection;
                notify.target = r.target;
                notify.time = r.time;
                notify.property = r.property;
                if (r.target == targets) {
                    const Atom list[] = {targets, png};
                    XChangeProperty(x, r.requestor, r.property, XA_ATOM, 32, PropModeReplace,
                                    reinterpret_cast<const unsigned char*>(list), 2);
                } else if (r.target == png) {
                    // Selected before the property is written, so that its deletion, the signal
                    // for the next piece, cannot be missed.
                    XSelectInput(x, r.requestor, PropertyChangeMask);
                    // A format 32 property is passed to Xlib as an array of long, whatever the
                    // size of long.
                    const long size = 1 << 20;
                    XChangeProperty(x, r.requestor, r.property, incr, 32, PropModeReplace,
                                    reinterpret_cast<const unsigned char*>(&size), 1);
                    requestor = r.requestor;
                    property = r.property;
                } else {
                    // A property of None tells the requestor that this target is refused.
                    notify.property = None;
                }
                XSendEvent(x, r.requestor, False, NoEventMask, reinterpret_cast<XEvent*>(&notify));
            } else if (e.type == PropertyNotify && e.xproperty.window == requestor &&
                       e.xproperty.atom == property && e.xproperty.state == PropertyDelete) {
                asked = true;
                sendAt = Clock::now() + pause;
            }
        }
        if (asked && Clock::now() >= sendAt) {
            asked = false;
            // An INCR transfer ends with a piece of length zero. None is ever sent, so this one
            // goes on until the requestor gives up or the owner stops.
            XChangeProperty(x, requestor, property, png, 8, PropModeReplace, &piece, 1);
        }
        XFlush(x);
        usleep(5000);
    }
    // Closed before the pointer is cleared, so that errors still arriving during the close are
    // recognised as this owner's.
    XCloseDisplay(x);
    g_ownerDisplay.store(nullptr);
}

}  // namespace zeltest
#endif
