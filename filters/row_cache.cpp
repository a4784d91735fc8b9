#include "row_cache.h"

#include <cstring>

#include "core/heap.h"

namespace zel {

bool RowBufferBytes(int32_t width, int32_t bytesPerPixel, int32_t n, size_t* bytes) {
    if (width < 0 || bytesPerPixel < 0 || n < 1) return false;
    const size_t pixels = static_cast<size_t>(width) + 2 * static_cast<size_t>(n / 2);
    return CheckedSize(pixels, static_cast<size_t>(bytesPerPixel), bytes);
}

void LoadCacheRow(uint8_t* buffer, const WorkBitmap* S, int32_t row, int32_t n) {
    if (row < 0) row = 0;
    if (row >= S->Height) row = S->Height - 1;
    const size_t b = S->BytesPerPixel;
    const size_t half = static_cast<size_t>(n / 2);
    const size_t rowBytes = static_cast<size_t>(S->Width) * b;
    const uint8_t* src = S->Data + static_cast<size_t>(row) * static_cast<size_t>(S->BytesPerLine);
    uint8_t* body = buffer + half * b;
    std::memcpy(body, src, rowBytes);
    const uint8_t* first = src;
    const uint8_t* last = src + rowBytes - b;
    if (b == 1) {
        std::memset(buffer, first[0], half);
        std::memset(body + rowBytes, last[0], half);
        return;
    }
    for (size_t i = 0; i < half; ++i) {
        std::memcpy(buffer + i * b, first, b);
        std::memcpy(body + rowBytes + i * b, last, b);
    }
}

RowCache::~RowCache() { Release(); }

bool RowCache::Allocate(const WorkBitmap* S, int32_t n) {
    Release();
    if (n < 1 || n > kMaxSlots) return false;
    size_t row = 0, total = 0;
    if (!RowBufferBytes(S->Width, S->BytesPerPixel, n, &row)) return false;
    // Buffers start on 32-byte boundaries so that vector loads of a slot are
    // equally aligned whatever its slot.
    size_t stride = 0;
    if (!CheckedSizeAdd(row, 31, &stride)) return false;
    stride &= ~static_cast<size_t>(31);
    if (stride == 0) stride = 32;
    if (!CheckedSize(stride, static_cast<size_t>(n) + 1, &total)) return false;
    if (!CheckedSizeAdd(total, 32, &total)) return false;
    block_ = static_cast<uint8_t*>(HeapAllocate(total));
    if (block_ == nullptr) return false;
    uint8_t* base = block_ + ((32 - (reinterpret_cast<uintptr_t>(block_) & 31)) & 31);
    for (int32_t i = 0; i < n; ++i) slots_[i] = base + static_cast<size_t>(i) * stride;
    spare_ = base + static_cast<size_t>(n) * stride;
    leaving_ = nullptr;
    n_ = n;
    primed_ = false;
    return true;
}

void RowCache::Release() {
    HeapRelease(block_);
    block_ = nullptr;
    spare_ = nullptr;
    leaving_ = nullptr;
    n_ = 0;
}

void RowCache::Prime(const WorkBitmap* S, int32_t top) {
    const int32_t half = n_ / 2;
    for (int32_t j = 0; j + 1 < n_; ++j) LoadCacheRow(slots_[j], S, top - half + j, n_);
    leaving_ = nullptr;
    primed_ = true;
}

void RowCache::Advance(const WorkBitmap* S, int32_t y) {
    if (primed_) {
        // First output row: slots 0 .. n - 2 were primed, slot n - 1 is free.
        primed_ = false;
        leaving_ = nullptr;
    } else {
        // Slot 0 leaves the window; its buffer stays readable as Leaving()
        // until the next Advance, and the previous leaving buffer is reused.
        uint8_t* out = slots_[0];
        for (int32_t r = 0; r + 1 < n_; ++r) slots_[r] = slots_[r + 1];
        slots_[n_ - 1] = spare_;
        spare_ = out;
        leaving_ = out;
    }
    LoadCacheRow(slots_[n_ - 1], S, y - n_ / 2 + n_ - 1, n_);
}

}  // namespace zel
