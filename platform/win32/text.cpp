// SPDX-License-Identifier: MIT
// The text renderer of the Windows build: GDI, in the order the library
// documents (drawing: screen DC, compatible DC, the section, the font,
// transparent background, colour, TextOut, then everything restored and
// released; measuring: screen DC, the font, GetTextExtentPoint32A).
#include "platform/text.h"

namespace zel {
namespace platform {
namespace {

// LOGFONTA and LOGFONTW differ only in the width of the face name.
template <typename LogFont, typename Char>
void FillLogFont(const FontDescription& f, const Char* faceName, LogFont* lf) {
    ZeroMemory(lf, sizeof *lf);
    lf->lfHeight = f.height;
    lf->lfWidth = f.width;
    lf->lfEscapement = f.escapement;
    lf->lfOrientation = f.orientation;
    lf->lfWeight = f.weight;
    lf->lfItalic = f.italic;
    lf->lfUnderline = f.underline;
    lf->lfStrikeOut = f.strikeOut;
    lf->lfCharSet = f.charSet;
    lf->lfOutPrecision = f.outPrecision;
    lf->lfClipPrecision = f.clipPrecision;
    lf->lfQuality = f.quality;
    lf->lfPitchAndFamily = f.pitchAndFamily;
    for (int i = 0; i < 31 && faceName[i] != 0; ++i) lf->lfFaceName[i] = faceName[i];
}

HFONT CreateFontFor(const FontDescription& f) {
    if (f.wide) {
        LOGFONTW lf;
        FillLogFont(f, f.faceNameW, &lf);
        return CreateFontIndirectW(&lf);
    }
    LOGFONTA lf;
    FillLogFont(f, f.faceName, &lf);
    return CreateFontIndirectA(&lf);
}

}  // namespace

bool DrawTextOnSection(HBITMAP section, const FontDescription& font, uint32_t colorRef, int32_t x, int32_t y,
                       const TextRun& run) {
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    ReleaseDC(nullptr, screen);
    if (dc == nullptr) return false;
    HGDIOBJ oldBitmap = SelectObject(dc, section);
    // A font that cannot be created leaves the DC's own font selected.
    HFONT hfont = CreateFontFor(font);
    HGDIOBJ oldFont = hfont != nullptr ? SelectObject(dc, hfont) : nullptr;
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, static_cast<COLORREF>(colorRef));
    if (run.wide != nullptr)
        TextOutW(dc, x, y, reinterpret_cast<LPCWSTR>(run.wide), static_cast<int>(run.length));
    else
        TextOutA(dc, x, y, run.narrow, static_cast<int>(run.length));
    if (hfont != nullptr) {
        SelectObject(dc, oldFont);
        DeleteObject(hfont);
    }
    SelectObject(dc, oldBitmap);
    DeleteDC(dc);
    return true;
}

bool MeasureText(const FontDescription& font, const TextRun& run, int32_t* width, int32_t* height) {
    HDC screen = GetDC(nullptr);
    if (screen == nullptr) return false;
    HFONT hfont = CreateFontFor(font);
    HGDIOBJ oldFont = hfont != nullptr ? SelectObject(screen, hfont) : nullptr;
    SIZE size = {0, 0};
    const BOOL ok = GetTextExtentPoint32A(screen, run.narrow, static_cast<int>(run.length), &size);
    if (hfont != nullptr) SelectObject(screen, oldFont);
    ReleaseDC(nullptr, screen);
    if (hfont != nullptr) DeleteObject(hfont);
    *width = ok ? size.cx : 0;
    *height = ok ? size.cy : 0;
    return ok != 0;
}

}  // namespace platform
}  // namespace zel
