// SPDX-License-Identifier: MIT
// The zel tool's command registry. Each family of operations registers its
// commands from its own file with a static ZEL_COMMAND registration. A command
// is ONE description: its define function declares its arguments on a CLI11
// app and returns the action that runs it once parsed. The same description
// serves `zel OPERATION ...`, its --help, the steps of `zel run` and `zel batch`.
#pragma once

#include <CLI/CLI.hpp>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "zel.h"
#include "zelbase.h"

namespace zelcli {

// The tool's exit codes.
// 4 to 7: the clipboard's causes (Linux), each its own code so that scripts
// can tell them apart.
enum Exit {
    kExitDone = 0,
    kExitFailed = 1,
    kExitUsage = 2,
    kExitFile = 3,
    kExitNoDisplay = 4,
    kExitClipboardEmpty = 5,
    kExitNoImage = 6,
    kExitTimeout = 7
};
extern const char* const kExitCodesText;

// An operation that failed: exit 1. The message names it and its result code.
struct OperationError {
    std::string message;
};
// Thrown by a command that has already said what went wrong: exit with code.
struct ExitNow {
    int code;
};
// Bad command-line arguments: exit 2.
struct UsageError {
    std::string message;
};
// A file that could not be read or written: exit 3. The message names the file.
struct FileError {
    std::string message;
};

enum class Io {
    ImageToImage,  // zel OP [ARGS] INPUT OUTPUT: the image is changed or replaced
    ImageOnly,     // zel OP [ARGS] INPUT: prints something about the image, or hands it on
    None           // zel OP [ARGS]: works on files or the system itself
};

// What an operation needs of its input, so that it runs on every file and
// changes colours rather than palette indices (see PrepareInput in
// image_io.cpp). Each step includes the one before.
enum class Needs {
    AsLoaded,   // nothing converted: the command reports on the image as loaded
    EightBits,  // 16-bit samples as 8 bits (the operation frame refuses more)
    Tones,      // and 1-bit images as grey (or RGB for a coloured pair): palette images
                // keep their map, which a tone operation changes
    Colours,    // and palette images as RGB or RGBA (neighbourhood filters, drawing,
                // text: they would otherwise work on the indices)
    Rgb         // and grey images as RGB (hls, sepia)
};

// Runs the parsed command on image (ImageToImage: may replace it; the old one
// is then freed). Returns the operation's result code.
using Action = std::function<uint16_t(BitmapRecord*& image)>;

struct Command {
    std::string name;
    std::string summary;
    Io io = Io::ImageToImage;
    Needs needs = Needs::AsLoaded;
    std::function<Action(CLI::App& app)> define;
};

void RegisterCommand(Command command);
const std::vector<Command>& Commands();
const Command* FindCommand(const std::string& name);

struct CommandRegistration {
    explicit CommandRegistration(Command command) { RegisterCommand(std::move(command)); }
};

// A command without arguments that calls an operation with a destination.
Command PlainCommand(const char* name, const char* summary, Needs needs,
                     uint16_t (*op)(BitmapRecord*, BitmapRecord**));

// A command with one integer argument ARG in lo .. hi.
Command IntCommand(const char* name, const char* summary, const char* arg, const char* argHelp, int lo, int hi,
                   Needs needs, uint16_t (*op)(BitmapRecord*, BitmapRecord**, int32_t));

// Options shared by every command (they may stand anywhere on the line).
struct GlobalOptions {
    int quality = 0;         // JPEG and WebP quality of written files; 0: the source's (JPEG), else 92
    int compression = -1;    // PNG compression level, -1: the base library's own
    bool strip = false;      // drop EXIF, XMP, ICC, IPTC data and comments (the density stays)
    bool autoOrient = false; // turn the pixels upright by the EXIF orientation
    bool keepType = false;   // run the library on the loaded pixel type
    std::string format;      // png, jpeg or bmp: for standard input and output
    int threads = 0;         // the library's thread count, 0: its default
};
GlobalOptions& Options();
void AddGlobalOptions(CLI::App& app);

// Argument helpers.
// Checks that a number option lies in lo .. hi. The range is the check's
// description, so --help shows it beside the option's type (INT:-255..255),
// and a value outside it is refused with "must be -255..255, not 500".
CLI::Validator IntRange(long long lo, long long hi);
CLI::Validator RealRange(double lo, double hi);
// The one of names nearest to word (fewest letters added, dropped, changed or
// swapped, at most about a third of the word), or "" when none is that near.
std::string NearestName(const std::string& word, const std::vector<std::string>& names);
// "unknown command 'WORD'" with the nearest command's name, for the messages
// about a command that does not exist.
std::string UnknownCommand(const std::string& word);
// After CLI11's ExtrasError: the words app (and its chosen subcommands) did
// not expect, in the order typed (CLI11's own message lists them backwards),
// with the nearest option for a mistyped one: "unexpected: --wdth 3; did you mean
// --width?".
std::string UnexpectedWords(const CLI::App& app);
// "unknown option '--qualty'" with the nearest of app's options, for an
// option before the command that app does not have.
std::string UnknownOption(const CLI::App& app, const std::string& word);
// The example line of a command ("zel blur 40 photo.jpg soft.jpg"), or "".
std::string CommandExample(const std::string& name);
// "255,0,0", "255,0,0,128", "#ff0000" / "#ff000080" or a CSS colour name;
// throws UsageError naming what is wrong.
ColorRecord ParseColor(const std::string& text);
// A CLI11 check for colour options, with the type name COLOUR.
CLI::Validator ColourCheck();
// Adds --NAME COLOUR; *given becomes true when it is on the line.
CLI::Option* AddColour(CLI::App& app, const std::string& name, ColorRecord* colour, bool* given,
                       const std::string& description);
// "x,y x,y ..." (commas or spaces between the numbers of a pair are allowed).
std::vector<ZelPoint> ParsePoints(const std::string& text);
// Fonts (fonts.cpp): the family names the text renderer can find, sorted; a
// CLI11 check that --font names one of them (case and blanks ignored), whose
// error names the nearest and the fonts found; and a note on standard error,
// once per run for each font and text, of the characters the face that font
// gives has no glyph for.
std::vector<std::string> FontFamilies();
CLI::Validator FontCheck();
void ReportMissingCharacters(const std::string& family, bool bold, bool italic,
                             const std::basic_string<ZELWCHAR>& text);
// Splits a step of `zel run` as a POSIX shell splits words: white space
// separates, single quotes keep everything, double quotes keep everything but
// \" \\ \$ \`, a backslash outside quotes keeps the next character.
std::vector<std::string> ShellWords(const std::string& text);
// UTF-8 as UTF-16 for the wide-character functions; throws UsageError on bad UTF-8.
std::basic_string<ZELWCHAR> Utf8ToWide(const std::string& utf8, const char* what);

// Runs an operation that has a destination argument: into a new bitmap, which
// replaces image when the code is 0.
uint16_t IntoNewBitmap(BitmapRecord*& image, const std::function<uint16_t(BitmapRecord*, BitmapRecord**)>& op);

// Parses the words of one step (the command's arguments, without its name)
// against the command's description and returns its action. Throws UsageError.
Action ParseStep(const Command& command, const std::vector<std::string>& words);

// ---- Image files (image_io.cpp, metadata.cpp) ----

// The pixel density of a file: JFIF's units (none: an aspect ratio only, per
// inch, per centimetre) and PNG's (per metre), each kept as it came.
struct Density {
    enum Unit { Absent, Aspect, PerInch, PerCentimetre, PerMetre } unit = Absent;
    uint32_t x = 0, y = 0;
};

// Metadata carried from a file to the files written from it.
struct Metadata {
    std::vector<uint8_t> exif;  // TIFF structure with the "Exif\0\0" signature before it
    std::vector<uint8_t> xmp;   // the XMP packet (without the JPEG namespace signature)
    std::vector<uint8_t> icc;   // the ICC profile
    std::vector<uint8_t> iptc;  // the Photoshop resource block of JPEG's APP13 (IPTC), JPEG to JPEG only
    std::vector<std::string> comments;  // JPEG COM markers, PNG "Comment" texts
    // Kept by --strip too: they tell how to show and encode the pixels.
    Density density;
    int quality = 0;  // a JPEG source's quality as its tables tell it (1 .. 100), 0 otherwise
    bool Empty() const { return exif.empty() && xmp.empty() && icc.empty() && iptc.empty() && comments.empty(); }
    // What --strip keeps: the density and the quality.
    Metadata Stripped() const {
        Metadata m;
        m.density = density;
        m.quality = quality;
        return m;
    }
};
int ExifOrientation(const Metadata& meta);  // 1 .. 8, 0 when absent
void SetExifOrientation(Metadata* meta, int orientation);

enum class FileFormat { Unknown, Png, Jpeg, Bmp, Gif, Tiff, Webp };
const char* FormatName(FileFormat f);       // "PNG", ...; "unknown"
const char* FormatExtension(FileFormat f);  // ".png", ...; "" for Unknown
// A format by its name or extension ("png", ".jpg", "JPEG"); Unknown when none.
FileFormat FormatByName(const std::string& name);
// A format by the base library's number (LoadInfo::FileFormat, ZELBASE_FORMAT_...).
FileFormat FormatOfBase(int32_t base);

struct LoadedImage {
    BitmapRecord* bitmap = nullptr;
    Metadata meta;
    FileFormat format = FileFormat::Unknown;
    std::string name;
    LoadedImage() = default;
    LoadedImage(const LoadedImage&) = delete;
    LoadedImage& operator=(const LoadedImage&) = delete;
    ~LoadedImage() { zelFreeBitmap(bitmap); }
};

// The bytes of a file or of standard input ("-"), read up to kMaxInputBytes.
// Directories, devices and missing files throw FileError naming the file.
constexpr uint64_t kMaxInputBytes = 1ull << 30;
std::vector<uint8_t> ReadInputFile(const std::string& path);
// Writes bytes to a file as the base library writes its files
// (zel::files::SaveFileSafely: a temporary file beside the target, a link's
// final target replaced, a target that is not a regular file written
// directly), or to standard output for "-". Throws FileError, also for a
// target CheckReplaceable refuses.
void WriteOutputFile(const std::string& path, const std::vector<uint8_t>& bytes);
// Throws FileError for an existing file the tool will not replace: a
// read-only one (no write permission for the caller, or for anyone), and one
// with more than one hard link (replacing it would part the links).
void CheckReplaceable(const std::string& path);

// Loads an image file (or "-") with its metadata; throws FileError.
void LoadImage(const std::string& path, LoadedImage* image);
// What a file's header tells: its size and what it stores per pixel.
struct ImageHeader {
    int32_t width = 0, height = 0;
    int32_t components = 0, bits = 0;
};
// The format, header and metadata of a file without decoding its pixels
// (JPEG and PNG: image->bitmap stays null); other formats are loaded whole.
// Throws FileError.
void LoadImageHeader(const std::string& path, LoadedImage* image, ImageHeader* header);
// Converts image for an operation's needs (16 to 8 bits, 1-bit to grey,
// palette to RGB or RGBA, grey to RGB: see Needs), telling so on standard
// error once per kind; nothing with --keep-type.
uint16_t PrepareInput(BitmapRecord*& image, Needs needs);
// Turns the pixels upright by the EXIF orientation and resets it to 1; the
// EXIF thumbnail is turned too.
uint16_t AutoOrient(BitmapRecord*& image, Metadata* meta);
// Writes image as the format OutputFormat gives, with meta unless --strip.
// Throws FileError.
void SaveImage(const std::string& path, const BitmapRecord* image, const Metadata& meta,
               FileFormat fallback = FileFormat::Unknown);
// The file's bytes of image in format, with kept's metadata; shown names the file in errors.
std::vector<uint8_t> EncodeImage(const BitmapRecord* image, FileFormat format, const Metadata& kept,
                                 const std::string& shown);
// The format of an output: --format when given (a name whose extension says
// another format is refused), else the name's extension; for "-" without
// --format, fallback (the input's format) or PNG. Throws UsageError.
FileFormat OutputFormat(const std::string& path, FileFormat fallback);
// The rule for 32-bit pixels that came from a DIB (the clipboard, a capture)
// before they are written to a file: a fourth byte that is zero in every
// pixel is no alpha (a BI_RGB DIB leaves it unused) and becomes 255, opaque;
// any other fourth byte is the pixel's alpha and stays.
void OpaqueWhenAlphaIsEmpty(BitmapRecord* image);
// A new bitmap of src turned by an EXIF orientation (1 .. 8) so that it stands
// upright; inverse: the other way (upright to stored).
BitmapRecord* Orient(const BitmapRecord* src, int orientation, bool inverse);

// Metadata through the codecs (metadata.cpp), and the header's numbers when
// header is given; false when the header cannot be read.
bool ReadJpegMetadata(const std::vector<uint8_t>& file, Metadata* meta, ImageHeader* header = nullptr);
bool ReadPngMetadata(const std::vector<uint8_t>& file, Metadata* meta, ImageHeader* header = nullptr);
// The quality (1 .. 100) whose scaled standard luminance table is nearest to
// this one (64 values in natural order), as libjpeg's quality scaling makes
// them; 0 for no table.
int EstimateJpegQuality(const uint16_t* luminance);
// The encoder's JPEG file with meta's markers put in after its start (JFIF
// density, EXIF, XMP, ICC, IPTC, comments); its coded data are not touched.
bool JpegWithMetadata(const std::vector<uint8_t>& jpeg, const Metadata& meta, std::vector<uint8_t>* out);
// The encoder's PNG file with meta's chunks put in after its header (iCCP,
// pHYs, eXIf, XMP and comment texts); its image data are not touched.
bool PngWithMetadata(const std::vector<uint8_t>& png, const Metadata& meta, std::vector<uint8_t>* out);
// The PNG file's rows encoded again at a zlib compression level (0 .. 9).
bool PngWithCompression(const std::vector<uint8_t>& png, int compression, std::vector<uint8_t>* out);

// The image being worked on by this thread (its name, format and metadata),
// for the commands that report on it.
const LoadedImage* CurrentInput();
void SetCurrentInput(const LoadedImage* image);

// An action's result when it has reported its failure itself: exit 1.
constexpr uint16_t kFailureReported = 0xFFFE;

// Runs work on every file, jobs at a time, with a progress bar on a terminal
// (plain lines otherwise); a file whose work throws is reported and the others
// go on. Returns the exit code: 0, or for one file its failure's code, else 1.
int RunOverFiles(const std::string& what, const std::vector<std::string>& files, int jobs,
                 const std::function<std::string(const std::string& file)>& work);
// The number of jobs -j asks for: 0 means the cores.
int JobCount(int asked);
// Makes every later library call use this many threads (before the first one).
void SetLibraryThreads(int threads);
// DIR joined with the last part of path.
std::string IntoDirectory(const std::string& dir, const std::string& path);
// Where batch --out DIR writes the result of path: IntoDirectory, with the
// extension of --format when it is given.
std::string BatchOutput(const std::string& dir, const std::string& path);
// Makes DIR and refuses (UsageError) outputs that clash with each other or
// that are their own input files.
void CheckBatchOutputs(const std::string& dir, const std::vector<std::string>& files);

// Whether a standard stream is a terminal.
bool IsTerminal(FILE* stream);

// Tells TEXT on standard error as "zel: note: TEXT", once per run however many
// files or threads say it.
void Note(const std::string& text);

// The width of the terminal on standard error (COLUMNS, else 80, when unknown).
int TerminalColumns();
// "[####......] 12/100 files, 3.4 files/s, about 26 s left", shortened to
// fit columns - 1 characters.
std::string ProgressLine(size_t done, size_t total, double seconds, int columns);

}  // namespace zelcli

#define ZEL_CLI_CONCAT2(a, b) a##b
#define ZEL_CLI_CONCAT(a, b) ZEL_CLI_CONCAT2(a, b)
#define ZEL_COMMAND(...) \
    static const ::zelcli::CommandRegistration ZEL_CLI_CONCAT(zel_command_, __LINE__)(__VA_ARGS__)
