// Commands of the rank and noise filters and the drop shadow.

#include "commands.h"

namespace zelcli {
namespace {

using SizedFilter = uint16_t (*)(BitmapRecord*, BitmapRecord**, int32_t);

uint16_t RunSized(const std::vector<std::string>& args, BitmapRecord*& image, SizedFilter filter) {
    ExpectArgs(args, 1, 1);
    const int32_t size = ParseInt(args[0], "SIZE");
    return IntoNewBitmap(image, [&](BitmapRecord* s, BitmapRecord** d) { return filter(s, d, size); });
}

ZEL_COMMAND({"maximum", "SIZE", "largest value of every SIZE x SIZE window (2..15)", Io::ImageToImage,
             [](const std::vector<std::string>& args, BitmapRecord*& image) { return RunSized(args, image, zelMaximum); }});
ZEL_COMMAND({"minimum", "SIZE", "smallest value of every SIZE x SIZE window (2..15)", Io::ImageToImage,
             [](const std::vector<std::string>& args, BitmapRecord*& image) { return RunSized(args, image, zelMinimum); }});
ZEL_COMMAND({"median-box", "SIZE", "median of every SIZE x SIZE window (2..15)", Io::ImageToImage,
             [](const std::vector<std::string>& args, BitmapRecord*& image) { return RunSized(args, image, zelMedianBox); }});
ZEL_COMMAND({"median-cross", "SIZE", "median of the middle row and column of every SIZE x SIZE window (2..15)",
             Io::ImageToImage,
             [](const std::vector<std::string>& args, BitmapRecord*& image) { return RunSized(args, image, zelMedianCross); }});

ZEL_COMMAND({"reduce-noise", "", "fixed 5 x 5 cross-shaped noise-reducing weighting", Io::ImageToImage,
             [](const std::vector<std::string>& args, BitmapRecord*& image) -> uint16_t {
                 ExpectArgs(args, 0, 0);
                 return IntoNewBitmap(image, zelReduceNoise);
             }});

ZEL_COMMAND({"drop-shadow", "SOFTNESS OFFSET [KEEP-SIZE] [--keep-size]",
             "the image on a larger white canvas with a soft shadow shifted right and down; KEEP-SIZE 1 or "
             "--keep-size shrinks the image so the result keeps its size",
             Io::ImageToImage, [](const std::vector<std::string>& given, BitmapRecord*& image) -> uint16_t {
                 std::vector<std::string> args = given;
                 int32_t keep = TakeFlag(args, "--keep-size") ? 1 : 0;
                 ExpectArgs(args, 2, 3);
                 const int32_t softness = ParseInt(args[0], "SOFTNESS");
                 const int32_t offset = ParseInt(args[1], "OFFSET");
                 if (args.size() == 3) keep = ParseInt(args[2], "KEEP-SIZE") != 0 ? 1 : keep;
                 return IntoNewBitmap(image, [&](BitmapRecord* s, BitmapRecord** d) {
                     return zelDropShadow(s, d, softness, offset, keep);
                 });
             }});

}  // namespace
}  // namespace zelcli
