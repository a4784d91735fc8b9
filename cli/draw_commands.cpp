// Commands of the drawing operations: point, line, rectangle, polyline, polygon
// and circle, drawn in place on the loaded image. Colours are R,G,B[,A] or
// #rrggbb[aa]; the outline colour defaults to black when no colour is given.
#include <sstream>

#include "commands.h"

namespace zelcli {
namespace {

// The pen options shared by every drawing command.
struct PenOptions {
    ColorRecord line{0, 0, 0, 255};
    bool hasLine = false;
    ColorRecord fill{0, 0, 0, 255};
    bool hasFill = false;
    uint32_t width = 1;
    int32_t style = 0;
};

PenOptions TakePenOptions(std::vector<std::string>& args, bool allowFill) {
    PenOptions o;
    std::string v;
    if (TakeOption(args, "--color", &v)) {
        o.line = ParseColor(v);
        o.hasLine = true;
    }
    if (allowFill && TakeOption(args, "--fill", &v)) {
        o.fill = ParseColor(v);
        o.hasFill = true;
    }
    if (TakeOption(args, "--width", &v)) {
        const int32_t w = ParseInt(v, "width");
        if (w < 0) throw UsageError{"width: must not be negative: '" + v + "'"};
        o.width = static_cast<uint32_t>(w);
    }
    if (TakeOption(args, "--style", &v)) o.style = ParseInt(v, "style");
    // Nothing asked for: a black outline.
    if (!o.hasFill) o.hasLine = true;
    return o;
}

// "x,y x,y ..." as one argument or several (zel run splits on spaces).
std::vector<ZelPoint> ParsePoints(const std::vector<std::string>& args) {
    std::vector<ZelPoint> points;
    for (const auto& arg : args) {
        std::istringstream in(arg);
        for (std::string pair; in >> pair;) {
            const size_t comma = pair.find(',');
            if (comma == std::string::npos) throw UsageError{"point: expected x,y: '" + pair + "'"};
            points.push_back({ParseInt(pair.substr(0, comma), "point x"), ParseInt(pair.substr(comma + 1), "point y")});
        }
    }
    if (points.empty()) throw UsageError{"no points given"};
    return points;
}

const ColorRecord* LineOf(const PenOptions& o) { return o.hasLine ? &o.line : nullptr; }
const ColorRecord* FillOf(const PenOptions& o) { return o.hasFill ? &o.fill : nullptr; }

ZEL_COMMAND({"point", "X Y [--width N] [--color C]", "draw one pen dot (widths 2-13 are round)", Io::ImageToImage,
             [](const std::vector<std::string>& given, BitmapRecord*& image) -> uint16_t {
                 std::vector<std::string> args = given;
                 const PenOptions o = TakePenOptions(args, false);
                 ExpectArgs(args, 2, 2);
                 return zelDrawPointColor(image, ParseInt(args[0], "X"), ParseInt(args[1], "Y"), o.width, &o.line,
                                          nullptr);
             }});

ZEL_COMMAND({"line", "X0 Y0 X1 Y1 [--width N] [--color C] [--style 0-4]",
             "draw a line, both ends included (styles: 1 dash, 2 dot, 3 dash-dot, 4 dash-dot-dot; thin pens only)",
             Io::ImageToImage, [](const std::vector<std::string>& given, BitmapRecord*& image) -> uint16_t {
                 std::vector<std::string> args = given;
                 const PenOptions o = TakePenOptions(args, false);
                 ExpectArgs(args, 4, 4);
                 return zelDrawLineColor(image, ParseInt(args[0], "X0"), ParseInt(args[1], "Y0"),
                                         ParseInt(args[2], "X1"), ParseInt(args[3], "Y1"), o.width, &o.line, o.style,
                                         nullptr);
             }});

ZEL_COMMAND({"rectangle", "X Y W H [--fill C] [--color C] [--width N] [--style 0-4]",
             "fill and/or outline the rectangle of columns X..X+W-1 and rows Y..Y+H-1", Io::ImageToImage,
             [](const std::vector<std::string>& given, BitmapRecord*& image) -> uint16_t {
                 std::vector<std::string> args = given;
                 const PenOptions o = TakePenOptions(args, true);
                 ExpectArgs(args, 4, 4);
                 return zelDrawRectangleColor(image, ParseInt(args[0], "X"), ParseInt(args[1], "Y"),
                                              ParseInt(args[2], "W"), ParseInt(args[3], "H"), FillOf(o), o.width,
                                              LineOf(o), o.style, nullptr);
             }});

ZEL_COMMAND({"polyline", "\"x,y x,y x,y ...\" [--width N] [--color C] [--style 0-4]",
             "draw an open chain of segments through three or more points", Io::ImageToImage,
             [](const std::vector<std::string>& given, BitmapRecord*& image) -> uint16_t {
                 std::vector<std::string> args = given;
                 const PenOptions o = TakePenOptions(args, false);
                 const std::vector<ZelPoint> points = ParsePoints(args);
                 return zelDrawPolylineColor(image, points.data(), static_cast<int32_t>(points.size()), o.width,
                                             &o.line, o.style, nullptr);
             }});

ZEL_COMMAND({"polygon", "\"x,y x,y x,y ...\" [--fill C] [--color C] [--width N] [--style 0-4]",
             "fill (even-odd) and/or outline a closed polygon of three or more points", Io::ImageToImage,
             [](const std::vector<std::string>& given, BitmapRecord*& image) -> uint16_t {
                 std::vector<std::string> args = given;
                 const PenOptions o = TakePenOptions(args, true);
                 const std::vector<ZelPoint> points = ParsePoints(args);
                 return zelDrawPolygonColor(image, points.data(), static_cast<int32_t>(points.size()), FillOf(o),
                                            o.width, LineOf(o), o.style, nullptr);
             }});

ZEL_COMMAND({"circle", "X Y R [--fill C] [--color C] [--width N] [--style 0-4]",
             "fill and/or outline the circle of radius R around (X, Y)", Io::ImageToImage,
             [](const std::vector<std::string>& given, BitmapRecord*& image) -> uint16_t {
                 std::vector<std::string> args = given;
                 const PenOptions o = TakePenOptions(args, true);
                 ExpectArgs(args, 3, 3);
                 return zelDrawCircleColor(image, ParseInt(args[0], "X"), ParseInt(args[1], "Y"),
                                           ParseInt(args[2], "R"), FillOf(o), o.width, LineOf(o), o.style, nullptr);
             }});

}  // namespace
}  // namespace zelcli
