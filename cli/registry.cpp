#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cctype>
#include <climits>
#include <cstring>

#include "commands.h"

namespace zelcli {

static std::vector<Command>& Registry() {
    static std::vector<Command> commands;
    return commands;
}

void RegisterCommand(Command command) { Registry().push_back(std::move(command)); }

const std::vector<Command>& Commands() {
    auto& commands = Registry();
    std::sort(commands.begin(), commands.end(), [](const Command& a, const Command& b) { return a.name < b.name; });
    return commands;
}

const Command* FindCommand(const std::string& name) {
    for (const auto& c : Registry())
        if (c.name == name) return &c;
    return nullptr;
}

int32_t ParseInt(const std::string& text, const char* what) {
    errno = 0;
    char* end = nullptr;
    const long long v = std::strtoll(text.c_str(), &end, 10);
    if (text.empty() || *end != '\0' || errno != 0 || v < INT32_MIN || v > INT32_MAX)
        throw UsageError{std::string(what) + ": not an integer: '" + text + "'"};
    return static_cast<int32_t>(v);
}

double ParseDouble(const std::string& text, const char* what) {
    errno = 0;
    char* end = nullptr;
    const double v = std::strtod(text.c_str(), &end);
    if (text.empty() || *end != '\0' || errno != 0) throw UsageError{std::string(what) + ": not a number: '" + text + "'"};
    return v;
}

ColorRecord ParseColor(const std::string& text) {
    ColorRecord c{0, 0, 0, 255};
    uint16_t* fields[4] = {&c.Red, &c.Green, &c.Blue, &c.Alpha};
    const UsageError bad{"colour: expected R,G,B[,A] or #rrggbb[aa]: '" + text + "'"};
    if (!text.empty() && text[0] == '#') {
        const std::string hex = text.substr(1);
        if (hex.size() != 6 && hex.size() != 8) throw bad;
        for (size_t i = 0; i < hex.size(); i += 2) {
            char* end = nullptr;
            const std::string pair = hex.substr(i, 2);
            const long v = std::strtol(pair.c_str(), &end, 16);
            if (*end != '\0' || !std::isxdigit(static_cast<unsigned char>(pair[0]))) throw bad;
            *fields[i / 2] = static_cast<uint16_t>(v);
        }
        return c;
    }
    size_t start = 0, n = 0;
    while (true) {
        const size_t comma = text.find(',', start);
        const std::string part = text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        if (n == 4) throw bad;
        const int32_t v = ParseInt(part, "colour component");
        if (v < 0 || v > 65535) throw bad;
        *fields[n++] = static_cast<uint16_t>(v);
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    if (n < 3) throw bad;
    return c;
}

bool TakeOption(std::vector<std::string>& args, const std::string& name, std::string* value) {
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] != name) continue;
        if (i + 1 >= args.size()) throw UsageError{name + " needs a value"};
        *value = args[i + 1];
        args.erase(args.begin() + static_cast<long>(i), args.begin() + static_cast<long>(i) + 2);
        return true;
    }
    return false;
}

bool TakeFlag(std::vector<std::string>& args, const std::string& name) {
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] != name) continue;
        args.erase(args.begin() + static_cast<long>(i));
        return true;
    }
    return false;
}

void ExpectArgs(const std::vector<std::string>& args, size_t min, size_t max) {
    if (args.size() < min || args.size() > max) throw UsageError{"wrong number of arguments"};
}

uint16_t IntoNewBitmap(BitmapRecord*& image, const std::function<uint16_t(BitmapRecord*, BitmapRecord**)>& op) {
    BitmapRecord* result = nullptr;
    const uint16_t code = op(image, &result);
    if (code == ZEL_OK && result != nullptr && result != image) {
        zelFreeBitmap(image);
        image = result;
    }
    return code;
}

const char* ResultMeaning(uint16_t code) {
    switch (code) {
        case ZEL_OK: return "success";
        case ZEL_ERR_WORK_BITMAP: return "a working bitmap could not be allocated";
        case ZEL_ERR_MEMORY: return "memory could not be obtained";
        case ZEL_ERR_PARAMETER: return "a parameter is out of range";
        case ZEL_ERR_PIXEL_TYPE: return "the operation does not support this pixel type";
        case ZEL_ERR_UNUSABLE: return "the bitmap or an argument cannot be used";
        case ZEL_ERR_SYSTEM: return "a system step failed";
        case ZELBASE_ERR_FILE_OPEN: return "the file cannot be opened";
        case ZELBASE_ERR_FILE_FORMAT: return "not a PNG, JPEG or BMP file";
        case ZELBASE_ERR_FILE_DATA: return "the file is damaged";
        case ZELBASE_ERR_CONVERSION: return "the pixel type cannot be produced";
        default: return "unknown result code";
    }
}

}  // namespace zelcli
