// SPDX-License-Identifier: MIT
// Fuzz target for the EXIF services: any bytes as the saved data of an APP1
// marker. The data sits in a heap block of exactly its length, so that
// AddressSanitizer reports any access past it; what the services report must
// lie inside it too.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "zelbase.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
    if (size > 0x10000) return 0;  // an APP1 marker holds at most 65533 bytes
    uint8_t* data = static_cast<uint8_t*>(std::malloc(size == 0 ? 1 : size));
    if (size > 0) std::memcpy(data, bytes, size);
    MetadataEntry entry = {1, static_cast<uint32_t>(size), data, nullptr};

    int32_t orientation = 0;
    const int32_t had = EXIFGetOrientation(&entry, &orientation);
    if (EXIFSetOrientation(&entry, 1) != had) std::abort();  // both find the same value or neither does
    if (had) {
        int32_t again = 0;
        if (!EXIFGetOrientation(&entry, &again) || again != 1) std::abort();
    }

    ThumbInfo info;
    if (EXIFThumbGet(data, static_cast<uint32_t>(size), &info)) {
        if (info.Offset < 0 || static_cast<uint64_t>(info.Offset) + info.Size > size || info.Size == 0) std::abort();
        if (info.HasOrientation && (info.OrientationPtr < data || info.OrientationPtr + 2 > data + size)) std::abort();
        volatile uint8_t sink = 0;
        for (uint32_t i = 0; i < info.Size; ++i) sink = sink + data[info.Offset + i];
        (void)sink;
    }
    std::free(data);
    return 0;
}
