// SPDX-License-Identifier: MIT
#include "robustness/operations.h"

#include <cstring>

#if !defined(_WIN32)
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include "platform/clipboard.h"
#include "platform/gdi.h"
#include "platform/memory.h"
#include "zelbase.h"

namespace robust {
namespace {

using zeltest::Bitmap;

// The count operation returns its count where other operations return a status code, so a failure
// has no separate code: all bits set stands for it, and the operation's table entry lists it as
// its allocation code.
constexpr uint32_t kNoCount = 0xFFFFFFFFu;

const ColorRecord kRed{220, 30, 40, 255};
const ColorRecord kBlue{10, 60, 230, 128};
// 65516 is 65536 - 20, the 16-bit pattern of -20.
const ColorRecord kBalance{20, 65516, 7, 0};  // offsets: +20, -20, +7

// Built once, on the first call. The memset clears the rest of the record, since just the first
// nine Matrix entries are filled. The weights add up to 8 (four ones, four twos and -4), the same
// as Divisor, so the kernel itself neither brightens nor darkens a flat area; Bias then makes a
// result differ from its input even there.
const FilterMatrix& Kernel() {
    static const FilterMatrix m = [] {
        FilterMatrix f;
        std::memset(&f, 0, sizeof f);
        f.Size = 3;
        const int16_t w[9] = {1, 2, 1, 2, -4, 2, 1, 2, 1};
        std::memcpy(f.Matrix, w, sizeof w);
        f.Divisor = 8;
        f.Bias = 3;
        return f;
    }();
    return m;
}

// A self-crossing pentagram: every polygon edge case of the fill in a few
// points (crossings, shared vertices, a horizontal edge).
const ZelPoint kStar[] = {{4, 0}, {7, 6}, {0, 2}, {8, 2}, {1, 6}, {4, 0}};
// An open chain: its last point differs from its first, whereas kStar repeats (4, 0) to close
// itself. The point counts passed in Build, 4 here and 6 for kStar with the repeated point, are
// written by hand and must follow any change to these arrays.
const ZelPoint kChain[] = {{0, 0}, {8, 3}, {2, 6}, {6, 1}};

// The type lists decide which pixel formats the tests hand to an operation. They are not
// interchangeable: the tone list has PX_BGRA where the filter list has PX_RGBA, and only the
// colour and interchange lists bring in PX_ARGB.
const std::vector<uint16_t> kTone = {PX_GREY, PX_INDEXED, PX_RGB, PX_BGRA};
const std::vector<uint16_t> kToneAndBinary = {PX_BINARY, PX_GREY, PX_INDEXED, PX_RGB, PX_BGRA};
const std::vector<uint16_t> kColour = {PX_RGB, PX_BGRA, PX_ARGB};
const std::vector<uint16_t> kFilter = {PX_GREY, PX_INDEXED, PX_RGB, PX_RGBA};
const std::vector<uint16_t> kDraw = {PX_GREY, PX_INDEXED, PX_RGB, PX_BGRA};
const std::vector<uint16_t> kInterchange = {PX_BINARY, PX_GREY, PX_INDEXED, PX_RGB, PX_BGRA, PX_ARGB};
const std::vector<uint16_t> kFiles = {PX_GREY, PX_RGB};
const std::vector<uint16_t> kOne = {PX_RGB};

// Codes an operation may answer when an allocation fails. Operations built with Frame may give
// either of these two, those built with Clone only ZEL_ERR_MEMORY.
const std::vector<uint32_t> kFrameCodes = {ZEL_ERR_MEMORY, ZEL_ERR_WORK_BITMAP};
const std::vector<uint32_t> kMemory = {ZEL_ERR_MEMORY};

// Sets only what every entry must state. Size, flags and allocation codes keep the defaults of
// Operation until a caller changes them, so an entry that needs a larger bitmap or a looser
// failure rule has to say so itself.
Operation Make(const char* name, Input in, Output out, std::vector<uint16_t> types) {
    Operation op;
    op.name = name;
    op.input = in;
    op.output = out;
    op.types = std::move(types);
    return op;
}

// For operations that work in place when the destination is null and otherwise put their result
// there. takesDestination makes the tests run them both ways.
Operation Frame(const char* name, std::vector<uint16_t> types, std::function<uint32_t(Env&)> call) {
    Operation op = Make(name, Input::Bitmap, Output::InPlaceOrDestination, std::move(types));
    op.allocationCodes = kFrameCodes;
    op.takesDestination = true;
    op.call = std::move(call);
    return op;
}

// For operations that clone the source before they change it. Pass shape as true when the
// operation allocates again after the clone, as the shapes do for their work lists: a failure at
// that point may leave the copy in the destination or, in place, a part of the drawing in the
// source.
Operation Clone(const char* name, std::vector<uint16_t> types, bool shape, std::function<uint32_t(Env&)> call) {
    Operation op = Make(name, Input::Bitmap, Output::InPlaceOrDestination, std::move(types));
    op.allocationCodes = kMemory;
    op.takesDestination = true;
    op.failureMayKeepCopy = shape;
    op.inPlaceFailureMayDraw = shape;
    op.call = std::move(call);
    return op;
}

// For everything that does not choose between in place and a destination. takesDestination stays
// at its default; an operation with Output::ResultBitmap still gets a destination, because
// Fixture::Fresh supplies one for that output whatever its argument says.
Operation Other(const char* name, Input in, Output out, std::vector<uint16_t> types, std::vector<uint32_t> codes,
                std::function<uint32_t(Env&)> call) {
    Operation op = Make(name, in, out, std::move(types));
    op.allocationCodes = std::move(codes);
    op.call = std::move(call);
    return op;
}

// The names are more than labels: tests select their expectations by comparing them, either whole
// (\"Normalize\", \"Sepia\") or by prefix (\"Draw\", \"AddText\", \"DropShadow\"). Renaming an
// entry, or adding one whose name starts with such a prefix, changes what those tests expect of
// it.
std::vector<Operation> Build() {
    std::vector<Operation> t;
    // Negative and the tone curves.
    t.push_back(Frame("Negative", kToneAndBinary, [](Env& e) { return zelNegative(e.src, e.dst); }));
    t.push_back(Frame("Brightness", kTone, [](Env& e) { return zelBrightness(e.src, e.dst, 40); }));
    t.push_back(Frame("Contrast", kTone, [](Env& e) { return zelContrast(e.src, e.dst, -30); }));
    t.push_back(Frame("Gamma", kTone, [](Env& e) { return zelGamma(e.src, e.dst, 1.8); }));
    t.push_back(Frame("LogCorrection", kTone, [](Env& e) { return zelLogCorrection(e.src, e.dst); }));
    t.push_back(Frame("Adjust", kTone, [](Env& e) { return zelAdjust(e.src, e.dst, 10, 20, 0.8); }));
    // Histogram operations.
    t.push_back(Frame("Normalize", kTone, [](Env& e) { return zelNormalize(e.src, e.dst); }));
    t.push_back(Frame("AutomaticLevels", kTone, [](Env& e) { return zelAutomaticLevels(e.src, e.dst); }));
    t.push_back(Frame("Equalize", kTone, [](Env& e) { return zelEqualize(e.src, e.dst); }));
    t.push_back(Frame("AutomaticContrast", kTone, [](Env& e) { return zelAutomaticContrast(e.src, e.dst); }));
    t.push_back(Frame("EqualizeOnLuminance", kTone, [](Env& e) { return zelEqualizeOnLuminance(e.src, e.dst); }));
    t.push_back(Frame("Balance", kTone, [](Env& e) { return zelBalance(e.src, e.dst, &kBalance); }));
    // HLS and sepia: the clone frame, code 5 only.
    t.push_back(Clone("AdjustHLS", kColour, false, [](Env& e) { return zelAdjustHLS(e.src, e.dst, 30, -10, 20); }));
    t.push_back(Clone("Sepia", kColour, false, [](Env& e) { return zelSepia(e.src, e.dst, 60); }));
    t.push_back(Clone("SepiaEx", kColour, false, [](Env& e) { return zelSepiaEx(e.src, e.dst, 60, &kBlue); }));
    // Channel swap and colour counting; the count needs more than 820 colours
    // so that its slot array grows.
    t.push_back(Frame("SwapColors", {PX_GREY, PX_RGB, PX_ARGB}, [](Env& e) { return zelSwapColors(e.src, e.dst, 3); }));
    {
        // 41 x 23 is 943 pixels, enough for random RGB or BGRA pixels to pass the 820 colours. A
        // bitmap of the indexed or grey type cannot get there, having at most 256 values, so it
        // covers the path without growth.
        Operation op = Other("GetNumberOfColorsUsed", Input::Bitmap, Output::Count, kTone, {kNoCount},
                             [](Env& e) { return zelGetNumberOfColorsUsed(e.src); });
        op.width = 41;
        op.height = 23;
        t.push_back(op);
    }
    // Convolution and presets.
    t.push_back(Frame("Convolve", kFilter, [](Env& e) { return zelConvolve(e.src, e.dst, &Kernel()); }));
    t.push_back(Frame("EnhanceDetail", kFilter, [](Env& e) { return zelEnhanceDetail(e.src, e.dst); }));
    t.push_back(Frame("EnhanceFocus", kFilter, [](Env& e) { return zelEnhanceFocus(e.src, e.dst); }));
    t.push_back(Frame("FocusRestoration", kFilter, [](Env& e) { return zelFocusRestoration(e.src, e.dst); }));
    t.push_back(Frame("EdgeDetectLight", kFilter, [](Env& e) { return zelEdgeDetectLight(e.src, e.dst); }));
    t.push_back(Frame("EdgeDetectMedium", kFilter, [](Env& e) { return zelEdgeDetectMedium(e.src, e.dst); }));
    t.push_back(Frame("EdgeDetectHeavy", kFilter, [](Env& e) { return zelEdgeDetectHeavy(e.src, e.dst); }));
    t.push_back(Frame("Emboss", kFilter, [](Env& e) { return zelEmboss(e.src, e.dst); }));
    t.push_back(Frame("EmbossMore", kFilter, [](Env& e) { return zelEmbossMore(e.src, e.dst); }));
    // Smoothing and sharpening.
    t.push_back(Frame("Average", kFilter, [](Env& e) { return zelAverage(e.src, e.dst, 4); }));
    t.push_back(Frame("Soften", kFilter, [](Env& e) { return zelSoften(e.src, e.dst, 70); }));
    t.push_back(Frame("Blur", kFilter, [](Env& e) { return zelBlur(e.src, e.dst, 50); }));
    t.push_back(Frame("GaussianBlur", kFilter, [](Env& e) { return zelGaussianBlur(e.src, e.dst, 5); }));
    t.push_back(Frame("Sharpen", kFilter, [](Env& e) { return zelSharpen(e.src, e.dst, 80); }));
    // Rank and noise filters: sizes that take the network and histogram paths.
    t.push_back(Frame("Maximum", kFilter, [](Env& e) { return zelMaximum(e.src, e.dst, 5); }));
    t.push_back(Frame("Minimum", kFilter, [](Env& e) { return zelMinimum(e.src, e.dst, 3); }));
    t.push_back(Frame("MedianBox", kFilter, [](Env& e) { return zelMedianBox(e.src, e.dst, 9); }));
    t.push_back(Frame("MedianCross", kFilter, [](Env& e) { return zelMedianCross(e.src, e.dst, 4); }));
    t.push_back(Frame("ReduceNoise", kFilter, [](Env& e) { return zelReduceNoise(e.src, e.dst); }));
    // Drop shadow: a canvas and mask need 64 pixels or more; keep-size
    // resizes; a small bitmap passes through the base library's copy.
    {
        Operation op = Frame("DropShadow", {PX_GREY, PX_RGB, PX_BGRA},
                             [](Env& e) { return zelDropShadow(e.src, e.dst, 40, 6, 0); });
        op.width = 70;
        op.height = 66;
        t.push_back(op);
        // push_back stored a copy, so changing op here leaves the DropShadow entry as it was. The
        // second entry inherits the 70 x 66 size, the codes and the destination flag, and replaces
        // only the name, types and call.
        op.name = "DropShadowKeepSize";
        op.types = {PX_INDEXED, PX_RGBA};
        op.call = [](Env& e) { return zelDropShadow(e.src, e.dst, 3, 4, 1); };
        t.push_back(op);
    }
    // Same arguments as DropShadow, but with the default width and height, so the size of the
    // bitmap is what sends it down the other path.
    t.push_back(Frame("DropShadowSmall", kOne, [](Env& e) { return zelDropShadow(e.src, e.dst, 40, 6, 0); }));
    // Drawing: points and lines, then shapes (work lists from the base library).
    t.push_back(Clone("DrawPointColor", kDraw, false,
                      [](Env& e) { return zelDrawPointColor(e.src, 4, 3, 3, &kRed, e.dst); }));
    // The line starts at a negative coordinate, outside the bitmap, so the operation has to clip
    // it.
    t.push_back(Clone("DrawLineColor", kDraw, false,
                      [](Env& e) { return zelDrawLineColor(e.src, -2, 1, 11, 5, 1, &kRed, 2, e.dst); }));
    t.push_back(Clone("DrawRectangleColor", kDraw, true,
                      [](Env& e) { return zelDrawRectangleColor(e.src, 1, 1, 6, 4, &kBlue, 2, &kRed, 0, e.dst); }));
    t.push_back(Clone("DrawPolylineColor", kDraw, true,
                      [](Env& e) { return zelDrawPolylineColor(e.src, kChain, 4, 3, &kRed, 0, e.dst); }));
    t.push_back(Clone("DrawPolygonColor", kDraw, true,
                      [](Env& e) { return zelDrawPolygonColor(e.src, kStar, 6, &kBlue, 2, &kRed, 0, e.dst); }));
    t.push_back(Clone("DrawCircleColor", kDraw, true,
                      [](Env& e) { return zelDrawCircleColor(e.src, 4, 3, 3, &kBlue, 1, &kRed, 1, e.dst); }));
    // Bitmaps into packed DIBs, DIB sections and DDBs. A DIB section that
    // cannot be created is reported as 0 with a null handle.
    t.push_back(Other("ConvertBitmapIntoDIB", Input::Bitmap, Output::GlobalBlock, kInterchange, kMemory,
                      [](Env& e) { return zelConvertBitmapIntoDIB(e.src, &e.outBlock); }));
    {
        Operation op = Other("ConvertBitmapIntoDIBSection", Input::Bitmap, Output::GdiBitmap, kInterchange, kMemory,
                             [](Env& e) { return zelConvertBitmapIntoDIBSection(e.src, &e.outGdi); });
        // Lets a failed allocation end in code 0 without a bitmap. Outcome then holds the four
        // bytes of the code and nothing more.
        op.failureMayDegrade = true;
        t.push_back(op);
    }
    t.push_back(Other("ConvertBitmapIntoDDB", Input::Bitmap, Output::GdiBitmap, kInterchange, kMemory,
                      [](Env& e) { return zelConvertBitmapIntoDDB(e.src, &e.outGdi); }));
    t.push_back(Other("ConvertBitmapIntoDDBEx", Input::Bitmap, Output::GdiBitmap, {PX_RGBA, PX_ARGB, PX_INDEXED},
                      kMemory, [](Env& e) { return zelConvertBitmapIntoDDBEx(e.src, &e.outGdi, &kBlue); }));
    // The parameter and info records are zeroed locals of the call, so nothing a load writes into
    // them can reach the next run.
    t.push_back(Other("LoadBitmapIntoDIB", Input::ImageFile, Output::GlobalBlock, kFiles, kMemory, [](Env& e) {
        LoadParameters p{};
        LoadInfo info{};
        return zelLoadBitmapIntoDIB(e.file.c_str(), &e.outBlock, &p, &info);
    }));
    {
        Operation op = Other("LoadBitmapIntoDIBSection", Input::ImageFile, Output::GdiBitmap, kFiles, kMemory,
                             [](Env& e) {
                                 LoadParameters p{};
                                 LoadInfo info{};
                                 return zelLoadBitmapIntoDIBSection(e.file.c_str(), &e.outGdi, &p, &info);
                             });
        op.failureMayDegrade = true;
        t.push_back(op);
    }
    t.push_back(Other("LoadBitmapIntoDDB", Input::ImageFile, Output::GdiBitmap, kFiles, kMemory, [](Env& e) {
        LoadParameters p{};
        LoadInfo info{};
        return zelLoadBitmapIntoDDB(e.file.c_str(), &e.outGdi, &p, &info);
    }));
    // Packed DIBs, DDBs, the clipboard and the screen into bitmaps. A DDB whose
    // read-back block cannot be allocated cannot be read: 50.
    t.push_back(Other("ConvertDIBMemoryIntoBitmap", Input::PackedDibMemory, Output::ResultBitmap, kInterchange,
                      kMemory, [](Env& e) { return zelConvertDIBMemoryIntoBitmap(e.dib.data(), e.dst); }));
    t.push_back(Other("ConvertDIBIntoBitmap", Input::DibHandle, Output::ResultBitmap, kInterchange, kMemory,
                      [](Env& e) { return zelConvertDIBIntoBitmap(e.inBlock, e.dst); }));
    t.push_back(Other("ConvertDDBIntoBitmap", Input::Ddb, Output::ResultBitmap, kInterchange,
                      {ZEL_ERR_MEMORY, ZEL_ERR_UNUSABLE},
                      [](Env& e) { return zelConvertDDBIntoBitmap(e.inGdi, e.dst); }));
    // The call takes nothing from Env but the destination: its input is the clipboard that Fresh
    // filled. Another clipboard operation between Fresh and the call would change what is
    // imported.
    t.push_back(Other("ImportFromClipboard", Input::Clipboard, Output::ResultBitmap, {PX_INDEXED, PX_RGB, PX_BGRA},
                      {ZEL_ERR_MEMORY, ZEL_ERR_UNUSABLE}, [](Env& e) { return zelImportFromClipboard(e.dst); }));
    t.push_back(Other("ExportIntoClipboard", Input::Bitmap, Output::ClipboardContents, {PX_BINARY, PX_INDEXED, PX_RGB},
                      {ZEL_ERR_MEMORY, ZEL_ERR_SYSTEM}, [](Env& e) { return zelExportIntoClipboard(e.src); }));
    {
        // The area lies well inside the 32 x 24 screen that PrivateScreen starts. ZEL_ERR_SYSTEM
        // is listed, and mayBeUnavailable set, because a machine without a usable display refuses
        // the capture for reasons unrelated to memory.
        Operation op = Other("ImportFromHWND", Input::Screen, Output::ResultBitmap, kOne,
                             {ZEL_ERR_MEMORY, ZEL_ERR_UNUSABLE, ZEL_ERR_SYSTEM}, [](Env& e) {
                                 const WorkRegion area{3, 2, 12, 9};
                                 return zelImportFromHWND(nullptr, &area, e.dst);
                             });
        op.mayBeUnavailable = true;
        t.push_back(op);
    }
    // Text: only the section header is the library's allocation that fails the
    // call; a missing alpha plane keeps the colour text and reports 0.
    {
        Operation op = Other("AddText", Input::Bitmap, Output::InPlaceOrDestination, {PX_RGB, PX_BGRA, PX_INDEXED},
                             kMemory, [](Env& e) {
                                 return zelAddText(e.src, "Ag", "DejaVu Sans", 0, 0, 8, 0, 0, 1, 0, 1, 1, &kRed);
                             });
        op.width = 24;
        op.height = 14;
        op.failureMayDegrade = true;
        t.push_back(op);
        op.name = "AddTextW";
        // The strings are spelled out unit by unit, each with its own closing zero, so they do not
        // depend on the width of wchar_t, which is 16 bits on Windows and 32 on Linux. 0x00E9 puts
        // a character beyond ASCII into the text.
        op.call = [](Env& e) {
            static const ZELWCHAR text[] = {'A', 0x00E9, 'g', 0};
            static const ZELWCHAR font[] = {'D', 'e', 'j', 'a', 'V', 'u', ' ', 'S', 'a', 'n', 's', 0};
            return zelAddTextW(e.src, text, font, 1, 1, 9, 0, 1, 0, 1, 0, 1, &kBlue);
        };
        t.push_back(op);
    }
    t.push_back(Other("GetTextExtent", Input::Nothing, Output::Extent, kOne, kMemory, [](Env& e) {
        return zelGetTextExtent("Extent", "DejaVu Sans", 12, 0, 0, 0, 0, 0, 1, &e.extent[0], &e.extent[1]);
    }));
    // The lossless JPEG transform: 255 for every failure. A failed EXIF step
    // (the thumbnail's scratch transform) lets the main transform go on.
    {
        // The transform rewrites the file it is given. It gets the path as wideFile, while Outcome
        // reads the same file back through file; Fresh writes the original bytes again before each
        // run, so runs do not build on one another.
        Operation op = Other("JpegLosslessTransform", Input::JpegFile, Output::File, kOne, {ZEL_ERR_SYSTEM},
                             [](Env& e) { return zelJpegLosslessTransform(e.wideFile.c_str(), 6); });
        op.failureMayDegrade = true;
        t.push_back(op);
    }
    return t;
}

}  // namespace

// Built on the first call and shared afterwards. Build copies the namespace-scope lists above, so
// the first call must come after those are initialised: call it from a test body, not from the
// initialiser of a global in another source file.
const std::vector<Operation>& Operations() {
    static const std::vector<Operation> table = Build();
    return table;
}

// A marker for a destination that has not been written. Fresh stores this address in Env::out, and
// code compares against the address: still equal means the operation left the destination alone,
// which a null start value could not tell from an operation that stored null. It is static storage
// and must not reach zelFreeBitmap.
BitmapRecord* PoisonRecord() {
    static BitmapRecord poison = [] {
        BitmapRecord r;
        std::memset(&r, 0xCD, sizeof r);
        return r;
    }();
    return &poison;
}

// Flattens a bitmap into bytes that depend on its content and not on where it lives, so results of
// separate runs can be compared. Pointers are left out for that reason; Take keeps them. Null
// gives an empty vector, whereas a bitmap gives at least the sixteen bytes of its four facts.
std::vector<uint8_t> ImageBytes(const BitmapRecord* b) {
    if (b == nullptr) return {};
    const int32_t facts[] = {b->PixelType, b->Width, b->Height, b->ColorCount};
    // Sized first and copied in: mingw's g++ 12 warns falsely (stringop-overflow)
    // on a range insert of these bytes into the empty vector.
    std::vector<uint8_t> v(sizeof facts);
    std::memcpy(v.data(), facts, sizeof facts);
    if (b->Data != nullptr) {
        const std::vector<uint8_t> p = zeltest::PixelBytes(b);
        v.insert(v.end(), p.begin(), p.end());
    }
    // 768 is three tables of 256 entries. The last 256 bytes of the map do not count as part of
    // the image here, though Take records all 1024.
    if (b->ColorMap != nullptr) v.insert(v.end(), b->ColorMap, b->ColorMap + 768);
    // The attached blocks (EXIF data, for example) belong to the image: a
    // result that lost them is not the result.
    for (const void* block : {b->Attached1, b->Attached2, b->Attached3}) {
        // The size goes in ahead of the bytes, even when it is zero, so each slot leaves a trace
        // and the same data in another slot gives a different result. The fixture leaves the
        // second slot empty, so the size query is made for an empty slot too. The data itself
        // starts 8 bytes into the block.
        const uint64_t size = zelAttachedDataSize(block);
        const uint8_t* bytes = static_cast<const uint8_t*>(block);
        v.insert(v.end(), reinterpret_cast<const uint8_t*>(&size), reinterpret_cast<const uint8_t*>(&size + 1));
        if (size != 0) v.insert(v.end(), bytes + 8, bytes + 8 + size);
    }
    return v;
}

// An exact copy of the record, pixel rows and colour map, made to show whether a bitmap was
// touched. The record bytes include its pointers, so a replaced buffer shows even if its content
// is equal; for the same reason snapshots of two clones differ. Compare only snapshots of one
// bitmap, before and after a call.
Snapshot Take(const BitmapRecord* b) {
    Snapshot s;
    if (b == nullptr) return s;
    s.record.assign(reinterpret_cast<const uint8_t*>(b), reinterpret_cast<const uint8_t*>(b) + sizeof *b);
    // A negative height or row length would become an enormous size_t in the product below. The
    // record must also describe its real buffer: a test that inflates the dimensions has to take
    // its snapshot from the original record.
    if (b->Data != nullptr && b->Height > 0 && b->BytesPerLine > 0)
        s.pixels.assign(b->Data, b->Data + static_cast<size_t>(b->BytesPerLine) * b->Height);
    if (b->ColorMap != nullptr) s.colorMap.assign(b->ColorMap, b->ColorMap + 1024);
    return s;
}

// Linux: a screen for the capture, from an Xvfb server of our own while the
// fixture lives (none when Xvfb is not installed: the capture then reports 255,
// which the table allows). -noreset: the server would otherwise reset when its
// last client leaves, and refuse the next capture's connection meanwhile.
// Windows tests run inside an X server already.
class PrivateScreen {
public:
    // Starts the server and waits until it accepts clients. With -displayfd, Xvfb picks a free
    // display and writes its number and a newline to the pipe once it is ready, so the read loop
    // delivers both the number and the wait: \"7\" and a newline give DISPLAY \":7\". If Xvfb
    // cannot be run, the child exits, the pipe ends without a digit and DISPLAY is not changed
    // here.
    PrivateScreen() {
#if !defined(_WIN32)
        int fds[2];
        if (pipe(fds) != 0) return;
        pid_ = fork();
        if (pid_ == 0) {
            close(fds[0]);
            const int devnull = open("/dev/null", O_WRONLY);
            dup2(devnull, 1);
            dup2(devnull, 2);
            // The write end stays open across execlp, because pipe does not mark its descriptors
            // close-on-exec; the server gets its number as text.
            const std::string fd = std::to_string(fds[1]);
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "32x24x24", "-br", "-nolisten", "tcp", "-noreset",
                   static_cast<char*>(nullptr));
            // Reached only when execlp fails. _exit skips the exit handlers and does not flush the
            // stdio buffers copied from the test process, whose pending output would otherwise
            // appear twice.
            _exit(127);
        }
        // The parent has to drop its own write end before reading. While it is open, read cannot
        // report the end of the pipe, and a child that died without writing would leave the loop
        // waiting forever.
        close(fds[1]);
        std::string number;
        char c;
        while (pid_ > 0 && read(fds[0], &c, 1) == 1 && c != '\n') number += c;
        close(fds[0]);
        if (number.empty()) return;
        const char* old = std::getenv("DISPLAY");
        // Copied into a string because setenv may invalidate the pointer that getenv returned.
        if (old != nullptr) old_ = old, hadOld_ = true;
        setenv("DISPLAY", (":" + number).c_str(), 1);
#endif
    }
    ~PrivateScreen() {
#if !defined(_WIN32)
        if (hadOld_) {
            setenv("DISPLAY", old_.c_str(), 1);
        } else {
            unsetenv("DISPLAY");
        }
        // pid_ is -1 when the pipe or the fork failed, and kill with -1 would signal every process
        // this user may signal. waitpid then collects the server, so it has ended and leaves no
        // zombie before the next fixture starts one.
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
#endif
    }

private:
#if !defined(_WIN32)
    pid_t pid_ = -1;
#endif
    // The DISPLAY value found before the change. hadOld_ is kept apart because an empty string
    // alone cannot tell an unset variable from one set to nothing.
    std::string old_;
    bool hadOld_ = false;
};

// Prepares once what all runs share: the source bitmap, the input files and, for a capture, the
// screen. Operations never get source_ itself but a clone from Fresh, so each run starts from the
// same pixels.
Fixture::Fixture(const Operation& op, uint16_t type, uint32_t seed) : op_(op) {
    if (op.input == Input::Screen) screen_ = std::make_unique<PrivateScreen>();
    source_ = zeltest::RandomBitmap(type, op.width, op.height, seed, 4, seed % 2 == 1);
    if (type == PX_GREY && source_) {
        // Grey bitmaps with fewer levels take the level-reduction paths.
        source_->ColorCount = 64;
        // The mask keeps each pixel below the 64 levels claimed above: 200 becomes 8.
        for (int32_t y = 0; y < source_->Height; ++y)
            for (int32_t x = 0; x < source_->Width; ++x) *zeltest::PixelAt(source_.get(), x, y) &= 63;
    }
    if (op.input == Input::Bitmap && source_) {
        // Attached data in two of the three slots, which every copy of the
        // bitmap must carry (and whose copies can fail like any allocation).
        const uint8_t exif[] = "Exif\0\0MM\0*\0\0\0\x08 attached to the fixture";
        const uint8_t tag[] = {1, 2, 3, 4, 5};
        // Slots 1 and 3 are used, so a copy has to handle an empty slot between two filled ones.
        // sizeof counts the zeros inside the EXIF text, where a string length would stop at the
        // first. ADD_FAILURE is used because the ASSERT macros return from the function and cannot
        // be used in a constructor.
        if (zelAttachData(source_.get(), 1, exif, sizeof exif) != 0 || zelAttachData(source_.get(), 3, tag, sizeof tag) != 0)
            ADD_FAILURE() << "cannot attach data to the fixture";
    }
    if (op.input == Input::ImageFile) {
        // Written once, since loading only reads the PNG. The JPEG below is kept in memory instead
        // and written by every Fresh, because its operation changes the file.
        dir_ = std::make_unique<zeltest::TempDir>();
        if (zelSaveBitmap(dir_->File("in.png").c_str(), source_.get(), ZELBASE_FORMAT_PNG, 0) != 0)
            ADD_FAILURE() << "cannot save the PNG fixture";
    }
    if (op.input == Input::JpegFile) {
        dir_ = std::make_unique<zeltest::TempDir>();
        zeltest::ExifRecipe exif;
        exif.orientation = 6;
        zeltest::JpegRecipe thumb;
        thumb.width = 8;
        thumb.height = 8;
        exif.thumbnail = zeltest::EncodeJpeg(thumb);
        exif.thumbOrientation = 6;
        zeltest::JpegRecipe recipe;
        // 37 x 21 is no multiple of the 8-pixel JPEG block (five pixels remain each way), so the
        // transform meets partial blocks at both edges.
        recipe.width = 37;
        recipe.height = 21;
        recipe.seed = seed;
        // 0xE1 is the APP1 marker, the segment in which JPEG files carry EXIF data.
        recipe.markers.push_back({0xE1, zeltest::BuildExif(exif)});
        jpeg_ = zeltest::EncodeJpeg(recipe);
    }
}

// Defaulted here rather than in the class, because destroying screen_ needs the full definition of
// PrivateScreen, which exists only in this source file.
Fixture::~Fixture() = default;

// Makes the inputs of a single run; each Env must go back through Release. src is always a clone,
// even for operations that read a file or a handle. A failed preparation is recorded and the run
// goes on, since the ASSERT macros cannot be used in a function that returns a value.
Env Fixture::Fresh(bool withDestination) {
    Env e;
    e.src = zelCloneBitmap(source_.get());
    if (withDestination || op_.output == Output::ResultBitmap) {
        e.out = PoisonRecord();
        e.dst = &e.out;
    }
    switch (op_.input) {
        case Input::PackedDibMemory:
        case Input::DibHandle: {
            HGLOBAL block = nullptr;
            if (zelConvertBitmapIntoDIB(source_.get(), &block) != 0) ADD_FAILURE() << "no packed DIB of the fixture";
            // The handle variant gives the block to the Env, and Release frees it. The memory
            // variant copies the bytes into a vector and frees the block at once, so the operation
            // reads plain memory that is no global block.
            if (op_.input == Input::DibHandle) {
                e.inBlock = block;
            } else {
                const uint8_t* p = static_cast<const uint8_t*>(zel::platform::LockBlock(block));
                e.dib.assign(p, p + zel::platform::BlockSize(block));
                zel::platform::UnlockBlock(block);
                zel::platform::FreeBlock(block);
            }
            break;
        }
        case Input::Ddb:
            if (zelConvertBitmapIntoDDB(source_.get(), &e.inGdi) != 0) ADD_FAILURE() << "no DDB of the fixture";
            break;
        case Input::ImageFile:
            e.file = dir_->File("in.png");
            break;
        case Input::JpegFile:
            e.file = dir_->File("photo.jpg");
            zeltest::WriteFileBytes(e.file, jpeg_);
            e.wideFile = zeltest::Wide(e.file);
            break;
        case Input::Clipboard:
            if (zelExportIntoClipboard(source_.get()) != 0) ADD_FAILURE() << "cannot fill the clipboard";
            break;
        case Input::Bitmap:
            if (op_.output == Output::ClipboardContents) {
                // A different bitmap on the clipboard, which a failed export keeps.
                Bitmap marker(zelAllockBitmap(PX_GREY, 2, 1, 4, nullptr));
                marker->Data[1] = 200;
                if (zelExportIntoClipboard(marker.get()) != 0) ADD_FAILURE() << "cannot fill the clipboard";
                // Reads the marker back from the clipboard now, as the state a failed export must
                // preserve. It starts with the four bytes of code 0, so anything compared with it
                // must also be an Outcome taken with code 0, not with the export's error.
                clipboardBefore_ = Outcome(e, 0);
            }
            break;
        case Input::Screen:
        case Input::Nothing:
            break;
    }
    return e;
}

// Frees what the run holds. The destination is skipped when it is the static poison record, and
// when it is the source, which would otherwise be freed twice. FreeBlock is called for null
// handles too, while GDI handles are tested first. Every pointer and handle is cleared, so the Env
// keeps nothing that is already freed.
void Fixture::Release(Env& e) {
    if (e.out != nullptr && e.out != PoisonRecord() && e.out != e.src) zelFreeBitmap(e.out);
    e.out = nullptr;
    zelFreeBitmap(e.src);
    e.src = nullptr;
    zel::platform::FreeBlock(e.inBlock);
    zel::platform::FreeBlock(e.outBlock);
    if (e.inGdi != nullptr) zel::platform::DeleteGdiObject(e.inGdi);
    if (e.outGdi != nullptr) zel::platform::DeleteGdiObject(e.outGdi);
    e.inBlock = e.outBlock = nullptr;
    e.inGdi = e.outGdi = nullptr;
}

// The names in the directory followed by the whole JPEG as one string, so both a leftover
// temporary file and a changed photo show in one comparison. It needs a fixture with
// Input::JpegFile on which Fresh has run, since only then does photo.jpg exist.
std::vector<std::string> Fixture::FileState() const {
    std::vector<std::string> state = dir_->Entries();
    const std::vector<uint8_t> bytes = zeltest::ReadFileBytes(dir_->File("photo.jpg"));
    state.emplace_back(bytes.begin(), bytes.end());
    return state;
}

// What FileState gives while the photo is untouched and alone in its directory. The name must
// match the one Fresh writes.
std::vector<std::string> Fixture::OriginalFileState() const {
    return {"photo.jpg", std::string(jpeg_.begin(), jpeg_.end())};
}

// Turns a run into bytes, the code first and then whatever the operation produced, so two runs
// agree when their vectors are equal. It only reads the Env and frees just the bitmaps it makes
// itself; Release is still due afterwards.
std::vector<uint8_t> Fixture::Outcome(Env& e, uint32_t code) {
    std::vector<uint8_t> v(4);
    std::memcpy(v.data(), &code, 4);
    auto append = [&v](const std::vector<uint8_t>& more) { v.insert(v.end(), more.begin(), more.end()); };
    switch (op_.output) {
        case Output::InPlaceOrDestination:
            // A destination that is still poison was not written, so the source is described
            // instead. A destination set to null counts as written and adds nothing after the
            // code.
            append(ImageBytes(e.dst != nullptr && e.out != PoisonRecord() ? e.out : e.src));
            break;
        case Output::ResultBitmap:
            if (e.out != PoisonRecord()) append(ImageBytes(e.out));
            break;
        case Output::Count:
            break;
        case Output::GlobalBlock:
            if (e.outBlock != nullptr) {
                const uint8_t* p = static_cast<const uint8_t*>(zel::platform::LockBlock(e.outBlock));
                if (p != nullptr) v.insert(v.end(), p, p + zel::platform::BlockSize(e.outBlock));
                zel::platform::UnlockBlock(e.outBlock);
            }
            break;
        case Output::GdiBitmap:
            if (e.outGdi != nullptr) {
                // A GDI bitmap is compared by converting it back. If that conversion fails,
                // nothing is added and the outcome looks like one without a bitmap, so call this
                // only when allocations can succeed again.
                BitmapRecord* back = nullptr;
                if (zelConvertDDBIntoBitmap(e.outGdi, &back) == 0) append(ImageBytes(back));
                zelFreeBitmap(back);
            }
            break;
        case Output::File:
            append(zeltest::ReadFileBytes(e.file));
            break;
        case Output::ClipboardContents: {
            BitmapRecord* back = nullptr;
            if (zelImportFromClipboard(&back) == 0) append(ImageBytes(back));
            zelFreeBitmap(back);
            break;
        }
        case Output::Extent:
            v.insert(v.end(), reinterpret_cast<const uint8_t*>(e.extent), reinterpret_cast<const uint8_t*>(e.extent + 2));
            break;
    }
    return v;
}

}  // namespace robust
