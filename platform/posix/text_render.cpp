// SPDX-License-Identifier: MIT
// Text with FreeType and fontconfig, keeping the contract of the GDI text
// renderer: the font description's height, escapement, weight, italic,
// underline, strike-out and quality; the string's top-left corner at (x, y);
// a transparent background; on surfaces with a colour table the nearest table
// colour, never a blend.
#include "platform/posix/text_render.h"

#include "common/font_match.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_TRUETYPE_TABLES_H
#include <fontconfig/fcfreetype.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <vector>

#include "common/dib_bytes.h"
#include "common/utf8.h"
#include "platform/text.h"

namespace zel {
namespace platform {

std::u32string DecodeRun(const TextRun& run) {
    std::u32string out;
    if (run.narrow != nullptr) {
        for (size_t i = 0; i < run.length; ++i) out.push_back(static_cast<unsigned char>(run.narrow[i]));
        return out;
    }
    for (size_t i = 0; run.wide != nullptr && i < run.length; ++i) {
        const char32_t u = run.wide[i];
        if (u >= 0xD800 && u < 0xDC00 && i + 1 < run.length && run.wide[i + 1] >= 0xDC00 && run.wide[i + 1] < 0xE000) {
            out.push_back(0x10000 + ((u - 0xD800) << 10) + (run.wide[i + 1] - 0xDC00));
            ++i;
        } else if (u >= 0xD800 && u < 0xE000) {
            out.push_back(0xFFFD);
        } else {
            out.push_back(u);
        }
    }
    return out;
}

std::string FaceNameUtf8(const FontDescription& font) {
    TextRun run;
    if (font.wide) {
        run.wide = font.faceNameW;
        while (run.length < 31 && font.faceNameW[run.length] != 0) ++run.length;
    } else {
        run.narrow = font.faceName;
        run.length = strnlen(font.faceName, 31);
    }
    std::string s;
    for (char32_t c : DecodeRun(run)) zel::AppendUtf8(s, c);
    return s;
}

namespace {

// Heights beyond this many pixels are drawn at this size, so that a hostile
// height cannot make the renderer allocate without bound.
constexpr int32_t kMaxPixelHeight = 4096;
// Cell height used for a height of 0 (GDI then picks a default size).
constexpr int32_t kDefaultCellHeight = 16;
// Slant of a synthesised oblique face: tan(12 degrees) in 16.16.
constexpr FT_Fixed kObliqueShear = 0x0366A;

struct Font {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    bool embolden = false;
    bool oblique = false;
    double ppem = 0;        // pixels per em
    int32_t ascent = 0;     // pixels above the baseline of the cell
    int32_t descent = 0;    // pixels below it
    FT_Pos boldStrength = 0;  // 26.6, when emboldening

    ~Font() {
        if (face) FT_Done_Face(face);
        if (library) FT_Done_FreeType(library);
    }
    double Scale() const { return ppem / face->units_per_EM; }
};

// Finds the face through fontconfig. An unknown family falls back to the
// default sans face; a family without a bold or italic face is emboldened or
// slanted.
bool OpenFont(const FontDescription& desc, Font* font) {
    if (FT_Init_FreeType(&font->library) != 0) return false;
    const bool bold = desc.weight >= 600;
    const bool italic = desc.italic != 0;
    const std::string family = FaceNameUtf8(desc);
    FcPattern* match = MatchFace(family, bold, italic);
    if (match == nullptr) return false;
    FcChar8* file = nullptr;
    int index = 0;
    bool ok = FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch;
    FcPatternGetInteger(match, FC_INDEX, 0, &index);
    if (ok) ok = FT_New_Face(font->library, reinterpret_cast<const char*>(file), index, &font->face) == 0;
    // The weight and slant of the face itself, not of the match: fontconfig's
    // synthetic rules report a regular face as bold or italic when one was
    // asked for (leaving the emboldening and the slant to the renderer), so
    // the match's values would have bold and italic drawn upright and thin.
    int weight = FC_WEIGHT_REGULAR, slant = FC_SLANT_ROMAN;
    if (ok) {
        FcPattern* own = FcFreeTypeQueryFace(font->face, file, static_cast<unsigned>(index), nullptr);
        if (own != nullptr) {
            FcPatternGetInteger(own, FC_WEIGHT, 0, &weight);
            FcPatternGetInteger(own, FC_SLANT, 0, &slant);
            FcPatternDestroy(own);
        }
    }
    FcPatternDestroy(match);
    if (!ok || !FT_IS_SCALABLE(font->face)) return false;
    font->embolden = bold && weight < FC_WEIGHT_DEMIBOLD;
    font->oblique = italic && slant == FC_SLANT_ROMAN;

    // The cell: the Windows ascent and descent of the OS/2 table, else the
    // horizontal header's.
    const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(font->face, FT_SFNT_OS2));
    double cellAscent = font->face->ascender, cellDescent = -font->face->descender;
    if (os2 != nullptr && os2->version != 0xFFFF && os2->usWinAscent + os2->usWinDescent > 0) {
        cellAscent = os2->usWinAscent;
        cellDescent = os2->usWinDescent;
    }
    if (cellAscent + cellDescent <= 0) cellAscent = font->face->units_per_EM, cellDescent = 0;
    int32_t height = desc.height;
    if (height == 0) height = kDefaultCellHeight;
    const int64_t magnitude = std::min<int64_t>(std::llabs(static_cast<int64_t>(height)), kMaxPixelHeight);
    const double upem = font->face->units_per_EM;
    if (height > 0) {
        // Cell height: ascent + descent equals the height.
        font->ppem = magnitude * upem / (cellAscent + cellDescent);
        font->ascent = static_cast<int32_t>(std::lround(cellAscent * font->ppem / upem));
        font->descent = static_cast<int32_t>(magnitude) - font->ascent;
    } else {
        // Character height: the em size.
        font->ppem = static_cast<double>(magnitude);
        font->ascent = static_cast<int32_t>(std::lround(cellAscent * font->ppem / upem));
        font->descent = static_cast<int32_t>(std::lround(cellDescent * font->ppem / upem));
    }
    if (font->ppem < 1) font->ppem = 1;
    if (FT_Set_Char_Size(font->face, 0, static_cast<FT_F26Dot6>(std::lround(font->ppem * 64)), 72, 72) != 0)
        return false;
    font->boldStrength = std::max<FT_Pos>(64, static_cast<FT_Pos>(std::lround(font->ppem * 64 / 24)));
    return true;
}

// Where each glyph goes: the layout of the unrotated string (integer advances,
// as GDI places characters), then the rotation about the anchor.
struct Layout {
    double cosA = 1, sinA = 0;
    double anchorX = 0, anchorY = 0;  // displayed coordinates of the top-left corner
    int32_t width = 0;                // advance width of the string
    bool rotated = false;
};

FT_Int32 LoadFlags(const Layout& layout, bool antialias) {
    FT_Int32 flags = FT_LOAD_NO_BITMAP;
    // Hinting only makes sense on the pixel grid; rotated text is unhinted.
    if (layout.rotated) flags |= FT_LOAD_NO_HINTING;
    else if (!antialias) flags |= FT_LOAD_TARGET_MONO;
    return flags;
}

// Loads a glyph and gives its outline the synthesised style; returns its
// advance in whole pixels.
bool LoadStyledGlyph(Font& font, const Layout& layout, bool antialias, char32_t c, int32_t* advance) {
    const FT_UInt index = FT_Get_Char_Index(font.face, c);
    if (FT_Load_Glyph(font.face, index, LoadFlags(layout, antialias)) != 0) return false;
    FT_GlyphSlot slot = font.face->glyph;
    if (slot->format != FT_GLYPH_FORMAT_OUTLINE) return false;
    int32_t adv = static_cast<int32_t>((slot->advance.x + 32) >> 6);
    if (font.oblique) {
        FT_Matrix shear = {0x10000, kObliqueShear, 0, 0x10000};
        FT_Outline_Transform(&slot->outline, &shear);
    }
    if (font.embolden) {
        FT_Outline_EmboldenXY(&slot->outline, font.boldStrength, font.boldStrength);
        adv += static_cast<int32_t>((font.boldStrength + 32) >> 6);
    }
    *advance = adv;
    return true;
}

// Moves an outline given in local string coordinates (x along the baseline,
// y up, 26.6, origin at the pen position penX on the baseline) to raster space
// (displayed coordinates with y negated).
void PlaceOutline(FT_Outline* outline, const Font& font, const Layout& layout, int32_t penX) {
    if (layout.rotated) {
        FT_Matrix m;
        m.xx = static_cast<FT_Fixed>(std::lround(layout.cosA * 65536));
        m.xy = static_cast<FT_Fixed>(std::lround(-layout.sinA * 65536));
        m.yx = static_cast<FT_Fixed>(std::lround(layout.sinA * 65536));
        m.yy = static_cast<FT_Fixed>(std::lround(layout.cosA * 65536));
        FT_Outline_Transform(outline, &m);
    }
    // Glyph origin in displayed coordinates: anchor + R(penX, ascent), where
    // R rotates counter-clockwise on the screen.
    const double ox = layout.anchorX + penX * layout.cosA + font.ascent * layout.sinA;
    const double oy = layout.anchorY - penX * layout.sinA + font.ascent * layout.cosA;
    FT_Outline_Translate(outline, static_cast<FT_Pos>(std::lround(ox * 64)), static_cast<FT_Pos>(std::lround(-oy * 64)));
}

// A rectangle along the baseline (underline, strike-out) as an outline in
// local string coordinates: from x0 to x1, between rows yTop and yBottom below
// the baseline (pixels, y down; negative rows lie above it).
bool MakeBar(FT_Library library, FT_Outline* outline, int32_t x0, int32_t x1, int32_t yTop, int32_t yBottom) {
    if (FT_Outline_New(library, 4, 1, outline) != 0) return false;
    const FT_Pos xs[4] = {x0, x1, x1, x0}, ys[4] = {yTop, yTop, yBottom, yBottom};
    for (int i = 0; i < 4; ++i) {
        outline->points[i].x = xs[i] * 64;
        outline->points[i].y = -ys[i] * 64;
        outline->tags[i] = FT_CURVE_TAG_ON;
    }
    outline->contours[0] = 3;
    return true;
}

struct Bar {
    int32_t top, bottom;  // rows below the baseline, y down
};

std::vector<Bar> Decorations(const Font& font, const FontDescription& desc) {
    std::vector<Bar> bars;
    const double scale = font.Scale();
    int32_t thickness = std::max<int32_t>(1, static_cast<int32_t>(std::lround(font.face->underline_thickness * scale)));
    if (desc.underline) {
        int32_t position = static_cast<int32_t>(std::lround(-font.face->underline_position * scale));
        if (position < 1) position = 1;
        bars.push_back({position - thickness / 2, position - thickness / 2 + thickness});
    }
    if (desc.strikeOut) {
        const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(font.face, FT_SFNT_OS2));
        int32_t position = font.ascent / 3, strikeThickness = thickness;
        if (os2 != nullptr && os2->version != 0xFFFF && os2->yStrikeoutSize > 0) {
            position = static_cast<int32_t>(std::lround(os2->yStrikeoutPosition * scale));
            strikeThickness = std::max<int32_t>(1, static_cast<int32_t>(std::lround(os2->yStrikeoutSize * scale)));
        }
        bars.push_back({-position - strikeThickness + strikeThickness / 2, -position + strikeThickness / 2});
    }
    return bars;
}

// Coverage of the string over a window of the surface, combined by maximum so
// that overlapping glyph edges do not darken or lighten each other.
struct Coverage {
    int32_t left = 0, top = 0, width = 0, height = 0;
    std::vector<uint8_t> values;
};

void SpanCallback(int y, int count, const FT_Span* spans, void* user) {
    auto* cov = static_cast<Coverage*>(user);
    const int32_t row = -y - 1 - cov->top;
    if (row < 0 || row >= cov->height) return;
    uint8_t* line = cov->values.data() + static_cast<size_t>(row) * cov->width;
    for (int i = 0; i < count; ++i) {
        const int32_t x0 = std::max<int32_t>(spans[i].x - cov->left, 0);
        const int32_t x1 = std::min<int32_t>(spans[i].x + spans[i].len - cov->left, cov->width);
        for (int32_t x = x0; x < x1; ++x) line[x] = std::max<uint8_t>(line[x], spans[i].coverage);
    }
}

void RenderOutline(FT_Library library, FT_Outline* outline, Coverage* cov) {
    FT_Raster_Params params;
    std::memset(&params, 0, sizeof params);
    params.flags = FT_RASTER_FLAG_AA | FT_RASTER_FLAG_DIRECT | FT_RASTER_FLAG_CLIP;
    params.gray_spans = SpanCallback;
    params.user = cov;
    params.clip_box.xMin = cov->left;
    params.clip_box.xMax = cov->left + cov->width;
    params.clip_box.yMin = -(cov->top + cov->height);
    params.clip_box.yMax = -cov->top;
    FT_Outline_Render(library, outline, &params);
}

void ExtendBox(const FT_Outline* outline, int64_t box[4]) {
    FT_BBox b;
    FT_Outline_Get_CBox(outline, &b);
    box[0] = std::min<int64_t>(box[0], (b.xMin >> 6) - 1);
    box[1] = std::min<int64_t>(box[1], (-b.yMax >> 6) - 1);
    box[2] = std::max<int64_t>(box[2], ((b.xMax + 63) >> 6) + 1);
    box[3] = std::max<int64_t>(box[3], ((-b.yMin + 63) >> 6) + 1);
}

// Runs every outline of the string (glyphs, then decorations) through visit.
template <typename Visit>
int32_t ForEachOutline(Font& font, const FontDescription& desc, Layout& layout, const std::u32string& text,
                       Visit&& visit) {
    const bool antialias = desc.quality == kAntialiasedQuality;
    int32_t pen = 0;
    for (char32_t c : text) {
        int32_t advance = 0;
        if (!LoadStyledGlyph(font, layout, antialias, c, &advance)) continue;
        PlaceOutline(&font.face->glyph->outline, font, layout, pen);
        visit(&font.face->glyph->outline);
        if (pen > INT32_MAX - advance) break;
        pen += advance;
    }
    if (pen > 0) {
        for (const Bar& bar : Decorations(font, desc)) {
            FT_Outline outline;
            if (!MakeBar(font.library, &outline, 0, pen, bar.top, bar.bottom)) continue;
            PlaceOutline(&outline, font, layout, 0);
            visit(&outline);
            FT_Outline_Done(font.library, &outline);
        }
    }
    return pen;
}

uint8_t Blend(uint8_t text, uint8_t under, uint8_t alpha) {
    return static_cast<uint8_t>((text * alpha + under * (255 - alpha) + 127) / 255);
}

int NearestTableColor(const TextSurface& s, uint8_t r, uint8_t g, uint8_t b) {
    int best = 0;
    long bestDistance = LONG_MAX;
    for (int i = 0; i < s.colorCount; ++i) {
        const uint8_t* q = s.colorTable + 4 * i;  // blue, green, red, reserved
        const long dr = q[2] - r, dg = q[1] - g, db = q[0] - b;
        const long d = dr * dr + dg * dg + db * db;
        if (d < bestDistance) bestDistance = d, best = i;
    }
    return best;
}

void PaintCoverage(const TextSurface& s, const Coverage& cov, uint32_t colorRef, bool antialias) {
    const uint8_t r = colorRef & 0xFF, g = (colorRef >> 8) & 0xFF, b = (colorRef >> 16) & 0xFF;
    const bool indexed = s.bitCount <= 8;
    const int index = indexed ? NearestTableColor(s, r, g, b) : 0;
    for (int32_t j = 0; j < cov.height; ++j) {
        const int32_t y = cov.top + j;
        if (y < 0 || y >= s.height) continue;
        uint8_t* row = s.bits + static_cast<size_t>(s.topDown ? y : s.height - 1 - y) * s.stride;
        for (int32_t i = 0; i < cov.width; ++i) {
            const int32_t x = cov.left + i;
            if (x < 0 || x >= s.width) continue;
            uint8_t a = cov.values[static_cast<size_t>(j) * cov.width + i];
            // Proof quality and colour tables take hard one-bit glyphs.
            if (!antialias || indexed) a = a >= 128 ? 255 : 0;
            if (a == 0) continue;
            switch (s.bitCount) {
                case 32:
                case 24: {
                    uint8_t* p = row + static_cast<size_t>(x) * (s.bitCount / 8);
                    p[0] = Blend(b, p[0], a);
                    p[1] = Blend(g, p[1], a);
                    p[2] = Blend(r, p[2], a);
                    break;
                }
                case 16: {
                    uint8_t* p = row + static_cast<size_t>(x) * 2;
                    const unsigned v = dib::LoadLe16(p);
                    const unsigned pr = (v >> 10) & 31, pg = (v >> 5) & 31, pb = v & 31;
                    const unsigned nr = Blend(r >> 3, static_cast<uint8_t>(pr), a);
                    const unsigned ng = Blend(g >> 3, static_cast<uint8_t>(pg), a);
                    const unsigned nb = Blend(b >> 3, static_cast<uint8_t>(pb), a);
                    const unsigned w = (v & 0x8000) | (nr << 10) | (ng << 5) | nb;
                    dib::StoreLe16(p, static_cast<uint16_t>(w));
                    break;
                }
                case 8:
                    row[x] = static_cast<uint8_t>(index);
                    break;
                case 4: {
                    uint8_t& p = row[x / 2];
                    p = (x & 1) ? static_cast<uint8_t>((p & 0xF0) | (index & 0x0F))
                                : static_cast<uint8_t>((p & 0x0F) | (index << 4));
                    break;
                }
                case 1: {
                    uint8_t& p = row[x / 8];
                    const uint8_t bit = static_cast<uint8_t>(0x80 >> (x & 7));
                    p = index ? static_cast<uint8_t>(p | bit) : static_cast<uint8_t>(p & ~bit);
                    break;
                }
                default:
                    return;
            }
        }
    }
}

Layout MakeLayout(const FontDescription& desc, int32_t x, int32_t y) {
    Layout layout;
    const int32_t tenths = desc.escapement % 3600;
    layout.rotated = tenths != 0;
    const double angle = tenths * (3.14159265358979323846 / 1800.0);
    layout.cosA = layout.rotated ? std::cos(angle) : 1.0;
    layout.sinA = layout.rotated ? std::sin(angle) : 0.0;
    layout.anchorX = x;
    layout.anchorY = y;
    return layout;
}

}  // namespace

bool DrawTextOnSurface(const TextSurface& surface, const FontDescription& desc, uint32_t colorRef, int32_t x,
                       int32_t y, const TextRun& run) {
    if (surface.bits == nullptr || surface.width <= 0 || surface.height <= 0) return false;
    const std::u32string text = DecodeRun(run);
    if (text.empty()) return true;
    Font font;
    if (!OpenFont(desc, &font)) return true;  // nothing can be drawn; GDI reports no error either
    Layout layout = MakeLayout(desc, x, y);

    // First pass: the string's box, cut to the surface.
    int64_t box[4] = {INT64_MAX, INT64_MAX, INT64_MIN, INT64_MIN};
    ForEachOutline(font, desc, layout, text, [&](FT_Outline* o) { ExtendBox(o, box); });
    if (box[0] >= box[2] || box[1] >= box[3]) return true;
    Coverage cov;
    const int64_t left = std::max<int64_t>(box[0], 0), top = std::max<int64_t>(box[1], 0);
    const int64_t right = std::min<int64_t>(box[2], surface.width), bottom = std::min<int64_t>(box[3], surface.height);
    if (left >= right || top >= bottom) return true;
    cov.left = static_cast<int32_t>(left);
    cov.top = static_cast<int32_t>(top);
    cov.width = static_cast<int32_t>(right - left);
    cov.height = static_cast<int32_t>(bottom - top);
    cov.values.assign(static_cast<size_t>(cov.width) * cov.height, 0);

    // Second pass: coverage, then paint.
    ForEachOutline(font, desc, layout, text, [&](FT_Outline* o) { RenderOutline(font.library, o, &cov); });
    PaintCoverage(surface, cov, colorRef, desc.quality == kAntialiasedQuality);
    return true;
}

bool MeasureText(const FontDescription& desc, const TextRun& run, int32_t* width, int32_t* height) {
    Font font;
    if (!OpenFont(desc, &font)) {
        *width = 0;
        *height = 0;
        return false;
    }
    Layout layout = MakeLayout(desc, 0, 0);
    layout.rotated = false;  // the box is measured along the string
    layout.cosA = 1;
    layout.sinA = 0;
    int32_t pen = 0;
    const bool antialias = desc.quality == kAntialiasedQuality;
    for (char32_t c : DecodeRun(run)) {
        int32_t advance = 0;
        if (!LoadStyledGlyph(font, layout, antialias, c, &advance)) continue;
        if (pen > INT32_MAX - advance) break;
        pen += advance;
    }
    *width = pen;
    *height = font.ascent + font.descent;
    return true;
}

}  // namespace platform
}  // namespace zel
