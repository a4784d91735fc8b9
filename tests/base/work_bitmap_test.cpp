// SPDX-License-Identifier: MIT
// The zof functions: allocation of uninitialised records, extended data,
// release, clipping, copies, resizing, bit access and temporary names.
#include <sys/stat.h>
#ifndef _WIN32
#include <unistd.h>
#endif

#include <cstring>
#include <string>

#include "base_test_util.h"
#include "reference/base_resize.h"

using zeltest::Bitmap;

namespace {

WorkBitmap Garbage() {
    WorkBitmap w;
    std::memset(&w, 0xA5, sizeof w);
    return w;
}

TEST(ZofAllock, SetsEveryFieldOfAnUninitialisedRecord) {
    struct Case {
        uint16_t type, align, bits;
        int32_t width;
        int32_t bytesPerLine;
        uint16_t bytesPerPixel, components, bitsOut;
        int16_t colorCount;
        bool map;
    } cases[] = {
        {PX_BINARY, 4, 0, 9, 4, 0, 1, 1, 2, true},   {PX_GREY, 4, 0, 9, 12, 1, 1, 8, 256, true},
        {PX_INDEXED, 1, 8, 9, 9, 1, 1, 8, 256, true}, {PX_BGR, 4, 0, 9, 28, 3, 3, 8, 0, false},
        {PX_ARGB, 0, 8, 9, 36, 4, 4, 8, 0, false},    {PX_RGB, 2, 16, 9, 54, 6, 3, 16, 0, false},
        {PX_GREY, 4, 16, 9, 20, 2, 1, 16, 256, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(zeltest::PixelTypeName(c.type));
        WorkBitmap w = Garbage();
        ASSERT_NE(zofAllockEx(&w, c.type, c.align, c.width, 3, c.bits), 0);
        EXPECT_EQ(w.Width, c.width);
        EXPECT_EQ(w.Height, 3);
        EXPECT_EQ(w.BytesPerLine, c.bytesPerLine);
        EXPECT_EQ(w.PixelType, c.type);
        EXPECT_EQ(w.BytesPerPixel, c.bytesPerPixel);
        EXPECT_EQ(w.ComponentsPerPixel, c.components);
        EXPECT_EQ(w.BitsPerComponent, c.bitsOut);
        EXPECT_EQ(w.RowAlignment, c.align == 0 ? 1 : c.align);
        EXPECT_EQ(w.Origin, 0);
        EXPECT_EQ(w.BaseWord1, 0u);
        EXPECT_EQ(w.BaseWord2, 0u);
        EXPECT_EQ(w.ColorCount, c.colorCount);
        EXPECT_EQ(w.TransparentColorIndex, -1);
        EXPECT_EQ(w.ColorMap != nullptr, c.map);
        EXPECT_EQ(w.Attached1, nullptr);
        EXPECT_EQ(w.Attached2, nullptr);
        EXPECT_EQ(w.Attached3, nullptr);
        const uint8_t zeros[8] = {0};
        EXPECT_EQ(std::memcmp(w.Zero72, zeros, 8), 0);
        EXPECT_EQ(std::memcmp(w.Padding36, zeros, 4), 0);
        for (int i = 0; i < w.BytesPerLine * 3; ++i) ASSERT_EQ(w.Data[i], 0);
        zofFree(&w);
        EXPECT_EQ(w.Data, nullptr);
        EXPECT_EQ(w.ColorMap, nullptr);
    }
    WorkBitmap w = Garbage();
    EXPECT_NE(zofAllock(&w, PX_RGB, 4, 5, 2), 0);
    EXPECT_EQ(w.BytesPerLine, 16);
    EXPECT_EQ(w.BitsPerComponent, 8);
    zofFree(&w);
}

TEST(ZofAllock, FailureLeavesNoPixelsAndLeaksNothing) {
    struct Case {
        uint16_t type;
        int32_t width, height;
        uint16_t bits;
    } refused[] = {{PX_RGB, -1, 2, 8}, {PX_RGB, 2, -1, 8}, {3, 2, 2, 8}, {PX_RGB, 2, 2, 4}, {PX_RGBA, INT32_MAX, 1, 8}};
    for (const Case& c : refused) {
        WorkBitmap w = Garbage();
        zelTestFailAllocation(0);
        EXPECT_EQ(zofAllockEx(&w, c.type, 1, c.width, c.height, c.bits), 0);
        EXPECT_EQ(w.Data, nullptr);
        EXPECT_EQ(w.ColorMap, nullptr);
        EXPECT_EQ(zelTestAllocationCount(), 0);
    }
    for (uint16_t type : {PX_GREY, PX_RGBA})
        basetest::WalkAllocationFailures([&] {
            WorkBitmap w = Garbage();
            const int32_t ok = zofAllock(&w, type, 4, 6, 6);
            if (!ok) {
                EXPECT_EQ(w.Data, nullptr);
                EXPECT_EQ(w.ColorMap, nullptr);
            }
            zofFree(&w);
            return ok != 0;
        });
}

// A source with origin, base words and three attached blocks.
WorkBitmap DecoratedSource(Bitmap& owner) {
    owner = zeltest::RandomBitmap(PX_BGR, 6, 4, 5, 4, true);
    owner->BaseWord1 = 11;
    owner->BaseWord2 = 22;
    const char data[] = "payload";
    for (int slot = 1; slot <= 3; ++slot) EXPECT_EQ(zelAttachData(owner.get(), slot, data, sizeof data - slot), 0);
    WorkBitmap s;
    std::memset(&s, 0, sizeof s);
    s.Width = owner->Width;
    s.Height = owner->Height;
    s.BytesPerLine = owner->BytesPerLine;
    s.PixelType = owner->PixelType;
    s.BytesPerPixel = owner->BytesPerPixel;
    s.BitsPerComponent = owner->BitsPerComponent;
    s.ComponentsPerPixel = owner->ComponentsPerPixel;
    s.RowAlignment = owner->RowAlignment;
    s.Origin = owner->Origin;
    s.BaseWord1 = owner->BaseWord1;
    s.BaseWord2 = owner->BaseWord2;
    s.ColorCount = 0;
    s.TransparentColorIndex = -1;
    s.Data = owner->Data;
    s.Attached1 = owner->Attached1;
    s.Attached2 = owner->Attached2;
    s.Attached3 = owner->Attached3;
    return s;
}

void ExpectCarried(const WorkBitmap& d, const WorkBitmap& s) {
    EXPECT_EQ(d.Origin, s.Origin);
    EXPECT_EQ(d.BaseWord1, s.BaseWord1);
    EXPECT_EQ(d.BaseWord2, s.BaseWord2);
    const void* sa[] = {s.Attached1, s.Attached2, s.Attached3};
    const void* da[] = {d.Attached1, d.Attached2, d.Attached3};
    for (int i = 0; i < 3; ++i) {
        ASSERT_NE(da[i], nullptr);
        EXPECT_NE(da[i], sa[i]);
        ASSERT_EQ(zelAttachedDataSize(da[i]), zelAttachedDataSize(sa[i]));
        EXPECT_EQ(std::memcmp(da[i], sa[i], zelAttachedDataSize(sa[i]) + 8), 0);
    }
}

TEST(ZofCopyExtendedData, DeepCopiesAttachedDataAndCarriesOriginAndBaseWords) {
    Bitmap owner;
    const WorkBitmap s = DecoratedSource(owner);
    WorkBitmap d;
    ASSERT_NE(zofAllock(&d, s.PixelType, s.RowAlignment, s.Width, s.Height), 0);
    zofCopyExtendedData(&d, &s);
    ExpectCarried(d, s);
    // A second call replaces (and releases) the destination's own blocks.
    zofCopyExtendedData(&d, &s);
    ExpectCarried(d, s);
    zofFree(&d);
    EXPECT_EQ(d.Attached1, nullptr);
    EXPECT_EQ(d.Attached2, nullptr);
    EXPECT_EQ(d.Attached3, nullptr);
    // Out of memory: all or nothing.
    ASSERT_NE(zofAllock(&d, s.PixelType, s.RowAlignment, s.Width, s.Height), 0);
    zelTestFailAllocation(2);
    zofCopyExtendedData(&d, &s);
    zelTestFailAllocation(0);
    EXPECT_EQ(d.Attached1, nullptr);
    EXPECT_EQ(d.Attached2, nullptr);
    EXPECT_EQ(d.Attached3, nullptr);
    zofFree(&d);
}

TEST(ZofGetClippingRect, WholeBitmapIntersectionsAndEmptyRegions) {
    WorkBitmap w;
    std::memset(&w, 0, sizeof w);
    w.Width = 10;
    w.Height = 6;
    struct Case {
        bool null;
        WorkRegion in;
        uint16_t code;
        WorkRegion out;
    } cases[] = {
        {true, {}, 0, {0, 0, 10, 6}},
        {false, {2, 1, 3, 4}, 0, {2, 1, 3, 4}},
        {false, {-3, -2, 5, 4}, 0, {0, 0, 2, 2}},
        {false, {8, 4, 10, 10}, 0, {8, 4, 2, 2}},
        {false, {0, 0, 10, 6}, 0, {0, 0, 10, 6}},
        {false, {10, 0, 2, 2}, 16, {0, 0, 0, 0}},
        {false, {0, -5, 3, 5}, 16, {0, 0, 0, 0}},
        {false, {1, 1, 0, 3}, 16, {0, 0, 0, 0}},
        {false, {1, 1, 3, -3}, 16, {0, 0, 0, 0}},
        {false, {INT32_MAX, 0, INT32_MAX, 2}, 16, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        WorkRegion r{9, 9, 9, 9};
        EXPECT_EQ(zofGetClippingRect(&w, c.null ? nullptr : &c.in, &r), c.code);
        EXPECT_EQ(r.Left, c.out.Left);
        EXPECT_EQ(r.Top, c.out.Top);
        EXPECT_EQ(r.Width, c.out.Width);
        EXPECT_EQ(r.Height, c.out.Height);
    }
}

TEST(ZofBits, MostSignificantBitIsTheLeftmostPixel) {
    uint8_t row[2] = {0, 0xFF};
    zofCleanAndSetBitAtBuffer(row, 0, 1);
    zofCleanAndSetBitAtBuffer(row, 6, 5);  // any nonzero value sets
    zofCleanAndSetBitAtBuffer(row, 9, 0);
    EXPECT_EQ(row[0], 0x82);
    EXPECT_EQ(row[1], 0xBF);
    EXPECT_EQ(zofGetBitAtBuffer(row, 0), 1);
    EXPECT_EQ(zofGetBitAtBuffer(row, 1), 0);
    EXPECT_EQ(zofGetBitAtBuffer(row, 6), 1);
    EXPECT_EQ(zofGetBitAtBuffer(row, 8), 1);
    EXPECT_EQ(zofGetBitAtBuffer(row, 9), 0);
}

TEST(ZofBits, NullRowAndNegativeColumnTouchNothing) {
    EXPECT_EQ(zofGetBitAtBuffer(nullptr, 0), 0);
    EXPECT_EQ(zofGetBitAtBuffer(nullptr, 12345), 0);
    zofCleanAndSetBitAtBuffer(nullptr, 3, 1);
    // A negative column would reach the bytes before the row.
    uint8_t bytes[3] = {0xFF, 0xFF, 0xFF};
    EXPECT_EQ(zofGetBitAtBuffer(bytes + 1, -1), 0);
    zofCleanAndSetBitAtBuffer(bytes + 1, -1, 0);
    EXPECT_EQ(bytes[0], 0xFF);
}

WorkBitmap View(BitmapRecord* b) {
    WorkBitmap w;
    std::memset(&w, 0, sizeof w);
    w.Width = b->Width;
    w.Height = b->Height;
    w.BytesPerLine = b->BytesPerLine;
    w.PixelType = b->PixelType;
    w.BytesPerPixel = b->BytesPerPixel;
    w.BitsPerComponent = b->BitsPerComponent;
    w.ComponentsPerPixel = b->ComponentsPerPixel;
    w.RowAlignment = b->RowAlignment;
    w.Origin = b->Origin;
    w.ColorCount = static_cast<int16_t>(b->ColorCount);
    w.TransparentColorIndex = b->TransparentColorIndex;
    w.ColorMap = b->ColorMap;
    w.Data = b->Data;
    w.Attached1 = b->Attached1;
    w.Attached2 = b->Attached2;
    w.Attached3 = b->Attached3;
    return w;
}

int PixelByte(const WorkBitmap& w, int x, int y, int k) {
    const uint8_t* row = w.Data + static_cast<size_t>(y) * w.BytesPerLine;
    if (w.PixelType == PX_BINARY) return zofGetBitAtBuffer(row, x);
    return row[x * w.BytesPerPixel + k];
}

TEST(ZofCopy, CopiesARegionOfEveryType) {
    for (uint16_t type : zeltest::kAllPixelTypes) {
        SCOPED_TRACE(zeltest::PixelTypeName(type));
        Bitmap b = zeltest::RandomBitmap(type, 13, 7, 3, 4, true);
        b->TransparentColorIndex = 5;
        const WorkBitmap s = View(b.get());
        const WorkRegion region{3, 2, 9, 4};
        WorkBitmap d = Garbage();
        ASSERT_EQ(zofCopy(&s, &d, &region), 0);
        EXPECT_EQ(d.Width, 9);
        EXPECT_EQ(d.Height, 4);
        EXPECT_EQ(d.PixelType, type);
        EXPECT_EQ(d.RowAlignment, 4);
        EXPECT_EQ(d.Origin, s.Origin);
        EXPECT_EQ(d.ColorCount, s.ColorCount);
        EXPECT_EQ(d.TransparentColorIndex, 5);
        if (s.ColorMap != nullptr) { EXPECT_EQ(std::memcmp(d.ColorMap, s.ColorMap, ZEL_COLORMAP_BYTES), 0); }
        const int bytes = type == PX_BINARY ? 1 : s.BytesPerPixel;
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 9; ++x)
                for (int k = 0; k < bytes; ++k)
                    ASSERT_EQ(PixelByte(d, x, y, k), PixelByte(s, x + 3, y + 2, k)) << x << "," << y;
        zofFree(&d);
        // Null region: the whole bitmap.
        ASSERT_EQ(zofCopy(&s, &d, nullptr), 0);
        EXPECT_EQ(d.Width, 13);
        EXPECT_EQ(d.Height, 7);
        EXPECT_EQ(PixelByte(d, 12, 6, 0), PixelByte(s, 12, 6, 0));
        zofFree(&d);
    }
}

TEST(ZofCopy, ExtendedDataEmptyRegionsInPlaceAndMemory) {
    Bitmap owner;
    const WorkBitmap s = DecoratedSource(owner);
    WorkBitmap d = Garbage();
    ASSERT_EQ(zofCopy(&s, &d, nullptr), 0);
    ExpectCarried(d, s);
    zofFree(&d);
    const WorkRegion outside{20, 0, 3, 3};
    EXPECT_EQ(zofCopy(&s, &d, &outside), ZELBASE_ERR_PARAMETER);
    // No destination, or the source itself: nothing to do.
    const auto before = zeltest::RawBytes(owner.get());
    EXPECT_EQ(zofCopy(&s, nullptr, nullptr), 0);
    WorkBitmap same = s;
    EXPECT_EQ(zofCopy(&same, &same, nullptr), 0);
    EXPECT_EQ(same.Data, s.Data);
    EXPECT_EQ(zeltest::RawBytes(owner.get()), before);
    basetest::WalkAllocationFailures([&] {
        WorkBitmap c = Garbage();
        const uint16_t code = zofCopy(&s, &c, nullptr);
        if (code != 0) {
            EXPECT_EQ(code, ZELBASE_ERR_MEMORY);
            EXPECT_EQ(c.Data, nullptr);
        }
        zofFree(&c);
        return code == 0;
    });
}

// zofResize on a small fixture with known values.
TEST(ZofResize, AreaAverageDownAndBilinearUp) {
    Bitmap b(zelAllockBitmap(PX_GREY, 4, 2, 1, nullptr));
    const uint8_t pixels[] = {0, 100, 200, 255, 40, 60, 80, 101};
    std::memcpy(b->Data, pixels, sizeof pixels);
    const WorkBitmap s = View(b.get());
    WorkBitmap d = Garbage();
    zofResize(&s, &d, 2, 1, 0);
    ASSERT_NE(d.Data, nullptr);
    EXPECT_EQ(d.Data[0], 50);   // (0 + 100 + 40 + 60) / 4
    EXPECT_EQ(d.Data[1], 159);  // (200 + 255 + 80 + 101) / 4 = 159
    zofFree(&d);
    // 4 -> 3 columns: the middle output pixel covers 1/3 of pixel 1, 1/3 of 2... of 4/3 source pixels.
    zofResize(&s, &d, 3, 2, 0);
    ASSERT_NE(d.Data, nullptr);
    // Pixel 0 covers [0, 4/3): 3/4 * 0 + 1/4 * 100 = 25; pixel 1 covers [4/3, 8/3):
    // (2/3 * 100 + 2/3 * 200) * 3/4 = 150; pixel 2: 1/4 * 200 + 3/4 * 255 = 241.25.
    EXPECT_EQ(d.Data[0], 25);
    EXPECT_EQ(d.Data[1], 150);
    EXPECT_EQ(d.Data[2], 241);
    zofFree(&d);
    // Upscale 4 -> 8 horizontally: centres at (i + 0.5) / 2 - 0.5.
    zofResize(&s, &d, 8, 2, 0);
    ASSERT_NE(d.Data, nullptr);
    const uint8_t up[] = {0, 25, 75, 125, 175, 214, 241, 255};
    for (int i = 0; i < 8; ++i) EXPECT_EQ(d.Data[i], up[i]) << i;
    zofFree(&d);
}

TEST(ZofResize, SameSizeIsExactForEveryTypeAndKeepsProperties) {
    for (uint16_t type : zeltest::kAllPixelTypes) {
        SCOPED_TRACE(zeltest::PixelTypeName(type));
        Bitmap b = zeltest::RandomBitmap(type, 11, 5, 8, 4, true);
        const char tag[] = "x";
        ASSERT_EQ(zelAttachData(b.get(), 3, tag, 1), 0);
        const WorkBitmap s = View(b.get());
        WorkBitmap d = Garbage();
        zofResize(&s, &d, 11, 5, 0);
        ASSERT_NE(d.Data, nullptr);
        EXPECT_EQ(d.PixelType, type);
        EXPECT_EQ(d.Origin, ZEL_ORIGIN_BOTTOM_UP);
        EXPECT_EQ(d.ColorCount, s.ColorCount);
        ASSERT_NE(d.Attached3, nullptr);
        EXPECT_NE(d.Attached3, s.Attached3);
        if (s.ColorMap) { EXPECT_EQ(std::memcmp(d.ColorMap, s.ColorMap, ZEL_COLORMAP_BYTES), 0); }
        const int bytes = type == PX_BINARY ? 1 : s.BytesPerPixel;
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 11; ++x)
                for (int k = 0; k < bytes; ++k) ASSERT_EQ(PixelByte(d, x, y, k), PixelByte(s, x, y, k));
        zofFree(&d);
    }
}

TEST(ZofResize, MatchesTheLiteralResamplingOnEveryByteType) {
    struct Size {
        int32_t w, h;
    } targets[] = {{5, 4}, {80, 50}, {37, 7}, {1, 1}, {36, 24}, {2, 60}};
    for (uint16_t type : {PX_GREY, PX_RGB, PX_BGR, PX_RGBA, PX_ABGR, PX_BGRA, PX_ARGB})
        for (const Size& t : targets) {
            SCOPED_TRACE(std::string(zeltest::PixelTypeName(type)) + " to " + std::to_string(t.w) + "x" +
                         std::to_string(t.h));
            Bitmap b = zeltest::RandomBitmap(type, 37, 23, 40 + t.w, 4, true);
            const WorkBitmap s = View(b.get());
            WorkBitmap d = Garbage();
            zofResize(&s, &d, t.w, t.h, 0);
            ASSERT_NE(d.Data, nullptr);
            const auto want = baseref::Resample(zeltest::PixelBytes(b.get()), 37, 23, s.BytesPerPixel, t.w, t.h);
            for (int y = 0; y < t.h; ++y)
                ASSERT_EQ(std::memcmp(d.Data + static_cast<size_t>(y) * d.BytesPerLine,
                                      want.data() + static_cast<size_t>(y) * t.w * s.BytesPerPixel,
                                      static_cast<size_t>(t.w) * s.BytesPerPixel),
                          0)
                    << "row " << y;
            zofFree(&d);
        }
}

TEST(ZofResize, IndexedAndBinaryTakeTheNearestPixel) {
    for (uint16_t type : {PX_INDEXED, PX_BINARY}) {
        Bitmap b = zeltest::RandomBitmap(type, 9, 6, 21);
        const WorkBitmap s = View(b.get());
        WorkBitmap d = Garbage();
        zofResize(&s, &d, 4, 13, 0);
        ASSERT_NE(d.Data, nullptr);
        for (int y = 0; y < 13; ++y)
            for (int x = 0; x < 4; ++x)
                ASSERT_EQ(PixelByte(d, x, y, 0), PixelByte(s, (2 * x + 1) * 9 / 8, (2 * y + 1) * 6 / 26, 0));
        zofFree(&d);
    }
}

TEST(ZofResize, SixteenBitSamplesAverage) {
    Bitmap b(zelAllockBitmapEx(PX_GREY, 2, 1, 1, 16));
    const uint16_t v[2] = {1000, 60001};
    std::memcpy(b->Data, v, 4);
    const WorkBitmap s = View(b.get());
    WorkBitmap d = Garbage();
    zofResize(&s, &d, 1, 1, 0);
    ASSERT_NE(d.Data, nullptr);
    uint16_t out;
    std::memcpy(&out, d.Data, 2);
    EXPECT_EQ(out, 30501);  // 30500.5 rounded up
    EXPECT_EQ(d.BitsPerComponent, 16);
    zofFree(&d);
}

TEST(ZofResize, FailuresLeaveNoPixels) {
    Bitmap owner;
    const WorkBitmap s = DecoratedSource(owner);
    Bitmap empty(zelAllockBitmap(PX_RGB, 0, 3, 1, nullptr));
    const WorkBitmap e = View(empty.get());
    struct Case {
        const WorkBitmap* source;
        int32_t w, h, mode;
    } cases[] = {{&s, 0, 3, 0}, {&s, 3, -1, 0}, {&s, 3, 3, 1}, {&e, 3, 3, 0}, {nullptr, 3, 3, 0}};
    for (const Case& c : cases) {
        WorkBitmap d = Garbage();
        zofResize(c.source, &d, c.w, c.h, c.mode);
        EXPECT_EQ(d.Data, nullptr);
        EXPECT_EQ(d.ColorMap, nullptr);
        EXPECT_EQ(d.Attached1, nullptr);
    }
    basetest::WalkAllocationFailures([&] {
        WorkBitmap d = Garbage();
        zofResize(&s, &d, 3, 9, 0);
        const bool ok = d.Data != nullptr;
        if (!ok) { EXPECT_EQ(d.Attached1, nullptr); }
        zofFree(&d);
        return ok;
    });
}

std::string Narrow(const ZELWCHAR* w) {
    std::string s;
    for (; *w; ++w) s.push_back(static_cast<char>(*w));
    return s;
}

TEST(ZofGetTemporaryFilenameW, CreatesDistinctFilesInTheTemporaryDirectory) {
    ZELWCHAR a[512], b[512];
    ASSERT_EQ(zofGetTemporaryFilenameW(a, 512), 0);
    ASSERT_EQ(zofGetTemporaryFilenameW(b, 512), 0);
    const std::string na = Narrow(a), nb = Narrow(b);
    EXPECT_NE(na, nb);
    struct stat st;
    EXPECT_EQ(stat(na.c_str(), &st), 0) << "the name is reserved by an existing file";
#ifndef _WIN32
    const char* dir = std::getenv("TMPDIR");
    const std::string prefix = (dir && *dir) ? dir : "/tmp";
    EXPECT_EQ(na.compare(0, prefix.size(), prefix), 0) << na;
#endif
    std::remove(na.c_str());
    std::remove(nb.c_str());
    // Too small a buffer: refused, and the reserved file removed again.
    ZELWCHAR small[4];
    EXPECT_EQ(zofGetTemporaryFilenameW(small, 4), ZELBASE_ERR_PARAMETER);
    EXPECT_EQ(zofGetTemporaryFilenameW(nullptr, 512), ZELBASE_ERR_PARAMETER);
}

#ifndef _WIN32
TEST(ZofGetTemporaryFilenameW, HonoursTmpdirAndReportsAnUnusableOne) {
    const char* old = std::getenv("TMPDIR");
    const std::string saved = old ? old : "";
    const std::string dir = ::testing::TempDir() + "zel_tmpdir_test_" + std::to_string(static_cast<long>(getpid()));
    mkdir(dir.c_str(), 0700);
    setenv("TMPDIR", (dir + "/").c_str(), 1);
    ZELWCHAR name[512];
    ASSERT_EQ(zofGetTemporaryFilenameW(name, 512), 0);
    const std::string n = Narrow(name);
    EXPECT_EQ(n.compare(0, dir.size() + 1, dir + "/"), 0) << n;
    EXPECT_EQ(n.find("//"), std::string::npos);
    std::remove(n.c_str());
    setenv("TMPDIR", (dir + "/missing/deeper").c_str(), 1);
    EXPECT_EQ(zofGetTemporaryFilenameW(name, 512), ZELBASE_ERR_FILE_OPEN);
    if (old) setenv("TMPDIR", saved.c_str(), 1);
    else unsetenv("TMPDIR");
    rmdir(dir.c_str());
}
#endif

}  // namespace
