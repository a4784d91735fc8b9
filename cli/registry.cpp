// SPDX-License-Identifier: MIT
#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "commands.h"

namespace zelcli {

// Keeps the list of commands and turns words of the command line into values the commands can use.
// A command's define function sets up its options on a CLI11 app and returns an Action that reads
// the parsed values when it runs. The colour, point, word and UTF-8 parsers throw UsageError on
// bad input, while validators return a message, empty when the value is accepted. ParseStep joins
// these for one step of a chain, and IntoNewBitmap swaps the image for its result. The command
// list and the global options are each shared through a function-local static.
const char* const kExitCodesText =
    "Every command also takes --quality N (1..100, JPEG and WebP), --compression N (0..9, PNG), --strip,\n"
    "--auto-orient, --keep-type, --format png|jpeg|bmp|gif|tiff|webp and --threads N: zel --help tells them.\n"
    "Exit codes: 0 done, 1 an operation failed, 2 usage (bad arguments), 3 a file could not be read or written;\n"
    "the clipboard on Linux: 4 no X display, 5 nothing on the clipboard, 6 no image on it, 7 its owner timed out.";

// The list is built on the first call, so a command registered while another file's statics are
// being set up still finds it ready.
static std::vector<Command>& Registry() {
    static std::vector<Command> commands;
    return commands;
}

void RegisterCommand(Command command) { Registry().push_back(std::move(command)); }

// Sorts the shared list in place at each call, so commands may move to other slots, and a pointer
// got earlier from FindCommand may then show another command.
const std::vector<Command>& Commands() {
    auto& commands = Registry();
    std::sort(commands.begin(), commands.end(), [](const Command& a, const Command& b) { return a.name < b.name; });
    return commands;
}

// Scans from front to back, so it works before the list has been sorted. The pointer leads into
// the vector: a later RegisterCommand can make it dangle. An unknown name gives nullptr.
const Command* FindCommand(const std::string& name) {
    for (const auto& c : Registry())
        if (c.name == name) return &c;
    return nullptr;
}

// Adds no options to the app, so a word given to such a command is left over and refused by the
// parser. The action captures just the function pointer.
Command PlainCommand(const char* name, const char* summary, Needs needs,
                     uint16_t (*op)(BitmapRecord*, BitmapRecord**)) {
    return Command{name, summary, Io::ImageToImage, needs, [op](CLI::App&) -> Action {
                       return [op](BitmapRecord*& image) { return IntoNewBitmap(image, op); };
                   }};
}

// Parsing fills the shared value after define has returned, and the action reads it when run. The
// option refers to that value without owning it, so the Action must stay alive while the app
// parses.
Command IntCommand(const char* name, const char* summary, const char* arg, const char* argHelp, int lo, int hi,
                   Needs needs, uint16_t (*op)(BitmapRecord*, BitmapRecord**, int32_t)) {
    // Owned copies, because the define closure keeps them for later and would otherwise hold bare
    // pointers to the caller's text.
    const std::string argName = arg, help = argHelp;
    return Command{name, summary, Io::ImageToImage, needs, [=](CLI::App& app) -> Action {
                       auto value = std::make_shared<int32_t>(0);
                       app.add_option(argName, *value, help)->required()->check(IntRange(lo, hi));
                       return [op, value](BitmapRecord*& image) {
                           const int32_t v = *value;
                           return IntoNewBitmap(image, [&](BitmapRecord* s, BitmapRecord** d) { return op(s, d, v); });
                       };
                   }};
}

GlobalOptions& Options() {
    static GlobalOptions options;
    return options;
}

// Ties the options straight to the shared Options() object, so parsing changes what later callers
// of Options() see; an option not given leaves its field as it was.
void AddGlobalOptions(CLI::App& app) {
    GlobalOptions& o = Options();
    app.add_option("--quality", o.quality,
                   "JPEG and WebP quality of written files (default: a JPEG source's own for a JPEG, else 92)")
        ->check(IntRange(1, 100));
    app.add_option("--compression", o.compression, "PNG compression level of written files")->check(IntRange(0, 9));
    app.add_flag("--strip", o.strip, "write no EXIF, XMP, ICC or IPTC data and no comments (the density stays)");
    app.add_flag("--auto-orient", o.autoOrient,
                 "turn the pixels upright by the EXIF orientation first and reset the orientation to 1");
    app.add_flag("--keep-type", o.keepType,
                 "run the operation on the pixel type as loaded (no palette, 16-bit or grey conversion)");
    app.add_option("--format", o.format, "format of the files written (png, jpeg, bmp, gif, tiff or webp); the names' extensions otherwise")
        ->check(CLI::Validator(
            [](std::string& v) { return FormatByName(v) == FileFormat::Unknown ? "unknown format " + v + " (png, jpeg, bmp, gif, tiff or webp)" : ""; },
            "FORMAT"));
    app.add_option("--threads", o.threads, "threads each operation may use (default: the cores)")
        ->check(IntRange(1, 256));
}

// ---- number ranges ----

namespace {

// Prints up to ten significant digits without trailing zeros, so a bound of 0.5 reads "0.5" and
// not "0.500000" as std::to_string would give.
std::string Number(double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%.10g", v);
    return text;
}

}  // namespace

// Both ends belong to the range: IntRange(2, 15) takes 2 and 15, and answers 16 with "must be
// 2..15, not 16". The closure holds its own copies of the bounds and the text, since the validator
// outlives this call.
CLI::Validator IntRange(long long lo, long long hi) {
    const std::string range = std::to_string(lo) + ".." + std::to_string(hi);
    return CLI::Validator(
        [lo, hi, range](std::string& text) -> std::string {
            long long v = 0;
            if (!CLI::detail::lexical_cast(text, v)) return "must be an integer " + range + ", not " + text;
            if (v < lo || v > hi) return "must be " + range + ", not " + text;
            return std::string();
        },
        range, "range");
}

CLI::Validator RealRange(double lo, double hi) {
    const std::string range = Number(lo) + ".." + Number(hi);
    return CLI::Validator(
        [lo, hi, range](std::string& text) -> std::string {
            double v = 0;
            // The test v == v fails for NaN alone. Without it NaN would be accepted, since both
            // comparisons on the next line are false for it.
            if (!CLI::detail::lexical_cast(text, v) || !(v == v)) return "must be a number " + range + ", not " + text;
            if (v < lo || v > hi) return "must be " + range + ", not " + text;
            return std::string();
        },
        range, "range");
}

// ---- names ----

namespace {

// Edit distance with adjacent swaps (optimal string alignment).
size_t Distance(const std::string& a, const std::string& b) {
    // d[i][j] is the cost of turning the first i letters of a into the first j letters of b. The
    // extra row and column stand for the empty prefix, whose cost is the number of letters added
    // or removed.
    std::vector<std::vector<size_t>> d(a.size() + 1, std::vector<size_t>(b.size() + 1));
    for (size_t i = 0; i <= a.size(); ++i) d[i][0] = i;
    for (size_t j = 0; j <= b.size(); ++j) d[0][j] = j;
    for (size_t i = 1; i <= a.size(); ++i)
        for (size_t j = 1; j <= b.size(); ++j) {
            // The cheapest of dropping a letter, adding one, or pairing the two letters, where the
            // comparison adds 1 if they differ and 0 if they match.
            d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + (a[i - 1] != b[j - 1])});
            // Two neighbouring letters in exchanged order count as one edit: "bulr" is 1 away from
            // "blur", where two replacements would cost 2. The i and j tests keep the indexes from
            // running below zero.
            if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
                d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
        }
    return d[a.size()][b.size()];
}

}  // namespace

// Compares without regard to case but returns the name as it is spelt in the list, or an empty
// string when nothing is near enough.
std::string NearestName(const std::string& word, const std::vector<std::string>& names) {
    auto lower = [](std::string s) {
        std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
        return s;
    };
    const std::string a = lower(word);
    std::string best;
    // Starts one above the largest distance allowed, because a candidate must be strictly below
    // it. Words of up to 8 letters may be 2 edits off; one of 9 letters may be 3 off.
    size_t bestDistance = std::max<size_t>(2, a.size() / 3) + 1;
    for (const std::string& name : names) {
        const std::string b = lower(name);
        // The whole-name distance is the starting point. For "gausian" it is 6 against
        // "gaussian-blur", too far, but the 8-letter start "gaussian" is 1 away, which makes 2
        // with the added one and so passes. In the loop below, the length test also stops an empty
        // word, for which a.size() - 1 wraps round.
        size_t d = Distance(a, b);
        // A word of four letters or more may be the start of a longer name
        // ("gausian" for gaussian-blur): its distance to the name's start, plus one.
        for (size_t n = a.size() - 1; a.size() >= 4 && n <= a.size() + 1; ++n)
            if (n < b.size()) d = std::min(d, Distance(a, b.substr(0, n)) + 1);
        // On a tie the earlier name stays, so the order of the list decides.
        if (d < bestDistance) bestDistance = d, best = name;
    }
    return best;
}

namespace {

// CLI11 keeps long names without their dashes, so these are put back to match the words as typed.
void OptionNames(const CLI::App& app, std::vector<std::string>* names) {
    for (const CLI::Option* o : app.get_options())
        for (const std::string& n : o->get_lnames()) names->push_back("--" + n);
    for (const CLI::App* sub : app.get_subcommands()) OptionNames(*sub, names);  // the chosen ones
}

}  // namespace

// Lists all the words left over, including those of subcommands, but suggests a name for just the
// first one that looks like a long option and has a near match.
std::string UnexpectedWords(const CLI::App& app) {
    const std::vector<std::string> words = app.remaining(true);
    std::string text = "unexpected:";
    for (const std::string& w : words) text += " " + w;
    std::vector<std::string> options;
    OptionNames(app, &options);
    for (const std::string& w : words) {
        if (w.size() < 3 || w.compare(0, 2, "--") != 0) continue;
        // Cuts off a value before comparing, so "--qualty=90" is looked up as "--qualty" and finds
        // "--quality". Without an equals sign, find gives npos and the whole word is taken.
        const std::string nearest = NearestName(w.substr(0, w.find('=')), options);
        if (!nearest.empty()) return text + "; did you mean " + nearest + "?";
    }
    return text;
}

std::string UnknownOption(const CLI::App& app, const std::string& word) {
    std::vector<std::string> options;
    OptionNames(app, &options);
    const std::string nearest = NearestName(word.substr(0, word.find('=')), options);
    return "unknown option '" + word + "'" +
           (nearest.empty() ? " (zel --help lists the options)" : "; did you mean " + nearest + "?");
}

std::string UnknownCommand(const std::string& word) {
    // These words are added by hand beside the registered commands, so that "bacth" can be
    // answered with "batch".
    std::vector<std::string> names = {"run", "batch", "help"};
    for (const Command& c : Commands()) names.push_back(c.name);
    const std::string nearest = NearestName(word, names);
    return "unknown command '" + word + "'" +
           (nearest.empty() ? " (zel help lists the commands)" : "; did you mean " + nearest + "?");
}

// ---- colours ----

namespace {

// rgb holds red in bits 16 to 23, green in 8 to 15 and blue in 0 to 7. Names must be in lower
// case, since ParseColor lowers the text before comparing.
struct NamedColour {
    const char* name;
    uint32_t rgb;
};

// The CSS named colours.
const NamedColour kCssColours[] = {
    {"aliceblue", 0xf0f8ff}, {"antiquewhite", 0xfaebd7}, {"aqua", 0x00ffff}, {"aquamarine", 0x7fffd4},
    {"azure", 0xf0ffff}, {"beige", 0xf5f5dc}, {"bisque", 0xffe4c4}, {"black", 0x000000},
    {"blanchedalmond", 0xffebcd}, {"blue", 0x0000ff}, {"blueviolet", 0x8a2be2}, {"brown", 0xa52a2a},
    {"burlywood", 0xdeb887}, {"cadetblue", 0x5f9ea0}, {"chartreuse", 0x7fff00}, {"chocolate", 0xd2691e},
    {"coral", 0xff7f50}, {"cornflowerblue", 0x6495ed}, {"cornsilk", 0xfff8dc}, {"crimson", 0xdc143c},
    {"cyan", 0x00ffff}, {"darkblue", 0x00008b}, {"darkcyan", 0x008b8b}, {"darkgoldenrod", 0xb8860b},
    {"darkgray", 0xa9a9a9}, {"darkgreen", 0x006400}, {"darkgrey", 0xa9a9a9}, {"darkkhaki", 0xbdb76b},
    {"darkmagenta", 0x8b008b}, {"darkolivegreen", 0x556b2f}, {"darkorange", 0xff8c00}, {"darkorchid", 0x9932cc},
    {"darkred", 0x8b0000}, {"darksalmon", 0xe9967a}, {"darkseagreen", 0x8fbc8f}, {"darkslateblue", 0x483d8b},
    {"darkslategray", 0x2f4f4f}, {"darkslategrey", 0x2f4f4f}, {"darkturquoise", 0x00ced1},
    {"darkviolet", 0x9400d3}, {"deeppink", 0xff1493}, {"deepskyblue", 0x00bfff}, {"dimgray", 0x696969},
    {"dimgrey", 0x696969}, {"dodgerblue", 0x1e90ff}, {"firebrick", 0xb22222}, {"floralwhite", 0xfffaf0},
    {"forestgreen", 0x228b22}, {"fuchsia", 0xff00ff}, {"gainsboro", 0xdcdcdc}, {"ghostwhite", 0xf8f8ff},
    {"gold", 0xffd700}, {"goldenrod", 0xdaa520}, {"gray", 0x808080}, {"green", 0x008000},
    {"greenyellow", 0xadff2f}, {"grey", 0x808080}, {"honeydew", 0xf0fff0}, {"hotpink", 0xff69b4},
    {"indianred", 0xcd5c5c}, {"indigo", 0x4b0082}, {"ivory", 0xfffff0}, {"khaki", 0xf0e68c},
    {"lavender", 0xe6e6fa}, {"lavenderblush", 0xfff0f5}, {"lawngreen", 0x7cfc00}, {"lemonchiffon", 0xfffacd},
    {"lightblue", 0xadd8e6}, {"lightcoral", 0xf08080}, {"lightcyan", 0xe0ffff},
    {"lightgoldenrodyellow", 0xfafad2}, {"lightgray", 0xd3d3d3}, {"lightgreen", 0x90ee90},
    {"lightgrey", 0xd3d3d3}, {"lightpink", 0xffb6c1}, {"lightsalmon", 0xffa07a}, {"lightseagreen", 0x20b2aa},
    {"lightskyblue", 0x87cefa}, {"lightslategray", 0x778899}, {"lightslategrey", 0x778899},
    {"lightsteelblue", 0xb0c4de}, {"lightyellow", 0xffffe0}, {"lime", 0x00ff00}, {"limegreen", 0x32cd32},
    {"linen", 0xfaf0e6}, {"magenta", 0xff00ff}, {"maroon", 0x800000}, {"mediumaquamarine", 0x66cdaa},
    {"mediumblue", 0x0000cd}, {"mediumorchid", 0xba55d3}, {"mediumpurple", 0x9370db},
    {"mediumseagreen", 0x3cb371}, {"mediumslateblue", 0x7b68ee}, {"mediumspringgreen", 0x00fa9a},
    {"mediumturquoise", 0x48d1cc}, {"mediumvioletred", 0xc71585}, {"midnightblue", 0x191970},
    {"mintcream", 0xf5fffa}, {"mistyrose", 0xffe4e1}, {"moccasin", 0xffe4b5}, {"navajowhite", 0xffdead},
    {"navy", 0x000080}, {"oldlace", 0xfdf5e6}, {"olive", 0x808000}, {"olivedrab", 0x6b8e23},
    {"orange", 0xffa500}, {"orangered", 0xff4500}, {"orchid", 0xda70d6}, {"palegoldenrod", 0xeee8aa},
    {"palegreen", 0x98fb98}, {"paleturquoise", 0xafeeee}, {"palevioletred", 0xdb7093}, {"papayawhip", 0xffefd5},
    {"peachpuff", 0xffdab9}, {"peru", 0xcd853f}, {"pink", 0xffc0cb}, {"plum", 0xdda0dd},
    {"powderblue", 0xb0e0e6}, {"purple", 0x800080}, {"rebeccapurple", 0x663399}, {"red", 0xff0000},
    {"rosybrown", 0xbc8f8f}, {"royalblue", 0x4169e1}, {"saddlebrown", 0x8b4513}, {"salmon", 0xfa8072},
    {"sandybrown", 0xf4a460}, {"seagreen", 0x2e8b57}, {"seashell", 0xfff5ee}, {"sienna", 0xa0522d},
    {"silver", 0xc0c0c0}, {"skyblue", 0x87ceeb}, {"slateblue", 0x6a5acd}, {"slategray", 0x708090},
    {"slategrey", 0x708090}, {"snow", 0xfffafa}, {"springgreen", 0x00ff7f}, {"steelblue", 0x4682b4},
    {"tan", 0xd2b48c}, {"teal", 0x008080}, {"thistle", 0xd8bfd8}, {"tomato", 0xff6347},
    {"turquoise", 0x40e0d0}, {"violet", 0xee82ee}, {"wheat", 0xf5deb3}, {"white", 0xffffff},
    {"whitesmoke", 0xf5f5f5}, {"yellow", 0xffff00}, {"yellowgreen", 0x9acd32},
};

// Checks each character first because strtol would also accept leading spaces, a sign or a 0x
// prefix. The limit of 8 characters keeps decimal values within a 32-bit long. A number above max
// returns false, yet *value has been written by then.
bool ParseUnsigned(const std::string& text, int base, long max, long* value) {
    if (text.empty() || text.size() > 8) return false;
    for (char c : text)
        if (base == 10 ? !std::isdigit(static_cast<unsigned char>(c)) : !std::isxdigit(static_cast<unsigned char>(c)))
            return false;
    *value = std::strtol(text.c_str(), nullptr, base);
    return *value <= max;
}

}  // namespace

// The first character picks the form: # for hex digits, a letter for a name, and anything else for
// a decimal list. Case is ignored, and alpha stays 255 unless the text gives one.
ColorRecord ParseColor(const std::string& given) {
    ColorRecord c{0, 0, 0, 255};
    // Lets the hex and decimal branches store a component by its position; the order must stay
    // red, green, blue, alpha.
    uint16_t* fields[4] = {&c.Red, &c.Green, &c.Blue, &c.Alpha};
    const UsageError bad{"colour: expected R,G,B[,A] (0..255), #rrggbb[aa] or a CSS colour name: '" + given + "'"};
    std::string text = given;
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char ch) { return std::tolower(ch); });
    if (!text.empty() && text[0] == '#') {
        const std::string hex = text.substr(1);
        if (hex.size() != 6 && hex.size() != 8) throw bad;
        // Two digits make one component, so i / 2 is its index: "#ff800040" gives 255, 128, 0 and
        // 64.
        for (size_t i = 0; i < hex.size(); i += 2) {
            long v = 0;
            if (!ParseUnsigned(hex.substr(i, 2), 16, 255, &v)) throw bad;
            *fields[i / 2] = static_cast<uint16_t>(v);
        }
        return c;
    }
    if (!text.empty() && std::isalpha(static_cast<unsigned char>(text[0]))) {
        for (const NamedColour& n : kCssColours)
            if (text == n.name)
                return ColorRecord{static_cast<uint16_t>(n.rgb >> 16), static_cast<uint16_t>((n.rgb >> 8) & 0xFF),
                                   static_cast<uint16_t>(n.rgb & 0xFF), 255};
        // No decimal list starts with a letter, so an unknown name ends here.
        throw bad;
    }
    size_t start = 0, n = 0;
    while (true) {
        const size_t comma = text.find(',', start);
        const std::string part = text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        long v = 0;
        // The count is tested before the store, so a fifth number cannot write past fields. An
        // empty part fails as well, which refuses empty text, "1,,2" and a trailing comma; spaces
        // round a number are refused too.
        if (n == 4 || !ParseUnsigned(part, 10, 255, &v)) throw bad;
        *fields[n++] = static_cast<uint16_t>(v);
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    if (n < 3) throw bad;
    return c;
}

// Runs the real parser and throws its result away, so the check and the later conversion accept
// the same texts.
CLI::Validator ColourCheck() {
    return CLI::Validator(
        [](std::string& text) -> std::string {
            try {
                ParseColor(text);
                return std::string();
            } catch (const UsageError& e) {
                return e.message;
            }
        },
        "COLOUR", "colour");
}

// The callback keeps both pointers, so their targets must live until parsing is done. given may be
// null; otherwise it is set to true when the option appears, which tells a chosen colour from the
// default.
CLI::Option* AddColour(CLI::App& app, const std::string& name, ColorRecord* colour, bool* given,
                       const std::string& description) {
    return app
        .add_option_function<std::string>(
            name,
            [colour, given](const std::string& v) {
                *colour = ParseColor(v);
                if (given != nullptr) *given = true;
            },
            description + " (R,G,B[,A], #rrggbb[aa] or a CSS name)")
        ->check(ColourCheck())
        ->type_name("COLOUR");
}

// Commas are treated as blanks, so "1,2 3,4" and "1 2 3 4" both give the points (1,2) and (3,4).
std::vector<ZelPoint> ParsePoints(const std::string& text) {
    std::vector<long long> numbers;
    std::string cleaned = text;
    for (char& ch : cleaned)
        if (ch == ',') ch = ' ';
    const char* p = cleaned.c_str();
    while (*p != '\0') {
        if (std::isspace(static_cast<unsigned char>(*p))) {
            ++p;
            continue;
        }
        char* end = nullptr;
        // strtoll sets errno on overflow but does not clear it on success, so an old error would
        // look like a new one.
        errno = 0;
        const long long v = std::strtoll(p, &end, 10);
        // Refuses a word without digits, a value too large for long long or for the int32_t cast
        // below, and a number with something stuck to it: "3.5" stops at the dot and fails.
        if (end == p || errno != 0 || v < INT32_MIN || v > INT32_MAX ||
            (*end != '\0' && !std::isspace(static_cast<unsigned char>(*end))))
            throw UsageError{"points: expected \"x,y x,y ...\" with integers: '" + text + "'"};
        numbers.push_back(v);
        p = end;
    }
    if (numbers.empty() || numbers.size() % 2 != 0)
        throw UsageError{"points: expected \"x,y x,y ...\" (pairs of integers): '" + text + "'"};
    std::vector<ZelPoint> points;
    for (size_t i = 0; i < numbers.size(); i += 2)
        points.push_back({static_cast<int32_t>(numbers[i]), static_cast<int32_t>(numbers[i + 1])});
    return points;
}

// Splits a step into words with shell-like quoting but no expansion of variables or patterns.
// inWord is kept apart from the text of the word so that a quoted empty string still yields an
// empty argument, while a run of blanks yields none.
std::vector<std::string> ShellWords(const std::string& text) {
    std::vector<std::string> words;
    std::string word;
    bool inWord = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == ' ' || c == '\t' || c == '\n') {
            if (inWord) words.push_back(word), word.clear(), inWord = false;
        } else if (c == '\'') {
            const size_t close = text.find('\'', i + 1);
            if (close == std::string::npos) throw UsageError{"unterminated ' in step: " + text};
            // Between single quotes a backslash is an ordinary character. The text joins the
            // current word, so a'b c'd becomes the one word "ab cd".
            word += text.substr(i + 1, close - i - 1);
            i = close;
            inWord = true;
        } else if (c == '"') {
            size_t j = i + 1;
            for (; j < text.size() && text[j] != '"'; ++j) {
                // Inside double quotes a backslash is dropped only before a quote, backslash,
                // dollar sign or backtick; before other letters, as in "\n", it stays in the word.
                if (text[j] == '\\' && j + 1 < text.size() && std::strchr("\"\\$`", text[j + 1]) != nullptr) ++j;
                word += text[j];
            }
            if (j >= text.size()) throw UsageError{"unterminated \" in step: " + text};
            i = j;
            inWord = true;
        } else if (c == '\\') {
            // Outside quotes the next character is taken as it is, so a backslash before a space
            // keeps the word together. At the very end of the text the backslash itself is
            // dropped.
            if (i + 1 < text.size()) word += text[++i];
            inWord = true;
        } else {
            word += c;
            inWord = true;
        }
    }
    // The last word has no blank after it to close it.
    if (inWord) words.push_back(word);
    return words;
}

// Decodes strictly and writes UTF-16 units, throwing at the first malformed sequence instead of
// putting in a substitute. what names the text at the head of the message.
std::basic_string<ZELWCHAR> Utf8ToWide(const std::string& utf8, const char* what) {
    std::basic_string<ZELWCHAR> wide;
    const UsageError bad{std::string(what) + " is not valid UTF-8"};
    for (size_t i = 0; i < utf8.size();) {
        const unsigned char c = static_cast<unsigned char>(utf8[i]);
        uint32_t cp;
        size_t extra;
        // The lead byte tells how many bytes follow and gives the top bits of the code point. A
        // continuation byte in this place, or a byte from 0xF8 up, matches no case and is refused.
        if (c < 0x80) {
            cp = c, extra = 0;
        } else if ((c & 0xE0) == 0xC0) {
            cp = c & 0x1F, extra = 1;
        } else if ((c & 0xF0) == 0xE0) {
            cp = c & 0x0F, extra = 2;
        } else if ((c & 0xF8) == 0xF0) {
            cp = c & 0x07, extra = 3;
        } else {
            throw bad;
        }
        // The last byte of the sequence sits at i + extra and must lie within the string, so a
        // sequence cut short fails before it is read.
        if (i + extra >= utf8.size()) throw bad;
        for (size_t k = 1; k <= extra; ++k) {
            const unsigned char next = static_cast<unsigned char>(utf8[i + k]);
            if ((next & 0xC0) != 0x80) throw bad;
            cp = cp << 6 | (next & 0x3F);
        }
        static const uint32_t kSmallest[4] = {0, 0x80, 0x800, 0x10000};
        // Each length has a smallest value it may encode: C0 80 would decode to 0, which belongs
        // in one byte, and is refused. Surrogate values and those above 0x10FFFF are no characters
        // either.
        if (cp < kSmallest[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) throw bad;
        i += extra + 1;
        if (cp >= 0x10000) {
            // Leaves 20 bits, split into two halves of ten: U+1F600 becomes 0xF600, whose halves
            // 0x3D and 0x200 give D83D and DE00.
            cp -= 0x10000;
            wide.push_back(static_cast<ZELWCHAR>(0xD800 + (cp >> 10)));
            wide.push_back(static_cast<ZELWCHAR>(0xDC00 + (cp & 0x3FF)));
        } else {
            wide.push_back(static_cast<ZELWCHAR>(cp));
        }
    }
    return wide;
}

// On success with a separate result, frees the old bitmap and points the caller's image at the new
// one, so other pointers to the old bitmap become invalid. On an error code, or when there is no
// separate result, image stays as it was. The code of op is passed on either way.
uint16_t IntoNewBitmap(BitmapRecord*& image, const std::function<uint16_t(BitmapRecord*, BitmapRecord**)>& op) {
    BitmapRecord* result = nullptr;
    const uint16_t code = op(image, &result);
    if (code == ZEL_OK && result != nullptr && result != image) {
        // A 1-bit result made apart from its source (the negative's) comes
        // with the default black and white map: the file's two colours are
        // the source's, so that the picture keeps them.
        if (image->PixelType == PX_BINARY && result->PixelType == PX_BINARY && image->ColorMap != nullptr &&
            result->ColorMap != nullptr)
            std::memcpy(result->ColorMap, image->ColorMap, ZEL_COLORMAP_BYTES);
        // Must come after the copy above, which still reads the source's colour map.
        zelFreeBitmap(image);
        image = result;
    }
    return code;
}

// words holds the arguments without the command's name. define has to run before parse, as it
// creates the options and the storage they fill; the action then outlives the local app and
// carries the values with it.
Action ParseStep(const Command& command, const std::vector<std::string>& words) {
    if (command.io != Io::ImageToImage) throw UsageError{"'" + command.name + "' cannot be a step of a chain"};
    CLI::App app(command.summary, command.name);
    Action action = command.define(app);
    std::vector<std::string> reversed(words.rbegin(), words.rend());  // CLI11 takes them from the back
    // CallForHelp and ExtrasError both derive from ParseError, so their handlers must stand before
    // the general one. All three become UsageError, which spares callers the CLI11 types.
    try {
        app.parse(reversed);
    } catch (const CLI::CallForHelp&) {
        throw UsageError{"'zel " + command.name + " --help' tells its arguments"};
    } catch (const CLI::ExtrasError&) {
        throw UsageError{command.name + ": " + UnexpectedWords(app)};
    } catch (const CLI::ParseError& e) {
        throw UsageError{command.name + ": " + e.what()};
    }
    return action;
}

}  // namespace zelcli
