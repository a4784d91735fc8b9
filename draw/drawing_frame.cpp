// SPDX-License-Identifier: MIT
// The drawing frame: the checks every drawing operation makes first and the
// conversion of a colour into pen bytes (the clone into the destination is the
// clone frame's, core/clone_frame.h).
#include "core/heap.h"
#include "common/records.h"
#include "pen.h"
#include "zelbase.h"

namespace zel {
namespace draw {

uint16_t CheckDrawable(const BitmapRecord* bitmap) {
    // A record whose fields contradict each other cannot be drawn on safely.
    if (!RecordIsUsable(bitmap)) return ZEL_ERR_UNUSABLE;
    if (bitmap->BitsPerComponent > 8) return ZEL_ERR_UNUSABLE;
    if (bitmap->PixelType == PX_BINARY) return ZEL_ERR_UNUSABLE;
    return ZEL_OK;
}

uint16_t MakePen(const BitmapRecord* target, const ColorRecord* color, Pen* pen) {
    if (color == nullptr) return ZEL_ERR_UNUSABLE;
    *pen = Pen{};
    if (zelGetColorArray(target, color, pen->bytes) != ZEL_OK) return ZEL_ERR_UNUSABLE;
    pen->size = target->BytesPerPixel;
    return ZEL_OK;
}

bool PolygonListSizes(size_t count, size_t* vertexBytes, size_t* crossingBytes) {
    size_t v, c;
    if (!CheckedSize(count, 8, &v) || !CheckedSizeAdd(v, 16, vertexBytes)) return false;
    if (!CheckedSize(count, 4, &c) || !CheckedSizeAdd(c, 8, crossingBytes)) return false;
    return true;
}

}  // namespace draw
}  // namespace zel
