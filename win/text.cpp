// SPDX-License-Identifier: MIT
// zelAddText, zelAddTextW, zelGetTextExtent: the font description, the colour,
// the copy in and out through a DIB section, and the alpha-plane procedure.
// The glyphs themselves are drawn by the platform's text renderer.
#include <climits>
#include <cstring>

#include "common/records.h"
#include "platform/platform.h"
#include "platform/text.h"
#include "win/dib_section.h"
#include "zel.h"
#include "zelbase.h"

namespace zel {
namespace {

using platform::FontDescription;
using platform::TextRun;

// Only the low byte of a flag counts: 256 is off.
bool FlagOn(int32_t flag) { return (flag & 0xFF) != 0; }

FontDescription DescribeFont(int32_t height, int32_t orientation, int32_t italic, int32_t bold, int32_t strikeOut,
                             int32_t underline, int32_t antiAlias) {
    FontDescription f;
    f.height = height;
    f.width = 0;
    // Degrees to tenths of a degree. An angle whose tenths do not fit 32 bits
    // is first reduced to the same direction within one turn.
    int64_t tenths = static_cast<int64_t>(orientation) * 10;
    if (tenths > INT32_MAX || tenths < INT32_MIN) tenths = (static_cast<int64_t>(orientation) % 360) * 10;
    f.escapement = static_cast<int32_t>(tenths);
    f.orientation = 0;
    f.weight = FlagOn(bold) ? 700 : 400;
    f.italic = FlagOn(italic) ? 1 : 0;
    f.underline = FlagOn(underline) ? 1 : 0;
    f.strikeOut = FlagOn(strikeOut) ? 1 : 0;
    f.charSet = 1;
    f.quality = FlagOn(antiAlias) ? platform::kAntialiasedQuality : platform::kProofQuality;
    return f;
}

// Face names longer than the 31 characters of the face-name field are cut to
// their first 31 characters; a null name asks for the default face.
void SetFaceName(FontDescription* f, const char* name) {
    f->wide = false;
    if (name != nullptr) std::memcpy(f->faceName, name, strnlen(name, 31));
}

void SetFaceName(FontDescription* f, const ZELWCHAR* name) {
    f->wide = true;
    size_t n = 0;
    while (name != nullptr && n < 31 && name[n] != 0) ++n;
    // Never keep half of a surrogate pair cut at the limit.
    if (n == 31 && name[30] >= 0xD800 && name[30] < 0xDC00) n = 30;
    for (size_t i = 0; i < n; ++i) f->faceNameW[i] = name[i];
}

// GDI colour from the low bytes of red, green and blue; alpha is not used.
uint32_t ColorRefOf(const ColorRecord* c) {
    return static_cast<uint32_t>(c->Red & 0xFF) | (static_cast<uint32_t>(c->Green & 0xFF) << 8) |
           (static_cast<uint32_t>(c->Blue & 0xFF) << 16);
}

size_t Length(const char* s) { return std::strlen(s); }
size_t Length(const ZELWCHAR* s) {
    size_t n = 0;
    while (s[n] != 0) ++n;
    return n;
}

TextRun RunOf(const char* s) {
    TextRun r;
    r.narrow = s;
    r.length = Length(s);
    return r;
}
TextRun RunOf(const ZELWCHAR* s) {
    TextRun r;
    r.wide = s;
    r.length = Length(s);
    return r;
}

// Byte of the alpha channel in a 4-channel pixel.
int AlphaByte(uint16_t pixelType) { return (pixelType == PX_RGBA || pixelType == PX_BGRA) ? 3 : 0; }

// Draws the same string in white into the alpha plane, so that the text is
// opaque there (anti-aliased edges blend over the old alpha). Any failure
// leaves the alpha channel as the copy back from the section gave it.
void UpdateAlphaPlane(BitmapRecord* bitmap, const char* text, const char* fontName, int32_t x, int32_t y,
                      int32_t height, int32_t orientation, int32_t italic, int32_t bold, int32_t strikeOut,
                      int32_t underline, int32_t antiAlias) {
    BitmapRecord* plane = zelAllockBitmap(PX_GREY, bitmap->Width, bitmap->Height, bitmap->RowAlignment, nullptr);
    if (plane == nullptr) return;
    plane->Origin = bitmap->Origin;
    const int a = AlphaByte(bitmap->PixelType);
    for (int32_t row = 0; row < bitmap->Height; ++row) {
        const uint8_t* src = bitmap->Data + static_cast<size_t>(row) * bitmap->BytesPerLine;
        uint8_t* dst = plane->Data + static_cast<size_t>(row) * plane->BytesPerLine;
        for (int32_t col = 0; col < bitmap->Width; ++col) dst[col] = src[static_cast<size_t>(col) * 4 + a];
    }
    if (zelChangeColorDepth(plane, nullptr, ZELBASE_DEPTH_RGB, nullptr) == 0) {
        const ColorRecord white = {255, 255, 255, 0};
        zelAddText(plane, text, fontName, x, y, height, orientation, italic, bold, strikeOut, underline, antiAlias,
                   &white);
        if (zelChangeColorDepth(plane, nullptr, ZELBASE_DEPTH_GREY, nullptr) == 0 && plane->PixelType == PX_GREY &&
            plane->ComponentsPerPixel == 1 && plane->BytesPerPixel == 1 && plane->Width == bitmap->Width &&
            plane->Height == bitmap->Height) {
            for (int32_t row = 0; row < bitmap->Height; ++row) {
                const uint8_t* src = plane->Data + static_cast<size_t>(row) * plane->BytesPerLine;
                uint8_t* dst = bitmap->Data + static_cast<size_t>(row) * bitmap->BytesPerLine;
                for (int32_t col = 0; col < bitmap->Width; ++col) dst[static_cast<size_t>(col) * 4 + a] = src[col];
            }
        }
    }
    zelFreeBitmap(plane);
}

// Steps shared by both widths: checks, the copy into a DIB section, drawing,
// the copy back; afterDraw runs (when all went well) while the section still exists.
template <typename Char, typename AfterDraw>
uint16_t DrawText(BitmapRecord* bitmap, const Char* text, int32_t x, int32_t y,
                  const FontDescription& font, const ColorRecord* color, AfterDraw&& afterDraw) {
    if (!RecordIsUsable(bitmap) || text == nullptr || color == nullptr) return ZEL_ERR_UNUSABLE;
    if (bitmap->BitsPerComponent > 8) return ZEL_ERR_UNUSABLE;
    HBITMAP section = nullptr;
    uint8_t* pixels = nullptr;
    uint16_t code = win::BitmapToDibSection(bitmap, &section, &pixels);
    if (code != ZEL_OK) return code;
    // Without a section there is no surface: nothing is drawn or copied back,
    // and the call reports that memory could not be obtained.
    if (section == nullptr || pixels == nullptr) {
        if (section != nullptr) platform::DeleteGdiObject(section);
        return ZEL_ERR_MEMORY;
    }
    platform::DrawTextOnSection(section, font, ColorRefOf(color), x, y, RunOf(text));
    code = win::DibSectionToBitmap(pixels, bitmap);
    if (code == ZEL_OK) afterDraw();
    platform::DeleteGdiObject(section);
    return code;
}

}  // namespace
}  // namespace zel

extern "C" ZEL_API uint16_t zelAddText(BitmapRecord* bitmap, const char* text, const char* fontName, int32_t x,
                                       int32_t y, int32_t height, int32_t orientation, int32_t italic, int32_t bold,
                                       int32_t strikeOut, int32_t underline, int32_t antiAlias,
                                       const ColorRecord* color) {
    zel::platform::FontDescription font =
        zel::DescribeFont(height, orientation, italic, bold, strikeOut, underline, antiAlias);
    zel::SetFaceName(&font, fontName);
    return zel::DrawText(bitmap, text, x, y, font, color, [&] {
        if (bitmap->ComponentsPerPixel == 4 && bitmap->BytesPerPixel == 4)
            zel::UpdateAlphaPlane(bitmap, text, fontName, x, y, height, orientation, italic, bold, strikeOut,
                                  underline, antiAlias);
    });
}

extern "C" ZEL_API uint16_t zelAddTextW(BitmapRecord* bitmap, const ZELWCHAR* text, const ZELWCHAR* fontName,
                                        int32_t x, int32_t y, int32_t height, int32_t orientation, int32_t italic,
                                        int32_t bold, int32_t strikeOut, int32_t underline, int32_t antiAlias,
                                        const ColorRecord* color) {
    zel::platform::FontDescription font =
        zel::DescribeFont(height, orientation, italic, bold, strikeOut, underline, antiAlias);
    zel::SetFaceName(&font, fontName);
    return zel::DrawText(bitmap, text, x, y, font, color, [] {});
}

extern "C" ZEL_API uint16_t zelGetTextExtent(const char* text, const char* fontName, int32_t height,
                                             int32_t orientation, int32_t italic, int32_t bold, int32_t strikeOut,
                                             int32_t underline, int32_t antiAlias, int32_t* width,
                                             int32_t* heightOut) {
    if (text == nullptr || width == nullptr || heightOut == nullptr) return ZEL_ERR_UNUSABLE;
    zel::platform::FontDescription font =
        zel::DescribeFont(height, orientation, italic, bold, strikeOut, underline, antiAlias);
    zel::SetFaceName(&font, fontName);
    int32_t w = 0, h = 0;
    zel::platform::MeasureText(font, zel::RunOf(text), &w, &h);
    *width = w;
    *heightOut = h;
    return ZEL_OK;
}
