// SPDX-License-Identifier: MIT
// The decoders' memory bound: ZEL_JPEG_MAX_MEMORY or half the physical memory,
// at most 4 GiB.
#include "common/decoder_limits.h"

#include <climits>
#include <cstdlib>

#ifdef _WIN32
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace zel {
namespace platform {

namespace {
constexpr uint64_t kFourGiB = uint64_t(4) << 30;
}

namespace {

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

bool ParseMemoryBound(const std::string& text, uint64_t* bytes) {
    size_t i = 0, end = text.size();
    while (i < end && IsSpace(text[i])) ++i;
    while (end > i && IsSpace(text[end - 1])) --end;
    const size_t digits = i;
    uint64_t value = 0;
    for (; i < end && text[i] >= '0' && text[i] <= '9'; ++i) {
        const uint64_t digit = static_cast<uint64_t>(text[i] - '0');
        if (value > (UINT64_MAX - digit) / 10) return false;
        value = value * 10 + digit;
    }
    if (i == digits) return false;
    while (i < end && IsSpace(text[i])) ++i;  // "512 MiB" as well as "512MiB"
    int shift = 0;
    if (i < end) {
        switch (Lower(text[i])) {
            case 'k': shift = 10; break;
            case 'm': shift = 20; break;
            case 'g': shift = 30; break;
            default: return false;
        }
        ++i;
        // K or KiB (and so on): the same binary multiple.
        if (end - i == 2 && Lower(text[i]) == 'i' && Lower(text[i + 1]) == 'b') i += 2;
        if (i != end) return false;
    }
    if (value == 0 || value > (UINT64_MAX >> shift)) return false;
    *bytes = value << shift;
    return true;
}

std::string MemoryBoundSettingWarning() {
    const char* text = std::getenv("ZEL_JPEG_MAX_MEMORY");
    uint64_t bytes = 0;
    if (text == nullptr || ParseMemoryBound(text, &bytes)) return std::string();
    return std::string("ZEL_JPEG_MAX_MEMORY=\"") + text +
           "\" is not a size (bytes, or a whole number with K, M, G, KiB, MiB or GiB); the default bound applies";
}

uint64_t DefaultMemoryBound() {
    uint64_t physical = 0;
#ifdef _WIN32
    MEMORYSTATUSEX status;
    status.dwLength = sizeof status;
    if (GlobalMemoryStatusEx(&status)) physical = status.ullTotalPhys;
#else
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGESIZE);
    if (pages > 0 && pageSize > 0) physical = static_cast<uint64_t>(pages) * static_cast<uint64_t>(pageSize);
#endif
    if (physical == 0) return kFourGiB;
    return physical / 2 < kFourGiB ? physical / 2 : kFourGiB;
}

uint64_t DecoderMemoryBound() {
    // The one place where the libraries read configuration: an environment
    // variable that raises or lowers the bound, for machines whose images need
    // more than the default or whose services must stay well below it. It is
    // read once, at the first decode, and kept for the life of the process.
    static const uint64_t bound = [] {
        const char* text = std::getenv("ZEL_JPEG_MAX_MEMORY");
        uint64_t bytes = 0;
        if (text != nullptr && ParseMemoryBound(text, &bytes)) return bytes;
        return DefaultMemoryBound();
    }();
    return bound;
}

long LibjpegMemoryLimit() {
    const uint64_t bound = DecoderMemoryBound();
    return bound > static_cast<uint64_t>(LONG_MAX) ? LONG_MAX : static_cast<long>(bound);
}

}  // namespace platform
}  // namespace zel
