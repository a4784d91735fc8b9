// The clipboard: its open and close rules across threads, export and import,
// the order of preference of the forms, metafile pictures.
#include <gtest/gtest.h>

#include <thread>

#include "tests/win/win_support.h"
#include "win/metafile.h"
#include "zel.h"

namespace {

using namespace wintest;
using namespace zel::platform;
using zeltest::Bitmap;

// Runs f on another thread and returns its result.
template <typename F>
auto Elsewhere(F f) -> decltype(f()) {
    decltype(f()) result{};
    std::thread t([&] { result = f(); });
    t.join();
    return result;
}

void Clear() {
    ASSERT_TRUE(ClipboardOpen());
    ClipboardEmpty();
    ASSERT_TRUE(ClipboardClose());
}

class Clipboard : public ::testing::Test {
protected:
    void SetUp() override { Clear(); }
    void TearDown() override { Clear(); }
};

TEST_F(Clipboard, OpenOnlyOnceAtATime) {
#ifdef _WIN32
    // Held for a window of this thread: Wine lets a second thread in when both
    // open the clipboard without a window (Windows does not).
    HWND owner = CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
    ASSERT_NE(owner, nullptr);
    ASSERT_TRUE(OpenClipboard(owner));
#else
    ASSERT_TRUE(ClipboardOpen());
#endif
    EXPECT_FALSE(Elsewhere([] { return ClipboardOpen(); }));
    EXPECT_FALSE(Elsewhere([] { return ClipboardClose(); }));
    BitmapRecord* out = nullptr;
    EXPECT_EQ(Elsewhere([&] { return zelImportFromClipboard(&out); }), ZEL_ERR_SYSTEM);
    Bitmap b = zeltest::RandomBitmap(PX_RGB, 3, 3, 1);
    EXPECT_EQ(Elsewhere([&] { return zelExportIntoClipboard(b.get()); }), ZEL_ERR_SYSTEM);
    EXPECT_TRUE(ClipboardClose());
    EXPECT_FALSE(ClipboardClose());
    EXPECT_TRUE(Elsewhere([] { return ClipboardOpen() && ClipboardClose(); }));
#ifdef _WIN32
    DestroyWindow(owner);
#endif
}

TEST_F(Clipboard, DataOnlyWhileOpen) {
    HGLOBAL dib = nullptr;
    Bitmap b = zeltest::RandomBitmap(PX_BGR, 2, 2, 1);
    ASSERT_EQ(zelConvertBitmapIntoDIB(b.get(), &dib), ZEL_OK);
    EXPECT_EQ(ClipboardSetData(kClipboardDib, dib), nullptr);  // not open: refused, still ours
    EXPECT_EQ(ClipboardGetData(kClipboardDib), nullptr);
    EXPECT_FALSE(ClipboardEmpty());
    FreeBlock(dib);
}

TEST_F(Clipboard, EmptyClipboardGives255) {
    BitmapRecord* out = reinterpret_cast<BitmapRecord*>(1);
    EXPECT_EQ(zelImportFromClipboard(&out), ZEL_ERR_SYSTEM);
    EXPECT_EQ(out, nullptr);
}

// Export puts the packed DIB itself on the clipboard; import reads the bitmap
// form made from it, so every type comes back as PX_BGR of the same colours.
TEST_F(Clipboard, ExportAndImportRoundTrip) {
    for (uint16_t type : zeltest::kAllPixelTypes) {
        SCOPED_TRACE(zeltest::PixelTypeName(type));
        Bitmap src = zeltest::RandomBitmap(type, 6, 4, 17, 1, type == PX_RGB);
        ASSERT_EQ(zelExportIntoClipboard(src.get()), ZEL_OK);
        Block expected;
        ASSERT_EQ(zelConvertBitmapIntoDIB(src.get(), expected.out()), ZEL_OK);
        ASSERT_TRUE(ClipboardOpen());
        EXPECT_TRUE(ClipboardHasFormat(kClipboardDib));
        EXPECT_TRUE(ClipboardHasFormat(kClipboardBitmap));
        HGLOBAL held = static_cast<HGLOBAL>(ClipboardGetData(kClipboardDib));
        ASSERT_NE(held, nullptr);
        std::vector<uint8_t> onClipboard(BlockSize(held));
        std::memcpy(onClipboard.data(), LockBlock(held), onClipboard.size());
        UnlockBlock(held);
        ASSERT_TRUE(ClipboardClose());
        const std::vector<uint8_t> want = expected.Bytes();
        ASSERT_GE(onClipboard.size(), want.size());
        EXPECT_EQ(0, std::memcmp(onClipboard.data(), want.data(), want.size()));

        BitmapRecord* raw = nullptr;
        ASSERT_EQ(zelImportFromClipboard(&raw), ZEL_OK);
        Bitmap back(raw);
        EXPECT_EQ(back->PixelType, PX_BGR);
        // The same colours as reading the packed DIB and flattening it to 24 bits.
        Object ddb;
        BitmapRecord* viaDib = nullptr;
        ASSERT_EQ(zelConvertDIBIntoBitmap(expected.get(), &viaDib), ZEL_OK);
        Bitmap direct(viaDib);
        ASSERT_EQ(zelConvertBitmapIntoDDB(direct.get(), ddb.bitmapOut()), ZEL_OK);
        BitmapRecord* flat = nullptr;
        ASSERT_EQ(zelConvertDDBIntoBitmap(ddb.bitmap(), &flat), ZEL_OK);
        Bitmap flattened(flat);
        EXPECT_TRUE(zeltest::SameImage(back.get(), flattened.get()));
    }
}

TEST_F(Clipboard, BitmapFormIsPreferredOverTheDib) {
    Bitmap red = zeltest::MakeBitmap(PX_RGB, 2, 2), blue = zeltest::MakeBitmap(PX_RGB, 2, 2);
    for (int i = 0; i < 4; ++i) {
        red->Data[3 * i] = 255;
        blue->Data[3 * i + 2] = 255;
    }
    HGLOBAL dib = nullptr;
    HBITMAP ddb = nullptr;
    ASSERT_EQ(zelConvertBitmapIntoDIB(red.get(), &dib), ZEL_OK);
    ASSERT_EQ(zelConvertBitmapIntoDDB(blue.get(), &ddb), ZEL_OK);
    ASSERT_TRUE(ClipboardOpen());
    ClipboardEmpty();
    ASSERT_NE(ClipboardSetData(kClipboardDib, dib), nullptr);
    ASSERT_NE(ClipboardSetData(kClipboardBitmap, ddb), nullptr);
    ASSERT_TRUE(ClipboardClose());
    BitmapRecord* raw = nullptr;
    ASSERT_EQ(zelImportFromClipboard(&raw), ZEL_OK);
    Bitmap back(raw);
    EXPECT_EQ(back->Data[0], 255);  // blue byte of a PX_BGR pixel
    EXPECT_EQ(back->Data[2], 0);
}

// A failed conversion leaves the clipboard's contents alone.
TEST_F(Clipboard, FailedExportLeavesTheClipboard) {
    Bitmap kept = zeltest::RandomBitmap(PX_BGR, 2, 2, 4);
    ASSERT_EQ(zelExportIntoClipboard(kept.get()), ZEL_OK);
    Bitmap sixteen = Random16(PX_RGB, 2, 2, 1, false);
    EXPECT_EQ(zelExportIntoClipboard(sixteen.get()), ZEL_ERR_UNUSABLE);
    Bitmap broken = zeltest::MakeBitmap(PX_RGB, 2, 2);
    broken->BytesPerPixel = 4;
    EXPECT_EQ(zelExportIntoClipboard(broken.get()), ZEL_ERR_UNUSABLE);
    zelTestFailAllocation(1);
    EXPECT_EQ(zelExportIntoClipboard(kept.get()), ZEL_ERR_MEMORY);
    zelTestFailAllocation(0);
    EXPECT_EQ(zelExportIntoClipboard(nullptr), ZEL_ERR_UNUSABLE);
    ASSERT_TRUE(ClipboardOpen());
    EXPECT_TRUE(ClipboardHasFormat(kClipboardDib));
    ASSERT_TRUE(ClipboardClose());
    BitmapRecord* raw = nullptr;
    ASSERT_EQ(zelImportFromClipboard(&raw), ZEL_OK);
    Bitmap back(raw);
    EXPECT_TRUE(SameColours(back.get(), kept.get()));
}

// Puts a metafile picture on the clipboard as the only format and imports it.
void ImportMetafilePicture(const MetafilePicture& picture, Bitmap* result) {
    HGLOBAL pict = AllocateBlock(sizeof(MetafilePicture));
    ASSERT_NE(pict, nullptr);
    *static_cast<MetafilePicture*>(LockBlock(pict)) = picture;
    UnlockBlock(pict);
    ASSERT_TRUE(ClipboardOpen());
    ClipboardEmpty();
    ASSERT_NE(ClipboardSetData(kClipboardMetafilePict, pict), nullptr);
    ASSERT_TRUE(ClipboardClose());
    BitmapRecord* raw = nullptr;
    ASSERT_EQ(zelImportFromClipboard(&raw), ZEL_OK);
    result->reset(raw);
}

TEST(MetafileSize, Rule) {
    struct Case {
        int32_t x, y, dpiX, dpiY, w, h;
    };
    const Case cases[] = {
        {0, 0, 96, 96, 256, 256},        {0, 500, 96, 96, 256, 256},   {500, 0, 96, 96, 256, 256},
        {2540, 2540, 96, 96, 96, 96},    {1000, 1000, 96, 120, 37, 47}, {-2540, 5080, 96, 96, -96, 192},
        {INT32_MAX, 2540, 96, 96, 81164736, 96},
    };
    for (const Case& c : cases) {
        const auto s = zel::win::MetafilePictureSize(c.x, c.y, c.dpiX, c.dpiY);
        EXPECT_EQ(s.width, c.w) << c.x << " x " << c.y;
        EXPECT_EQ(s.height, c.h) << c.x << " x " << c.y;
    }
}

#ifndef _WIN32
// A packed DIB on the clipboard that promises more than its block holds: the
// bitmap form cannot be made from it, and the import refuses it.
TEST_F(Clipboard, HostileDibOnTheClipboardIsRefused) {
    for (int32_t w : {1000, INT32_MAX}) {
        DibSpec s;
        s.width = w;
        s.height = 1000;
        s.bitCount = 32;
        s.clrUsed = w == INT32_MAX ? 0xFFFFFFFF : 0;
        s.rows.assign(64, 7);
        HGLOBAL dib = ToBlock(BuildDib(s));
        ASSERT_TRUE(ClipboardOpen());
        ClipboardEmpty();
        ASSERT_NE(ClipboardSetData(kClipboardDib, dib), nullptr);
        EXPECT_EQ(ClipboardGetData(kClipboardBitmap), nullptr);
        ASSERT_TRUE(ClipboardClose());
        BitmapRecord* raw = reinterpret_cast<BitmapRecord*>(1);
        EXPECT_EQ(zelImportFromClipboard(&raw), ZEL_ERR_UNUSABLE);
        EXPECT_EQ(raw, nullptr);
    }
}

// A metafile of this platform plays nothing; on Windows a real one is needed.
TEST_F(Clipboard, MetafilePictureRendersOnWhite) {
    struct Case {
        int32_t x, y, w, h;
    };
    for (const Case c : {Case{0, 0, 256, 256}, Case{2540, 1270, 96, 48}}) {
        Bitmap back;
        ImportMetafilePicture(MetafilePicture{8, c.x, c.y, nullptr}, &back);
        ASSERT_FALSE(HasFatalFailure());
        EXPECT_EQ(back->Width, c.w);
        EXPECT_EQ(back->Height, c.h);
        for (uint8_t v : zeltest::PixelBytes(back.get())) ASSERT_EQ(v, 255);
    }
}
#else
// A real metafile: a black square of 100 x 100 device units, rendered at the
// default 256 x 256 on white.
TEST_F(Clipboard, MetafilePictureRendersOnWhite) {
    HDC recorder = CreateMetaFileW(nullptr);
    ASSERT_NE(recorder, nullptr);
    SelectObject(recorder, GetStockObject(BLACK_BRUSH));
    Rectangle(recorder, 0, 0, 100, 100);
    HMETAFILE metafile = CloseMetaFile(recorder);
    ASSERT_NE(metafile, nullptr);
    Bitmap back;
    ImportMetafilePicture(MetafilePicture{MM_TEXT, 0, 0, metafile}, &back);
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(back->Width, 256);
    EXPECT_EQ(back->Height, 256);
    const Rgb inside = ColourAt(back.get(), 50, 50), outside = ColourAt(back.get(), 200, 200);
    EXPECT_TRUE(inside.r == 0 && inside.g == 0 && inside.b == 0);
    EXPECT_TRUE(outside.r == 255 && outside.g == 255 && outside.b == 255);
}
#endif

}  // namespace

// An empty bitmap goes onto the clipboard and comes back empty.
TEST_F(Clipboard, EmptyBitmapRoundTrip) {
    for (auto size : {std::pair<int32_t, int32_t>{0, 3}, {4, 0}}) {
        SCOPED_TRACE(testing::Message() << size.first << "x" << size.second);
        Bitmap src(zelAllockBitmap(PX_BGR, size.first, size.second, 4, nullptr));
        ASSERT_TRUE(src);
        ASSERT_EQ(zelExportIntoClipboard(src.get()), ZEL_OK);
        BitmapRecord* raw = nullptr;
        ASSERT_EQ(zelImportFromClipboard(&raw), ZEL_OK);
        Bitmap back(raw);
        EXPECT_EQ(back->Width, size.first);
        EXPECT_EQ(back->Height, size.second);
    }
}
