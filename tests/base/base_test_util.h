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

// Runs body with the n-th allocation failing for n = 1, 2, ... until body runs
// without the failure being reached; body returns true when it succeeded, and
// must fail cleanly otherwise. Returns the number of allocations of a
// successful run.
int64_t WalkAllocationFailures(const std::function<bool()>& body);

}  // namespace basetest
