// SPDX-License-Identifier: MIT
// Fuzz target of the base library's BMP reader: the input as a BMP file
// (when it starts with "BM" it goes to that reader), read from memory as the
// file's natural type and as a bottom-up PX_BGRA bitmap.
#include <cstdint>
#include <cstdlib>

#include "touch_bytes.h"
#include "zelbase.h"

namespace {

void LoadOnce(const uint8_t* data, size_t size, LoadParameters* params) {
    BitmapRecord* bitmap = nullptr;
    const uint16_t code = zelLoadBitmapFromMemory(data, size, &bitmap, params, nullptr);
    if (code == 0) {
        // Touch every stored byte so that a wrong buffer size shows.
        const size_t bytes = static_cast<size_t>(bitmap->BytesPerLine) * static_cast<size_t>(bitmap->Height);
        zelfuzz::TouchBytes(bitmap->Data, bytes);
    } else if (bitmap != nullptr) {
        std::abort();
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
    if (size < 2 || data[0] != 'B' || data[1] != 'M') return 0;
    LoadOnce(data, size, nullptr);
    LoadParameters params = {};
    params.Origin = ZEL_ORIGIN_BOTTOM_UP;
    params.PixelType = PX_BGRA;
    params.RowAlignment = 4;
    LoadOnce(data, size, &params);
    return 0;
}
