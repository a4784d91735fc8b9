// SPDX-License-Identifier: MIT
// The cores this process may use on Linux and other POSIX systems: the CPU
// affinity mask (else the processors online), lowered to the CPU quota of the
// process's cgroup (v2 cpu.max, or v1's CFS quota and period), rounded up.
// The row-band pool (common/parallel.cpp) takes its default count from here.
#include <sched.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "common/parallel.h"

namespace zel {
namespace {

constexpr int kMaxThreads = 256;

bool ReadFirstLine(const std::string& path, char* line, size_t size) {
    FILE* f = std::fopen(path.c_str(), "re");
    if (f == nullptr) return false;
    const bool ok = std::fgets(line, static_cast<int>(size), f) != nullptr;
    std::fclose(f);
    return ok;
}

// The CPUs a cgroup directory's quota allows (rounded up), or 0 for none.
int QuotaCpus(const std::string& dir, bool v2) {
    char line[128];
    long long quota = -1, period = 0;
    if (v2) {
        if (!ReadFirstLine(dir + "/cpu.max", line, sizeof line)) return 0;
        if (std::strncmp(line, "max", 3) == 0) return 0;
        if (std::sscanf(line, "%lld %lld", &quota, &period) != 2) return 0;
    } else {
        if (!ReadFirstLine(dir + "/cpu.cfs_quota_us", line, sizeof line) ||
            std::sscanf(line, "%lld", &quota) != 1)
            return 0;
        if (!ReadFirstLine(dir + "/cpu.cfs_period_us", line, sizeof line) ||
            std::sscanf(line, "%lld", &period) != 1)
            return 0;
    }
    if (quota <= 0 || period <= 0) return 0;
    const long long cpus = (quota + period - 1) / period;
    return cpus > kMaxThreads ? kMaxThreads : static_cast<int>(cpus);
}

bool HasItem(const std::string& list, const char* item) {
    size_t start = 0;
    while (start <= list.size()) {
        size_t end = list.find(',', start);
        if (end == std::string::npos) end = list.size();
        if (list.compare(start, end - start, item) == 0) return true;
        start = end + 1;
    }
    return false;
}

// The smallest CPU quota on the path from this process's cgroup up to the
// root of its hierarchy (v2 when mounted, else v1's cpu controller), or 0.
int CgroupCpus() {
    FILE* f = std::fopen("/proc/self/cgroup", "re");
    if (f == nullptr) return 0;
    std::string v2Path, v1Path;
    bool haveV2 = false, haveV1 = false;
    char buffer[4096];
    while (std::fgets(buffer, sizeof buffer, f) != nullptr) {
        std::string line(buffer);
        if (!line.empty() && line.back() == '\n') line.pop_back();
        const size_t a = line.find(':'), b = a == std::string::npos ? a : line.find(':', a + 1);
        if (b == std::string::npos) continue;
        const std::string controllers = line.substr(a + 1, b - a - 1), path = line.substr(b + 1);
        if (line.compare(0, a, "0") == 0 && controllers.empty()) {
            v2Path = path;
            haveV2 = true;
        } else if (HasItem(controllers, "cpu")) {
            v1Path = path;
            haveV1 = true;
        }
    }
    std::fclose(f);

    // Mount points: "id parent dev root mountpoint options ... - type source superoptions".
    f = std::fopen("/proc/self/mountinfo", "re");
    if (f == nullptr) return 0;
    std::string v2Root, v2Mount, v1Root, v1Mount;
    while (std::fgets(buffer, sizeof buffer, f) != nullptr) {
        char root[1024], mount[1024], type[64], super[1024];
        const char* dash = std::strstr(buffer, " - ");
        if (dash == nullptr) continue;
        if (std::sscanf(buffer, "%*s %*s %*s %1023s %1023s", root, mount) != 2) continue;
        if (std::sscanf(dash + 3, "%63s %*s %1023s", type, super) != 2) continue;
        if (std::strcmp(type, "cgroup2") == 0 && v2Mount.empty()) {
            v2Root = root;
            v2Mount = mount;
        } else if (std::strcmp(type, "cgroup") == 0 && v1Mount.empty() && HasItem(super, "cpu")) {
            v1Root = root;
            v1Mount = mount;
        }
    }
    std::fclose(f);

    auto walk = [](std::string path, const std::string& root, const std::string& mount, bool v2) {
        if (root != "/" && path.compare(0, root.size(), root) == 0) path = path.substr(root.size());
        int best = 0;
        for (;;) {
            const int cpus = QuotaCpus(mount + path, v2);
            if (cpus > 0 && (best == 0 || cpus < best)) best = cpus;
            const size_t slash = path.find_last_of('/');
            if (path.empty() || path == "/" || slash == std::string::npos) break;
            path = slash == 0 ? std::string("/") : path.substr(0, slash);
        }
        return best;
    };
    int cpus = 0;
    if (haveV2 && !v2Mount.empty()) cpus = walk(v2Path, v2Root, v2Mount, true);
    if (cpus == 0 && haveV1 && !v1Mount.empty()) cpus = walk(v1Path, v1Root, v1Mount, false);
    return cpus;
}

}  // namespace

int UsableCores() {
    int n = 0;
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof set, &set) == 0) n = CPU_COUNT(&set);
    if (n <= 0) {
        const long online = sysconf(_SC_NPROCESSORS_ONLN);
        n = online > 0 ? static_cast<int>(online > kMaxThreads ? kMaxThreads : online) : 1;
    }
    const int quota = CgroupCpus();
    if (quota > 0 && quota < n) n = quota;
    return n;
}

}  // namespace zel
