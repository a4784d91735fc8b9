#include <algorithm>
#include <cctype>

#include "commands.h"

namespace zelcli {

static std::vector<ImageFormat>& Formats() {
    static std::vector<ImageFormat> formats;
    return formats;
}

void RegisterImageFormat(ImageFormat format) { Formats().push_back(std::move(format)); }

static std::string Extension(const std::string& path) {
    const size_t dot = path.find_last_of('.');
    const size_t slash = path.find_last_of("/\\");
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return "";
    std::string ext = path.substr(dot);
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
    return ext;
}

static const ImageFormat* FormatOf(const std::string& path) {
    const std::string ext = Extension(path);
    for (const auto& f : Formats())
        if (f.extension == ext) return &f;
    return nullptr;
}

uint16_t LoadImage(const std::string& path, BitmapRecord** image) {
    if (const ImageFormat* f = FormatOf(path)) return f->load(path, image);
    return zelLoadBitmap(path.c_str(), image, nullptr, nullptr);
}

uint16_t SaveImage(const std::string& path, const BitmapRecord* image) {
    if (const ImageFormat* f = FormatOf(path)) return f->save(path, image);
    const std::string ext = Extension(path);
    if (ext == ".jpg" || ext == ".jpeg") return zelSaveBitmap(path.c_str(), image, ZELBASE_FORMAT_JPEG, 92);
    if (ext == ".png") return zelSaveBitmap(path.c_str(), image, ZELBASE_FORMAT_PNG, 0);
    throw UsageError{"unknown output format (use .png, .jpg or .bmp): '" + path + "'"};
}

}  // namespace zelcli
