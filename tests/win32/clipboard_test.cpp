// SPDX-License-Identifier: MIT
// The Windows clipboard itself: export and import through it, the order in
// which the import takes the formats, metafile pictures, and a clipboard held
// open by another thread.
#include <gtest/gtest.h>

#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>

#include "win32_support.h"

namespace {

using namespace win32test;
using zeltest::Bitmap;

// Puts the given formats on the clipboard (which then owns the handles).
void Offer(std::initializer_list<std::pair<UINT, HANDLE>> formats) {
    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    for (const auto& f : formats) EXPECT_NE(SetClipboardData(f.first, f.second), nullptr) << "format " << f.first;
    CloseClipboard();
}

HGLOBAL UnicodeText(const wchar_t* text) {
    const size_t bytes = (wcslen(text) + 1) * sizeof(wchar_t);
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, bytes);
    std::memcpy(GlobalLock(block), text, bytes);
    GlobalUnlock(block);
    return block;
}

bool ClipboardHas(UINT format) {
    if (!OpenClipboard(nullptr)) return false;
    const bool has = IsClipboardFormatAvailable(format) != 0;
    CloseClipboard();
    return has;
}

Bitmap Import() {
    BitmapRecord* result = nullptr;
    EXPECT_EQ(zelImportFromClipboard(&result), ZEL_OK);
    return Bitmap(result);
}

TEST(Win32Clipboard, ExportThenImportGivesTheSamePixels) {
    struct Case {
        uint16_t type;
        int32_t width, height;
        bool bottomUp;
    };
    const Case cases[] = {{PX_RGB, 5, 3, false}, {PX_BGRA, 4, 4, true}, {PX_INDEXED, 7, 2, false},
                          {PX_GREY, 3, 5, true},  {PX_BINARY, 11, 3, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(zeltest::CaseName(c.type, c.width, c.height, 1, c.bottomUp));
        Bitmap src = zeltest::RandomBitmap(c.type, c.width, c.height, 5 + c.type, 1, c.bottomUp);
        UseStandardColorMap(src.get());
        const std::vector<uint8_t> before = zeltest::RawBytes(src.get());
        ASSERT_EQ(zelExportIntoClipboard(src.get()), ZEL_OK);
        EXPECT_TRUE(zeltest::RawBytes(src.get()) == before) << "the bitmap is not changed";
        EXPECT_TRUE(ClipboardHas(CF_DIB));
        Bitmap back = Import();
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(back->Width, c.width);
        EXPECT_EQ(back->Height, c.height);
        EXPECT_TRUE(SamePixels(DisplayedPixels(src.get()), DisplayedPixels(back.get()), c.width));
    }
}

TEST(Win32Clipboard, ABitmapOfferedBesideADibIsReadFirst) {
    Offer({{CF_DIB, SolidPackedDib(2, 2, MakeRgb(255, 0, 0))},
           {CF_BITMAP, SolidCompatibleBitmap(3, 4, MakeRgb(0, 0, 255))}});
    Bitmap b = Import();
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->Width, 3);
    EXPECT_EQ(b->Height, 4);
    EXPECT_TRUE(SamePixels(std::vector<Rgb>(12, MakeRgb(0, 0, 255)), DisplayedPixels(b.get()), 3));

    // The DIB alone is read as it is.
    Offer({{CF_DIB, SolidPackedDib(2, 2, MakeRgb(255, 0, 0))}});
    Bitmap d = Import();
    ASSERT_NE(d, nullptr);
    EXPECT_TRUE(SamePixels(std::vector<Rgb>(4, MakeRgb(255, 0, 0)), DisplayedPixels(d.get()), 2));
}

// A metafile that blackens the rectangle (10, 20)-(30, 40), as a metafile
// picture of the given extents.
HGLOBAL MetafilePicture(LONG xExt, LONG yExt) {
    HDC recorder = CreateMetaFileW(nullptr);
    PatBlt(recorder, 10, 20, 20, 20, BLACKNESS);
    HMETAFILE metafile = CloseMetaFile(recorder);
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, sizeof(METAFILEPICT));
    auto* picture = static_cast<METAFILEPICT*>(GlobalLock(block));
    picture->mm = MM_ANISOTROPIC;
    picture->xExt = xExt;
    picture->yExt = yExt;
    picture->hMF = metafile;
    GlobalUnlock(block);
    return block;
}

TEST(Win32Clipboard, AMetafilePictureIsPlayedOnWhite) {
    // Zero extents: 256 x 256, the window mapped one to one onto it.
    Offer({{CF_METAFILEPICT, MetafilePicture(0, 0)}});
    Bitmap b = Import();
    ASSERT_NE(b, nullptr);
    ASSERT_EQ(b->Width, 256);
    ASSERT_EQ(b->Height, 256);
    std::vector<Rgb> expected(256 * 256, MakeRgb(255, 255, 255));
    for (int y = 20; y < 40; ++y)
        for (int x = 10; x < 30; ++x) expected[y * 256 + x] = MakeRgb(0, 0, 0);
    EXPECT_TRUE(SamePixels(expected, DisplayedPixels(b.get()), 256));

    // Extents in hundredths of a millimetre: 2540 is one inch of the
    // display's logical pixels.
    HDC screen = GetDC(nullptr);
    const int dpiX = GetDeviceCaps(screen, LOGPIXELSX), dpiY = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    Offer({{CF_METAFILEPICT, MetafilePicture(2540, 1270)}});
    Bitmap sized = Import();
    ASSERT_NE(sized, nullptr);
    EXPECT_EQ(sized->Width, dpiX);
    EXPECT_EQ(sized->Height, 1270 * dpiY / 2540);
}

TEST(Win32Clipboard, NothingReadableGives255) {
    Offer({{CF_UNICODETEXT, UnicodeText(L"no picture")}});
    BitmapRecord* result = nullptr;
    EXPECT_EQ(zelImportFromClipboard(&result), ZEL_ERR_SYSTEM);
}

TEST(Win32Clipboard, ExportOfSixteenBitSamplesGives50AndLeavesTheClipboard) {
    Offer({{CF_UNICODETEXT, UnicodeText(L"kept")}});
    BitmapRecord* deep = zelAllockBitmapEx(PX_RGB, 4, 3, 4, 16);
    ASSERT_NE(deep, nullptr);
    Bitmap owned(deep);
    EXPECT_EQ(zelExportIntoClipboard(deep), ZEL_ERR_UNUSABLE);
    EXPECT_TRUE(ClipboardHas(CF_UNICODETEXT));
    EXPECT_FALSE(ClipboardHas(CF_DIB));
}

// While another thread holds the clipboard open, both directions give 255;
// once it has closed it, they work again. The holder opens it for a window of
// its own, as another program would (Wine lets a second thread in when both
// open it without a window).
TEST(Win32Clipboard, AnotherThreadHoldingItOpenGives255) {
    std::mutex m;
    std::condition_variable cv;
    bool opened = false, release = false, openedOk = false;
    std::thread holder([&] {
        HWND owner = CreateWindowExW(0, L"STATIC", L"holder", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                     GetModuleHandleW(nullptr), nullptr);
        const bool ok = owner != nullptr && OpenClipboard(owner) != 0;
        {
            std::lock_guard<std::mutex> lock(m);
            opened = true;
            openedOk = ok;
        }
        cv.notify_all();
        std::unique_lock<std::mutex> lock(m);
        cv.wait(lock, [&] { return release; });
        if (ok) CloseClipboard();
        if (owner != nullptr) DestroyWindow(owner);
    });
    {
        std::unique_lock<std::mutex> lock(m);
        cv.wait(lock, [&] { return opened; });
    }
    Bitmap b = zeltest::RandomBitmap(PX_RGB, 3, 3, 9);
    BitmapRecord* result = nullptr;
    if (openedOk) {
        EXPECT_EQ(zelImportFromClipboard(&result), ZEL_ERR_SYSTEM);
        EXPECT_EQ(zelExportIntoClipboard(b.get()), ZEL_ERR_SYSTEM);
    }
    {
        std::lock_guard<std::mutex> lock(m);
        release = true;
    }
    cv.notify_all();
    holder.join();
    ASSERT_TRUE(openedOk) << "the holding thread could not open the clipboard";
    EXPECT_EQ(zelExportIntoClipboard(b.get()), ZEL_OK);
    Bitmap back = Import();
    ASSERT_NE(back, nullptr);
    EXPECT_TRUE(SamePixels(DisplayedPixels(b.get()), DisplayedPixels(back.get()), 3));
}

}  // namespace
