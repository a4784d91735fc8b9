// SPDX-License-Identifier: MIT
// The text renderer's entry for DIB sections of the posix backend: the
// section's header, colour table and pixels become the renderer's surface.
#include <cstring>
#include <mutex>

#include "common/dib_bytes.h"
#include "platform/posix/objects.h"
#include "platform/posix/text_render.h"

namespace zel {
namespace platform {

// Validates the section under the object lock, then lends its pixels and colour table to
// DrawTextOnSurface by pointer and returns that call's result; a section that fails validation
// gives false with nothing drawn.
bool DrawTextOnSection(HBITMAP section, const FontDescription& font, uint32_t colorRef, int32_t x, int32_t y,
                       const TextRun& run) {
    // Held until return, so it also covers the drawing, which works through pointers into the
    // section.
    std::lock_guard<std::mutex> lock(posix::ObjectLock());
    // The null and liveness tests must stay first, since the later ones read the object's fields.
    if (section == nullptr || !posix::IsLiveObject(section) || !section->section || section->bits == nullptr ||
        section->info.size() < sizeof(DibHeader))
        return false;
    DibHeader header;
    std::memcpy(&header, section->info.data(), sizeof header);
    TextSurface surface;
    surface.bits = section->bits;
    surface.width = section->width;
    surface.height = section->height;
    surface.stride = static_cast<int32_t>(section->stride);
    surface.bitCount = header.biBitCount;
    surface.topDown = section->topDown;
    if (header.biBitCount <= 8) {
        const size_t available = (section->info.size() - sizeof(DibHeader)) / 4;
        size_t entries = static_cast<size_t>(dib::ColorTableEntries(header.biBitCount, header.biClrUsed));
        // Keeps the colour search inside info: 64 bytes after the header hold 16 quads, so a count
        // of 256 becomes 16.
        if (entries > available) entries = available;
        surface.colorTable = section->info.data() + sizeof(DibHeader);
        surface.colorCount = static_cast<int>(entries);
        // With no entries the renderer's nearest-colour search would still answer index 0.
        if (surface.colorCount == 0) return false;
    }
    return DrawTextOnSurface(surface, font, colorRef, x, y, run);
}

}  // namespace platform
}  // namespace zel
