// SPDX-License-Identifier: MIT
// Commands of the rank and noise filters and the drop shadow.
#include "commands.h"

namespace zelcli {
namespace {

// Describes four window filters, a fixed noise filter and a drop shadow as commands, pairing each
// name and help text with a library function. The window filters go through IntCommand, which
// parses one size from 2 to 15 and passes it on; the fixed filter goes through PlainCommand, which
// takes no arguments. The drop shadow has two numbers and a flag, more than those helpers take, so
// it sets up its own options and action.
constexpr Needs kColours = Needs::Colours;

ZEL_COMMAND(IntCommand("maximum", "largest value of every SIZE x SIZE window", "SIZE", "window size", 2, 15, kColours,
                       zelMaximum));
ZEL_COMMAND(IntCommand("minimum", "smallest value of every SIZE x SIZE window", "SIZE", "window size", 2, 15, kColours,
                       zelMinimum));
ZEL_COMMAND(IntCommand("median-box", "median of every SIZE x SIZE window", "SIZE", "window size", 2, 15, kColours,
                       zelMedianBox));
ZEL_COMMAND(IntCommand("median-cross", "median of the middle row and column of every SIZE x SIZE window", "SIZE",
                       "window size", 2, 15, kColours, zelMedianCross));
ZEL_COMMAND(PlainCommand("reduce-noise", "fixed 5 x 5 cross-shaped noise-reducing weighting", kColours, zelReduceNoise));

struct ShadowState {
    int32_t softness = 0, offset = 0;
    bool keepSize = false;
};

ZEL_COMMAND(Command{"drop-shadow",
                    "the image on a larger white canvas with a soft shadow shifted right and down; --keep-size "
                    "shrinks the image so the result keeps its size",
                    Io::ImageToImage, kColours, [](CLI::App& app) -> Action {
                        // Parsing writes into this state after the lambda has returned, and the
                        // action reads it later still, so it lives on the heap; the action's copy
                        // of s keeps it alive.
                        auto s = std::make_shared<ShadowState>();
                        app.add_option("SOFTNESS", s->softness, "blur of the shadow (16 and more: none)")
                            ->required()
                            ->check(IntRange(0, 16));
                        app.add_option("OFFSET", s->offset, "shift of the shadow in pixels")
                            ->required()
                            ->check(IntRange(0, 10000));
                        app.add_flag("--keep-size", s->keepSize, "keep the image's size");
                        return [s](BitmapRecord*& image) {
                            return IntoNewBitmap(image, [&](BitmapRecord* src, BitmapRecord** d) {
                                return zelDropShadow(src, d, s->softness, s->offset, s->keepSize ? 1 : 0);
                            });
                        };
                    }});

}  // namespace
}  // namespace zelcli
