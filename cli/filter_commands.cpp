// Commands of the convolution, preset and smoothing filters.
#include <cstring>
#include <fstream>
#include <sstream>

#include "commands.h"
#include "kernel_file.h"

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
