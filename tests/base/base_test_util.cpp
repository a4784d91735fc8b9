// SPDX-License-Identifier: MIT
#include "base_test_util.h"

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#ifdef _WIN32
#include <process.h>
// Gives the tests their file, pixel and fault-injection helpers. Images of differing pixel types
// become comparable by a trip through PNG into RGBA, read row by row from the top, and can be
// matched against raw RGBA files. A separate walk makes each allocation of a call fail in turn.
#define ZEL_TEST_PID _getpid()
#else
#include <unistd.h>
#define ZEL_TEST_PID getpid()
#endif

namespace basetest {

TempPath::TempPath(const std::string& name) {
    // Shared by all instances, so two paths made from the same name still differ: in process 4242
    // the first a.png ends in zelbase_4242_1_a.png and the second in zelbase_4242_2_a.png.
    static int counter = 0;
    // The process id keeps test programs (and cases run as separate processes
    // in parallel) apart.
    path_ = ::testing::TempDir() + "zelbase_" + std::to_string(static_cast<long>(ZEL_TEST_PID)) + "_" +
            std::to_string(++counter) + "_" + name;
}

// A file that cannot be opened gives an empty vector, the same as an empty file.
std::vector<uint8_t> ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

std::vector<uint8_t> RgbaOf(const BitmapRecord* b) {
    void* bytes = nullptr;
    size_t size = 0;
    if (zelSaveBitmapToMemory(b, ZELBASE_FORMAT_PNG, 0, &bytes, &size) != 0) return {};
    LoadParameters p;
    std::memset(&p, 0, sizeof p);
    p.PixelType = PX_RGBA;
    BitmapRecord* l = nullptr;
    const uint16_t code = zelLoadBitmapFromMemory(bytes, size, &l, &p, nullptr);
    // Freed before the load result is checked, so both outcomes release the PNG buffer.
    zelMemoryFree(bytes);
    if (code != 0) return {};
    std::vector<uint8_t> out;
    for (int32_t y = 0; y < l->Height; ++y) {
        const std::vector<uint8_t> row = DisplayRow(l, y);
        out.insert(out.end(), row.begin(), row.end());
    }
    zelFreeBitmap(l);
    return out;
}

bool ReadRgbaFile(const std::string& path, RgbaFile* file) {
    const std::vector<uint8_t> bytes = ReadFile(path);
    if (bytes.size() < 8) return false;
    auto u32 = [&](size_t at) {
        // The top byte is widened to unsigned first, since shifting it by 24 as an int could reach
        // the sign bit.
        return static_cast<int32_t>(bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | uint32_t(bytes[at + 3]) << 24);
    };
    file->width = u32(0);
    file->height = u32(4);
    file->rgba.assign(bytes.begin() + 8, bytes.end());
    // The pixel data must fit the size exactly: a 2 x 3 image needs 24 bytes after the 8-byte
    // header. The fields stay filled in even when this returns false.
    return file->rgba.size() == static_cast<size_t>(file->width) * static_cast<size_t>(file->height) * 4;
}

bool RunPythonScript(const char* python, const char* script, const std::string& folder, std::string* why) {
    if (python == nullptr || *python == '\0') {
        *why = "no Python with Pillow was found when the tests were configured";
        return false;
    }
    const std::string command = std::string("\"") + python + "\" \"" + script + "\" \"" + folder + "\"";
    if (std::system(command.c_str()) != 0) {
        *why = "the generator failed: " + command;
        return false;
    }
    return true;
}

std::vector<uint8_t> DisplayRow(const BitmapRecord* b, int32_t y) {
    // Rows are counted from the top as displayed. In a bottom-up bitmap of height 4, row 0 is
    // stored row 3.
    const int32_t stored = (b->Origin & ZEL_ORIGIN_BOTTOM_UP) ? b->Height - 1 - y : y;
    const uint8_t* p = b->Data + static_cast<size_t>(stored) * b->BytesPerLine;
    std::vector<uint8_t> out;
    if (b->PixelType == PX_BINARY) {
        for (int32_t x = 0; x < b->Width; ++x) out.push_back(static_cast<uint8_t>(zofGetBitAtBuffer(p, x)));
    } else {
        // Copies only the pixels, leaving out any padding up to BytesPerLine, so padding cannot
        // upset a comparison.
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
        // Fewer allocations than n means the armed failure was never reached, so this run had to
        // succeed. A body with 3 allocations fails for n = 1 to 3, then ends the walk at n = 4 and
        // returns 3.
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
