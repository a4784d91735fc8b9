// SPDX-License-Identifier: MIT
// The cores this process may use on Windows. A process in one processor group
// (the usual case, and every process before Windows 11) runs on the processors
// of its affinity mask. A process that Windows has spread over several groups
// (up to 64 logical processors each) may run on every active processor of
// those groups. The row-band pool (common/parallel.cpp) takes its default
// count from here.
#include <windows.h>

#include "common/parallel.h"

namespace zel {

int UsableCores() {
    USHORT groups[64];
    USHORT groupCount = 64;
    if (GetProcessGroupAffinity(GetCurrentProcess(), &groupCount, groups) && groupCount > 1) {
        int n = 0;
        for (USHORT i = 0; i < groupCount; ++i) n += static_cast<int>(GetActiveProcessorCount(groups[i]));
        if (n > 0) return n;
    }
    DWORD_PTR process = 0, system = 0;
    if (GetProcessAffinityMask(GetCurrentProcess(), &process, &system) && process != 0) {
        int n = 0;
        for (; process != 0; process &= process - 1) ++n;
        return n;
    }
    SYSTEM_INFO info;
    GetSystemInfo(&info);
    return info.dwNumberOfProcessors > 0 ? static_cast<int>(info.dwNumberOfProcessors) : 1;
}

}  // namespace zel
