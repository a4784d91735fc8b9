// SPDX-License-Identifier: MIT
#include "base_test_util.h"

#include <fstream>
#include <iterator>
#ifdef _WIN32
#include <process.h>
#define ZEL_TEST_PID _getpid()
#else
#include <unistd.h>
#define ZEL_TEST_PID getpid()
#endif

namespace basetest {

TempPath::TempPath(const std::string& name) {
    static int counter = 0;
    // The process id keeps test programs (and cases run as separate processes
    // in parallel) apart.
    path_ = ::testing::TempDir() + "zelbase_" + std::to_string(static_cast<long>(ZEL_TEST_PID)) + "_" +
            std::to_string(++counter) + "_" + name;
}

std::vector<uint8_t> ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

std::vector<uint8_t> DisplayRow(const BitmapRecord* b, int32_t y) {
    const int32_t stored = (b->Origin & ZEL_ORIGIN_BOTTOM_UP) ? b->Height - 1 - y : y;
    const uint8_t* p = b->Data + static_cast<size_t>(stored) * b->BytesPerLine;
    std::vector<uint8_t> out;
    if (b->PixelType == PX_BINARY) {
        for (int32_t x = 0; x < b->Width; ++x) out.push_back(static_cast<uint8_t>(zofGetBitAtBuffer(p, x)));
    } else {
        out.assign(p, p + static_cast<size_t>(b->Width) * b->BytesPerPixel);
    }
    return out;
}

int64_t WalkAllocationFailures(const std::function<bool()>& body) {
    for (int64_t n = 1; n < 10000; ++n) {
        zelTestFailAllocation(n);
        const bool ok = body();
        const int64_t count = zelTestAllocationCount();
        zelTestFailAllocation(0);
        if (count < n) {
            EXPECT_TRUE(ok) << "no allocation failed, yet the call failed";
            return count;
        }
        EXPECT_FALSE(ok) << "allocation " << n << " failed, yet the call reported success";
    }
    ADD_FAILURE() << "the walk did not end";
    return -1;
}

}  // namespace basetest
