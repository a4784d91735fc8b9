// SPDX-License-Identifier: MIT
// The lossless JPEG transform: transform requests, the copy that rearranges a
// file's DCT coefficients with libjpeg's transformation support, and the
// replacement of the file by its transformed copy.
#pragma once

#include <cstdint>
#include <string>

#include "platform/files.h"
#include "zel_types.h"

namespace zel {
namespace jpeg {

// Transform kinds, numbered as libjpeg's transformation support numbers them
// (JXFORM_CODE).
enum class TransformKind : int {
    None = 0,
    FlipHorizontal = 1,
    FlipVertical = 2,
    Transpose = 3,
    Transverse = 4,
    Rotate90 = 5,
    Rotate180 = 6,
    Rotate270 = 7
};

// Either one transform kind, or: turn the image upright by its EXIF
// orientation (the kind is then found in the file, starting from None).
struct TransformRequest {
    TransformKind kind = TransformKind::None;
    bool orientByExif = false;
    // Scratch work in a shared temporary directory (the thumbnail): the files
    // made for it are readable by their owner only.
    bool privateFiles = false;
    // How many thumbnail steps this request runs inside (0 for the caller's
    // file). A thumbnail may carry an EXIF thumbnail of its own; past a few
    // levels those are left alone, so that a crafted file cannot nest the
    // transform without bound.
    int nesting = 0;
};

constexpr int kMaxThumbnailNesting = 3;

// The caller's transform code: 1 rotate 90, 2 rotate 180, 3 rotate 270,
// 4 flip vertical, 5 flip horizontal, 6 by EXIF; every other code no change.
TransformRequest RequestForCode(uint16_t code);

// EXIF orientation 2..8 to the kind that makes the image upright; None for 1
// and every value outside 2..8.
TransformKind KindForExifOrientation(int32_t orientation);

// Longest name accepted, in UTF-16 code units (the names fit buffers of 512
// wide characters with their terminator).
constexpr size_t kMaxNameLength = 511;

using WideName = std::basic_string<ZELWCHAR>;

// The temporary name of attempt n for a source name: the name with its last
// character (a surrogate pair counts as one) replaced by an underscore; from
// attempt 1 on, followed by the decimal attempt number.
WideName TemporaryName(const WideName& source, int attempt);

// Transforms the named file: writes the transformed copy under a temporary
// name beside it and puts it in place of the source. A symbolic link is
// followed: its final target is transformed and replaced in its own
// directory, and the link stays as it was. The temporary name is created
// exclusively: a name that is already taken, or that equals the source's, is
// passed over for the next attempt. On failure the source is untouched and
// the temporary file removed, except when the source could not be replaced:
// the transformed copy then stays under the temporary name. That is the case
// for a read-only source (platform::MayReplaceFile) and for a source that is
// no longer the file that was read (another program replaced or changed it
// meanwhile: both files are left as they are).
bool LosslessTransformFile(const ZELWCHAR* name, const TransformRequest& request);

// Test seam: when set, called after the transformed copy is complete and just
// before the source is checked and replaced, the step at which another
// program could replace the source. Null (the default) in normal use.
using BeforeReplaceHook = void (*)(const ZELWCHAR* source, const ZELWCHAR* temporary);
void SetBeforeReplaceHook(BeforeReplaceHook hook);

// What LosslessTransformCopy did with its destination name.
struct CopyDetail {
    bool destinationCreated = false;  // it made a new file of that name (which the caller removes on failure)
    bool destinationExisted = false;  // the name was taken: nothing was written
    bool sourceKnown = false;         // source holds the identity of the file that was read
    platform::FileIdentity source;
};

// Reads source, applies the EXIF steps of an orient-by-EXIF request and the
// thumbnail step, and writes the transformed JPEG to a new file of the
// destination name. On Linux that file has no name until it is complete
// (platform::CreateUnnamedFile), so a process killed during the copy leaves no
// temporary file. With `unnamed` given, a complete file that has no name yet
// is handed over there, open, instead of being named (null when the file was
// written under its name at once): the caller names it, with
// platform::PutUnnamedFileInPlace or CloseWrittenFileAs. The source file is
// only read. 1 on success, 0 on failure.
int LosslessTransformCopy(const ZELWCHAR* source, const ZELWCHAR* destination, const TransformRequest& request,
                          CopyDetail* detail = nullptr, FILE** unnamed = nullptr);

}  // namespace jpeg
}  // namespace zel
