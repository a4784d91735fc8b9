// SPDX-License-Identifier: MIT
// File services by wide-character name, for the lossless JPEG transform.
//
// Names are null-terminated UTF-16 strings (ZELWCHAR). On Windows they are
// handed to the wide-character calls as they are; on Linux they are converted
// to UTF-8 first, and a name that is not well-formed UTF-16 (an unpaired
// surrogate) cannot be opened, created, removed or renamed.
//
// Streams are C stdio streams in byte mode, so that libjpeg's standard source
// and destination managers can read and write them.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "zel_types.h"

namespace zel {
namespace platform {

// Opens an existing file for reading; other openers may read and write it
// meanwhile. Null when it cannot be opened.
FILE* OpenFileForReading(const ZELWCHAR* name);

enum class CreateOutcome {
    Created,  // a new, empty file was made and is open for writing
    Exists,   // the name is taken (a file, a directory, a symbolic link, even a dangling one): nothing was touched
    Failed    // the file could not be created for another reason
};

// Creates a new file for writing; never opens, truncates or follows anything
// that already has the name. ownerOnly asks for a file only its owner can read
// (scratch files in a shared temporary directory); otherwise the file gets the
// permissions a plain "wb" open would give it. Null unless outcome is Created.
FILE* CreateFileExclusive(const ZELWCHAR* name, bool ownerOnly, CreateOutcome* outcome);

// Opens for writing a file without a name in the directory `name` is in,
// which CloseWrittenFileAs names `name` once its data are complete, so that a
// process killed meanwhile leaves nothing behind (Linux O_TMPFILE). Null where
// the system or the file system has no such files (always on Windows): the
// caller then creates the name with CreateFileExclusive. ownerOnly as there.
FILE* CreateUnnamedFile(const ZELWCHAR* name, bool ownerOnly);

// For a file of CreateUnnamedFile: flushes it, forces its data to the storage
// device, gives it the name `name` (never replacing or following anything of
// that name) and closes it. True only when every step succeeded; outcome tells
// Exists when the name was taken. The stream is closed in every case, and on
// failure no file of that name was made.
bool CloseWrittenFileAs(FILE* file, const ZELWCHAR* name, CreateOutcome* outcome);

// What PutUnnamedFileInPlace did.
enum class PlaceOutcome {
    Replaced,   // the file now has the name `target`; the stream is closed
    NameTaken,  // `temporary` names something already: nothing done, the stream still open
    NamedOnly,  // the file has the name `temporary` but the rename failed; the stream is closed
    Failed      // nothing named; the stream is closed
};

// For a file of CreateUnnamedFile whose data are complete: flushes it, forces
// its data to the storage device, gives it the permission bits of `target`
// (when that is a regular file), names it `temporary` (never replacing or
// following anything of that name) and at once renames it over `target`,
// then closes it. The file has a name of its own only between the naming and
// the rename, two calls apart, so that a process killed at any other moment
// leaves nothing behind.
PlaceOutcome PutUnnamedFileInPlace(FILE* file, const ZELWCHAR* temporary, const ZELWCHAR* target);

// Opens for writing a file that a temporary-name service has just created
// for this process (as mkstemp and GetTempFileNameW do), and only such a file:
// an empty regular file, not a symbolic link, with a single name and, on
// Linux, owned by the calling user. Null for anything else.
FILE* OpenReservedFile(const ZELWCHAR* name);

// Closing is writing: flushes the stream, when durable also forces its data to
// the storage device, and closes it. True only when every step succeeded and
// no write error happened before; the stream is closed in every case.
bool CloseWrittenFile(FILE* file, bool durable);

// True when the name is taken by anything, a dangling symbolic link included.
bool FileNameExists(const ZELWCHAR* name);

// Removes the name (a symbolic link itself, never its target). True on success.
bool RemoveFileName(const ZELWCHAR* name);

// Gives the file `from` the name `to` in one step, replacing what `to` named,
// so that `to` always names either the old or the new file. On Linux the new
// file takes over the permission bits of the file it replaces. True on success;
// on failure both names are as they were.
bool RenameOverFile(const ZELWCHAR* from, const ZELWCHAR* to);

// What tells one file from another: device and file number, size and time of
// the last change (Linux: st_dev, st_ino, st_size, st_mtim; Windows: the
// volume serial number, the file index, the size and the last write time).
struct FileIdentity {
    uint64_t device = 0;
    uint64_t file = 0;
    uint64_t size = 0;
    int64_t modified = 0;  // nanoseconds (Linux) or 100-ns intervals (Windows)
    bool operator==(const FileIdentity& o) const {
        return device == o.device && file == o.file && size == o.size && modified == o.modified;
    }
    bool operator!=(const FileIdentity& o) const { return !(*this == o); }
};

// The identity of an open file, or of the file a name reaches (links
// followed). False when it cannot be found.
bool IdentityOfOpenFile(FILE* file, FileIdentity* identity);
bool IdentityOfName(const ZELWCHAR* name, FileIdentity* identity);

// False when the named file counts as read-only: it has no write permission
// bit at all (for root too, as the read-only attribute counts for everyone on
// Windows), or the caller may not write it (Linux: access(W_OK); Windows: the
// read-only attribute, or the file cannot be opened for writing, which is also
// the case while another program holds it without sharing).
bool MayReplaceFile(const ZELWCHAR* name);

// The name of the file a name finally reaches when it is a symbolic link (all
// links followed; on Windows any reparse point); otherwise the name itself.
// False when a link cannot be resolved (a dangling one).
bool ResolveLinks(const ZELWCHAR* name, std::basic_string<ZELWCHAR>* resolved);

#ifndef _WIN32
// UTF-16 to UTF-8, surrogate pairs joined. False (and utf8 unspecified) for an
// unpaired surrogate.
bool Utf16ToUtf8(const ZELWCHAR* text, std::string* utf8);
#endif

}  // namespace platform
}  // namespace zel
