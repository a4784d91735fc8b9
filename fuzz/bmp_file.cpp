// Fuzz target of the tool's BMP file reading: the file header checks and the
// header rewriting of bmp_file.h, then the packed-DIB reader on the result in
// a global block of exactly its size.
#include <cstring>
#include <vector>

#include "cli/bmp_file.h"
#include "platform/memory.h"
#include "zel.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::vector<uint8_t> file(data, data + size);
    std::vector<uint8_t> packed;
    if (zelcli::PackedDibFromBmpFile(file, &packed) != 0) return 0;
    HGLOBAL block = zel::platform::AllocateBlock(packed.size());
    if (block == nullptr) return 0;
    void* p = zel::platform::LockBlock(block);
    if (p != nullptr && !packed.empty()) std::memcpy(p, packed.data(), packed.size());
    zel::platform::UnlockBlock(block);
    BitmapRecord* bitmap = nullptr;
    if (zelConvertDIBIntoBitmap(block, &bitmap) == ZEL_OK) zelFreeBitmap(bitmap);
    zel::platform::FreeBlock(block);
    return 0;
}
