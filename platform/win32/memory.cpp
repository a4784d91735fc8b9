// SPDX-License-Identifier: MIT
// Global memory blocks: the Windows calls themselves. Allocation also asks the
// base library's test seam, so failure paths can be exercised on Windows too.
#include <algorithm>
#include <cstdint>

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

size_t ReadableBytesAt(const void* p, size_t limit) {
    if (p == nullptr) return 0;
    const auto at = reinterpret_cast<uintptr_t>(p);
    // A pointer from GlobalLock: the block's own size bounds it. GlobalHandle
    // also answers for heap pointers that are no global block, so the block's
    // locked address must hold p before its size is believed.
    if (HGLOBAL handle = GlobalHandle(p)) {
        if (void* base = GlobalLock(handle)) {
            const auto start = reinterpret_cast<uintptr_t>(base);
            const size_t size = GlobalSize(handle);
            GlobalUnlock(handle);
            if (at >= start && at - start < size) return std::min<size_t>(limit, size - (at - start));
        }
    }
    // Otherwise the committed, readable regions from p on without a gap.
    constexpr DWORD kReadable = PAGE_READONLY | PAGE_READWRITE | PAGE_WRITECOPY | PAGE_EXECUTE_READ |
                                PAGE_EXECUTE_READWRITE | PAGE_EXECUTE_WRITECOPY;
    size_t readable = 0;
    uintptr_t next = at;
    while (readable < limit) {
        MEMORY_BASIC_INFORMATION info;
        if (VirtualQuery(reinterpret_cast<const void*>(next), &info, sizeof info) == 0) break;
        if (info.State != MEM_COMMIT || (info.Protect & kReadable) == 0 || (info.Protect & (PAGE_GUARD | PAGE_NOACCESS)) != 0)
            break;
        const uintptr_t end = reinterpret_cast<uintptr_t>(info.BaseAddress) + info.RegionSize;
        if (end <= next) break;
        readable += static_cast<size_t>(end - next);
        next = end;
    }
    return std::min(limit, readable);
}

}  // namespace platform
}  // namespace zel
