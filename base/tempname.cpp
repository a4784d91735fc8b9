// SPDX-License-Identifier: MIT
// zofGetTemporaryFilenameW: the name of a new, empty file in the temporary
// directory. The file is created here (mkstemp on POSIX, GetTempFileNameW on
// Windows) so that no other process can take the name between this call and
// the caller's use of it; the caller overwrites or removes it.
//
// Codes: 0; 16 for a null buffer or a size below 2; 20 when no file can be
// created; 16 when the name does not fit in size wide characters with its
// terminating zero (the file is removed again).
#include <cstdlib>
#include <cstring>
#include <string>

#include "base_internal.h"

#ifdef _WIN32
#include <windows.h>

extern "C" ZELBASE_API uint16_t zofGetTemporaryFilenameW(ZELWCHAR* buffer, int32_t size) {
    if (buffer == nullptr || size < 2) return ZELBASE_ERR_PARAMETER;
    wchar_t dir[MAX_PATH + 1];
    const DWORD n = GetTempPathW(MAX_PATH + 1, dir);
    if (n == 0 || n > MAX_PATH) return ZELBASE_ERR_FILE_OPEN;
    wchar_t name[MAX_PATH + 1];
    if (GetTempFileNameW(dir, L"zel", 0, name) == 0) return ZELBASE_ERR_FILE_OPEN;
    const size_t len = wcslen(name);
    if (len + 1 > static_cast<size_t>(size)) {
        DeleteFileW(name);
        return ZELBASE_ERR_PARAMETER;
    }
    std::memcpy(buffer, name, (len + 1) * sizeof(wchar_t));
    return 0;
}

#else
#include <unistd.h>

namespace {

// UTF-8 to UTF-16; bytes that are not valid UTF-8 become U+FFFD.
std::u16string Utf16Of(const std::string& s) {
    std::u16string out;
    for (size_t i = 0; i < s.size();) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        uint32_t cp;
        size_t extra;
        if (c < 0x80) { cp = c; extra = 0; }
        else if ((c & 0xE0) == 0xC0) { cp = c & 0x1F; extra = 1; }
        else if ((c & 0xF0) == 0xE0) { cp = c & 0x0F; extra = 2; }
        else if ((c & 0xF8) == 0xF0) { cp = c & 0x07; extra = 3; }
        else { out.push_back(0xFFFD); ++i; continue; }
        bool ok = true;
        for (size_t k = 1; ok && k <= extra; ++k) {
            if (i + k >= s.size() || (static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) ok = false;
            else cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
        }
        if (!ok || cp > 0x10FFFF) { out.push_back(0xFFFD); ++i; continue; }
        i += extra + 1;
        if (cp >= 0x10000) {
            cp -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(cp));
        }
    }
    return out;
}

}  // namespace

// The directory is TMPDIR when set and not empty, else /tmp.
extern "C" ZELBASE_API uint16_t zofGetTemporaryFilenameW(ZELWCHAR* buffer, int32_t size) {
    if (buffer == nullptr || size < 2) return ZELBASE_ERR_PARAMETER;
    const char* env = std::getenv("TMPDIR");
    std::string path = (env != nullptr && *env != '\0') ? env : "/tmp";
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    path += "/zel-XXXXXX";
    std::string name(path);
    const int fd = mkstemp(&name[0]);
    if (fd < 0) return ZELBASE_ERR_FILE_OPEN;
    close(fd);
    const std::u16string wide = Utf16Of(name);
    if (wide.size() + 1 > static_cast<size_t>(size)) {
        unlink(name.c_str());
        return ZELBASE_ERR_PARAMETER;
    }
    for (size_t i = 0; i < wide.size(); ++i) buffer[i] = static_cast<ZELWCHAR>(wide[i]);
    buffer[wide.size()] = 0;
    return 0;
}
#endif
