// SPDX-License-Identifier: MIT
// Commands of the drawing operations: point, line, rectangle, polyline, polygon
// and circle, drawn in place on the loaded image (palette images as RGB or
// RGBA, so that the colour drawn is the colour asked for). The outline colour
// defaults to black when no colour is given.
#include "commands.h"

namespace zelcli {
namespace {

// The pen options shared by every drawing command.
struct Pen {
    // The black default also serves the commands that pass &p->line directly, so they need not
    // look at hasLine.
    ColorRecord line{0, 0, 0, 255};
    bool hasLine = false;
    ColorRecord fill{0, 0, 0, 255};
    bool hasFill = false;
    uint32_t width = 1;
    int32_t style = 0;
    // Sized once by AddNumbers; the command-line options then hold references to its elements, so
    // it must not be resized afterwards.
    std::vector<int32_t> numbers;  // the command's own numbers
    std::string points;            // "x,y x,y ..."
    // The outline is left out only when a fill was asked for without a colour: --fill alone gives
    // null here, --color with --fill gives both, and neither gives the black line. The pointer
    // leads into the Pen itself and is good only as long as the Pen lives.
    const ColorRecord* Line() const { return hasLine || !hasFill ? &line : nullptr; }  // nothing asked: black outline
    const ColorRecord* Fill() const { return hasFill ? &fill : nullptr; }
};

// The options keep references into the Pen and write to it while the command line is parsed. The
// action captures the returned shared_ptr, which keeps the Pen alive until the drawing is done.
// The two flags decide which options exist: without fill, hasFill stays false; without style, the
// style stays 0.
std::shared_ptr<Pen> AddPen(CLI::App& app, bool fill, bool style) {
    auto p = std::make_shared<Pen>();
    AddColour(app, "--color", &p->line, &p->hasLine, "outline colour (default black)");
    if (fill) AddColour(app, "--fill", &p->fill, &p->hasFill, "fill colour");
    // A width of 0 passes this check and goes on to the library call unchanged.
    app.add_option("--width", p->width, "pen width in pixels")->check(IntRange(0, 100000));
    if (style)
        app.add_option("--style", p->style, "0 solid, 1 dash, 2 dot, 3 dash-dot, 4 dash-dot-dot (thin pens only)")
            ->check(IntRange(0, 4));
    return p;
}

// The order of the names fixes the index under which the action finds each value: with {"X", "Y",
// "R"} the radius is numbers[2].
void AddNumbers(CLI::App& app, Pen& p, std::initializer_list<const char*> names) {
    // This must come before the loop: add_option stores a reference to each element, and growing
    // the vector later could move the elements away from under those references.
    p.numbers.resize(names.size());
    size_t i = 0;
    // Names without leading dashes make positional arguments, which are filled in the order they
    // are added. The range is the whole of int32_t, so negative coordinates and points outside the
    // image are accepted.
    for (const char* n : names) app.add_option(n, p.numbers[i++], "pixels")->required()->check(IntRange(INT32_MIN, INT32_MAX));
}

const char* const kPointsHelp = "\"x,y x,y x,y ...\": three or more points, quoted as one argument";

ZEL_COMMAND(Command{"point", "draw one pen dot (widths 2-13 are round)", Io::ImageToImage, Needs::Colours,
                    [](CLI::App& app) -> Action {
                        auto p = AddPen(app, false, false);
                        AddNumbers(app, *p, {"X", "Y"});
                        return [p](BitmapRecord*& image) {
                            // The line colour can be passed without asking Line(), since this
                            // command has no --fill and the outline is therefore always wanted.
                            return zelDrawPointColor(image, p->numbers[0], p->numbers[1], p->width, &p->line, nullptr);
                        };
                    }});

ZEL_COMMAND(Command{"line", "draw a line, both ends included", Io::ImageToImage, Needs::Colours,
                    [](CLI::App& app) -> Action {
                        auto p = AddPen(app, false, true);
                        AddNumbers(app, *p, {"X0", "Y0", "X1", "Y1"});
                        return [p](BitmapRecord*& image) {
                            const auto& n = p->numbers;
                            // The four numbers follow the order of the names above: start column
                            // and row, then end column and row.
                            return zelDrawLineColor(image, n[0], n[1], n[2], n[3], p->width, &p->line, p->style,
                                                    nullptr);
                        };
                    }});

ZEL_COMMAND(Command{"rectangle", "fill and/or outline the rectangle of columns X..X+W-1 and rows Y..Y+H-1",
                    Io::ImageToImage, Needs::Colours, [](CLI::App& app) -> Action {
                        auto p = AddPen(app, true, true);
                        AddNumbers(app, *p, {"X", "Y", "W", "H"});
                        return [p](BitmapRecord*& image) {
                            const auto& n = p->numbers;
                            // Fill() and Line() are never both null, because Line() gives null
                            // only when a fill was asked for; there is always something to draw.
                            return zelDrawRectangleColor(image, n[0], n[1], n[2], n[3], p->Fill(), p->width, p->Line(),
                                                         p->style, nullptr);
                        };
                    }});

ZEL_COMMAND(Command{"polyline", "draw an open chain of segments through three or more points", Io::ImageToImage,
                    Needs::Colours, [](CLI::App& app) -> Action {
                        auto p = AddPen(app, false, true);
                        app.add_option("POINTS", p->points, kPointsHelp)->required();
                        return [p](BitmapRecord*& image) {
                            // The text is parsed when the action runs, not with the command line,
                            // so a malformed list is noticed only then. The vector has to stay in
                            // scope until the call returns, as the library gets a bare pointer
                            // into it.
                            const std::vector<ZelPoint> points = ParsePoints(p->points);
                            return zelDrawPolylineColor(image, points.data(), static_cast<int32_t>(points.size()),
                                                        p->width, &p->line, p->style, nullptr);
                        };
                    }});

ZEL_COMMAND(Command{"polygon", "fill (even-odd) and/or outline a closed polygon of three or more points",
                    Io::ImageToImage, Needs::Colours, [](CLI::App& app) -> Action {
                        auto p = AddPen(app, true, true);
                        app.add_option("POINTS", p->points, kPointsHelp)->required();
                        return [p](BitmapRecord*& image) {
                            const std::vector<ZelPoint> points = ParsePoints(p->points);
                            // The count passed is the number of points, not of coordinates: three
                            // "x,y" pairs make 3.
                            return zelDrawPolygonColor(image, points.data(), static_cast<int32_t>(points.size()),
                                                       p->Fill(), p->width, p->Line(), p->style, nullptr);
                        };
                    }});

ZEL_COMMAND(Command{"circle", "fill and/or outline the circle of radius R around (X, Y)", Io::ImageToImage,
                    Needs::Colours, [](CLI::App& app) -> Action {
                        auto p = AddPen(app, true, true);
                        AddNumbers(app, *p, {"X", "Y", "R"});
                        return [p](BitmapRecord*& image) {
                            // The third number is the radius; it went through the same check as
                            // the coordinates, which does not limit it to positive values.
                            const auto& n = p->numbers;
                            return zelDrawCircleColor(image, n[0], n[1], n[2], p->Fill(), p->width, p->Line(),
                                                      p->style, nullptr);
                        };
                    }});

}  // namespace
}  // namespace zelcli
