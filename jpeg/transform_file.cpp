// SPDX-License-Identifier: MIT
// LosslessTransformFile: the transformed copy under a temporary name beside
// the source, then put in place of the source in one rename.
#include <atomic>
#include <cstdio>

#include "jpeg/transform.h"
#include "platform/files.h"

namespace zel {
namespace jpeg {

TransformRequest RequestForCode(uint16_t code) {
    TransformRequest request;
    switch (code) {
        case 1: request.kind = TransformKind::Rotate90; break;
        case 2: request.kind = TransformKind::Rotate180; break;
        case 3: request.kind = TransformKind::Rotate270; break;
        case 4: request.kind = TransformKind::FlipVertical; break;
        case 5: request.kind = TransformKind::FlipHorizontal; break;
        case 6: request.orientByExif = true; break;
        default: break;  // 0, 7 and every other code: rewritten without geometric change
    }
    return request;
}

TransformKind KindForExifOrientation(int32_t orientation) {
    switch (orientation) {
        case 2: return TransformKind::FlipHorizontal;
        case 3: return TransformKind::Rotate180;
        case 4: return TransformKind::FlipVertical;
        case 5: return TransformKind::Transpose;
        case 6: return TransformKind::Rotate90;
        case 7: return TransformKind::Transverse;
        case 8: return TransformKind::Rotate270;
        default: return TransformKind::None;
    }
}

WideName TemporaryName(const WideName& source, int attempt) {
    WideName name = source;
    if (name.empty()) return name;
    // The last character: a surrogate pair is replaced as a whole, so that the
    // name stays well-formed UTF-16.
    const size_t n = name.size();
    if (n >= 2 && name[n - 1] >= 0xDC00 && name[n - 1] <= 0xDFFF && name[n - 2] >= 0xD800 && name[n - 2] <= 0xDBFF) {
        name.resize(n - 1);
    }
    name.back() = static_cast<ZELWCHAR>('_');
    if (attempt > 0) {
        for (char c : std::to_string(attempt)) name.push_back(static_cast<ZELWCHAR>(c));
    }
    return name;
}

namespace {

std::atomic<BeforeReplaceHook> g_beforeReplace{nullptr};

// Temporary names tried before giving up: the plain one and 99 numbered ones.
constexpr int kTemporaryNameAttempts = 100;

bool TransformFile(const ZELWCHAR* name, const TransformRequest& request) {
    size_t length = 0;
    while (length <= kMaxNameLength && name[length] != 0) ++length;
    // Empty names have no last character; longer names do not fit the
    // 512-character buffers of the interface. Both are refused.
    if (length == 0 || length > kMaxNameLength) return false;
    // A symbolic link is followed: the file it finally reaches is
    // transformed and replaced in its own directory, so that the link keeps
    // pointing at the transformed picture instead of being replaced by a
    // regular file.
    WideName source;
    if (!platform::ResolveLinks(WideName(name, length).c_str(), &source) || source.empty()) return false;

    for (int attempt = 0; attempt < kTemporaryNameAttempts; ++attempt) {
        // The temporary file is always a new file: a name equal to the
        // source's (a source ending in an underscore) or already taken by
        // anything, a symbolic link included, is passed over, never opened,
        // truncated or removed.
        const WideName temporary = TemporaryName(source, attempt);
        if (temporary == source || platform::FileNameExists(temporary.c_str())) continue;
        CopyDetail detail;
        FILE* unnamed = nullptr;  // the complete copy, when it has no name yet
        if (!LosslessTransformCopy(source.c_str(), temporary.c_str(), request, &detail, &unnamed)) {
            if (detail.destinationExisted) continue;  // taken since the check above
            if (detail.destinationCreated) platform::RemoveFileName(temporary.c_str());
            return false;
        }
        if (BeforeReplaceHook hook = g_beforeReplace.load()) hook(source.c_str(), temporary.c_str());
        // A read-only source is not replaced, as a source that cannot be
        // deleted is not: the transformed copy stays under the temporary name.
        // Nor is a source that another program replaced or changed while the
        // copy was made: its new content would be lost under the old picture.
        // Both files stay. (What remains is the moment between this check and
        // the rename, which no portable call closes.)
        platform::FileIdentity now;
        if (!platform::MayReplaceFile(source.c_str()) || !detail.sourceKnown ||
            !platform::IdentityOfName(source.c_str(), &now) || now != detail.source) {
            if (unnamed != nullptr) {
                platform::CreateOutcome outcome;
                platform::CloseWrittenFileAs(unnamed, temporary.c_str(), &outcome);
            }
            return false;
        }
        // One rename replaces the source, so that its name never goes without
        // a file. When it fails the source is as it was and the transformed
        // copy stays under the temporary name. A copy without a name is given
        // the temporary name just before the rename, two calls apart: a
        // process killed at any other moment leaves nothing beside the source.
        if (unnamed == nullptr) return platform::RenameOverFile(temporary.c_str(), source.c_str());
        WideName name = temporary;
        for (;;) {
            const platform::PlaceOutcome placed = platform::PutUnnamedFileInPlace(unnamed, name.c_str(), source.c_str());
            if (placed != platform::PlaceOutcome::NameTaken) return placed == platform::PlaceOutcome::Replaced;
            // Taken since the check: the next free name.
            do {
                if (++attempt >= kTemporaryNameAttempts) {
                    std::fclose(unnamed);
                    return false;
                }
                name = TemporaryName(source, attempt);
            } while (name == source || platform::FileNameExists(name.c_str()));
        }
    }
    return false;
}

}  // namespace

void SetBeforeReplaceHook(BeforeReplaceHook hook) { g_beforeReplace.store(hook); }

bool LosslessTransformFile(const ZELWCHAR* name, const TransformRequest& request) {
    if (name == nullptr) return false;
    try {
        return TransformFile(name, request);
    } catch (...) {  // out of memory for a name: nothing has been written yet
        return false;
    }
}

}  // namespace jpeg
}  // namespace zel
