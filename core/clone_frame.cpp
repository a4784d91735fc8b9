// SPDX-License-Identifier: MIT
#include "core/clone_frame.h"

#include "common/records.h"
#include "zelbase.h"

namespace zel {

uint16_t CheckCloneSource(const BitmapRecord* source, uint16_t acceptedTypes) {
    // A record that cannot be read safely is refused like any unusable source.
    if (!RecordIsUsable(source)) return ZEL_ERR_UNUSABLE;
    if (source->BitsPerComponent > 8 || (source->PixelType & acceptedTypes) == 0) return ZEL_ERR_UNUSABLE;
    return ZEL_OK;
}

uint16_t CloneTarget(BitmapRecord* source, BitmapRecord** destination, BitmapRecord** target) {
    if (destination == nullptr) {
        *target = source;
        return ZEL_OK;
    }
    BitmapRecord* copy = zelCloneBitmap(source);
    *destination = copy;
    if (copy == nullptr) return ZEL_ERR_MEMORY;
    *target = copy;
    return ZEL_OK;
}

}  // namespace zel
