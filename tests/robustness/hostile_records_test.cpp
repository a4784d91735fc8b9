// SPDX-License-Identifier: MIT
// Records whose fields contradict each other, handed to every operation that
// reads a BitmapRecord, and null pointers for every required argument. Each
// must be refused with the operation's code for an unusable argument (50; all
// bits set for the colour count; 255 for the JPEG transform) before any
// allocation and without a write: the record, its pixel buffer and its colour
// map stay as they were, no destination or handle is handed out. Pixel buffers are exactly as long as
// the record claims, so AddressSanitizer sees any read past them.
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#if !defined(_WIN32)
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <gtest/gtest.h>

#include "platform/gdi.h"
#include "platform/memory.h"
#include "robustness/operations.h"
#include "support/guarded_memory.h"
#include "zelbase.h"

namespace robust {
namespace {

constexpr uint32_t kNoCount = 0xFFFFFFFFu;

int32_t RowBytes(const BitmapRecord& b) {
    return b.PixelType == PX_BINARY ? (b.Width + 7) / 8 : b.Width * b.BytesPerPixel;
}

// One contradiction, applied to a valid bitmap of some pixel type. `applies`
// false: the contradiction does not exist for that type.
struct Mutation {
    const char* name;
    bool (*apply)(BitmapRecord& b);
};

const Mutation kMutations[] = {
    {"negative_width", [](BitmapRecord& b) { b.Width = -b.Width; return true; }},
    {"negative_height", [](BitmapRecord& b) { b.Height = -3; return true; }},
    {"minimum_width", [](BitmapRecord& b) { b.Width = INT32_MIN; return true; }},
    {"negative_row_length", [](BitmapRecord& b) { b.BytesPerLine = -b.BytesPerLine; return true; }},
    {"rows_shorter_than_pixels", [](BitmapRecord& b) { b.BytesPerLine = RowBytes(b) - 1; return true; }},
    {"null_data", [](BitmapRecord& b) { b.Data = nullptr; return true; }},
    {"null_colour_map",
     [](BitmapRecord& b) {
         if (b.PixelType != PX_GREY && b.PixelType != PX_INDEXED) return false;
         b.ColorMap = nullptr;
         return true;
     }},
    {"unknown_type_8", [](BitmapRecord& b) { b.PixelType = 8; return true; }},
    {"type_0", [](BitmapRecord& b) { b.PixelType = 0; return true; }},
    {"two_type_bits", [](BitmapRecord& b) { b.PixelType = PX_RGB | PX_BGR; return true; }},
    {"16_bits_on_8_bit_rows",
     [](BitmapRecord& b) {
         if (b.PixelType == PX_BINARY) return false;
         b.BitsPerComponent = 16;
         return true;
     }},
    // A one-bit row has no byte step: the base library gives PX_BINARY a
    // BytesPerPixel of 0, and code stepping by a larger one would read each
    // row as Width pixels of that many bytes (3 and 4 are the DDB packer's
    // colour paths).
    {"bytes_per_pixel_too_large",
     [](BitmapRecord& b) {
         b.BytesPerPixel = static_cast<uint16_t>(b.BytesPerPixel + 1);
         return true;
     }},
    {"binary_bytes_per_pixel_3",
     [](BitmapRecord& b) {
         if (b.PixelType != PX_BINARY) return false;
         b.BytesPerPixel = 3;
         return true;
     }},
    {"binary_bytes_per_pixel_4",
     [](BitmapRecord& b) {
         if (b.PixelType != PX_BINARY) return false;
         b.BytesPerPixel = 4;
         return true;
     }},
    {"bytes_per_pixel_0",
     [](BitmapRecord& b) {
         if (b.PixelType == PX_BINARY) return false;
         b.BytesPerPixel = 0;
         return true;
     }},
    // ComponentsPerPixel is not needed to walk a byte layout (BytesPerPixel
    // is): operations may take or refuse a contradicting one, inside the
    // buffers either way.
    {"components_contradict_type",
     [](BitmapRecord& b) {
         if (b.PixelType == PX_BINARY) return false;
         b.ComponentsPerPixel = static_cast<uint16_t>(b.ComponentsPerPixel == 4 ? 3 : 4);
         return true;
     }},
    // Grey colour counts outside 2 .. 256 have no grey levels to reduce to;
    // operations may answer them either way but must stay inside the buffers.
    {"grey_colour_count_0",
     [](BitmapRecord& b) {
         if (b.PixelType != PX_GREY) return false;
         b.ColorCount = 0;
         return true;
     }},
    {"grey_colour_count_1",
     [](BitmapRecord& b) {
         if (b.PixelType != PX_GREY) return false;
         b.ColorCount = 1;
         return true;
     }},
    {"grey_colour_count_300",
     [](BitmapRecord& b) {
         if (b.PixelType != PX_GREY) return false;
         b.ColorCount = 300;
         return true;
     }},
    {"indexed_colour_count_300",
     [](BitmapRecord& b) {
         if (b.PixelType != PX_INDEXED) return false;
         b.ColorCount = 300;
         return true;
     }},
    {"indexed_colour_count_negative",
     [](BitmapRecord& b) {
         if (b.PixelType != PX_INDEXED) return false;
         b.ColorCount = -1;
         return true;
     }},
};

bool IsFilter(const Operation& op) {
    static const char* const kFilters[] = {
        "Convolve", "EnhanceDetail", "EnhanceFocus", "FocusRestoration", "EdgeDetectLight", "EdgeDetectMedium",
        "EdgeDetectHeavy", "Emboss", "EmbossMore", "Average", "Soften", "Blur", "GaussianBlur", "Sharpen",
        "Maximum", "Minimum", "MedianBox", "MedianCross", "ReduceNoise", "DropShadow", "DropShadowKeepSize",
        "DropShadowSmall"};
    for (const char* name : kFilters)
        if (std::strcmp(op.name, name) == 0) return true;
    return false;
}

// Operations that read these records and still have a defined answer:
// - the colour count of a PX_BINARY bitmap is 2 without reading a pixel, and
//   the count reads a PX_INDEXED ColorCount only to bound its merge of the
//   colour map, so one outside 0 .. 256 still gives a count;
// - a PX_GREY bitmap without a colour map is the grey ramp of its levels for
//   every operation; a PX_INDEXED one is filtered without a map, written to a
//   DIB (and drawn on as text) with a grey-ramp colour table, and cloned by
//   the drawing operations before its colour is refused. Missing colour maps
//   have tests of their own.
bool Allowed(const Operation& op, const BitmapRecord& mutated, const char* mutation) {
    if (std::strncmp(mutation, "grey_colour_count", 17) == 0) return true;
    if (std::strcmp(mutation, "components_contradict_type") == 0) return true;
    if (op.output == Output::Count)
        return mutated.PixelType == PX_BINARY || std::strncmp(mutation, "indexed_colour_count", 20) == 0 ||
               (mutated.PixelType == PX_GREY && std::strcmp(mutation, "null_colour_map") == 0);
    if (std::strcmp(mutation, "null_colour_map") != 0) return false;
    if (mutated.PixelType == PX_GREY) return true;
    const bool writer = op.output == Output::GlobalBlock || op.output == Output::GdiBitmap ||
                        op.output == Output::ClipboardContents;
    return writer || IsFilter(op) || std::strncmp(op.name, "Draw", 4) == 0 || std::strncmp(op.name, "AddText", 7) == 0;
}

struct HostileCase {
    size_t op;
    uint16_t type;
    size_t mutation;
};

void Refuse(const HostileCase& c) {
    const Operation& op = Operations()[c.op];
    SCOPED_TRACE(std::string(zeltest::PixelTypeName(c.type)) + " " + kMutations[c.mutation].name);
    Fixture fixture(op, c.type);
    for (bool withDestination : {false, true}) {
        if (withDestination && !op.takesDestination) continue;
        SCOPED_TRACE(withDestination ? "with a destination" : "in place");
        Env env = fixture.Fresh(withDestination);
        BitmapRecord& record = *env.src;
        const BitmapRecord original = record;
        uint8_t* const ownData = record.Data;
        kMutations[c.mutation].apply(record);
        // Answers that may succeed in place keep the base library's buffers,
        // which an in-place filter releases and replaces.
        const bool allowed = Allowed(op, record, kMutations[c.mutation].name);
        // The pixels in a block of exactly the claimed length (at least one
        // byte, so that a null Data stays a distinct case).
        std::unique_ptr<uint8_t[]> claimed;
        if (record.Data != nullptr && !allowed) {
            const int64_t bytes = int64_t(record.Height > 0 ? record.Height : 0) *
                                  (record.BytesPerLine > 0 ? record.BytesPerLine : 0);
            claimed.reset(new uint8_t[bytes > 0 ? bytes : 1]);
            std::memcpy(claimed.get(), ownData, static_cast<size_t>(bytes > 0 ? std::min<int64_t>(bytes, 63) : 1));
            record.Data = claimed.get();
        }
        const BitmapRecord mutated = record;
        const Snapshot before = Take(&record);
        zelTestFailAllocation(0);  // counts from here
        const uint32_t code = op.call(env);
        const int64_t allocations = zelTestAllocationCount();
        if (!allowed) {
            EXPECT_EQ(code, op.output == Output::Count ? kNoCount : uint32_t{ZEL_ERR_UNUSABLE});
            // An indexed bitmap without a map is a usable record that the
            // algorithm refuses: the frame has obtained (and released) the
            // destination record by then.
            if (std::strcmp(kMutations[c.mutation].name, "null_colour_map") != 0) {
                EXPECT_EQ(allocations, 0) << "refused after an allocation";
            }
            EXPECT_TRUE(Take(&record) == before) << "record or its buffers written";
            if (env.dst != nullptr) {
                EXPECT_TRUE(env.out == PoisonRecord() || env.out == nullptr);
            }
            EXPECT_EQ(env.outBlock, nullptr);
            EXPECT_EQ(env.outGdi, nullptr);
        }
        if (env.out == env.src) env.out = nullptr;
        // Give the record its own buffers back before the base library frees
        // it (an allowed answer in place may have replaced them with its own).
        const bool replaced = record.Data != mutated.Data || record.ColorMap != mutated.ColorMap;
        if (replaced) {
            record.ColorCount = original.ColorCount;
            // A colour map the mutation took away is no longer the record's
            // to release.
            if (mutated.ColorMap != original.ColorMap && record.ColorMap != original.ColorMap)
                zelMemoryFree(original.ColorMap);
        } else {
            record = original;
        }
        fixture.Release(env);
    }
}

// One test per operation that reads a BitmapRecord: every contradiction on
// every pixel type it applies to.
class HostileRecord : public ::testing::TestWithParam<size_t> {};

TEST_P(HostileRecord, IsRefusedWithoutAWrite) {
    const uint16_t types[] = {PX_BINARY, PX_GREY, PX_INDEXED, PX_RGB, PX_BGRA};
    for (uint16_t type : types)
        for (size_t m = 0; m < sizeof kMutations / sizeof kMutations[0]; ++m) {
            zeltest::Bitmap probe(zelAllockBitmap(type, 9, 7, 4, nullptr));
            BitmapRecord r = *probe;
            if (kMutations[m].apply(r)) Refuse({GetParam(), type, m});
        }
}

std::vector<size_t> RecordReaders() {
    std::vector<size_t> v;
    for (size_t i = 0; i < Operations().size(); ++i)
        if (Operations()[i].input == Input::Bitmap) v.push_back(i);
    return v;
}

INSTANTIATE_TEST_SUITE_P(AllOperations, HostileRecord, ::testing::ValuesIn(RecordReaders()),
                         [](const ::testing::TestParamInfo<size_t>& info) { return Operations()[info.param].name; });

// Records without pixels are well formed: every operation answers them
// without reading a pixel (the colour count of an empty bitmap is 0). In the
// sanitizer build this is also where a null pixel buffer handed to memcpy with
// a length of 0 shows.
TEST(EmptyBitmaps, EveryOperationAnswersWithoutReadingPixels) {
    for (const Operation& op : Operations()) {
        if (op.input != Input::Bitmap) continue;
        for (const auto& size : {std::pair<int32_t, int32_t>{0, 5}, {6, 0}, {0, 0}})
            for (uint16_t type : {PX_BINARY, PX_GREY, PX_INDEXED, PX_RGB, PX_BGRA}) {
                SCOPED_TRACE(std::string(op.name) + " " + zeltest::PixelTypeName(type) + " " +
                             std::to_string(size.first) + "x" + std::to_string(size.second));
                Fixture fixture(op, type);
                for (bool withDestination : {false, true}) {
                    if (withDestination && !op.takesDestination) continue;
                    Env env = fixture.Fresh(withDestination);
                    zelFreeBitmap(env.src);
                    env.src = zelAllockBitmap(type, size.first, size.second, 4, nullptr);
                    ASSERT_NE(env.src, nullptr);
                    const uint32_t code = op.call(env);
                    if (op.output == Output::Count) {
                        // PX_BINARY always counts its two colours.
                        EXPECT_EQ(code, type == PX_BINARY ? 2u : 0u);
                    } else {
                        // Defined answers only: success or a named refusal.
                        EXPECT_TRUE(code == 0 || code == ZEL_ERR_PARAMETER || code == ZEL_ERR_PIXEL_TYPE || code == ZEL_ERR_UNUSABLE ||
                                    code == ZEL_ERR_WORK_BITMAP || code == ZEL_ERR_MEMORY)
                            << "code " << code;
                    }
                    if (env.out == env.src) env.out = nullptr;
                    fixture.Release(env);
                }
            }
    }
}

// A null pointer for each required argument.
struct NullCase {
    const char* name;
    uint32_t expected;
    std::function<uint32_t(BitmapRecord* valid)> call;
};

const ColorRecord kColour{1, 2, 3, 4};
const ZelPoint kTriangle[] = {{0, 0}, {5, 1}, {2, 6}};

std::vector<NullCase> NullCases() {
    std::vector<NullCase> t;
    // Every operation that takes a source bitmap, with a null one.
    for (const Operation& op : Operations())
        if (op.input == Input::Bitmap)
            t.push_back({op.name, op.output == Output::Count ? kNoCount : uint32_t{ZEL_ERR_UNUSABLE}, [&op](BitmapRecord*) {
                             Env e;
                             BitmapRecord* out = PoisonRecord();
                             if (op.takesDestination) e.dst = &out;
                             const uint32_t code = op.call(e);
                             EXPECT_TRUE(out == PoisonRecord() || out == nullptr);
                             return code;
                         }});
    // The other pointers.
    t.push_back({"Balance_offsets", ZEL_ERR_UNUSABLE, [](BitmapRecord* b) { return zelBalance(b, nullptr, nullptr); }});
    t.push_back({"SepiaEx_tint", ZEL_ERR_UNUSABLE, [](BitmapRecord* b) { return zelSepiaEx(b, nullptr, 50, nullptr); }});
    // The convolution refuses a missing matrix as it refuses a bad one: 16.
    t.push_back({"Convolve_matrix", ZEL_ERR_PARAMETER, [](BitmapRecord* b) { return zelConvolve(b, nullptr, nullptr); }});
    t.push_back({"DrawPointColor_colour", ZEL_ERR_UNUSABLE,
                 [](BitmapRecord* b) { return zelDrawPointColor(b, 1, 1, 1, nullptr, nullptr); }});
    t.push_back({"DrawLineColor_colour", ZEL_ERR_UNUSABLE,
                 [](BitmapRecord* b) { return zelDrawLineColor(b, 0, 0, 3, 3, 1, nullptr, 0, nullptr); }});
    // Shapes: a null fill or line colour skips that half; with both null
    // nothing is drawn and the call succeeds.
    t.push_back({"DrawRectangleColor_both_colours", ZEL_OK,
                 [](BitmapRecord* b) { return zelDrawRectangleColor(b, 0, 0, 3, 3, nullptr, 1, nullptr, 0, nullptr); }});
    t.push_back({"DrawPolylineColor_points", ZEL_ERR_UNUSABLE,
                 [](BitmapRecord* b) { return zelDrawPolylineColor(b, nullptr, 3, 1, &kColour, 0, nullptr); }});
    t.push_back({"DrawPolylineColor_colour", ZEL_OK,
                 [](BitmapRecord* b) { return zelDrawPolylineColor(b, kTriangle, 3, 1, nullptr, 0, nullptr); }});
    t.push_back({"DrawPolygonColor_points", ZEL_ERR_UNUSABLE,
                 [](BitmapRecord* b) { return zelDrawPolygonColor(b, nullptr, 3, &kColour, 1, &kColour, 0, nullptr); }});
    t.push_back({"DrawPolygonColor_both_colours", ZEL_OK,
                 [](BitmapRecord* b) { return zelDrawPolygonColor(b, kTriangle, 3, nullptr, 1, nullptr, 0, nullptr); }});
    t.push_back({"DrawCircleColor_both_colours", ZEL_OK,
                 [](BitmapRecord* b) { return zelDrawCircleColor(b, 3, 3, 2, nullptr, 1, nullptr, 0, nullptr); }});
    t.push_back({"ConvertBitmapIntoDIB_handle_out", ZEL_ERR_UNUSABLE,
                 [](BitmapRecord* b) { return zelConvertBitmapIntoDIB(b, nullptr); }});
    t.push_back({"ConvertBitmapIntoDIBSection_handle_out", ZEL_ERR_UNUSABLE,
                 [](BitmapRecord* b) { return zelConvertBitmapIntoDIBSection(b, nullptr); }});
    t.push_back({"ConvertBitmapIntoDDB_handle_out", ZEL_ERR_UNUSABLE,
                 [](BitmapRecord* b) { return zelConvertBitmapIntoDDB(b, nullptr); }});
    t.push_back({"ConvertBitmapIntoDDBEx_handle_out", ZEL_ERR_UNUSABLE,
                 [](BitmapRecord* b) { return zelConvertBitmapIntoDDBEx(b, nullptr, &kColour); }});
    for (int which = 0; which < 3; ++which) {
        static const char* const names[] = {"LoadBitmapIntoDIB", "LoadBitmapIntoDIBSection", "LoadBitmapIntoDDB"};
        auto load = [which](const char* file, void** out, LoadParameters* p) -> uint32_t {
            LoadInfo info{};
            if (which == 0) return zelLoadBitmapIntoDIB(file, reinterpret_cast<HGLOBAL*>(out), p, &info);
            if (which == 1) return zelLoadBitmapIntoDIBSection(file, reinterpret_cast<HBITMAP*>(out), p, &info);
            return zelLoadBitmapIntoDDB(file, reinterpret_cast<HBITMAP*>(out), p, &info);
        };
        // The file is loaded before the conversion refuses the missing handle.
        t.push_back({names[which], ZEL_ERR_UNUSABLE, [load](BitmapRecord* b) {
                         zeltest::TempDir dir;
                         const std::string file = dir.File("in.png");
                         EXPECT_EQ(zelSaveBitmap(file.c_str(), b, ZELBASE_FORMAT_PNG, 0), 0);
                         LoadParameters p{};
                         return load(file.c_str(), nullptr, &p);
                     }});
        // A null file name reaches the base library, whose refusal passes through.
        t.push_back({names[which], ZELBASE_ERR_PARAMETER, [load](BitmapRecord*) {
                         LoadParameters p{};
                         void* out = nullptr;
                         const uint32_t code = load(nullptr, &out, &p);
                         EXPECT_EQ(out, nullptr);
                         return code;
                     }});
    }
    t.push_back({"ConvertDIBMemoryIntoBitmap_dib", ZEL_ERR_UNUSABLE, [](BitmapRecord*) {
                     BitmapRecord* out = PoisonRecord();
                     const uint32_t code = zelConvertDIBMemoryIntoBitmap(nullptr, &out);
                     EXPECT_TRUE(out == nullptr || out == PoisonRecord());
                     return code;
                 }});
    t.push_back({"ConvertDIBMemoryIntoBitmap_result", ZEL_ERR_UNUSABLE, [](BitmapRecord* b) {
                     HGLOBAL block = nullptr;
                     EXPECT_EQ(zelConvertBitmapIntoDIB(b, &block), 0);
                     const void* dib = zel::platform::LockBlock(block);
                     const uint32_t code = zelConvertDIBMemoryIntoBitmap(dib, nullptr);
                     zel::platform::UnlockBlock(block);
                     zel::platform::FreeBlock(block);
                     return code;
                 }});
    t.push_back({"ConvertDIBIntoBitmap_handle", ZEL_ERR_UNUSABLE, [](BitmapRecord*) {
                     BitmapRecord* out = PoisonRecord();
                     const uint32_t code = zelConvertDIBIntoBitmap(nullptr, &out);
                     EXPECT_TRUE(out == nullptr || out == PoisonRecord());
                     return code;
                 }});
    t.push_back({"ConvertDIBIntoBitmap_result", ZEL_ERR_UNUSABLE, [](BitmapRecord* b) {
                     HGLOBAL block = nullptr;
                     EXPECT_EQ(zelConvertBitmapIntoDIB(b, &block), 0);
                     const uint32_t code = zelConvertDIBIntoBitmap(block, nullptr);
                     zel::platform::FreeBlock(block);
                     return code;
                 }});
    t.push_back({"ConvertDDBIntoBitmap_handle", ZEL_ERR_UNUSABLE, [](BitmapRecord*) {
                     BitmapRecord* out = PoisonRecord();
                     const uint32_t code = zelConvertDDBIntoBitmap(nullptr, &out);
                     EXPECT_TRUE(out == nullptr || out == PoisonRecord());
                     return code;
                 }});
    t.push_back({"ImportFromClipboard_result", ZEL_ERR_UNUSABLE,
                 [](BitmapRecord*) { return zelImportFromClipboard(nullptr); }});
    t.push_back({"ImportFromHWND_result", ZEL_ERR_UNUSABLE,
                 [](BitmapRecord*) { return zelImportFromHWND(nullptr, nullptr, nullptr); }});
    t.push_back({"AddText_text", ZEL_ERR_UNUSABLE, [](BitmapRecord* b) {
                     return zelAddText(b, nullptr, "DejaVu Sans", 0, 0, 8, 0, 0, 0, 0, 0, 0, &kColour);
                 }});
    t.push_back({"AddText_colour", ZEL_ERR_UNUSABLE, [](BitmapRecord* b) {
                     return zelAddText(b, "x", "DejaVu Sans", 0, 0, 8, 0, 0, 0, 0, 0, 0, nullptr);
                 }});
    t.push_back({"AddTextW_text", ZEL_ERR_UNUSABLE, [](BitmapRecord* b) {
                     return zelAddTextW(b, nullptr, nullptr, 0, 0, 8, 0, 0, 0, 0, 0, 0, &kColour);
                 }});
    t.push_back({"AddTextW_colour", ZEL_ERR_UNUSABLE, [](BitmapRecord* b) {
                     static const ZELWCHAR x[] = {'x', 0};
                     return zelAddTextW(b, x, nullptr, 0, 0, 8, 0, 0, 0, 0, 0, 0, nullptr);
                 }});
    t.push_back({"GetTextExtent_text", ZEL_ERR_UNUSABLE, [](BitmapRecord*) {
                     int32_t w = 0, h = 0;
                     return zelGetTextExtent(nullptr, "DejaVu Sans", 10, 0, 0, 0, 0, 0, 0, &w, &h);
                 }});
    t.push_back({"GetTextExtent_outputs", ZEL_ERR_UNUSABLE, [](BitmapRecord*) {
                     int32_t w = 0;
                     const uint32_t a = zelGetTextExtent("x", "DejaVu Sans", 10, 0, 0, 0, 0, 0, 0, nullptr, &w);
                     const uint32_t b = zelGetTextExtent("x", "DejaVu Sans", 10, 0, 0, 0, 0, 0, 0, &w, nullptr);
                     return a == b ? a : 0xDEADu;
                 }});
    t.push_back({"JpegLosslessTransform_name", ZEL_ERR_SYSTEM,
                 [](BitmapRecord*) { return zelJpegLosslessTransform(nullptr, 1); }});
    return t;
}

TEST(NullArguments, EveryRequiredPointerIsRefused) {
    for (const NullCase& c : NullCases()) {
        SCOPED_TRACE(c.name);
        zeltest::Bitmap valid = zeltest::RandomBitmap(PX_RGB, 7, 5, 3, 4);
        const Snapshot before = Take(valid.get());
        EXPECT_EQ(c.call(valid.get()), c.expected);
        EXPECT_TRUE(Take(valid.get()) == before) << "valid argument changed";
    }
}

}  // namespace
}  // namespace robust

namespace robust {
namespace {

// Well-formed bitmaps of 16 bits per component: the operations on 8-bit
// pixels refuse them with 50 and write nothing; a DIB section takes them
// (converted to 8 bits), and the colour count, which applies no depth test,
// counts them.
TEST(SixteenBitBitmaps, RefusedExceptWhereConverted) {
    for (const Operation& op : Operations()) {
        if (op.input != Input::Bitmap) continue;
        for (uint16_t type : {PX_GREY, PX_RGB, PX_BGRA, PX_ARGB}) {
            SCOPED_TRACE(std::string(op.name) + " " + zeltest::PixelTypeName(type));
            Fixture fixture(op, PX_RGB);
            for (bool withDestination : {false, true}) {
                if (withDestination && !op.takesDestination) continue;
                Env env = fixture.Fresh(withDestination);
                zelFreeBitmap(env.src);
                env.src = zelAllockBitmapEx(type, 7, 5, 4, 16);
                ASSERT_NE(env.src, nullptr);
                zeltest::FillRandom(env.src, 5);
                if (type == PX_GREY) env.src->ColorCount = 256;
                const Snapshot before = Take(env.src);
                const uint32_t code = op.call(env);
                if (op.output == Output::Count) {
                    EXPECT_NE(code, 0xFFFFFFFFu);
                } else if (std::strcmp(op.name, "ConvertBitmapIntoDIBSection") == 0) {
                    EXPECT_EQ(code, 0u);
                    EXPECT_NE(env.outGdi, nullptr);
                } else {
                    EXPECT_EQ(code, uint32_t{ZEL_ERR_UNUSABLE});
                    EXPECT_TRUE(Take(env.src) == before) << "16-bit bitmap written";
                    EXPECT_EQ(env.outBlock, nullptr);
                    if (env.dst != nullptr) {
                        EXPECT_TRUE(env.out == PoisonRecord() || env.out == nullptr);
                    }
                }
                if (env.out == env.src) env.out = nullptr;
                fixture.Release(env);
            }
        }
    }
}

}  // namespace
}  // namespace robust

namespace robust {
namespace {

// Runs fn in a child process and gives its exit status, or -1 when it did not
// exit (a crash). Windows: fn runs here, where a crash ends the test program.
int InChild(const std::function<int()>& fn) {
#if defined(_WIN32)
    return fn();
#else
    const pid_t pid = fork();
    if (pid < 0) return -2;
    if (pid == 0) _exit(fn());
    int status = 0;
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
#endif
}

// A one-bit bitmap 4,000,000 pixels wide whose record claims 3 or 4 bytes a
// pixel: the DDB packer used to read each 500,000-byte row as 4,000,000
// pixels of that many bytes (far past the rows: a crash). The record check
// now refuses it with 50 before anything is allocated; with the BytesPerPixel
// of 0 that the type has, the same rows convert.
TEST(HostileRecords, BinaryRecordsWithBytePixelsNeverReachTheDdbPacker) {
    const int32_t width = 4000000, height = 2;
    const int32_t rowBytes = (width + 7) / 8;
    // The rows end where an inaccessible page begins: a read past them
    // faults at once, in the optimised build as well as under AddressSanitizer.
    const std::vector<uint8_t> pixels(static_cast<size_t>(rowBytes) * height, 0x5A);
    const zeltest::GuardedBytes rows(pixels.data(), pixels.size());
    ASSERT_NE(rows.data(), nullptr);
    BitmapRecord r{};
    r.PixelType = PX_BINARY;
    r.Width = width;
    r.Height = height;
    r.BytesPerLine = rowBytes;
    r.RowAlignment = 1;
    r.BitsPerComponent = 1;
    r.ComponentsPerPixel = 1;
    r.TransparentColorIndex = -1;
    r.ColorCount = 2;
    r.Data = const_cast<uint8_t*>(rows.data());  // only read
    const ColorRecord background{255, 255, 255, 0};
    for (uint16_t bytesPerPixel : {3, 4})
        for (bool ex : {false, true}) {
            SCOPED_TRACE(std::string(ex ? "DDBEx" : "DDB") + ", BytesPerPixel " + std::to_string(bytesPerPixel));
            r.BytesPerPixel = bytesPerPixel;
            const int status = InChild([&] {
                HBITMAP ddb = reinterpret_cast<HBITMAP>(&r);  // must come back null
                zelTestFailAllocation(0);
                const uint16_t code = ex ? zelConvertBitmapIntoDDBEx(&r, &ddb, &background) : zelConvertBitmapIntoDDB(&r, &ddb);
                if (code != ZEL_ERR_UNUSABLE) return 1;
                if (ddb != nullptr) return 2;
                if (zelTestAllocationCount() != 0) return 3;  // refused before any allocation
                return 0;
            });
            EXPECT_EQ(status, 0) << "-1: the call crashed; 1: not refused with 50; 2: a handle; 3: allocated first";
        }
#if !defined(_WIN32)
    // The control, on the stand-in GDI: the consistent record converts.
    r.BytesPerPixel = 0;
    HBITMAP ddb = nullptr;
    EXPECT_EQ(zelConvertBitmapIntoDDB(&r, &ddb), 0);
    EXPECT_NE(ddb, nullptr);
    if (ddb != nullptr) zel::platform::DeleteGdiObject(ddb);
#endif
}

}  // namespace
}  // namespace robust
