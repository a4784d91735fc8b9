// SPDX-License-Identifier: MIT
/* clipboard: puts a small picture on the clipboard, reads it back and checks
 * that every pixel survived. On Linux the clipboard is the desktop's when
 * DISPLAY names a display, otherwise the process's own.
 */
#include <stdio.h>

#include <zel.h>
#include <zelbase.h>

/* The red, green and blue of the pixel at column x of displayed row y. */
static void PixelAt(const BitmapRecord *b, int32_t x, int32_t y, int rgb[3]) {
    const int32_t row = (b->Origin & ZEL_ORIGIN_BOTTOM_UP) ? b->Height - 1 - y : y;
    const uint8_t *p = b->Data + (size_t)row * b->BytesPerLine + (size_t)x * b->BytesPerPixel;
    const int bgr = b->PixelType == PX_BGR || b->PixelType == PX_BGRA;
    rgb[0] = p[bgr ? 2 : 0];
    rgb[1] = p[1];
    rgb[2] = p[bgr ? 0 : 2];
}

int main(void) {
    BitmapRecord *picture = zelAllockBitmap(PX_RGB, 24, 16, 4, NULL);
    BitmapRecord *pasted = NULL;
    if (picture == NULL) return 1;
    for (int32_t y = 0; y < picture->Height; ++y)
        for (int32_t x = 0; x < picture->Width; ++x) {
            uint8_t *p = picture->Data + (size_t)y * picture->BytesPerLine + (size_t)x * 3;
            p[0] = (uint8_t)(x * 10);
            p[1] = (uint8_t)(y * 15);
            p[2] = 128;
        }

    uint16_t code = zelExportIntoClipboard(picture);
    if (code == 0) code = zelImportFromClipboard(&pasted);
    if (code != 0) {
        fprintf(stderr, "clipboard: %s\n", zelResultText(code));
        zelFreeBitmap(picture);
        return 1;
    }
    int same = pasted->Width == picture->Width && pasted->Height == picture->Height;
    for (int32_t y = 0; same && y < picture->Height; ++y)
        for (int32_t x = 0; same && x < picture->Width; ++x) {
            int a[3], b[3];
            PixelAt(picture, x, y, a);
            PixelAt(pasted, x, y, b);
            same = a[0] == b[0] && a[1] == b[1] && a[2] == b[2];
        }
    printf("%dx%d picture through the clipboard: %s\n", pasted->Width, pasted->Height,
           same ? "every pixel kept" : "pixels differ");
    zelFreeBitmap(pasted);
    zelFreeBitmap(picture);
    return same ? 0 : 1;
}
