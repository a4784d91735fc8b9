// SPDX-License-Identifier: MIT
// Failures of zelJpegLosslessTransform: every one returns 255, leaves the
// source byte for byte as it was and leaves no temporary file behind, except
// the transformed copy when the source itself could not be replaced. Also the
// temporary names: never a file that exists, a symbolic link, or the source.
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

// The cases that need a second process, another user, resource limits, POSIX
// permission bits or symbolic links run on Linux only.
#ifndef _WIN32
#include <grp.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include "jpeg/transform.h"
#include "platform/files.h"
#include "support/jpeg_files.h"
#include "zel.h"

namespace {

using namespace zeltest;

Bytes Sample() {
    JpegRecipe s;
    s.width = 35, s.height = 19, s.components = 3, s.hSampling = 2, s.vSampling = 2, s.seed = 7;
    return EncodeJpeg(s);
}

uint16_t Transform(const std::string& path, uint16_t code = 1) {
    return zelJpegLosslessTransform(Wide(path).c_str(), code);
}

#ifndef _WIN32
constexpr uid_t kNobody = 65534;

// Runs fn in a child process and returns its exit status (-1 when it did not
// exit). unprivileged: the child runs as user nobody when the tests run as
// root, so that permissions apply to it.
int InChild(bool unprivileged, const std::function<int()>& fn) {
    const pid_t pid = fork();
    if (pid < 0) return -1;
    if (pid == 0) {
        if (unprivileged && geteuid() == 0) {
            if (setgroups(0, nullptr) != 0 || setgid(kNobody) != 0 || setuid(kNobody) != 0) _exit(200);
        }
        _exit(fn());
    }
    int status = 0;
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}
#endif

// Damage libjpeg only warns about (filling what it cannot decode with grey):
// a run of 0xFF in the middle of the scan, a marker where data should be.
Bytes WithMarkerInsideTheScan(const Bytes& jpeg) {
    Bytes damaged = jpeg;
    const size_t scan = FindMarker(damaged, {0xDA});
    const size_t middle = scan + (damaged.size() - scan) / 2;
    for (size_t i = middle; i < middle + 6; ++i) damaged[i] = 0xFF;
    return damaged;
}

TEST(JpegTransformFailure, BadSourcesReturn255AndLeaveEverythingAsItWas) {
    const Bytes jpeg = Sample();
    struct Case {
        const char* name;
        Bytes content;
    };
    const Case cases[] = {
        {"not a JPEG", Bytes{'P', 'N', 'G', ' ', 'n', 'o', 't', ' ', 'J', 'P', 'E', 'G'}},
        {"an empty file", Bytes{}},
        {"cut short inside the headers", Bytes(jpeg.begin(), jpeg.begin() + 120)},
        {"cut short after the frame header", Bytes(jpeg.begin(), jpeg.begin() + 200)},
        {"only the start-of-image marker", Bytes{0xFF, 0xD8}},
        // Damage libjpeg reports as a warning and patches over: a copy would
        // replace the picture with a partly grey one.
        {"cut short inside the scan", Bytes(jpeg.begin(), jpeg.end() - 40)},
        {"a marker inside the scan", WithMarkerInsideTheScan(jpeg)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const std::string path = dir.File("image.jpg");
        WriteFileBytes(path, c.content);
        testing::internal::CaptureStderr();
        EXPECT_EQ(Transform(path), ZEL_ERR_SYSTEM);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");  // the library prints nothing
        EXPECT_TRUE(ReadFileBytes(path) == c.content);
        EXPECT_EQ(dir.Entries(), std::vector<std::string>{"image.jpg"});
    }
}

TEST(JpegTransformFailure, NamesThatCannotBeUsedReturn255) {
    TempDir dir;
    EXPECT_EQ(Transform(dir.File("missing.jpg")), ZEL_ERR_SYSTEM);
    EXPECT_EQ(Transform(dir.path()), ZEL_ERR_SYSTEM) << "a directory";
    EXPECT_EQ(zelJpegLosslessTransform(nullptr, 1), ZEL_ERR_SYSTEM);
    const ZELWCHAR empty[] = {0};
    EXPECT_EQ(zelJpegLosslessTransform(empty, 1), ZEL_ERR_SYSTEM);
    // Unpaired surrogates are not names.
    WideString lone = Wide(dir.File("x"));
    lone.push_back(0xD83D);
    EXPECT_EQ(zelJpegLosslessTransform(lone.c_str(), 1), ZEL_ERR_SYSTEM);
    EXPECT_TRUE(dir.Entries().empty());

    // Up to 511 UTF-16 code units the name is used; from 512 on it is refused.
    std::string deep = dir.path();
    while (deep.size() < 511 - 20) {
        deep += "/" + std::string(std::min<size_t>(60, 511 - 20 - deep.size()), 'd');
        ASSERT_TRUE(std::filesystem::create_directory(std::filesystem::u8path(deep)));
    }
    std::string longest = deep + "/";
    longest += std::string(511 - longest.size() - 4, 'n') + ".jpg";
    ASSERT_EQ(longest.size(), 511u);
    WriteFileBytes(longest, Sample());
    EXPECT_EQ(Transform(longest), ZEL_OK);
    const std::string tooLong = longest.substr(0, longest.size() - 4) + "n.jpg";
    WriteFileBytes(tooLong, Sample());
    EXPECT_EQ(Transform(tooLong), ZEL_ERR_SYSTEM);
    EXPECT_TRUE(ReadFileBytes(tooLong) == Sample());
}

#ifndef _WIN32
TEST(JpegTransformFailure, AnUnwritableDirectoryReturns255) {
    TempDir dir;
    const std::string sub = dir.File("readonly");
    ASSERT_EQ(mkdir(sub.c_str(), 0755), 0);
    const std::string path = sub + "/image.jpg";
    const Bytes jpeg = Sample();
    WriteFileBytes(path, jpeg);
    ASSERT_EQ(chmod(sub.c_str(), 0555), 0);
    ASSERT_EQ(chmod(dir.path().c_str(), 0755), 0);
    EXPECT_EQ(InChild(true, [&] { return Transform(path); }), ZEL_ERR_SYSTEM);
    EXPECT_TRUE(ReadFileBytes(path) == jpeg);
    EXPECT_EQ(ListDirectory(sub), std::vector<std::string>{"image.jpg"});
}

// A full disk, simulated by a file-size limit in a child process: the write
// fails inside the image data or only at the last bytes, flushed on close.
TEST(JpegTransformFailure, AWriteErrorReturns255WithTheSourceUntouched) {
    const Bytes jpeg = Sample();
    size_t outputSize;
    {
        TempDir probe;
        WriteFileBytes(probe.File("image.jpg"), jpeg);
        ASSERT_EQ(Transform(probe.File("image.jpg")), ZEL_OK);
        outputSize = ReadFileBytes(probe.File("image.jpg")).size();
    }
    for (rlim_t limit : {rlim_t(300), rlim_t(outputSize - 1)}) {
        SCOPED_TRACE(testing::Message() << "file size limit " << limit << " of " << outputSize);
        TempDir dir;
        const std::string path = dir.File("image.jpg");
        WriteFileBytes(path, jpeg);
        const int result = InChild(false, [&] {
            std::signal(SIGXFSZ, SIG_IGN);
            const rlimit r = {limit, limit};
            if (setrlimit(RLIMIT_FSIZE, &r) != 0) return 201;
            return static_cast<int>(Transform(path));
        });
        EXPECT_EQ(result, ZEL_ERR_SYSTEM);
        EXPECT_TRUE(ReadFileBytes(path) == jpeg);
        EXPECT_EQ(dir.Entries(), std::vector<std::string>{"image.jpg"});
    }
}

// A process killed with SIGKILL at any moment of a transform leaves the
// source (old or transformed) and nothing beside it: the transformed copy has
// no name until it is complete. The child rotates a 2 MB photo over and over
// and is killed at twelve moments spread over several transforms.
TEST(JpegTransformFailure, AKilledTransformLeavesNothingBehind) {
    JpegRecipe big;
    big.width = 2000, big.height = 1504, big.seed = 3;
    const Bytes jpeg = EncodeJpeg(big);
    TempDir dir;
    const std::string path = dir.File("image.jpg");
    WriteFileBytes(path, jpeg);
    for (int trial = 0; trial < 12; ++trial) {
        SCOPED_TRACE(testing::Message() << "trial " << trial);
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            for (;;) Transform(path, 1);
        }
        usleep(static_cast<useconds_t>(20000 + 17000 * trial));
        ASSERT_EQ(kill(pid, SIGKILL), 0);
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        EXPECT_EQ(dir.Entries(), std::vector<std::string>{"image.jpg"});
        Decoded now;
        EXPECT_TRUE(DecodeJpeg(ReadFileBytes(path), &now));
        for (const std::string& name : dir.Entries())
            if (name != "image.jpg") std::remove(dir.File(name).c_str());
    }
}

// The source can be read but not replaced: in a sticky directory another user
// may create files but not replace the owner's. The transformed copy stays
// under the temporary name.
TEST(JpegTransformFailure, ASourceThatCannotBeReplacedKeepsTheTransformedCopy) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root to act as a second user";
    TempDir dir;
    const std::string sticky = dir.File("shared");
    ASSERT_EQ(mkdir(sticky.c_str(), 0755), 0);
    ASSERT_EQ(chmod(sticky.c_str(), 01777), 0);
    ASSERT_EQ(chmod(dir.path().c_str(), 0755), 0);
    const std::string path = sticky + "/image.jpg";
    const Bytes jpeg = Sample();
    WriteFileBytes(path, jpeg);
    ASSERT_EQ(chmod(path.c_str(), 0644), 0);
    EXPECT_EQ(InChild(true, [&] { return Transform(path); }), ZEL_ERR_SYSTEM);
    EXPECT_TRUE(ReadFileBytes(path) == jpeg);
    ASSERT_TRUE(FileExists(sticky + "/image.jp_"));
    Decoded copy;
    ASSERT_TRUE(DecodeJpeg(ReadFileBytes(sticky + "/image.jp_"), &copy));
    EXPECT_EQ(copy.width, 16);
    EXPECT_EQ(copy.height, 35);
}
#endif

// Another program replaces or rewrites the source while the transform runs:
// the seam pauses just before the replacement and does it then. The newer
// file must not be overwritten by the rotated old picture: 255, the new file
// as it is, the transformed copy under the temporary name.
namespace race {
std::string g_source;
Bytes g_newer;
bool g_inPlace = false;
void ReplaceSource(const ZELWCHAR*, const ZELWCHAR*) {
    if (g_inPlace) {
        WriteFileBytes(g_source, g_newer);  // same file, new content
    } else {
        WriteFileBytes(g_source + ".new", g_newer);
        std::filesystem::rename(std::filesystem::u8path(g_source + ".new"), std::filesystem::u8path(g_source));
    }
}
}  // namespace race

TEST(JpegTransformFailure, ASourceReplacedMeanwhileIsLeftAsItIs) {
    JpegRecipe other;
    other.width = 24, other.height = 8, other.seed = 3;
    race::g_newer = EncodeJpeg(other);
    for (bool inPlace : {false, true}) {
        SCOPED_TRACE(inPlace ? "rewritten in place" : "replaced by another file");
        TempDir dir;
        race::g_source = dir.File("image.jpg");
        race::g_inPlace = inPlace;
        WriteFileBytes(race::g_source, Sample());
        zel::jpeg::SetBeforeReplaceHook(race::ReplaceSource);
        const uint16_t result = Transform(race::g_source);
        zel::jpeg::SetBeforeReplaceHook(nullptr);
        EXPECT_EQ(result, ZEL_ERR_SYSTEM);
        EXPECT_TRUE(ReadFileBytes(race::g_source) == race::g_newer);
        EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"image.jp_", "image.jpg"}));
        Decoded copy;
        ASSERT_TRUE(DecodeJpeg(ReadFileBytes(dir.File("image.jp_")), &copy));
        EXPECT_EQ(copy.width, 16);
        EXPECT_EQ(copy.height, 35);
    }
}

#ifndef _WIN32
// A source that counts as read-only is not replaced: 255, the source as it
// was, the transformed copy under the temporary name. No write bit at all
// counts for root too; a file the caller may not write counts even in a
// directory where the caller could replace it.
TEST(JpegTransformFailure, ReadOnlySourcesAreNotReplaced) {
    struct Case {
        const char* name;
        mode_t mode;
        bool unprivileged;
    } cases[] = {
        {"no write bit (0444)", 0444, false},
        {"no write bit (0555)", 0555, false},
        {"not writable by the caller", 0644, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        ASSERT_EQ(chmod(dir.path().c_str(), 0777), 0);  // the directory lets anyone replace names
        const std::string path = dir.File("image.jpg");
        const Bytes jpeg = Sample();
        WriteFileBytes(path, jpeg);
        ASSERT_EQ(chmod(path.c_str(), c.mode), 0);
        if (c.unprivileged && geteuid() != 0) continue;  // the file is ours and writable: nothing to show
        EXPECT_EQ(InChild(c.unprivileged, [&] { return Transform(path); }), ZEL_ERR_SYSTEM);
        EXPECT_TRUE(ReadFileBytes(path) == jpeg);
        struct stat st;
        ASSERT_EQ(stat(path.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, c.mode);
        ASSERT_TRUE(FileExists(dir.File("image.jp_")));
        Decoded copy;
        ASSERT_TRUE(DecodeJpeg(ReadFileBytes(dir.File("image.jp_")), &copy));
        EXPECT_EQ(copy.width, 16);
    }
}

// A symbolic link is followed: its target is transformed and replaced in its
// own directory, and the link still points at it.
TEST(JpegTransformFailure, ALinkedSourceIsTransformedWhereItLives) {
    TempDir dir;
    ASSERT_EQ(mkdir(dir.File("photos").c_str(), 0755), 0);
    ASSERT_EQ(mkdir(dir.File("links").c_str(), 0755), 0);
    const std::string target = dir.File("photos/image.jpg");
    WriteFileBytes(target, Sample());
    ASSERT_EQ(chmod(target.c_str(), 0640), 0);
    ASSERT_EQ(symlink("../photos/image.jpg", dir.File("links/relative.jpg").c_str()), 0);
    ASSERT_EQ(symlink(dir.File("links/relative.jpg").c_str(), dir.File("links/chained.jpg").c_str()), 0);
    int expectedWidth = 16;
    for (const char* link : {"links/relative.jpg", "links/chained.jpg"}) {
        SCOPED_TRACE(link);
        ASSERT_EQ(Transform(dir.File(link)), ZEL_OK);
        struct stat st;
        ASSERT_EQ(lstat(dir.File(link).c_str(), &st), 0);
        EXPECT_TRUE(S_ISLNK(st.st_mode));
        ASSERT_EQ(stat(target.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0640u);
        Decoded after;
        ASSERT_TRUE(DecodeJpeg(ReadFileBytes(target), &after));
        EXPECT_EQ(after.width, expectedWidth);  // rotated once, then once more
        expectedWidth = expectedWidth == 16 ? 32 : 16;
        EXPECT_EQ(ListDirectory(dir.File("photos")), std::vector<std::string>{"image.jpg"});
        EXPECT_EQ(ListDirectory(dir.File("links")), (std::vector<std::string>{"chained.jpg", "relative.jpg"}));
    }
    ASSERT_EQ(symlink(dir.File("nowhere.jpg").c_str(), dir.File("links/dangling.jpg").c_str()), 0);
    EXPECT_EQ(Transform(dir.File("links/dangling.jpg")), ZEL_ERR_SYSTEM);
}
#endif

TEST(JpegTransformFailure, TakenTemporaryNamesAreNeverTouched) {
    const Bytes jpeg = Sample();
    const Bytes precious = {'k', 'e', 'e', 'p'};
#ifndef _WIN32
    auto linkTarget = [](const std::string& link) {
        char buffer[4096];
        const ssize_t n = readlink(link.c_str(), buffer, sizeof buffer);
        return n < 0 ? std::string() : std::string(buffer, static_cast<size_t>(n));
    };
#endif
    struct Case {
        const char* name;
        const char* source;
        std::function<void(const TempDir&)> prepare;  // takes the temporary name image.jp_
        std::function<void(const TempDir&)> check;    // what was there is still there, as it was
        std::vector<std::string> entries;
    };
    const Case cases[] = {
        {"a file of the temporary name", "image.jpg",
         [&](const TempDir& d) { WriteFileBytes(d.File("image.jp_"), precious); },
         [&](const TempDir& d) { EXPECT_TRUE(ReadFileBytes(d.File("image.jp_")) == precious); },
         {"image.jp_", "image.jpg"}},
#ifndef _WIN32
        {"a symbolic link of the temporary name", "image.jpg",
         [&](const TempDir& d) {
             WriteFileBytes(d.File("victim"), precious);
             ASSERT_EQ(symlink(d.File("victim").c_str(), d.File("image.jp_").c_str()), 0);
         },
         [&](const TempDir& d) {
             EXPECT_EQ(linkTarget(d.File("image.jp_")), d.File("victim"));
             EXPECT_TRUE(ReadFileBytes(d.File("victim")) == precious);
         },
         {"image.jp_", "image.jpg", "victim"}},
        {"a dangling symbolic link of the temporary name", "image.jpg",
         [&](const TempDir& d) { ASSERT_EQ(symlink(d.File("victim").c_str(), d.File("image.jp_").c_str()), 0); },
         [&](const TempDir& d) { EXPECT_EQ(linkTarget(d.File("image.jp_")), d.File("victim")); },
         {"image.jp_", "image.jpg"}},
#endif
        {"a source ending in an underscore", "image.jp_", [](const TempDir&) {}, [](const TempDir&) {},
         {"image.jp_"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        c.prepare(dir);
        const std::string path = dir.File(c.source);
        WriteFileBytes(path, jpeg);
        ASSERT_EQ(Transform(path), ZEL_OK);
        Decoded after;
        ASSERT_TRUE(DecodeJpeg(ReadFileBytes(path), &after));
        EXPECT_EQ(after.width, 16);
        EXPECT_EQ(dir.Entries(), c.entries);
        c.check(dir);
    }
}

#ifndef _WIN32
TEST(JpegTransformFailure, ReplacementKeepsThePermissionsOfTheSource) {
    TempDir dir;
    const std::string path = dir.File("image.jpg");
    WriteFileBytes(path, Sample());
    ASSERT_EQ(chmod(path.c_str(), 0640), 0);
    ASSERT_EQ(Transform(path), ZEL_OK);
    struct stat st;
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
}
#endif

TEST(JpegTransformNames, Utf16NamesWithSurrogatePairs) {
    // Names outside ASCII, and a name whose last character is a surrogate
    // pair: its temporary name replaces the pair as one character.
    for (const char* name : {"фото-€.jpg", "image-\xF0\x9F\x98\x80"}) {
        SCOPED_TRACE(name);
        TempDir dir;
        const std::string path = dir.File(name);
        WriteFileBytes(path, Sample());
        ASSERT_EQ(Transform(path), ZEL_OK);
        Decoded after;
        ASSERT_TRUE(DecodeJpeg(ReadFileBytes(path), &after));
        EXPECT_EQ(after.width, 16);
        EXPECT_EQ(dir.Entries(), std::vector<std::string>{name});
    }
}

#ifndef _WIN32
// Linux only: Windows takes the UTF-16 names as they are.
TEST(JpegTransformNames, Utf16ToUtf8JoinsPairsAndRefusesUnpairedSurrogates) {
    struct Case {
        std::vector<ZELWCHAR> utf16;
        const char* utf8;  // null: refused
    };
    const Case cases[] = {
        {{'a', 'b'}, "ab"},
        {{0xE9}, "\xC3\xA9"},
        {{0x20AC}, "\xE2\x82\xAC"},
        {{0xD83D, 0xDE00}, "\xF0\x9F\x98\x80"},
        {{0xDBFF, 0xDFFF}, "\xF4\x8F\xBF\xBF"},
        {{0xD83D}, nullptr},
        {{0xD83D, 'a'}, nullptr},
        {{0xDE00, 0xD83D}, nullptr},
        {{'a', 0xDE00}, nullptr},
    };
    for (const Case& c : cases) {
        std::vector<ZELWCHAR> text = c.utf16;
        text.push_back(0);
        std::string out;
        const bool ok = zel::platform::Utf16ToUtf8(text.data(), &out);
        EXPECT_EQ(ok, c.utf8 != nullptr) << "case " << (&c - cases);
        if (ok && c.utf8 != nullptr) {
            EXPECT_EQ(out, c.utf8);
        }
    }
}
#endif

}  // namespace

namespace {

// Closing is writing: an error that shows only when the buffered bytes are
// flushed is reported by the close.
TEST(JpegTransformFiles, CloseReportsAWriteErrorOfTheLastBufferedBytes) {
    FILE* full = std::fopen("/dev/full", "wb");
    if (full == nullptr) GTEST_SKIP() << "no /dev/full";
    ASSERT_EQ(std::fwrite("abc", 1, 3, full), 3u);  // buffered: no error yet
    EXPECT_FALSE(zel::platform::CloseWrittenFile(full, false));
    FILE* null = std::fopen("/dev/null", "wb");
    ASSERT_NE(null, nullptr);
    ASSERT_EQ(std::fwrite("abc", 1, 3, null), 3u);
    EXPECT_TRUE(zel::platform::CloseWrittenFile(null, false));
}

}  // namespace
