// SPDX-License-Identifier: MIT
// Fixtures of the JPEG transform tests: small JPEG files made with libjpeg,
// EXIF blocks with a known layout, decoding, file and directory helpers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "zel_types.h"

namespace zeltest {

using Bytes = std::vector<uint8_t>;
using WideString = std::basic_string<ZELWCHAR>;

// A marker written after the frame header's defaults (APPn or COM).
struct Marker {
    int code;  // 0xE0 + n or 0xFE
    Bytes data;
};

// One scan of a progressive scan script: the components (indices; for a DC
// scan of several components), the spectral band Ss..Se and the successive
// approximation bits Ah, Al.
struct ScanRecipe {
    std::vector<int> components;
    int ss = 0, se = 0, ah = 0, al = 0;
};

struct JpegRecipe {
    int width = 16;
    int height = 16;
    int components = 3;        // 1 grey, 3 YCbCr
    int hSampling = 2;         // of the first component: 1x1 is 4:4:4, 2x1 4:2:2, 2x2 4:2:0
    int vSampling = 2;
    bool progressive = false;
    bool arithmetic = false;   // arithmetic coding (smaller than any Huffman coding)
    int quality = 90;
    uint32_t seed = 1;         // selects the picture
    bool flat = false;         // every sample 128 instead (large frames in few bytes, with arithmetic coding)
    std::vector<Marker> markers;  // the JFIF marker is left out when there is any
    std::vector<ScanRecipe> scans;  // a progressive scan script of one's own (progressive must be set)
};

Bytes EncodeJpeg(const JpegRecipe& recipe);

struct Decoded {
    int width = 0;
    int height = 0;
    int components = 0;
    bool progressive = false;
    Bytes pixels;               // rows of width * components bytes
    std::vector<Marker> markers;  // every APPn and COM marker, in file order
};

// False when libjpeg refuses the data.
bool DecodeJpeg(const Bytes& jpeg, Decoded* out);

// True when output carries every APPn and COM marker of source, in order and
// unchanged, and no other, except a JFIF marker that the encoder writes first
// where the source had none.
bool SameMarkers(std::vector<Marker> output, const std::vector<Marker>& source);

// Number of start-of-scan markers (FF DA never occurs inside entropy-coded data).
int CountScans(const Bytes& jpeg);
// True when some Huffman table of the file is one of the four standard tables
// (what a file without optimised coding carries).
bool HasStandardHuffmanTable(const Bytes& jpeg);

// Pixel geometry of the libjpeg transform kinds (0 none .. 7 rotate 270) with
// trimming to whole MCUs of mcuWidth x mcuHeight on the edges that move.
Decoded TransformPixels(const Decoded& source, int kind, int mcuWidth, int mcuHeight);
// Largest absolute difference of two decodings of the same size; -1 when the sizes differ.
int MaxDifference(const Decoded& a, const Decoded& b);
double MeanDifference(const Decoded& a, const Decoded& b);

// An EXIF block (APP1 data, "Exif\0\0" first) with IFD0 and, when a thumbnail
// is given, IFD1; offsets of what the tests look at are reported.
struct ExifRecipe {
    bool bigEndian = false;
    int orientation = -1;        // -1: no orientation tag
    Bytes thumbnail;             // empty: no IFD1
    int thumbOrientation = -1;   // -1: no orientation tag in IFD1
    int extraIfd0Entries = 1;    // other tags before the orientation tag
};
struct ExifLayout {
    size_t orientationValue = 0;       // offset in the APP1 data of IFD0's 16-bit orientation value
    size_t thumbOrientationValue = 0;  // the same for IFD1
    size_t ifd1 = 0;                   // offset in the APP1 data of IFD1
    size_t thumbnailOffset = 0;        // offset in the APP1 data of the thumbnail's first byte
    size_t thumbnailSize = 0;
};
Bytes BuildExif(const ExifRecipe& recipe, ExifLayout* layout = nullptr);
uint16_t Read16(const Bytes& data, size_t at, bool bigEndian);

Bytes ReadFileBytes(const std::string& path);
void WriteFileBytes(const std::string& path, const Bytes& bytes);
bool FileExists(const std::string& path);  // anything of that name, a dangling symbolic link included
std::vector<std::string> ListDirectory(const std::string& path);  // names, sorted

// UTF-8 to UTF-16 for test names (no validation: tests pass valid UTF-8).
WideString Wide(const std::string& utf8);

// A fresh directory, removed with everything in it at the end of the scope.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& path() const { return path_; }
    std::string File(const std::string& name) const { return path_ + "/" + name; }
    // The names in the directory, sorted.
    std::vector<std::string> Entries() const;

private:
    std::string path_;
};

// Crafted files of the decoders' limits. FindMarker: the offset of the first
// marker of one of the codes (walking the segments from the start), or npos.
// WithFrame: the file with another frame size in its start-of-frame header.
// Declaring: a small file that declares a huge frame (the headers of a 16 x 16
// picture with the frame size changed, the scan data cut after `keep`
// bytes). EmptyScans: a progressive file of `bytes` bytes whose scans carry no
// data (each scan still costs a walk over every block of the frame).
size_t FindMarker(const Bytes& jpeg, std::initializer_list<int> codes);
Bytes WithFrame(Bytes jpeg, int width, int height);
Bytes Declaring(int width, int height, int components, size_t keep);
Bytes EmptyScans(int width, int height, size_t bytes);

// The path of Debian's jpegtran, or empty when it is not installed.
std::string JpegtranPath();
// Runs jpegtran with the arguments on input; false when it fails.
bool RunJpegtran(const std::vector<std::string>& args, const std::string& input, const std::string& output);

}  // namespace zeltest
