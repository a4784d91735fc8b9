// SPDX-License-Identifier: MIT
// zelConvertBitmapIntoDDB and zelConvertBitmapIntoDDBEx: a bitmap into a
// screen-compatible device-dependent bitmap, alpha flattened over a background
// colour when one is given.
#include "win/ddb.h"

#include <algorithm>
#include <cstring>

#include "core/heap.h"
#include "platform/gdi.h"
#include "win/dib_layout.h"
#include "zel.h"
#include "zelbase.h"

namespace zel {
namespace win {

size_t DdbRowLength(const BitmapRecord* b) {
    switch (b->PixelType) {
        case PX_BINARY: return OneBitRowLength(b->Width);
        case PX_GREY:
        case PX_INDEXED: return ChannelRowLength(1, b->Width);
        default: return ChannelRowLength(3, b->Width);
    }
}

uint8_t* PackRowsForDdb(const BitmapRecord* b, const ColorRecord* background) {
    const size_t rowLength = DdbRowLength(b);
    size_t bytes;
    if (!CheckedSize(rowLength, static_cast<size_t>(b->Height), &bytes)) return nullptr;
    uint8_t* rows = static_cast<uint8_t*>(zelMemoryAlloc(bytes == 0 ? 1 : bytes));
    if (rows == nullptr) return nullptr;
    std::memset(rows, 0, bytes);
    const bool alphaType = b->PixelType == PX_RGBA || b->PixelType == PX_BGRA || b->PixelType == PX_ABGR ||
                           b->PixelType == PX_ARGB;
    // PX_ARGB is always read as (s[3], s[2], s[1]) = blue, green, red.
    const ChannelOrder o = DibOrderOf(b->PixelType);
    const int alphaAt = (b->PixelType == PX_RGBA || b->PixelType == PX_BGRA) ? 3 : 0;
    const int bgBlue = background ? std::min<int>(background->Blue, 255) : 0;
    const int bgGreen = background ? std::min<int>(background->Green, 255) : 0;
    const int bgRed = background ? std::min<int>(background->Red, 255) : 0;
    // Rows without pixels have nothing to pack (and an empty bitmap has no
    // pixel buffer to hand to memcpy).
    for (int32_t r = 0; b->Width > 0 && r < b->Height; ++r) {
        const uint8_t* src = SourceRowForDibRow(b, r);
        uint8_t* dst = rows + static_cast<size_t>(r) * rowLength;
        if (b->BytesPerPixel < 3) {
            std::memcpy(dst, src, std::min(rowLength, static_cast<size_t>(b->BytesPerLine)));
            continue;
        }
        for (int32_t x = 0; x < b->Width; ++x, src += b->BytesPerPixel, dst += 3) {
            int blue = src[o.blue], green = src[o.green], red = src[o.red];
            if (background != nullptr && alphaType) {
                const int a = src[alphaAt];
                blue = ((255 - a) * bgBlue + blue * a) / 255;
                green = ((255 - a) * bgGreen + green * a) / 255;
                red = ((255 - a) * bgRed + red * a) / 255;
            }
            dst[0] = static_cast<uint8_t>(blue);
            dst[1] = static_cast<uint8_t>(green);
            dst[2] = static_cast<uint8_t>(red);
        }
    }
    return rows;
}

}  // namespace win
}  // namespace zel

extern "C" ZEL_API uint16_t zelConvertBitmapIntoDDBEx(BitmapRecord* bitmap, HBITMAP* ddb,
                                                      const ColorRecord* background) {
    using namespace zel::win;
    if (bitmap == nullptr || ddb == nullptr) return ZEL_ERR_UNUSABLE;
    *ddb = nullptr;
    if (bitmap->BitsPerComponent > 8) return ZEL_ERR_UNUSABLE;
    if (!InterchangeRecordUsable(bitmap, false)) return ZEL_ERR_UNUSABLE;

    // Header with room for the whole table of its type.
    const DibLayout layout = PackedDibLayout(bitmap);
    const uint32_t room = bitmap->PixelType == PX_BINARY ? 2 : layout.bitCount == 8 ? 256 : 0;
    const size_t infoBytes = sizeof(DibHeader) + 4 * static_cast<size_t>(room);
    zel::HeapBuffer<uint8_t> info(infoBytes);
    if (!info) return ZEL_ERR_MEMORY;
    std::memset(info.get(), 0, infoBytes);
    zel::platform::DeviceContext dc = zel::platform::GetScreenDc();
    if (dc == nullptr) return ZEL_ERR_MEMORY;
    DibHeader header;
    FillDibHeader(&header, bitmap, layout);
    if (header.biBitCount > 24) header.biBitCount = 24;
    // biSizeImage describes the rows actually handed over (24-bit rows for the
    // 32-bit types), so GDI never reads past them.
    const size_t rowLength = DdbRowLength(bitmap);
    header.biSizeImage = static_cast<uint32_t>(rowLength * static_cast<size_t>(bitmap->Height));
    size_t dibBytes;
    if (!PackedDibSize(DibLayout{layout.entries, header.biBitCount, rowLength}, bitmap->Height, &dibBytes)) {
        // Rows beyond the 32-bit sizes of a DIB header cannot be handed to GDI:
        // memory that cannot be obtained in that form, 5.
        zel::platform::ReleaseScreenDc(dc);
        return ZEL_ERR_MEMORY;
    }
    std::memcpy(info.get(), &header, sizeof header);
    FillColorTable(reinterpret_cast<RgbQuad*>(info.get() + sizeof header), bitmap, std::min(layout.entries, room));

    // The bitmap's own rows when they are already the DDB's source rows.
    const uint8_t* rows = nullptr;
    uint8_t* packed = nullptr;
    if (bitmap->RowAlignment == 4 && (bitmap->Origin & ZEL_ORIGIN_BOTTOM_UP) &&
        (bitmap->BytesPerPixel < 3 || bitmap->PixelType == PX_BGR) &&
        static_cast<size_t>(bitmap->BytesPerLine) == rowLength) {
        rows = bitmap->Data;
    } else {
        packed = PackRowsForDdb(bitmap, background);
        if (packed == nullptr) {
            zel::platform::ReleaseScreenDc(dc);
            return ZEL_ERR_MEMORY;
        }
        rows = packed;
    }
    HBITMAP made = nullptr;
    if (bitmap->Width > 0 && bitmap->Height > 0)
        made = zel::platform::CreateDdbFromDib(dc, &header, rows, info.get());
    *ddb = made;
    zel::platform::ReleaseScreenDc(dc);
    zelMemoryFree(packed);
    return made == nullptr ? ZEL_ERR_MEMORY : ZEL_OK;
}

extern "C" ZEL_API uint16_t zelConvertBitmapIntoDDB(BitmapRecord* bitmap, HBITMAP* ddb) {
    return zelConvertBitmapIntoDDBEx(bitmap, ddb, nullptr);
}
