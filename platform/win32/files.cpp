// SPDX-License-Identifier: MIT
// File services by wide-character name on Windows: _wfsopen with full sharing
// for reading, CreateFileW(CREATE_NEW) for exclusive creation, _commit for
// durable writes, DeleteFileW and MoveFileExW(MOVEFILE_REPLACE_EXISTING).
#include "platform/files.h"

#include <fcntl.h>
#include <io.h>
#include <share.h>

namespace zel {
namespace platform {

FILE* OpenFileForReading(const ZELWCHAR* name) {
    if (name == nullptr || name[0] == 0) return nullptr;
    return _wfsopen(name, L"rb", _SH_DENYNO);
}

FILE* CreateFileExclusive(const ZELWCHAR* name, bool ownerOnly, CreateOutcome* outcome) {
    (void)ownerOnly;  // the temporary directory of a Windows user is already private to that user
    *outcome = CreateOutcome::Failed;
    if (name == nullptr || name[0] == 0) return nullptr;
    // CREATE_NEW fails on any existing name; FILE_FLAG_OPEN_REPARSE_POINT makes
    // sure a symbolic link or junction of that name is never followed.
    HANDLE handle = CreateFileW(name, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, CREATE_NEW,
                                FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        if (error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS) *outcome = CreateOutcome::Exists;
        return nullptr;
    }
    const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_WRONLY | _O_BINARY);
    if (fd < 0) {
        CloseHandle(handle);
        DeleteFileW(name);  // ours: made a moment ago
        return nullptr;
    }
    FILE* file = _fdopen(fd, "wb");
    if (file == nullptr) {
        _close(fd);
        DeleteFileW(name);
        return nullptr;
    }
    *outcome = CreateOutcome::Created;
    return file;
}

FILE* OpenReservedFile(const ZELWCHAR* name) {
    if (name == nullptr || name[0] == 0) return nullptr;
    HANDLE handle = CreateFileW(name, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return nullptr;
    BY_HANDLE_FILE_INFORMATION info;
    if (!GetFileInformationByHandle(handle, &info) ||
        (info.dwFileAttributes & (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY)) != 0 ||
        info.nNumberOfLinks != 1 || info.nFileSizeHigh != 0 || info.nFileSizeLow != 0) {
        CloseHandle(handle);
        return nullptr;
    }
    const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_WRONLY | _O_BINARY);
    if (fd < 0) {
        CloseHandle(handle);
        return nullptr;
    }
    FILE* file = _fdopen(fd, "wb");
    if (file == nullptr) _close(fd);
    return file;
}

// Windows has no file without a name: the transform creates its temporary
// name from the start (CreateFileExclusive).
FILE* CreateUnnamedFile(const ZELWCHAR*, bool) { return nullptr; }

bool CloseWrittenFileAs(FILE* file, const ZELWCHAR*, CreateOutcome* outcome) {
    *outcome = CreateOutcome::Failed;
    fclose(file);
    return false;
}

PlaceOutcome PutUnnamedFileInPlace(FILE* file, const ZELWCHAR*, const ZELWCHAR*) {
    fclose(file);  // never reached: Windows has no unnamed files
    return PlaceOutcome::Failed;
}

bool CloseWrittenFile(FILE* file, bool durable) {
    bool ok = fflush(file) == 0 && ferror(file) == 0;
    if (ok && durable) ok = _commit(_fileno(file)) == 0;
    if (fclose(file) != 0) ok = false;
    return ok;
}

bool FileNameExists(const ZELWCHAR* name) {
    if (name == nullptr || name[0] == 0) return false;
    return GetFileAttributesW(name) != INVALID_FILE_ATTRIBUTES;
}

bool RemoveFileName(const ZELWCHAR* name) {
    if (name == nullptr || name[0] == 0) return false;
    return DeleteFileW(name) != 0;
}

bool RenameOverFile(const ZELWCHAR* from, const ZELWCHAR* to) {
    if (from == nullptr || from[0] == 0 || to == nullptr || to[0] == 0) return false;
    return MoveFileExW(from, to, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
}

namespace {

bool IdentityOfHandle(HANDLE handle, FileIdentity* identity) {
    BY_HANDLE_FILE_INFORMATION info;
    if (!GetFileInformationByHandle(handle, &info)) return false;
    identity->device = info.dwVolumeSerialNumber;
    identity->file = static_cast<uint64_t>(info.nFileIndexHigh) << 32 | info.nFileIndexLow;
    identity->size = static_cast<uint64_t>(info.nFileSizeHigh) << 32 | info.nFileSizeLow;
    identity->modified = static_cast<int64_t>(static_cast<uint64_t>(info.ftLastWriteTime.dwHighDateTime) << 32 |
                                              info.ftLastWriteTime.dwLowDateTime);
    return true;
}

}  // namespace

bool IdentityOfOpenFile(FILE* file, FileIdentity* identity) {
    const intptr_t handle = _get_osfhandle(_fileno(file));
    if (handle == -1) return false;
    return IdentityOfHandle(reinterpret_cast<HANDLE>(handle), identity);
}

bool IdentityOfName(const ZELWCHAR* name, FileIdentity* identity) {
    if (name == nullptr || name[0] == 0) return false;
    // No access asked: only the file's facts are read, and nobody's sharing
    // is disturbed.
    HANDLE handle = CreateFileW(name, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return false;
    const bool ok = IdentityOfHandle(handle, identity);
    CloseHandle(handle);
    return ok;
}

bool MayReplaceFile(const ZELWCHAR* name) {
    if (name == nullptr || name[0] == 0) return false;
    const DWORD attributes = GetFileAttributesW(name);
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_READONLY) != 0) return false;
    // Opening for writing changes nothing, and fails for a file the caller
    // may not write or that another program holds without sharing.
    HANDLE handle = CreateFileW(name, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return false;
    CloseHandle(handle);
    return true;
}

bool ResolveLinks(const ZELWCHAR* name, std::basic_string<ZELWCHAR>* resolved) {
    if (name == nullptr || name[0] == 0) return false;
    const DWORD attributes = GetFileAttributesW(name);
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) {
        *resolved = name;
        return true;
    }
    HANDLE handle = CreateFileW(name, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return false;
    wchar_t buffer[32768];
    const DWORD n = GetFinalPathNameByHandleW(handle, buffer, 32768, FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    CloseHandle(handle);
    if (n == 0 || n >= 32768) return false;
    resolved->assign(buffer, n);
    return true;
}

}  // namespace platform
}  // namespace zel
