// The zel tool's command registry. Each family of operations registers its
// commands from its own file with a static ZEL_COMMAND registration.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "zel.h"
#include "zelbase.h"

namespace zelcli {

// Thrown for bad command-line arguments; main prints it with the usage.
struct UsageError {
    std::string message;
};

enum class Io {
    ImageToImage,  // zel OP [ARGS] INPUT OUTPUT: the image is changed or replaced
    ImageOnly,     // zel OP [ARGS] INPUT: prints something about the image
    None           // zel OP [ARGS]: works on files or the system itself
};

struct Command {
    std::string name;
    std::string arguments;  // e.g. "PERCENT" or "X0 Y0 X1 Y1 [--width N] [--color C] [--style S]"
    std::string summary;
    Io io = Io::ImageToImage;
    // Runs the operation on image (ImageToImage: may replace it; the old one is
    // then freed by the caller of Run). Returns the operation's result code.
    std::function<uint16_t(const std::vector<std::string>& args, BitmapRecord*& image)> run;
};

void RegisterCommand(Command command);
const std::vector<Command>& Commands();
const Command* FindCommand(const std::string& name);

struct CommandRegistration {
    explicit CommandRegistration(Command command) { RegisterCommand(std::move(command)); }
};

// Argument helpers: all throw UsageError with a message that names the argument.
int32_t ParseInt(const std::string& text, const char* what);
double ParseDouble(const std::string& text, const char* what);
// "255,0,0", "255,0,0,128" or "#ff0000" / "#ff000080".
ColorRecord ParseColor(const std::string& text);
// Options of the form --name VALUE anywhere in args; removes them from args.
bool TakeOption(std::vector<std::string>& args, const std::string& name, std::string* value);
// A flag without a value (--bold) anywhere in args; removes it.
bool TakeFlag(std::vector<std::string>& args, const std::string& name);
void ExpectArgs(const std::vector<std::string>& args, size_t min, size_t max);

// Runs an operation that has a destination argument: into a new bitmap, which
// replaces image when the code is 0.
uint16_t IntoNewBitmap(BitmapRecord*& image, const std::function<uint16_t(BitmapRecord*, BitmapRecord**)>& op);

// Image files: PNG and JPEG through the base library; other formats (BMP)
// registered by their own files.
struct ImageFormat {
    std::string extension;  // lower case, with the dot
    std::function<uint16_t(const std::string& path, BitmapRecord** image)> load;
    std::function<uint16_t(const std::string& path, const BitmapRecord* image)> save;
};
void RegisterImageFormat(ImageFormat format);
struct ImageFormatRegistration {
    explicit ImageFormatRegistration(ImageFormat format) { RegisterImageFormat(std::move(format)); }
};
uint16_t LoadImage(const std::string& path, BitmapRecord** image);
uint16_t SaveImage(const std::string& path, const BitmapRecord* image);

// The meaning of a result code, for messages.
const char* ResultMeaning(uint16_t code);

}  // namespace zelcli

#define ZEL_CLI_CONCAT2(a, b) a##b
#define ZEL_CLI_CONCAT(a, b) ZEL_CLI_CONCAT2(a, b)
#define ZEL_COMMAND(...) \
    static const ::zelcli::CommandRegistration ZEL_CLI_CONCAT(zel_command_, __LINE__)(::zelcli::Command __VA_ARGS__)
