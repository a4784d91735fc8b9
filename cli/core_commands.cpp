// SPDX-License-Identifier: MIT
// Commands of the core: negative, and information about an image.
#include <cstdio>
#include <string>

#include "commands.h"

namespace zelcli {
namespace {

ZEL_COMMAND(PlainCommand("negative", "invert every pixel", Needs::EightBits, zelNegative));

const char* PixelTypeName(uint16_t type) {
    switch (type) {
        case PX_BINARY: return "PX_BINARY";
        case PX_GREY: return "PX_GREY";
        case PX_INDEXED: return "PX_INDEXED";
        case PX_RGB: return "PX_RGB";
        case PX_RGBA: return "PX_RGBA";
        case PX_BGR: return "PX_BGR";
        case PX_ABGR: return "PX_ABGR";
        case PX_BGRA: return "PX_BGRA";
        case PX_ARGB: return "PX_ARGB";
        default: return "unknown";
    }
}

std::string JsonString(const std::string& s) {
    std::string out = "\"";
    for (unsigned char c : s) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20) {
            char esc[8];
            std::snprintf(esc, sizeof esc, "\\u%04x", c);
            out += esc;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out + "\"";
}

ZEL_COMMAND(Command{
    "info", "print the file format, pixel type, size, layout, colour count, EXIF orientation and ICC profile",
    Io::ImageOnly, Needs::AsLoaded, [](CLI::App& app) -> Action {
        auto json = std::make_shared<bool>(false);
        app.add_flag("--json", *json, "one JSON object, for scripts");
        return [json](BitmapRecord*& image) -> uint16_t {
            const LoadedImage* in = CurrentInput();
            const uint32_t used = zelGetNumberOfColorsUsed(image);
            const bool counted = used != 0xFFFFFFFFu;
            const int orientation = in != nullptr ? ExifOrientation(in->meta) : 0;
            const size_t icc = in != nullptr ? in->meta.icc.size() : 0;
            const bool xmp = in != nullptr && !in->meta.xmp.empty();
            const std::string name = in != nullptr ? in->name : "";
            const char* format = in != nullptr ? FormatName(in->format) : "unknown";
            const bool bottomUp = (image->Origin & ZEL_ORIGIN_BOTTOM_UP) != 0;
            if (*json) {
                std::printf(
                    "{\"file\": %s, \"format\": \"%s\", \"pixel_type\": \"%s\", \"width\": %d, \"height\": %d, "
                    "\"bits_per_component\": %u, \"components\": %u, \"bytes_per_pixel\": %u, \"bytes_per_line\": %d, "
                    "\"origin\": \"%s\", \"palette_entries\": %d, \"colours_used\": %s, \"exif_orientation\": %s, "
                    "\"icc_profile_bytes\": %zu, \"xmp\": %s}\n",
                    JsonString(name).c_str(), format, PixelTypeName(image->PixelType), image->Width, image->Height,
                    image->BitsPerComponent, image->ComponentsPerPixel, image->BytesPerPixel, image->BytesPerLine,
                    bottomUp ? "bottom-up" : "top-down",
                    image->PixelType == PX_INDEXED || image->PixelType == PX_BINARY ? image->ColorCount : 0,
                    counted ? std::to_string(used).c_str() : "null",
                    orientation != 0 ? std::to_string(orientation).c_str() : "null", icc, xmp ? "true" : "false");
                return ZEL_OK;
            }
            std::printf("%s: %s, %s, %d x %d, %u bits per component, %u bytes per pixel, %d bytes per line, %s\n",
                        name.c_str(), format, PixelTypeName(image->PixelType), image->Width, image->Height,
                        image->BitsPerComponent, image->BytesPerPixel, image->BytesPerLine,
                        bottomUp ? "bottom-up" : "top-down");
            if (image->PixelType == PX_INDEXED || image->PixelType == PX_BINARY)
                std::printf("  palette entries: %d\n", image->ColorCount);
            if (counted) std::printf("  colours used: %u\n", used);
            else std::printf("  colours used: not counted (out of memory)\n");
            if (orientation != 0) std::printf("  EXIF orientation: %d\n", orientation);
            else std::printf("  EXIF orientation: none\n");
            if (icc != 0) std::printf("  ICC profile: %zu bytes\n", icc);
            else std::printf("  ICC profile: none\n");
            if (xmp) std::printf("  XMP: present\n");
            return ZEL_OK;
        };
    }});

}  // namespace
}  // namespace zelcli
