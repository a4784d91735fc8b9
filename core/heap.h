// SPDX-License-Identifier: MIT
// The library's own working memory (row caches, colour sets, codec buffers):
// process heap blocks that never leave a call. Allocation goes through the base
// library's test seam so that failure paths can be exercised.
#pragma once

#include <cstddef>

namespace zel {

// A block of at least `bytes` bytes, or null. Not zeroed.
void* HeapAllocate(size_t bytes);
// Size computations for heap and base-library blocks: false when a*b (+c) does
// not fit in size_t, so callers fail cleanly instead of allocating too little.
bool CheckedSize(size_t a, size_t b, size_t* out);
bool CheckedSizeAdd(size_t a, size_t b, size_t* out);
void HeapRelease(void* block);

// Owns a heap block for the duration of a scope.
template <typename T>
class HeapBuffer {
public:
    explicit HeapBuffer(size_t count) {
        size_t bytes;
        if (CheckedSize(count, sizeof(T), &bytes)) ptr_ = static_cast<T*>(HeapAllocate(bytes == 0 ? 1 : bytes));
    }
    ~HeapBuffer() { HeapRelease(ptr_); }
    HeapBuffer(const HeapBuffer&) = delete;
    HeapBuffer& operator=(const HeapBuffer&) = delete;
    T* get() const { return ptr_; }
    explicit operator bool() const { return ptr_ != nullptr; }
    T& operator[](size_t i) const { return ptr_[i]; }

private:
    T* ptr_ = nullptr;
};

}  // namespace zel
