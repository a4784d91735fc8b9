/*
 * zelbase.h: the base imaging library that zel extends.
 *
 * Memory, bitmap records, loading and saving PNG and JPEG files, cloning,
 * colour-depth conversion, colour matching, working-bitmap allocation (zof*),
 * attached data, clipping, resizing, single-bit access, temporary file names
 * and EXIF services. Result codes are 16-bit, 0 for success.
 */
#ifndef ZELBASE_H
#define ZELBASE_H

#include "zel_types.h"

#if defined(_WIN32)
#if defined(ZELBASE_BUILDING_LIBRARY)
#define ZELBASE_API __declspec(dllexport)
#else
#define ZELBASE_API __declspec(dllimport)
#endif
#else
#define ZELBASE_API __attribute__((visibility("default")))
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Result codes of the base library (besides 0). */
enum {
    ZELBASE_ERR_MEMORY = 5,       /* out of memory */
    ZELBASE_ERR_PARAMETER = 16,   /* a bad argument */
    ZELBASE_ERR_FILE_OPEN = 20,   /* the file cannot be opened or created */
    ZELBASE_ERR_FILE_FORMAT = 21, /* not a file format the library reads */
    ZELBASE_ERR_FILE_DATA = 22,   /* the file is damaged or truncated */
    ZELBASE_ERR_CONVERSION = 23   /* the requested pixel type cannot be produced */
};

/* Memory: blocks are not zeroed. */
ZELBASE_API void *zelMemoryAlloc(size_t bytes);
ZELBASE_API void zelMemoryFree(void *block);

/* Bitmap records. zelAllockBitmap returns a record with zeroed pixels (and a
 * colour map for PX_GREY, PX_INDEXED and PX_BINARY), or null. reserved must be null.
 * BytesPerLine is the row's bytes rounded up to a multiple of rowAlignment (0
 * means 1) and must fit in int32_t; a pixel buffer above 2^38 bytes is refused.
 * New records: BitsPerComponent 8 (PX_BINARY: 1, BytesPerPixel 0, ColorCount 2,
 * map black then white), ColorCount 256 and a grey-ramp map for PX_GREY and
 * PX_INDEXED, 0 and no map for the colour types, TransparentColorIndex -1, no
 * attached data, reserved fields 0. A zero width or height is allowed (Data
 * is then null). */
ZELBASE_API BitmapRecord *zelAllockBitmap(uint16_t pixelType, int32_t width, int32_t height,
                                          uint16_t rowAlignment, void *reserved);
/* The same with a depth: bitsPerComponent 8 or 16 (16-bit samples are stored
 * in native byte order, two bytes per component; PX_INDEXED only 8, PX_BINARY
 * only 1, and 0 means the type's usual depth). */
ZELBASE_API BitmapRecord *zelAllockBitmapEx(uint16_t pixelType, int32_t width, int32_t height,
                                            uint16_t rowAlignment, uint16_t bitsPerComponent);
ZELBASE_API void zelFreeBitmap(BitmapRecord *bitmap);
ZELBASE_API BitmapRecord *zelCloneBitmap(const BitmapRecord *bitmap);

/* Attached data. Attached1, Attached2 and Attached3 each hold null or a block
 * from zelMemoryAlloc whose first 8 bytes are its total size in bytes (header
 * included, uint64_t in native byte order), followed by the data. Cloning and
 * zofCopyExtendedData copy such blocks whole; zelFreeBitmap and zofFree release
 * them. zelAttachData stores a copy of size bytes in slot 1, 2 or 3 of the
 * record (replacing and releasing what was there; size 0 clears the slot):
 * 0, 16 for a bad slot or argument, 5 out of memory (the slot is unchanged).
 * zelAttachedDataSize gives the data bytes of a block (0 for null). */
ZELBASE_API uint16_t zelAttachData(BitmapRecord *bitmap, int32_t slot, const void *bytes, size_t size);
ZELBASE_API size_t zelAttachedDataSize(const void *block);

/* Files. zelLoadBitmap reads PNG and JPEG files, recognised by their first
 * bytes; params and info may be null. Natural types: PNG 1-bit grey PX_BINARY,
 * other grey PX_GREY (16-bit files 16 bits per component), grey+alpha and RGBA
 * PX_RGBA, palette PX_INDEXED (first fully transparent tRNS entry as
 * TransparentColorIndex), RGB PX_RGB; JPEG grey PX_GREY, colour and CMYK
 * PX_RGB. params: Origin bottom-up flag, RowAlignment (0 = 1) and PixelType
 * (nonzero: converted, 8 bits per component; PX_BINARY by luminance >= 128,
 * PX_INDEXED by a fixed 3-3-2 palette unless the file is palette or grey);
 * Flags has no effect. Decoded buffers above 2^31 bytes are refused with 5.
 * Codes: 5, 16, 20, 21, 22, 23 as above; *bitmap is null on failure. */
ZELBASE_API uint16_t zelLoadBitmap(const char *fileName, BitmapRecord **bitmap, LoadParameters *params,
                                   LoadInfo *info);
enum { ZELBASE_FORMAT_PNG = 1, ZELBASE_FORMAT_JPEG = 2 };
/* Writes a PNG or JPEG file (quality 1..100 for JPEG, ignored for PNG). */
ZELBASE_API uint16_t zelSaveBitmap(const char *fileName, const BitmapRecord *bitmap, int32_t format,
                                   int32_t quality);

/* Colour-depth conversion in place: mode 19 to PX_RGB (8 bits per component),
 * mode 9 to one-component PX_GREY with 256 levels. */
enum { ZELBASE_DEPTH_RGB = 19, ZELBASE_DEPTH_GREY = 9 };
ZELBASE_API uint16_t zelChangeColorDepth(BitmapRecord *bitmap, void *reserved1, int32_t mode, void *reserved2);

/* The colour as BytesPerPixel bytes in the bitmap's own layout (PX_BINARY:
 * one byte, 1 when the luminance is at least 128). Fields above 255 count as
 * 255; alpha is written as given. PX_GREY: the level nearest the luminance
 * (299 R + 587 G + 114 B + 500) / 1000; PX_INDEXED: the nearest of the first
 * ColorCount entries. 16 for 16-bit bitmaps and other unusable input. */
ZELBASE_API uint16_t zelGetColorArray(const BitmapRecord *bitmap, const ColorRecord *color, uint8_t *buffer);

/* Working bitmaps: nonzero on success. zofAllock/zofAllockEx set every field
 * of a record whatever it held (ColorCount 256 and a grey ramp for PX_GREY and
 * PX_INDEXED, 2 and black/white for PX_BINARY; TransparentColorIndex -1); on
 * failure the record is zeroed. zofCopyExtendedData carries Origin, the base
 * words and deep copies of the attached blocks (all or none). zofCopy and
 * zofResize fill an uninitialised destination; zofCopy with a null
 * destination or the source itself does nothing and returns 0. zofResize
 * averages areas on a shrinking axis and interpolates linearly on a growing
 * one (PX_BINARY and PX_INDEXED: nearest pixel). zofGetTemporaryFilenameW
 * creates an empty file in TMPDIR (or /tmp; GetTempPathW on Windows) and gives
 * its name as UTF-16: 0, 16 (buffer too small), 20 (no file created). */
ZELBASE_API int32_t zofAllock(WorkBitmap *bitmap, uint16_t pixelType, uint16_t rowAlignment, int32_t width,
                              int32_t height);
ZELBASE_API int32_t zofAllockEx(WorkBitmap *bitmap, uint16_t pixelType, uint16_t rowAlignment, int32_t width,
                                int32_t height, uint16_t bitsPerComponent);
/* zofAllockEx without clearing the pixels: the bytes of each row past its
 * pixels (the row padding) are zero, the pixels themselves hold whatever the
 * memory held. For callers that write every pixel before the bitmap is seen. */
ZELBASE_API int32_t zofAllockExUncleared(WorkBitmap *bitmap, uint16_t pixelType, uint16_t rowAlignment, int32_t width,
                                         int32_t height, uint16_t bitsPerComponent);
ZELBASE_API void zofCopyExtendedData(WorkBitmap *destination, const WorkBitmap *source);
ZELBASE_API void zofFree(WorkBitmap *bitmap);
ZELBASE_API uint16_t zofGetClippingRect(const WorkBitmap *bitmap, const WorkRegion *region, WorkRegion *result);
ZELBASE_API uint16_t zofCopy(const WorkBitmap *source, WorkBitmap *destination, const WorkRegion *region);
/* The destination becomes the source scaled to width x height; on failure the
 * destination holds no pixels (Data is null). mode must be 0. */
ZELBASE_API void zofResize(const WorkBitmap *source, WorkBitmap *destination, int32_t width, int32_t height,
                           int32_t mode);
ZELBASE_API int32_t zofGetBitAtBuffer(const uint8_t *row, int32_t x);
ZELBASE_API void zofCleanAndSetBitAtBuffer(uint8_t *row, int32_t x, int32_t value);
ZELBASE_API uint16_t zofGetTemporaryFilenameW(ZELWCHAR *buffer, int32_t size);

/* EXIF services over the saved data of an APP1 marker. */
ZELBASE_API int32_t EXIFGetOrientation(const MetadataEntry *entry, int32_t *orientation);
ZELBASE_API int32_t EXIFSetOrientation(MetadataEntry *entry, int32_t orientation);
ZELBASE_API int32_t EXIFThumbGet(const uint8_t *data, uint32_t length, ThumbInfo *info);

/* Test seam: allocation failure injection and counting. Every allocation made
 * by the base library, and the extension library's own heap use (through
 * zelTestAllocationAllowed), counts. zelTestFailAllocation(n) makes the n-th
 * counted allocation from now fail (n = 0 turns failing off);
 * zelTestAllocationCount tells how many were counted since the last call of
 * zelTestFailAllocation. Only that one allocation fails; later ones succeed.
 * libjpeg's own internal memory is not counted. */
ZELBASE_API void zelTestFailAllocation(int64_t n);
ZELBASE_API int64_t zelTestAllocationCount(void);
ZELBASE_API int32_t zelTestAllocationAllowed(void);

#ifdef __cplusplus
}
#endif

#endif /* ZELBASE_H */
