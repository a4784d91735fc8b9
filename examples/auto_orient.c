// SPDX-License-Identifier: MIT
/* auto_orient: turns every JPEG file of a folder upright by its EXIF
 * orientation, losslessly and in place (the thumbnail too; the orientation is
 * reset to 1). Files that need no turn are rewritten unchanged.
 *
 *   auto_orient FOLDER
 */
#include <dirent.h>
#include <stdio.h>
#include <string.h>
#include <strings.h>

#include <zel.h>

/* The name as UTF-16 (ZELWCHAR), from UTF-8; 0 when it does not fit. */
static int ToWide(const char *utf8, ZELWCHAR *out, size_t room) {
    size_t n = 0;
    const unsigned char *s = (const unsigned char *)utf8;
    while (*s) {
        unsigned long c = *s++;
        int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
        if (extra) c &= 0x3F >> extra;
        while (extra-- > 0 && (*s & 0xC0) == 0x80) c = (c << 6) | (*s++ & 0x3F);
        if (c >= 0x10000) {
            if (n + 2 >= room) return 0;
            c -= 0x10000;
            out[n++] = (ZELWCHAR)(0xD800 + (c >> 10));
            out[n++] = (ZELWCHAR)(0xDC00 + (c & 0x3FF));
        } else {
            if (n + 1 >= room) return 0;
            out[n++] = (ZELWCHAR)c;
        }
    }
    out[n] = 0;
    return 1;
}

static int IsJpegName(const char *name) {
    const char *dot = strrchr(name, '.');
    return dot != NULL && (strcasecmp(dot, ".jpg") == 0 || strcasecmp(dot, ".jpeg") == 0);
}

int main(int argc, char **argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
        return 2;
    }
    DIR *folder = opendir(argv[1]);
    if (folder == NULL) {
        perror(argv[1]);
        return 1;
    }
    int failures = 0, done = 0;
    struct dirent *entry;
    while ((entry = readdir(folder)) != NULL) {
        if (!IsJpegName(entry->d_name)) continue;
        char path[4096];
        ZELWCHAR wide[1024];
        snprintf(path, sizeof path, "%s/%s", argv[1], entry->d_name);
        if (!ToWide(path, wide, sizeof wide / sizeof wide[0])) continue;
        const uint16_t code = zelJpegLosslessTransform(wide, 6); /* 6: upright by EXIF */
        printf("%s: %s\n", path, zelResultText(code));
        if (code != 0) ++failures;
        ++done;
    }
    closedir(folder);
    printf("%d JPEG files, %d failed\n", done, failures);
    return failures == 0 ? 0 : 1;
}
