// SPDX-License-Identifier: MIT
// The fonts the text renderer can use: their family names (fontconfig on
// Linux, the GDI font families on Windows), the --font check, and the
// characters of a text that the chosen face has no glyph for. The library
// draws with the nearest face it finds; the tool tells the user when that is
// not the face asked for, or when characters will not show.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <mutex>
#include <set>

#include "commands.h"
#include "common/utf8.h"

#ifdef _WIN32
#include <windows.h>
#else
#include "common/font_match.h"
#endif

namespace zelcli {

namespace {

// Family names compare as the renderers match them: case and blanks ignored.
std::string Folded(const std::string& name) {
    std::string out;
    for (unsigned char c : name)
        if (!std::isspace(c)) out.push_back(static_cast<char>(std::tolower(c)));
    return out;
}

std::string Utf8(uint32_t cp) {
    std::string s;
    zel::AppendUtf8(s, cp);
    return s;
}

// Font matching is not known to be safe on several threads at once.
std::mutex& FontLock() {
    static std::mutex lock;
    return lock;
}

#ifdef _WIN32

std::string Narrow(const wchar_t* w) {
    const int n = WideCharToMultiByte(CP_UTF8, 0, w, -1, nullptr, 0, nullptr, nullptr);
    std::string s(n > 0 ? n - 1 : 0, '\0');
    if (n > 1) WideCharToMultiByte(CP_UTF8, 0, w, -1, &s[0], n, nullptr, nullptr);
    return s;
}

int CALLBACK AddFamily(const LOGFONTW* font, const TEXTMETRICW*, DWORD, LPARAM list) {
    if (font->lfFaceName[0] != L'@')  // '@' faces are the vertical forms of the same family
        reinterpret_cast<std::set<std::string>*>(list)->insert(Narrow(font->lfFaceName));
    return 1;
}

std::set<std::string> Families() {
    std::set<std::string> families;
    HDC dc = GetDC(nullptr);
    if (dc == nullptr) return families;
    LOGFONTW want{};
    want.lfCharSet = DEFAULT_CHARSET;
    EnumFontFamiliesExW(dc, &want, AddFamily, reinterpret_cast<LPARAM>(&families), 0);
    ReleaseDC(nullptr, dc);
    return families;
}

std::vector<uint32_t> Missing(const std::basic_string<ZELWCHAR>& family, bool bold, bool italic,
                              const std::basic_string<ZELWCHAR>& text) {
    std::vector<uint32_t> missing;
    HDC dc = GetDC(nullptr);
    if (dc == nullptr) return missing;
    HFONT font = CreateFontW(-24, 0, 0, 0, bold ? FW_BOLD : FW_NORMAL, italic, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0,
                             reinterpret_cast<const wchar_t*>(family.c_str()));
    HGDIOBJ old = font != nullptr ? SelectObject(dc, font) : nullptr;
    std::vector<WORD> glyphs(text.size());
    if (font != nullptr && !text.empty() &&
        GetGlyphIndicesW(dc, reinterpret_cast<const wchar_t*>(text.c_str()), static_cast<int>(text.size()),
                         glyphs.data(), GGI_MARK_NONEXISTING_GLYPHS) != GDI_ERROR) {
        for (size_t i = 0; i < text.size(); ++i)
            if (glyphs[i] == 0xFFFF && text[i] >= 0x20) missing.push_back(text[i]);
    }
    if (old != nullptr) SelectObject(dc, old);
    if (font != nullptr) DeleteObject(font);
    ReleaseDC(nullptr, dc);
    return missing;
}

#else

// The code points of UTF-16 text.
std::vector<uint32_t> CodePoints(const std::basic_string<ZELWCHAR>& text) {
    std::vector<uint32_t> out;
    for (size_t i = 0; i < text.size(); ++i) {
        uint32_t c = text[i];
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000)
            c = 0x10000 + ((c - 0xD800) << 10) + (text[++i] - 0xDC00);
        out.push_back(c);
    }
    return out;
}

std::set<std::string> Families() {
    std::set<std::string> families;
    FcPattern* all = FcPatternCreate();
    FcObjectSet* fields = FcObjectSetBuild(FC_FAMILY, static_cast<char*>(nullptr));
    FcFontSet* fonts = all != nullptr && fields != nullptr ? FcFontList(nullptr, all, fields) : nullptr;
    for (int i = 0; fonts != nullptr && i < fonts->nfont; ++i) {
        FcChar8* name = nullptr;
        for (int k = 0; FcPatternGetString(fonts->fonts[i], FC_FAMILY, k, &name) == FcResultMatch; ++k)
            families.insert(reinterpret_cast<const char*>(name));
    }
    if (fonts != nullptr) FcFontSetDestroy(fonts);
    if (fields != nullptr) FcObjectSetDestroy(fields);
    if (all != nullptr) FcPatternDestroy(all);
    return families;
}

// The face fontconfig picks for the family as the text renderer asks for it.
std::vector<uint32_t> Missing(const std::string& family, bool bold, bool italic,
                              const std::basic_string<ZELWCHAR>& text) {
    std::vector<uint32_t> missing;
    FcPattern* match = zel::MatchFace(family, bold, italic);
    if (match == nullptr) return missing;
    FcCharSet* chars = nullptr;
    if (FcPatternGetCharSet(match, FC_CHARSET, 0, &chars) == FcResultMatch)
        for (uint32_t c : CodePoints(text))
            if (c >= 0x20 && !FcCharSetHasChar(chars, c)) missing.push_back(c);
    FcPatternDestroy(match);
    return missing;
}

#endif

}  // namespace

std::vector<std::string> FontFamilies() {
    std::lock_guard<std::mutex> hold(FontLock());
    const std::set<std::string> families = Families();
    std::vector<std::string> sorted(families.begin(), families.end());
    std::sort(sorted.begin(), sorted.end(), [](const std::string& a, const std::string& b) {
        return Folded(a) < Folded(b);
    });
    return sorted;
}

CLI::Validator FontCheck() {
    return CLI::Validator(
        [](std::string& name) -> std::string {
            const std::vector<std::string> families = FontFamilies();
            for (const std::string& f : families)
                if (Folded(f) == Folded(name)) return std::string();
            if (families.empty()) return std::string();  // nothing to check against: the renderer picks its default
            const std::string nearest = NearestName(name, families);
            std::string text = "no font '" + name + "'" + (nearest.empty() ? "" : "; did you mean " + nearest + "?") +
                               " Fonts found: ";
            const size_t shown = std::min<size_t>(families.size(), 12);
            for (size_t i = 0; i < shown; ++i) text += (i ? ", " : "") + families[i];
            if (shown < families.size())
                text += ", ... (" + std::to_string(families.size()) + " in all: zel fonts lists them)";
            return text;
        },
        "FONT", "font");
}

void ReportMissingCharacters(const std::string& family, bool bold, bool italic,
                             const std::basic_string<ZELWCHAR>& text) {
    std::vector<uint32_t> missing;
    {
        std::lock_guard<std::mutex> hold(FontLock());
#ifdef _WIN32
        missing = Missing(Utf8ToWide(family, "the font name"), bold, italic, text);
#else
        missing = Missing(family, bold, italic, text);
#endif
    }
    std::sort(missing.begin(), missing.end());
    missing.erase(std::unique(missing.begin(), missing.end()), missing.end());
    if (missing.empty()) return;
    std::string message = "the font " + family + " has no glyph for " + std::to_string(missing.size()) +
                          (missing.size() == 1 ? " character" : " characters") + " of the text:";
    for (uint32_t c : missing) {
        char code[16];
        std::snprintf(code, sizeof code, " U+%04X", c);
        message += (c == missing.front() ? "" : ",") + (code + (" " + Utf8(c)));
    }
    // Once per run: a batch draws the same text on every file.
    static std::mutex lock;
    static std::set<std::string> told;
    std::lock_guard<std::mutex> hold(lock);
    if (told.insert(message).second) std::fprintf(stderr, "zel: %s\n", message.c_str());
}

ZEL_COMMAND(Command{"fonts", "list the font families the text commands can use (--font NAME)", Io::None,
                    Needs::AsLoaded, [](CLI::App&) -> Action {
                        return [](BitmapRecord*&) -> uint16_t {
                            for (const std::string& f : FontFamilies()) std::printf("%s\n", f.c_str());
                            return ZEL_OK;
                        };
                    }});

}  // namespace zelcli
