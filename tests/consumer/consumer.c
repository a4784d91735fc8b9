// SPDX-License-Identifier: MIT
/*
 * A C program that uses zel as a Windows application would: the public
 * headers compiled as C, the DLLs linked through their import libraries
 * (libzel.dll.a, libzelbase.dll.a), handles of the real Windows types.
 * Exits 0 when every step gives what it should.
 */
#include <stdio.h>
#include <string.h>

#include "zel.h"
#include "zelbase.h"

static int failures = 0;

static void check(int ok, const char *what) {
    if (!ok) {
        fprintf(stderr, "consumer: %s\n", what);
        ++failures;
    }
}

int main(void) {
    static const uint8_t pixels[2][9] = {{10, 20, 30, 40, 50, 60, 70, 80, 90},
                                         {100, 110, 120, 130, 140, 150, 160, 170, 180}};
    BitmapRecord *b = zelAllockBitmap(PX_RGB, 3, 2, 4, NULL);
    HGLOBAL dib = NULL;
    HBITMAP section = NULL;
    int y, i;
    if (b == NULL) {
        fprintf(stderr, "consumer: zelAllockBitmap failed\n");
        return 1;
    }
    for (y = 0; y < 2; ++y) memcpy(b->Data + y * b->BytesPerLine, pixels[y], 9);

    check(zelNegative(b, NULL) == ZEL_OK, "zelNegative failed");
    for (y = 0; y < 2; ++y)
        for (i = 0; i < 9; ++i) check(b->Data[y * b->BytesPerLine + i] == 255 - pixels[y][i], "negative pixel");

    check(zelConvertBitmapIntoDIB(b, &dib) == ZEL_OK && dib != NULL, "zelConvertBitmapIntoDIB failed");
    if (dib != NULL) {
        const BITMAPINFOHEADER *h = (const BITMAPINFOHEADER *)GlobalLock(dib);
        check(h != NULL && h->biSize == 40 && h->biWidth == 3 && h->biHeight == 2 && h->biBitCount == 24,
              "packed DIB header");
        /* The last displayed row comes first, blue green red. */
        check(h != NULL && ((const uint8_t *)(h + 1))[0] == 255 - 120, "packed DIB first byte");
        GlobalUnlock(dib);
        check(GlobalFree(dib) == NULL, "GlobalFree of the packed DIB");
    }

    check(zelConvertBitmapIntoDIBSection(b, &section) == ZEL_OK && section != NULL, "DIB section");
    if (section != NULL) check(DeleteObject(section) != 0, "DeleteObject of the section");

    check(zelGetNumberOfColorsUsed(b) == 6, "colour count");
    zelFreeBitmap(b);
    if (failures == 0) printf("consumer: zel.dll and zelbase.dll used from C\n");
    return failures == 0 ? 0 : 1;
}
