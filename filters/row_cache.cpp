// SPDX-License-Identifier: MIT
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

namespace {
// Buffers start on 32-byte boundaries so that vector loads of a slot are
// equally aligned whatever its slot.
bool BufferStride(size_t row, size_t* stride) {
    if (!CheckedSizeAdd(row, 31, stride)) return false;
    *stride &= ~static_cast<size_t>(31);
    if (*stride == 0) *stride = 32;
    return true;
}
uint8_t* AlignUp32(uint8_t* p) { return p + ((32 - (reinterpret_cast<uintptr_t>(p) & 31)) & 31); }
}  // namespace

bool RowCache::BlockBytes(const WorkBitmap* S, int32_t n, size_t* bytes) {
    if (n < 1 || n > kMaxSlots) return false;
    size_t row = 0, stride = 0, total = 0;
    if (!RowBufferBytes(S->Width, S->BytesPerPixel, n, &row) || !BufferStride(row, &stride)) return false;
    if (!CheckedSize(stride, static_cast<size_t>(n) + 1, &total)) return false;
    return CheckedSizeAdd(total, 32, bytes);
}

void RowCache::Attach(uint8_t* block, const WorkBitmap* S, int32_t n) {
    size_t row = 0, stride = 0;
    RowBufferBytes(S->Width, S->BytesPerPixel, n, &row);
    BufferStride(row, &stride);
    uint8_t* base = AlignUp32(block);
    for (int32_t i = 0; i < n; ++i) slots_[i] = base + static_cast<size_t>(i) * stride;
    spare_ = base + static_cast<size_t>(n) * stride;
    leaving_ = nullptr;
    n_ = n;
    primed_ = false;
}

bool RowCache::Allocate(const WorkBitmap* S, int32_t n) {
    Release();
    size_t total = 0;
    if (!BlockBytes(S, n, &total)) return false;
    owned_ = static_cast<uint8_t*>(HeapAllocate(total));
    if (owned_ == nullptr) return false;
    Attach(owned_, S, n);
    return true;
}

void RowCache::Release() {
    HeapRelease(owned_);
    owned_ = nullptr;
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
    // The row that the Advance after the next one loads is fetched while the
    // kernels work on these, so that its copy does not wait for memory (one
    // row ahead came too late, four too early).
    const int32_t next = y - n_ / 2 + n_ + 1;
    if (next < S->Height) {
        const uint8_t* src = S->Data + static_cast<size_t>(next) * static_cast<size_t>(S->BytesPerLine);
        const size_t bytes = static_cast<size_t>(S->Width) * static_cast<size_t>(S->BytesPerPixel);
        for (size_t k = 0; k < bytes; k += 64) __builtin_prefetch(src + k);
    }
}

// ---- rows read in place -------------------------------------------------------

namespace {
// Cache pixels c0 .. c1 - 1 of source row `row` (already clamped): cache pixel
// c is source pixel c - half, clamped into the row.
void LoadCachePixels(uint8_t* to, const WorkBitmap* S, int32_t row, int32_t half, size_t c0, size_t c1) {
    const size_t b = S->BytesPerPixel;
    const uint8_t* src = S->Data + static_cast<size_t>(row) * static_cast<size_t>(S->BytesPerLine);
    const int64_t last = static_cast<int64_t>(S->Width) - 1;
    for (size_t c = c0; c < c1; ++c) {
        int64_t x = static_cast<int64_t>(c) - half;
        x = x < 0 ? 0 : (x > last ? last : x);
        std::memcpy(to, src + static_cast<size_t>(x) * b, b);
        to += b;
    }
}
int32_t ClampRow(const WorkBitmap* S, int32_t row) { return row < 0 ? 0 : (row >= S->Height ? S->Height - 1 : row); }
}  // namespace

bool EdgeRows::BlockBytes(const WorkBitmap* S, int32_t n, size_t* bytes) {
    if (n < 1 || n > kMaxSlots) return false;
    size_t row = 0, stride = 0, total = 0;
    if (static_cast<int64_t>(S->Width) < 2 * static_cast<int64_t>(n)) {
        if (!RowBufferBytes(S->Width, S->BytesPerPixel, n, &row)) return false;
    } else {
        // left: half + n - 1 pixels; right: 2 n - 2 - half pixels.
        row = static_cast<size_t>(3 * n - 3) * static_cast<size_t>(S->BytesPerPixel);
    }
    // n buffers for the window rows and one for the row that left.
    if (!BufferStride(row, &stride) || !CheckedSize(stride, static_cast<size_t>(n) + 1, &total)) return false;
    return CheckedSizeAdd(total, 32, bytes);
}

void EdgeRows::Attach(uint8_t* block, const WorkBitmap* S, int32_t n) {
    S_ = S;
    n_ = n;
    half_ = n / 2;
    const size_t b = S->BytesPerPixel, width = static_cast<size_t>(S->Width), h = static_cast<size_t>(half_);
    whole_ = width < 2 * static_cast<size_t>(n);
    size_t row = 0, stride = 0;
    if (whole_) {
        RowBufferBytes(S->Width, S->BytesPerPixel, n, &row);
        leftPixels_ = rightFirst_ = rightPixels_ = 0;
    } else {
        leftPixels_ = h + static_cast<size_t>(n) - 1;
        rightFirst_ = width - static_cast<size_t>(n) + h + 1;
        rightPixels_ = width + static_cast<size_t>(n) - 1 - rightFirst_;
        row = (leftPixels_ + rightPixels_) * b;
    }
    BufferStride(row, &stride);
    uint8_t* base = AlignUp32(block);
    for (int32_t i = 0; i < n; ++i) ring_[i] = base + static_cast<size_t>(i) * stride;
    spare_ = base + static_cast<size_t>(n) * stride;
    // The pieces' byte ranges; empty ones (no left edge for n = 1) are left out.
    pieces_ = 0;
    auto add = [&](size_t x0, size_t x1) {
        if (x1 <= x0) return;
        begin_[pieces_] = x0 * b;
        end_[pieces_] = x1 * b;
        ++pieces_;
    };
    if (whole_) {
        add(0, width);
    } else {
        add(0, h);
        add(h, rightFirst_);
        add(rightFirst_, width);
    }
    primed_ = false;
}

void EdgeRows::LoadEdges(uint8_t* buffer, const WorkBitmap* S, int32_t row) const {
    if (whole_) {
        LoadCacheRow(buffer, S, row, n_);
        return;
    }
    row = ClampRow(S, row);
    LoadCachePixels(buffer, S, row, half_, 0, leftPixels_);
    LoadCachePixels(buffer + leftPixels_ * S->BytesPerPixel, S, row, half_, rightFirst_, rightFirst_ + rightPixels_);
}

void EdgeRows::Prime(const WorkBitmap* S, int32_t top) {
    for (int32_t j = 0; j + 1 < n_; ++j) LoadEdges(ring_[j], S, top - half_ + j);
    primed_ = true;
}

// The pieces' pointers for source row `row` (unclamped) held in `buffer`.
void EdgeRows::PointPieces(const uint8_t* buffer, int32_t row, const uint8_t** piece) const {
    if (whole_) {
        piece[0] = buffer;
        return;
    }
    const size_t b = S_->BytesPerPixel;
    row = ClampRow(S_, row);
    // Pointer values below a buffer's start are never read through: a piece
    // only reads at its own byte positions, which lie inside the buffer.
    const uintptr_t inner = reinterpret_cast<uintptr_t>(S_->Data) +
                            static_cast<uintptr_t>(row) * static_cast<uintptr_t>(S_->BytesPerLine) -
                            static_cast<uintptr_t>(half_) * b;
    const uintptr_t right = reinterpret_cast<uintptr_t>(buffer) + leftPixels_ * b - rightFirst_ * b;
    int32_t i = 0;
    if (half_ > 0) piece[i++] = buffer;
    piece[i++] = reinterpret_cast<const uint8_t*>(inner);
    piece[i] = reinterpret_cast<const uint8_t*>(right);
}

void EdgeRows::Advance(const WorkBitmap* S, int32_t y) {
    if (primed_) {
        primed_ = false;
        for (const uint8_t*& l : leaving_) l = nullptr;
    } else {
        // Row 0 leaves the window; its buffer stays readable through the
        // pieces' Leaving until the next Advance, and the previous leaving
        // buffer is reused.
        uint8_t* out = ring_[0];
        for (int32_t r = 0; r + 1 < n_; ++r) ring_[r] = ring_[r + 1];
        ring_[n_ - 1] = spare_;
        spare_ = out;
        PointPieces(out, y - 1 - half_, leaving_);
    }
    LoadEdges(ring_[n_ - 1], S, y - half_ + n_ - 1);
    for (int32_t r = 0; r < n_; ++r) {
        const uint8_t* piece[kMaxPieces];
        PointPieces(ring_[r], y - half_ + r, piece);
        for (int32_t i = 0; i < pieces_; ++i) slots_[i][r] = piece[i];
    }
}

}  // namespace zel
