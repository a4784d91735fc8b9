// The packed-DIB reader's two entry points: a bare pointer and a global
// memory block.
#include "platform/memory.h"
#include "win/dib_reader.h"
#include "zel.h"

extern "C" ZEL_API uint16_t zelConvertDIBMemoryIntoBitmap(const void* packedDib, BitmapRecord** result) {
    return zel::win::ReadPackedDib(static_cast<const uint8_t*>(packedDib), zel::win::kSizeUnknown, result);
}

extern "C" ZEL_API uint16_t zelConvertDIBIntoBitmap(HGLOBAL dib, BitmapRecord** result) {
    if (result != nullptr) *result = nullptr;
    const uint8_t* p = static_cast<const uint8_t*>(zel::platform::LockBlock(dib));
    if (p == nullptr) return ZEL_ERR_UNUSABLE;
    // Every read stays within the block.
    const uint16_t code = zel::win::ReadPackedDib(p, zel::platform::BlockSize(dib), result);
    zel::platform::UnlockBlock(dib);
    return code;
}
