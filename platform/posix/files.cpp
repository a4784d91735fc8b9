// SPDX-License-Identifier: MIT
// File services by wide-character name on Linux: UTF-16 names converted to
// UTF-8, exclusive creation with O_CREAT | O_EXCL | O_NOFOLLOW, replacement by
// rename(2), and fsync(2) for writes that must reach the disk.
#include "platform/files.h"

#include "common/unnamed_file.h"

#include <errno.h>
#include <stdlib.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zel {
namespace platform {

bool Utf16ToUtf8(const ZELWCHAR* text, std::string* utf8) {
    utf8->clear();
    for (size_t i = 0; text[i] != 0; ++i) {
        uint32_t c = text[i];
        if (c >= 0xD800 && c <= 0xDBFF) {
            const uint32_t low = text[i + 1];  // the terminator when the string ends here
            if (low < 0xDC00 || low > 0xDFFF) return false;
            c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
            ++i;
        } else if (c >= 0xDC00 && c <= 0xDFFF) {
            return false;  // a low surrogate without its high half
        }
        if (c < 0x80) {
            utf8->push_back(static_cast<char>(c));
        } else if (c < 0x800) {
            utf8->push_back(static_cast<char>(0xC0 | (c >> 6)));
            utf8->push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else if (c < 0x10000) {
            utf8->push_back(static_cast<char>(0xE0 | (c >> 12)));
            utf8->push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            utf8->push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else {
            utf8->push_back(static_cast<char>(0xF0 | (c >> 18)));
            utf8->push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
            utf8->push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            utf8->push_back(static_cast<char>(0x80 | (c & 0x3F)));
        }
    }
    return true;
}

namespace {

// UTF-8 (as the file system gives it) to UTF-16; false for bytes that are not
// well-formed UTF-8.
bool Utf8ToUtf16(const std::string& text, std::basic_string<ZELWCHAR>* utf16) {
    utf16->clear();
    for (size_t i = 0; i < text.size();) {
        const uint8_t b = static_cast<uint8_t>(text[i]);
        uint32_t c;
        int extra;
        if (b < 0x80) c = b, extra = 0;
        else if ((b & 0xE0) == 0xC0) c = b & 0x1F, extra = 1;
        else if ((b & 0xF0) == 0xE0) c = b & 0x0F, extra = 2;
        else if ((b & 0xF8) == 0xF0) c = b & 0x07, extra = 3;
        else return false;
        if (i + static_cast<size_t>(extra) >= text.size() && extra > 0) return false;
        for (int k = 1; k <= extra; ++k) {
            const uint8_t n = static_cast<uint8_t>(text[i + k]);
            if ((n & 0xC0) != 0x80) return false;
            c = c << 6 | (n & 0x3F);
        }
        static const uint32_t kLeast[4] = {0, 0x80, 0x800, 0x10000};
        if (c < kLeast[extra] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return false;
        i += static_cast<size_t>(extra) + 1;
        if (c >= 0x10000) {
            c -= 0x10000;
            utf16->push_back(static_cast<ZELWCHAR>(0xD800 + (c >> 10)));
            utf16->push_back(static_cast<ZELWCHAR>(0xDC00 + (c & 0x3FF)));
        } else {
            utf16->push_back(static_cast<ZELWCHAR>(c));
        }
    }
    return true;
}

FileIdentity IdentityOfStat(const struct stat& st) {
    FileIdentity id;
    id.device = static_cast<uint64_t>(st.st_dev);
    id.file = static_cast<uint64_t>(st.st_ino);
    id.size = static_cast<uint64_t>(st.st_size);
    id.modified = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    return id;
}

bool NativeName(const ZELWCHAR* name, std::string* path) {
    return name != nullptr && name[0] != 0 && Utf16ToUtf8(name, path);
}

// The directory part of a path, for syncing the directory entry after a rename.
std::string DirectoryOf(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

// Makes a renamed file's new directory entry durable too. The rename has
// happened, so a failure here is not a failure of the replacement.
void SyncDirectoryOf(const std::string& path) {
    const int dir = open(DirectoryOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        fsync(dir);
        close(dir);
    }
}

}  // namespace

FILE* OpenFileForReading(const ZELWCHAR* name) {
    std::string path;
    if (!NativeName(name, &path)) return nullptr;
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return nullptr;
    FILE* file = fdopen(fd, "rb");
    if (file == nullptr) close(fd);
    return file;
}

FILE* CreateFileExclusive(const ZELWCHAR* name, bool ownerOnly, CreateOutcome* outcome) {
    *outcome = CreateOutcome::Failed;
    std::string path;
    if (!NativeName(name, &path)) return nullptr;
    // O_EXCL with O_CREAT fails on any existing name, a symbolic link included
    // (it is not followed); O_NOFOLLOW says the same for older kernels.
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                        ownerOnly ? 0600 : 0666);
    if (fd < 0) {
        if (errno == EEXIST) *outcome = CreateOutcome::Exists;
        return nullptr;
    }
    FILE* file = fdopen(fd, "wb");
    if (file == nullptr) {
        close(fd);
        unlink(path.c_str());  // ours: made a moment ago
        return nullptr;
    }
    *outcome = CreateOutcome::Created;
    return file;
}

FILE* CreateUnnamedFile(const ZELWCHAR* name, bool ownerOnly) {
    std::string path;
    if (!NativeName(name, &path)) return nullptr;
    const int fd = OpenUnnamedFile(DirectoryOf(path), ownerOnly ? 0600 : 0666);
    if (fd < 0) return nullptr;
    FILE* file = fdopen(fd, "wb");
    if (file == nullptr) close(fd);  // nameless: nothing to remove
    return file;
}

bool CloseWrittenFileAs(FILE* file, const ZELWCHAR* name, CreateOutcome* outcome) {
    *outcome = CreateOutcome::Failed;
    std::string path;
    bool ok = NativeName(name, &path) && fflush(file) == 0 && ferror(file) == 0 && fsync(fileno(file)) == 0;
    bool named = false;
    if (ok) {
        const int linked = NameUnnamedFile(fileno(file), path);
        if (linked == EEXIST) *outcome = CreateOutcome::Exists;
        named = linked == 0;
        ok = named;
    }
    if (fclose(file) != 0) ok = false;
    if (!ok && named) unlink(path.c_str());  // ours: made a moment ago
    if (ok) *outcome = CreateOutcome::Created;
    return ok;
}

PlaceOutcome PutUnnamedFileInPlace(FILE* file, const ZELWCHAR* temporary, const ZELWCHAR* target) {
    std::string from, to;
    if (!NativeName(temporary, &from) || !NativeName(target, &to) || fflush(file) != 0 || ferror(file) != 0 ||
        fsync(fileno(file)) != 0) {
        fclose(file);
        return PlaceOutcome::Failed;
    }
    // The rewritten file keeps the permission bits of the one it replaces, as
    // a rewrite in place would.
    struct stat st;
    if (stat(to.c_str(), &st) == 0 && S_ISREG(st.st_mode)) (void)fchmod(fileno(file), st.st_mode & 0777);
    const int linked = NameUnnamedFile(fileno(file), from);
    if (linked == EEXIST) return PlaceOutcome::NameTaken;
    if (linked != 0) {
        fclose(file);
        return PlaceOutcome::Failed;
    }
    const bool renamed = rename(from.c_str(), to.c_str()) == 0;
    // The data were synced before the name was given: the close has nothing
    // left to write.
    fclose(file);
    if (!renamed) return PlaceOutcome::NamedOnly;
    SyncDirectoryOf(to);
    return PlaceOutcome::Replaced;
}

FILE* OpenReservedFile(const ZELWCHAR* name) {
    std::string path;
    if (!NativeName(name, &path)) return nullptr;
    const int fd = open(path.c_str(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) return nullptr;
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_nlink != 1 || st.st_uid != geteuid() ||
        st.st_size != 0) {
        close(fd);
        return nullptr;
    }
    FILE* file = fdopen(fd, "wb");
    if (file == nullptr) close(fd);
    return file;
}

bool CloseWrittenFile(FILE* file, bool durable) {
    bool ok = fflush(file) == 0 && ferror(file) == 0;
    if (ok && durable) ok = fsync(fileno(file)) == 0;
    if (fclose(file) != 0) ok = false;
    return ok;
}

bool FileNameExists(const ZELWCHAR* name) {
    std::string path;
    if (!NativeName(name, &path)) return false;
    struct stat st;
    return lstat(path.c_str(), &st) == 0;
}

bool RemoveFileName(const ZELWCHAR* name) {
    std::string path;
    if (!NativeName(name, &path)) return false;
    return unlink(path.c_str()) == 0;
}

bool RenameOverFile(const ZELWCHAR* from, const ZELWCHAR* to) {
    std::string source, target;
    if (!NativeName(from, &source) || !NativeName(to, &target)) return false;
    // The rewritten file keeps the permission bits of the one it replaces, as a
    // rewrite in place would.
    struct stat st;
    if (stat(target.c_str(), &st) == 0 && S_ISREG(st.st_mode)) chmod(source.c_str(), st.st_mode & 0777);
    if (rename(source.c_str(), target.c_str()) != 0) return false;
    SyncDirectoryOf(target);
    return true;
}

bool IdentityOfOpenFile(FILE* file, FileIdentity* identity) {
    struct stat st;
    if (fstat(fileno(file), &st) != 0) return false;
    *identity = IdentityOfStat(st);
    return true;
}

bool IdentityOfName(const ZELWCHAR* name, FileIdentity* identity) {
    std::string path;
    struct stat st;
    if (!NativeName(name, &path) || stat(path.c_str(), &st) != 0) return false;
    *identity = IdentityOfStat(st);
    return true;
}

bool MayReplaceFile(const ZELWCHAR* name) {
    std::string path;
    struct stat st;
    if (!NativeName(name, &path) || stat(path.c_str(), &st) != 0) return false;
    // access() says yes to root whatever the bits: a file without any write
    // bit is read-only for root too.
    return (st.st_mode & 0222) != 0 && access(path.c_str(), W_OK) == 0;
}

bool ResolveLinks(const ZELWCHAR* name, std::basic_string<ZELWCHAR>* resolved) {
    std::string path;
    struct stat st;
    if (!NativeName(name, &path)) return false;
    if (lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) {
        *resolved = name;
        return true;
    }
    char* real = realpath(path.c_str(), nullptr);
    if (real == nullptr) return false;
    const std::string target(real);
    free(real);
    return Utf8ToUtf16(target, resolved);
}

}  // namespace platform
}  // namespace zel
