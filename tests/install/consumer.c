// SPDX-License-Identifier: MIT
/* Links against an installed zel: makes a bitmap, inverts it, checks a pixel,
 * hands it over as a packed DIB and checks the version macros. */
#include <stdio.h>
#include <string.h>

#include <zel.h>
#include <zel_platform.h>
#include <zel_version.h>
#include <zelbase.h>

#ifndef EXPECTED_VERSION
#define EXPECTED_VERSION ZEL_VERSION_STRING
#endif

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
    /* zel_platform.h: the packed DIB of the bitmap through the handle functions. */
    HGLOBAL dib = NULL;
    if (zelConvertBitmapIntoDIB(image, &dib) != 0 || zelGlobalSize(dib) < 40 || zelGlobalFree(dib) != NULL) {
        fprintf(stderr, "the packed DIB could not be made and freed\n");
        return 1;
    }
    /* The version macros agree with each other and with the package's version. */
    char joined[32];
    snprintf(joined, sizeof joined, "%d.%d.%d", ZEL_VERSION_MAJOR, ZEL_VERSION_MINOR, ZEL_VERSION_PATCH);
    if (strcmp(joined, ZEL_VERSION_STRING) != 0 || strcmp(ZEL_VERSION_STRING, EXPECTED_VERSION) != 0) {
        fprintf(stderr, "version macros %s / %s, package %s\n", joined, ZEL_VERSION_STRING, EXPECTED_VERSION);
        return 1;
    }
    zelFreeBitmap(inverted);
    zelFreeBitmap(image);
    puts("linked with zel");
    return 0;
}
