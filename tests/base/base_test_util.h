// SPDX-License-Identifier: MIT
// Helpers of the base library tests: temporary files, display-order pixel
// access and the failure-seam walk.
#pragma once

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "support/bitmaps.h"

namespace basetest {

// True where the build has the GIF, TIFF and WebP codecs (not on Windows).
#ifdef ZEL_TEST_EXTRA_FORMATS
constexpr bool kExtraFormats = true;
#else
constexpr bool kExtraFormats = false;
#endif

// A path in the test's temporary directory, removed when the object goes.
class TempPath {
public:
    explicit TempPath(const std::string& name);
    ~TempPath() { std::remove(path_.c_str()); }
    const char* c_str() const { return path_.c_str(); }
    const std::string& str() const { return path_; }

private:
    std::string path_;
};

std::vector<uint8_t> ReadFile(const std::string& path);
void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes);

// The pixel bytes of display row y (top row first, origin applied).
std::vector<uint8_t> DisplayRow(const BitmapRecord* b, int32_t y);

// The colours of a bitmap as top-down RGBA bytes, read back through the PNG
// codec (which keeps every colour, alpha and transparent index) as PX_RGBA.
std::vector<uint8_t> RgbaOf(const BitmapRecord* b);

// A file of Pillow's or a generator's: an 8-byte header (width, height,
// little-endian 32-bit) and top-down RGBA bytes.
struct RgbaFile {
    int32_t width = 0, height = 0;
    std::vector<uint8_t> rgba;
};
bool ReadRgbaFile(const std::string& path, RgbaFile* file);

// Runs a generator script of the tests (argv: the folder) with the Python
// that has Pillow; false (with the reason in *why) when there is none or it fails.
bool RunPythonScript(const char* python, const char* script, const std::string& folder, std::string* why);

// Runs body with the n-th allocation failing for n = 1, 2, ... until body runs
// without the failure being reached; body returns true when it succeeded, and
// must fail cleanly otherwise. Returns the number of allocations of a
// successful run.
int64_t WalkAllocationFailures(const std::function<bool()>& body);

}  // namespace basetest
