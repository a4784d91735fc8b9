// SPDX-License-Identifier: MIT
// Image files for the tool: reading with bounds and clear refusals, loading
// and encoding through the base library (PNG, JPEG and BMP), the input
// conversions the operations need, EXIF orientation, and writing through one
// place (WriteOutputFile, over the base library's SaveFileSafely) that
// replaces a file only when the new one is whole.
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <set>

#include "commands.h"
#include "common/file_save.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <windows.h>
#else
#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <unistd.h>
#endif

namespace zelcli {

bool IsTerminal(FILE* stream) {
#ifdef _WIN32
    return _isatty(_fileno(stream)) != 0;
#else
    return isatty(fileno(stream)) != 0;
#endif
}

namespace {

// The formats the tool reads and writes: its name, its extensions (the first one is
// given to new names) and the base library's number.
struct FormatEntry {
    FileFormat format;
    const char* name;
    const char* extensions[3];
    int32_t base;
};
const FormatEntry kFormats[] = {
    {FileFormat::Png, "PNG", {".png"}, ZELBASE_FORMAT_PNG},
    {FileFormat::Jpeg, "JPEG", {".jpg", ".jpeg", ".jpe"}, ZELBASE_FORMAT_JPEG},
    {FileFormat::Bmp, "BMP", {".bmp", ".dib"}, ZELBASE_FORMAT_BMP},
    {FileFormat::Gif, "GIF", {".gif"}, ZELBASE_FORMAT_GIF},
    {FileFormat::Tiff, "TIFF", {".tif", ".tiff"}, ZELBASE_FORMAT_TIFF},
    {FileFormat::Webp, "WebP", {".webp"}, ZELBASE_FORMAT_WEBP},
};

const FormatEntry* EntryOf(FileFormat f) {
    for (const FormatEntry& e : kFormats)
        if (e.format == f) return &e;
    return nullptr;
}

std::string Lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
    return s;
}

}  // namespace

const char* FormatName(FileFormat f) {
    const FormatEntry* e = EntryOf(f);
    return e != nullptr ? e->name : "unknown";
}

const char* FormatExtension(FileFormat f) {
    const FormatEntry* e = EntryOf(f);
    return e != nullptr ? e->extensions[0] : "";
}

FileFormat FormatByName(const std::string& name) {
    std::string n = Lower(name);
    if (!n.empty() && n[0] != '.') n = "." + n;
    for (const FormatEntry& e : kFormats)
        for (const char* x : e.extensions)
            if (x != nullptr && n == x) return e.format;
    return FileFormat::Unknown;
}

FileFormat FormatOfBase(int32_t base) {
    for (const FormatEntry& e : kFormats)
        if (e.base == base) return e.format;
    return FileFormat::Unknown;
}

namespace {

#ifdef _WIN32
std::wstring WidePath(const std::string& path) {
    const std::basic_string<ZELWCHAR> w = Utf8ToWide(path, "the file name");
    return std::wstring(w.begin(), w.end());
}
using StatRecord = struct _stat64;
int StatPath(const std::string& path, StatRecord* st) { return _wstat64(WidePath(path).c_str(), st); }
FILE* OpenFile(const std::string& path, const char* mode) {
    return _wfopen(WidePath(path).c_str(), std::wstring(mode, mode + std::strlen(mode)).c_str());
}
#define ZEL_S_ISDIR(m) (((m)&_S_IFMT) == _S_IFDIR)
#define ZEL_S_ISREG(m) (((m)&_S_IFMT) == _S_IFREG)
#else
using StatRecord = struct stat;
int StatPath(const std::string& path, StatRecord* st) { return stat(path.c_str(), st); }
FILE* OpenFile(const std::string& path, const char* mode) { return std::fopen(path.c_str(), mode); }
#define ZEL_S_ISDIR(m) S_ISDIR(m)
#define ZEL_S_ISREG(m) S_ISREG(m)
#endif

std::string SystemReason(int error) {
    if (error == ENOENT) return "no such file";
    if (error == EACCES) return "permission denied";
    return std::strerror(error);
}

// The name given for standard input and output in messages.
std::string Shown(const std::string& path) { return path == "-" ? "standard input" : path; }

// PNG and JPEG by their first bytes: the formats whose headers and metadata
// the tool reads itself (the base library recognises every format it loads).
FileFormat Signature(const std::vector<uint8_t>& b) {
    if (b.size() >= 8 && std::memcmp(b.data(), "\x89PNG\r\n\x1a\n", 8) == 0) return FileFormat::Png;
    if (b.size() >= 3 && b[0] == 0xFF && b[1] == 0xD8 && b[2] == 0xFF) return FileFormat::Jpeg;
    return FileFormat::Unknown;
}

std::string Extension(const std::string& path) {
    const size_t dot = path.find_last_of('.');
    const size_t slash = path.find_last_of("/\\");
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return "";
    return Lower(path.substr(dot));
}

}  // namespace

void Note(const std::string& text) {
    static std::mutex lock;
    static std::set<std::string> said;
    std::lock_guard<std::mutex> hold(lock);
    if (said.insert(text).second) std::fprintf(stderr, "zel: note: %s\n", text.c_str());
}

std::vector<uint8_t> ReadInputFile(const std::string& path) {
    FILE* f = stdin;
    const bool standardInput = path == "-";
    if (!standardInput) {
        StatRecord st;
        if (StatPath(path, &st) != 0) throw FileError{path + ": " + SystemReason(errno)};
        if (ZEL_S_ISDIR(st.st_mode)) throw FileError{path + ": is a directory, not a file"};
#ifndef _WIN32
        // Pipes are read like standard input, up to the bound; devices are refused.
        if (!ZEL_S_ISREG(st.st_mode) && !S_ISFIFO(st.st_mode))
            throw FileError{path + ": is a device or special file, not a regular file"};
#else
        if (!ZEL_S_ISREG(st.st_mode)) throw FileError{path + ": is a device or special file, not a regular file"};
#endif
        if (ZEL_S_ISREG(st.st_mode) && static_cast<uint64_t>(st.st_size) > kMaxInputBytes)
            throw FileError{path + ": larger than the tool's 1 GiB input bound"};
        f = OpenFile(path, "rb");
        if (f == nullptr) throw FileError{path + ": " + SystemReason(errno)};
    } else {
#ifdef _WIN32
        _setmode(_fileno(stdin), _O_BINARY);
#endif
    }
    std::vector<uint8_t> bytes;
    std::vector<uint8_t> chunk(1 << 16);
    bool tooLarge = false, failed = false;
    while (true) {
        const size_t n = std::fread(chunk.data(), 1, chunk.size(), f);
        if (n > 0) {
            if (bytes.size() + n > kMaxInputBytes) {
                tooLarge = true;
                break;
            }
            bytes.insert(bytes.end(), chunk.begin(), chunk.begin() + static_cast<long>(n));
        }
        if (n < chunk.size()) {
            failed = std::ferror(f) != 0;
            break;
        }
    }
    const int error = errno;
    if (!standardInput) std::fclose(f);
    if (tooLarge) throw FileError{Shown(path) + ": larger than the tool's 1 GiB input bound"};
    if (failed) throw FileError{Shown(path) + ": read error: " + std::strerror(error)};
    return bytes;
}

void CheckReplaceable(const std::string& path) {
    StatRecord st;
    if (StatPath(path, &st) != 0 || !ZEL_S_ISREG(st.st_mode)) return;
#ifdef _WIN32
    const bool readOnly = (st.st_mode & _S_IWRITE) == 0;
#else
    // No write permission for anyone counts too: root may write anything,
    // but a file its owner made read-only is kept, as editors keep it.
    const bool readOnly = (st.st_mode & 0222) == 0 || access(path.c_str(), W_OK) != 0;
#endif
    if (readOnly) throw FileError{path + ": is read-only: not replaced (make it writable first)"};
#ifndef _WIN32
    // Replacing the file gives this name a new file and leaves the other
    // names with the old one; writing into it in place could leave it half
    // written. The tool does neither.
    if (st.st_nlink > 1)
        throw FileError{path + ": has " + std::to_string(st.st_nlink) +
                        " hard links: not replaced, which would part them (write to another name)"};
#endif
}

void WriteOutputFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    if (path == "-") {
#ifdef _WIN32
        _setmode(_fileno(stdout), _O_BINARY);
#endif
        if (std::fwrite(bytes.data(), 1, bytes.size(), stdout) != bytes.size() || std::fflush(stdout) != 0)
            throw FileError{"standard output: write error"};
        return;
    }
    StatRecord st;
    if (StatPath(path, &st) == 0 && ZEL_S_ISDIR(st.st_mode)) throw FileError{path + ": is a directory, not a file"};
    CheckReplaceable(path);
    // The base library's own way of replacing a file: a temporary file beside
    // the target (a link's final target), put in place only when complete.
    errno = 0;
    const uint16_t code = zel::files::SaveFileSafely(
        path.c_str(),
        [&](FILE* f) -> uint16_t {
            return std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size() ? 0 : zel::files::kCannotWrite;
        },
        true);
    const int error = errno;
    if (code == zel::files::kCannotOpen)
        throw FileError{path + ": cannot be created: " + SystemReason(error != 0 ? error : EACCES)};
    if (code != 0)
        throw FileError{path + ": write error" + (error != 0 ? ": " + SystemReason(error) : std::string()) +
                        " (an existing file is as it was)"};
}

namespace {

void DecodeImage(const std::string& path, const std::vector<uint8_t>& bytes, LoadedImage* image) {
    image->name = path;
    // The bytes already read are decoded where they are: files, pipes and
    // standard input alike.
    LoadInfo info;
    const uint16_t code = zelLoadBitmapFromMemory(bytes.data(), bytes.size(), &image->bitmap, nullptr, &info);
    if (code == ZELBASE_ERR_FILE_FORMAT) {
        std::string known;
        for (const FormatEntry& e : kFormats) known += std::string(known.empty() ? "" : ", ") + e.name;
        throw FileError{Shown(path) + ": not an image file the tool reads (" + known + ")"};
    }
    if (code != ZEL_OK) {
        image->bitmap = nullptr;
        throw FileError{Shown(path) + ": " + zelResultText(code) + " (code " + std::to_string(code) + ")"};
    }
    image->format = FormatOfBase(info.FileFormat);
    if (info.Frames > 1)
        Note(Shown(path) + ": the first of its " + std::to_string(info.Frames) + " images is worked on");
    if (image->format == FileFormat::Jpeg) ReadJpegMetadata(bytes, &image->meta);
    if (image->format == FileFormat::Png) ReadPngMetadata(bytes, &image->meta);
}

}  // namespace

void LoadImage(const std::string& path, LoadedImage* image) { DecodeImage(path, ReadInputFile(path), image); }

void LoadImageHeader(const std::string& path, LoadedImage* image, ImageHeader* header) {
    const std::vector<uint8_t> bytes = ReadInputFile(path);
    image->name = path;
    image->format = Signature(bytes);
    bool read = false;
    if (image->format == FileFormat::Jpeg) read = ReadJpegMetadata(bytes, &image->meta, header);
    if (image->format == FileFormat::Png) read = ReadPngMetadata(bytes, &image->meta, header);
    if (image->format == FileFormat::Jpeg || image->format == FileFormat::Png) {
        if (!read) throw FileError{Shown(path) + ": the " + FormatName(image->format) + " header is damaged"};
        return;
    }
    DecodeImage(path, bytes, image);
    header->width = image->bitmap->Width;
    header->height = image->bitmap->Height;
    header->components = image->bitmap->ComponentsPerPixel;
    header->bits = image->bitmap->PixelType == PX_BINARY ? 1 : image->bitmap->BitsPerComponent;
}

namespace {

// An 8-bit copy of a 16-bit bitmap: every sample v becomes round(v * 255 / 65535).
BitmapRecord* EightBitCopy(const BitmapRecord* src) {
    BitmapRecord* dst = zelAllockBitmap(src->PixelType, src->Width, src->Height, src->RowAlignment, nullptr);
    if (dst == nullptr) return nullptr;
    dst->Origin = src->Origin;
    const size_t samples = static_cast<size_t>(src->Width) * src->ComponentsPerPixel;
    if (dst->BytesPerPixel != src->ComponentsPerPixel) {
        zelFreeBitmap(dst);
        return nullptr;
    }
    for (int32_t y = 0; y < src->Height; ++y) {
        const uint8_t* s = src->Data + static_cast<size_t>(y) * src->BytesPerLine;
        uint8_t* d = dst->Data + static_cast<size_t>(y) * dst->BytesPerLine;
        for (size_t i = 0; i < samples; ++i) {
            uint16_t v;
            std::memcpy(&v, s + 2 * i, 2);
            d[i] = static_cast<uint8_t>((v * 255u + 32767u) / 65535u);
        }
    }
    return dst;
}

// RGB or RGBA (when a map entry is transparent) from a palette bitmap.
BitmapRecord* PaletteToColour(const BitmapRecord* src) {
    const bool alpha = src->TransparentColorIndex >= 0;
    BitmapRecord* dst = zelAllockBitmap(alpha ? PX_RGBA : PX_RGB, src->Width, src->Height, src->RowAlignment, nullptr);
    if (dst == nullptr) return nullptr;
    dst->Origin = src->Origin;
    const uint8_t* map = src->ColorMap;
    const int channels = alpha ? 4 : 3;
    for (int32_t y = 0; y < src->Height; ++y) {
        const uint8_t* s = src->Data + static_cast<size_t>(y) * src->BytesPerLine;
        uint8_t* d = dst->Data + static_cast<size_t>(y) * dst->BytesPerLine;
        for (int32_t x = 0; x < src->Width; ++x) {
            const uint8_t i = s[x];
            uint8_t* p = d + static_cast<size_t>(x) * channels;
            p[0] = map[i];
            p[1] = map[256 + i];
            p[2] = map[512 + i];
            if (alpha) p[3] = i == src->TransparentColorIndex ? 0 : 255;
        }
    }
    return dst;
}

void Replace(BitmapRecord*& image, BitmapRecord* with) {
    zelFreeBitmap(image);
    image = with;
}

}  // namespace

namespace {

// Whether a 1-bit image's two colours are greys (no map: black and white).
bool GreyPair(const BitmapRecord* b) {
    const uint8_t* m = b->ColorMap;
    if (m == nullptr) return true;
    for (int i = 0; i < 2; ++i)
        if (m[i] != m[256 + i] || m[i] != m[512 + i]) return false;
    return true;
}

}  // namespace

uint16_t PrepareInput(BitmapRecord*& image, Needs needs) {
    if (Options().keepType || needs == Needs::AsLoaded || image == nullptr) return ZEL_OK;
    if (image->BitsPerComponent > 8) {
        BitmapRecord* copy = EightBitCopy(image);
        if (copy == nullptr) return ZEL_ERR_MEMORY;
        Replace(image, copy);
        Note("16-bit samples reduced to 8 bits for the operation (--keep-type keeps them)");
    }
    if (needs == Needs::EightBits) return ZEL_OK;
    if (image->PixelType == PX_BINARY) {
        // The tone operations and filters refuse 1-bit images and drawing
        // cannot colour them: they get the image's own two colours as grey
        // levels, or as RGB when the pair is coloured.
        const bool grey = GreyPair(image) && needs != Needs::Rgb;
        const uint16_t code = zelChangeColorDepth(image, nullptr, grey ? ZELBASE_DEPTH_GREY : ZELBASE_DEPTH_RGB, nullptr);
        if (code != 0) return code;
        Note(std::string("1-bit image converted to ") + (grey ? "grey" : "RGB") +
             " for the operation (--keep-type keeps it)");
    }
    if (needs == Needs::Tones) return ZEL_OK;
    if (image->PixelType == PX_INDEXED && image->ColorMap != nullptr) {
        BitmapRecord* copy = PaletteToColour(image);
        if (copy == nullptr) return ZEL_ERR_MEMORY;
        Replace(image, copy);
        Note(std::string("palette image converted to ") + (image->PixelType == PX_RGBA ? "RGBA" : "RGB") +
             " so that its colours, not its indices, change (--keep-type keeps the palette)");
    }
    if (needs == Needs::Rgb && image->PixelType == PX_GREY) {
        const uint16_t code = zelChangeColorDepth(image, nullptr, ZELBASE_DEPTH_RGB, nullptr);
        if (code != 0) return code;
        Note("grey image converted to RGB for the colour operation");
    }
    return ZEL_OK;
}

void OpaqueWhenAlphaIsEmpty(BitmapRecord* image) {
    if (image == nullptr || image->BitsPerComponent != 8 || image->BytesPerPixel != 4) return;
    // The alpha byte's place: first for ARGB and ABGR, last otherwise.
    const size_t at = image->PixelType == PX_ARGB || image->PixelType == PX_ABGR ? 0 : 3;
    if (image->PixelType != PX_BGRA && image->PixelType != PX_RGBA && at != 0) return;
    for (int pass = 0; pass < 2; ++pass)
        for (int32_t y = 0; y < image->Height; ++y) {
            uint8_t* p = image->Data + static_cast<size_t>(y) * image->BytesPerLine + at;
            for (int32_t x = 0; x < image->Width; ++x, p += 4) {
                if (pass == 0 && *p != 0) return;  // a real alpha plane: kept
                if (pass == 1) *p = 255;
            }
        }
}

// The base library's turns and flips, by EXIF orientation (the picture as
// stored, to be shown: 6 is turned a quarter clockwise to stand upright).
BitmapRecord* Orient(const BitmapRecord* src, int orientation, bool inverse) {
    if (inverse && (orientation == 6 || orientation == 8)) orientation = 14 - orientation;
    if (orientation < 1 || orientation > 8) return nullptr;
    if (orientation == 1) return zelCloneBitmap(src);
    static const int32_t kTransform[9] = {0, 0, ZELBASE_FLIP_HORIZONTAL, ZELBASE_ROTATE_180, ZELBASE_FLIP_VERTICAL,
                                          ZELBASE_TRANSPOSE, ZELBASE_ROTATE_90, ZELBASE_TRANSVERSE, ZELBASE_ROTATE_270};
    BitmapRecord* dst = nullptr;
    zelTransformBitmap(src, kTransform[orientation], &dst);
    return dst;
}

namespace {

// The EXIF thumbnail turned as the image is: decoded, turned and encoded into
// its old place, so that the EXIF block keeps its layout (no offset moves).
// A larger encoding is made again at lower qualities until it fits; the rest
// of the old place is zero, after the new end-of-image marker where readers
// stop. A thumbnail that cannot be decoded, turned or fitted is left as it is.
void TurnExifThumbnail(Metadata* meta, int orientation) {
    ThumbInfo info;
    if (EXIFThumbGet(meta->exif.data(), static_cast<uint32_t>(meta->exif.size()), &info) == 0) return;
    uint8_t* place = meta->exif.data() + info.Offset;
    BitmapRecord* thumb = nullptr;
    if (zelLoadBitmapFromMemory(place, info.Size, &thumb, nullptr, nullptr) != ZEL_OK) return;
    BitmapRecord* upright = Orient(thumb, orientation, false);
    zelFreeBitmap(thumb);
    if (upright == nullptr) return;
    for (const int quality : {90, 75, 60, 45, 30, 15}) {
        void* bytes = nullptr;
        size_t size = 0;
        if (zelSaveBitmapToMemory(upright, ZELBASE_FORMAT_JPEG, quality, &bytes, &size) != ZEL_OK) break;
        const bool fits = size <= info.Size;
        if (fits) {
            std::memcpy(place, bytes, size);
            std::memset(place + size, 0, info.Size - size);
        }
        zelMemoryFree(bytes);
        if (fits) break;
    }
    zelFreeBitmap(upright);
    if (info.HasOrientation != 0) {
        info.OrientationPtr[0] = info.BigEndian != 0 ? 0 : 1;
        info.OrientationPtr[1] = info.BigEndian != 0 ? 1 : 0;
    }
}

}  // namespace

uint16_t AutoOrient(BitmapRecord*& image, Metadata* meta) {
    const int orientation = ExifOrientation(*meta);
    if (orientation <= 1) return ZEL_OK;
    BitmapRecord* upright = Orient(image, orientation, false);
    if (upright == nullptr) return ZEL_ERR_MEMORY;
    Replace(image, upright);
    SetExifOrientation(meta, 1);
    TurnExifThumbnail(meta, orientation);
    return ZEL_OK;
}

int ExifOrientation(const Metadata& meta) {
    if (meta.exif.empty()) return 0;
    MetadataEntry entry{1, static_cast<uint32_t>(meta.exif.size()), const_cast<uint8_t*>(meta.exif.data()), nullptr};
    int32_t orientation = 0;
    if (EXIFGetOrientation(&entry, &orientation) == 0 || orientation < 1 || orientation > 8) return 0;
    return orientation;
}

void SetExifOrientation(Metadata* meta, int orientation) {
    if (meta->exif.empty()) return;
    MetadataEntry entry{1, static_cast<uint32_t>(meta->exif.size()), meta->exif.data(), nullptr};
    EXIFSetOrientation(&entry, orientation);
}

std::vector<uint8_t> EncodeImage(const BitmapRecord* image, FileFormat format, const Metadata& kept,
                                 const std::string& shown) {
    // JPEG quality: --quality, else the source's when it was a JPEG, else 92.
    int quality = Options().quality;
    if (quality == 0 && format == FileFormat::Jpeg) {
        quality = kept.quality != 0 ? kept.quality : 92;
        if (kept.quality != 0)
            Note("JPEG written at quality " + std::to_string(quality) +
                 ", the source's as its tables tell it (--quality sets another)");
    }
    // One place encodes every format: the base library's encoder, in memory;
    // the metadata step then works on its bytes.
    void* encoded = nullptr;
    size_t size = 0;
    const uint16_t code = zelSaveBitmapToMemory(image, EntryOf(format)->base, quality == 0 ? 92 : quality, &encoded, &size);
    if (code != ZEL_OK)
        throw FileError{shown + ": cannot be written as " + FormatName(format) + ": " + zelResultText(code) +
                        " (code " + std::to_string(code) + ")"};
    std::vector<uint8_t> bytes(static_cast<uint8_t*>(encoded), static_cast<uint8_t*>(encoded) + size);
    zelMemoryFree(encoded);
    // What the format cannot hold is said once, when the file could be
    // encoded, so that a picture never changes unannounced.
    const bool alpha = image->PixelType == PX_RGBA || image->PixelType == PX_BGRA || image->PixelType == PX_ARGB ||
                       image->PixelType == PX_ABGR;
    if (alpha && (format == FileFormat::Jpeg || format == FileFormat::Gif))
        Note(std::string(FormatName(format)) + " has no alpha channel: it is dropped (PNG, TIFF and WebP keep it)");
    if (format == FileFormat::Gif && image->PixelType != PX_INDEXED && image->PixelType != PX_GREY &&
        image->PixelType != PX_BINARY)
        Note("GIF holds 256 colours: the picture is written through a fixed palette of 3-3-2 levels "
             "(PNG, BMP and TIFF keep every colour)");
    if (format == FileFormat::Webp)
        Note("WebP written lossy at quality " + std::to_string(quality == 0 ? 92 : quality) +
             " (--quality sets another; PNG, BMP and TIFF keep every colour)");
    std::vector<uint8_t> with;
    if (format == FileFormat::Png && Options().compression >= 0) {
        if (!PngWithCompression(bytes, Options().compression, &with))
            throw FileError{shown + ": cannot be compressed at level " + std::to_string(Options().compression)};
        bytes.swap(with);
    }
    // The metadata go where the format has a place for them (JPEG and PNG).
    const bool carried = !kept.Empty() || kept.density.unit != Density::Absent;
    if (!kept.Empty() && format != FileFormat::Jpeg && format != FileFormat::Png)
        Note(std::string(FormatName(format)) +
             " files are written without the source's EXIF, XMP, ICC, IPTC data and comments (JPEG and PNG keep them)");
    if (carried && (format == FileFormat::Jpeg || format == FileFormat::Png)) {
        const bool put =
            format == FileFormat::Jpeg ? JpegWithMetadata(bytes, kept, &with) : PngWithMetadata(bytes, kept, &with);
        if (!put) throw FileError{shown + ": the metadata could not be written"};
        bytes.swap(with);
    }
    return bytes;
}

FileFormat OutputFormat(const std::string& path, FileFormat fallback) {
    const FileFormat named = path == "-" ? FileFormat::Unknown : FormatByName(Extension(path));
    const FileFormat asked = FormatByName(Options().format);
    if (asked != FileFormat::Unknown) {
        // --format decides; a name that says another format is a mistake.
        if (named != FileFormat::Unknown && named != asked)
            throw UsageError{path + ": the name says " + FormatName(named) + " but --format says " +
                             FormatName(asked)};
        return asked;
    }
    if (named != FileFormat::Unknown) return named;
    if (path == "-") return fallback != FileFormat::Unknown ? fallback : FileFormat::Png;
    std::string known;
    for (const FormatEntry& e : kFormats) known += std::string(known.empty() ? "" : ", ") + e.extensions[0];
    throw UsageError{path + ": unknown output format (name it " + known + ", or give --format)"};
}

void SaveImage(const std::string& path, const BitmapRecord* image, const Metadata& meta, FileFormat fallback) {
    const FileFormat format = OutputFormat(path, fallback);
    const std::vector<uint8_t> bytes =
        EncodeImage(image, format, Options().strip ? meta.Stripped() : meta, path == "-" ? "standard output" : path);
    WriteOutputFile(path, bytes);
}

}  // namespace zelcli
