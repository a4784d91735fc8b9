// SPDX-License-Identifier: MIT
// Saving over existing files: the old file survives every failure (a full
// disk, a failed flush, sync, close or replacement), keeps its permission
// bits when replaced, a link is followed to its target, and targets that are
// not regular files are written directly.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#ifndef _WIN32
#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include "support/bitmaps.h"
#include "support/jpeg_files.h"
#include "zelbase.h"

namespace {

using zeltest::Bitmap;
using zeltest::Bytes;
using zeltest::ReadFileBytes;
using zeltest::TempDir;
using zeltest::WriteFileBytes;

const Bytes kOld = {'o', 'l', 'd', ' ', 'p', 'i', 'c', 't', 'u', 'r', 'e'};

struct Format {
    const char* name;
    int32_t format;
    int32_t quality;
};
const Format kFormats[] = {{"png", ZELBASE_FORMAT_PNG, 0}, {"jpeg", ZELBASE_FORMAT_JPEG, 90}};

// Every counted step of a save fails once in turn (the encoder's writes, the
// flush, the sync, the close, the replacement): each time the code is 24 and
// the old file is byte for byte as it was, with nothing beside it.
TEST(SaveSafely, EveryFailedStepLeavesTheOldFile) {
    Bitmap b = zeltest::RandomBitmap(PX_RGB, 23, 9, 4);
    for (const Format& f : kFormats) {
        SCOPED_TRACE(f.name);
        TempDir dir;
        const std::string path = dir.File("picture");
        WriteFileBytes(path, kOld);
        int64_t n = 1;
        for (;; ++n) {
            zelTestFailFileStep(n);
            const uint16_t code = zelSaveBitmap(path.c_str(), b.get(), f.format, f.quality);
            const bool reached = zelTestFileStepCount() >= n;
            zelTestFailFileStep(0);
            if (!reached) {
                ASSERT_EQ(code, 0);
                break;
            }
            EXPECT_EQ(code, ZELBASE_ERR_FILE_WRITE) << "step " << n;
            EXPECT_TRUE(ReadFileBytes(path) == kOld) << "step " << n;
            EXPECT_EQ(dir.Entries(), std::vector<std::string>{"picture"}) << "step " << n;
        }
        EXPECT_EQ(n, 6) << "writes, flush, sync, close, replacement";
        EXPECT_FALSE(ReadFileBytes(path) == kOld);
        BitmapRecord* back = nullptr;
        ASSERT_EQ(zelLoadBitmap(path.c_str(), &back, nullptr, nullptr), 0);
        zelFreeBitmap(back);
    }
}

#ifndef _WIN32
// A real full disk, simulated by a file-size limit in a child process: the
// encoder's writes fail, or only the last buffered bytes at the flush.
TEST(SaveSafely, AFullDiskLeavesTheOldFile) {
    Bitmap b = zeltest::RandomBitmap(PX_RGBA, 64, 64, 9);
    for (const Format& f : kFormats) {
        for (rlim_t limit : {rlim_t(100), rlim_t(4000)}) {
            SCOPED_TRACE(testing::Message() << f.name << ", limit " << limit);
            TempDir dir;
            const std::string path = dir.File("picture");
            WriteFileBytes(path, kOld);
            const pid_t pid = fork();
            ASSERT_GE(pid, 0);
            if (pid == 0) {
                std::signal(SIGXFSZ, SIG_IGN);
                const rlimit r = {limit, limit};
                if (setrlimit(RLIMIT_FSIZE, &r) != 0) _exit(201);
                _exit(zelSaveBitmap(path.c_str(), b.get(), f.format, f.quality));
            }
            int status = 0;
            ASSERT_EQ(waitpid(pid, &status, 0), pid);
            ASSERT_TRUE(WIFEXITED(status));
            EXPECT_EQ(WEXITSTATUS(status), ZELBASE_ERR_FILE_WRITE);
            EXPECT_TRUE(ReadFileBytes(path) == kOld);
            EXPECT_EQ(dir.Entries(), std::vector<std::string>{"picture"});
        }
    }
}

// A device is written directly: /dev/full fails at the flush with 24 (once
// reported as "cannot be opened", and then the device node was removed).
TEST(SaveSafely, DevicesAndPipesAreWrittenDirectly) {
    Bitmap b = zeltest::RandomBitmap(PX_GREY, 5, 5, 2);
    struct stat st;
    if (stat("/dev/full", &st) == 0) {
        EXPECT_EQ(zelSaveBitmap("/dev/full", b.get(), ZELBASE_FORMAT_PNG, 0), ZELBASE_ERR_FILE_WRITE);
        EXPECT_EQ(stat("/dev/full", &st), 0);
        EXPECT_TRUE(S_ISCHR(st.st_mode));
    }
    if (stat("/dev/null", &st) == 0) {
        EXPECT_EQ(zelSaveBitmap("/dev/null", b.get(), ZELBASE_FORMAT_PNG, 0), 0);
    }

    // A pipe: what comes out of it is the file a regular save writes.
    TempDir dir;
    ASSERT_EQ(zelSaveBitmap(dir.File("regular.png").c_str(), b.get(), ZELBASE_FORMAT_PNG, 0), 0);
    const std::string fifo = dir.File("pipe");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    Bytes received;
    std::thread reader([&] { received = ReadFileBytes(fifo); });
    EXPECT_EQ(zelSaveBitmap(fifo.c_str(), b.get(), ZELBASE_FORMAT_PNG, 0), 0);
    reader.join();
    EXPECT_TRUE(received == ReadFileBytes(dir.File("regular.png")));
    EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"pipe", "regular.png"}));

    // A directory cannot be written.
    EXPECT_EQ(zelSaveBitmap(dir.path().c_str(), b.get(), ZELBASE_FORMAT_PNG, 0), ZELBASE_ERR_FILE_OPEN);
}

TEST(SaveSafely, PermissionsOfTheOldFileAndOfNewFiles) {
    Bitmap b = zeltest::RandomBitmap(PX_RGB, 4, 4, 3);
    TempDir dir;
    const std::string path = dir.File("kept.png");
    WriteFileBytes(path, kOld);
    ASSERT_EQ(chmod(path.c_str(), 0640), 0);
    ASSERT_EQ(zelSaveBitmap(path.c_str(), b.get(), ZELBASE_FORMAT_PNG, 0), 0);
    struct stat st;
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    const mode_t old = umask(027);
    const uint16_t code = zelSaveBitmap(dir.File("new.png").c_str(), b.get(), ZELBASE_FORMAT_PNG, 0);
    umask(old);
    ASSERT_EQ(code, 0);
    ASSERT_EQ(stat(dir.File("new.png").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u) << "0666 less the umask";
}

// A link is followed to its target, replaced in its own directory; the link
// stays a link. A dangling link gets its target created.
// A process killed with SIGKILL at any moment of a save leaves the old file
// or a whole new one, and nothing beside it: the temporary file has no name
// until its data are complete. The child saves a 36 MB BMP over and over (the
// encoding is quick, so about half of its time goes to writing and syncing
// the file), and is killed at twelve moments spread over several saves.
TEST(SaveSafely, AKilledSaveLeavesNothingBehind) {
    Bitmap b = zeltest::RandomBitmap(PX_RGB, 4000, 3000, 5);
    TempDir dir;
    const std::string path = dir.File("picture.bmp");
    WriteFileBytes(path, kOld);
    for (int trial = 0; trial < 12; ++trial) {
        SCOPED_TRACE(testing::Message() << "trial " << trial);
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            for (;;) zelSaveBitmap(path.c_str(), b.get(), ZELBASE_FORMAT_BMP, 0);
        }
        usleep(static_cast<useconds_t>(30000 + 23000 * trial));
        ASSERT_EQ(kill(pid, SIGKILL), 0);
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFSIGNALED(status));
        EXPECT_EQ(dir.Entries(), std::vector<std::string>{"picture.bmp"});
        if (!(ReadFileBytes(path) == kOld)) {
            BitmapRecord* back = nullptr;
            EXPECT_EQ(zelLoadBitmap(path.c_str(), &back, nullptr, nullptr), 0);
            zelFreeBitmap(back);
        }
        // What an old save left is not counted again in the next trial.
        for (const std::string& name : dir.Entries())
            if (name != "picture.bmp") std::remove(dir.File(name).c_str());
    }
}

TEST(SaveSafely, LinksAreFollowedToTheirTarget) {
    Bitmap b = zeltest::RandomBitmap(PX_RGB, 6, 3, 5);
    TempDir dir;
    ASSERT_EQ(mkdir(dir.File("real").c_str(), 0755), 0);
    ASSERT_EQ(mkdir(dir.File("links").c_str(), 0755), 0);
    WriteFileBytes(dir.File("real/picture.png"), kOld);
    ASSERT_EQ(symlink("../real/picture.png", dir.File("links/picture.png").c_str()), 0);
    ASSERT_EQ(symlink("../real/later.png", dir.File("links/dangling.png").c_str()), 0);
    for (const char* link : {"links/picture.png", "links/dangling.png"}) {
        SCOPED_TRACE(link);
        ASSERT_EQ(zelSaveBitmap(dir.File(link).c_str(), b.get(), ZELBASE_FORMAT_PNG, 0), 0);
        struct stat st;
        ASSERT_EQ(lstat(dir.File(link).c_str(), &st), 0);
        EXPECT_TRUE(S_ISLNK(st.st_mode));
        BitmapRecord* back = nullptr;
        ASSERT_EQ(zelLoadBitmap(dir.File(link).c_str(), &back, nullptr, nullptr), 0);
        EXPECT_EQ(back->Width, 6);
        zelFreeBitmap(back);
    }
    EXPECT_EQ(zeltest::ListDirectory(dir.File("real")), (std::vector<std::string>{"later.png", "picture.png"}));
    EXPECT_EQ(zeltest::ListDirectory(dir.File("links")), (std::vector<std::string>{"dangling.png", "picture.png"}));
}
#endif

}  // namespace
