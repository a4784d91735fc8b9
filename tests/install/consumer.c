// SPDX-License-Identifier: MIT
/* Links against an installed zel: makes a bitmap, inverts it, checks a pixel. */
#include <stdio.h>

#include <zel.h>
#include <zelbase.h>

int main(void) {
    BitmapRecord *image = zelAllockBitmap(PX_RGB, 4, 3, 4, NULL);
    BitmapRecord *inverted = NULL;
    if (image == NULL) return 1;
    if (zelResultText(ZELBASE_ERR_FILE_OPEN)[0] == '\0') return 1;
    image->Data[0] = 10;
    if (zelNegative(image, &inverted) != 0 || inverted->Data[0] != 245 || image->Data[0] != 10) {
        fprintf(stderr, "zelNegative gave the wrong result\n");
        return 1;
    }
    zelFreeBitmap(inverted);
    zelFreeBitmap(image);
    puts("linked with zel");
    return 0;
}
