// SPDX-License-Identifier: MIT
// Helpers of the interchange tests: packed DIBs built byte by byte, global
// blocks and GDI objects owned for a test's scope.
#pragma once

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/platform.h"
#include "support/bitmaps.h"

namespace wintest {

struct DibSpec {
    int32_t width = 1;
    int32_t height = 1;  // negative: top-down
    uint16_t bitCount = 24;
    uint32_t compression = 0;
    uint32_t clrUsed = 0;
    uint32_t size = 40;  // biSize
    std::vector<uint32_t> masks;          // written right after the header
    std::vector<uint8_t> table;           // RGBQUAD bytes
    std::vector<uint8_t> rows;            // pixel bytes as stored
};

inline std::vector<uint8_t> BuildDib(const DibSpec& s) {
    zel::platform::DibHeader h{};
    h.biSize = s.size;
    h.biWidth = s.width;
    h.biHeight = s.height;
    h.biPlanes = 1;
    h.biBitCount = s.bitCount;
    h.biCompression = s.compression;
    h.biSizeImage = static_cast<uint32_t>(s.rows.size());
    h.biClrUsed = s.clrUsed;
    std::vector<uint8_t> out(sizeof h);
    std::memcpy(out.data(), &h, sizeof h);
    for (uint32_t m : s.masks)
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(m >> (8 * i)));
    out.insert(out.end(), s.table.begin(), s.table.end());
    out.insert(out.end(), s.rows.begin(), s.rows.end());
    return out;
}

// Frees a global block at the end of the scope.

class Block {
public:
    explicit Block(HGLOBAL h = nullptr) : h_(h) {}
    ~Block() { zel::platform::FreeBlock(h_); }
    Block(const Block&) = delete;
    Block& operator=(const Block&) = delete;
    HGLOBAL get() const { return h_; }
    HGLOBAL* out() { return &h_; }
    HGLOBAL release() {
        HGLOBAL h = h_;
        h_ = nullptr;
        return h;
    }
    // The block's bytes, copied.
    std::vector<uint8_t> Bytes() const {
        std::vector<uint8_t> v(zel::platform::BlockSize(h_));
        const void* p = zel::platform::LockBlock(h_);
        if (p != nullptr && !v.empty()) std::memcpy(v.data(), p, v.size());
        if (p != nullptr) zel::platform::UnlockBlock(h_);
        return v;
    }

private:
    HGLOBAL h_;
};

inline HGLOBAL ToBlock(const std::vector<uint8_t>& bytes) {
    HGLOBAL h = zel::platform::AllocateBlock(bytes.size());
    void* p = zel::platform::LockBlock(h);
    if (p != nullptr && !bytes.empty()) std::memcpy(p, bytes.data(), bytes.size());
    zel::platform::UnlockBlock(h);
    return h;
}

// Deletes a GDI bitmap at the end of the scope.
class Object {
public:
    explicit Object(HBITMAP o = nullptr) : o_(o) {}
    ~Object() {
        if (o_ != nullptr) zel::platform::DeleteGdiObject(o_);
    }
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;
    HBITMAP bitmap() const { return o_; }
    HBITMAP* bitmapOut() { return &o_; }

private:
    HBITMAP o_;
};

inline zel::platform::DibHeader HeaderOf(const std::vector<uint8_t>& dib) {
    zel::platform::DibHeader h{};
    if (dib.size() >= sizeof h) std::memcpy(&h, dib.data(), sizeof h);
    return h;
}

// A bitmap of 16-bit samples with random content.
inline zeltest::Bitmap Random16(uint16_t type, int32_t w, int32_t h, uint32_t seed, bool bottomUp) {
    zeltest::Bitmap b(zelAllockBitmapEx(type, w, h, 1, 16));
    if (b) {
        zeltest::FillRandom(b.get(), seed);
        if (bottomUp) b->Origin = ZEL_ORIGIN_BOTTOM_UP;
    }
    return b;
}

struct Rgb {
    int r, g, b;
};

// The colour of displayed pixel (x, y) (y from the top) of a bitmap.
inline Rgb ColourAt(const BitmapRecord* b, int x, int y) {
    const int sy = (b->Origin & ZEL_ORIGIN_BOTTOM_UP) ? b->Height - 1 - y : y;
    const uint8_t* row = b->Data + static_cast<size_t>(sy) * b->BytesPerLine;
    if (b->PixelType == PX_BINARY) {
        const int v = (row[x / 8] >> (7 - x % 8)) & 1;
        return {b->ColorMap[v], b->ColorMap[256 + v], b->ColorMap[512 + v]};
    }
    const uint8_t* p = row + static_cast<size_t>(x) * b->BytesPerPixel;
    switch (b->PixelType) {
        case PX_GREY:
        case PX_INDEXED: return {b->ColorMap[p[0]], b->ColorMap[256 + p[0]], b->ColorMap[512 + p[0]]};
        case PX_RGB:
        case PX_RGBA: return {p[0], p[1], p[2]};
        case PX_BGR:
        case PX_BGRA: return {p[2], p[1], p[0]};
        case PX_ABGR: return {p[3], p[2], p[1]};
        default: return {p[1], p[2], p[3]};
    }
}

// Same size and the same colour at every displayed pixel.
inline ::testing::AssertionResult SameColours(const BitmapRecord* a, const BitmapRecord* b) {
    if (a->Width != b->Width || a->Height != b->Height)
        return ::testing::AssertionFailure() << "sizes differ";
    for (int y = 0; y < a->Height; ++y)
        for (int x = 0; x < a->Width; ++x) {
            const Rgb p = ColourAt(a, x, y), q = ColourAt(b, x, y);
            if (p.r != q.r || p.g != q.g || p.b != q.b)
                return ::testing::AssertionFailure() << "pixel " << x << "," << y << " differs";
        }
    return ::testing::AssertionSuccess();
}

}  // namespace wintest
