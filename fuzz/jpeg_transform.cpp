// SPDX-License-Identifier: MIT
// Fuzz target for the lossless JPEG transform: the first byte picks the
// transform code, the rest is written to a file that zelJpegLosslessTransform
// then rewrites. Whatever the bytes, the call must return 0 or 255 and leave
// only the file itself behind: no temporary file beside it and no thumbnail
// scratch file in the temporary directory.
#include <dirent.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "zel.h"

namespace {

const std::string& Directory() {
    static const std::string dir = [] {
        char pattern[] = "/tmp/zel-fuzz-jpeg-XXXXXX";
        if (mkdtemp(pattern) == nullptr) std::abort();
        setenv("TMPDIR", pattern, 1);  // thumbnail scratch files go here too
        // The decoders' memory bound, unless the run sets one: well under the
        // fuzzer's RSS limit (2 GB), AddressSanitizer's own memory included.
        setenv("ZEL_JPEG_MAX_MEMORY", "768M", 0);
        return std::string(pattern);
    }();
    return dir;
}

int CountEntries(const std::string& dir) {
    DIR* d = opendir(dir.c_str());
    if (d == nullptr) std::abort();
    int n = 0;
    while (dirent* e = readdir(d)) {
        if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0) ++n;
    }
    closedir(d);
    return n;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > (1 << 20)) return 0;
    const std::string path = Directory() + "/input.jpg";
    FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) std::abort();
    std::fwrite(data + 1, 1, size - 1, f);
    std::fclose(f);

    std::basic_string<ZELWCHAR> name(path.begin(), path.end());
    const uint16_t code = data[0] % 8;
    const uint16_t result = zelJpegLosslessTransform(name.c_str(), code);
    if (result != 0 && result != 255) std::abort();
    if (CountEntries(Directory()) != 1) std::abort();  // something was left behind
    unlink(path.c_str());
    return 0;
}
