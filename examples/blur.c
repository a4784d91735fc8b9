// SPDX-License-Identifier: MIT
/* blur: blurs a PNG (or JPEG) file with a Gaussian blur and writes a PNG.
 *
 *   blur INPUT OUTPUT.png [SIZE]     SIZE 2 .. 25, default 7
 */
#include <stdio.h>
#include <stdlib.h>

#include <zel.h>
#include <zelbase.h>

int main(int argc, char **argv) {
    if (argc < 3 || argc > 4) {
        fprintf(stderr, "usage: %s INPUT OUTPUT.png [SIZE]\n", argv[0]);
        return 2;
    }
    const int32_t size = argc == 4 ? atoi(argv[3]) : 7;

    BitmapRecord *image = NULL;
    uint16_t code = zelLoadBitmap(argv[1], &image, NULL, NULL);
    if (code != 0) {
        fprintf(stderr, "%s: %s\n", argv[1], zelResultText(code));
        return 1;
    }
    /* In place: the record receives the blurred pixels. */
    code = zelGaussianBlur(image, NULL, size);
    if (code == 0) code = zelSaveBitmap(argv[2], image, ZELBASE_FORMAT_PNG, 0);
    if (code != 0) fprintf(stderr, "blur: %s\n", zelResultText(code));
    zelFreeBitmap(image);
    return code == 0 ? 0 : 1;
}
