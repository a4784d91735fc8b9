// The lossless JPEG transform of a file in place.
#include <cstdint>
#include <string>
#include <vector>

#include "commands.h"

namespace zelcli {
namespace {

// The UTF-8 command-line name as the wide-character name the library takes.
std::basic_string<ZELWCHAR> WideName(const std::string& utf8) {
    std::basic_string<ZELWCHAR> wide;
    for (size_t i = 0; i < utf8.size();) {
        const unsigned char c = static_cast<unsigned char>(utf8[i]);
        uint32_t cp;
        size_t extra;
        if (c < 0x80) {
            cp = c, extra = 0;
        } else if ((c & 0xE0) == 0xC0) {
            cp = c & 0x1F, extra = 1;
        } else if ((c & 0xF0) == 0xE0) {
            cp = c & 0x0F, extra = 2;
        } else if ((c & 0xF8) == 0xF0) {
            cp = c & 0x07, extra = 3;
        } else {
            throw UsageError{"the file name is not valid UTF-8"};
        }
        if (i + extra >= utf8.size()) throw UsageError{"the file name is not valid UTF-8"};
        for (size_t k = 1; k <= extra; ++k) {
            const unsigned char next = static_cast<unsigned char>(utf8[i + k]);
            if ((next & 0xC0) != 0x80) throw UsageError{"the file name is not valid UTF-8"};
            cp = cp << 6 | (next & 0x3F);
        }
        static const uint32_t kSmallest[4] = {0, 0x80, 0x800, 0x10000};
        if (cp < kSmallest[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
            throw UsageError{"the file name is not valid UTF-8"};
        }
        i += extra + 1;
        if (cp >= 0x10000) {
            cp -= 0x10000;
            wide.push_back(static_cast<ZELWCHAR>(0xD800 + (cp >> 10)));
            wide.push_back(static_cast<ZELWCHAR>(0xDC00 + (cp & 0x3FF)));
        } else {
            wide.push_back(static_cast<ZELWCHAR>(cp));
        }
    }
    return wide;
}

// Transform names and their codes; "auto" and "none" are other names of
// "exif" and "rewrite".
struct TransformName {
    const char* name;
    uint16_t code;
};
const TransformName kTransforms[] = {
    {"rotate-90", 1},      {"rotate-180", 2}, {"rotate-270", 3}, {"flip-vertical", 4}, {"flip-horizontal", 5},
    {"exif", 6},           {"auto", 6},       {"rewrite", 0},    {"none", 0},
};

ZEL_COMMAND({"jpeg-transform", "FILE rotate-90|rotate-180|rotate-270|flip-vertical|flip-horizontal|exif|rewrite",
             "rotate or flip a JPEG file in place without loss; exif (or auto) turns it upright by its EXIF "
             "orientation, rewrite (or none) only rewrites it with optimised tables",
             Io::None, [](const std::vector<std::string>& args, BitmapRecord*&) -> uint16_t {
                 ExpectArgs(args, 2, 2);
                 const TransformName* chosen = nullptr;
                 for (const TransformName& t : kTransforms) {
                     if (args[1] == t.name) chosen = &t;
                 }
                 if (chosen == nullptr) throw UsageError{"unknown transform: " + args[1]};
                 const std::basic_string<ZELWCHAR> name = WideName(args[0]);
                 return zelJpegLosslessTransform(name.c_str(), chosen->code);
             }});

}  // namespace
}  // namespace zelcli
