// SPDX-License-Identifier: MIT
// The packed-DIB reader's two entry points: a bare pointer and a global
// memory block.
#include "platform/memory.h"
#include "win/dib_reader.h"
#include "zel.h"

extern "C" ZEL_API uint16_t zelConvertDIBMemoryIntoBitmap(const void* packedDib, BitmapRecord** result) {
    // No size comes with the pointer: the reader is bounded by the memory that
    // is really there (the global block holding it, else the readable mapping),
    // so a header that declares more than that gives 50 instead of a fault.
    const size_t readable = zel::platform::ReadableBytesAt(packedDib, zel::win::kBarePointerLimit);
    return zel::win::ReadPackedDib(static_cast<const uint8_t*>(packedDib), readable, result);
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
