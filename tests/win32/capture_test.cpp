// SPDX-License-Identifier: MIT
// Screen capture through BitBlt: a window whose client area is painted one
// known colour is captured by client area, by window rectangle and by screen
// area; areas reaching off the screen are clamped to it.
#include <gtest/gtest.h>

#include "win32_support.h"

namespace {

using namespace win32test;
using zeltest::Bitmap;

const Rgb kPaint = MakeRgb(0x12, 0x9A, 0xE4);
constexpr int kLeft = 200, kTop = 150, kWidth = 64, kHeight = 48;

LRESULT CALLBACK PaintProc(HWND hwnd, UINT message, WPARAM w, LPARAM l) {
    if (message == WM_PAINT) {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd, &ps);
        HBRUSH brush = CreateSolidBrush(kPaint);
        RECT client;
        GetClientRect(hwnd, &client);
        FillRect(dc, &client, brush);
        DeleteObject(brush);
        EndPaint(hwnd, &ps);
        return 0;
    }
    return DefWindowProcW(hwnd, message, w, l);
}

void PumpMessages(int milliseconds) {
    const DWORD end = GetTickCount() + static_cast<DWORD>(milliseconds);
    do {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
        Sleep(10);
    } while (GetTickCount() < end);
}

// A borderless top-most window at a known place, painted kPaint.
class PaintedWindow : public ::testing::Test {
protected:
    void SetUp() override {
        WNDCLASSW wc{};
        wc.lpfnWndProc = PaintProc;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = L"zelCaptureTest";
        RegisterClassW(&wc);
        window_ = CreateWindowExW(WS_EX_TOPMOST, L"zelCaptureTest", L"capture", WS_POPUP | WS_VISIBLE, kLeft, kTop,
                                  kWidth, kHeight, nullptr, nullptr, wc.hInstance, nullptr);
        ASSERT_NE(window_, nullptr);
        UpdateWindow(window_);
        // The window reaches the screen when the display server has shown
        // it: wait (up to 10 s on a busy machine) until the screen has the
        // paint at both corners of the client area.
        HDC screen = GetDC(nullptr);
        for (int i = 0; i < 100; ++i) {
            PumpMessages(100);
            GdiFlush();
            if (GetPixel(screen, kLeft, kTop) == kPaint &&
                GetPixel(screen, kLeft + kWidth - 1, kTop + kHeight - 1) == kPaint)
                break;
        }
        ReleaseDC(nullptr, screen);
    }
    void TearDown() override {
        if (window_ != nullptr) DestroyWindow(window_);
        PumpMessages(50);
    }
    HWND window_ = nullptr;
};

Bitmap Capture(HWND window, const WorkRegion* area, uint16_t expectedCode = ZEL_OK) {
    BitmapRecord* result = nullptr;
    EXPECT_EQ(zelImportFromHWND(window, area, &result), expectedCode);
    return Bitmap(expectedCode == ZEL_OK ? result : nullptr);
}

TEST_F(PaintedWindow, ClientAreaWindowRectangleAndScreenAreaShowThePaint) {
    struct Case {
        const char* name;
        bool withWindow;
        WorkRegion area;
        bool withArea;
        int32_t width, height;
    };
    const Case cases[] = {
        {"the whole client area", true, {0, 0, kWidth, kHeight}, true, kWidth, kHeight},
        {"a piece of the client area", true, {8, 4, 10, 6}, true, 10, 6},
        {"the window rectangle", true, {0, 0, 0, 0}, false, kWidth, kHeight},
        {"the same place as a screen area", false, {kLeft + 2, kTop + 3, 20, 9}, true, 20, 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bitmap b = Capture(c.withWindow ? window_ : nullptr, c.withArea ? &c.area : nullptr);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->Width, c.width);
        EXPECT_EQ(b->Height, c.height);
        EXPECT_TRUE(SamePixels(std::vector<Rgb>(static_cast<size_t>(c.width) * c.height, kPaint),
                               DisplayedPixels(b.get()), c.width));
    }
}

TEST_F(PaintedWindow, CaptureSeesWhereThePaintEnds) {
    // Two columns left of the window and its first two columns.
    const WorkRegion area = {kLeft - 2, kTop, 4, 1};
    HDC screen = GetDC(nullptr);
    const Rgb outside = GetPixel(screen, kLeft - 1, kTop);
    ReleaseDC(nullptr, screen);
    ASSERT_NE(outside, kPaint) << "the desktop next to the window has the window's colour";
    Bitmap b = Capture(nullptr, &area);
    ASSERT_NE(b, nullptr);
    EXPECT_TRUE(SamePixels({outside, outside, kPaint, kPaint}, DisplayedPixels(b.get()), 4));
}

TEST(Win32Capture, AreasAreClampedToThePrimaryScreen) {
    HDC screen = GetDC(nullptr);
    const int width = GetDeviceCaps(screen, HORZRES), height = GetDeviceCaps(screen, VERTRES);
    ReleaseDC(nullptr, screen);
    struct Case {
        const char* name;
        WorkRegion area;
        bool withArea;
        int32_t width, height;
        uint16_t code;
    };
    const Case cases[] = {
        {"over the top-left corner", {-5, -5, 10, 10}, true, 5, 5, ZEL_OK},
        {"over the bottom-right corner", {width - 3, height - 2, 10, 10}, true, 3, 2, ZEL_OK},
        {"the whole screen", {0, 0, 0, 0}, false, width, height, ZEL_OK},
        {"an empty area", {10, 10, 0, 5}, true, 0, 0, ZEL_ERR_SYSTEM},
        {"a negative size", {10, 10, -4, 5}, true, 0, 0, ZEL_ERR_SYSTEM},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bitmap b = Capture(nullptr, c.withArea ? &c.area : nullptr, c.code);
        if (c.code != ZEL_OK) continue;
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->Width, c.width);
        EXPECT_EQ(b->Height, c.height);
    }
}

}  // namespace
