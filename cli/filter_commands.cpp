// Commands of the convolution, preset and smoothing filters.
#include <cstring>
#include <fstream>
#include <sstream>

#include "commands.h"

namespace zelcli {
namespace {

using ParameterFilter = uint16_t (*)(BitmapRecord*, BitmapRecord**, int32_t);
using PlainFilter = uint16_t (*)(BitmapRecord*, BitmapRecord**);

uint16_t RunWithParameter(const std::vector<std::string>& args, BitmapRecord*& image, ParameterFilter filter,
                          const char* what) {
    ExpectArgs(args, 1, 1);
    const int32_t value = ParseInt(args[0], what);
    return IntoNewBitmap(image, [&](BitmapRecord* s, BitmapRecord** d) { return filter(s, d, value); });
}

uint16_t RunPlain(const std::vector<std::string>& args, BitmapRecord*& image, PlainFilter filter) {
    ExpectArgs(args, 0, 0);
    return IntoNewBitmap(image, filter);
}

// A matrix is n x n integers (n = 1 .. 7) separated by commas or white space,
// row by row. In a kernel file, '#' starts a comment, and the words "divisor"
// and "bias", each followed by an integer, may follow the weights.
struct MatrixText {
    std::vector<int32_t> weights;
    bool hasDivisor = false, hasBias = false;
    int32_t divisor = 0, bias = 0;
};

MatrixText ParseMatrixText(const std::string& text) {
    MatrixText m;
    std::string cleaned;
    bool comment = false;
    for (char c : text) {
        if (c == '#') comment = true;
        if (c == '\n') comment = false;
        cleaned += comment || c == ',' || c == ';' ? ' ' : c;
    }
    std::istringstream in(cleaned);
    std::string word;
    while (in >> word) {
        if (word == "divisor" || word == "bias") {
            std::string value;
            if (!(in >> value)) throw UsageError{word + " needs a value"};
            (word == "divisor" ? m.divisor : m.bias) = ParseInt(value, word.c_str());
            (word == "divisor" ? m.hasDivisor : m.hasBias) = true;
        } else {
            m.weights.push_back(ParseInt(word, "matrix weight"));
        }
    }
    return m;
}

int16_t ToInt16(int32_t v, const char* what) {
    if (v < -32768 || v > 32767) throw UsageError{std::string(what) + ": outside -32768 .. 32767"};
    return static_cast<int16_t>(v);
}

// Divisor left unspecified: the sum of the weights, or 1 when they sum to 0
// (edge kernels), so that flat areas keep their level where they can.
FilterMatrix BuildMatrix(const MatrixText& m) {
    const size_t count = m.weights.size();
    int n = 0;
    while (n <= 7 && static_cast<size_t>(n * n) < count) ++n;
    if (count == 0 || n > 7 || static_cast<size_t>(n * n) != count)
        throw UsageError{"the matrix needs 1, 4, 9, 16, 25, 36 or 49 weights (n x n, n = 1 .. 7), got " +
                         std::to_string(count)};
    FilterMatrix f;
    std::memset(&f, 0, sizeof f);
    f.Size = static_cast<int16_t>(n);
    int64_t sum = 0;
    for (size_t i = 0; i < count; ++i) {
        f.Matrix[i] = ToInt16(m.weights[i], "matrix weight");
        sum += m.weights[i];
    }
    if (!m.hasDivisor && (sum < -32768 || sum > 32767))
        throw UsageError{"the weights sum to " + std::to_string(sum) + ", outside -32768 .. 32767: give a divisor"};
    const int32_t divisor = m.hasDivisor ? m.divisor : (sum == 0 ? 1 : static_cast<int32_t>(sum));
    if (divisor == 0) throw UsageError{"divisor: must not be 0"};
    f.Divisor = ToInt16(divisor, "divisor");
    f.Bias = ToInt16(m.bias, "bias");
    return f;
}

ZEL_COMMAND({"convolve", "KERNEL-FILE | --matrix W,W,... [--divisor D] [--bias B]",
             "weighted sum of every n x n window (n = 1 .. 7), divided and offset; the divisor defaults to the sum "
             "of the weights (1 when it is 0)",
             Io::ImageToImage, [](const std::vector<std::string>& given, BitmapRecord*& image) -> uint16_t {
                 std::vector<std::string> args = given;
                 std::string matrix, divisor, bias;
                 const bool inline_ = TakeOption(args, "--matrix", &matrix);
                 const bool hasDivisor = TakeOption(args, "--divisor", &divisor);
                 const bool hasBias = TakeOption(args, "--bias", &bias);
                 MatrixText text;
                 if (inline_) {
                     ExpectArgs(args, 0, 0);
                     text = ParseMatrixText(matrix);
                 } else {
                     ExpectArgs(args, 1, 1);
                     std::ifstream file(args[0]);
                     if (!file) throw UsageError{"cannot read the kernel file '" + args[0] + "'"};
                     std::stringstream content;
                     content << file.rdbuf();
                     text = ParseMatrixText(content.str());
                 }
                 if (hasDivisor) text.divisor = ParseInt(divisor, "--divisor"), text.hasDivisor = true;
                 if (hasBias) text.bias = ParseInt(bias, "--bias"), text.hasBias = true;
                 const FilterMatrix f = BuildMatrix(text);
                 return IntoNewBitmap(image, [&](BitmapRecord* s, BitmapRecord** d) { return zelConvolve(s, d, &f); });
             }});

ZEL_COMMAND({"enhance-detail", "", "sharpen with the 3 x 3 detail kernel", Io::ImageToImage,
             [](const std::vector<std::string>& args, BitmapRecord*& image) { return RunPlain(args, image, zelEnhanceDetail); }});
ZEL_COMMAND({"enhance-focus", "", "sharpen with the 3 x 3 focus kernel (diagonal neighbours)", Io::ImageToImage,
             [](const std::vector<std::string>& args, BitmapRecord*& image) { return RunPlain(args, image, zelEnhanceFocus); }});
ZEL_COMMAND({"focus-restoration", "", "sharpen with the 3 x 3 kernel 5 minus the four side neighbours",
             Io::ImageToImage,
             [](const std::vector<std::string>& args, BitmapRecord*& image) { return RunPlain(args, image, zelFocusRestoration); }});
ZEL_COMMAND({"edge-detect-light", "", "edges from the four side neighbours, flat areas become 128", Io::ImageToImage,
             [](const std::vector<std::string>& args, BitmapRecord*& image) { return RunPlain(args, image, zelEdgeDetectLight); }});
ZEL_COMMAND({"edge-detect-medium", "", "edges from all eight neighbours, flat areas become 128", Io::ImageToImage,
             [](const std::vector<std::string>& args, BitmapRecord*& image) { return RunPlain(args, image, zelEdgeDetectMedium); }});
ZEL_COMMAND({"edge-detect-heavy", "", "edges with the 1 -2 1 kernel, flat areas become 128", Io::ImageToImage,
             [](const std::vector<std::string>& args, BitmapRecord*& image) { return RunPlain(args, image, zelEdgeDetectHeavy); }});
ZEL_COMMAND({"emboss", "", "128 plus the pixel down-right minus the pixel up-left", Io::ImageToImage,
             [](const std::vector<std::string>& args, BitmapRecord*& image) { return RunPlain(args, image, zelEmboss); }});
ZEL_COMMAND({"emboss-more", "", "stronger emboss along the diagonal", Io::ImageToImage,
             [](const std::vector<std::string>& args, BitmapRecord*& image) { return RunPlain(args, image, zelEmbossMore); }});

ZEL_COMMAND({"average", "SIZE", "mean of every SIZE x SIZE window (2..15)", Io::ImageToImage,
             [](const std::vector<std::string>& args, BitmapRecord*& image) {
                 return RunWithParameter(args, image, zelAverage, "SIZE");
             }});
ZEL_COMMAND({"soften", "PERCENT", "3 x 3 softening, stronger as PERCENT (0..100) rises", Io::ImageToImage,
             [](const std::vector<std::string>& args, BitmapRecord*& image) {
                 return RunWithParameter(args, image, zelSoften, "PERCENT");
             }});
ZEL_COMMAND({"blur", "PERCENT", "3 x 3 blur, stronger as PERCENT (0..100) rises", Io::ImageToImage,
             [](const std::vector<std::string>& args, BitmapRecord*& image) {
                 return RunWithParameter(args, image, zelBlur, "PERCENT");
             }});
ZEL_COMMAND({"gaussian-blur", "SIZE", "Gaussian-weighted mean of every SIZE x SIZE window (2..25)", Io::ImageToImage,
             [](const std::vector<std::string>& args, BitmapRecord*& image) {
                 return RunWithParameter(args, image, zelGaussianBlur, "SIZE");
             }});
ZEL_COMMAND({"sharpen", "PERCENT", "push every pixel away from its neighbours' mean by PERCENT (0..100)",
             Io::ImageToImage, [](const std::vector<std::string>& args, BitmapRecord*& image) {
                 return RunWithParameter(args, image, zelSharpen, "PERCENT");
             }});

}  // namespace
}  // namespace zelcli
