// SPDX-License-Identifier: MIT
// zelDropShadow: the image on a larger white canvas with a soft shadow behind
// it, shifted right and down by the offset.
//
// The shadow is painted from a 64 x 64 grey mask (a white frame of width 2A
// around a black core, blurred A times with the 7 x 7 Gaussian blur) stretched
// over a rectangle 4A larger than the image by a nine-slice look-up: the
// corners come from the mask's corners, the straight edges repeat its middle
// row or column. Only the mask is ever blurred, whatever the image's size.
//
// Geometry, with W0 x H0 the placed image and G = 2B + 5A the growth: canvas
// (W0 + G) x (H0 + G), image at (G/2, G/2), shadow rectangle (W0 + 4A) x
// (H0 + 4A) at (G/2 - 2A + B, G/2 - 2A + B).
//
// Choices made here where the operation's definition leaves them open:
// - A negative softness or offset is refused with 16 before anything else is
//   looked at (also for bitmaps too small for a shadow): neither has a meaning,
//   and with them the shadow rectangle no longer fits the canvas. So is a
//   growth 2B + 5A that does not fit in 32 bits, a canvas size that does not,
//   and a keep-size request whose shrunk image would have no pixels.
// - PX_ARGB and PX_ABGR receive the shadow in their three colour bytes (1 to
//   3) and keep their alpha byte at 255, like PX_RGBA and PX_BGRA: writing the
//   shadow into the alpha byte would make a dark shadow transparent and tint
//   it with the untouched last colour byte.
// - When 2A + B exceeds 32 the shadow's interior reaches out from under the
//   image; that visible part takes the mask's middle value (the value of the
//   straight edges), so the shadow has no white hole next to the image. Parts
//   of the interior that the image covers are not painted.
// - The blur passes stop early once a pass leaves the mask unchanged: every
//   further pass would leave it unchanged too, so the bytes are the same and a
//   large softness costs no more than the passes that change something.
// - A failed blur pass (its working bitmap cannot be allocated) fails the
//   operation with the blur's code (1), the source unchanged.
#include <cstring>
#include <limits>

#include "core/frame.h"
#include "drop_shadow.h"
#include "smoothing.h"
#include "zel.h"
#include "zelbase.h"

namespace zel {
namespace {

enum { kMask = 64, kMaskMiddle = 32 };

// Releases the buffers of the working bitmaps of one call on every path.
struct Owned {
    WorkBitmap* bitmap = nullptr;
    ~Owned() {
        if (bitmap != nullptr && bitmap->Data != nullptr) zofFree(bitmap);
    }
};

// The mask column (or row) for position k of a shadow side of length `side`:
// k itself up to the middle, the middle on the straight stretch, mirrored at
// the far end (the outermost pixel takes 1).
inline int32_t MaskIndex(int64_t k, int64_t side) {
    if (k <= kMaskMiddle) return static_cast<int32_t>(k);
    if (k < side - kMaskMiddle) return kMaskMiddle;
    return static_cast<int32_t>(side - k);
}

uint16_t MakeMask(WorkBitmap* mask, int32_t softness) {
    std::memset(mask, 0, sizeof *mask);
    if (!zofAllock(mask, PX_GREY, 4, kMask, kMask)) return ZEL_ERR_WORK_BITMAP;
    mask->ColorCount = 256;
    mask->TransparentColorIndex = -1;
    const int64_t frame = 2 * static_cast<int64_t>(softness);
    for (int32_t i = 0; i < kMask; ++i)
        for (int32_t j = 0; j < kMask; ++j) {
            const bool white = i < frame || i > kMask - 1 - frame || j < frame || j > kMask - 1 - frame;
            mask->Data[static_cast<size_t>(i) * mask->BytesPerLine + j] = white ? 255 : 0;
        }
    uint8_t before[kMask * kMask];
    for (int32_t pass = 0; pass < softness; ++pass) {
        for (int32_t i = 0; i < kMask; ++i)
            std::memcpy(before + i * kMask, mask->Data + static_cast<size_t>(i) * mask->BytesPerLine, kMask);
        const uint16_t code = GaussianBlurAlgorithm(mask, nullptr, nullptr, 7);
        if (code != ZEL_OK) return code;
        bool same = true;
        for (int32_t i = 0; i < kMask && same; ++i)
            same = std::memcmp(before + i * kMask, mask->Data + static_cast<size_t>(i) * mask->BytesPerLine, kMask) == 0;
        if (same) break;
    }
    return ZEL_OK;
}

}  // namespace

uint16_t DropShadowAlgorithm(WorkBitmap* S, WorkBitmap* D, const WorkRegion* region, int32_t softness,
                             int32_t offset, int32_t keepSize) {
    if (S->PixelType == PX_BINARY || S->BitsPerComponent > 8) return ZEL_ERR_PIXEL_TYPE;
    if (softness < 0 || offset < 0) return ZEL_ERR_PARAMETER;
    const int64_t A = softness, B = offset;
    const int64_t growth = 2 * B + 5 * A;
    if (growth > std::numeric_limits<int32_t>::max()) return ZEL_ERR_PARAMETER;

    // Too small for a shadow: an unchanged copy (in place: nothing changes).
    if (S->Width < kMask || S->Height < kMask) return zofCopy(S, D, region);

    WorkBitmap resized;
    std::memset(&resized, 0, sizeof resized);
    Owned ownResized;
    const WorkBitmap* placed = S;
    if (keepSize != 0) {
        const int64_t w = S->Width - growth, h = S->Height - growth;
        if (w <= 0 || h <= 0) return ZEL_ERR_PARAMETER;
        zofResize(S, &resized, static_cast<int32_t>(w), static_cast<int32_t>(h), 0);
        // The resize reports nothing; a copy without pixels is its failure.
        if (resized.Data == nullptr) return ZEL_ERR_WORK_BITMAP;
        ownResized.bitmap = &resized;
        placed = &resized;
    }
    const int64_t W0 = placed->Width, H0 = placed->Height;
    const int64_t canvasWidth = W0 + growth, canvasHeight = H0 + growth;
    if (canvasWidth > std::numeric_limits<int32_t>::max() || canvasHeight > std::numeric_limits<int32_t>::max())
        return ZEL_ERR_PARAMETER;

    WorkBitmap canvas;
    std::memset(&canvas, 0, sizeof canvas);
    if (!zofAllock(&canvas, placed->PixelType, placed->RowAlignment, static_cast<int32_t>(canvasWidth),
                   static_cast<int32_t>(canvasHeight)))
        return ZEL_ERR_WORK_BITMAP;
    Owned ownCanvas;
    ownCanvas.bitmap = &canvas;
    canvas.ColorCount = placed->ColorCount;
    canvas.TransparentColorIndex = placed->TransparentColorIndex;
    const uint16_t copied = CopyAttachedData(&canvas, placed);
    if (copied != ZEL_OK) return copied;
    std::memset(canvas.Data, 255, static_cast<size_t>(canvas.BytesPerLine) * static_cast<size_t>(canvas.Height));

    WorkBitmap mask;
    Owned ownMask;
    const uint16_t masked = MakeMask(&mask, softness);
    ownMask.bitmap = &mask;
    if (masked != ZEL_OK) return masked;

    // Paint the shadow.
    const size_t bpp = canvas.BytesPerPixel;
    const size_t first = (canvas.PixelType == PX_ARGB || canvas.PixelType == PX_ABGR) ? 1 : 0;
    const size_t m = bpp < 3 ? bpp : 3;
    const int64_t imageAt = growth / 2;
    const int64_t shadowAt = imageAt - 2 * A + B;
    const int64_t SW = W0 + 4 * A, SH = H0 + 4 * A;
    // The image's rectangle in shadow-rectangle coordinates.
    const int64_t imageK0 = imageAt - shadowAt, imageK1 = imageK0 + W0;
    const int64_t imageJ0 = imageK0, imageJ1 = imageJ0 + H0;
    const uint8_t middle = mask.Data[static_cast<size_t>(kMaskMiddle) * mask.BytesPerLine + kMaskMiddle];
    for (int64_t j = 0; j < SH; ++j) {
        uint8_t* row = canvas.Data + static_cast<size_t>(shadowAt + j) * canvas.BytesPerLine +
                       static_cast<size_t>(shadowAt) * bpp + first;
        const uint8_t* maskRow = mask.Data + static_cast<size_t>(MaskIndex(j, SH)) * mask.BytesPerLine;
        const bool interiorRow = kMaskMiddle < j && j < SH - kMaskMiddle;
        const bool imageRow = imageJ0 <= j && j < imageJ1;
        for (int64_t k = 0; k < SW; ++k) {
            uint8_t value;
            if (interiorRow && kMaskMiddle < k && k < SW - kMaskMiddle) {
                if (imageRow && imageK0 <= k && k < imageK1) {
                    // Covered by the image: skip to its right edge.
                    k = (imageK1 < SW - kMaskMiddle ? imageK1 : SW - kMaskMiddle) - 1;
                    continue;
                }
                value = middle;
            } else {
                value = maskRow[MaskIndex(k, SW)];
            }
            uint8_t* px = row + static_cast<size_t>(k) * bpp;
            for (size_t i = 0; i < m; ++i) px[i] = value;
        }
    }

    // The image on top: its pixel bytes, not its row padding.
    const size_t imageBytes = static_cast<size_t>(W0) * bpp;
    for (int64_t y = 0; y < H0; ++y)
        std::memcpy(canvas.Data + static_cast<size_t>(imageAt + y) * canvas.BytesPerLine + static_cast<size_t>(imageAt) * bpp,
                    placed->Data + static_cast<size_t>(y) * placed->BytesPerLine, imageBytes);

    if (S->ColorMap != nullptr && canvas.ColorMap != nullptr) std::memcpy(canvas.ColorMap, S->ColorMap, ZEL_COLORMAP_BYTES);

    ownCanvas.bitmap = nullptr;  // handed over below
    if (D == nullptr) {
        zofFree(S);
        *S = canvas;
    } else {
        *D = canvas;
    }
    return ZEL_OK;
}

}  // namespace zel

extern "C" ZEL_API uint16_t zelDropShadow(BitmapRecord* src, BitmapRecord** dst, int32_t softness, int32_t offset,
                                          int32_t keepSize) {
    return zel::RunOperationFrame(src, dst, [=](WorkBitmap* S, WorkBitmap* D, const WorkRegion* region) {
        return zel::DropShadowAlgorithm(S, D, region, softness, offset, keepSize);
    });
}
