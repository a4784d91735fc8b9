// SPDX-License-Identifier: MIT
// Commands of the convolution, preset and smoothing filters. They work on
// colours: palette images are filtered as RGB or RGBA (Needs::Colours).
#include <cstring>
#include <sstream>

#include "commands.h"
#include "kernel_file.h"

namespace zelcli {
namespace {

// Registers the filters that compute new pixels from the colours around each one. Most are a
// single line that ties a name, a help text and, where needed, an argument range to a library
// function. Only convolve has logic of its own: its options fill a shared state during parsing,
// and its action later turns the weights into text, the text into a matrix and the matrix into a
// library call. Settings from the command line are laid over those from the text before the matrix
// is built.
constexpr Needs kColours = Needs::Colours;

// The has flags tell a value that was given from the 0 the fields start with, so that --bias 0 can
// still replace a bias written in the kernel file.
struct ConvolveState {
    std::string file, matrix;
    int32_t divisor = 0, bias = 0;
    bool hasDivisor = false, hasBias = false;
};

ZEL_COMMAND(Command{
    "convolve",
    "weighted sum of every n x n window (n = 1 .. 7), divided and offset; the divisor defaults to the sum of the "
    "weights (1 when it is 0)",
    Io::ImageToImage, kColours, [](CLI::App& app) -> Action {
        auto s = std::make_shared<ConvolveState>();
        CLI::Option* file = app.add_option("--kernel", s->file, "kernel file: n x n weights, '#' comments, "
                                                                "optional 'divisor D' and 'bias B'");
        CLI::Option* matrix = app.add_option("--matrix", s->matrix, "the weights inline, row by row: W,W,...");
        // Giving both sources is refused while parsing; giving neither is caught only in the
        // action.
        file->excludes(matrix);
        // A function is used instead of a bound variable because the value and its flag have to be
        // set together.
        app.add_option_function<int32_t>(
               "--divisor", [s](int32_t v) { s->divisor = v, s->hasDivisor = true; }, "divisor (not 0)")
            ->check(IntRange(-32768, 32767));
        app.add_option_function<int32_t>("--bias", [s](int32_t v) { s->bias = v, s->hasBias = true; },
                                         "added after dividing")
            ->check(IntRange(-32768, 32767));
        return [s](BitmapRecord*& image) -> uint16_t {
            MatrixText text;
            // An empty string stands for an option that was not given.
            if (!s->matrix.empty()) {
                text = ParseMatrixText(s->matrix);
            } else if (!s->file.empty()) {
                const std::vector<uint8_t> bytes = ReadInputFile(s->file);
                // The limit is 1048576 bytes, and a file of exactly that size is still accepted.
                // The length is checked once the file has been read.
                if (bytes.size() > (1u << 20)) throw FileError{s->file + ": too large for a kernel file (1 MiB)"};
                text = ParseMatrixText(std::string(bytes.begin(), bytes.end()));
            } else {
                throw UsageError{"convolve: give --kernel FILE or --matrix W,W,..."};
            }
            // This has to happen before BuildMatrix, which works from the final values: a file
            // with "divisor 9" and --divisor 16 on the command line ends up with 16. The comma
            // joins both assignments under the one if.
            if (s->hasDivisor) text.divisor = s->divisor, text.hasDivisor = true;
            if (s->hasBias) text.bias = s->bias, text.hasBias = true;
            const FilterMatrix f = BuildMatrix(text);
            // The lambda takes f by reference, which is fine because the filter runs before this
            // scope ends.
            return IntoNewBitmap(image, [&](BitmapRecord* src, BitmapRecord** d) { return zelConvolve(src, d, &f); });
        };
    }});

// The presets take no argument, so the library function is handed over as it is.
ZEL_COMMAND(PlainCommand("enhance-detail", "sharpen with the 3 x 3 detail kernel", kColours, zelEnhanceDetail));
ZEL_COMMAND(PlainCommand("enhance-focus", "sharpen with the 3 x 3 focus kernel (diagonal neighbours)", kColours,
                         zelEnhanceFocus));
ZEL_COMMAND(PlainCommand("focus-restoration", "sharpen with the 3 x 3 kernel 5 minus the four side neighbours",
                         kColours, zelFocusRestoration));
ZEL_COMMAND(PlainCommand("edge-detect-light", "edges from the four side neighbours, flat areas become 128", kColours,
                         zelEdgeDetectLight));
ZEL_COMMAND(PlainCommand("edge-detect-medium", "edges from all eight neighbours, flat areas become 128", kColours,
                         zelEdgeDetectMedium));
ZEL_COMMAND(PlainCommand("edge-detect-heavy", "edges with the 1 -2 1 kernel, flat areas become 128", kColours,
                         zelEdgeDetectHeavy));
ZEL_COMMAND(PlainCommand("emboss", "128 plus the pixel down-right minus the pixel up-left", kColours, zelEmboss));
ZEL_COMMAND(PlainCommand("emboss-more", "stronger emboss along the diagonal", kColours, zelEmbossMore));

// The two numbers before kColours are the smallest and largest value accepted, here windows of 2
// to 15 pixels.
ZEL_COMMAND(IntCommand("average", "mean of every SIZE x SIZE window", "SIZE", "window size", 2, 15, kColours,
                       zelAverage));
ZEL_COMMAND(IntCommand("soften", "3 x 3 softening, stronger as PERCENT rises", "PERCENT", "strength", 0, 100, kColours,
                       zelSoften));
ZEL_COMMAND(IntCommand("blur", "3 x 3 blur, stronger as PERCENT rises", "PERCENT", "strength", 0, 100, kColours,
                       zelBlur));
ZEL_COMMAND(IntCommand("gaussian-blur", "Gaussian-weighted mean of every SIZE x SIZE window", "SIZE", "window size",
                       2, 25, kColours, zelGaussianBlur));
ZEL_COMMAND(IntCommand("sharpen", "push every pixel away from its neighbours' mean by PERCENT", "PERCENT", "strength",
                       0, 100, kColours, zelSharpen));

}  // namespace
}  // namespace zelcli
