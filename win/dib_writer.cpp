// SPDX-License-Identifier: MIT
// zelConvertBitmapIntoDIB: a bitmap into a packed DIB in a movable global block.
#include "platform/memory.h"
#include "win/dib_layout.h"
#include "zel.h"

extern "C" ZEL_API uint16_t zelConvertBitmapIntoDIB(BitmapRecord* bitmap, HGLOBAL* dib) {
    using namespace zel::win;
    if (bitmap == nullptr || dib == nullptr) return ZEL_ERR_UNUSABLE;
    *dib = nullptr;
    if (bitmap->BitsPerComponent > 8) return ZEL_ERR_UNUSABLE;
    if (!InterchangeRecordUsable(bitmap, false)) return ZEL_ERR_UNUSABLE;

    const DibLayout layout = PackedDibLayout(bitmap);
    size_t bytes;
    // A packed DIB larger than its header's 32-bit sizes can describe cannot
    // be allocated as one: 5, as for a block that cannot be allocated.
    if (!PackedDibSize(layout, bitmap->Height, &bytes)) return ZEL_ERR_MEMORY;
    HGLOBAL block = zel::platform::AllocateBlock(bytes);
    if (block == nullptr) return ZEL_ERR_MEMORY;
    uint8_t* p = static_cast<uint8_t*>(zel::platform::LockBlock(block));
    if (p == nullptr) {
        zel::platform::FreeBlock(block);
        return ZEL_ERR_MEMORY;
    }
    WritePackedDib(p, bitmap, layout);
    zel::platform::UnlockBlock(block);
    *dib = block;
    return ZEL_OK;
}
