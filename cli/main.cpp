// SPDX-License-Identifier: MIT
// zel: run the library's operations on image files.
//   zel OPERATION [ARGS...] INPUT OUTPUT
//   zel run INPUT OUTPUT 'OPERATION ARGS' ['OPERATION ARGS' ...]
//   zel batch OPERATION [ARGS...] (--out DIR | --in-place) FILES...
//   zel help [COMMAND] (zel help COMMAND is zel COMMAND --help), zel --version
// Arguments are parsed by CLI11 from each command's one description; options
// may stand anywhere. No exception leaves main: each kind of failure has its
// exit code (kExitCodesText).
#include <cstdio>
#include <filesystem>
#include <memory>
#include <new>
#include <set>

#include "commands.h"
#include "common/decoder_limits.h"
#include "zel_version.h"

#ifdef _WIN32
#include <windows.h>
#include <shellapi.h>
#endif

namespace zelcli {
namespace {

// A command with its arguments already parsed and bound into the action. The command is not owned:
// it points at an entry of the command table, which must outlive the step.
struct Step {
    const Command* command;
    Action action;
};

const char* const kDescription =
    "zel: run the zel library's image operations on PNG, JPEG, BMP, GIF, TIFF and WebP files\n"
    "(the Windows build: PNG, JPEG and BMP).\n"
    "  zel OPERATION [ARGS...] INPUT OUTPUT\n"
    "  zel run INPUT OUTPUT 'OPERATION ARGS' ['OPERATION ARGS' ...]\n"
    "  zel batch OPERATION [ARGS...] (--out DIR | --in-place) [-j N] FILES...\n"
    "  zel help lists every command with an example; zel help COMMAND tells its arguments.\n"
    "A file name - reads standard input or writes standard output (the format from --format or the content).\n"
    "Palette images are filtered and drawn on as RGB or RGBA (tone operations change their palette), 16-bit images\n"
    "are worked on as 8-bit, 1-bit images as grey where an operation needs it, grey images as RGB for hls and sepia\n"
    "(--keep-type runs the library on the loaded type). EXIF, XMP, ICC and IPTC data, comments and\n"
    "the density are kept (--strip drops all but the density); a JPEG is written at its source's quality.";

// Loads input, runs the steps on it and writes output (when given).
void Process(const std::string& input, const std::string* output, const std::vector<Step>& steps) {
    LoadedImage image;
    LoadImage(input, &image);
    // Clears the current input on the way out, also when a step throws, since the pointer would
    // otherwise outlive the local image. It is declared after image and so is destroyed before it.
    struct Current {
        explicit Current(const LoadedImage* i) { SetCurrentInput(i); }
        ~Current() { SetCurrentInput(nullptr); }
    } current(&image);
    // Builds the exception but does not throw it; the callers do.
    auto failed = [&](const std::string& what, uint16_t code) {
        return OperationError{input + ": " + what + ": " + zelResultText(code) + " (code " + std::to_string(code) + ")"};
    };
    // Done before the first step, so that coordinates and sizes in the steps refer to the upright
    // picture.
    if (Options().autoOrient) {
        const uint16_t code = AutoOrient(image.bitmap, &image.meta);
        if (code != ZEL_OK) throw failed("--auto-orient", code);
    }
    for (const Step& step : steps) {
        // Preparation is repeated for each step because the action before it may have replaced the
        // bitmap or changed its type: it receives the pointer by reference.
        uint16_t code = PrepareInput(image.bitmap, step.command->needs);
        if (code != ZEL_OK) throw failed("converting for " + step.command->name, code);
        code = step.action(image.bitmap);
        // The action has already told the user what went wrong, so only the exit code is passed
        // on.
        if (code == kFailureReported) throw ExitNow{kExitFailed};
        if (code != ZEL_OK) throw failed(step.command->name, code);
    }
    // Saving comes last, so a step that fails leaves the output file untouched. Batch --in-place
    // relies on this, as input and output are then the same name.
    if (output != nullptr) SaveImage(*output, image.bitmap, image.meta, image.format);
}

// Tells the steps of "batch run" from the file names after them. Text that cannot be split, such
// as one with an unclosed quote, counts as a file name here instead of an error. A file named just
// like an image operation is taken for a step.
bool IsStep(const std::string& text) {
    try {
        const std::vector<std::string> words = ShellWords(text);
        if (words.empty()) return false;
        const Command* c = FindCommand(words[0]);
        return c != nullptr && c->io == Io::ImageToImage;
    } catch (const UsageError&) {
        return false;
    }
}

// Unlike IsStep, this throws on bad text, so that "run" can say what is wrong with a step. The
// command's name is removed before ParseStep, which gets the arguments alone.
Step StepOf(const std::string& text) {
    std::vector<std::string> words = ShellWords(text);
    if (words.empty()) throw UsageError{"an empty step"};
    const Command* c = FindCommand(words[0]);
    if (c == nullptr) throw UsageError{UnknownCommand(words[0])};
    words.erase(words.begin());
    return Step{c, ParseStep(*c, words)};
}

const char* const kBatchFooter =
    "zel batch OPERATION [ARGS...] (--out DIR | --in-place) [-j N] FILES...\n"
    "zel batch run 'OPERATION ARGS' ['OPERATION ARGS' ...] (--out DIR | --in-place) [-j N] FILES...\n"
    "Every file gets the operation (or the chain) as 'zel OPERATION ARGS FILE OUT' would; --in-place replaces\n"
    "each file through a temporary file and a rename. Files are worked on in parallel, each with one library\n"
    "thread (--threads changes that). A progress bar shows on a terminal, plain lines otherwise. Per-file errors\n"
    "are reported and the other files go on; a summary ends the run; exit 1 if any file failed.";

// One object is bound to both batch parsers, so --out, --in-place and -j have the same effect
// before the operation's name and after it.
struct BatchOptions {
    std::string out;
    bool inPlace = false;
    int jobs = 0;
};

void AddBatchOptions(CLI::App& app, BatchOptions& o) {
    app.add_option("--out", o.out, "write the results into this directory (made when missing)");
    app.add_flag("--in-place", o.inPlace, "replace each file (through a temporary file and a rename)");
    app.add_option("-j,--jobs", o.jobs, "files worked on at once (default: the cores)")->check(IntRange(1, 1024));
}

// Parses words (in order) on app; help and errors as for the main line.
void ParseWords(CLI::App& app, const std::vector<std::string>& words) {
    // CLI11 takes words from the back of the vector, so they must be handed over last first.
    std::vector<std::string> reversed(words.rbegin(), words.rend());
    try {
        app.parse(reversed);
    } catch (const CLI::ExtrasError&) {
        throw UsageError{UnexpectedWords(app)};
    } catch (const CLI::ParseError& e) {
        // exit() prints the help or the error and gives 0 for a help request. Throwing ends the
        // run from here, so callers go on only after a successful parse. ExtrasError derives from
        // ParseError and must be caught before it.
        throw ExitNow{app.exit(e) == 0 ? kExitDone : kExitUsage};
    }
}

// The second stage of the batch parse: given starts with the operation's name, and the rest mixes
// its arguments, options and files. The parser is built here because its arguments depend on that
// operation.
int Batch(const std::vector<std::string>& given, BatchOptions& options) {
    if (given.empty()) throw UsageError{"batch needs an operation and files (zel batch --help)"};
    std::vector<std::string> rest(given.begin() + 1, given.end());
    std::vector<Step> steps;
    CLI::App tail("zel batch " + given[0], "zel batch " + given[0]);
    tail.footer(std::string(kBatchFooter) + "\n" + kExitCodesText);
    AddGlobalOptions(tail);
    AddBatchOptions(tail, options);
    if (given[0] == "run") {
        // Steps must stand together right after "run": the loop stops at the first word that is
        // not one. With two steps and then a.png, k ends at 2 and the erase below leaves a.png and
        // what follows for the parser.
        size_t k = 0;
        while (k < rest.size() && IsStep(rest[k])) steps.push_back(StepOf(rest[k++]));
        if (steps.empty()) throw UsageError{"batch run needs steps: zel batch run 'OPERATION ARGS' ... FILES..."};
        rest.erase(rest.begin(), rest.begin() + static_cast<long>(k));
    } else {
        const Command* c = FindCommand(given[0]);
        if (c == nullptr) throw UsageError{UnknownCommand(given[0])};
        if (c->io != Io::ImageToImage) throw UsageError{"'" + c->name + "' does not make images: it cannot be batched"};
        tail.description(c->summary);
        steps.push_back(Step{c, c->define(tail)});
    }
    std::vector<std::string> files;
    // Added after the operation's own arguments, because CLI11 fills positionals in the order they
    // were added: the operation takes its share first and FILES gets the remainder.
    tail.add_option("FILES", files, "the image files")->required();
    ParseWords(tail, rest);
    // True when both are missing (true == true) and when both are given (false == false), so
    // exactly one of them passes.
    if (options.out.empty() == !options.inPlace) throw UsageError{"batch: give either --out DIR or --in-place"};
    if (options.inPlace && !Options().format.empty())
        throw UsageError{"batch: --format with --in-place would put another format under the old names (use --out DIR)"};
    // Runs before the first file is worked on, so a refusal here leaves no half-finished batch.
    if (!options.out.empty()) CheckBatchOutputs(options.out, files);
    const int jobs = JobCount(options.jobs);
    // Parallel files: one library thread each, unless --threads says otherwise.
    if (jobs > 1 && Options().threads == 0) SetLibraryThreads(1);
    // The steps are parsed once and shared by the parallel files, so an action must not change its
    // bound arguments while it runs.
    return RunOverFiles("batch", files, jobs, [&](const std::string& file) {
        const std::string output = options.inPlace ? file : BatchOutput(options.out, file);
        Process(file, &output, steps);
        return file + " -> " + output;
    });
}

// The position of the command's name: the first word that is not a global
// option or its value (args.size() when there is none).
size_t CommandWord(const std::vector<std::string>& args) {
    // The global options whose value is a word of its own. One that is missing here would have its
    // value taken for the command. "--quality=80" needs no entry, being a single word.
    const std::set<std::string> withValue = {"--quality", "--compression", "--format", "--threads"};
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // A lone "-" stands for standard input or output, so it counts as a word and not as an
        // option.
        if (a.empty() || a[0] != '-' || a == "-") return i;
        // Steps over the value: for --quality 80 blur the result is 2. An option at the very end
        // without its value just ends the loop.
        if (withValue.count(a) != 0) ++i;
    }
    return args.size();
}

// The footer of a command's --help: its example, then the exit codes.
std::string Footer(const std::string& name, const std::string& more = std::string()) {
    const std::string example = CommandExample(name);
    return more + (example.empty() ? std::string() : "Example: " + example + "\n") + kExitCodesText;
}

// The first stage of the batch parse: it reads the options before the operation and hands the
// remaining words to Batch. A --help among them ends in ParseWords and never reaches Batch.
int BatchMain(const std::vector<std::string>& args) {
    CLI::App head("run one operation, or a run chain, over many files", "zel batch");
    head.footer(std::string(kBatchFooter) + "\n" + Footer("batch"));
    AddGlobalOptions(head);
    BatchOptions options;
    AddBatchOptions(head, options);
    // Makes the parser stop at the first word it does not know, the operation's name, and keep it
    // with everything after it in remaining(). Without this the operation's own options would be
    // rejected here.
    head.prefix_command();
    ParseWords(head, args);
    return Batch(head.remaining(), options);
}

// The tool's help lists each command with its example under its summary.
class ExampleFormatter : public CLI::Formatter {
public:
    // Indents the example by the column width, so that it lines up under the summary.
    std::string make_subcommand(const CLI::App* sub) const override {
        const std::string example = CommandExample(sub->get_name());
        return CLI::Formatter::make_subcommand(sub) +
               (example.empty() ? std::string() : std::string(get_column_width(), ' ') + example + "\n");
    }
};

// Registers the commands, sends batch to its own parser, rewrites help, then parses and runs the
// one command that was named. The order matters: batch must leave before app.parse, and the test
// for mistyped words needs the global options in place.
int Main(const std::vector<std::string>& args) {
    CLI::App app(kDescription, "zel");
    app.formatter(std::make_shared<ExampleFormatter>());
    app.set_version_flag("--version", std::string("zel ") + ZEL_VERSION_STRING);
    // Lets global options stand after the command's name too. Subcommands inherit this setting and
    // the formatter when they are created, so both must be set before the first add_subcommand.
    app.fallthrough();
    app.footer(kExitCodesText);
    AddGlobalOptions(app);

    struct Entry {
        const Command* command;
        CLI::App* app;
        Action action;
        std::string input, output;
    };
    // CLI11 keeps references to the input and output strings of an entry. Held through unique_ptr,
    // the entries stay where they are when the vector grows; stored by value they would move and
    // leave those references dangling.
    std::vector<std::unique_ptr<Entry>> entries;
    for (const Command& c : Commands()) {
        auto e = std::make_unique<Entry>();
        e->command = &c;
        e->app = app.add_subcommand(c.name, c.summary);
        e->app->footer(Footer(c.name));
        e->action = c.define(*e->app);
        // INPUT and OUTPUT come after the arguments that define() added, which gives the order
        // ARGS INPUT OUTPUT on the command line.
        if (c.io != Io::None)
            e->app->add_option("INPUT", e->input, "image file to read (- for standard input)")->required();
        if (c.io == Io::ImageToImage)
            e->app->add_option("OUTPUT", e->output, "image file to write (- for standard output)")->required();
        entries.push_back(std::move(e));
    }

    std::string runInput, runOutput;
    std::vector<std::string> runSteps;
    CLI::App* run = app.add_subcommand("run", "run several operations in turn, each one quoted as one argument");
    run->footer(Footer("run", "Each step is split into words as a shell splits them: "
                              "'polyline \"10,10 50,80 90,10\"', 'text \"Hello world\" --at 5,5'.\n"));
    run->add_option("INPUT", runInput, "image file to read (- for standard input)")->required();
    run->add_option("OUTPUT", runOutput, "image file to write (- for standard output)")->required();
    run->add_option("STEPS", runSteps, "'OPERATION ARGS', one argument each")->required();

    // batch takes an operation's own arguments after its name: its line is
    // parsed by a parser of its own that stops at the operation.
    const size_t at = CommandWord(args);
    const std::string word = at < args.size() ? args[at] : std::string();
    if (word == "batch") {
        // Takes out the word "batch" and keeps the global options before it: --quality 80 batch
        // OPERATION becomes --quality 80 OPERATION.
        std::vector<std::string> rest(args.begin(), args.begin() + static_cast<long>(at));
        rest.insert(rest.end(), args.begin() + static_cast<long>(at) + 1, args.end());
        return BatchMain(rest);
    }
    // Present for the help listing alone: a line that names batch as its command has already
    // returned above.
    app.add_subcommand("batch", "run one operation, or a run chain, over many files (zel batch --help)")
        ->footer(Footer("batch"));
    // zel help COMMAND is zel COMMAND --help, and zel help is zel --help (every
    // command with its example): the words are rewritten before parsing, so
    // the two cannot differ.
    app.add_subcommand("help", "list every command with an example, or show COMMAND's help (as zel COMMAND --help)")
        ->add_option("COMMAND", "a command zel help lists");
    std::vector<std::string> words = args;
    // When an option follows, as in "help --help", the line is left to the parser, which then
    // shows the help of help itself.
    if (word == "help" && (at + 1 == args.size() || args[at + 1].rfind('-', 0) != 0)) {
        if (args.size() > at + 2) throw UsageError{"help takes one command (zel help COMMAND)"};
        if (at + 1 < args.size()) {
            const std::string& topic = args[at + 1];
            // The operation parsers of batch are not part of app, so its help has to come from
            // BatchMain.
            if (topic == "batch") return BatchMain({"--help"});
            // These two are registered above by hand and are not in the command table, so
            // FindCommand would not know them.
            if (topic != "run" && topic != "help" && FindCommand(topic) == nullptr)
                throw UsageError{"help: " + UnknownCommand(topic)};
        }
        // For example "help blur" becomes "blur --help", and "help" alone becomes "--help".
        words.erase(words.begin() + static_cast<long>(at));
        words.push_back("--help");
    }
    // A word that names no command is most likely a typing error: of an
    // option before it when that is no option of the tool ("--qualty 80
    // blur": 80 is taken for the command), else of the command.
    if (!word.empty() && word != "run" && word != "help" && FindCommand(word) == nullptr) {
        const std::string& before = at > 0 ? args[at - 1] : std::string();
        // The part from "=" on is cut off before the lookup, so --qualty=80 is looked up as
        // --qualty. When the option is known, the word itself is reported as the mistake.
        if (before.rfind("--", 0) == 0 && app.get_option_no_throw(before.substr(0, before.find('='))) == nullptr)
            throw UsageError{UnknownOption(app, before)};
        throw UsageError{UnknownCommand(word)};
    }
    if (args.empty()) {
        std::fprintf(stderr, "%s", app.help().c_str());
        return kExitUsage;
    }
    std::vector<std::string> reversed(words.rbegin(), words.rend());
    try {
        app.parse(reversed);
    } catch (const CLI::ExtrasError&) {
        throw UsageError{UnexpectedWords(app)};
    } catch (const CLI::ParseError& e) {
        // Returned, not thrown as in ParseWords, because the result of Main is itself the exit
        // code.
        return app.exit(e) == 0 ? kExitDone : kExitUsage;
    }
    // 0 means that --threads was not given and leaves the library's own setting alone.
    if (Options().threads > 0) SetLibraryThreads(Options().threads);

    if (run->parsed()) {
        std::vector<Step> steps;
        // The whole chain is parsed before the input is loaded, so a mistake in the last step is
        // reported before any image work starts.
        for (const auto& s : runSteps) steps.push_back(StepOf(s));
        Process(runInput, &runOutput, steps);
        return kExitDone;
    }
    for (const auto& e : entries) {
        if (!e->app->parsed()) continue;
        const Command& c = *e->command;
        if (c.io == Io::None) {
            // A command without an image gets a null bitmap, so its action must not use the
            // parameter.
            BitmapRecord* none = nullptr;
            const uint16_t code = e->action(none);
            if (code == kFailureReported) return kExitFailed;
            if (code != ZEL_OK)
                throw OperationError{c.name + ": " + zelResultText(code) + " (code " + std::to_string(code) + ")"};
            return kExitDone;
        }
        // The null output tells Process to save nothing, for commands that read an image but do
        // not make one.
        Process(e->input, c.io == Io::ImageToImage ? &e->output : nullptr, {Step{&c, e->action}});
        return kExitDone;
    }
    // Reached when the line held options but no command, such as --quality 80 alone.
    std::fprintf(stderr, "zel: no operation given\n%s", app.help().c_str());
    return kExitUsage;
}

// Turns whatever Main throws into a message and an exit code. The order of the handlers counts:
// bad_alloc derives from std::exception and must be caught first to get its own message.
int Guarded(const std::vector<std::string>& args) {
    const std::string bound = zel::platform::MemoryBoundSettingWarning();
    if (!bound.empty()) std::fprintf(stderr, "zel: warning: %s\n", bound.c_str());
    try {
        return Main(args);
    } catch (const UsageError& e) {
        std::fprintf(stderr, "zel: %s\n", e.message.c_str());
        return kExitUsage;
    } catch (const FileError& e) {
        std::fprintf(stderr, "zel: %s\n", e.message.c_str());
        return kExitFile;
    } catch (const OperationError& e) {
        // An empty message means there is nothing to add, and then no bare "zel: " line appears.
        if (!e.message.empty()) std::fprintf(stderr, "zel: %s\n", e.message.c_str());
        return kExitFailed;
    } catch (const ExitNow& e) {
        // Silent, because the text was printed before the throw.
        return e.code;
    } catch (const std::bad_alloc&) {
        std::fprintf(stderr, "zel: out of memory\n");
        return kExitFailed;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "zel: %s\n", e.what());
        return kExitFailed;
    } catch (...) {
        std::fprintf(stderr, "zel: an unexpected failure\n");
        return kExitFailed;
    }
}

}  // namespace
}  // namespace zelcli

#ifdef _WIN32
// The console's wide-character arguments, as UTF-8 for the parser.
int main() {
    int argc = 0;
    wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    std::vector<std::string> args;
    // Starts at 1 to skip the program's name. If the split failed, argv is null and the tool runs
    // as if no arguments were given.
    for (int i = 1; argv != nullptr && i < argc; ++i) {
        // A first call without a buffer asks for the size. The length -1 makes it include the
        // terminating zero: one character that takes 2 bytes in UTF-8 gives n = 3 and a string of
        // 2.
        const int n = WideCharToMultiByte(CP_UTF8, 0, argv[i], -1, nullptr, 0, nullptr, nullptr);
        std::string s(n > 0 ? n - 1 : 0, '\0');
        // An empty argument gives n = 1 and needs no second call; it still goes into the list, so
        // the positions of the later ones hold.
        if (n > 1) WideCharToMultiByte(CP_UTF8, 0, argv[i], -1, &s[0], n, nullptr, nullptr);
        args.push_back(s);
    }
    // CommandLineToArgvW returns one block for the array and its strings, which is released with
    // LocalFree and not with free or delete.
    if (argv != nullptr) LocalFree(argv);
    return zelcli::Guarded(args);
}
#else
int main(int argc, char** argv) { return zelcli::Guarded(std::vector<std::string>(argv + 1, argv + argc)); }
#endif
