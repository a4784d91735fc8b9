// zel: run the library's operations on image files.
//   zel OPERATION [ARGS...] INPUT OUTPUT
//   zel run INPUT OUTPUT 'OPERATION ARGS' ['OPERATION ARGS' ...]
//   zel OPERATION --help, zel --help
#include <cstdio>
#include <sstream>

#include "commands.h"

namespace zelcli {
namespace {

void PrintUsage(FILE* out) {
    std::fprintf(out,
                 "usage: zel OPERATION [ARGS...] INPUT OUTPUT\n"
                 "       zel run INPUT OUTPUT 'OPERATION ARGS' ['OPERATION ARGS' ...]\n"
                 "       zel OPERATION --help\n"
                 "Images: .png and .jpg through the base library, .bmp as packed DIBs.\n\n"
                 "operations:\n");
    for (const auto& c : Commands())
        std::fprintf(out, "  %-22s %s\n", c.name.c_str(), c.summary.c_str());
}

void PrintCommandHelp(const Command& c) {
    const char* io = c.io == Io::ImageToImage ? " INPUT OUTPUT" : c.io == Io::ImageOnly ? " INPUT" : "";
    std::printf("usage: zel %s%s%s%s\n%s\n", c.name.c_str(), c.arguments.empty() ? "" : " ", c.arguments.c_str(), io,
                c.summary.c_str());
}

std::vector<std::string> SplitWords(const std::string& text) {
    std::istringstream in(text);
    std::vector<std::string> words;
    for (std::string w; in >> w;) words.push_back(w);
    return words;
}

int Fail(const std::string& what, uint16_t code) {
    std::fprintf(stderr, "zel: %s failed with result code %u: %s\n", what.c_str(), code, ResultMeaning(code));
    return 1;
}

const Command& Lookup(const std::string& name) {
    const Command* c = FindCommand(name);
    if (c == nullptr) throw UsageError{"unknown operation '" + name + "' (zel --help lists them)"};
    return *c;
}

// Runs one image-to-image command on image; returns the result code.
uint16_t Apply(const Command& c, std::vector<std::string> args, BitmapRecord*& image) {
    if (c.io != Io::ImageToImage) throw UsageError{"'" + c.name + "' cannot be chained"};
    return c.run(args, image);
}

int Main(std::vector<std::string> args) {
    if (args.empty() || args[0] == "--help" || args[0] == "-h") {
        PrintUsage(args.empty() ? stderr : stdout);
        return args.empty() ? 2 : 0;
    }
    const std::string name = args[0];
    args.erase(args.begin());
    if (name == "run") {
        if (args.size() < 3) throw UsageError{"run needs INPUT OUTPUT and at least one operation"};
        BitmapRecord* image = nullptr;
        uint16_t code = LoadImage(args[0], &image);
        if (code != ZEL_OK) return Fail("loading " + args[0], code);
        for (size_t i = 2; i < args.size(); ++i) {
            std::vector<std::string> words = SplitWords(args[i]);
            if (words.empty()) continue;
            const Command& c = Lookup(words[0]);
            words.erase(words.begin());
            code = Apply(c, words, image);
            if (code != ZEL_OK) {
                zelFreeBitmap(image);
                return Fail(c.name, code);
            }
        }
        code = SaveImage(args[1], image);
        zelFreeBitmap(image);
        return code == ZEL_OK ? 0 : Fail("saving " + args[1], code);
    }
    const Command& c = Lookup(name);
    for (const auto& a : args)
        if (a == "--help" || a == "-h") {
            PrintCommandHelp(c);
            return 0;
        }
    if (c.io == Io::None) {
        BitmapRecord* none = nullptr;
        const uint16_t code = c.run(args, none);
        return code == ZEL_OK ? 0 : Fail(c.name, code);
    }
    const size_t files = c.io == Io::ImageToImage ? 2 : 1;
    if (args.size() < files) throw UsageError{"missing " + std::string(files == 2 ? "INPUT OUTPUT" : "INPUT")};
    const std::string input = args[args.size() - files];
    const std::string output = files == 2 ? args.back() : "";
    args.resize(args.size() - files);
    BitmapRecord* image = nullptr;
    uint16_t code = LoadImage(input, &image);
    if (code != ZEL_OK) return Fail("loading " + input, code);
    code = c.run(args, image);
    if (code == ZEL_OK && files == 2) {
        code = SaveImage(output, image);
        if (code != ZEL_OK) {
            zelFreeBitmap(image);
            return Fail("saving " + output, code);
        }
    }
    zelFreeBitmap(image);
    return code == ZEL_OK ? 0 : Fail(c.name, code);
}

}  // namespace
}  // namespace zelcli

int main(int argc, char** argv) {
    try {
        return zelcli::Main(std::vector<std::string>(argv + 1, argv + argc));
    } catch (const zelcli::UsageError& e) {
        std::fprintf(stderr, "zel: %s\n", e.message.c_str());
        return 2;
    }
}
