// SPDX-License-Identifier: MIT
// Window and screen capture: the rectangle rules as pure functions, the window
// stand-ins, no display (255), and real captures of an Xvfb screen filled with
// a known colour when Xvfb is installed.
#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <thread>

#include "support/xvfb.h"
#include "tests/win/win_support.h"
#include "win/capture.h"
#include "zel.h"

#ifndef _WIN32
#include <X11/Xlib.h>
#include <unistd.h>

#include "platform/posix/x11.h"
#include "zel_platform.h"
#endif

namespace {

using namespace wintest;
using zel::win::Rect;
using zeltest::Bitmap;

bool Same(const Rect& a, const Rect& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

TEST(CaptureRect, AreaEmptinessAndClamp) {
    EXPECT_TRUE(Same(zel::win::AreaRect({10, 20, 30, 40}), Rect{10, 20, 40, 60}));
    EXPECT_TRUE(Same(zel::win::AreaRect({INT32_MAX - 5, 0, 100, INT32_MIN}), Rect{INT32_MAX - 5, 0, INT32_MAX, INT32_MIN}));
    struct Empty {
        Rect r;
        bool empty;
    };
    for (const Empty e : {Empty{{0, 0, 1, 1}, false}, Empty{{0, 0, 0, 5}, true}, Empty{{0, 0, 5, 0}, true},
                          Empty{{5, 5, 4, 9}, true}, Empty{{-5, -5, 5, 5}, false}})
        EXPECT_EQ(zel::win::RectIsEmpty(e.r), e.empty);
    struct Clamp {
        Rect in, out;
    };
    const Clamp cases[] = {
        {{-5, -5, 5, 5}, {0, 0, 5, 5}},             // the top-left corner of the screen
        {{630, 470, 700, 500}, {630, 470, 640, 480}},  // past the bottom-right corner
        {{-10, -10, 700, 500}, {0, 0, 640, 480}},    // larger than the screen
        {{700, 10, 800, 20}, {700, 10, 640, 20}},    // off the screen: empty after the clamp
    };
    for (const Clamp& c : cases) EXPECT_TRUE(Same(zel::win::ClampToScreen(c.in, 640, 480), c.out));
    EXPECT_TRUE(zel::win::RectIsEmpty(zel::win::ClampToScreen({700, 10, 800, 20}, 640, 480)));
}

#ifndef _WIN32

TEST(CaptureRect, WindowAndAreaRules) {
    HWND w = zelCreateWindowStandIn(100, 50, 300, 250, 108, 80);
    ASSERT_NE(w, nullptr);
    const WorkRegion area{10, 20, 30, 40};
    Rect r;
    ASSERT_TRUE(zel::win::ChooseCaptureRect(w, &area, &r));
    EXPECT_TRUE(Same(r, Rect{118, 100, 148, 140}));  // client coordinates onto the screen
    ASSERT_TRUE(zel::win::ChooseCaptureRect(w, nullptr, &r));
    EXPECT_TRUE(Same(r, Rect{100, 50, 300, 250}));  // the whole window with its frame
    ASSERT_TRUE(zel::win::ChooseCaptureRect(nullptr, &area, &r));
    EXPECT_TRUE(Same(r, Rect{10, 20, 40, 60}));  // screen coordinates
    zelDestroyWindowStandIn(w);
    EXPECT_FALSE(zel::win::ChooseCaptureRect(w, &area, &r));  // no longer a window
    EXPECT_FALSE(zel::win::ChooseCaptureRect(w, nullptr, &r));
}

// Sets an environment variable for a scope.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : name_(name) {
        const char* old = std::getenv(name);
        had_ = old != nullptr;
        if (had_) old_ = old;
        if (value) setenv(name, value, 1);
        else unsetenv(name);
    }
    ~ScopedEnv() {
        if (had_) setenv(name_, old_.c_str(), 1);
        else unsetenv(name_);
    }

private:
    const char* name_;
    bool had_;
    std::string old_;
};

TEST(Capture, NoDisplayGives255) {
    ScopedEnv env("DISPLAY", nullptr);
    BitmapRecord* out = reinterpret_cast<BitmapRecord*>(1);
    EXPECT_EQ(zelImportFromHWND(nullptr, nullptr, &out), ZEL_ERR_SYSTEM);
    EXPECT_EQ(out, nullptr);
    const WorkRegion area{0, 0, 10, 10};
    EXPECT_EQ(zelImportFromHWND(nullptr, &area, &out), ZEL_ERR_SYSTEM);
    EXPECT_EQ(zelImportFromHWND(nullptr, &area, nullptr), ZEL_ERR_UNUSABLE);
}

// An Xvfb server of 64 x 48 pixels for the tests of this suite, its root
// window painted in one colour. Skipped when Xvfb is not installed.
class XvfbCapture : public ::testing::Test {
protected:
    static constexpr int kWidth = 64, kHeight = 48;
    static constexpr unsigned long kColour = 0x3366CC;  // red 0x33, green 0x66, blue 0xCC

    void SetUp() override {
        server_.reset(new zeltest::XvfbServer("64x48x24"));
        if (server_->Name().empty()) GTEST_SKIP() << "Xvfb is not available";
        display_ = server_->Name();
        x_ = XOpenDisplay(display_.c_str());
        ASSERT_NE(x_, nullptr);
        const Window root = DefaultRootWindow(x_);
        XSetWindowBackground(x_, root, kColour);
        XClearWindow(x_, root);
        XSync(x_, False);
    }
    void TearDown() override {
        if (x_ != nullptr) XCloseDisplay(x_);
        server_.reset();
    }
    void ExpectColour(const BitmapRecord* b) {
        ASSERT_EQ(b->PixelType, PX_BGR);
        for (int y = 0; y < b->Height; ++y)
            for (int x = 0; x < b->Width; ++x) {
                const Rgb c = ColourAt(b, x, y);
                ASSERT_TRUE(c.r == 0x33 && c.g == 0x66 && c.b == 0xCC) << x << "," << y;
            }
    }

    std::unique_ptr<zeltest::XvfbServer> server_;
    std::string display_;
    Display* x_ = nullptr;
};

TEST_F(XvfbCapture, WholeScreen) {
    BitmapRecord* raw = nullptr;
    ASSERT_EQ(zelImportFromHWND(nullptr, nullptr, &raw), ZEL_OK);
    Bitmap b(raw);
    EXPECT_EQ(b->Width, kWidth);
    EXPECT_EQ(b->Height, kHeight);
    ExpectColour(b.get());
}

TEST_F(XvfbCapture, AreasAreClampedToTheScreen) {
    struct Case {
        WorkRegion area;
        int32_t w, h;
    };
    for (const Case c : {Case{{-5, -5, 10, 10}, 5, 5}, Case{{20, 10, 7, 3}, 7, 3}, Case{{60, 40, 10, 10}, 4, 8}}) {
        BitmapRecord* raw = nullptr;
        ASSERT_EQ(zelImportFromHWND(nullptr, &c.area, &raw), ZEL_OK);
        Bitmap b(raw);
        EXPECT_EQ(b->Width, c.w);
        EXPECT_EQ(b->Height, c.h);
        ExpectColour(b.get());
    }
    // Empty, or entirely off the screen: nothing to capture.
    for (const WorkRegion off : {WorkRegion{10, 10, 0, 5}, WorkRegion{100, 10, 5, 5}, WorkRegion{-20, -20, 10, 10}}) {
        BitmapRecord* raw = reinterpret_cast<BitmapRecord*>(1);
        EXPECT_EQ(zelImportFromHWND(nullptr, &off, &raw), ZEL_ERR_SYSTEM);
        EXPECT_EQ(raw, nullptr);
    }
}

TEST_F(XvfbCapture, WindowsOfTheScreen) {
    // A real X window, found by its id, drawn in another colour.
    const Window root = DefaultRootWindow(x_);
    const Window win = XCreateSimpleWindow(x_, root, 8, 6, 20, 10, 0, 0, 0x00FF00);
    XMapWindow(x_, win);
    XSync(x_, False);
    for (int i = 0; i < 50; ++i) {  // until the server has mapped and painted it
        XWindowAttributes a;
        XGetWindowAttributes(x_, win, &a);
        if (a.map_state == IsViewable) break;
        usleep(20000);
    }
    XClearWindow(x_, win);
    XSync(x_, False);
    HWND w = zelWindowFromX11(win);
    ASSERT_NE(w, nullptr);
    BitmapRecord* raw = nullptr;
    ASSERT_EQ(zelImportFromHWND(w, nullptr, &raw), ZEL_OK);
    Bitmap b(raw);
    EXPECT_EQ(b->Width, 20);
    EXPECT_EQ(b->Height, 10);
    const Rgb c = ColourAt(b.get(), 19, 9);
    EXPECT_TRUE(c.r == 0 && c.g == 255 && c.b == 0);
    const WorkRegion area{-10, -6, 12, 8};  // client coordinates: 2 x 2 pixels of root, then the window
    ASSERT_EQ(zelImportFromHWND(w, &area, &raw), ZEL_OK);
    Bitmap part(raw);
    EXPECT_EQ(part->Width, 10);  // clamped at the screen's left edge (8 - 10 < 0)
    EXPECT_EQ(part->Height, 8);
    const Rgb outside = ColourAt(part.get(), 0, 0), inside = ColourAt(part.get(), 9, 7);
    EXPECT_TRUE(outside.r == 0x33 && outside.b == 0xCC);
    EXPECT_TRUE(inside.g == 255 && inside.r == 0);
    zelDestroyWindowStandIn(w);
    EXPECT_EQ(zelWindowFromX11(0x7FFFFFF), nullptr);  // no such window
}

// Looking up a window that does not exist is an error the X server reports;
// it must come back to the caller as "no window" whatever other lookups run
// at the same time. The seam stops the first lookup once it has its
// connection, lets a second lookup start and stop at the same point, lets the
// first one finish and only then the second one send its request: an error
// handling that depends on the order of lookups fails here every time. Run in
// a child process, since a wrong handling ends the process.
namespace race {
std::mutex lock;
std::condition_variable changed;
int stage = 0;
int calls = 0;
std::thread second;
HWND secondResult = reinterpret_cast<HWND>(1);

void Wait(std::unique_lock<std::mutex>& held, int reached) {
    changed.wait(held, [&] { return stage >= reached; });
}

void Pause() {
    std::unique_lock<std::mutex> held(lock);
    if (++calls == 1) {
        second = std::thread([] { secondResult = zelWindowFromX11(0x7FFFFFF); });
        Wait(held, 1);  // the second lookup is at the same point
    } else {
        stage = 1;
        changed.notify_all();
        Wait(held, 2);  // the first lookup has finished
    }
}
}  // namespace race

TEST_F(XvfbCapture, OverlappingLookupsOfMissingWindows) {
    EXPECT_EXIT(
        {
            zel::platform::posix::g_windowRequestPause = race::Pause;
            const HWND first = zelWindowFromX11(0x7FFFFFE);
            {
                std::lock_guard<std::mutex> held(race::lock);
                race::stage = 2;
                race::changed.notify_all();
            }
            race::second.join();
            zel::platform::posix::g_windowRequestPause = nullptr;
            std::exit(first == nullptr && race::secondResult == nullptr && race::calls == 2 ? 0 : 3);
        },
        ::testing::ExitedWithCode(0), "");
}

// Many threads looking up missing and real windows at once: every lookup of a
// missing window gives null, every real one its stand-in.
TEST_F(XvfbCapture, ManyThreadsLookUpWindows) {
    const Window win = XCreateSimpleWindow(x_, DefaultRootWindow(x_), 4, 3, 9, 7, 0, 0, 0);
    XSync(x_, False);
    EXPECT_EXIT(
        {
            std::atomic<int> wrong{0};
            std::vector<std::thread> threads;
            for (int t = 0; t < 16; ++t)
                threads.emplace_back([&, t] {
                    for (int i = 0; i < 25; ++i) {
                        const bool real = (i + t) % 3 == 0;
                        HWND w = zelWindowFromX11(real ? win : 0x7FFFF00 + static_cast<unsigned long>(i));
                        if ((w != nullptr) != real) ++wrong;
                        zelDestroyWindowStandIn(w);
                    }
                });
            for (std::thread& t : threads) t.join();
            std::exit(wrong == 0 ? 0 : 3);
        },
        ::testing::ExitedWithCode(0), "");
}

// Screens of every visual class: the root window filled with 3366cc as the
// screen's colour map holds it (exactly on PseudoColor, the nearest grey or
// fixed colour elsewhere) is captured as the colour the server reports for
// that pixel.
TEST(XvfbVisuals, CaptureReadsThroughTheVisual) {
    struct Case {
        const char* screen;
        int visualClass;  // Xvfb's -cc
        bool exact;       // 3366cc itself is in the colour map
    };
    const Case cases[] = {{"64x48x8", StaticGray, false},  {"64x48x8", GrayScale, false},
                          {"64x48x8", StaticColor, false}, {"64x48x8", PseudoColor, true},
                          {"64x48x24", DirectColor, true}, {"64x48x16", TrueColor, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.screen) + " class " + std::to_string(c.visualClass));
        zeltest::XvfbServer server(c.screen, {"-cc", std::to_string(c.visualClass)});
        if (server.Name().empty()) GTEST_SKIP() << "Xvfb is not available";
        Display* x = XOpenDisplay(server.Name().c_str());
        ASSERT_NE(x, nullptr);
        Visual* visual = DefaultVisual(x, DefaultScreen(x));
        if (visual->c_class != c.visualClass) {
            XCloseDisplay(x);
            ADD_FAILURE() << "Xvfb gave visual class " << visual->c_class;
            continue;
        }
        XColor colour{};
        colour.red = 0x3333;
        colour.green = 0x6666;
        colour.blue = 0xCCCC;
        const Colormap map = DefaultColormap(x, DefaultScreen(x));
        ASSERT_TRUE(XAllocColor(x, map, &colour));
        XQueryColor(x, map, &colour);
        XSetWindowBackground(x, DefaultRootWindow(x), colour.pixel);
        XClearWindow(x, DefaultRootWindow(x));
        XSync(x, False);
        BitmapRecord* raw = nullptr;
        const WorkRegion area{3, 2, 5, 4};
        ASSERT_EQ(zelImportFromHWND(nullptr, &area, &raw), ZEL_OK);
        Bitmap b(raw);
        if (c.visualClass == TrueColor) {  // 5-6-5: the masks, each scaled to 0 .. 255
            colour.red = 0x31 << 8;
            colour.green = 0x65 << 8;
            colour.blue = 0xCD << 8;
        }
        if (c.exact) {
            EXPECT_EQ(colour.red >> 8, 0x33);
            EXPECT_EQ(colour.green >> 8, 0x66);
            EXPECT_EQ(colour.blue >> 8, 0xCC);
        }
        for (int y = 0; y < 4; ++y)
            for (int xx = 0; xx < 5; ++xx) {
                const Rgb p = ColourAt(b.get(), xx, y);
                ASSERT_TRUE(p.r == colour.red >> 8 && p.g == colour.green >> 8 && p.b == colour.blue >> 8)
                    << int(p.r) << "," << int(p.g) << "," << int(p.b);
            }
        XCloseDisplay(x);
    }
}

// The pixel decoding on its own: the layouts and visuals Xvfb does not offer.
TEST(XPixels, LayoutsAndVisuals) {
    using zel::platform::posix::DecodeZPixmap;
    using zel::platform::posix::XColourModel;
    using zel::platform::posix::XImageLayout;
    XColourModel grey;
    grey.visualClass = XCB_VISUAL_CLASS_STATIC_GRAY;
    for (int i = 0; i < 16; ++i) grey.map.push_back({uint8_t(i * 17), uint8_t(i * 17), uint8_t(i * 17)});
    XColourModel mono;
    mono.visualClass = XCB_VISUAL_CLASS_STATIC_GRAY;
    mono.map = {{0, 0, 0}, {255, 255, 255}};
    XColourModel rgb565;
    rgb565.redMask = 0xF800;
    rgb565.greenMask = 0x07E0;
    rgb565.blueMask = 0x001F;
    XColourModel direct;  // 2 bits per channel through a colour map
    direct.visualClass = XCB_VISUAL_CLASS_DIRECT_COLOR;
    direct.redMask = 0x30;
    direct.greenMask = 0x0C;
    direct.blueMask = 0x03;
    for (int i = 0; i < 4; ++i) direct.map.push_back({uint8_t(10 + i), uint8_t(20 + i), uint8_t(30 + i)});
    struct Case {
        const char* what;
        XImageLayout layout;
        const XColourModel* model;
        int32_t width;
        std::vector<uint8_t> data;       // one row, padded
        std::vector<uint8_t> bgr;        // blue, green, red of each pixel
    };
    const Case cases[] = {
        {"1-bit, most significant bit first", {1, 32, true, false}, &mono, 3, {0xA0, 0, 0, 0}, {255, 255, 255, 0, 0, 0, 255, 255, 255}},
        {"1-bit, least significant bit first", {1, 8, true, true}, &mono, 3, {0x05}, {255, 255, 255, 0, 0, 0, 255, 255, 255}},
        {"4-bit, high nibble first", {4, 8, false, false}, &grey, 3, {0x1F, 0x20}, {17, 17, 17, 255, 255, 255, 34, 34, 34}},
        {"4-bit, low nibble first", {4, 8, true, true}, &grey, 3, {0x1F, 0x20}, {255, 255, 255, 17, 17, 17, 0, 0, 0}},
        {"16-bit 5-6-5, big-endian", {16, 32, false, false}, &rgb565, 1, {0xF8, 0x1F, 0, 0}, {255, 0, 255}},
        {"16-bit 5-6-5, little-endian", {16, 16, true, true}, &rgb565, 1, {0xE0, 0x07}, {0, 255, 0}},
        {"24-bit packed", {24, 32, true, true}, &rgb565, 1, {0x1F, 0x00, 0x00, 0}, {255, 0, 0}},
        {"DirectColor", {8, 8, true, true}, &direct, 2, {0x1B, 0x00}, {33, 22, 11, 30, 20, 10}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> out(static_cast<size_t>(c.width) * 4, 0xEE);
        ASSERT_TRUE(DecodeZPixmap(c.data.data(), c.data.size(), c.width, 1, c.layout, *c.model, out.data()));
        for (int32_t i = 0; i < c.width; ++i) {
            EXPECT_EQ(out[4 * i], c.bgr[3 * i]) << i;
            EXPECT_EQ(out[4 * i + 1], c.bgr[3 * i + 1]) << i;
            EXPECT_EQ(out[4 * i + 2], c.bgr[3 * i + 2]) << i;
            EXPECT_EQ(out[4 * i + 3], 0) << i;
        }
    }
    // What cannot be read: a pixel beyond the colour map, an unknown class, a
    // pixel size X does not use, rows shorter than the padding asks for.
    std::vector<uint8_t> out(16);
    const uint8_t beyond[] = {0x40};
    EXPECT_FALSE(DecodeZPixmap(beyond, 1, 1, 1, {8, 8, true, true}, grey, out.data()));
    XColourModel unknown = grey;
    unknown.visualClass = 7;
    const uint8_t zero[4] = {};
    EXPECT_FALSE(DecodeZPixmap(zero, 4, 1, 1, {8, 8, true, true}, unknown, out.data()));
    EXPECT_FALSE(DecodeZPixmap(zero, 4, 1, 1, {12, 32, true, true}, rgb565, out.data()));
    EXPECT_FALSE(DecodeZPixmap(zero, 3, 1, 1, {8, 32, true, true}, grey, out.data()));
}

// The tool's capture command: its area and window options.
TEST_F(XvfbCapture, ToolCaptures) {
    const std::string out = (std::filesystem::temp_directory_path() /
                             ("zel-capture-" + std::to_string(getpid()) + ".png")).string();
    const Window win = XCreateSimpleWindow(x_, DefaultRootWindow(x_), 30, 20, 6, 4, 0, 0, 0xFF0000);
    XMapWindow(x_, win);
    XSync(x_, False);
    for (int i = 0; i < 50; ++i) {  // until the server has mapped it
        XWindowAttributes a;
        XGetWindowAttributes(x_, win, &a);
        if (a.map_state == IsViewable) break;
        usleep(20000);
    }
    struct Case {
        std::string options;
        int32_t w, h;
        bool red;
    };
    const Case cases[] = {{"--area -2,-2,8,6", 6, 4, false},
                          {"--window " + std::to_string(win), 6, 4, true},
                          {"", kWidth, kHeight, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.options);
        XClearWindow(x_, win);
        XSync(x_, False);
        const std::string cmd = std::string("\"") + ZEL_TOOL_PATH + "\" capture " + c.options + " \"" + out + "\"";
        ASSERT_EQ(std::system(cmd.c_str()), 0);
        BitmapRecord* raw = nullptr;
        ASSERT_EQ(zelLoadBitmap(out.c_str(), &raw, nullptr, nullptr), ZEL_OK);
        Bitmap b(raw);
        EXPECT_EQ(b->Width, c.w);
        EXPECT_EQ(b->Height, c.h);
        const Rgb p = ColourAt(b.get(), 0, 0);
        if (c.red) {
            EXPECT_TRUE(p.r == 255 && p.g == 0 && p.b == 0);
        } else {
            EXPECT_TRUE(p.r == 0x33 && p.g == 0x66 && p.b == 0xCC);
        }
    }
    std::filesystem::remove(out);
    EXPECT_NE(std::system((std::string("\"") + ZEL_TOOL_PATH + "\" capture --area 1,2,3 x.png 2>/dev/null").c_str()), 0);
}

#else

// The real screen of the Windows build (under Wine, the virtual desktop): the
// sizes of what the capture rules select.
TEST(Capture, ScreenAreasOnWindows) {
    HDC display = CreateDCW(L"DISPLAY", nullptr, nullptr, nullptr);
    ASSERT_NE(display, nullptr);
    const int w = GetDeviceCaps(display, HORZRES), h = GetDeviceCaps(display, VERTRES);
    DeleteDC(display);
    BitmapRecord* raw = nullptr;
    ASSERT_EQ(zelImportFromHWND(nullptr, nullptr, &raw), ZEL_OK);
    Bitmap whole(raw);
    EXPECT_EQ(whole->Width, w);
    EXPECT_EQ(whole->Height, h);
    const WorkRegion corner{-5, -5, 10, 10};
    ASSERT_EQ(zelImportFromHWND(nullptr, &corner, &raw), ZEL_OK);
    Bitmap part(raw);
    EXPECT_EQ(part->Width, 5);
    EXPECT_EQ(part->Height, 5);
    const WorkRegion off{w + 10, 0, 5, 5};
    EXPECT_EQ(zelImportFromHWND(nullptr, &off, &raw), ZEL_ERR_SYSTEM);
    RECT desktop;
    ASSERT_TRUE(GetWindowRect(GetDesktopWindow(), &desktop));
    ASSERT_EQ(zelImportFromHWND(GetDesktopWindow(), nullptr, &raw), ZEL_OK);
    Bitmap window(raw);
    EXPECT_EQ(window->Width, std::min<int>(desktop.right, w) - std::max<int>(desktop.left, 0));
}

#endif

}  // namespace
