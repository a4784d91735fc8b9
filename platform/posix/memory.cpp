// Global memory blocks: heap blocks with a lock count. A block may be resized
// only while it is not locked, as a movable Windows block without
// GMEM_MOVEABLE in the reallocation flags.
#include <cstdlib>
#include <cstring>
#include <new>

#include "platform/memory.h"
#include "platform/posix/objects.h"
#include "zelbase_test.h"

namespace zel {
namespace platform {

HGLOBAL AllocateBlock(size_t bytes) {
    if (!zelTestAllocationAllowed()) return nullptr;
    // calloc zero-fills; one byte for an empty block so the handle has storage.
    uint8_t* storage = static_cast<uint8_t*>(std::calloc(bytes == 0 ? 1 : bytes, 1));
    if (storage == nullptr) return nullptr;
    zelGlobalBlock* block = new (std::nothrow) zelGlobalBlock;
    if (block == nullptr) {
        std::free(storage);
        return nullptr;
    }
    block->bytes = storage;
    block->size = bytes;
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
    uint8_t* storage = static_cast<uint8_t*>(std::realloc(block->bytes, bytes == 0 ? 1 : bytes));
    if (storage == nullptr) return nullptr;
    if (bytes > block->size) std::memset(storage + block->size, 0, bytes - block->size);
    block->bytes = storage;
    block->size = bytes;
    return block;
}

void FreeBlock(HGLOBAL block) {
    std::lock_guard<std::mutex> guard(posix::ObjectLock());
    if (!posix::IsLiveBlock(block)) return;
    posix::RemoveBlock(block);
    std::free(block->bytes);
    delete block;
}

}  // namespace platform
}  // namespace zel
