// SPDX-License-Identifier: MIT
// Saving a file without ever losing the old one: the one way files are
// written, by the base library (zelSaveBitmap, every format) and by the tool.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>

namespace zel {
namespace files {

// The codes of a save, the base library's file codes by number.
enum : uint16_t {
    kOutOfMemory = 5,   // ZELBASE_ERR_MEMORY
    kCannotOpen = 20,   // ZELBASE_ERR_FILE_OPEN
    kCannotWrite = 24,  // ZELBASE_ERR_FILE_WRITE
};

// Writes the file through `write`, which fills an open stream and returns 0
// or a code of its own.
//
// A regular file (or a new name) is written to a temporary file in the same
// directory, which is flushed, synced to the disk and closed, every step
// checked, and only then put in place of the target in one step (rename on
// Linux, MoveFileExW with MOVEFILE_REPLACE_EXISTING on Windows): the name
// always holds either the whole old file or the whole new one. On Linux the
// temporary file has no name while it is written (O_TMPFILE); it is linked
// under a temporary name once synced and renamed over the target at once, so
// a process killed during a save leaves no file behind. File systems without
// O_TMPFILE (and Windows) get a named temporary file from the start. The new file
// keeps the old one's permission bits (Linux; a new file gets 0666 less the
// umask) and, when the caller may, its owner and group. A symbolic link is
// followed to its final target, which is replaced in its own directory; the
// link stays. A target that is not a regular file (a pipe, a terminal, a
// device such as /dev/stdout) is written directly, flushed and closed with
// every step checked.
//
// Codes: 0; kCannotOpen (20) when the temporary file (or a target that is not
// a regular file) cannot be created or opened; kCannotWrite (24) when writing,
// flushing, syncing, closing or the replacement fails (a full disk, for
// example); or write's own code.
//
// Names are narrow strings: on Windows in the ANSI code page (as fopen takes
// them), or UTF-8 when utf8Name is set (the tool's names). On failure the target is as it was and the temporary file is removed.
uint16_t SaveFileSafely(const char* fileName, const std::function<uint16_t(FILE*)>& write, bool utf8Name = false);

// The write-failure seam (the base library's zelTestFailFileStep): false when
// this counted step of a save is to fail as if the disk were full. Each
// library that links this code counts its own steps.
bool FileStepAllowed();
// Makes the n-th counted step from now fail (0: none) and restarts the count.
void FailFileStep(int64_t n);
// The steps counted since the last FailFileStep.
int64_t FileStepCount();

}  // namespace files
}  // namespace zel
