// .bmp files through the base library, whose BMP codec reads and writes them
// with the library's own packed-DIB reader and writer (a BMP file is a
// 14-byte BITMAPFILEHEADER followed by a packed DIB).
#include "commands.h"

namespace zelcli {
namespace {

uint16_t LoadBmp(const std::string& path, BitmapRecord** image) {
    return zelLoadBitmap(path.c_str(), image, nullptr, nullptr);
}

uint16_t SaveBmp(const std::string& path, const BitmapRecord* image) {
    return zelSaveBitmap(path.c_str(), image, ZELBASE_FORMAT_BMP, 0);
}

const ImageFormatRegistration kBmp({".bmp", LoadBmp, SaveBmp});

}  // namespace
}  // namespace zelcli
