// SPDX-License-Identifier: MIT
// The desktop clipboard under X11, through XCB.
//
// Importing runs on the caller's thread over the session's own connection:
// it asks the CLIPBOARD owner for TARGETS, then for image/png (or image/bmp),
// following the INCR protocol when the owner sends the image in increments,
// and hands the bytes to desktop_images.cpp to be made a packed DIB.
//
// Exporting needs someone to answer other programs' requests for as long as
// the process lives. That is one library thread, the serving thread, with its
// own X connection, started by the first export. It is a deliberate
// departure from the library's rule of no threads of its own: an X selection
// is served by its owner, and the library's calls return long before another
// program pastes. The thread holds the last offered image (its PNG and BMP
// forms, made by desktop_images.cpp), answers TARGETS, TIMESTAMP, image/png
// and image/bmp (INCR above one request's size), and drops the image when
// another program takes the selection. It never ends; it blocks in poll() between events, touches no
// object with a static destructor, and so neither delays nor disturbs the
// process's exit. A child made by fork() has no serving thread: it forgets
// the parent's (never touching the parent's connection) and starts its own
// on its first export.
#include "platform/posix/desktop_clipboard.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <list>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/memory.h"
#include "platform/posix/desktop_images.h"

namespace zel {
namespace platform {
namespace posix {
namespace {

using Clock = std::chrono::steady_clock;

// Longest wait for the owner of the selection at each step of an import.
constexpr auto kStepTimeout = std::chrono::seconds(5);
// A transfer in increments that makes no progress for this long is dropped.
constexpr auto kIncrementalTimeout = std::chrono::seconds(30);
// The largest image taken from another program.
constexpr size_t kMaxImportBytes = size_t(1) << 30;
// The largest piece of a selection reply written in one request.
constexpr uint32_t kMaxChunk = 256 * 1024;

std::atomic<int> g_incrementalImports{0};
std::atomic<int> g_incrementalExports{0};
std::atomic<ImportFailure> g_importFailure{ImportFailure::None};

// Default of the overall deadline of an import.
constexpr long kDefaultImportTimeoutMs = 10000;

template <typename T>
struct FreeReply {
    void operator()(T* p) const { std::free(p); }
};
template <typename T>
using Reply = std::unique_ptr<T, FreeReply<T>>;

struct Atoms {
    xcb_atom_t clipboard = XCB_NONE, targets = XCB_NONE, timestamp = XCB_NONE, incr = XCB_NONE, png = XCB_NONE,
               bmp = XCB_NONE, property = XCB_NONE, marker = XCB_NONE;
};

bool InternAtoms(xcb_connection_t* c, Atoms* a) {
    const char* names[] = {"CLIPBOARD", "TARGETS", "TIMESTAMP", "INCR", "image/png", "image/bmp", "ZEL_SELECTION",
                           "ZEL_SERVING_PROCESS"};
    xcb_atom_t* slots[] = {&a->clipboard, &a->targets, &a->timestamp, &a->incr,
                           &a->png,       &a->bmp,     &a->property,  &a->marker};
    xcb_intern_atom_cookie_t cookies[8];
    for (int i = 0; i < 8; ++i)
        cookies[i] = xcb_intern_atom(c, 0, static_cast<uint16_t>(std::strlen(names[i])), names[i]);
    bool ok = true;
    for (int i = 0; i < 8; ++i) {
        Reply<xcb_intern_atom_reply_t> r(xcb_intern_atom_reply(c, cookies[i], nullptr));
        if (r) *slots[i] = r->atom;
        else ok = false;
    }
    return ok;
}

// A window of this connection for selection traffic: never mapped, with
// property changes reported.
xcb_window_t MakeWindow(xcb_connection_t* c, xcb_screen_t* screen) {
    const xcb_window_t w = xcb_generate_id(c);
    const uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_create_window(c, XCB_COPY_FROM_PARENT, w, screen->root, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                      XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &mask);
    return w;
}

// The largest piece of property data one request carries on this connection.
uint32_t ChunkSize(xcb_connection_t* c) {
    const uint64_t max = uint64_t(xcb_get_maximum_request_length(c)) * 4;
    return static_cast<uint32_t>(std::min<uint64_t>(kMaxChunk, max > 1024 ? max - 1024 : 1024));
}

// ---- waiting for events with a deadline -----------------------------------------

// The first event that `wanted` accepts (the caller frees it), or null when the
// deadline passes or the connection breaks. Other events are dropped.
template <typename Wanted>
xcb_generic_event_t* WaitForEvent(xcb_connection_t* c, Clock::time_point deadline, Wanted wanted) {
    for (;;) {
        while (xcb_generic_event_t* e = xcb_poll_for_event(c)) {
            if (wanted(e)) return e;
            std::free(e);
        }
        if (xcb_connection_has_error(c)) return nullptr;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) return nullptr;
        pollfd p{xcb_get_file_descriptor(c), POLLIN, 0};
        poll(&p, 1, static_cast<int>(std::min<long long>(left, 1000)));
    }
}

// ---- the serving thread ---------------------------------------------------------

struct Offer {
    Bytes png, bmp;
};

// A reply sent in increments: the requestor deletes the property to ask for
// the next piece; an empty piece ends it.
struct Transfer {
    xcb_window_t requestor;
    xcb_atom_t property, target;
    std::shared_ptr<const Offer> offer;
    const Bytes* data;
    size_t sent = 0;
    bool finished = false;
    Clock::time_point lastActivity;
};

class Serving;

// What callers and the serving thread share, under `lock`.
struct Server {
    std::mutex lock;
    std::condition_variable changed;
    bool started = false;
    int wake[2] = {-1, -1};  // written by callers to wake the thread from poll()

    // The request of a caller (one at a time: callers hold the clipboard open).
    enum class Job { None, Offer, Withdraw } job = Job::None;
    std::shared_ptr<const Offer> jobOffer;
    std::string jobDisplay;
    uint64_t jobNumber = 0, jobsDone = 0;
    bool jobSucceeded = false;

    // Published by the thread.
    std::string display;          // the display its connection goes to
    xcb_window_t window = XCB_NONE;
    bool owned = false;           // it holds the CLIPBOARD selection
    uint64_t ownership = 0;       // counts the times it took the selection
    bool takenByOther = false;    // the last ownership ended by another program's taking it
    // Marks the thread's window (property ZEL_SERVING_PROCESS), so that an
    // import knows this process's window from another client's window that
    // happens to have the same id (on a new server of the same name).
    std::string marker;

    Serving* serving = nullptr;   // the thread's own state (set once, before it starts)
    Server* forgotten = nullptr;  // in a forked child: the parent's, kept but never used
};

Server* NewServer() {
    Server* s = new Server;  // never destroyed: the thread may outlive every static
    char text[64];
    std::snprintf(text, sizeof text, "%ld-%p-%llx", static_cast<long>(getpid()), static_cast<void*>(s),
                  static_cast<unsigned long long>(Clock::now().time_since_epoch().count()));
    s->marker = text;
    return s;
}

std::atomic<Server*> g_server{nullptr};

void ForgetServerInChild();

Server& TheServer() {
    static std::once_flag once;
    std::call_once(once, [] {
        pthread_atfork([] { g_server.load()->lock.lock(); }, [] { g_server.load()->lock.unlock(); },
                       ForgetServerInChild);
        g_server = NewServer();
    });
    return *g_server.load();
}

// After fork(): the child has no serving thread. The parent's state (its
// connection included) is left as it is, never used, and a fresh one starts.
void ForgetServerInChild() {
    Server* old = g_server.load();
    old->lock.unlock();
    if (old->wake[0] >= 0) close(old->wake[0]);
    if (old->wake[1] >= 0) close(old->wake[1]);
    Server* fresh = NewServer();
    fresh->forgotten = old;
    g_server = fresh;
}

// The thread's own state, touched by no other thread.
class Serving {
public:
    explicit Serving(Server& s) : s_(s) {}
    void Run();

private:
    void TakeJob();
    void StartTaking();
    bool Connect(const std::string& display);
    void Disconnect();
    void Handle(xcb_generic_event_t* e);
    void Answer(const xcb_selection_request_event_t& request);
    void Continue(Transfer& t);
    void EndOwnership(bool takenByOther);
    void Finish(bool succeeded);
    void DropStaleTransfers();
    void Publish();

    Server& s_;
    xcb_connection_t* c_ = nullptr;
    std::string display_;
    xcb_window_t window_ = XCB_NONE;
    Atoms atoms_;
    uint32_t chunk_ = kMaxChunk;
    std::shared_ptr<const Offer> offer_;    // what is served while owned_
    bool owned_ = false;
    xcb_timestamp_t ownedSince_ = 0;
    std::shared_ptr<const Offer> pending_;  // waiting for a timestamp to take the selection
    std::string pendingDisplay_;
    Clock::time_point pendingSince_;
    std::list<Transfer> transfers_;
};

void Serving::Run() {
    for (;;) {
        TakeJob();
        if (c_ != nullptr) {
            while (xcb_generic_event_t* e = xcb_poll_for_event(c_)) {
                Handle(e);
                std::free(e);
            }
            if (xcb_connection_has_error(c_)) {
                // A connection found broken while taking the selection (the
                // server of that name was restarted) is made again once.
                Disconnect();
                if (pending_) {
                    if (Connect(pendingDisplay_)) StartTaking();
                    else Finish(false);
                }
            }
        }
        if (pending_ && Clock::now() - pendingSince_ > kStepTimeout) Finish(false);
        DropStaleTransfers();
        if (c_ != nullptr) xcb_flush(c_);
        pollfd fds[2] = {{s_.wake[0], POLLIN, 0}, {c_ != nullptr ? xcb_get_file_descriptor(c_) : -1, POLLIN, 0}};
        poll(fds, c_ != nullptr ? 2 : 1, 1000);
        if (fds[0].revents & POLLIN) {
            char drain[64];
            while (read(s_.wake[0], drain, sizeof drain) > 0) {
            }
        }
    }
}

void Serving::Publish() {
    // Called with s_.lock held.
    s_.display = display_;
    s_.window = window_;
    s_.owned = owned_;
}

void Serving::TakeJob() {
    std::unique_lock<std::mutex> held(s_.lock);
    if (s_.job == Server::Job::None || pending_) return;
    const Server::Job job = s_.job;
    std::shared_ptr<const Offer> offer = s_.jobOffer;
    const std::string display = s_.jobDisplay;
    s_.job = Server::Job::None;
    s_.jobOffer.reset();
    held.unlock();
    if (job == Server::Job::Withdraw) {
        if (owned_ && c_ != nullptr) {
            xcb_set_selection_owner(c_, XCB_NONE, atoms_.clipboard, ownedSince_);
            EndOwnership(false);
        }
        Finish(true);
        return;
    }
    if (c_ != nullptr && (display != display_ || xcb_connection_has_error(c_))) Disconnect();
    if (c_ == nullptr && !Connect(display)) {
        Finish(false);
        return;
    }
    pending_ = offer;
    pendingDisplay_ = display;
    StartTaking();
}

void Serving::StartTaking() {
    // The selection is taken with a server timestamp, not CurrentTime: the
    // time of a property change on our own window.
    pendingSince_ = Clock::now();
    xcb_change_property(c_, XCB_PROP_MODE_APPEND, window_, atoms_.property, XCB_ATOM_STRING, 8, 0, nullptr);
    xcb_flush(c_);
}

bool Serving::Connect(const std::string& display) {
    int screenNumber = 0;
    xcb_connection_t* c = ConnectDisplay(display.c_str(), &screenNumber);
    if (c == nullptr) return false;
    xcb_screen_t* screen = ScreenOf(c, screenNumber);
    Atoms atoms;
    if (screen == nullptr || !InternAtoms(c, &atoms)) {
        xcb_disconnect(c);
        return false;
    }
    c_ = c;
    display_ = display;
    atoms_ = atoms;
    window_ = MakeWindow(c, screen);
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window_, atoms_.marker, XCB_ATOM_STRING, 8,
                        static_cast<uint32_t>(s_.marker.size()), s_.marker.data());
    chunk_ = ChunkSize(c);
    std::lock_guard<std::mutex> held(s_.lock);
    Publish();
    return true;
}

void Serving::Disconnect() {
    if (owned_) EndOwnership(false);
    transfers_.clear();
    xcb_disconnect(c_);
    c_ = nullptr;
    display_.clear();
    window_ = XCB_NONE;
    std::lock_guard<std::mutex> held(s_.lock);
    Publish();
}

void Serving::EndOwnership(bool takenByOther) {
    owned_ = false;
    offer_.reset();
    std::lock_guard<std::mutex> held(s_.lock);
    s_.takenByOther = takenByOther;
    Publish();
    s_.changed.notify_all();
}

void Serving::Finish(bool succeeded) {
    pending_.reset();
    std::lock_guard<std::mutex> held(s_.lock);
    s_.jobSucceeded = succeeded;
    s_.jobsDone = s_.jobNumber;
    s_.changed.notify_all();
}

void Serving::Handle(xcb_generic_event_t* e) {
    switch (e->response_type & 0x7F) {
        case 0: {  // an error of a request without reply: a requestor window gone
            const auto* error = reinterpret_cast<xcb_generic_error_t*>(e);
            transfers_.remove_if([&](const Transfer& t) { return t.requestor == error->resource_id; });
            break;
        }
        case XCB_PROPERTY_NOTIFY: {
            const auto* p = reinterpret_cast<xcb_property_notify_event_t*>(e);
            if (p->window == window_ && p->atom == atoms_.property && pending_) {
                xcb_set_selection_owner(c_, window_, atoms_.clipboard, p->time);
                Reply<xcb_get_selection_owner_reply_t> owner(
                    xcb_get_selection_owner_reply(c_, xcb_get_selection_owner(c_, atoms_.clipboard), nullptr));
                const bool taken = owner && owner->owner == window_;
                if (taken) {
                    offer_ = pending_;
                    owned_ = true;
                    ownedSince_ = p->time;
                    std::lock_guard<std::mutex> held(s_.lock);
                    ++s_.ownership;
                    s_.takenByOther = false;
                    Publish();
                }
                Finish(taken);
            } else if (p->state == XCB_PROPERTY_DELETE) {
                for (Transfer& t : transfers_)
                    if (t.requestor == p->window && t.property == p->atom) {
                        Continue(t);
                        break;
                    }
                transfers_.remove_if([](const Transfer& t) { return t.finished; });
            }
            break;
        }
        case XCB_SELECTION_REQUEST:
            Answer(*reinterpret_cast<xcb_selection_request_event_t*>(e));
            break;
        case XCB_SELECTION_CLEAR: {
            const auto* clear = reinterpret_cast<xcb_selection_clear_event_t*>(e);
            if (clear->owner == window_ && clear->selection == atoms_.clipboard && owned_) EndOwnership(true);
            break;
        }
        default: break;
    }
}

void Serving::Answer(const xcb_selection_request_event_t& r) {
    // Obsolete requestors give no property: the target names it then.
    const xcb_atom_t property = r.property != XCB_NONE ? r.property : r.target;
    bool answered = false;
    if (owned_ && offer_ && r.owner == window_ && r.selection == atoms_.clipboard) {
        if (r.target == atoms_.targets) {
            xcb_atom_t list[4] = {atoms_.targets, atoms_.timestamp};
            uint32_t n = 2;
            if (!offer_->png.empty()) list[n++] = atoms_.png;
            list[n++] = atoms_.bmp;
            xcb_change_property(c_, XCB_PROP_MODE_REPLACE, r.requestor, property, XCB_ATOM_ATOM, 32, n, list);
            answered = true;
        } else if (r.target == atoms_.timestamp) {
            xcb_change_property(c_, XCB_PROP_MODE_REPLACE, r.requestor, property, XCB_ATOM_INTEGER, 32, 1,
                                &ownedSince_);
            answered = true;
        } else if ((r.target == atoms_.png && !offer_->png.empty()) || (r.target == atoms_.bmp && !offer_->bmp.empty())) {
            const Bytes& data = r.target == atoms_.png ? offer_->png : offer_->bmp;
            if (data.size() <= chunk_) {
                xcb_change_property(c_, XCB_PROP_MODE_REPLACE, r.requestor, property, r.target, 8,
                                    static_cast<uint32_t>(data.size()), data.data());
            } else {
                // In increments: the requestor's property deletions are
                // watched before the INCR property announces the size.
                const uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
                xcb_change_window_attributes(c_, r.requestor, XCB_CW_EVENT_MASK, &mask);
                const uint32_t size = static_cast<uint32_t>(std::min<size_t>(data.size(), 0xFFFFFFFFu));
                xcb_change_property(c_, XCB_PROP_MODE_REPLACE, r.requestor, property, atoms_.incr, 32, 1, &size);
                transfers_.push_back(Transfer{r.requestor, property, r.target, offer_, &data, 0, false, Clock::now()});
                ++g_incrementalExports;
            }
            answered = true;
        }
    }
    xcb_selection_notify_event_t notify{};
    notify.response_type = XCB_SELECTION_NOTIFY;
    notify.time = r.time;
    notify.requestor = r.requestor;
    notify.selection = r.selection;
    notify.target = r.target;
    notify.property = answered ? property : XCB_NONE;
    xcb_send_event(c_, 0, r.requestor, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&notify));
}

void Serving::Continue(Transfer& t) {
    const size_t n = std::min<size_t>(chunk_, t.data->size() - t.sent);
    xcb_change_property(c_, XCB_PROP_MODE_REPLACE, t.requestor, t.property, t.target, 8, static_cast<uint32_t>(n),
                        t.data->data() + t.sent);
    t.sent += n;
    t.lastActivity = Clock::now();
    if (n == 0) {
        // The empty piece has been written: the transfer is complete.
        t.finished = true;
        const bool others = std::any_of(transfers_.begin(), transfers_.end(), [&](const Transfer& o) {
            return &o != &t && !o.finished && o.requestor == t.requestor;
        });
        if (!others) {
            const uint32_t none = XCB_EVENT_MASK_NO_EVENT;
            xcb_change_window_attributes(c_, t.requestor, XCB_CW_EVENT_MASK, &none);
        }
    }
}

void Serving::DropStaleTransfers() {
    const auto now = Clock::now();
    transfers_.remove_if([&](const Transfer& t) { return now - t.lastActivity > kIncrementalTimeout; });
}

// Hands a job to the serving thread (starting it on first use) and waits for
// its outcome.
bool RunJob(Server::Job job, std::shared_ptr<const Offer> offer, const std::string& display) {
    Server& s = TheServer();
    std::unique_lock<std::mutex> held(s.lock);
    if (!s.started) {
        if (job == Server::Job::Withdraw) return true;  // nothing was ever offered
        if (pipe2(s.wake, O_CLOEXEC | O_NONBLOCK) != 0) return false;
        try {
            // The state lives on the heap, reachable from the server, so that it
            // stays accounted for (not leaked) in a forked child that has no thread.
            s.serving = new Serving(s);
            Serving* serving = s.serving;
            std::thread([serving] { serving->Run(); }).detach();
        } catch (...) {
            delete s.serving;
            s.serving = nullptr;
            close(s.wake[0]);
            close(s.wake[1]);
            s.wake[0] = s.wake[1] = -1;
            return false;
        }
        s.started = true;
    }
    s.job = job;
    s.jobOffer = std::move(offer);
    s.jobDisplay = display;
    const uint64_t number = ++s.jobNumber;
    const char one = 1;
    if (write(s.wake[1], &one, 1) < 0) {
        // The pipe is full: the thread is awake already.
    }
    // The thread answers within its own bounds (kStepTimeout to take the
    // selection); this wait only guards against a thread that cannot run.
    const bool done = s.changed.wait_for(held, std::chrono::seconds(30), [&] { return s.jobsDone >= number; });
    return done && s.jobSucceeded;
}

std::string CurrentDisplay() {
    const char* name = std::getenv("DISPLAY");
    return name != nullptr ? name : "";
}

}  // namespace

// ---- the session of an importing or exporting caller ---------------------------------

std::unique_ptr<DesktopSession> DesktopSession::Open() {
    int screen = 0;
    xcb_connection_t* c = ConnectX(&screen);
    if (c == nullptr) return nullptr;
    std::unique_ptr<DesktopSession> session(new DesktopSession);
    session->c_ = c;
    session->screen_ = screen;
    return session;
}

DesktopSession::~DesktopSession() {
    if (c_ != nullptr) xcb_disconnect(c_);
}

bool DesktopSession::OwnedElsewhere() {
    Atoms a;
    if (!InternAtoms(c_, &a)) return false;
    Reply<xcb_get_selection_owner_reply_t> owner(
        xcb_get_selection_owner_reply(c_, xcb_get_selection_owner(c_, a.clipboard), nullptr));
    if (!owner || owner->owner == XCB_NONE) {
        SetImportFailure(ImportFailure::Empty);
        return false;
    }
    SetImportFailure(ImportFailure::None);
    Server* s = g_server.load();
    if (s == nullptr) return true;
    // The owner is this process's serving thread when its window carries our mark.
    Reply<xcb_get_property_reply_t> mark(xcb_get_property_reply(
        c_, xcb_get_property(c_, 0, owner->owner, a.marker, XCB_ATOM_STRING, 0, 64), nullptr));
    if (!mark) return true;
    const char* v = static_cast<const char*>(xcb_get_property_value(mark.get()));
    const std::string seen(v, v + xcb_get_property_value_length(mark.get()));
    return seen != s->marker;  // set once, before any thread exists
}

HGLOBAL DesktopSession::FetchImage() {
    HGLOBAL dib = Fetch();
    if (dib != nullptr) SetImportFailure(ImportFailure::None);
    return dib;
}

HGLOBAL DesktopSession::Fetch() {
    SetImportFailure(ImportFailure::Unreadable);
    xcb_screen_t* screen = ScreenOf(c_, screen_);
    Atoms a;
    if (screen == nullptr || !InternAtoms(c_, &a)) return nullptr;
    const xcb_window_t window = MakeWindow(c_, screen);
    // One deadline for the whole import, whatever the owner does: an owner
    // that sends one byte every few seconds in increments would otherwise
    // keep the caller waiting without end (each step has kStepTimeout).
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(ImportTimeoutMilliseconds());
    auto stepDeadline = [&] { return std::min(Clock::now() + kStepTimeout, deadline); };
    auto timedOut = [&] {
        SetImportFailure(ImportFailure::Timeout);
        return nullptr;
    };
    bool answered = false;  // the last convert had an answer (refusals included)

    // Asks for the selection as `target`; the property that holds the answer,
    // or XCB_NONE when the owner refuses or does not answer.
    auto convert = [&](xcb_atom_t target) -> xcb_atom_t {
        xcb_delete_property(c_, window, a.property);
        xcb_convert_selection(c_, window, a.clipboard, target, a.property, XCB_CURRENT_TIME);
        xcb_flush(c_);
        answered = false;
        xcb_generic_event_t* e = WaitForEvent(c_, stepDeadline(), [&](xcb_generic_event_t* ev) {
            if ((ev->response_type & 0x7F) != XCB_SELECTION_NOTIFY) return false;
            const auto* n = reinterpret_cast<xcb_selection_notify_event_t*>(ev);
            return n->requestor == window && n->selection == a.clipboard && n->target == target;
        });
        if (e == nullptr) return XCB_NONE;
        answered = true;
        const xcb_atom_t property = reinterpret_cast<xcb_selection_notify_event_t*>(e)->property;
        std::free(e);
        return property;
    };
    // Appends the property's whole value to out and deletes it; its type in *type.
    auto take = [&](Bytes* out, xcb_atom_t* type) -> bool {
        uint32_t offset = 0;  // in 32-bit units
        for (;;) {
            Reply<xcb_get_property_reply_t> r(xcb_get_property_reply(
                c_, xcb_get_property(c_, 0, window, a.property, XCB_GET_PROPERTY_TYPE_ANY, offset, 1 << 20), nullptr));
            if (!r) return false;
            *type = r->type;
            const int n = xcb_get_property_value_length(r.get());
            if (out->size() + static_cast<size_t>(n) > kMaxImportBytes) {
                SetImportFailure(ImportFailure::TooLarge);
                return false;
            }
            const uint8_t* v = static_cast<const uint8_t*>(xcb_get_property_value(r.get()));
            out->insert(out->end(), v, v + n);
            if (r->bytes_after == 0) break;
            if (n % 4 != 0 || n == 0) return false;
            offset += static_cast<uint32_t>(n / 4);
        }
        xcb_delete_property(c_, window, a.property);
        xcb_flush(c_);
        return true;
    };

    xcb_atom_t target = XCB_NONE;
    Bytes targets;
    xcb_atom_t type = XCB_NONE;
    const xcb_atom_t listed = convert(a.targets);
    if (!answered) return timedOut();
    if (listed != XCB_NONE && take(&targets, &type) && type == XCB_ATOM_ATOM) {
        const size_t n = targets.size() / 4;
        std::vector<xcb_atom_t> list(n);
        std::memcpy(list.data(), targets.data(), n * 4);
        if (std::find(list.begin(), list.end(), a.png) != list.end()) target = a.png;
        else if (std::find(list.begin(), list.end(), a.bmp) != list.end()) target = a.bmp;
    }
    if (target == XCB_NONE) {
        SetImportFailure(ImportFailure::NoImage);
        return nullptr;
    }

    // Read the value, and follow INCR: each deletion of the property asks for
    // the next piece, an empty piece ends the transfer.
    Bytes data;
    const xcb_atom_t value = convert(target);
    if (!answered) return timedOut();
    if (value == XCB_NONE) {
        SetImportFailure(ImportFailure::NoImage);  // listed, then refused
        return nullptr;
    }
    if (!take(&data, &type)) return nullptr;
    if (type == a.incr) {
        ++g_incrementalImports;
        data.clear();
        for (;;) {
            xcb_generic_event_t* e = WaitForEvent(c_, stepDeadline(), [&](xcb_generic_event_t* ev) {
                if ((ev->response_type & 0x7F) != XCB_PROPERTY_NOTIFY) return false;
                const auto* p = reinterpret_cast<xcb_property_notify_event_t*>(ev);
                return p->window == window && p->atom == a.property && p->state == XCB_PROPERTY_NEW_VALUE;
            });
            if (e == nullptr) return timedOut();
            std::free(e);
            const size_t before = data.size();
            if (!take(&data, &type)) return nullptr;
            if (data.size() == before) break;
            if (Clock::now() >= deadline) return timedOut();
        }
    } else if (type != target) {
        return nullptr;
    }
    ImportFailure why = ImportFailure::Unreadable;
    HGLOBAL dib = target == a.png ? DibOfPng(data, &why) : DibOfBmp(data, &why);
    if (dib == nullptr) SetImportFailure(why);
    return dib;
}

bool OfferDib(HGLOBAL dib) {
    auto offer = std::make_shared<Offer>();
    const uint8_t* bytes = static_cast<const uint8_t*>(LockBlock(dib));
    if (bytes == nullptr) return false;
    const bool encoded = OfferedForms(bytes, BlockSize(dib), &offer->png, &offer->bmp);
    UnlockBlock(dib);
    if (!encoded) return false;
    return RunJob(Server::Job::Offer, std::move(offer), CurrentDisplay());
}

void WithdrawOffer() {
    if (g_server.load() == nullptr) return;
    RunJob(Server::Job::Withdraw, nullptr, std::string());
}

int WaitUntilTaken() {
    Server* s = g_server.load();
    if (s == nullptr) return 1;
    std::unique_lock<std::mutex> held(s->lock);
    if (!s->owned) return 1;
    s->changed.wait(held, [&] { return !s->owned; });
    return s->takenByOther ? 0 : 2;
}

void SetImportFailure(ImportFailure failure) { g_importFailure.store(failure); }
ImportFailure LastImportFailure() { return g_importFailure.load(); }

long ImportTimeoutMilliseconds() {
    const char* text = std::getenv("ZEL_CLIPBOARD_TIMEOUT");
    if (text == nullptr) return kDefaultImportTimeoutMs;
    char* end = nullptr;
    const double seconds = std::strtod(text, &end);
    while (end != nullptr && (*end == ' ' || *end == '\t')) ++end;
    // A day at most; anything else that is not a positive number keeps the default.
    if (end == text || end == nullptr || *end != 0 || !(seconds > 0) || seconds > 86400) return kDefaultImportTimeoutMs;
    return std::max(1L, static_cast<long>(seconds * 1000));
}

int IncrementalImports() { return g_incrementalImports.load(); }
int IncrementalExports() { return g_incrementalExports.load(); }

}  // namespace posix
}  // namespace platform
}  // namespace zel
