// SPDX-License-Identifier: MIT
// The face fontconfig picks for a text request, in one place: the text
// renderer opens it, and the tool checks the characters it has before the
// renderer draws them, so both must ask fontconfig the same question.
// Header only: included where fontconfig is linked (not on Windows).
#pragma once

#include <fontconfig/fontconfig.h>

#include <string>

namespace zel {

// The best outline face for the family (when not empty) or else the default
// sans face, at the weight and slant asked; null when fontconfig has none.
// The caller destroys the match with FcPatternDestroy.
inline FcPattern* MatchFace(const std::string& family, bool bold, bool italic) {
    FcPattern* pattern = FcPatternCreate();
    if (pattern == nullptr) return nullptr;
    if (!family.empty()) FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>("sans-serif"));
    FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcPatternAddBool(pattern, FC_OUTLINE, FcTrue);
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    FcPatternDestroy(pattern);
    return match;
}

}  // namespace zel
