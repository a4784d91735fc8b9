// Commands of the core: negative, and information about an image.
#include <cstdio>

#include "commands.h"

namespace zelcli {
namespace {

ZEL_COMMAND({"negative", "", "invert every pixel", Io::ImageToImage,
             [](const std::vector<std::string>& args, BitmapRecord*& image) -> uint16_t {
                 ExpectArgs(args, 0, 0);
                 return IntoNewBitmap(image, zelNegative);
             }});

ZEL_COMMAND({"info", "", "print the pixel type, size and layout of an image", Io::ImageOnly,
             [](const std::vector<std::string>& args, BitmapRecord*& image) -> uint16_t {
                 ExpectArgs(args, 0, 0);
                 std::printf("pixel type %u, %d x %d, %u bits per component, %u bytes per pixel, %d bytes per line, "
                             "origin %s, colour count %d\n",
                             image->PixelType, image->Width, image->Height, image->BitsPerComponent,
                             image->BytesPerPixel, image->BytesPerLine,
                             (image->Origin & ZEL_ORIGIN_BOTTOM_UP) ? "bottom-up" : "top-down", image->ColorCount);
                 return ZEL_OK;
             }});

}  // namespace
}  // namespace zelcli
