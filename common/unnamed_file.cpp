// SPDX-License-Identifier: MIT
// OpenUnnamedFile and NameUnnamedFile through O_TMPFILE and linkat.
#include "common/unnamed_file.h"

#include <cerrno>

#ifndef _WIN32
#include <fcntl.h>
#include <unistd.h>
#endif

namespace zel {
namespace platform {

#if defined(__linux__) && defined(O_TMPFILE)

int OpenUnnamedFile(const std::string& directory, unsigned mode) {
    // Without O_EXCL, so that the file can be linked into a directory later.
    return open(directory.empty() ? "." : directory.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC,
                static_cast<mode_t>(mode));
}

int NameUnnamedFile(int fd, const std::string& path) {
    // Through /proc/self/fd, which any user may link from; AT_EMPTY_PATH, the
    // other way, needs a privilege (CAP_DAC_READ_SEARCH) and serves where /proc
    // is not mounted.
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    if (linkat(AT_FDCWD, self.c_str(), AT_FDCWD, path.c_str(), AT_SYMLINK_FOLLOW) == 0) return 0;
    const int first = errno;
    if (first == EEXIST) return first;
    if (linkat(fd, "", AT_FDCWD, path.c_str(), AT_EMPTY_PATH) == 0) return 0;
    return first == ENOENT ? errno : first;
}

#else

int OpenUnnamedFile(const std::string&, unsigned) { return -1; }

int NameUnnamedFile(int, const std::string&) { return ENOSYS; }

#endif

}  // namespace platform
}  // namespace zel
