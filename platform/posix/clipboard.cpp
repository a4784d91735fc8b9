// SPDX-License-Identifier: MIT
// The process-wide clipboard of the posix backend, with the rules of the
// Windows clipboard: it is open for one thread at a time (opening fails while
// another thread has it open); data is set, read and emptied only by the
// thread that opened it; what is set belongs to the clipboard, which frees it
// when it is emptied or replaced. Data set as a packed DIB (CF_DIB) is also
// offered as a bitmap (CF_BITMAP), made from the DIB when first asked for.
//
// With an X display (DISPLAY names one that can be reached when the clipboard
// is opened) the clipboard is the desktop's: a packed DIB set on it is also
// offered to other programs (desktop_clipboard.h); when another program owns
// the desktop clipboard, what this process set is gone, and the image that
// program offers is read, on first asking, as the clipboard's CF_DIB. The
// other forms (CF_BITMAP, CF_PALETTE, CF_METAFILEPICT) set by the process stay
// within it. Without a display the store is the whole clipboard.
#include <map>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/clipboard.h"
#include "platform/gdi.h"
#include "platform/memory.h"
#include "platform/posix/desktop_clipboard.h"
#include "platform/posix/objects.h"

namespace zel {
namespace platform {
namespace {

struct Store {
    std::mutex lock;
    bool open = false;
    std::thread::id owner;
    std::map<uint32_t, void*> data;
    HBITMAP synthesized = nullptr;  // CF_BITMAP made from CF_DIB
    // While open with a display: the opener's session, and whether the
    // image of another program is still to be read.
    std::unique_ptr<posix::DesktopSession> desktop;
    bool fetchPending = false;
};
Store& TheStore() {
    static Store* store = new Store;  // never destroyed: see the registry
    return *store;
}

void Release(uint32_t format, void* handle) {
    if (format == kClipboardBitmap || format == kClipboardPalette) DeleteGdiObject(handle);
    else FreeBlock(static_cast<HGLOBAL>(handle));
}

bool OwnedByCaller(const Store& s) { return s.open && s.owner == std::this_thread::get_id(); }

void ReleaseAll(Store& s) {
    for (const auto& entry : s.data) Release(entry.first, entry.second);
    s.data.clear();
    if (s.synthesized != nullptr) DeleteGdiObject(s.synthesized);
    s.synthesized = nullptr;
}

// Reads the image another program put on the desktop clipboard, once per
// opening, when the caller asks for a form it may come as.
void FetchIfPending(Store& s, uint32_t format) {
    if (!s.fetchPending || !OwnedByCaller(s) || (format != kClipboardDib && format != kClipboardBitmap)) return;
    s.fetchPending = false;
    if (HGLOBAL dib = s.desktop->FetchImage()) s.data[kClipboardDib] = dib;
}

}  // namespace

bool ClipboardOpen() {
    Store& s = TheStore();
    std::lock_guard<std::mutex> guard(s.lock);
    if (s.open) return s.owner == std::this_thread::get_id();
    s.open = true;
    s.owner = std::this_thread::get_id();
    s.desktop = posix::DesktopSession::Open();
    if (s.desktop == nullptr) posix::SetImportFailure(posix::ImportFailure::NoDisplay);
    if (s.desktop != nullptr && s.desktop->OwnedElsewhere()) {
        ReleaseAll(s);
        s.fetchPending = true;
    }
    return true;
}

bool ClipboardClose() {
    Store& s = TheStore();
    std::lock_guard<std::mutex> guard(s.lock);
    if (!OwnedByCaller(s)) return false;
    s.open = false;
    s.owner = std::thread::id();
    s.desktop.reset();
    s.fetchPending = false;
    return true;
}

bool ClipboardEmpty() {
    Store& s = TheStore();
    std::lock_guard<std::mutex> guard(s.lock);
    if (!OwnedByCaller(s)) return false;
    ReleaseAll(s);
    s.fetchPending = false;
    if (s.desktop != nullptr) posix::WithdrawOffer();
    return true;
}

bool ClipboardHasFormat(uint32_t format) {
    Store& s = TheStore();
    std::lock_guard<std::mutex> guard(s.lock);
    FetchIfPending(s, format);
    if (s.data.count(format) != 0) return true;
    return format == kClipboardBitmap && s.data.count(kClipboardDib) != 0;
}

void* ClipboardGetData(uint32_t format) {
    Store& s = TheStore();
    std::lock_guard<std::mutex> guard(s.lock);
    if (!OwnedByCaller(s)) return nullptr;
    FetchIfPending(s, format);
    const auto it = s.data.find(format);
    if (it != s.data.end()) return it->second;
    if (format != kClipboardBitmap) return nullptr;
    if (s.synthesized != nullptr) return s.synthesized;
    const auto dib = s.data.find(kClipboardDib);
    if (dib == s.data.end()) return nullptr;
    HGLOBAL block = static_cast<HGLOBAL>(dib->second);
    const uint8_t* bytes = static_cast<const uint8_t*>(LockBlock(block));
    if (bytes == nullptr) return nullptr;
    s.synthesized = posix::DdbFromPackedDib(bytes, BlockSize(block));
    UnlockBlock(block);
    return s.synthesized;
}

void* ClipboardSetData(uint32_t format, void* handle) {
    Store& s = TheStore();
    std::lock_guard<std::mutex> guard(s.lock);
    if (!OwnedByCaller(s) || handle == nullptr) return nullptr;
    const bool object = format == kClipboardBitmap || format == kClipboardPalette;
    {
        std::lock_guard<std::mutex> objects(posix::ObjectLock());
        const bool live = object ? posix::IsLiveObject(static_cast<zelGdiObject*>(handle))
                                 : posix::IsLiveBlock(static_cast<zelGlobalBlock*>(handle));
        if (!live) return nullptr;
    }
    if (format == kClipboardDib && s.desktop != nullptr) {
        // Offered to other programs before it is taken: a DIB that cannot be
        // offered is refused and stays the caller's.
        if (!posix::OfferDib(static_cast<HGLOBAL>(handle))) return nullptr;
    }
    const auto it = s.data.find(format);
    if (it != s.data.end() && it->second != handle) Release(format, it->second);
    s.data[format] = handle;
    if (format == kClipboardDib && s.synthesized != nullptr) {
        DeleteGdiObject(s.synthesized);
        s.synthesized = nullptr;
    }
    return handle;
}

}  // namespace platform
}  // namespace zel
