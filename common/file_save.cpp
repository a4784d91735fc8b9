// SPDX-License-Identifier: MIT
// SaveFileSafely: a temporary file beside the target (without a name until its
// data are complete, where the system allows), flushed, synced and closed with
// every error checked, then renamed over the target.
#include "common/file_save.h"

#include <atomic>
#include <cerrno>
#include <string>

#include "common/unnamed_file.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>
#else
#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace zel {
namespace files {

namespace {

std::atomic<int64_t> g_stepCount{0};
std::atomic<int64_t> g_stepFailAt{0};
std::atomic<uint32_t> g_nameCounter{0};

// The directory part of a path (with its separator), or empty for a bare name.
std::string DirectoryPart(const std::string& path) {
#ifdef _WIN32
    const size_t slash = path.find_last_of("/\\:");
#else
    const size_t slash = path.find_last_of('/');
#endif
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// Flushes and syncs a written stream: true only when every step and every
// write before succeeded.
bool FlushStream(FILE* file, bool sync) {
    bool ok = FileStepAllowed() && std::ferror(file) == 0;  // the encoder's writes
    ok = FileStepAllowed() && std::fflush(file) == 0 && ok;
#ifdef _WIN32
    if (ok && sync) ok = FileStepAllowed() && _commit(_fileno(file)) == 0;
#else
    // A pipe or a terminal cannot be synced (EINVAL): only files are.
    if (ok && sync) ok = FileStepAllowed() && fsync(fileno(file)) == 0;
#endif
    return ok;
}

// FlushStream, then the close: the stream is closed in every case.
bool FinishStream(FILE* file, bool sync) {
    const bool ok = FlushStream(file, sync);
    const bool closed = std::fclose(file) == 0;
    return FileStepAllowed() && closed && ok;
}

// A fresh temporary name in the target's directory (hidden, with the process
// id and a counter, so that concurrent saves never pick the same one).
std::string TemporaryName(const std::string& directory) {
#ifdef _WIN32
    const unsigned long pid = GetCurrentProcessId();
#else
    const unsigned long pid = static_cast<unsigned long>(getpid());
#endif
    return directory + ".zel-save-" + std::to_string(pid) + "-" + std::to_string(g_nameCounter.fetch_add(1)) + ".tmp";
}

constexpr int kNameAttempts = 100;

#ifdef _WIN32
// A narrow name as the wide name Windows works with: UTF-8 or the ANSI code
// page (as fopen takes narrow names).
std::wstring Wide(const std::string& s, bool utf8) {
    const UINT page = utf8 ? CP_UTF8 : CP_ACP;
    std::wstring w(s.size() + 1, L'\0');
    const int n = MultiByteToWideChar(page, 0, s.c_str(), -1, &w[0], static_cast<int>(w.size()));
    w.resize(n > 0 ? static_cast<size_t>(n - 1) : 0);
    return w;
}
FILE* OpenForWriting(const std::string& path, bool utf8) { return _wfopen(Wide(path, utf8).c_str(), L"wb"); }
void RemoveFile(const std::string& path, bool utf8) { _wremove(Wide(path, utf8).c_str()); }
#else
FILE* OpenForWriting(const std::string& path, bool) { return std::fopen(path.c_str(), "wb"); }
void RemoveFile(const std::string& path, bool) { std::remove(path.c_str()); }
#endif

uint16_t WriteDirectly(const std::string& path, bool utf8, const std::function<uint16_t(FILE*)>& write) {
    FILE* file = OpenForWriting(path, utf8);
    if (file == nullptr) return kCannotOpen;
    uint16_t code = write(file);
    if (!FinishStream(file, false) && code == 0) code = kCannotWrite;
    return code;
}

#ifndef _WIN32

// The name a path finally reaches through symbolic links (each relative link
// taken from its own directory), whether that file exists or not; the path
// itself when it is no link. False for a loop or a chain beyond 40 links.
// *descriptor tells that the chain goes through an open file descriptor
// (/dev/stdout is a link to /proc/self/fd/1): such a name stands for the
// stream itself, which is written directly.
bool FollowLinks(std::string path, std::string* target, bool* descriptor) {
    *descriptor = false;
    for (int depth = 0; depth < 40; ++depth) {
        if (path.compare(0, 6, "/proc/") == 0 || path.compare(0, 8, "/dev/fd/") == 0) *descriptor = true;
        struct stat st;
        if (lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) {
            *target = path;
            return true;
        }
        char buffer[PATH_MAX];
        const ssize_t n = readlink(path.c_str(), buffer, sizeof buffer);
        if (n <= 0 || static_cast<size_t>(n) >= sizeof buffer) return false;
        const std::string link(buffer, static_cast<size_t>(n));
        path = link[0] == '/' ? link : DirectoryPart(path) + link;
    }
    return false;
}

#endif

}  // namespace

bool FileStepAllowed() {
    const int64_t index = g_stepCount.fetch_add(1) + 1;
    const int64_t failAt = g_stepFailAt.load();
    return failAt == 0 || index != failAt;
}

uint16_t SaveFileSafely(const char* fileName, const std::function<uint16_t(FILE*)>& write, bool utf8Name) {
#ifdef _WIN32
    // Links on Windows (reparse points) are rare for picture files; the name
    // is replaced as given.
    const std::string target = fileName;
    struct _stat64 st;
    const bool exists = _wstat64(Wide(target, utf8Name).c_str(), &st) == 0;
    if (exists && (st.st_mode & _S_IFMT) != _S_IFREG) return WriteDirectly(target, utf8Name, write);
#else
    struct stat st;
    // What the name reaches, links followed by the system: anything but a
    // regular file is written directly, through the name as given.
    if (stat(fileName, &st) == 0 && !S_ISREG(st.st_mode)) return WriteDirectly(fileName, utf8Name, write);
    std::string target;
    bool descriptor = false;
    if (!FollowLinks(fileName, &target, &descriptor)) return kCannotOpen;
    if (descriptor) return WriteDirectly(fileName, utf8Name, write);
    const bool exists = stat(target.c_str(), &st) == 0;
    if (exists && !S_ISREG(st.st_mode)) return WriteDirectly(target, utf8Name, write);
#endif

    // The temporary file. On Linux it is first a file without a name
    // (O_TMPFILE) that is given a temporary name only when its data are
    // complete and synced: a process killed during the save leaves nothing.
    // Where the file system has no such files (and on Windows), it is a new
    // name in the target's directory from the start, created exclusively
    // (never an existing file or link).
    const std::string directory = DirectoryPart(target);
    std::string temporary;
#ifdef _WIN32
    int fd = -1;
#else
    // Mode 0666: the umask gives a new file its usual permissions.
    int fd = zel::platform::OpenUnnamedFile(directory, 0666);
#endif
    const bool unnamed = fd >= 0;
    for (int attempt = 0; attempt < kNameAttempts && fd < 0; ++attempt) {
        temporary = TemporaryName(directory);
#ifdef _WIN32
        fd = _wopen(Wide(temporary, utf8Name).c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY, _S_IREAD | _S_IWRITE);
#else
        fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
#endif
        if (fd < 0 && errno != EEXIST) return kCannotOpen;
    }
    if (fd < 0) return kCannotOpen;
#ifndef _WIN32
    if (exists) {
        // The old file's permission bits, and its owner and group when the
        // caller may give them (root, or a group the caller belongs to);
        // otherwise the new file is the caller's.
        if (fchown(fd, st.st_uid, st.st_gid) != 0) {
            (void)!fchown(fd, static_cast<uid_t>(-1), st.st_gid);
        }
        if (fchmod(fd, st.st_mode & 07777) != 0) {
            close(fd);
            if (!unnamed) unlink(temporary.c_str());
            return kCannotOpen;
        }
    }
    FILE* file = fdopen(fd, "wb");
#else
    FILE* file = _fdopen(fd, "wb");
#endif
    if (file == nullptr) {
#ifdef _WIN32
        _close(fd);
#else
        close(fd);
#endif
        if (!unnamed) RemoveFile(temporary, utf8Name);
        return kOutOfMemory;
    }
    uint16_t code = write(file);
    if (unnamed) {
        // The data flushed and synced, then the name (the step that takes the
        // place of the close), then at once the rename, and only then the
        // close: the temporary name exists for the two calls' time alone, so
        // that a process killed there is all that could leave it behind.
        bool ok = FlushStream(file, true);
        if (ok && code == 0) {
            int linked = EEXIST;
            for (int attempt = 0; attempt < kNameAttempts && linked == EEXIST; ++attempt) {
                temporary = TemporaryName(directory);
                linked = zel::platform::NameUnnamedFile(fileno(file), temporary);
            }
            if (linked != 0) temporary.clear();
            ok = FileStepAllowed() && linked == 0;
            if (ok && !FileStepAllowed()) ok = false;  // the replacement
            if (ok && rename(temporary.c_str(), target.c_str()) != 0) ok = false;
        }
        // The data were synced before the name was given, so the close has
        // nothing left to write: once renamed, the file is in place whatever
        // the close says.
        (void)std::fclose(file);
        if (!ok && code == 0) code = kCannotWrite;
        if (code != 0) {
            if (!temporary.empty()) RemoveFile(temporary, utf8Name);
            return code;
        }
    } else if (!FinishStream(file, true) && code == 0) {
        code = kCannotWrite;
    }
    if (!unnamed && code == 0 && !FileStepAllowed()) code = kCannotWrite;  // the replacement
#ifdef _WIN32
    if (code == 0) {
        if (!MoveFileExW(Wide(temporary, utf8Name).c_str(), Wide(target, utf8Name).c_str(),
                         MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
            code = kCannotWrite;
    }
#else
    if (!unnamed && code == 0 && rename(temporary.c_str(), target.c_str()) != 0) code = kCannotWrite;
#endif
    if (code != 0) {
        if (!temporary.empty()) RemoveFile(temporary, utf8Name);
        return code;
    }
#ifndef _WIN32
    // The new directory entry made durable too; the file is in place already,
    // so a failure here does not undo the save.
    const int dir = open(directory.empty() ? "." : directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        (void)fsync(dir);
        close(dir);
    }
#endif
    return 0;
}

void FailFileStep(int64_t n) {
    g_stepFailAt.store(n < 0 ? 0 : n);
    g_stepCount.store(0);
}

int64_t FileStepCount() { return g_stepCount.load(); }

}  // namespace files
}  // namespace zel
