// SPDX-License-Identifier: MIT
// Fuzz target of the packed-DIB reader, through both entries. The input goes
// into a global block of exactly its size and is read through
// zelConvertDIBIntoBitmap, which bounds every read by the block's size; the
// same bytes are read through the bare pointer twice: placed at the very end
// of readable memory (the next page faults), and as the locked pointer of the
// block. A bitmap that reads is written back as a packed DIB and read again,
// so the writer sees every shape the reader can produce.
#include <cstring>

#include "platform/memory.h"
#include "tests/support/guarded_memory.h"
#include "zel.h"
#include "zelbase.h"

namespace {

void ReadBare(const void* p) {
    BitmapRecord* bitmap = nullptr;
    if (zelConvertDIBMemoryIntoBitmap(p, &bitmap) == ZEL_OK) zelFreeBitmap(bitmap);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    {
        zeltest::GuardedBytes guarded(data, size);
        if (guarded.data() != nullptr) ReadBare(guarded.data());
    }
    HGLOBAL block = zel::platform::AllocateBlock(size);
    if (block == nullptr) return 0;
    void* p = zel::platform::LockBlock(block);
    if (p != nullptr && size != 0) std::memcpy(p, data, size);
    if (p != nullptr) ReadBare(p);
    zel::platform::UnlockBlock(block);
    BitmapRecord* bitmap = nullptr;
    if (zelConvertDIBIntoBitmap(block, &bitmap) == ZEL_OK) {
        HGLOBAL again = nullptr;
        if (zelConvertBitmapIntoDIB(bitmap, &again) == ZEL_OK) {
            BitmapRecord* back = nullptr;
            if (zelConvertDIBIntoBitmap(again, &back) == ZEL_OK) zelFreeBitmap(back);
            zel::platform::FreeBlock(again);
        }
        zelFreeBitmap(bitmap);
    }
    zel::platform::FreeBlock(block);
    return 0;
}
