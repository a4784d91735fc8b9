// SPDX-License-Identifier: MIT
// A hostile owner of the desktop clipboard (Linux only): it takes CLIPBOARD on
// a display, lists image/png among its targets, and sends the PNG in
// increments (INCR) of one byte at a time, a long pause after each request
// for the next piece, so that every single step stays within any per-step
// timeout while the whole transfer never ends.
#pragma once

#ifndef _WIN32
#include <atomic>
#include <chrono>
#include <string>
#include <thread>

namespace zeltest {

class TricklingClipboardOwner {
public:
    TricklingClipboardOwner(const std::string& display, std::chrono::milliseconds pause);
    ~TricklingClipboardOwner();
    TricklingClipboardOwner(const TricklingClipboardOwner&) = delete;
    TricklingClipboardOwner& operator=(const TricklingClipboardOwner&) = delete;

    // True once it owns the clipboard (false when the display cannot be opened).
    bool Owns() const { return owns_.load(); }

private:
    void Serve(const std::string& display, std::chrono::milliseconds pause);
    std::atomic<bool> stop_{false}, owns_{false}, ready_{false};
    std::thread thread_;
};

}  // namespace zeltest
#endif
