// SPDX-License-Identifier: MIT
// Fuzz target for the file readers of the base library (BMP, PNG, JPEG, GIF,
// TIFF, WebP): the input bytes are written to a temporary file and loaded as
// the file's natural type, and loaded from memory as a bottom-up,
// 4-byte-aligned PX_BGRA bitmap (what the DIB loaders ask for). Every outcome
// must be a code or a bitmap, never a crash or a leak.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <unistd.h>

#include "touch_bytes.h"
#include "zelbase.h"

namespace {

const std::string& ScratchPath() {
    static const std::string path = [] {
        const char* dir = std::getenv("TMPDIR");
        std::string p = (dir != nullptr && *dir != '\0') ? dir : "/tmp";
        p += "/zel-fuzz-load-" + std::to_string(static_cast<long>(getpid()));
        return p;
    }();
    return path;
}

void Check(uint16_t code, BitmapRecord* bitmap) {
    if (code == 0) {
        // Touch every stored byte so that a wrong buffer size shows.
        const size_t bytes = static_cast<size_t>(bitmap->BytesPerLine) * static_cast<size_t>(bitmap->Height);
        zelfuzz::TouchBytes(bitmap->Data, bytes);
    } else if (bitmap != nullptr) {
        std::abort();  // a failed load must not hand out a bitmap
    }
    zelFreeBitmap(bitmap);
}

}  // namespace

// The decoders' memory bound, unless the run sets one: a few bytes may declare
// an image of hundreds of megabytes, which the instrumented conversions take
// seconds to fill; refusing those keeps every run short and fuzzes the bound.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    setenv("ZEL_JPEG_MAX_MEMORY", "64M", 0);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string& path = ScratchPath();
    FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) return 0;
    if (size != 0 && std::fwrite(data, 1, size, f) != size) {
        std::fclose(f);
        return 0;
    }
    std::fclose(f);
    BitmapRecord* bitmap = nullptr;
    LoadInfo info;
    uint16_t code = zelLoadBitmap(path.c_str(), &bitmap, nullptr, &info);
    Check(code, bitmap);
    std::remove(path.c_str());
    LoadParameters params = {};
    params.Origin = ZEL_ORIGIN_BOTTOM_UP;
    params.PixelType = PX_BGRA;
    params.RowAlignment = 4;
    bitmap = nullptr;
    code = zelLoadBitmapFromMemory(data, size, &bitmap, &params, &info);
    Check(code, bitmap);
    return 0;
}
