// SPDX-License-Identifier: MIT
// zelLoadBitmap, zelLoadBitmapFromMemory, zelSaveBitmap and
// zelSaveBitmapToMemory: format detection by signature, the load parameters,
// and the one path from bytes to a bitmap (and back) that files and memory
// buffers share. A file is read whole into memory first (within the decoders'
// memory bound) and decoded from there, so no codec has a second, stream-fed
// path with limits of its own.
#include <cstdio>
#include <cstring>

#include "common/decoder_limits.h"
#include "common/file_save.h"
#include "formats/codec.h"

namespace zelbase {

bool WithinMemoryBound(uint64_t bytes) {
    return bytes <= kMaxImageBytes && bytes <= zel::platform::DecoderMemoryBound();
}

namespace {

bool WithinBound(uint16_t pixelType, uint16_t bitsPerComponent, uint32_t width, uint32_t height,
                 uint16_t rowAlignment) {
    Layout layout;
    int32_t bytesPerLine;
    if (width > INT32_MAX || height > INT32_MAX || !LayoutOf(pixelType, bitsPerComponent, &layout) ||
        !LineBytes(pixelType, layout, static_cast<int32_t>(width), rowAlignment, &bytesPerLine))
        return false;
    return WithinMemoryBound(static_cast<uint64_t>(bytesPerLine) * height);
}

}  // namespace

bool WithinLoadLimit(const LoadTarget& target, uint16_t pixelType, uint16_t bitsPerComponent, uint32_t width,
                     uint32_t height) {
    const uint16_t finalType = target.pixelType != 0 ? target.pixelType : pixelType;
    return WithinBound(pixelType, bitsPerComponent, width, height, target.rowAlignment) &&
           WithinBound(finalType, finalType == PX_BINARY ? 1 : 8, width, height, target.rowAlignment);
}

uint16_t AllocateDecoded(const LoadTarget& target, uint16_t pixelType, uint16_t bitsPerComponent, uint32_t width,
                         uint32_t height, WorkBitmap* out) {
    if (!WithinLoadLimit(target, pixelType, bitsPerComponent, width, height) ||
        !AllocateWork(out, pixelType, target.rowAlignment, static_cast<int32_t>(width), static_cast<int32_t>(height),
                      bitsPerComponent, false))
        return ZELBASE_ERR_MEMORY;
    out->Origin = target.bottomUp ? ZEL_ORIGIN_BOTTOM_UP : 0;
    return 0;
}

bool ByteSink::WriteAt(size_t offset, const void* bytes, size_t count) {
    if (failed_) return false;
    if (offset > SIZE_MAX - count) {
        failed_ = true;
        return false;
    }
    const size_t end = offset + count;
    if (end > capacity_) {
        size_t capacity = capacity_ == 0 ? 4096 : capacity_;
        while (capacity < end) {
            if (capacity > SIZE_MAX / 2) {
                failed_ = true;
                return false;
            }
            capacity *= 2;
        }
        auto* larger = static_cast<uint8_t*>(zelMemoryAlloc(capacity));
        if (larger == nullptr) {
            failed_ = true;
            return false;
        }
        if (size_ != 0) std::memcpy(larger, data_, size_);
        zelMemoryFree(data_);
        data_ = larger;
        capacity_ = capacity;
    }
    if (offset > size_) std::memset(data_ + size_, 0, offset - size_);
    if (count != 0) std::memcpy(data_ + offset, bytes, count);
    if (end > size_) size_ = end;
    return true;
}

uint8_t* ByteSink::Release(size_t* size) {
    *size = 0;
    if (failed_) return nullptr;
    if (data_ == nullptr) {
        data_ = static_cast<uint8_t*>(zelMemoryAlloc(1));
        if (data_ == nullptr) return nullptr;
    }
    uint8_t* block = data_;
    *size = size_;
    data_ = nullptr;
    size_ = capacity_ = 0;
    return block;
}

uint16_t DecodeUnavailable(const uint8_t*, size_t, const LoadTarget&, WorkBitmap*, LoadInfo*) {
    return ZELBASE_ERR_UNAVAILABLE;
}
uint16_t EncodeUnavailable(const WorkBitmap&, int, ByteSink*) { return ZELBASE_ERR_UNAVAILABLE; }

}  // namespace zelbase

using namespace zelbase;

namespace {

const Codec* const kCodecs[] = {&kPngCodec, &kJpegCodec, &kBmpCodec, &kGifCodec, &kTiffCodec, &kWebpCodec};

const Codec* CodecOfBytes(const uint8_t* bytes, size_t size) {
    for (const Codec* codec : kCodecs)
        if (codec->Sniff(bytes, size)) return codec;
    return nullptr;
}

const Codec* CodecOfFormat(int32_t format) {
    for (const Codec* codec : kCodecs)
        if (codec->format == format) return codec;
    return nullptr;
}

bool KnownPixelType(uint16_t t) {
    Layout layout;
    return LayoutOf(t, 0, &layout);
}

// The load parameters as a target: 16 for a RowAlignment above 65535, 23 for
// a PixelType that is not a pixel type.
uint16_t TargetOf(const LoadParameters* params, LoadTarget* target) {
    *target = LoadTarget{false, 1, 0};
    if (params == nullptr) return 0;
    target->bottomUp = (params->Origin & ZEL_ORIGIN_BOTTOM_UP) != 0;
    if (params->RowAlignment > 0xFFFF) return ZELBASE_ERR_PARAMETER;
    target->rowAlignment = params->RowAlignment == 0 ? 1 : static_cast<uint16_t>(params->RowAlignment);
    target->pixelType = params->PixelType;
    if (target->pixelType != 0 && !KnownPixelType(target->pixelType)) return ZELBASE_ERR_CONVERSION;
    return 0;
}

// Bytes to a new record: the codec of the signature, the conversion to the
// requested type, the record.
uint16_t LoadFromBytes(const uint8_t* bytes, size_t size, const LoadTarget& target, BitmapRecord** bitmap,
                       LoadInfo* info) {
    const Codec* codec = CodecOfBytes(bytes, size);
    if (codec == nullptr) return ZELBASE_ERR_FILE_FORMAT;
    WorkBitmap w;
    std::memset(&w, 0, sizeof w);
    LoadInfo local;
    std::memset(&local, 0, sizeof local);
    local.Frames = 1;
    uint16_t code = codec->Decode(bytes, size, target, &w, &local);
    if (code != 0) return code;
    ZeroRowPadding(&w);
    local.FileFormat = codec->format;
    if (target.pixelType != 0 && (w.PixelType != target.pixelType || w.BitsPerComponent == 16)) {
        WorkBitmap converted;
        code = ConvertBitmap(w, target.pixelType, &converted);
        zofFree(&w);
        if (code != 0) return code;
        w = converted;
    }
    auto* record = static_cast<BitmapRecord*>(zelMemoryAlloc(sizeof(BitmapRecord)));
    if (record == nullptr) {
        zofFree(&w);
        return ZELBASE_ERR_MEMORY;
    }
    std::memset(record, 0, sizeof *record);
    zel::ToBitmapRecord(record, &w);
    *bitmap = record;
    if (info != nullptr) *info = local;
    return 0;
}

// The file's bytes from its start, in a block from zelMemoryAlloc. 5 when it
// is larger than the memory bound (a link to a device without end is read
// only that far) or memory runs out, 22 on a read error.
uint16_t ReadWholeFile(FILE* file, uint8_t** bytes, size_t* size) {
    *bytes = nullptr;
    *size = 0;
    size_t capacity = 1 << 16, used = 0;
    uint8_t* buffer = static_cast<uint8_t*>(zelMemoryAlloc(capacity));
    if (buffer == nullptr) return ZELBASE_ERR_MEMORY;
    for (;;) {
        used += std::fread(buffer + used, 1, capacity - used, file);
        if (used < capacity) break;
        if (!WithinMemoryBound(static_cast<uint64_t>(capacity) * 2)) {
            zelMemoryFree(buffer);
            return ZELBASE_ERR_MEMORY;
        }
        uint8_t* larger = static_cast<uint8_t*>(zelMemoryAlloc(capacity * 2));
        if (larger == nullptr) {
            zelMemoryFree(buffer);
            return ZELBASE_ERR_MEMORY;
        }
        std::memcpy(larger, buffer, used);
        zelMemoryFree(buffer);
        buffer = larger;
        capacity *= 2;
    }
    if (std::ferror(file)) {
        zelMemoryFree(buffer);
        return ZELBASE_ERR_FILE_DATA;
    }
    *bytes = buffer;
    *size = used;
    return 0;
}

// A bitmap to the bytes of a format: 16 for an unknown format, a quality
// outside 1..100 for JPEG, or a bitmap that is unreadable or empty.
uint16_t EncodeToSink(const BitmapRecord* bitmap, int32_t format, int32_t quality, ByteSink* sink) {
    const Codec* codec = CodecOfFormat(format);
    if (bitmap == nullptr || codec == nullptr) return ZELBASE_ERR_PARAMETER;
    if (format == ZELBASE_FORMAT_JPEG && (quality < 1 || quality > 100)) return ZELBASE_ERR_PARAMETER;
    WorkBitmap w;
    zel::ToWorkBitmap(&w, bitmap);
    if (!WorkIsReadable(w) || w.Width == 0 || w.Height == 0) return ZELBASE_ERR_PARAMETER;
    const uint16_t code = codec->Encode(w, quality, sink);
    if (code != 0) return code;
    return sink->failed() ? ZELBASE_ERR_MEMORY : 0;
}

}  // namespace

// Reads an image file, recognised by its first bytes whatever its name.
//
// Load parameters (may be null): Origin with the bottom-up flag stores rows
// bottom-up; RowAlignment (0 = 1) aligns BytesPerLine; PixelType nonzero
// converts the result to that type with 8 bits per component (colour types by
// channel, PX_GREY by luminance, PX_BINARY by luminance >= 128, PX_INDEXED by
// the fixed 3-3-2 palette, or by keeping the indices/levels of a palette or grey
// file); Flags and the reserved fields have no effect here.
//
// On failure *bitmap is null. info (may be null) is filled on success and
// zeroed otherwise.
extern "C" ZELBASE_API uint16_t zelLoadBitmap(const char* fileName, BitmapRecord** bitmap, LoadParameters* params,
                                              LoadInfo* info) {
    if (info != nullptr) std::memset(info, 0, sizeof *info);
    if (bitmap == nullptr) return ZELBASE_ERR_PARAMETER;
    *bitmap = nullptr;
    if (fileName == nullptr) return ZELBASE_ERR_PARAMETER;
    LoadTarget target;
    uint16_t code = TargetOf(params, &target);
    if (code != 0) return code;
    FILE* file = std::fopen(fileName, "rb");
    if (file == nullptr) return ZELBASE_ERR_FILE_OPEN;
    uint8_t* bytes;
    size_t size;
    code = ReadWholeFile(file, &bytes, &size);
    std::fclose(file);
    if (code != 0) return code;
    code = LoadFromBytes(bytes, size, target, bitmap, info);
    zelMemoryFree(bytes);
    return code;
}

extern "C" ZELBASE_API uint16_t zelLoadBitmapFromMemory(const void* bytes, size_t size, BitmapRecord** bitmap,
                                                        LoadParameters* params, LoadInfo* info) {
    if (info != nullptr) std::memset(info, 0, sizeof *info);
    if (bitmap == nullptr) return ZELBASE_ERR_PARAMETER;
    *bitmap = nullptr;
    if (bytes == nullptr && size != 0) return ZELBASE_ERR_PARAMETER;
    LoadTarget target;
    const uint16_t code = TargetOf(params, &target);
    if (code != 0) return code;
    static const uint8_t kNothing = 0;
    return LoadFromBytes(bytes != nullptr ? static_cast<const uint8_t*>(bytes) : &kNothing, size, target, bitmap, info);
}

// The whole file is encoded first: a bitmap the encoder refuses never reaches
// the file system. It is then written through SaveFileSafely (common/file_save.h):
// an existing file is replaced only by a complete new one and is never lost
// on failure.
extern "C" ZELBASE_API uint16_t zelSaveBitmap(const char* fileName, const BitmapRecord* bitmap, int32_t format,
                                              int32_t quality) {
    if (fileName == nullptr) return ZELBASE_ERR_PARAMETER;
    ByteSink sink;
    uint16_t code = EncodeToSink(bitmap, format, quality, &sink);
    if (code != 0) return code;
    try {
        code = zel::files::SaveFileSafely(fileName, [&](FILE* file) -> uint16_t {
            return std::fwrite(sink.data(), 1, sink.size(), file) == sink.size() ? 0 : ZELBASE_ERR_FILE_WRITE;
        });
    } catch (...) {  // out of memory for a name
        code = ZELBASE_ERR_MEMORY;
    }
    return code;
}

extern "C" ZELBASE_API uint16_t zelSaveBitmapToMemory(const BitmapRecord* bitmap, int32_t format, int32_t quality,
                                                      void** bytes, size_t* size) {
    if (bytes == nullptr || size == nullptr) return ZELBASE_ERR_PARAMETER;
    *bytes = nullptr;
    *size = 0;
    ByteSink sink;
    const uint16_t code = EncodeToSink(bitmap, format, quality, &sink);
    if (code != 0) return code;
    size_t length;
    uint8_t* block = sink.Release(&length);
    if (block == nullptr) return ZELBASE_ERR_MEMORY;
    *bytes = block;
    *size = length;
    return 0;
}
