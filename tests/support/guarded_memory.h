// SPDX-License-Identifier: MIT
// Bytes placed at the very end of readable memory: right after the last byte
// comes a page that cannot be read, so any read past the end faults at once
// (with or without a sanitizer).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace zeltest {

class GuardedBytes {
public:
    GuardedBytes(const void* bytes, size_t size) {
#ifdef _WIN32
        SYSTEM_INFO info;
        GetSystemInfo(&info);
        page_ = info.dwPageSize;
#else
        page_ = static_cast<size_t>(sysconf(_SC_PAGESIZE));
#endif
        readable_ = (size + page_ - 1) / page_ * page_;
        if (readable_ == 0) readable_ = page_;
#ifdef _WIN32
        area_ = static_cast<uint8_t*>(VirtualAlloc(nullptr, readable_ + page_, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
        DWORD old;
        if (area_ != nullptr) VirtualProtect(area_ + readable_, page_, PAGE_NOACCESS, &old);
#else
        void* area = mmap(nullptr, readable_ + page_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        area_ = area == MAP_FAILED ? nullptr : static_cast<uint8_t*>(area);
        if (area_ != nullptr) mprotect(area_ + readable_, page_, PROT_NONE);
#endif
        if (area_ != nullptr && size != 0) std::memcpy(area_ + readable_ - size, bytes, size);
        data_ = area_ == nullptr ? nullptr : area_ + readable_ - size;
    }
    ~GuardedBytes() {
#ifdef _WIN32
        if (area_ != nullptr) VirtualFree(area_, 0, MEM_RELEASE);
#else
        if (area_ != nullptr) munmap(area_, readable_ + page_);
#endif
    }
    GuardedBytes(const GuardedBytes&) = delete;
    GuardedBytes& operator=(const GuardedBytes&) = delete;

    // The first byte; the last one is the last readable byte of its mapping.
    const uint8_t* data() const { return data_; }

private:
    size_t page_ = 0;
    size_t readable_ = 0;
    uint8_t* area_ = nullptr;
    uint8_t* data_ = nullptr;
};

}  // namespace zeltest
