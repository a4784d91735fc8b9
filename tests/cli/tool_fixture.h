// SPDX-License-Identifier: MIT
// The fixture of the tool's tests: a folder of its own per test, the tool run
// through the shell as a user types it, Pillow for making files and exiftool
// for reading their metadata back.
#pragma once

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "support/bitmaps.h"
#include "zel.h"
#include "zelbase.h"

namespace zeltest {

namespace fs = std::filesystem;

inline std::string Quote(const std::string& s) {
    std::string out = "'";
    for (char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

class Tool : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() /
               ("zel-cli-" + std::to_string(getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    std::string Path(const std::string& name) const { return (dir_ / name).string(); }

    // Runs the tool with a shell-quoted argument line; returns its exit code,
    // its standard error in *err.
    int Zel(const std::string& args, std::string* err = nullptr, std::string* out = nullptr, bool noDisplay = false) {
        const std::string errFile = Path("stderr.txt"), outFile = Path("stdout.txt");
        const std::string cmd = "cd " + Quote(dir_.string()) + " && " + (noDisplay ? "env -u DISPLAY " : env_) +
                                "LSAN_OPTIONS=suppressions=" + Quote(ZEL_CLI_LSAN_SUPPRESSIONS) + " " +
                                Quote(ZEL_TOOL_PATH) + " " + args + " >" +
                                Quote(outFile) + " 2>" + Quote(errFile);
        const int status = std::system(cmd.c_str());
        if (err != nullptr) *err = Read(errFile);
        if (out != nullptr) *out = Read(outFile);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    static std::string Read(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    void Python(const std::string& script) {
        if (std::string(ZEL_CLI_PYTHON).empty()) GTEST_SKIP() << "no Python with Pillow";
        const std::string file = Path("make.py");
        std::ofstream(file) << script;
        ASSERT_EQ(std::system(("cd " + Quote(dir_.string()) + " && " + Quote(ZEL_CLI_PYTHON) + " " + Quote(file))
                                  .c_str()),
                  0);
    }
    // exiftool's value of a tag ("" when absent).
    std::string Exif(const std::string& file, const std::string& tag) {
        const std::string out = Path("exif.txt");
        const std::string cmd = Quote(ZEL_EXIFTOOL_PATH) + " -s3 -n -" + tag + " " + Quote(Path(file)) + " >" +
                                Quote(out) + " 2>/dev/null";
        EXPECT_EQ(std::system(cmd.c_str()), 0);
        std::string v = Read(out);
        while (!v.empty() && (v.back() == '\n' || v.back() == '\r')) v.pop_back();
        return v;
    }
    Bitmap Load(const std::string& name) {
        BitmapRecord* b = nullptr;
        EXPECT_EQ(zelLoadBitmap(Path(name).c_str(), &b, nullptr, nullptr), 0) << name;
        return Bitmap(b);
    }
    fs::path dir_;
    std::string env_;  // variables set for the tool, "NAME=value "
};

}  // namespace zeltest
