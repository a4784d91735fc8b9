// Global memory blocks: the Windows calls themselves. Allocation also asks the
// base library's test seam, so failure paths can be exercised on Windows too.
#include "platform/memory.h"
#include "zelbase_test.h"

namespace zel {
namespace platform {

HGLOBAL AllocateBlock(size_t bytes) {
    if (!zelTestAllocationAllowed()) return nullptr;
    return GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, bytes);
}

void* LockBlock(HGLOBAL block) { return block != nullptr ? GlobalLock(block) : nullptr; }

bool UnlockBlock(HGLOBAL block) { return block != nullptr && GlobalUnlock(block) != 0; }

size_t BlockSize(HGLOBAL block) { return block != nullptr ? GlobalSize(block) : 0; }

HGLOBAL ReallocateBlock(HGLOBAL block, size_t bytes) {
    if (block == nullptr || !zelTestAllocationAllowed()) return nullptr;
    return GlobalReAlloc(block, bytes, GMEM_MOVEABLE | GMEM_ZEROINIT);
}

void FreeBlock(HGLOBAL block) {
    if (block != nullptr) GlobalFree(block);
}

}  // namespace platform
}  // namespace zel
