// SPDX-License-Identifier: MIT
// The posix GDI: DIB sections and device-dependent bitmaps as objects of ours
// that give back through GetDibBits exactly the bytes GDI would, device
// contexts of the screen and in memory, palettes, window stand-ins and the
// metafile steps (there is no metafile format on this platform: playback
// draws nothing).
//
// Device-dependent bitmaps have the screen's depth (32 bits) unless made with
// CreateBitmapOfDepth. Their pixels are kept as blue, green, red and a fourth
// byte, top row first; a bitmap of 8 bits or fewer only ever holds colours of
// its depth's table (below), as a palette device would.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

#include "common/dib_bytes.h"
#include "platform/gdi.h"
#include "platform/posix/objects.h"
#include "zelbase_test.h"

namespace zel {
namespace platform {
namespace posix {
namespace {

// One pixel on its way between DIB rows, object storage and colour matching. The fourth byte is
// carried from 32-bit sources; indexed, 16-bit and 24-bit sources set it to 0.
struct Bgra {
    uint8_t b, g, r, a;
};

// The tables of bitmaps of 1, 4 and 8 bits: black and white; the 16 colours
// of the VGA palette; a 6 x 6 x 6 colour cube followed by 40 greys.
const uint8_t kVga[16][3] = {{0, 0, 0},       {128, 0, 0},   {0, 128, 0},   {128, 128, 0},
                             {0, 0, 128},     {128, 0, 128}, {0, 128, 128}, {192, 192, 192},
                             {128, 128, 128}, {255, 0, 0},   {0, 255, 0},   {255, 255, 0},
                             {0, 0, 255},     {255, 0, 255}, {0, 255, 255}, {255, 255, 255}};

// The colours a bitmap of this depth may hold, 2^bits of them. GetDibBits writes this table out
// for callers and CopyArea matches pixels to it, so both must use the same one for the indices to
// give back the stored colours. bits must be from 1 to 8.
std::vector<RgbQuad> DefaultTable(uint32_t bits) {
    std::vector<RgbQuad> t;
    if (bits == 1) {
        t = {{0, 0, 0, 0}, {255, 255, 255, 0}};
    } else if (bits == 4) {
        // kVga is written red first, while the quad takes blue first, hence the reversed order.
        for (const auto& c : kVga) t.push_back({c[2], c[1], c[0], 0});
    } else if (bits == 8) {
        // The nesting fixes the index as 36 * r + 6 * g + b, in steps of 51: pure red (5, 0, 0) is
        // entry 180. The cube fills entries 0 to 215.
        for (int r = 0; r < 6; ++r)
            for (int g = 0; g < 6; ++g)
                for (int b = 0; b < 6; ++b)
                    t.push_back({static_cast<uint8_t>(b * 51), static_cast<uint8_t>(g * 51),
                                 static_cast<uint8_t>(r * 51), 0});
        // The greys take entries 216 to 255. Division truncates: i = 1 gives 6, and i = 39 gives
        // exactly 255.
        for (int i = 0; i < 40; ++i) {
            const uint8_t v = static_cast<uint8_t>(i * 255 / 39);
            t.push_back({v, v, v, 0});
        }
    } else {
        // 2, 3, 5, 6 and 7 bits: a grey ramp of 2^bits levels.
        const uint32_t n = 1u << bits;
        // For 2 bits, n is 4 and the levels are 0, 85, 170 and 255. Dividing by n - 1 makes the
        // last one full white.
        for (uint32_t i = 0; i < n; ++i) {
            const uint8_t v = static_cast<uint8_t>(i * 255 / (n - 1));
            t.push_back({v, v, v, 0});
        }
    }
    return t;
}

// Smallest squared distance over blue, green and red; the fourth byte does not count. In the
// two-colour table a grey of 127 goes to black and one of 128 to white.
uint32_t Nearest(const std::vector<RgbQuad>& table, Bgra p) {
    uint32_t best = 0;
    int64_t bestDistance = INT64_MAX;
    for (uint32_t i = 0; i < table.size(); ++i) {
        const int64_t db = int64_t(table[i].blue) - p.b, dg = int64_t(table[i].green) - p.g,
                      dr = int64_t(table[i].red) - p.r;
        const int64_t d = db * db + dg * dg + dr * dr;
        // The strict comparison lets the lowest index win among equal distances, so a colour
        // listed twice is always given by its first entry.
        if (d < bestDistance) {
            bestDistance = d;
            best = i;
        }
    }
    return best;
}

// Bytes in one DIB row, padded to a multiple of 4. Three pixels of 24 bits are 72 bits: (72 + 31)
// / 32 = 3 words, so 12 bytes for 9 bytes of colour. width must be positive, as the cast to
// unsigned would turn a negative one into a huge length.
uint64_t RowLength(uint32_t bits, int64_t width) {
    return ((static_cast<uint64_t>(bits) * static_cast<uint64_t>(width) + 31) / 32) * 4;
}

// A readable DIB: header facts, colour table, rows.
struct DibView {
    // The view owns nothing: table and rows point into the caller's memory, which must outlive it.
    // MakeView fills it in, and At relies on the checks made there.
    int32_t width = 0, height = 0;
    bool topDown = false;
    uint32_t bits = 0;
    // Quads of blue, green, red and an unused byte, read by At for depths up to 8 bits.
    const uint8_t* table = nullptr;
    uint32_t tableEntries = 0;
    const uint8_t* rows = nullptr;
    size_t stride = 0;
    // In the order red, green, blue. The defaults are five bits each, the layout of a 16-bit DIB
    // without masks of its own; MakeView replaces them when the DIB brings masks.
    uint32_t masks[3] = {0x7C00, 0x03E0, 0x001F};
    bool bitfields = false;  // 32-bit rows laid out by masks rather than as blue, green, red, alpha

    // Pixel (x, y), y counted from the top row.
    Bgra At(int32_t x, int32_t y) const {
        // Rows of a bottom-up DIB start with the lowest one: with height 3, the top row y = 0 is
        // stored row 2. x and y are not checked here, so the caller keeps them within width and
        // height.
        const uint8_t* row = rows + static_cast<size_t>(topDown ? y : height - 1 - y) * stride;
        uint32_t index = 0;
        switch (bits) {
            // The leftmost pixel is the highest bit: x = 10 is in byte 1, shifted down by 7 - 2 =
            // 5.
            case 1: index = (row[x / 8] >> (7 - x % 8)) & 1; break;
            // Two pixels share a byte, the even one in the high half.
            case 4: index = (x & 1) ? (row[x / 2] & 0x0F) : (row[x / 2] >> 4); break;
            case 8: index = row[x]; break;
            case 16: {
                const uint32_t w = dib::LoadLe16(row + 2 * static_cast<size_t>(x));
                return {Channel(w, masks[2]), Channel(w, masks[1]), Channel(w, masks[0]), 0};
            }
            case 24: return {row[3 * x], row[3 * x + 1], row[3 * x + 2], 0};
            case 32: {
                if (!bitfields) return {row[4 * x], row[4 * x + 1], row[4 * x + 2], row[4 * x + 3]};
                // Bit-field masks place the colours anywhere in the word; the
                // top byte is the alpha only when no mask covers it.
                const uint32_t w = dib::LoadLe32(row + 4 * static_cast<size_t>(x));
                const bool alpha = ((masks[0] | masks[1] | masks[2]) & 0xFF000000u) == 0;
                return {Channel(w, masks[2]), Channel(w, masks[1]), Channel(w, masks[0]),
                        static_cast<uint8_t>(alpha ? w >> 24 : 0)};
            }
            default: return {0, 0, 0, 0};
        }
        // A pixel may hold an index past a table shorter than 2^bits; it reads as black instead of
        // reading beyond the table.
        if (index >= tableEntries) return {0, 0, 0, 0};
        const uint8_t* q = table + 4 * index;
        return {q[0], q[1], q[2], 0};
    }
    // Takes the bits under the mask and stretches them to 0..255. With mask 0x7C00 the shift is 10
    // and the maximum 31, so a field of 16 becomes 16 * 255 / 31 = 131, and 31 becomes 255.
    static uint8_t Channel(uint32_t word, uint32_t mask) {
        // An empty mask has no lowest set bit for the loop below to find, so it must leave here;
        // the channel is then 0.
        if (mask == 0) return 0;
        int shift = 0;
        while (((mask >> shift) & 1u) == 0) ++shift;
        const uint64_t max = mask >> shift;
        return static_cast<uint8_t>(((word & mask) >> shift) * 255 / max);
    }
};

// Builds a view of info (header and table) and rows (null: right after the
// table). With `available` known, every part must lie within it.
bool MakeView(const uint8_t* info, const uint8_t* rows, size_t available, DibView* v) {
    // Checked before the copy, which reads a whole header from info.
    if (available < sizeof(DibHeader)) return false;
    DibHeader h;
    std::memcpy(&h, info, sizeof h);
    // Only the plain header size is taken. INT32_MIN is refused because its magnitude does not fit
    // the int32_t height of the view.
    if (h.biSize != sizeof(DibHeader) || h.biWidth <= 0 || h.biHeight == 0 || h.biHeight == INT32_MIN) return false;
    const uint32_t bits = h.biBitCount;
    if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32) return false;
    // Masks have a meaning for 16 and 32 bits only. Any other depth with this compression, and
    // every other compression, is refused on the next line.
    const bool bitfields = h.biCompression == kBiBitfields && (bits == 16 || bits == 32);
    if (h.biCompression != kBiRgb && !bitfields) return false;
    const uint64_t entries = dib::ColorTableEntries(bits, h.biClrUsed);
    // With bit fields, three 4-byte masks stand between the header and the table.
    const uint64_t tableOffset = sizeof(DibHeader) + (bitfields ? 12 : 0);
    // All declared entries are skipped to find the rows, even those beyond what the depth can
    // index.
    const uint64_t rowsOffset = tableOffset + 4 * entries;
    const uint64_t stride = RowLength(bits, h.biWidth);
    // Widened to 64 bits before the sign is changed. With stride below 2^33 and height below 2^31,
    // their product cannot pass 2^64.
    const uint64_t height = h.biHeight < 0 ? -static_cast<int64_t>(h.biHeight) : h.biHeight;
    if (rows == nullptr) {
        // Compared part by part: the sum could pass 2^64 for hostile sizes.
        if (rowsOffset > available || stride * height > available - rowsOffset) return false;
        rows = info + rowsOffset;
    } else if (rowsOffset > available) {
        // Rows passed separately carry no length, so only the header, masks and table are held to
        // available. The caller answers for stride * height bytes behind rows.
        return false;
    }
    v->width = h.biWidth;
    v->height = static_cast<int32_t>(height);
    v->topDown = h.biHeight < 0;
    v->bits = bits;
    v->table = info + tableOffset;
    // At most 2^bits entries can be indexed. Deeper formats get 0, since their pixels hold colours
    // and not indices.
    v->tableEntries = bits <= 8 ? static_cast<uint32_t>(std::min<uint64_t>(entries, 1u << bits)) : 0;
    v->rows = rows;
    v->stride = static_cast<size_t>(stride);
    if (bitfields) {
        // The masks are stored as red, green, blue, the order At expects. They are read byte by
        // byte through LoadLe32 because info need not be aligned.
        for (int i = 0; i < 3; ++i) v->masks[i] = dib::LoadLe32(info + sizeof(DibHeader) + 4 * i);
        v->bitfields = true;
    } else if (bits == 32) {
        v->masks[0] = 0xFF0000;
        v->masks[1] = 0xFF00;
        v->masks[2] = 0xFF;
    }
    return true;
}

// Pixel (x, y) of a bitmap object, y from the top row.
Bgra BitmapPixel(const zelGdiObject* o, int32_t x, int32_t y) {
    // A section's pixels stay in their own DIB format and are decoded at each call, so changes
    // written through its bits pointer are seen. Building the view for each pixel is costly, which
    // is why GetDibBits makes one view for the whole image.
    if (o->section) {
        DibView v;
        MakeView(o->info.data(), o->bits, o->info.size(), &v);
        return v.At(x, y);
    }
    const uint8_t* p = o->pixels.data() + (static_cast<size_t>(y) * o->width + x) * 4;
    return {p[0], p[1], p[2], p[3]};
}

// Writes one pixel of a device-dependent bitmap, and must not be given a section, whose pixels are
// not in this array. With a table the colour is first replaced by its nearest entry and the fourth
// byte becomes 0; without one all four bytes are stored unchanged.
void StoreDdbPixel(zelGdiObject* o, int32_t x, int32_t y, Bgra c, const std::vector<RgbQuad>* table) {
    if (table != nullptr) {
        const RgbQuad& q = (*table)[Nearest(*table, c)];
        c = {q.blue, q.green, q.red, 0};
    }
    uint8_t* p = o->pixels.data() + (static_cast<size_t>(y) * o->width + x) * 4;
    p[0] = c.b;
    p[1] = c.g;
    p[2] = c.r;
    p[3] = c.a;
}

// The 1 x 1 bitmap a new memory context starts with. It is made once, on the first call, and the
// stock flag keeps DeleteGdiObject from freeing it. The first call takes ObjectLock, so a caller
// must not hold that lock already: a std::mutex cannot be locked twice by one thread.
zelGdiObject* StockMonoBitmap() {
    static zelGdiObject* stock = [] {
        zelGdiObject* o = new zelGdiObject;
        o->width = o->height = 1;
        o->bitsPixel = 1;
        o->pixels.assign(4, 0);
        o->stock = true;
        std::lock_guard<std::mutex> guard(ObjectLock());
        AddObject(o);
        return o;
    }();
    return stock;
}

// The 20-colour palette a context counts as having until another is selected. Like the stock
// bitmap it is made on first use under ObjectLock, so it must be asked for before the caller takes
// the lock.
zelGdiObject* StockDefaultPalette() {
    static zelGdiObject* stock = [] {
        static const uint8_t kSystem[20][3] = {
            {0, 0, 0},       {128, 0, 0},     {0, 128, 0},     {128, 128, 0},   {0, 0, 128},
            {128, 0, 128},   {0, 128, 128},   {192, 192, 192}, {192, 220, 192}, {166, 202, 240},
            {255, 251, 240}, {160, 160, 164}, {128, 128, 128}, {255, 0, 0},     {0, 255, 0},
            {255, 255, 0},   {0, 0, 255},     {255, 0, 255},   {0, 255, 255},   {255, 255, 255}};
        zelGdiObject* o = new zelGdiObject;
        o->kind = zelGdiObject::Kind::Palette;
        for (const auto& c : kSystem) o->entries.push_back({c[0], c[1], c[2], 0});
        o->stock = true;
        std::lock_guard<std::mutex> guard(ObjectLock());
        AddObject(o);
        return o;
    }();
    return stock;
}

// Call with ObjectLock held. The list of live objects is asked first, so that the kind is not read
// from a handle already deleted.
bool LiveBitmap(const zelGdiObject* o) { return IsLiveObject(o) && o->kind == zelGdiObject::Kind::Bitmap; }

// The largest bitmap made here: what a 32-bit DIB row length times height
// can describe.
bool SizeAllowed(uint64_t bytes) { return bytes <= UINT32_MAX; }

}  // namespace

// A zero-filled device-dependent bitmap, not yet registered: the caller must pass it to AddObject
// under ObjectLock before giving it out, or the other functions will not accept it. Pixels take 4
// bytes at any bitsPixel, which is only the depth reported. Null for sizes that are not positive,
// too large or not allocatable.
zelGdiObject* NewDdb(int32_t width, int32_t height, uint16_t bitsPixel) {
    if (width <= 0 || height <= 0) return nullptr;
    const uint64_t bytes = static_cast<uint64_t>(width) * static_cast<uint64_t>(height) * 4;
    // 32768 x 32768 pixels would be exactly 2^32 bytes and are refused; one row fewer still passes
    // this limit.
    if (!SizeAllowed(bytes) || !zelTestAllocationAllowed()) return nullptr;
    zelGdiObject* o = new (std::nothrow) zelGdiObject;
    if (o == nullptr) return nullptr;
    try {
        o->pixels.assign(static_cast<size_t>(bytes), 0);
    } catch (const std::bad_alloc&) {
        // The vector reports a lack of memory by throwing. It is turned into null here, after
        // freeing the half-made object, since callers test for null.
        delete o;
        return nullptr;
    }
    o->width = width;
    o->height = height;
    o->bitsPixel = bitsPixel;
    return o;
}

// MakeView gets no separate rows, so header, table and pixels must all lie within size. The result
// is always 32 bits deep and keeps the alpha of a 32-bit source.
HBITMAP DdbFromPackedDib(const uint8_t* dib, size_t size) {
    DibView v;
    if (!MakeView(dib, nullptr, size, &v)) return nullptr;
    zelGdiObject* o = NewDdb(v.width, v.height, 32);
    if (o == nullptr) return nullptr;
    for (int32_t y = 0; y < v.height; ++y)
        for (int32_t x = 0; x < v.width; ++x) StoreDdbPixel(o, x, y, v.At(x, y), nullptr);
    // The lock is needed only from here on: until AddObject the bitmap is unknown to other threads
    // and can be filled without it.
    std::lock_guard<std::mutex> guard(ObjectLock());
    AddObject(o);
    return o;
}

}  // namespace posix

using namespace posix;

// ---- device contexts ----

DeviceContext GetScreenDc() {
    // Only the object is made; no connection to the display is opened in this function. Null when
    // memory runs out.
    zelDeviceContext* dc = new (std::nothrow) zelDeviceContext;
    if (dc != nullptr) dc->ownsDisplay = true;
    return dc;
}

// Contexts of every kind are freed the same way, so ReleaseScreenDc and DeleteDc may stand for
// each other.
void ReleaseScreenDc(DeviceContext dc) { DeleteDc(dc); }

DeviceContext CreateDisplayDc() { return GetScreenDc(); }

// The context passed in has no influence. The stock bitmap gives the first SelectBitmapInto
// something to return, which the caller can later select again to release its own bitmap.
DeviceContext CreateMemoryDc(DeviceContext) {
    zelDeviceContext* dc = new (std::nothrow) zelDeviceContext;
    if (dc == nullptr) return nullptr;
    dc->kind = zelDeviceContext::Kind::Memory;
    dc->bitmap = StockMonoBitmap();
    return dc;
}

// Frees the context but not what is selected into it: bitmaps and palettes remain the caller's.
// Null is ignored.
void DeleteDc(DeviceContext dc) {
    if (dc == nullptr) return;
    // Done before ObjectLock is taken, so the lock is not held while the screen is closed.
    CloseScreen(dc);
    std::lock_guard<std::mutex> guard(ObjectLock());
    // Releases the bitmap. While selectedInto is set, DeleteGdiObject refuses it and no other
    // context can select it.
    if (dc->bitmap != nullptr && IsLiveObject(dc->bitmap) && dc->bitmap->selectedInto == dc)
        dc->bitmap->selectedInto = nullptr;
    delete dc;
}

// Takes ObjectLock itself for a memory context's depth, so it must not be called with the lock
// held. Null gives 0 for every capability.
int32_t GetDeviceCap(DeviceContext dc, DeviceCap cap) {
    if (dc == nullptr) return 0;
    switch (cap) {
        case DeviceCap::Planes: return 1;
        case DeviceCap::BitsPixel:
            if (dc->kind == zelDeviceContext::Kind::Memory) {
                std::lock_guard<std::mutex> guard(ObjectLock());
                // A memory context has the depth of its selected bitmap. A fresh one holds the
                // stock bitmap and so answers 1, and a compatible bitmap made from it is
                // monochrome.
                return LiveBitmap(dc->bitmap) ? dc->bitmap->bitsPixel : 1;
            }
            return 32;
        case DeviceCap::HorzRes:
        case DeviceCap::VertRes: {
            int32_t w = 0, h = 0;
            ScreenSize(dc, &w, &h);
            return cap == DeviceCap::HorzRes ? w : h;
        }
        case DeviceCap::LogPixelsX:
        case DeviceCap::LogPixelsY: return 96;
    }
    return 0;
}

// ---- bitmaps ----

HBITMAP CreateDibSection(DeviceContext dc, const void* info, void** bits) {
    // Cleared before any check, so that every failure leaves the caller with a null pointer.
    if (bits != nullptr) *bits = nullptr;
    if (dc == nullptr || info == nullptr) return nullptr;
    DibHeader h;
    std::memcpy(&h, info, sizeof h);
    // The same header rules as in MakeView, because the kept header is read through MakeView
    // later. Bit fields are not accepted here.
    if (h.biSize != sizeof(DibHeader) || h.biWidth <= 0 || h.biHeight == 0 || h.biHeight == INT32_MIN) return nullptr;
    const uint32_t b = h.biBitCount;
    if ((b != 1 && b != 4 && b != 8 && b != 16 && b != 24 && b != 32) || h.biCompression != kBiRgb) return nullptr;
    const uint64_t stride = RowLength(b, h.biWidth);
    const uint64_t height = h.biHeight < 0 ? -static_cast<int64_t>(h.biHeight) : h.biHeight;
    if (!SizeAllowed(stride * height) || !zelTestAllocationAllowed()) return nullptr;
    uint32_t entries = 0;
    // A declared count beyond 2^b is cut to 2^b. The caller's info must hold the header and this
    // many 4-byte entries, as its length is not known here.
    if (b <= 8) entries = static_cast<uint32_t>(std::min<uint64_t>(dib::ColorTableEntries(b, h.biClrUsed), 1u << b));
    zelGdiObject* o = new (std::nothrow) zelGdiObject;
    if (o == nullptr) return nullptr;
    // Zeroed, so a new section starts with all indices or colours 0. It comes from calloc because
    // DeleteGdiObject gives it back with free.
    o->bits = static_cast<uint8_t*>(std::calloc(static_cast<size_t>(stride * height) + 1, 1));
    if (o->bits == nullptr) {
        delete o;
        return nullptr;
    }
    const uint8_t* p = static_cast<const uint8_t*>(info);
    o->info.assign(p, p + sizeof(DibHeader) + 4 * static_cast<size_t>(entries));
    // The kept header describes the kept table exactly (no table above 8 bits).
    h.biClrUsed = entries;
    std::memcpy(o->info.data(), &h, sizeof h);
    o->section = true;
    o->width = h.biWidth;
    o->height = static_cast<int32_t>(height);
    o->bitsPixel = static_cast<uint16_t>(b);
    o->stride = static_cast<size_t>(stride);
    o->topDown = h.biHeight < 0;
    // The pointer stays the bitmap's property: the caller may write pixels through it, but it ends
    // with DeleteGdiObject.
    if (bits != nullptr) *bits = o->bits;
    std::lock_guard<std::mutex> guard(ObjectLock());
    AddObject(o);
    return o;
}

HBITMAP CreateDdbFromDib(DeviceContext dc, const DibHeader* header, const void* rows, const void* info) {
    if (dc == nullptr || header == nullptr || info == nullptr) return nullptr;
    DibView v;
    // The rows come from the caller with the header's size: trusted as GDI trusts them.
    if (!MakeView(static_cast<const uint8_t*>(info), static_cast<const uint8_t*>(rows), SIZE_MAX, &v))
        return nullptr;
    zelGdiObject* o = NewDdb(header->biWidth, v.height, 32);
    if (o == nullptr) return nullptr;
    // For null rows MakeView points just behind the table, where the caller may have no pixels at
    // all. The copy is therefore skipped and the bitmap stays zero-filled.
    if (rows != nullptr)
        for (int32_t y = 0; y < v.height; ++y)
            for (int32_t x = 0; x < v.width; ++x) StoreDdbPixel(o, x, y, v.At(x, y), nullptr);
    std::lock_guard<std::mutex> guard(ObjectLock());
    AddObject(o);
    return o;
}

HBITMAP CreateCompatibleBitmapFor(DeviceContext dc, int32_t width, int32_t height) {
    if (dc == nullptr) return nullptr;
    // Asked before the lock is taken below, as GetDeviceCap may lock ObjectLock itself.
    const uint16_t depth = static_cast<uint16_t>(GetDeviceCap(dc, DeviceCap::BitsPixel));
    zelGdiObject* o = NewDdb(width, height, depth);
    if (o == nullptr) return nullptr;
    std::lock_guard<std::mutex> guard(ObjectLock());
    AddObject(o);
    return o;
}

HBITMAP CreateBitmapOfDepth(int32_t width, int32_t height, uint16_t bitsPixel) {
    // Every depth from 1 to 32 is taken, also ones no DIB has, such as 3; DefaultTable has a grey
    // ramp for those up to 8.
    if (bitsPixel == 0 || bitsPixel > 32) return nullptr;
    zelGdiObject* o = NewDdb(width, height, bitsPixel);
    if (o == nullptr) return nullptr;
    std::lock_guard<std::mutex> guard(ObjectLock());
    AddObject(o);
    return o;
}

// Puts a bitmap into a memory context and returns the one it replaces, for the caller to select
// back. A null return means nothing changed.
HBITMAP SelectBitmapInto(DeviceContext dc, HBITMAP bitmap) {
    std::lock_guard<std::mutex> guard(ObjectLock());
    if (dc == nullptr || dc->kind != zelDeviceContext::Kind::Memory || !LiveBitmap(bitmap)) return nullptr;
    // A bitmap belongs to one context at a time. The stock bitmap is exempt, since every new
    // memory context shares it.
    if (bitmap->selectedInto != nullptr && bitmap->selectedInto != dc && !bitmap->stock) return nullptr;
    zelGdiObject* previous = dc->bitmap;
    // The old bitmap is released before the new one is marked. Selecting the same bitmap twice
    // relies on this order: its mark is cleared and then set again.
    if (previous != nullptr && IsLiveObject(previous) && previous->selectedInto == dc) previous->selectedInto = nullptr;
    dc->bitmap = bitmap;
    if (!bitmap->stock) bitmap->selectedInto = dc;
    return previous;
}

// The row size depends on the kind of bitmap. Three pixels of 24 bits give 12 bytes for a section,
// and ((72 + 15) / 16) * 2 = 10 for a device-dependent bitmap.
bool GetBitmapFacts(HBITMAP bitmap, BitmapFacts* facts) {
    std::lock_guard<std::mutex> guard(ObjectLock());
    if (!LiveBitmap(bitmap) || facts == nullptr) return false;
    facts->width = bitmap->width;
    facts->height = bitmap->height;
    facts->planes = 1;
    facts->bitsPixel = bitmap->bitsPixel;
    // GDI's bmWidthBytes: DIB sections report their DIB row; DDBs a row
    // rounded to 2 bytes.
    facts->widthBytes = bitmap->section
                            ? static_cast<int32_t>(bitmap->stride)
                            : static_cast<int32_t>(((static_cast<int64_t>(bitmap->width) * bitmap->bitsPixel + 15) / 16) * 2);
    // Only a section has memory the caller may touch; the pixels of other bitmaps are read through
    // GetDibBits.
    facts->bits = bitmap->section ? bitmap->bits : nullptr;
    return true;
}

// Works in three ways. A bit count of 0 in info asks for the bitmap's format; a real bit count
// with null bits fills in the header and colour table; with bits the rows are converted as well.
// The first two return the bitmap's height, the last the number of rows written, and failure
// returns 0. Apart from bit count, header size and the sign of the height, the caller's header
// fields are overwritten.
int32_t GetDibBits(DeviceContext dc, HBITMAP bitmap, uint32_t firstRow, uint32_t rows, void* bits, void* info) {
    std::lock_guard<std::mutex> guard(ObjectLock());
    if (dc == nullptr || info == nullptr || !LiveBitmap(bitmap)) return 0;
    uint8_t* p = static_cast<uint8_t*>(info);
    DibHeader h;
    std::memcpy(&h, p, sizeof h);
    // Larger headers are accepted. Only the common first part is rewritten, and the table goes
    // behind the full biSize.
    if (h.biSize < sizeof(DibHeader)) return 0;
    const int32_t width = bitmap->width, height = bitmap->height;
    if (h.biBitCount == 0) {
        // Query: the bitmap's own format, no colour table.
        h.biWidth = width;
        h.biHeight = height;
        h.biPlanes = 1;
        h.biBitCount = bitmap->bitsPixel;
        h.biCompression = kBiRgb;
        h.biSizeImage = static_cast<uint32_t>(RowLength(h.biBitCount, width) * height);
        std::memcpy(p, &h, sizeof h);
        return height;
    }
    const uint32_t b = h.biBitCount;
    if (b != 1 && b != 4 && b != 8 && b != 16 && b != 24 && b != 32) return 0;
    // The sign of the caller's height chooses the row order of the output, whatever order the
    // bitmap itself is kept in.
    const bool topDown = h.biHeight < 0;
    const uint64_t stride = RowLength(b, width);
    h.biWidth = width;
    h.biHeight = topDown ? -height : height;
    h.biPlanes = 1;
    h.biCompression = kBiRgb;
    h.biSizeImage = static_cast<uint32_t>(stride * height);
    h.biClrUsed = 0;
    h.biClrImportant = 0;
    std::memcpy(p, &h, sizeof h);

    // Colour table: a section read at its own depth keeps its table and
    // indices; anything else is matched to the depth's table.
    std::vector<RgbQuad> table;
    bool rawIndices = false;
    if (b <= 8) {
        if (bitmap->section && bitmap->bitsPixel == b) {
            // Filled to 2^b entries, so a section with a shorter table gets black for the rest and
            // nothing undefined is copied out.
            table.assign(1u << b, RgbQuad{0, 0, 0, 0});
            const size_t have = (bitmap->info.size() - sizeof(DibHeader)) / 4;
            std::memcpy(table.data(), bitmap->info.data() + sizeof(DibHeader), std::min<size_t>(have, table.size()) * 4);
            // Indices are copied as they are. Matching by colour would merge table entries of
            // equal colour into the first of them.
            rawIndices = true;
        } else {
            table = DefaultTable(b);
        }
        // The table is always written in full: for 8 bits, info needs room for 256 * 4 = 1024
        // bytes behind the header.
        std::memcpy(p + h.biSize, table.data(), table.size() * 4);
    }
    if (bits == nullptr) return height;

    DibView source;
    if (bitmap->section && !MakeView(bitmap->info.data(), bitmap->bits, bitmap->info.size(), &source)) return 0;
    uint8_t* out = static_cast<uint8_t*>(bits);
    // Added in 64 bits, so a huge rows value cannot wrap round. With height 10, firstRow 8 and
    // rows 5, last is 10 and two rows are copied; a firstRow at or past the height copies none.
    const uint32_t last = std::min<uint64_t>(static_cast<uint64_t>(firstRow) + rows, static_cast<uint64_t>(height));
    int32_t copied = 0;
    for (uint32_t r = firstRow; r < last; ++r, ++copied) {
        // DIB row r of a bottom-up DIB is displayed row height - 1 - r.
        const int32_t y = topDown ? static_cast<int32_t>(r) : height - 1 - static_cast<int32_t>(r);
        // The output starts with firstRow, so the caller's buffer needs only the rows asked for.
        uint8_t* row = out + static_cast<size_t>(r - firstRow) * stride;
        // Pixels of 1 and 4 bits are added with OR below and need a zero start. This also clears
        // the padding at the row's end.
        std::memset(row, 0, static_cast<size_t>(stride));
        for (int32_t x = 0; x < width; ++x) {
            uint32_t index = 0;
            Bgra c{0, 0, 0, 0};
            if (rawIndices) {
                // y counts from the top by now, so it is turned back into the section's own row
                // order, which may differ from the output's.
                const uint8_t* src = bitmap->bits + static_cast<size_t>(bitmap->topDown ? y : height - 1 - y) * bitmap->stride;
                index = b == 1 ? (src[x / 8] >> (7 - x % 8)) & 1 : b == 4 ? ((x & 1) ? src[x / 2] & 15 : src[x / 2] >> 4) : src[x];
            } else {
                c = bitmap->section ? source.At(x, y) : BitmapPixel(bitmap, x, y);
                if (b <= 8) index = Nearest(table, c);
            }
            switch (b) {
                case 1: row[x / 8] |= static_cast<uint8_t>(index << (7 - x % 8)); break;
                case 4: row[x / 2] |= static_cast<uint8_t>((x & 1) ? index : index << 4); break;
                case 8: row[x] = static_cast<uint8_t>(index); break;
                case 16: {
                    // Five bits a channel, red highest, the low bits dropped. Red 255, green 128,
                    // blue 0 gives 31 << 10 | 16 << 5 = 0x7E00, stored as bytes 00 and 7E.
                    const uint32_t w = (c.r >> 3) << 10 | (c.g >> 3) << 5 | (c.b >> 3);
                    row[2 * x] = static_cast<uint8_t>(w);
                    row[2 * x + 1] = static_cast<uint8_t>(w >> 8);
                    break;
                }
                case 24: row[3 * x] = c.b; row[3 * x + 1] = c.g; row[3 * x + 2] = c.r; break;
                case 32: row[4 * x] = c.b; row[4 * x + 1] = c.g; row[4 * x + 2] = c.r; row[4 * x + 3] = c.a; break;
            }
        }
    }
    return copied;
}

// Copies part of the screen, starting at left, top, into the bitmap selected in dst. That must be
// a device-dependent bitmap of the caller's own: sections and the stock bitmap are refused.
bool CopyArea(DeviceContext dst, int32_t width, int32_t height, DeviceContext src, int32_t left, int32_t top) {
    if (dst == nullptr || src == nullptr || dst->kind != zelDeviceContext::Kind::Memory) return false;
    zelGdiObject* target = dst->bitmap;
    {
        // The lock covers this check only and is free again while the screen is copied. The target
        // stays valid because DeleteGdiObject refuses a bitmap as long as it is selected.
        std::lock_guard<std::mutex> guard(ObjectLock());
        if (!LiveBitmap(target) || target->section || target->stock) return false;
    }
    // Copies from the screen only: memory-to-memory copies are not needed here.
    if (src->kind != zelDeviceContext::Kind::Screen) return false;
    if (!CopyScreen(src, target, std::min(width, target->width), std::min(height, target->height), left, top))
        return false;
    // CopyScreen has no table to work with, so low depths are reduced afterwards. The pass covers
    // the whole bitmap, which does no harm outside the copied area: a colour already in the table
    // is its own nearest entry.
    if (target->bitsPixel <= 8) {
        const std::vector<RgbQuad> table = DefaultTable(target->bitsPixel);
        for (int32_t y = 0; y < target->height; ++y)
            for (int32_t x = 0; x < target->width; ++x) StoreDdbPixel(target, x, y, BitmapPixel(target, x, y), &table);
    }
    return true;
}

// Serves bitmaps and palettes alike. False, with nothing freed, for handles that are not live, for
// stock objects and for a bitmap still selected into a context.
bool DeleteGdiObject(void* object) {
    zelGdiObject* o = static_cast<zelGdiObject*>(object);
    std::lock_guard<std::mutex> guard(ObjectLock());
    if (!IsLiveObject(o) || o->stock || o->selectedInto != nullptr) return false;
    // Taken off the list under the same lock as the check, so no other thread can find the object
    // live while it is being freed.
    RemoveObject(o);
    std::free(o->bits);
    delete o;
    return true;
}

// ---- palettes ----

HPALETTE GetDefaultPalette() { return StockDefaultPalette(); }

HPALETTE SelectPaletteInto(DeviceContext dc, HPALETTE palette, bool) {
    zelGdiObject* stock = StockDefaultPalette();  // made (under the lock) before the lock is taken here
    std::lock_guard<std::mutex> guard(ObjectLock());
    if (dc == nullptr || !IsLiveObject(palette) || palette->kind != zelGdiObject::Kind::Palette) return nullptr;
    // A context with no palette of its own reports the stock one, so the caller has a valid handle
    // to select back.
    HPALETTE previous = dc->palette != nullptr ? dc->palette : stock;
    dc->palette = palette;
    return previous;
}

// The screen is a true-colour device: realizing maps no entries, and it has
// no system palette to read.
uint32_t RealizePaletteIn(DeviceContext) { return 0; }
uint32_t GetSystemPalette(DeviceContext, uint32_t, uint32_t, PaletteEntry*) { return 0; }

HPALETTE CreatePaletteFrom(const LogPaletteHeader* logPalette) {
    // 0x300 is the version number GDI defines for logical palettes. An empty palette is refused
    // too.
    if (logPalette == nullptr || logPalette->version != 0x300 || logPalette->entries == 0) return nullptr;
    if (!zelTestAllocationAllowed()) return nullptr;
    zelGdiObject* o = new (std::nothrow) zelGdiObject;
    if (o == nullptr) return nullptr;
    o->kind = zelGdiObject::Kind::Palette;
    // The entries follow the header directly; the caller must supply as many as it declares. They
    // are copied, so logPalette may be freed after the call.
    const PaletteEntry* e = reinterpret_cast<const PaletteEntry*>(logPalette + 1);
    o->entries.assign(e, e + logPalette->entries);
    std::lock_guard<std::mutex> guard(ObjectLock());
    AddObject(o);
    return o;
}

// ---- metafile playback ----

void FillWhite(DeviceContext dc, int32_t width, int32_t height) {
    std::lock_guard<std::mutex> guard(ObjectLock());
    if (dc == nullptr || dc->kind != zelDeviceContext::Kind::Memory || !LiveBitmap(dc->bitmap)) return;
    zelGdiObject* o = dc->bitmap;
    if (o->section || o->stock) return;
    // The area is cut to the bitmap, and a negative size paints nothing. No table is needed at low
    // depths, because white is in every table DefaultTable makes.
    for (int32_t y = 0; y < std::min(height, o->height); ++y)
        for (int32_t x = 0; x < std::min(width, o->width); ++x) StoreDdbPixel(o, x, y, {255, 255, 255, 0}, nullptr);
}

void PrepareMetafileMapping(DeviceContext dc, int32_t mapMode, int32_t, int32_t) {
    // Only the mode is remembered; the two extents are ignored.
    if (dc != nullptr) dc->mapMode = mapMode;
}

// No metafile records exist on this platform; playing draws nothing.
bool PlayMetafile(DeviceContext, MetafileHandle) { return false; }

// ---- windows ----

bool ClientToScreenPoint(HWND window, Point* point) {
    // Held through the reads below, since zelDestroyWindowStandIn deletes windows under the same
    // lock. The point is changed in place, and left alone on failure.
    std::lock_guard<std::mutex> guard(ObjectLock());
    if (!IsLiveWindow(window) || point == nullptr) return false;
    // Saturating, as coordinates beyond the 32-bit range mean nothing on a screen.
    point->x = static_cast<int32_t>(std::clamp<int64_t>(int64_t(point->x) + window->clientLeft, INT32_MIN, INT32_MAX));
    point->y = static_cast<int32_t>(std::clamp<int64_t>(int64_t(point->y) + window->clientTop, INT32_MIN, INT32_MAX));
    return true;
}

bool GetWindowRectangle(HWND window, Rect* rect) {
    std::lock_guard<std::mutex> guard(ObjectLock());
    // Liveness comes first, so that a destroyed window's memory is not read; rect is then left
    // unchanged.
    if (!IsLiveWindow(window) || rect == nullptr) return false;
    *rect = {window->left, window->top, window->right, window->bottom};
    return true;
}

}  // namespace platform
}  // namespace zel
