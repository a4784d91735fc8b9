// SPDX-License-Identifier: MIT
// zelJpegLosslessTransform: rotates or flips a JPEG file in place without
// decoding it, or turns it upright by its EXIF orientation.
#include "jpeg/transform.h"
#include "zel.h"

extern "C" ZEL_API uint16_t zelJpegLosslessTransform(const ZELWCHAR *fileName, uint16_t code) {
    const zel::jpeg::TransformRequest request = zel::jpeg::RequestForCode(code);
    return zel::jpeg::LosslessTransformFile(fileName, request) ? ZEL_OK : ZEL_ERR_SYSTEM;
}
