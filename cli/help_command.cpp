// SPDX-License-Identifier: MIT
// One example line per command, shown by `zel help`, at the end of each
// command's --help and in the README's list of commands. The tool's tests run
// every example, so a command without one, or an example that no longer
// works, fails them.
#include <map>

#include "commands.h"

namespace zelcli {

namespace {

// Gives the one table that CommandExample searches. The key is the bare command name and the value
// is the whole shell line, so the name stands in both and a renamed command has to be changed
// twice: "crop" maps to "zel crop 100 50 200 150 photo.jpg cropped.jpg".
const std::map<std::string, std::string>& Examples() {
    // Built on the first call and kept until the program ends; C++ makes that first initialisation
    // safe when threads race to it. The map sorts its keys itself, so the alphabetical order below
    // only helps the reader. A key entered twice compiles without an error, and only one of its
    // two lines is kept. Single quotes inside an example are part of the text shown: they keep
    // '20,20 200,40 120,180' one argument and stop a POSIX shell from taking the # of '#ffcc00' as
    // the start of a comment.
    static const std::map<std::string, std::string> examples = {
        {"adjust", "zel adjust 10 20 1.2 photo.jpg adjusted.jpg"},
        {"auto-contrast", "zel auto-contrast photo.jpg out.jpg"},
        {"auto-levels", "zel auto-levels photo.jpg out.jpg"},
        {"average", "zel average 5 photo.jpg out.jpg"},
        {"balance", "zel balance 20,0,-20 photo.jpg warmer.jpg"},
        {"batch", "zel batch thumbnail 160 --out thumbs photo.jpg photo.png"},
        {"blur", "zel blur 40 photo.jpg soft.jpg"},
        {"brightness", "zel brightness 25 photo.jpg brighter.jpg"},
        {"capture", "zel capture screen.png"},
        {"circle", "zel circle 240 160 60 --fill gold --color black --width 3 photo.jpg out.jpg"},
        {"clipboard-export", "zel clipboard-export photo.jpg"},
        {"clipboard-import", "zel clipboard-import pasted.png"},
        {"clipboard-roundtrip", "zel clipboard-roundtrip photo.jpg back.png"},
        {"colors", "zel colors photo.png"},
        {"compare", "zel compare photo.png edited.png --diff where.png"},
        {"contrast", "zel contrast 30 photo.jpg out.jpg"},
        {"convert", "zel convert photo.png photo.bmp"},
        {"convolve", "zel convolve --matrix 0,-1,0,-1,5,-1,0,-1,0 photo.jpg out.jpg"},
        {"crop", "zel crop 100 50 200 150 photo.jpg cropped.jpg"},
        {"dib-roundtrip", "zel dib-roundtrip photo.jpg back.bmp"},
        {"drop-shadow", "zel drop-shadow 4 6 photo.png shadow.png"},
        {"edge-detect-heavy", "zel edge-detect-heavy photo.jpg edges.png"},
        {"edge-detect-light", "zel edge-detect-light photo.jpg edges.png"},
        {"edge-detect-medium", "zel edge-detect-medium photo.jpg edges.png"},
        {"emboss", "zel emboss photo.jpg embossed.png"},
        {"emboss-more", "zel emboss-more photo.jpg embossed.png"},
        {"enhance-detail", "zel enhance-detail photo.jpg out.jpg"},
        {"enhance-focus", "zel enhance-focus photo.jpg out.jpg"},
        {"equalize", "zel equalize photo.jpg out.jpg"},
        {"equalize-luminance", "zel equalize-luminance photo.jpg out.jpg"},
        {"flip", "zel flip horizontal photo.jpg mirrored.jpg"},
        {"focus-restoration", "zel focus-restoration photo.jpg out.jpg"},
        {"fonts", "zel fonts"},
        {"gamma", "zel gamma 1.4 photo.jpg out.jpg"},
        {"gaussian-blur", "zel gaussian-blur 7 photo.jpg soft.jpg"},
        {"grey", "zel grey photo.jpg grey.jpg"},
        {"help", "zel help resize"},
        {"hls", "zel hls 10 0 -20 photo.jpg out.jpg"},
        {"info", "zel info photo.jpg"},
        {"jpeg-transform", "zel jpeg-transform exif photo.jpg"},
        {"line", "zel line 10 10 300 200 --color red --width 3 photo.jpg out.jpg"},
        {"log-correction", "zel log-correction photo.jpg out.jpg"},
        {"make-sample", "zel make-sample sample.png"},
        {"maximum", "zel maximum 3 photo.jpg out.jpg"},
        {"median-box", "zel median-box 3 photo.jpg out.jpg"},
        {"median-cross", "zel median-cross 5 photo.jpg out.jpg"},
        {"minimum", "zel minimum 3 photo.jpg out.jpg"},
        {"negative", "zel negative photo.jpg negative.jpg"},
        {"normalize", "zel normalize photo.jpg out.jpg"},
        {"point", "zel point 100 80 --width 9 --color blue photo.jpg out.jpg"},
        {"polygon", "zel polygon '20,20 200,40 120,180' --fill teal photo.jpg out.jpg"},
        {"polyline", "zel polyline '10,10 50,80 90,10' --color navy --width 3 photo.jpg out.jpg"},
        {"rectangle", "zel rectangle 20 20 120 80 --fill '#ffcc00' photo.jpg out.jpg"},
        {"reduce-noise", "zel reduce-noise photo.jpg out.jpg"},
        {"resize", "zel resize --fit 240x240 photo.jpg small.jpg"},
        {"rotate", "zel rotate 90 photo.jpg turned.jpg"},
        {"run", "zel run photo.jpg out.jpg 'resize --width 320' 'sharpen 20' 'text \"zel\" --at 8,8'"},
        {"sepia", "zel sepia 80 photo.jpg old.jpg"},
        {"sharpen", "zel sharpen 30 photo.jpg sharp.jpg"},
        {"soften", "zel soften 50 photo.jpg soft.jpg"},
        {"swap-colors", "zel swap-colors 1 photo.jpg swapped.jpg"},
        {"text", "zel text 'Hello, world' --at 20,20 --height 32 --color white --antialias photo.jpg out.jpg"},
        {"text-card", "zel text-card card.png"},
        {"text-extent", "zel text-extent 'Hello, world' --height 32"},
        {"thumbnail", "zel thumbnail 160 photo.jpg thumb.jpg"},
    };
    // The reference stays good after the return because the map is static; a plain local map here
    // would leave callers with a dangling one.
    return examples;
}

}  // namespace

std::string CommandExample(const std::string& name) {
    // The table is const, so find is used where operator[] would not compile; it also leaves a
    // missing name missing instead of adding an empty entry.
    const auto found = Examples().find(name);
    // The end test has to come before found->second, since the end iterator must not be
    // dereferenced. Comparing with a second Examples() call is valid only because both calls
    // return the same map.
    return found == Examples().end() ? std::string() : found->second;
}

}  // namespace zelcli
