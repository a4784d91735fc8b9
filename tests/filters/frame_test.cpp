// SPDX-License-Identifier: MIT
// The filter frame and its row cache: edge replication when rows are loaded,
// rotation of the cache, the result bitmap's properties, in place and
// destination hand-over, failure codes and the state after a failure.
#include <cstring>
#include <functional>
#include <vector>

#include "common/parallel.h"
#include "common/records.h"
#include "support/threads.h"
#include "filters/filter_frame.h"
#include "filters/row_cache.h"
#include "filters/rank.h"
#include "filters/smoothing.h"
#include "support/bitmaps.h"

namespace {

using zeltest::Bitmap;

WorkBitmap ViewOf(const BitmapRecord* b) {
    WorkBitmap w;
    zel::ToWorkBitmap(&w, b);
    return w;
}

// The bytes a cache buffer must hold for source row `row`: n/2 copies of the
// clamped row's first pixel, the row, n/2 copies of its last pixel.
std::vector<uint8_t> ExpectedBuffer(const BitmapRecord* b, int row, int n) {
    row = row < 0 ? 0 : (row >= b->Height ? b->Height - 1 : row);
    const uint8_t* first = zeltest::PixelAt(b, 0, row);
    const uint8_t* last = zeltest::PixelAt(b, b->Width - 1, row);
    std::vector<uint8_t> out;
    for (int i = 0; i < n / 2; ++i) out.insert(out.end(), first, first + b->BytesPerPixel);
    out.insert(out.end(), first, first + static_cast<size_t>(b->Width) * b->BytesPerPixel);
    for (int i = 0; i < n / 2; ++i) out.insert(out.end(), last, last + b->BytesPerPixel);
    return out;
}

TEST(RowCache, LoaderReplicatesEdgePixelsAndClampsRows) {
    for (uint16_t type : {PX_GREY, PX_RGB, PX_ARGB}) {
        for (int width : {1, 2, 5}) {
            Bitmap b = zeltest::RandomBitmap(type, width, 3, 7u + width, 4);
            ASSERT_TRUE(b);
            const WorkBitmap S = ViewOf(b.get());
            for (int n : {1, 2, 3, 4, 7, 25}) {
                for (int row : {-30, -1, 0, 1, 2, 3, 40}) {
                    size_t bytes = 0;
                    ASSERT_TRUE(zel::RowBufferBytes(width, b->BytesPerPixel, n, &bytes));
                    std::vector<uint8_t> buffer(bytes + 1, 0xA5);
                    zel::LoadCacheRow(buffer.data(), &S, row, n);
                    EXPECT_EQ(buffer.back(), 0xA5) << "wrote past the buffer";
                    buffer.pop_back();
                    EXPECT_EQ(buffer, ExpectedBuffer(b.get(), row, n))
                        << zeltest::PixelTypeName(type) << " width " << width << " n " << n << " row " << row;
                }
            }
        }
    }
}

TEST(RowCache, SlotsFollowTheWindowAndLeavingIsTheRowThatLeft) {
    // One column; row y holds the value 10 y, so every buffer names its row.
    for (int n : {1, 2, 3, 4, 5}) {
        Bitmap b = zeltest::MakeBitmap(PX_GREY, 1, 6);
        for (int y = 0; y < 6; ++y) *zeltest::PixelAt(b.get(), 0, y) = static_cast<uint8_t>(10 * y);
        const WorkBitmap S = ViewOf(b.get());
        zel::RowCache cache;
        ASSERT_TRUE(cache.Allocate(&S, n));
        const int h = n / 2;
        auto clamp = [](int y) { return 10 * (y < 0 ? 0 : (y > 5 ? 5 : y)); };
        cache.Prime(&S, 0);
        for (int y = 0; y < 6; ++y) {
            cache.Advance(&S, y);
            for (int r = 0; r < n; ++r)
                EXPECT_EQ(cache.Slots()[r][h], clamp(y - h + r)) << "n " << n << " y " << y << " slot " << r;
            if (y == 0)
                EXPECT_EQ(cache.Leaving(), nullptr);
            else
                EXPECT_EQ(cache.Leaving()[h], clamp(y - 1 - h)) << "n " << n << " y " << y;
        }
    }
}

TEST(EdgeRows, PiecesReadTheWindowAndLeavingIsTheRowThatLeft) {
    // Pixel (x, y) holds 16 y + x + 1 in each channel plus the channel, so every
    // byte names its row and column; the pieces must read the edge-replicated
    // window at every byte position they cover, in place or from their
    // buffers, and the leaving row the window row 0 of the previous output row.
    const int height = 6;
    for (uint16_t type : {PX_GREY, PX_RGB}) {
        for (int n : {1, 2, 3, 4, 5, 7}) {
            for (int width : {3, 2 * n - 1, 2 * n, 13}) {
                if (width < 1) continue;
                Bitmap b = zeltest::MakeBitmap(type, width, height);
                const int bpp = b->BytesPerPixel;
                auto value = [&](int x, int y, int c) {
                    x = x < 0 ? 0 : (x >= width ? width - 1 : x);
                    y = y < 0 ? 0 : (y >= height ? height - 1 : y);
                    return static_cast<uint8_t>(16 * y + x + 1 + c);
                };
                for (int y = 0; y < height; ++y)
                    for (int x = 0; x < width; ++x)
                        for (int c = 0; c < bpp; ++c) zeltest::PixelAt(b.get(), x, y)[c] = value(x, y, c);
                const WorkBitmap S = ViewOf(b.get());
                size_t bytes = 0;
                ASSERT_TRUE(zel::EdgeRows::BlockBytes(&S, n, &bytes));
                std::vector<uint8_t> block(bytes);
                zel::EdgeRows edges;
                edges.Attach(block.data(), &S, n);
                const int h = n / 2;
                edges.Prime(&S, 0);
                for (int y = 0; y < height; ++y) {
                    edges.Advance(&S, y);
                    size_t covered = 0;
                    for (int i = 0; i < edges.PieceCount(); ++i) {
                        const zel::EdgeRows::Piece piece = edges.PieceAt(i);
                        EXPECT_EQ(piece.begin, covered) << "pieces must tile the row";
                        covered = piece.end;
                        EXPECT_EQ(piece.leaving == nullptr, y == 0);
                        for (size_t p = piece.begin; p < piece.end; ++p) {
                            const int x = static_cast<int>(p) / bpp, c = static_cast<int>(p) % bpp;
                            for (int s = 0; s < n; ++s) {
                                const size_t at = p + static_cast<size_t>(s * bpp);
                                for (int r = 0; r < n; ++r)
                                    ASSERT_EQ(piece.slot[r][at], value(x - h + s, y - h + r, c))
                                        << zeltest::PixelTypeName(type) << " n " << n << " width " << width
                                        << " y " << y << " piece " << i << " p " << p << " (" << r << ", " << s
                                        << ")";
                                if (y > 0)
                                    ASSERT_EQ(piece.leaving[at], value(x - h + s, y - 1 - h, c))
                                        << zeltest::PixelTypeName(type) << " n " << n << " width " << width
                                        << " y " << y << " piece " << i << " p " << p << " s " << s;
                            }
                        }
                    }
                    EXPECT_EQ(covered, static_cast<size_t>(width * bpp));
                }
            }
        }
    }
}

// The fourteen operations of this family, for table-driven frame tests.
struct Operation {
    const char* name;
    std::function<uint16_t(BitmapRecord*, BitmapRecord**)> run;
};

FilterMatrix Identity() {
    FilterMatrix m;
    std::memset(&m, 0, sizeof m);
    m.Size = 3;
    m.Matrix[4] = 1;
    m.Divisor = 1;
    return m;
}

const std::vector<Operation>& Operations() {
    static const std::vector<Operation> ops = {
        {"Convolve", [](BitmapRecord* s, BitmapRecord** d) { FilterMatrix m = Identity(); return zelConvolve(s, d, &m); }},
        {"EnhanceDetail", zelEnhanceDetail},
        {"EnhanceFocus", zelEnhanceFocus},
        {"FocusRestoration", zelFocusRestoration},
        {"EdgeDetectLight", zelEdgeDetectLight},
        {"EdgeDetectMedium", zelEdgeDetectMedium},
        {"EdgeDetectHeavy", zelEdgeDetectHeavy},
        {"Emboss", zelEmboss},
        {"EmbossMore", zelEmbossMore},
        {"Average", [](BitmapRecord* s, BitmapRecord** d) { return zelAverage(s, d, 4); }},
        {"Soften", [](BitmapRecord* s, BitmapRecord** d) { return zelSoften(s, d, 50); }},
        {"Blur", [](BitmapRecord* s, BitmapRecord** d) { return zelBlur(s, d, 50); }},
        {"GaussianBlur", [](BitmapRecord* s, BitmapRecord** d) { return zelGaussianBlur(s, d, 6); }},
        {"Sharpen", [](BitmapRecord* s, BitmapRecord** d) { return zelSharpen(s, d, 50); }},
    };
    return ops;
}

TEST(FilterFrame, BinarySourceIsRefusedAndLeftAlone) {
    for (const Operation& op : Operations()) {
        Bitmap b = zeltest::RandomBitmap(PX_BINARY, 13, 5, 3);
        ASSERT_TRUE(b);
        const auto before = zeltest::RawBytes(b.get());
        const auto map = zeltest::ColorMapBytes(b.get());
        uint8_t* data = b->Data;
        EXPECT_EQ(op.run(b.get(), nullptr), ZEL_ERR_PIXEL_TYPE) << op.name;
        EXPECT_EQ(b->Data, data) << op.name;
        EXPECT_EQ(zeltest::RawBytes(b.get()), before) << op.name;
        EXPECT_EQ(zeltest::ColorMapBytes(b.get()), map) << op.name;
        BitmapRecord* dst = b.get() + 1;  // any value: it must be overwritten
        EXPECT_EQ(op.run(b.get(), &dst), ZEL_ERR_PIXEL_TYPE) << op.name;
        EXPECT_EQ(dst, nullptr) << op.name;
    }
}

// The result is not cleared before the kernels write it, so its row padding
// must be cleared on its own: heap blocks of the result's size are filled
// with a pattern and released first, so that the result is likely to reuse
// one of them; every padding byte must still be 0.
TEST(FilterFrame, ResultRowPaddingIsZeroWhateverTheHeapHeld) {
    struct Shape {
        uint16_t type;
        int32_t width;
    };
    std::vector<Operation> ops = Operations();
    ops.push_back({"Maximum", [](BitmapRecord* s, BitmapRecord** d) { return zelMaximum(s, d, 3); }});
    ops.push_back({"MedianCross", [](BitmapRecord* s, BitmapRecord** d) { return zelMedianCross(s, d, 5); }});
    ops.push_back({"MedianBox", [](BitmapRecord* s, BitmapRecord** d) { return zelMedianBox(s, d, 9); }});
    ops.push_back({"ReduceNoise", zelReduceNoise});
    for (const Operation& op : ops)
        for (const Shape& shape : {Shape{PX_RGB, 5}, Shape{PX_GREY, 3}, Shape{PX_BGRA, 41}, Shape{PX_GREY, 37}}) {
            Bitmap src = zeltest::RandomBitmap(shape.type, shape.width, 7, 3, 8);
            ASSERT_TRUE(src);
            const size_t used = static_cast<size_t>(shape.width) * src->BytesPerPixel;
            ASSERT_GT(static_cast<size_t>(src->BytesPerLine), used);
            const size_t bytes = static_cast<size_t>(src->BytesPerLine) * src->Height;
            std::vector<void*> dirty;
            for (int i = 0; i < 4; ++i) {
                dirty.push_back(zelMemoryAlloc(bytes));
                ASSERT_NE(dirty.back(), nullptr);
                std::memset(dirty.back(), 0xA5, bytes);
            }
            for (void* block : dirty) zelMemoryFree(block);
            BitmapRecord* out = nullptr;
            ASSERT_EQ(op.run(src.get(), &out), ZEL_OK) << op.name;
            Bitmap dst(out);
            for (int32_t y = 0; y < dst->Height; ++y)
                for (size_t i = used; i < static_cast<size_t>(dst->BytesPerLine); ++i)
                    ASSERT_EQ(dst->Data[static_cast<size_t>(y) * dst->BytesPerLine + i], 0)
                        << op.name << " " << zeltest::PixelTypeName(shape.type) << " row " << y << " byte " << i;
        }
}

// A bitmap without pixels has no rows to load: the filters hand back an empty
// result of the same size.
TEST(FilterFrame, BitmapsWithoutPixels) {
    const int sizes[][2] = {{0, 0}, {0, 5}, {5, 0}};
    for (const Operation& op : Operations()) {
        for (const auto& size : sizes) {
            Bitmap src(zelAllockBitmap(PX_RGB, size[0], size[1], 4, nullptr));
            ASSERT_TRUE(src);
            BitmapRecord* out = nullptr;
            ASSERT_EQ(op.run(src.get(), &out), ZEL_OK) << op.name << " " << size[0] << "x" << size[1];
            Bitmap dst(out);
            EXPECT_EQ(dst->Width, size[0]);
            EXPECT_EQ(dst->Height, size[1]);
            EXPECT_EQ(op.run(src.get(), nullptr), ZEL_OK) << op.name << " " << size[0] << "x" << size[1];
        }
    }
}

TEST(FilterFrame, ResultCarriesCountsAndColourMapAndDropsTransparency) {
    for (const Operation& op : Operations()) {
        for (uint16_t type : {PX_GREY, PX_INDEXED, PX_BGRA}) {
            Bitmap src = zeltest::RandomBitmap(type, 9, 4, 11, 4, true);
            ASSERT_TRUE(src);
            src->TransparentColorIndex = 3;
            if (src->ColorMap) {
                for (int i = 0; i < ZEL_COLORMAP_BYTES; ++i) src->ColorMap[i] = static_cast<uint8_t>(i * 7 + 1);
                src->ColorCount = type == PX_GREY ? 256 : 77;
            }
            const auto pixels = zeltest::RawBytes(src.get());
            const auto map = zeltest::ColorMapBytes(src.get());

            // With a destination: the source stays as it was.
            BitmapRecord* out = nullptr;
            ASSERT_EQ(op.run(src.get(), &out), ZEL_OK) << op.name;
            Bitmap dst(out);
            EXPECT_EQ(zeltest::RawBytes(src.get()), pixels) << op.name;
            EXPECT_EQ(src->TransparentColorIndex, 3);
            EXPECT_EQ(dst->PixelType, type);
            EXPECT_EQ(dst->Width, 9);
            EXPECT_EQ(dst->Height, 4);
            EXPECT_EQ(dst->RowAlignment, 4);
            EXPECT_EQ(dst->Origin, ZEL_ORIGIN_BOTTOM_UP) << op.name;
            EXPECT_EQ(dst->ColorCount, src->ColorCount) << op.name;
            EXPECT_EQ(dst->TransparentColorIndex, -1) << op.name;
            EXPECT_EQ(zeltest::ColorMapBytes(dst.get()), map) << op.name;

            // In place: new buffers with the same bytes as the destination.
            uint8_t* oldData = src->Data;
            ASSERT_EQ(op.run(src.get(), nullptr), ZEL_OK) << op.name;
            EXPECT_NE(src->Data, oldData) << op.name;
            EXPECT_EQ(zeltest::PixelBytes(src.get()), zeltest::PixelBytes(dst.get())) << op.name;
            EXPECT_EQ(src->TransparentColorIndex, -1) << op.name;
            EXPECT_EQ(zeltest::ColorMapBytes(src.get()), map) << op.name;

            // A destination pointer holding the source works in place.
            BitmapRecord* self = src.get();
            uint8_t* before = src->Data;
            ASSERT_EQ(op.run(src.get(), &self), ZEL_OK) << op.name;
            EXPECT_EQ(self, src.get());
            EXPECT_NE(src->Data, before) << op.name;
        }
    }
}

// Fails each allocation of a call in turn: every failure is reported with its
// code, frees what the call had made (the sanitizer build checks leaks) and
// leaves the source as it was; the destination pointer comes back null.
TEST(FilterFrame, EveryAllocationFailureLeavesTheSourceUnchanged) {
    for (const Operation& op : Operations()) {
        for (bool withDestination : {false, true}) {
            Bitmap src = zeltest::RandomBitmap(PX_RGB, 11, 6, 5, 4);
            ASSERT_TRUE(src);
            const auto pixels = zeltest::RawBytes(src.get());
            uint8_t* data = src->Data;
            bool succeeded = false;
            for (int k = 1; k < 20 && !succeeded; ++k) {
                BitmapRecord* dst = nullptr;
                zelTestFailAllocation(k);
                const uint16_t code = op.run(src.get(), withDestination ? &dst : nullptr);
                zelTestFailAllocation(0);
                if (code == ZEL_OK) {
                    succeeded = true;
                    zelFreeBitmap(dst);
                    break;
                }
                // The first allocation with a destination is the record itself.
                const uint16_t expected = withDestination && k == 1 ? ZEL_ERR_MEMORY : ZEL_ERR_WORK_BITMAP;
                EXPECT_EQ(code, expected) << op.name << " allocation " << k;
                EXPECT_EQ(dst, nullptr) << op.name << " allocation " << k;
                EXPECT_EQ(src->Data, data) << op.name << " allocation " << k;
                EXPECT_EQ(zeltest::RawBytes(src.get()), pixels) << op.name << " allocation " << k;
            }
            EXPECT_TRUE(succeeded) << op.name;
        }
    }
}

TEST(FilterFrame, RegionLimitsWritesButWindowsReadTheWholeBitmap) {
    // Whole cached rows (the average), rows read in place in column pieces
    // (maximum 5) and pieces that keep state (maximum 11), with regions that
    // begin and end inside the edge pieces and inside the interior, and bands
    // cut through them.
    struct Case {
        const char* name;
        uint16_t (*run)(WorkBitmap*, WorkBitmap*, const WorkRegion*, int32_t);
        int32_t n;
        int32_t width, height;
        WorkRegion region;
    };
    const Case cases[] = {
        {"Average", zel::AverageAlgorithm, 5, 12, 9, {3, 2, 5, 4}},
        {"Maximum", zel::MaximumAlgorithm, 5, 40, 9, {1, 2, 37, 6}},
        {"Maximum", zel::MaximumAlgorithm, 5, 40, 9, {9, 0, 20, 9}},
        {"Maximum", zel::MaximumAlgorithm, 11, 40, 13, {3, 1, 35, 11}},
    };
    for (int32_t bands : {1, 3}) {
        zeltest::ThreadsGuard guard(bands, bands > 1);
        for (const Case& k : cases) {
            Bitmap src = zeltest::RandomBitmap(PX_RGB, k.width, k.height, 21, 4);
            Bitmap whole = zeltest::Clone(src.get());
            ASSERT_TRUE(src && whole);
            WorkBitmap W = ViewOf(whole.get());
            WorkBitmap full;
            ASSERT_EQ(k.run(&W, &full, nullptr, k.n), ZEL_OK);

            WorkBitmap S = ViewOf(src.get());
            WorkBitmap part;
            const WorkRegion& r = k.region;
            ASSERT_EQ(k.run(&S, &part, &r, k.n), ZEL_OK);
            for (int y = 0; y < k.height; ++y)
                for (int x = 0; x < k.width; ++x)
                    for (int c = 0; c < 3; ++c) {
                        const bool inside = x >= r.Left && x < r.Left + r.Width && y >= r.Top && y < r.Top + r.Height;
                        const size_t at = static_cast<size_t>(y) * part.BytesPerLine + x * 3 + c;
                        const uint8_t expected = inside ? full.Data[static_cast<size_t>(y) * full.BytesPerLine + x * 3 + c]
                                                        : *(zeltest::PixelAt(src.get(), x, y) + c);
                        ASSERT_EQ(part.Data[at], expected)
                            << k.name << " " << k.n << " bands " << bands << " at " << x << "," << y << " component " << c;
                    }
            zofFree(&full);
            zofFree(&part);
        }
    }

    Bitmap src = zeltest::RandomBitmap(PX_RGB, 12, 9, 21, 4);
    ASSERT_TRUE(src);
    WorkBitmap S = ViewOf(src.get());

    // A region that the base library cannot clip gives 16, and nothing is made.
    const WorkRegion empty{0, 0, 0, 3};
    WorkBitmap none;
    std::memset(&none, 0, sizeof none);
    EXPECT_EQ(zel::AverageAlgorithm(&S, &none, &empty, 5), ZEL_ERR_PARAMETER);
    EXPECT_EQ(none.Data, nullptr);
}

}  // namespace
