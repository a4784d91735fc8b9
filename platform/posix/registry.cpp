// SPDX-License-Identifier: MIT
// The registry of live posix handles.
#include <unordered_set>

#include "platform/posix/objects.h"

namespace zel {
namespace platform {
namespace posix {
namespace {

// Never destroyed: handles may be released from static destructors of callers.
struct Registry {
    std::mutex lock;
    std::unordered_set<const void*> blocks, objects, windows;
};
Registry& TheRegistry() {
    static Registry* registry = new Registry;
    return *registry;
}

}  // namespace

std::mutex& ObjectLock() { return TheRegistry().lock; }
bool IsLiveBlock(const zelGlobalBlock* block) { return block && TheRegistry().blocks.count(block) != 0; }
void AddBlock(zelGlobalBlock* block) { TheRegistry().blocks.insert(block); }
void RemoveBlock(zelGlobalBlock* block) { TheRegistry().blocks.erase(block); }
const zelGlobalBlock* BlockHolding(const void* p) {
    const auto at = reinterpret_cast<uintptr_t>(p);
    for (const void* entry : TheRegistry().blocks) {
        const auto* block = static_cast<const zelGlobalBlock*>(entry);
        const auto start = reinterpret_cast<uintptr_t>(block->bytes);
        // An empty block still has one byte of storage: a pointer to it is
        // the block's, with nothing to read.
        if (at >= start && (at - start < block->size || at == start)) return block;
    }
    return nullptr;
}
bool IsLiveObject(const zelGdiObject* object) { return object && TheRegistry().objects.count(object) != 0; }
void AddObject(zelGdiObject* object) { TheRegistry().objects.insert(object); }
void RemoveObject(zelGdiObject* object) { TheRegistry().objects.erase(object); }
bool IsLiveWindow(const zelWindow* window) { return window && TheRegistry().windows.count(window) != 0; }
void AddWindow(zelWindow* window) { TheRegistry().windows.insert(window); }
void RemoveWindow(zelWindow* window) { TheRegistry().windows.erase(window); }

}  // namespace posix
}  // namespace platform
}  // namespace zel
