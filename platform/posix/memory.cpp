// SPDX-License-Identifier: MIT
// Global memory blocks: zero-filled storage with a lock count. A block may be
// resized only while it is not locked, as a movable Windows block without
// GMEM_MOVEABLE in the reallocation flags.
#include <sys/mman.h>

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "platform/memory.h"
#include "platform/posix/objects.h"
#include "zelbase_test.h"

namespace zel {
namespace platform {
namespace {

// Blocks of several megabytes (a packed DIB of a photo) come from their own
// anonymous mapping: fresh mappings are zero, so nothing is cleared, and the
// mapping is aligned to 2 MiB and offered as transparent huge pages, which
// saves one page fault per 4 KiB when the block is written end to end.
constexpr size_t kHugePage = size_t{2} << 20;
constexpr size_t kMappedBlock = size_t{8} << 20;

struct Storage {
    uint8_t* bytes = nullptr;
    size_t mapped = 0;
};

Storage AllocateStorage(size_t bytes) {
    Storage s;
    if (bytes >= kMappedBlock && bytes <= SIZE_MAX - 2 * kHugePage) {
        const size_t length = (bytes + kHugePage - 1) & ~(kHugePage - 1);
        void* area = mmap(nullptr, length + kHugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (area == MAP_FAILED) return s;
        // Trim the mapping to a 2 MiB-aligned start and a whole number of huge pages.
        const uintptr_t start = reinterpret_cast<uintptr_t>(area);
        const uintptr_t aligned = (start + kHugePage - 1) & ~(kHugePage - 1);
        if (aligned > start) munmap(area, aligned - start);
        const size_t tail = kHugePage - (aligned - start);
        if (tail > 0) munmap(reinterpret_cast<void*>(aligned + length), tail);
        madvise(reinterpret_cast<void*>(aligned), length, MADV_HUGEPAGE);
        s.bytes = reinterpret_cast<uint8_t*>(aligned);
        s.mapped = length;
        return s;
    }
    // calloc zero-fills; one byte for an empty block so the handle has storage.
    s.bytes = static_cast<uint8_t*>(std::calloc(bytes == 0 ? 1 : bytes, 1));
    return s;
}

void FreeStorage(uint8_t* bytes, size_t mapped) {
    if (mapped != 0) munmap(bytes, mapped);
    else std::free(bytes);
}

}  // namespace

HGLOBAL AllocateBlock(size_t bytes) {
    if (!zelTestAllocationAllowed()) return nullptr;
    const Storage storage = AllocateStorage(bytes);
    if (storage.bytes == nullptr) return nullptr;
    zelGlobalBlock* block = new (std::nothrow) zelGlobalBlock;
    if (block == nullptr) {
        FreeStorage(storage.bytes, storage.mapped);
        return nullptr;
    }
    block->bytes = storage.bytes;
    block->size = bytes;
    block->mapped = storage.mapped;
    std::lock_guard<std::mutex> guard(posix::ObjectLock());
    posix::AddBlock(block);
    return block;
}

void* LockBlock(HGLOBAL block) {
    std::lock_guard<std::mutex> guard(posix::ObjectLock());
    if (!posix::IsLiveBlock(block)) return nullptr;
    ++block->lockCount;
    return block->bytes;
}

bool UnlockBlock(HGLOBAL block) {
    std::lock_guard<std::mutex> guard(posix::ObjectLock());
    if (!posix::IsLiveBlock(block) || block->lockCount == 0) return false;
    return --block->lockCount > 0;
}

size_t BlockSize(HGLOBAL block) {
    std::lock_guard<std::mutex> guard(posix::ObjectLock());
    return posix::IsLiveBlock(block) ? block->size : 0;
}

HGLOBAL ReallocateBlock(HGLOBAL block, size_t bytes) {
    if (!zelTestAllocationAllowed()) return nullptr;
    std::lock_guard<std::mutex> guard(posix::ObjectLock());
    if (!posix::IsLiveBlock(block) || block->lockCount != 0) return nullptr;
    if (block->mapped == 0 && bytes < kMappedBlock) {
        uint8_t* storage = static_cast<uint8_t*>(std::realloc(block->bytes, bytes == 0 ? 1 : bytes));
        if (storage == nullptr) return nullptr;
        if (bytes > block->size) std::memset(storage + block->size, 0, bytes - block->size);
        block->bytes = storage;
    } else {
        // New zero-filled storage with the old bytes copied in.
        const Storage storage = AllocateStorage(bytes);
        if (storage.bytes == nullptr) return nullptr;
        std::memcpy(storage.bytes, block->bytes, std::min(bytes, block->size));
        FreeStorage(block->bytes, block->mapped);
        block->bytes = storage.bytes;
        block->mapped = storage.mapped;
    }
    block->size = bytes;
    return block;
}

void FreeBlock(HGLOBAL block) {
    std::lock_guard<std::mutex> guard(posix::ObjectLock());
    if (!posix::IsLiveBlock(block)) return;
    posix::RemoveBlock(block);
    FreeStorage(block->bytes, block->mapped);
    delete block;
}

size_t ReadableBytesAt(const void* p, size_t limit) {
    if (p == nullptr) return 0;
    {
        std::lock_guard<std::mutex> guard(posix::ObjectLock());
        if (const zelGlobalBlock* block = posix::BlockHolding(p))
            return std::min(limit, block->size - static_cast<size_t>(static_cast<const uint8_t*>(p) - block->bytes));
    }
    // The kernel's list of mappings says what is readable without touching it:
    // the mapping that holds p and those that follow it without a gap, as long
    // as each is readable. Without the list nothing is known to be readable.
    std::FILE* maps = std::fopen("/proc/self/maps", "re");
    if (maps == nullptr) return 0;
    const uintptr_t at = reinterpret_cast<uintptr_t>(p);
    uintptr_t end = 0;  // end of the readable run that holds p, once found
    char line[512];
    bool lineStart = true;
    while (std::fgets(line, sizeof line, maps) != nullptr) {
        // A line longer than the buffer (a long file name) arrives in pieces:
        // only the first piece of a line is a mapping.
        const bool wasLineStart = lineStart;
        lineStart = std::strchr(line, '\n') != nullptr;
        if (!wasLineStart) continue;
        uintptr_t start = 0, stop = 0;
        char perms[5] = {};
        if (std::sscanf(line, "%" SCNxPTR "-%" SCNxPTR " %4s", &start, &stop, perms) != 3) continue;
        const bool readable = perms[0] == 'r';
        if (end == 0) {
            if (at >= start && at < stop) {
                if (!readable) break;
                end = stop;
            }
        } else if (start == end && readable) {
            end = stop;
        } else {
            break;
        }
        if (end != 0 && end - at >= limit) break;
    }
    std::fclose(maps);
    return end == 0 ? 0 : std::min(limit, static_cast<size_t>(end - at));
}

}  // namespace platform
}  // namespace zel
