// Window and screen capture: the rectangle rules as pure functions, the window
// stand-ins, no display (255), and real captures of an Xvfb screen filled with
// a known colour when Xvfb is installed.
#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <filesystem>

#include "tests/win/win_support.h"
#include "win/capture.h"
#include "zel.h"

#ifndef _WIN32
#include <X11/Xlib.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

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
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        pid_ = fork();
        ASSERT_GE(pid_, 0);
        if (pid_ == 0) {
            close(fds[0]);
            const int devnull = open("/dev/null", O_WRONLY);
            dup2(devnull, 1);
            dup2(devnull, 2);
            const std::string fd = std::to_string(fds[1]);
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "64x48x24", "-nolisten", "tcp",
                   "-noreset", static_cast<char*>(nullptr));
            _exit(127);
        }
        close(fds[1]);
        std::string number;
        char c;
        while (read(fds[0], &c, 1) == 1 && c != '\n') number += c;
        close(fds[0]);
        if (number.empty()) {
            waitpid(pid_, nullptr, 0);
            pid_ = -1;
            GTEST_SKIP() << "Xvfb is not available";
        }
        display_ = ":" + number;
        env_.reset(new ScopedEnv("DISPLAY", display_.c_str()));
        x_ = XOpenDisplay(display_.c_str());
        ASSERT_NE(x_, nullptr);
        const Window root = DefaultRootWindow(x_);
        XSetWindowBackground(x_, root, kColour);
        XClearWindow(x_, root);
        XSync(x_, False);
    }
    void TearDown() override {
        if (x_ != nullptr) XCloseDisplay(x_);
        env_.reset();
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
    }
    void ExpectColour(const BitmapRecord* b) {
        ASSERT_EQ(b->PixelType, PX_BGR);
        for (int y = 0; y < b->Height; ++y)
            for (int x = 0; x < b->Width; ++x) {
                const Rgb c = ColourAt(b, x, y);
                ASSERT_TRUE(c.r == 0x33 && c.g == 0x66 && c.b == 0xCC) << x << "," << y;
            }
    }

    pid_t pid_ = -1;
    std::string display_;
    std::unique_ptr<ScopedEnv> env_;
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
