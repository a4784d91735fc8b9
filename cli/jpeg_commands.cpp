// SPDX-License-Identifier: MIT
// The lossless JPEG transform of files in place, or of copies in another folder.
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "commands.h"

namespace zelcli {
namespace {

// Transform names and their codes; "auto" and "none" are other names of
// "exif" and "rewrite".
const std::map<std::string, uint16_t> kTransforms = {
    {"rotate-90", 1}, {"rotate-180", 2}, {"rotate-270", 3}, {"flip-vertical", 4}, {"flip-horizontal", 5},
    {"exif", 6},      {"auto", 6},       {"rewrite", 0},    {"none", 0},
};

// CLI11 writes the parsed words into these fields by reference, after the define function below
// has returned. The action reads them later still, so both share one object through a shared_ptr
// that outlives that function.
struct TransformState {
    std::string transform;
    std::vector<std::string> files;
    std::string out;
    int jobs = 0;
    bool force = false;
};

// Looks for the start-of-image marker FF D8 and the FF that opens the next marker. The size test
// comes first, so an empty or two-byte file gives false without being indexed.
bool IsJpeg(const std::vector<uint8_t>& b) { return b.size() >= 3 && b[0] == 0xFF && b[1] == 0xD8 && b[2] == 0xFF; }

ZEL_COMMAND(Command{
    "jpeg-transform",
    "rotate or flip JPEG files without loss, in place (or as copies in --out DIR); exif (or auto) turns each "
    "upright by its EXIF orientation (its thumbnail too), rewrite (or none) only rewrites it with optimised "
    "tables. Partial edge blocks (a width or height that is not a multiple of the block size, 8 or 16 pixels) "
    "are trimmed: 1800 pixels become 1792 where the edge moves. A file that is already upright (EXIF orientation "
    "1 or none) is left as it is by exif unless --force is given.",
    Io::None, Needs::AsLoaded, [](CLI::App& app) -> Action {
        auto s = std::make_shared<TransformState>();
        // The accepted names must match the keys of kTransforms: the action looks the name up with
        // at(), which throws std::out_of_range for a name that is missing there.
        app.add_option("TRANSFORM", s->transform, "the transform")
            ->required()
            ->check(CLI::IsMember({"rotate-90", "rotate-180", "rotate-270", "flip-vertical", "flip-horizontal",
                                   "exif", "auto", "rewrite", "none"}));
        app.add_option("FILES", s->files, "JPEG files")->required();
        app.add_option("--out", s->out, "write transformed copies into this directory instead of replacing");
        app.add_flag("--force", s->force, "exif: rewrite files that are already upright too");
        app.add_option("-j,--jobs", s->jobs, "files worked on at once (default: the cores)")->check(IntRange(1, 1024));
        return [s](BitmapRecord*&) -> uint16_t {
            const uint16_t code = kTransforms.at(s->transform);
            if (!s->out.empty()) {
                std::error_code error;
                // A directory that already exists is no error here. The overload with an error
                // code does not throw filesystem_error, so a failure can become a FileError that
                // names the directory.
                std::filesystem::create_directories(std::filesystem::u8path(s->out), error);
                if (error) throw FileError{s->out + ": cannot make the directory: " + error.message()};
            }
            const int jobs = JobCount(s->jobs);
            // A thread count of 0 means that none was asked for. With 8 jobs, one library thread
            // per job keeps the load near 8 threads instead of 8 times the library's own number.
            if (jobs > 1 && Options().threads == 0) SetLibraryThreads(1);
            const int exit = RunOverFiles("jpeg-transform", s->files, jobs, [&](const std::string& file) {
                // Read first: a missing file, a directory or a device names itself.
                const std::vector<uint8_t> bytes = ReadInputFile(file);
                if (!IsJpeg(bytes)) throw FileError{file + ": not a JPEG file: jpeg-transform works on JPEG files only"};
                std::string target = file;
                if (!s->out.empty()) {
                    target = IntoDirectory(s->out, file);
                    // The library transforms a file in place, so the copy must exist under its new
                    // name before the call; the source is then read but not written.
                    WriteOutputFile(target, bytes);
                } else {
                    CheckReplaceable(file);
                }
                // The codes are compared, not the names, so that "auto" (6 as well) takes this
                // branch too.
                if (code == kTransforms.at("exif") && !s->force) {
                    // The library call rewrites every file it is given; the
                    // tool leaves an upright one alone (a copy is made as is).
                    Metadata meta;
                    ReadJpegMetadata(bytes, &meta);
                    if (ExifOrientation(meta) <= 1)
                        return target + ": already upright, left as it is (--force rewrites it)";
                }
                const std::basic_string<ZELWCHAR> name = Utf8ToWide(target, "the file name");
                const uint16_t result = zelJpegLosslessTransform(name.c_str(), code);
                if (result != 0)
                    throw OperationError{file + ": not transformed: " + zelResultText(result) +
                                         " (a damaged or non-JPEG file, or one that cannot be replaced)"};
                return target + ": " + s->transform;
            });
            // A nonzero result travels as ExitNow, which ends the tool with that code and prints
            // nothing further.
            if (exit != kExitDone) throw ExitNow{exit};
            return ZEL_OK;
        };
    }});

}  // namespace
}  // namespace zelcli
