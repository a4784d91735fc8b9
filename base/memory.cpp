// SPDX-License-Identifier: MIT
// Memory blocks and attached-data blocks of the base library.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "base_internal.h"

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace {

#if defined(__linux__)
// Pixel buffers of several megabytes are touched once from end to end right
// after allocation (zeroed, then written). On 4 KiB pages that costs one page
// fault per page, which for a 48 MB result is most of a 3 x 3 filter's time;
// the whole 2 MiB pages inside such blocks are offered to the kernel as
// transparent huge pages. The blocks come from malloc as they are (not
// aligned with posix_memalign, whose blocks the allocator maps afresh every
// time): a block of up to some tens of megabytes that was just released is
// then handed out again, without faulting and clearing its pages anew.
constexpr size_t kHugePage = size_t{2} << 20;
constexpr size_t kHugeBlock = size_t{8} << 20;

void* AllocateLarge(size_t bytes) {
    void* block = std::malloc(bytes);
    if (block == nullptr) return nullptr;
    const uintptr_t start = (reinterpret_cast<uintptr_t>(block) + kHugePage - 1) & ~(kHugePage - 1);
    const uintptr_t end = (reinterpret_cast<uintptr_t>(block) + bytes) & ~(kHugePage - 1);
    if (end > start) madvise(reinterpret_cast<void*>(start), end - start, MADV_HUGEPAGE);
    return block;
}
#endif

}  // namespace

// malloc-backed (large blocks on Linux offered as huge pages, still released
// by free); a request of 0 bytes still gives a distinct block.
extern "C" ZELBASE_API void* zelMemoryAlloc(size_t bytes) {
    if (!zelTestAllocationAllowed()) return nullptr;
#if defined(__linux__)
    if (bytes >= kHugeBlock) return AllocateLarge(bytes);
#endif
    return std::malloc(bytes == 0 ? 1 : bytes);
}

extern "C" ZELBASE_API void zelMemoryFree(void* block) { std::free(block); }

namespace zelbase {

static const size_t kAttachedHeader = 8;

static uint64_t AttachedTotal(const void* block) {
    uint64_t total;
    std::memcpy(&total, block, sizeof total);
    return total;
}

void* CopyAttached(const void* block, bool* failed) {
    if (block == nullptr) return nullptr;
    const uint64_t total = AttachedTotal(block);
    if (total < kAttachedHeader || total > SIZE_MAX) {
        // Not a block of ours: nothing sensible can be copied.
        *failed = true;
        return nullptr;
    }
    void* copy = zelMemoryAlloc(static_cast<size_t>(total));
    if (copy == nullptr) {
        *failed = true;
        return nullptr;
    }
    std::memcpy(copy, block, static_cast<size_t>(total));
    return copy;
}

void FreeAttached(void* block) { zelMemoryFree(block); }

}  // namespace zelbase

extern "C" ZELBASE_API uint16_t zelAttachData(BitmapRecord* bitmap, int32_t slot, const void* bytes, size_t size) {
    if (bitmap == nullptr || slot < 1 || slot > 3 || (size != 0 && bytes == nullptr)) return ZELBASE_ERR_PARAMETER;
    if (size > SIZE_MAX - zelbase::kAttachedHeader) return ZELBASE_ERR_MEMORY;
    void** target = slot == 1 ? &bitmap->Attached1 : slot == 2 ? &bitmap->Attached2 : &bitmap->Attached3;
    void* block = nullptr;
    if (size != 0) {
        const size_t total = size + zelbase::kAttachedHeader;
        block = zelMemoryAlloc(total);
        if (block == nullptr) return ZELBASE_ERR_MEMORY;
        const uint64_t header = total;
        std::memcpy(block, &header, sizeof header);
        std::memcpy(static_cast<uint8_t*>(block) + zelbase::kAttachedHeader, bytes, size);
    }
    zelbase::FreeAttached(*target);
    *target = block;
    return 0;
}

extern "C" ZELBASE_API size_t zelAttachedDataSize(const void* block) {
    if (block == nullptr) return 0;
    const uint64_t total = zelbase::AttachedTotal(block);
    return total < zelbase::kAttachedHeader ? 0 : static_cast<size_t>(total - zelbase::kAttachedHeader);
}
