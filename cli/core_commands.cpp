// SPDX-License-Identifier: MIT
// Commands of the core: negative, and information about an image file.
#include <cstdio>
#include <string>

#include "commands.h"
#include "common/pixel_types.h"

namespace zelcli {
namespace {

// Registers the command that inverts an image and, further down, the one that reports on a file.
// The first only wraps a library call; the second loads either the header or the whole image,
// gathers its facts once, and then prints them as one JSON object or as text lines. Whether a
// bitmap is present decides if the pixel facts are printed. With EightBits, 16-bit samples are
// narrowed before zelNegative runs, while palette images keep their indices.
ZEL_COMMAND(PlainCommand("negative", "invert every pixel", Needs::EightBits, zelNegative));

// Gives a real string for an unlisted type too, since the result goes straight to printf's %s.
const char* PixelTypeName(uint16_t type) {
    const zel::PixelTypeInfo* info = zel::FindPixelType(type);
    return info != nullptr ? info->name : "unknown";
}

std::string JsonString(const std::string& s) {
    std::string out = "\"";
    // The unsigned type matters: with a signed char, bytes from 0x80 up would be negative and fall
    // into the control character branch.
    for (unsigned char c : s) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20) {
            // Six characters and the terminating zero fit.
            char esc[8];
            std::snprintf(esc, sizeof esc, "\\u%04x", c);
            out += esc;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out + "\"";
}

// info reads the header and the metadata only (a large photo is not
// decoded); --decode loads the pixels too for the type, layout and colours.
ZEL_COMMAND(Command{
    "info",
    "print the file format, size, components, EXIF orientation, ICC profile, XMP, density and JPEG quality from "
    "the file's header (--decode: also the pixel type, layout and colour count of the loaded pixels)",
    Io::None, Needs::AsLoaded, [](CLI::App& app) -> Action {
        struct State {
            bool json = false, decode = false;
            std::string input;
        };
        // Shared between the parser, which fills it after this function returns, and the action,
        // which reads it later.
        auto s = std::make_shared<State>();
        app.add_flag("--json", s->json, "one JSON object, for scripts");
        app.add_flag("--decode", s->decode, "load the pixels too: pixel type, layout and the colours used");
        app.add_option("INPUT", s->input, "image file to read (- for standard input)")->required();
        return [s](BitmapRecord*&) -> uint16_t {
            LoadedImage in;
            ImageHeader header;
            // LoadImageHeader leaves the bitmap null for JPEG and PNG but loads other formats
            // whole, so the pixel facts appear for those even without --decode.
            if (s->decode) LoadImage(s->input, &in);
            else LoadImageHeader(s->input, &in, &header);
            BitmapRecord* image = in.bitmap;
            // LoadImage fills no ImageHeader, so the numbers come from the bitmap. A binary image
            // is reported as 1 bit whatever its BitsPerComponent says.
            if (s->decode) {
                header.width = image->Width;
                header.height = image->Height;
                header.components = image->ComponentsPerPixel;
                header.bits = image->PixelType == PX_BINARY ? 1 : image->BitsPerComponent;
            }
            const int orientation = ExifOrientation(in.meta);
            const size_t icc = in.meta.icc.size();
            const bool xmp = !in.meta.xmp.empty();
            const Density& d = in.meta.density;
            // Indexed by Density::Unit, so the order must match that enum: PerInch is 2 and gives
            // "per inch".
            const char* const units[] = {"", "aspect", "per inch", "per centimetre", "per metre"};
            // The count 0xFFFFFFFF means that counting failed. The 0 used without a bitmap is
            // never printed, because both outputs test image first.
            const uint32_t used = image != nullptr ? zelGetNumberOfColorsUsed(image) : 0;
            const bool counted = used != 0xFFFFFFFFu;
            if (s->json) {
                // The object is left open here, for the pixel members and the closing brace below.
                // Header facts that are absent keep their key: orientation, quality and density
                // become null, the ICC size 0 and xmp false. The c_str() pointers belong to
                // temporaries that live until this printf call ends, so they must not be moved
                // into variables before it.
                std::printf("{\"file\": %s, \"format\": \"%s\", \"width\": %d, \"height\": %d, \"components\": %d, "
                            "\"bits_per_component\": %d, \"exif_orientation\": %s, \"icc_profile_bytes\": %zu, "
                            "\"xmp\": %s, \"jpeg_quality\": %s, \"density\": %s",
                            JsonString(in.name).c_str(), FormatName(in.format), header.width, header.height,
                            header.components, header.bits,
                            orientation != 0 ? std::to_string(orientation).c_str() : "null", icc,
                            xmp ? "true" : "false",
                            in.meta.quality != 0 ? std::to_string(in.meta.quality).c_str() : "null",
                            d.unit == Density::Absent
                                ? "null"
                                : ("{\"x\": " + std::to_string(d.x) + ", \"y\": " + std::to_string(d.y) +
                                   ", \"unit\": \"" + units[d.unit] + "\"}")
                                      .c_str());
                // These keys are missing, not null, when no pixels were loaded; only colours_used
                // can be null, after a failed count. ColorCount is reported for palette and binary
                // images alone, and other types give 0.
                if (image != nullptr)
                    std::printf(", \"pixel_type\": \"%s\", \"bytes_per_pixel\": %u, \"bytes_per_line\": %d, "
                                "\"origin\": \"%s\", \"palette_entries\": %d, \"colours_used\": %s",
                                PixelTypeName(image->PixelType), image->BytesPerPixel, image->BytesPerLine,
                                (image->Origin & ZEL_ORIGIN_BOTTOM_UP) != 0 ? "bottom-up" : "top-down",
                                image->PixelType == PX_INDEXED || image->PixelType == PX_BINARY ? image->ColorCount : 0,
                                counted ? std::to_string(used).c_str() : "null");
                std::printf("}\n");
                return ZEL_OK;
            }
            std::printf("%s: %s, %d x %d, %d component%s of %d bit%s\n", in.name.c_str(), FormatName(in.format),
                        header.width, header.height, header.components, header.components == 1 ? "" : "s",
                        header.bits, header.bits == 1 ? "" : "s");
            if (image != nullptr) {
                std::printf("  pixels: %s, %u bytes per pixel, %d bytes per line, %s\n", PixelTypeName(image->PixelType),
                            image->BytesPerPixel, image->BytesPerLine,
                            (image->Origin & ZEL_ORIGIN_BOTTOM_UP) != 0 ? "bottom-up" : "top-down");
                // Unlike the JSON output, the text leaves this line out for types without a
                // palette.
                if (image->PixelType == PX_INDEXED || image->PixelType == PX_BINARY)
                    std::printf("  palette entries: %d\n", image->ColorCount);
                if (counted) std::printf("  colours used: %u\n", used);
                else std::printf("  colours used: not counted (out of memory)\n");
            }
            // Orientation and ICC profile say "none" when absent, while XMP, density and quality
            // simply get no line.
            if (orientation != 0) std::printf("  EXIF orientation: %d\n", orientation);
            else std::printf("  EXIF orientation: none\n");
            if (icc != 0) std::printf("  ICC profile: %zu bytes\n", icc);
            else std::printf("  ICC profile: none\n");
            if (xmp) std::printf("  XMP: present\n");
            if (d.unit != Density::Absent) std::printf("  density: %u x %u %s\n", d.x, d.y, units[d.unit]);
            if (in.meta.quality != 0) std::printf("  JPEG quality: about %d\n", in.meta.quality);
            return ZEL_OK;
        };
    }});

}  // namespace
}  // namespace zelcli
