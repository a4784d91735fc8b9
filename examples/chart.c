// SPDX-License-Identifier: MIT
/* chart: draws a small labelled bar chart with shapes and text and writes it
 * as a PNG file.
 *
 *   chart OUTPUT.png
 */
#include <stdio.h>

#include <zel.h>
#include <zelbase.h>

#define CHECK(call)                                                        \
    do {                                                                   \
        uint16_t code_ = (call);                                           \
        if (code_ != 0) {                                                  \
            fprintf(stderr, "%s: %s\n", #call, zelResultText(code_));      \
            zelFreeBitmap(chart);                                          \
            return 1;                                                      \
        }                                                                  \
    } while (0)

int main(int argc, char **argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: %s OUTPUT.png\n", argv[0]);
        return 2;
    }
    const ColorRecord white = {255, 255, 255, 255}, black = {0, 0, 0, 255};
    const ColorRecord bars[4] = {{220, 60, 50, 255}, {240, 170, 40, 255}, {60, 160, 90, 255}, {50, 110, 200, 255}};
    const char *labels[4] = {"Mon", "Tue", "Wed", "Thu"};
    const int32_t values[4] = {60, 95, 40, 120};

    BitmapRecord *chart = zelAllockBitmap(PX_RGB, 320, 200, 4, NULL);
    if (chart == NULL) return 1;
    CHECK(zelDrawRectangleColor(chart, 0, 0, 320, 200, &white, 0, NULL, 0, NULL));

    /* Axes, then one bar per value with its label under it. */
    CHECK(zelDrawLineColor(chart, 40, 20, 40, 160, 2, &black, 0, NULL));
    CHECK(zelDrawLineColor(chart, 40, 160, 300, 160, 2, &black, 0, NULL));
    ZelPoint trend[4];
    for (int i = 0; i < 4; ++i) {
        const int32_t x = 60 + i * 60, top = 160 - values[i];
        CHECK(zelDrawRectangleColor(chart, x, top, 40, values[i], &bars[i], 1, &black, 0, NULL));
        CHECK(zelAddText(chart, labels[i], "DejaVu Sans", x + 6, 166, 14, 0, 0, 0, 0, 0, 1, &black));
        trend[i].X = x + 20;
        trend[i].Y = top - 8;
    }
    /* A dashed trend line through the bar tops, a dot on each. */
    CHECK(zelDrawPolylineColor(chart, trend, 4, 1, &black, 1, NULL));
    for (int i = 0; i < 4; ++i) CHECK(zelDrawCircleColor(chart, trend[i].X, trend[i].Y, 3, &black, 0, NULL, 0, NULL));
    CHECK(zelAddText(chart, "Visitors", "DejaVu Sans", 50, 2, 16, 0, 0, 1, 0, 0, 1, &black));

    CHECK(zelSaveBitmap(argv[1], chart, ZELBASE_FORMAT_PNG, 0));
    zelFreeBitmap(chart);
    return 0;
}
