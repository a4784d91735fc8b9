// SPDX-License-Identifier: MIT
// Fuzz target of the zel tool's kernel-file parser (`zel convolve FILE`): the
// input is a kernel file's text. A parsed kernel is then applied to a small
// bitmap of every layout class, so that every matrix the parser can produce
// (sizes, divisors, biases) also reaches the convolution.
#include <string>

#include "cli/commands.h"
#include "cli/kernel_file.h"
#include "zel.h"
#include "zelbase.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FilterMatrix matrix;
    try {
        matrix = zelcli::BuildMatrix(zelcli::ParseMatrixText(std::string(reinterpret_cast<const char*>(data), size)));
    } catch (const zelcli::UsageError&) {
        return 0;
    }
    for (uint16_t type : {PX_GREY, PX_RGB, PX_BGRA}) {
        BitmapRecord* bitmap = zelAllockBitmap(type, 9, 5, 4, nullptr);
        if (bitmap == nullptr) continue;
        for (int32_t i = 0; i < bitmap->BytesPerLine * bitmap->Height; ++i)
            bitmap->Data[i] = static_cast<uint8_t>(i * 37 + size);
        BitmapRecord* result = nullptr;
        if (zelConvolve(bitmap, &result, &matrix) == ZEL_OK) zelFreeBitmap(result);
        zelFreeBitmap(bitmap);
    }
    return 0;
}
