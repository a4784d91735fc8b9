// SPDX-License-Identifier: MIT
#include "support/jpeg_files.h"

#include <algorithm>
#include <csetjmp>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <stdexcept>

#ifdef _WIN32
#include <process.h>
#else
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <jpeglib.h>

namespace zeltest {

namespace {

// Makes JPEG and EXIF test data, decodes and compares it, and handles the files, temporary
// directories and jpegtran runs that go with it. EncodeJpeg turns a recipe into bytes, DecodeJpeg
// turns bytes back into pixels and markers, and TransformPixels computes the pixels a transform
// should give, for MaxDifference or MeanDifference to judge. Both codec functions leave libjpeg on
// an error through the jump buffer kept here. FindMarker walks the segments for WithFrame,
// Declaring and EmptyScans, which alter files that EncodeJpeg made.
struct JumpingErrors {
    jpeg_error_mgr standard;
    std::jmp_buf jump;
};

// libjpeg does not expect error_exit to return, and its standard handler ends the process. The
// cast from codec->err holds only while the jpeg_error_mgr stays the first member of
// JumpingErrors.
void JumpBack(j_common_ptr codec) { std::longjmp(reinterpret_cast<JumpingErrors*>(codec->err)->jump, 1); }
// Drops warnings and trace messages, so data that libjpeg can repair with a warning still decodes.
void Quiet(j_common_ptr, int) {}

// Depends on its arguments alone, so a recipe gives the same picture on every call.
uint8_t Sample(uint32_t seed, int x, int y, int c) {
    // Smooth, but different along x and y and in every channel, so that a
    // wrong rotation or flip cannot look right.
    const double s = seed * 0.7;
    // The linear terms keep the waves from repeating exactly across the picture. With seed 0 at x
    // = y = c = 0 the sine is 0 and the cosine 1, which gives 165.
    const double v = 120 + 70 * std::sin((x * (c + 1) * 0.21 + s) / 2.3) + 45 * std::cos((y * (c + 2) * 0.17 - s) / 1.9) +
                     1.5 * x - 0.8 * y;
    // Clamped first, because converting a double outside 0..255 to uint8_t is undefined.
    return static_cast<uint8_t>(v < 0 ? 0 : v > 255 ? 255 : v);
}

}  // namespace

// Throws when libjpeg reports an error. The steps follow the order libjpeg asks for: defaults
// first, then the settings that override them, then start, markers, rows and finish.
Bytes EncodeJpeg(const JpegRecipe& recipe) {
    jpeg_compress_struct cinfo;
    JumpingErrors errors;
    cinfo.err = jpeg_std_error(&errors.standard);
    errors.standard.error_exit = JumpBack;
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    // The error handler has to be in place and this return point set before the first libjpeg
    // call, since creating the codec can already fail.
    if (setjmp(errors.jump)) {
        jpeg_destroy_compress(&cinfo);
        std::free(buffer);
        throw std::runtime_error("libjpeg could not encode the test image");
    }
    jpeg_create_compress(&cinfo);
    // With a null buffer libjpeg allocates the output with malloc and replaces it as it grows,
    // hence std::free rather than delete on both ways out.
    jpeg_mem_dest(&cinfo, &buffer, &size);
    cinfo.image_width = recipe.width;
    cinfo.image_height = recipe.height;
    cinfo.input_components = recipe.components;
    cinfo.in_color_space = recipe.components == 1 ? JCS_GRAYSCALE : JCS_RGB;
    // Picks the JPEG colour space from in_color_space, so that must be set before; it also resets
    // quality, sampling and scan settings, so those must come after.
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, recipe.quality, TRUE);
    // Only the first component changes. The two chroma components keep their default factors of
    // 1x1, so 2x2 here halves the chroma in both directions.
    if (recipe.components == 3) {
        cinfo.comp_info[0].h_samp_factor = recipe.hSampling;
        cinfo.comp_info[0].v_samp_factor = recipe.vSampling;
    }
    // Installs libjpeg's own scan script, which a script from the recipe replaces below. Without
    // the progressive flag the recipe's scans are ignored.
    if (recipe.progressive) jpeg_simple_progression(&cinfo);
    std::vector<jpeg_scan_info> script;
    if (recipe.progressive && !recipe.scans.empty()) {
        for (const ScanRecipe& r : recipe.scans) {
            jpeg_scan_info scan{};
            scan.comps_in_scan = static_cast<int>(r.components.size());
            for (size_t i = 0; i < r.components.size(); ++i) scan.component_index[i] = r.components[i];
            scan.Ss = r.ss, scan.Se = r.se, scan.Ah = r.ah, scan.Al = r.al;
            script.push_back(scan);
        }
        // libjpeg keeps this pointer and reads the script while it compresses, so the vector must
        // not grow from here on and has to outlive jpeg_finish_compress.
        cinfo.scan_info = script.data();
        cinfo.num_scans = static_cast<int>(script.size());
    }
    cinfo.arith_code = recipe.arithmetic ? TRUE : FALSE;
    if (!recipe.markers.empty()) cinfo.write_JFIF_header = FALSE;
    // Writes the start of the file but not yet the frame header, which waits for the first row.
    // Extra markers can therefore be written only between this call and jpeg_write_scanlines.
    jpeg_start_compress(&cinfo, TRUE);
    for (const Marker& m : recipe.markers) {
        jpeg_write_marker(&cinfo, m.code, m.data.data(), static_cast<unsigned>(m.data.size()));
    }
    std::vector<uint8_t> row(static_cast<size_t>(recipe.width) * recipe.components);
    // next_scanline is advanced by jpeg_write_scanlines, one row for each round.
    while (cinfo.next_scanline < cinfo.image_height) {
        const int y = static_cast<int>(cinfo.next_scanline);
        for (int x = 0; x < recipe.width; ++x) {
            for (int c = 0; c < recipe.components; ++c) row[x * recipe.components + c] = recipe.flat ? 128 : Sample(recipe.seed, x, y, c);
        }
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&cinfo, rows, 1);
    }
    // Flushes the last bytes and sets buffer and size to their final values, so the copy into out
    // must follow it.
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    Bytes out(buffer, buffer + size);
    std::free(buffer);
    return out;
}

// When the header cannot be read *out stays as it was; an error after that leaves it partly
// filled, so its contents count only when the result is true.
bool DecodeJpeg(const Bytes& jpeg, Decoded* out) {
    jpeg_decompress_struct cinfo;
    JumpingErrors errors;
    cinfo.err = jpeg_std_error(&errors.standard);
    errors.standard.error_exit = JumpBack;
    errors.standard.emit_message = Quiet;
    if (setjmp(errors.jump)) {
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, jpeg.data(), static_cast<unsigned long>(jpeg.size()));
    // libjpeg discards COM and most APPn data unless told to keep it before the header is read.
    // The limit 0xFFFF is above the 65533 bytes a marker can hold, so nothing is cut.
    jpeg_save_markers(&cinfo, JPEG_COM, 0xFFFF);
    for (int n = 0; n < 16; ++n) jpeg_save_markers(&cinfo, JPEG_APP0 + n, 0xFFFF);
    jpeg_read_header(&cinfo, TRUE);
    *out = Decoded();
    out->progressive = cinfo.progressive_mode != 0;
    for (jpeg_saved_marker_ptr m = cinfo.marker_list; m != nullptr; m = m->next) {
        // Copied, because the saved markers belong to cinfo and go away with
        // jpeg_destroy_decompress.
        out->markers.push_back({m->marker, Bytes(m->data, m->data + m->data_length)});
    }
    jpeg_start_decompress(&cinfo);
    out->width = static_cast<int>(cinfo.output_width);
    out->height = static_cast<int>(cinfo.output_height);
    out->components = cinfo.output_components;
    // The output size is known only after jpeg_start_decompress. The first factor is widened to
    // size_t so that the product is not computed in int.
    out->pixels.resize(static_cast<size_t>(out->width) * out->height * out->components);
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW rows[1] = {out->pixels.data() + static_cast<size_t>(cinfo.output_scanline) * out->width * out->components};
        jpeg_read_scanlines(&cinfo, rows, 1);
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    return true;
}

// Takes output by value, since it may remove the first marker before the comparison.
bool SameMarkers(std::vector<Marker> output, const std::vector<Marker>& source) {
    auto jfif = [](const std::vector<Marker>& m) {
        // Five bytes are compared, so the zero that ends the identifier counts too; an APP0 with
        // other contents, such as a JFXX extension, is not taken for JFIF.
        return !m.empty() && m[0].code == 0xE0 && m[0].data.size() >= 5 && std::memcmp(m[0].data.data(), "JFIF", 5) == 0;
    };
    if (jfif(output) && !jfif(source)) output.erase(output.begin());
    if (output.size() != source.size()) return false;
    for (size_t i = 0; i < output.size(); ++i) {
        if (output[i].code != source[i].code || output[i].data != source[i].data) return false;
    }
    return true;
}

int CountScans(const Bytes& jpeg) {
    int scans = 0;
    for (size_t i = 0; i + 1 < jpeg.size(); ++i) {
        if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xDA) ++scans;
    }
    return scans;
}

// Compares only the 16 code counts of each table, not its symbols.
bool HasStandardHuffmanTable(const Bytes& jpeg) {
    // Code counts by length (BITS) of the four tables of the standard's annex K.
    static const uint8_t kStandard[4][16] = {
        {0, 1, 5, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0},
        {0, 3, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0},
        {0, 2, 1, 3, 3, 2, 4, 3, 5, 5, 4, 4, 0, 0, 1, 0x7d},
        {0, 2, 1, 2, 4, 4, 3, 4, 7, 5, 4, 4, 0, 1, 2, 0x77},
    };
    // Starts after the two bytes of SOI and steps from segment to segment. A length field counts
    // its own two bytes but not the marker's, so a segment with length 67 is 69 bytes long.
    for (size_t i = 2; i + 4 <= jpeg.size();) {
        if (jpeg[i] != 0xFF) return false;
        const uint8_t marker = jpeg[i + 1];
        const size_t length = static_cast<size_t>(jpeg[i + 2] << 8 | jpeg[i + 3]);
        if (marker == 0xDA) return false;  // tables come before the first scan here
        if (marker == 0xC4) {
            // One DHT segment may hold several tables: a class and id byte, 16 counts, then as
            // many symbols as the counts add up to. A table with 12 symbols takes 17 + 12 = 29
            // bytes.
            for (size_t t = i + 4; t + 17 <= i + 2 + length;) {
                size_t symbols = 0;
                for (int k = 0; k < 16; ++k) symbols += jpeg[t + 1 + k];
                for (const auto& standard : kStandard) {
                    if (std::memcmp(&jpeg[t + 1], standard, 16) == 0) return true;
                }
                t += 17 + symbols;
            }
        }
        i += 2 + length;
    }
    return false;
}

// Goes over the destination and looks up the source pixel for each position, so every destination
// pixel is written exactly once. The source is trimmed first and then turned.
Decoded TransformPixels(const Decoded& s, int kind, int mcuWidth, int mcuHeight) {
    // A partial MCU cannot move away from the right or bottom edge, so an edge is trimmed only
    // when the transform moves it to the left or top.
    const bool trimRight = kind == 1 || kind == 4 || kind == 6 || kind == 7;
    const bool trimBottom = kind == 2 || kind == 4 || kind == 5 || kind == 6;
    // Rounds down to whole MCUs: a width of 35 with 16-pixel MCUs becomes 32, and a width below
    // one MCU becomes 0.
    const int w = trimRight ? s.width / mcuWidth * mcuWidth : s.width;
    const int h = trimBottom ? s.height / mcuHeight * mcuHeight : s.height;
    // Kinds 3, 4, 5 and 7 swap the axes, so width and height change places.
    const bool transposed = kind >= 3 && kind != 6;
    Decoded d;
    d.components = s.components;
    d.width = transposed ? h : w;
    d.height = transposed ? w : h;
    d.pixels.resize(static_cast<size_t>(d.width) * d.height * d.components);
    for (int y = 0; y < d.height; ++y) {
        for (int x = 0; x < d.width; ++x) {
            int sx = x, sy = y;
            switch (kind) {
                case 1: sx = w - 1 - x; break;
                case 2: sy = h - 1 - y; break;
                case 3: sx = y, sy = x; break;
                case 4: sx = w - 1 - y, sy = h - 1 - x; break;
                // For kind 5 the destination's top left pixel comes from source (0, h - 1), the
                // bottom left: a quarter turn clockwise. The trimmed w and h are used, so trimmed
                // pixels are never read.
                case 5: sx = y, sy = h - 1 - x; break;
                case 6: sx = w - 1 - x, sy = h - 1 - y; break;
                case 7: sx = w - 1 - y, sy = x; break;
                default: break;
            }
            for (int c = 0; c < d.components; ++c) {
                // The source row stride is the untrimmed s.width, even where w is smaller.
                d.pixels[(static_cast<size_t>(y) * d.width + x) * d.components + c] =
                    s.pixels[(static_cast<size_t>(sy) * s.width + sx) * s.components + c];
            }
        }
    }
    return d;
}

int MaxDifference(const Decoded& a, const Decoded& b) {
    if (a.width != b.width || a.height != b.height || a.components != b.components) return -1;
    int worst = 0;
    // The bytes are promoted to int before the subtraction, so a negative difference does not
    // wrap.
    for (size_t i = 0; i < a.pixels.size(); ++i) worst = std::max(worst, std::abs(a.pixels[i] - b.pixels[i]));
    return worst;
}

double MeanDifference(const Decoded& a, const Decoded& b) {
    // The huge result for unequal or empty pictures fails any sensible upper limit, and it keeps
    // the division below from dividing by zero.
    if (a.pixels.size() != b.pixels.size() || a.pixels.empty()) return 1e9;
    double sum = 0;
    for (size_t i = 0; i < a.pixels.size(); ++i) sum += std::abs(a.pixels[i] - b.pixels[i]);
    return sum / a.pixels.size();
}

namespace {

// Writes the low 16 bits of v; higher bits are dropped.
void Put16(Bytes& b, uint32_t v, bool big) {
    if (big) {
        b.push_back(uint8_t(v >> 8)), b.push_back(uint8_t(v));
    } else {
        b.push_back(uint8_t(v)), b.push_back(uint8_t(v >> 8));
    }
}

// Splits v into halves and orders them like the bytes: 0x12345678 becomes 12 34 56 78 in
// big-endian and 78 56 34 12 in little-endian order.
void Put32(Bytes& b, uint32_t v, bool big) {
    if (big) {
        Put16(b, v >> 16, true), Put16(b, v & 0xFFFF, true);
    } else {
        Put16(b, v & 0xFFFF, false), Put16(b, v >> 16, false);
    }
}

// One IFD entry whose value fits in its four bytes.
void Entry(Bytes& b, uint16_t tag, uint16_t type, uint32_t value, bool big) {
    Put16(b, tag, big);
    Put16(b, type, big);
    Put32(b, 1, big);
    // A SHORT (type 3) sits at the start of the four-byte field in either byte order, so
    // big-endian 6 is 00 06 00 00. Writing it with Put32 would put it in the wrong half.
    if (type == 3) {
        Put16(b, value, big);
        Put16(b, 0, big);
    } else {
        Put32(b, value, big);
    }
}

}  // namespace

// Two origins are in use: offsets stored inside the block count from the TIFF header, six bytes
// in, while those in ExifLayout count from the start of the block.
Bytes BuildExif(const ExifRecipe& recipe, ExifLayout* layout) {
    const bool big = recipe.bigEndian;
    ExifLayout l;
    Bytes b = {'E', 'x', 'i', 'f', 0, 0};
    const size_t tiff = b.size();
    b.push_back(big ? 'M' : 'I');
    b.push_back(big ? 'M' : 'I');
    Put16(b, 42, big);
    Put32(b, 8, big);  // IFD0 right after the header
    // IFD0: some other tags (resolution unit, YCbCr positioning...), then the orientation.
    const int n0 = recipe.extraIfd0Entries + (recipe.orientation >= 0 ? 1 : 0);
    Put16(b, static_cast<uint32_t>(n0), big);
    for (int i = 0; i < recipe.extraIfd0Entries; ++i) Entry(b, static_cast<uint16_t>(0x0128 + i), 3, 2, big);
    if (recipe.orientation >= 0) {
        // An entry holds tag (2), type (2), count (4) and value (4), so the value starts 8 bytes
        // in. With one extra entry before it that is 6 + 8 + 2 + 12 + 8 = 36.
        l.orientationValue = b.size() + 8;
        Entry(b, 0x0112, 3, static_cast<uint32_t>(recipe.orientation), big);
    }
    // Remembers where the link to the next IFD is. It is written as 0, meaning none, and patched
    // below once the position of IFD1 is known.
    const size_t next = b.size();
    Put32(b, 0, big);
    if (!recipe.thumbnail.empty()) {
        l.ifd1 = b.size();
        const uint32_t ifd1 = static_cast<uint32_t>(b.size() - tiff);
        b[next + 0] = big ? uint8_t(ifd1 >> 24) : uint8_t(ifd1);
        b[next + 1] = big ? uint8_t(ifd1 >> 16) : uint8_t(ifd1 >> 8);
        b[next + 2] = big ? uint8_t(ifd1 >> 8) : uint8_t(ifd1 >> 16);
        b[next + 3] = big ? uint8_t(ifd1) : uint8_t(ifd1 >> 24);
        const int n1 = 3 + (recipe.thumbOrientation >= 0 ? 1 : 0);
        // Has to match what is written next: the entry count, n1 entries of 12 bytes and the
        // closing link. With IFD1 at 44 and three entries the thumbnail starts at 44 + 2 + 36 + 4
        // = 86, stored as 80.
        const size_t data = b.size() + 2 + 12 * n1 + 4;  // the thumbnail follows IFD1
        Put16(b, static_cast<uint32_t>(n1), big);
        Entry(b, 0x0103, 3, 6, big);  // compression: JPEG
        if (recipe.thumbOrientation >= 0) {
            l.thumbOrientationValue = b.size() + 8;
            Entry(b, 0x0112, 3, static_cast<uint32_t>(recipe.thumbOrientation), big);
        }
        Entry(b, 0x0201, 4, static_cast<uint32_t>(data - tiff), big);
        Entry(b, 0x0202, 4, static_cast<uint32_t>(recipe.thumbnail.size()), big);
        Put32(b, 0, big);
        l.thumbnailOffset = b.size();
        l.thumbnailSize = recipe.thumbnail.size();
        b.insert(b.end(), recipe.thumbnail.begin(), recipe.thumbnail.end());
    }
    if (layout != nullptr) *layout = l;
    return b;
}

// Uses at(), so an offset past the end throws std::out_of_range.
uint16_t Read16(const Bytes& data, size_t at, bool bigEndian) {
    return bigEndian ? static_cast<uint16_t>(data.at(at) << 8 | data.at(at + 1))
                     : static_cast<uint16_t>(data.at(at + 1) << 8 | data.at(at));
}

// Paths are UTF-8: through std::filesystem::u8path, which on Windows becomes
// the UTF-16 name (a narrow name there would be read in the ANSI code page).
Bytes ReadFileBytes(const std::string& path) {
    // A file that cannot be opened gives an empty result, just as an empty file does.
    std::ifstream in(std::filesystem::u8path(path), std::ios::binary);
    return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Replaces whatever the file held before.
void WriteFileBytes(const std::string& path, const Bytes& bytes) {
    std::ofstream out(std::filesystem::u8path(path), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("cannot write " + path);
}

bool FileExists(const std::string& path) {
    std::error_code ec;
    // symlink_status looks at the link itself and does not follow it. Any error, such as a parent
    // directory that may not be searched, gives false.
    return std::filesystem::symlink_status(std::filesystem::u8path(path), ec).type() != std::filesystem::file_type::not_found &&
           !ec;
}

WideString Wide(const std::string& s) {
    WideString out;
    for (size_t i = 0; i < s.size();) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        uint32_t cp = c;
        // The lead byte tells how many continuation bytes follow, and the mask keeps its payload:
        // 5, 4 or 3 bits for 1, 2 or 3 of them.
        size_t extra = c < 0x80 ? 0 : c < 0xE0 ? 1 : c < 0xF0 ? 2 : 3;
        if (extra) cp = c & (0x3F >> extra);
        for (size_t k = 1; k <= extra; ++k) cp = cp << 6 | (static_cast<unsigned char>(s[i + k]) & 0x3F);
        i += extra + 1;
        // Code points beyond 16 bits become a surrogate pair: 0x1F600 less 0x10000 is 0xF600,
        // which gives 0xD83D and 0xDE00.
        if (cp >= 0x10000) {
            cp -= 0x10000;
            out.push_back(static_cast<ZELWCHAR>(0xD800 + (cp >> 10)));
            out.push_back(static_cast<ZELWCHAR>(0xDC00 + (cp & 0x3FF)));
        } else {
            out.push_back(static_cast<ZELWCHAR>(cp));
        }
    }
    return out;
}

#ifdef _WIN32
// Windows has no mkdtemp: the first new name of the process id and a counter
// in the temporary directory.
TempDir::TempDir() {
    const std::filesystem::path base = std::filesystem::temp_directory_path();
    static unsigned counter = 0;
    for (int attempt = 0; attempt < 1000; ++attempt) {
        const std::filesystem::path p =
            base / ("zel-jpeg-test-" + std::to_string(_getpid()) + "-" + std::to_string(counter++));
        std::error_code ec;
        // Returns false without an error when the name already exists, so the loop goes on to the
        // next counter value.
        if (std::filesystem::create_directory(p, ec)) {
            path_ = p.generic_string();
            return;
        }
    }
    throw std::runtime_error("no temporary directory could be made");
}
#else
TempDir::TempDir() {
    const char* base = std::getenv("TMPDIR");
    // An empty TMPDIR counts as unset. mkdtemp overwrites the six X in place with the name it
    // chose, so the pattern has to be a writable string.
    std::string pattern = std::string(base != nullptr && *base ? base : "/tmp") + "/zel-jpeg-test-XXXXXX";
    if (mkdtemp(&pattern[0]) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
}
#endif

// Uses the error_code overloads, so a failed step is passed over instead of throwing out of the
// destructor.
TempDir::~TempDir() {
    std::error_code ec;
    // Undo permission changes a test made, so that everything can be removed.
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ec);
    for (auto it = std::filesystem::recursive_directory_iterator(path_, ec);
         it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
        // The permissions are added while the iterator stands on the directory, before increment
        // tries to open it. Symbolic links are skipped because the change would reach their
        // target, which may lie outside this tree.
        if (it->is_directory(ec) && !it->is_symlink(ec)) {
            std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                         std::filesystem::perm_options::add, ec);
        }
    }
    std::filesystem::remove_all(path_, ec);
}

std::vector<std::string> ListDirectory(const std::string& path) {
    std::vector<std::string> names;
    std::error_code ec;
    // A directory that cannot be opened gives an empty list. Subdirectories are named but not
    // entered.
    for (const auto& e : std::filesystem::directory_iterator(std::filesystem::u8path(path), ec))
        names.push_back(e.path().filename().u8string());
    std::sort(names.begin(), names.end());
    return names;
}

std::vector<std::string> TempDir::Entries() const { return ListDirectory(path_); }

#ifdef _WIN32
// Debian's jpegtran is a Linux program: the side-by-side comparisons run in
// the Linux build only.
std::string JpegtranPath() { return ""; }

bool RunJpegtran(const std::vector<std::string>&, const std::string&, const std::string&) { return false; }
#else
std::string JpegtranPath() {
    for (const char* p : {"/usr/bin/jpegtran", "/usr/local/bin/jpegtran"}) {
        if (access(p, X_OK) == 0) return p;
    }
    return "";
}

// Starts the tool directly with an argument vector, without a shell, so spaces and quotes in paths
// need no escaping.
bool RunJpegtran(const std::vector<std::string>& args, const std::string& input, const std::string& output) {
    const std::string tool = JpegtranPath();
    if (tool.empty()) return false;
    std::vector<std::string> all = {tool};
    all.insert(all.end(), args.begin(), args.end());
    all.push_back("-outfile");
    all.push_back(output);
    all.push_back(input);
    std::vector<char*> argv;
    // The pointers refer to the strings in all, which must not change until execv has run.
    for (auto& a : all) argv.push_back(&a[0]);
    argv.push_back(nullptr);
    const pid_t pid = fork();
    if (pid < 0) return false;
    if (pid == 0) {
        execv(argv[0], argv.data());
        // Reached only when execv fails. _exit skips the exit handlers and stdio buffers copied
        // from the parent, and the nonzero status makes the parent return false.
        _exit(127);
    }
    int status = 0;
    if (waitpid(pid, &status, 0) != pid) return false;
    // A child ended by a signal counts as a failure too.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}
#endif

// The offset of the first marker of one of the codes, or npos.
size_t FindMarker(const Bytes& jpeg, std::initializer_list<int> codes) {
    // Returns the offset of the FF byte of the earliest match in the file, whatever the order of
    // codes. The walk relies on length fields, so it does not go past the first scan's data.
    for (size_t i = 2; i + 3 < jpeg.size();) {
        if (jpeg[i] != 0xFF) return std::string::npos;
        for (int code : codes)
            if (jpeg[i + 1] == code) return i;
        i += 2 + (jpeg[i + 2] << 8 | jpeg[i + 3]);
    }
    return std::string::npos;
}

// The file with another frame size in its start-of-frame header.
Bytes WithFrame(Bytes jpeg, int width, int height) {
    const size_t sof = FindMarker(jpeg, {0xC0, 0xC1, 0xC2});
    if (sof == std::string::npos) throw std::runtime_error("no frame header");
    // After the marker, length and precision (2 + 2 + 1 bytes) come height and then width, high
    // byte first. A height of 40000 is stored as 9C 40.
    jpeg[sof + 5] = static_cast<uint8_t>(height >> 8), jpeg[sof + 6] = static_cast<uint8_t>(height);
    jpeg[sof + 7] = static_cast<uint8_t>(width >> 8), jpeg[sof + 8] = static_cast<uint8_t>(width);
    return jpeg;
}

// A small file that declares a huge frame: the headers of a 16 x 16 picture
// with the frame size changed, the scan data cut after `keep` bytes.
Bytes Declaring(int width, int height, int components, size_t keep) {
    JpegRecipe r;
    r.components = components;
    Bytes jpeg = WithFrame(EncodeJpeg(r), width, height);
    const size_t sos = FindMarker(jpeg, {0xDA});
    // The entropy-coded data starts right after the scan header. For three components its length
    // field is 12, so data is sos + 14.
    const size_t data = sos + 2 + (jpeg[sos + 2] << 8 | jpeg[sos + 3]);
    // The minimum keeps resize from padding with zeros when keep exceeds the data there is.
    jpeg.resize(std::min(jpeg.size(), data + keep));
    jpeg.push_back(0xFF), jpeg.push_back(0xD9);
    return jpeg;
}

// A progressive file of `bytes` bytes whose scans carry no data: the headers
// of a small progressive picture with the frame size changed, then its scan
// headers (with the tables before them) over and over. Each scan costs a walk
// over every block of the frame.
Bytes EmptyScans(int width, int height, size_t bytes) {
    JpegRecipe r;
    r.progressive = true;
    Bytes jpeg = WithFrame(EncodeJpeg(r), width, height);
    const size_t first = FindMarker(jpeg, {0xDA});
    Bytes out(jpeg.begin(), jpeg.begin() + first);
    // Every table and scan header after the first scan's data, without data.
    std::vector<Bytes> headers;
    // Scan data has no length, so it is passed byte by byte. Inside it FF is followed only by 00
    // or a restart code, so these pairs mark real segments.
    for (size_t i = first; i + 3 < jpeg.size();) {
        if (jpeg[i] == 0xFF && (jpeg[i + 1] == 0xDA || jpeg[i + 1] == 0xC4)) {
            const size_t length = 2 + (jpeg[i + 2] << 8 | jpeg[i + 3]);
            headers.emplace_back(jpeg.begin() + i, jpeg.begin() + i + length);
            i += length;
        } else {
            ++i;
        }
    }
    // Repeats the headers in file order, so tables stay ahead of the scan they were written for.
    // Two bytes are reserved for EOI; bytes must exceed the copied start of the file by more than
    // that.
    while (out.size() < bytes - 2)
        for (const Bytes& h : headers)
            if (out.size() + h.size() < bytes - 2) {
                // The comparison is strict: a header that would exactly fill the space is replaced
                // by zeros as well, and the padding ends both loops.
                out.insert(out.end(), h.begin(), h.end());
            } else {
                out.resize(bytes - 2, 0);
                break;
            }
    out.push_back(0xFF), out.push_back(0xD9);
    return out;
}

}  // namespace zeltest
