// SPDX-License-Identifier: MIT
// Files that get their name only once they are complete (Linux O_TMPFILE):
// a save or a transformed copy written this way leaves nothing behind when
// the process is killed before it is done, where a named temporary file would
// stay. Used by the base library's safe save and by the lossless JPEG
// transform; on other systems, and on file systems without such files, the
// callers use named temporary files as before.
#pragma once

#include <string>

namespace zel {
namespace platform {

// A file open for writing, without a name, on the file system of `directory`
// (empty: the current directory), with the permissions `mode` less the umask
// once named. -1 when that is not possible (no O_TMPFILE on this system or
// file system, or the directory cannot be written): the caller then makes a
// named file, whose own failure tells why.
int OpenUnnamedFile(const std::string& directory, unsigned mode);

// Gives the unnamed file open as `fd` the name `path`, which must not exist
// (nothing is replaced or followed). 0 on success, else the errno (EEXIST
// when the name is taken). The descriptor stays open.
int NameUnnamedFile(int fd, const std::string& path);

}  // namespace platform
}  // namespace zel
