// SPDX-License-Identifier: MIT
/**
 * @file zelbase.h
 * @brief The base imaging library that zel extends (zelbase).
 *
 * Memory, bitmap records, loading and saving PNG and JPEG files, cloning,
 * colour-depth conversion, colour matching, working-bitmap allocation (zof*),
 * attached data, clipping, resizing, single-bit access, temporary file names
 * and EXIF services. Result codes are 16-bit, 0 for success (see
 * zelResultText()). Every record, buffer and block these functions hand out
 * is released by this library (zelFreeBitmap(), zelMemoryFree(), zofFree()).
 */
#ifndef ZELBASE_H
#define ZELBASE_H

#include "zel_types.h"

/** @brief Marks the functions of the base library (dllexport/dllimport on Windows, default visibility elsewhere). */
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

/** @brief Result codes of the base library besides 0 (see zelResultText()). */
enum {
    ZELBASE_ERR_MEMORY = 5,       /**< out of memory */
    ZELBASE_ERR_PARAMETER = 16,   /**< a bad argument */
    ZELBASE_ERR_FILE_OPEN = 20,   /**< the file cannot be opened or created */
    ZELBASE_ERR_FILE_FORMAT = 21, /**< not a file format the library reads */
    ZELBASE_ERR_FILE_DATA = 22,   /**< the file is damaged or truncated */
    ZELBASE_ERR_CONVERSION = 23,  /**< the requested pixel type cannot be produced */
    ZELBASE_ERR_FILE_WRITE = 24,  /**< the file could not be written or put in place (a full disk, for
                                       example); an existing file of that name is as it was */
    ZELBASE_ERR_UNAVAILABLE = 25, /**< the format is not available in this build (GIF, TIFF and WebP in
                                       the Windows build) */
    ZELBASE_ERR_VARIANT = 26      /**< a variant of a known format that the library does not read (a BMP
                                       holding JPEG or PNG data, a TIFF of floating-point samples) */
};

/**
 * @brief Allocates a block of memory (not zeroed).
 * @param bytes the size in bytes; 0 still gives a distinct block.
 * @return the block, owned by the caller and freed with zelMemoryFree(), or null when out of memory.
 *
 * @par Example
 * @code
 * uint8_t *bytes = zelMemoryAlloc(1024);
 * if (bytes) zelMemoryFree(bytes);
 * @endcode
 */
ZELBASE_API void *zelMemoryAlloc(size_t bytes);
/**
 * @brief Frees a block of zelMemoryAlloc().
 * @param block the block, or null (nothing happens).
 *
 * @par Example
 * @code
 * void *block = zelMemoryAlloc(64);
 * zelMemoryFree(block);
 * zelMemoryFree(NULL);   // allowed, does nothing
 * @endcode
 */
ZELBASE_API void zelMemoryFree(void *block);

/**
 * @brief Allocates a bitmap record with zeroed pixels.
 *
 * New records: BitsPerComponent 8 (PX_BINARY: 1, BytesPerPixel 0, ColorCount
 * 2, colour map black then white), ColorCount 256 and a grey-ramp colour map
 * for PX_GREY and PX_INDEXED, 0 and no colour map for the colour types,
 * TransparentColorIndex -1, Origin 0 (top-down), no attached data, reserved
 * fields 0. BytesPerLine is the row's bytes rounded up to a multiple of
 * @p rowAlignment and must fit in int32_t; a pixel buffer above 2^38 bytes is
 * refused.
 *
 * @param pixelType one of the PX_ codes.
 * @param width the width in pixels, 0 or more (0: Data is null).
 * @param height the height in pixels, 0 or more (0: Data is null).
 * @param rowAlignment the row alignment in bytes (for example 1 or 4); 0 means 1.
 * @param reserved must be null.
 * @return the new record, owned by the caller and freed with zelFreeBitmap(),
 *         or null for a bad argument or when out of memory.
 *
 * @par Example
 * @code
 * BitmapRecord *canvas = zelAllockBitmap(PX_RGB, 640, 480, 4, NULL);   // black, rows padded to 4 bytes
 * if (canvas) {
 *     memset(canvas->Data, 255, (size_t)canvas->BytesPerLine * canvas->Height);   // white
 *     zelFreeBitmap(canvas);
 * }
 * @endcode
 */
ZELBASE_API BitmapRecord *zelAllockBitmap(uint16_t pixelType, int32_t width, int32_t height,
                                          uint16_t rowAlignment, void *reserved);
/**
 * @brief Allocates a bitmap record of a given depth with zeroed pixels.
 *
 * As zelAllockBitmap(); 16-bit samples are stored in native byte order, two
 * bytes per component.
 *
 * @param pixelType one of the PX_ codes.
 * @param width the width in pixels, 0 or more.
 * @param height the height in pixels, 0 or more.
 * @param rowAlignment the row alignment in bytes; 0 means 1.
 * @param bitsPerComponent 8 or 16 (PX_INDEXED only 8, PX_BINARY only 1); 0 means the type's usual depth.
 * @return the new record, owned by the caller and freed with zelFreeBitmap(),
 *         or null for a bad argument or when out of memory.
 *
 * @par Example
 * @code
 * BitmapRecord *deep = zelAllockBitmapEx(PX_GREY, 64, 64, 1, 16);   // 16-bit grey
 * zelFreeBitmap(deep);
 * @endcode
 */
ZELBASE_API BitmapRecord *zelAllockBitmapEx(uint16_t pixelType, int32_t width, int32_t height,
                                            uint16_t rowAlignment, uint16_t bitsPerComponent);
/**
 * @brief Frees a bitmap record with its pixels, colour map and attached data.
 * @param bitmap a record of this library (or of a zel operation), or null (nothing happens).
 *
 * @par Example
 * @code
 * BitmapRecord *copy = zelCloneBitmap(image);
 * zelFreeBitmap(copy);
 * zelFreeBitmap(NULL);   // allowed, does nothing
 * @endcode
 */
ZELBASE_API void zelFreeBitmap(BitmapRecord *bitmap);
/**
 * @brief Makes an independent copy of a bitmap.
 *
 * Every field is copied; the pixels (Height x BytesPerLine bytes), the colour
 * map and the attached blocks get blocks of their own.
 *
 * @param bitmap the bitmap, read only.
 * @return the copy, owned by the caller and freed with zelFreeBitmap(), or
 *         null when @p bitmap is null or malformed (an unknown pixel type or
 *         depth, a BytesPerPixel that contradicts them, negative sizes, rows
 *         shorter than their pixels, no pixel buffer for a non-empty image, a
 *         PX_INDEXED colour count outside 0..256) or memory runs out.
 *
 * @par Example
 * @code
 * BitmapRecord *before = zelCloneBitmap(image);   // keep the original
 * zelSharpen(image, NULL, 60);
 * zelFreeBitmap(before);
 * @endcode
 */
ZELBASE_API BitmapRecord *zelCloneBitmap(const BitmapRecord *bitmap);
/**
 * @brief Sets how many threads the base library may split a large copy over (the pixels of zelCloneBitmap()), for the
 *        calls that start afterwards.
 *
 * The count otherwise comes from the environment variable ZEL_THREADS (read once: a whole number from 1 to 256; any
 * other value is ignored) or, without it, from the cores the process may use, at most 32. Copies of less than about
 * 256 KiB stay on the calling thread. The copy is the same whatever the count; its one allocation is made on the
 * calling thread before the bands start. The extension library's thread setter sets this count too.
 * @param count 1 to copy on the calling thread, up to 256; 0 or less returns to the default.
 *
 * @par Example
 * @code
 * zelSetBaseThreadCount(1);   // clones on the calling thread only
 * BitmapRecord *copy = zelCloneBitmap(image);
 * zelFreeBitmap(copy);
 * zelSetBaseThreadCount(0);   // back to ZEL_THREADS or the cores
 * @endcode
 */
ZELBASE_API void zelSetBaseThreadCount(int32_t count);

/**
 * @brief Stores a copy of caller data in attached-data slot 1, 2 or 3 of a record.
 *
 * Attached1, Attached2 and Attached3 each hold null or a block from
 * zelMemoryAlloc() whose first 8 bytes are its total size in bytes (header
 * included, uint64_t in native byte order), followed by the data. Cloning and
 * zofCopyExtendedData() copy such blocks whole; zelFreeBitmap() and zofFree()
 * release them. What was in the slot is released.
 *
 * @param bitmap the record, changed in place.
 * @param slot 1, 2 or 3.
 * @param bytes the data to copy (may be null only when @p size is 0).
 * @param size the data bytes; 0 clears the slot.
 * @retval 0 success.
 * @retval ZELBASE_ERR_PARAMETER (16) a null record, a bad slot or null data.
 * @retval ZELBASE_ERR_MEMORY (5) out of memory; the slot is unchanged.
 *
 * @par Example
 * @code
 * static const uint8_t note[] = "drawn by zel";
 * if (zelAttachData(image, 3, note, sizeof note) == 0)
 *     printf("%zu bytes attached\n", zelAttachedDataSize(image->Attached3));
 * @endcode
 */
ZELBASE_API uint16_t zelAttachData(BitmapRecord *bitmap, int32_t slot, const void *bytes, size_t size);
/**
 * @brief The data bytes of an attached-data block (its size without the 8-byte header).
 * @param block the block (BitmapRecord::Attached1 and so on), or null.
 * @return the data bytes; 0 for null.
 *
 * @par Example
 * @code
 * if (image->Attached1) printf("EXIF block of %zu bytes\n", zelAttachedDataSize(image->Attached1));
 * @endcode
 */
ZELBASE_API size_t zelAttachedDataSize(const void *block);

/** @brief File formats of zelSaveBitmap() and zelSaveBitmapToMemory() (the same numbers as LoadInfo::FileFormat). */
enum {
    ZELBASE_FORMAT_PNG = 1,  /**< PNG */
    ZELBASE_FORMAT_JPEG = 2, /**< JPEG */
    ZELBASE_FORMAT_BMP = 3,  /**< BMP */
    ZELBASE_FORMAT_GIF = 4,  /**< GIF (giflib) */
    ZELBASE_FORMAT_TIFF = 5, /**< TIFF (libtiff) */
    ZELBASE_FORMAT_WEBP = 6  /**< WebP (libwebp) */
};

/**
 * @brief Loads a PNG, JPEG, BMP, GIF, TIFF or WebP file into a new bitmap.
 *
 * The format is recognised by the file's first bytes. Natural types: PNG 1-bit
 * grey PX_BINARY, other grey PX_GREY (16-bit files 16 bits per component),
 * grey+alpha and RGBA PX_RGBA, palette PX_INDEXED (the first fully transparent
 * tRNS entry as TransparentColorIndex; a 1-bit palette keeps its entries,
 * so its two colours), RGB PX_RGB; JPEG grey PX_GREY, colour and CMYK PX_RGB; BMP (every header: OS/2 1.x and 2.x, Windows 40 bytes and
 * V2 to V5; 1 to 32 bits, RLE8 and RLE4, bit fields, top-down rows) 1 bit
 * PX_BINARY with the file's two table colours as its colour map, 2 to 8 bits
 * PX_INDEXED, 16 and 24 bits PX_BGR, 32 bits PX_BGR when opaque or PX_BGRA:
 * a BI_RGB 32-bit file whose fourth byte is zero in every pixel is opaque,
 * otherwise the fourth byte is its alpha, and bit fields give alpha only with
 * an alpha mask; a colour table of biClrUsed entries (2^bits when 0 or more)
 * ends where bfOffBits says the pixels start, and a bfOffBits of 0 or inside
 * the headers puts the pixels right after the table; runs that overrun a row
 * are clipped (the rest of the run is dropped, not carried into the next
 * row), a zero width or height and rows the file does not hold are damage
 * (22), JPEG or PNG data inside a BMP give 26;
 * GIF PX_INDEXED (the first image on the logical screen, its transparent
 * index as TransparentColorIndex); TIFF (the first page) 1-bit grey or
 * palette PX_BINARY with its two colours, 8-bit grey PX_GREY, 8-bit palette
 * PX_INDEXED, anything else PX_RGB or, with alpha, PX_RGBA; WebP PX_RGB or,
 * with alpha, PX_RGBA (an animation: its first frame, PX_RGBA).
 * LoadInfo::Frames counts the frames of an animation and the pages of a TIFF.
 * Decoded buffers above 2^31 bytes, or above the decoders' memory bound, are
 * refused before anything is allocated. The bound is the environment
 * variable ZEL_JPEG_MAX_MEMORY (bytes, optionally with a K, M, G, KiB, MiB or GiB suffix,
 * read once per process) or by default the lesser of half the physical memory
 * and 4 GiB; JPEG files of more than 100 scans are refused the same way.
 *
 * @param fileName the file name (UTF-8 on Linux, the ANSI code page on Windows).
 * @param bitmap receives the new bitmap, owned by the caller and freed with
 *        zelFreeBitmap(); null on failure.
 * @param params null for the defaults, or, read only: Origin (0 or
 *        #ZEL_ORIGIN_BOTTOM_UP), RowAlignment (0 = 1, at most 65535) and PixelType
 *        (nonzero: converted, 8 bits per component; PX_BINARY by luminance >= 128,
 *        PX_INDEXED by a fixed 3-3-2 palette unless the file is palette or grey);
 *        Flags has no effect.
 * @param info null, or a record filled with the file's format, size and depth on
 *        success (zeroed on failure).
 * @retval 0 success.
 * @retval ZELBASE_ERR_PARAMETER (16) a null name or @p bitmap, or a RowAlignment above 65535.
 * @retval ZELBASE_ERR_FILE_OPEN (20) the file cannot be opened.
 * @retval ZELBASE_ERR_FILE_FORMAT (21) not a PNG, JPEG, BMP, GIF, TIFF or WebP file.
 * @retval ZELBASE_ERR_UNAVAILABLE (25) a GIF, TIFF or WebP file in a build without these formats (Windows).
 * @retval ZELBASE_ERR_FILE_DATA (22) the file is damaged or truncated.
 * @retval ZELBASE_ERR_VARIANT (26) a BMP holding JPEG or PNG data (or OS/2 Huffman, RLE24 or CMYK rows),
 *         or a TIFF whose samples libtiff's RGBA reader does not take (floating point, for example).
 * @retval ZELBASE_ERR_CONVERSION (23) the requested PixelType is not a pixel type.
 * @retval ZELBASE_ERR_MEMORY (5) out of memory, or the decoded image is above
 *         2^31 bytes or the memory bound, or a JPEG file has more than 100 scans.
 *
 * @par Example
 * @code
 * BitmapRecord *grey = NULL;
 * LoadParameters params = {0};
 * LoadInfo info;
 * params.PixelType = PX_GREY;   // converted while loading
 * uint16_t code = zelLoadBitmap("in.png", &grey, &params, &info);
 * if (code == 0) printf("%d x %d\n", (int)info.Width, (int)info.Height);
 * else fprintf(stderr, "%s\n", zelResultText(code));
 * zelFreeBitmap(grey);
 * @endcode
 */
ZELBASE_API uint16_t zelLoadBitmap(const char *fileName, BitmapRecord **bitmap, LoadParameters *params,
                                   LoadInfo *info);

/**
 * @brief Writes a bitmap to a PNG, JPEG, BMP, GIF, TIFF or WebP file, rows in display order.
 *
 * PNG: PX_GREY as 8-bit grey (fewer levels as their intensities), 16-bit
 * bitmaps as 16-bit PNG, PX_INDEXED as a palette with TransparentColorIndex as
 * a transparent entry, PX_BINARY as 1-bit grey (a black/white map) or a 1-bit
 * two-entry palette (any other map), colour types as RGB or RGBA.
 * The row filters and the zlib setting are picked by trial: bands of 16 rows,
 * one in every 512, are compressed with libpng's defaults (every filter,
 * level 6; no filter for palettes and 1-bit rows), with every filter under
 * Huffman coding only and with the up filter at level 3, and the file is
 * written with the first of the two fast settings whose bands came out no
 * bigger than the defaults', else with the defaults (a bitmap of at most 16
 * rows always with the defaults). The same bitmap always gives the same
 * bytes. On one core a 6 MP photo decoded from a JPEG took 0.53 s for
 * 8.07 MB against libpng's defaults' 1.57 s for 8.92 MB, a noisy photo
 * 0.43 s against 1.09 s at 9.92 MB for 9.93, a screenshot 74 ms against
 * 64 ms (the trial's cost) at the same size. The bands are a sample (about
 * 3 % of the rows): a picture whose sampled rows are unlike the rest can
 * come out bigger than with the defaults.
 * JPEG: PX_GREY and PX_BINARY as grey, everything else as RGB, alpha dropped,
 * 16-bit samples scaled to 8 bits. BMP (a 40-byte header, bottom-up BI_RGB
 * rows): PX_BINARY as 1-bit rows with its two colour-map entries, PX_INDEXED
 * as 8-bit rows with its colour map, PX_GREY as 8-bit rows with its levels'
 * intensities, colour types as 24-bit or (with alpha) 32-bit rows, 16-bit
 * samples scaled to 8 bits. GIF: one image; PX_INDEXED with its
 * colour map and transparent index, PX_GREY as its levels' intensities,
 * PX_BINARY as its two colours, everything else through the fixed 3-3-2
 * palette of the PX_INDEXED conversion, alpha dropped; at most 65535 a side.
 * TIFF (LZW): PX_BINARY as 1-bit (grey for a black/white map, else a
 * two-entry palette), PX_GREY as 8-bit grey, PX_INDEXED as an 8-bit palette
 * (no transparent index), colour types as 8-bit RGB or RGBA. WebP: RGB or,
 * with alpha (or a transparent index), RGBA; at most 16383 a side.
 *
 * An existing file is replaced only by a complete new one: the file is
 * written to a temporary file in the same directory, flushed, synced and
 * closed, and then renamed over the old one, which keeps its permission bits.
 * On Linux the temporary file has no name until its data are complete
 * (O_TMPFILE, where the file system has it), so a process killed during a
 * save leaves nothing behind. A symbolic link is followed and its target replaced; a target that is not a
 * regular file (a pipe, a device) is written directly.
 *
 * @param fileName the file name.
 * @param bitmap the bitmap, read only; at least 1 x 1 pixels (JPEG: at most 65500 a side).
 * @param format one of the ZELBASE_FORMAT_ numbers.
 * @param quality the JPEG quality, 1 .. 100; the WebP quality, 0 for lossless
 *        or 1 .. 100 for lossy; ignored for PNG (its setting is picked as
 *        above), BMP, GIF and TIFF.
 * @retval 0 success.
 * @retval ZELBASE_ERR_PARAMETER (16) a null name or bitmap, an unreadable or empty bitmap, an unknown format, a quality out of range, or a size the format cannot hold.
 * @retval ZELBASE_ERR_UNAVAILABLE (25) GIF, TIFF or WebP in a build without these formats (Windows).
 * @retval ZELBASE_ERR_FILE_OPEN (20) the file (or its temporary file) cannot be created or opened.
 * @retval ZELBASE_ERR_FILE_WRITE (24) writing, flushing, syncing, closing or the replacement failed; an existing file is as it was.
 * @retval ZELBASE_ERR_MEMORY (5) out of memory.
 *
 * @par Example
 * @code
 * uint16_t code = zelSaveBitmap("out.jpg", image, ZELBASE_FORMAT_JPEG, 85);
 * if (code != 0) fprintf(stderr, "%s\n", zelResultText(code));
 * @endcode
 */
ZELBASE_API uint16_t zelSaveBitmap(const char *fileName, const BitmapRecord *bitmap, int32_t format,
                                   int32_t quality);

/**
 * @brief Loads an image from bytes in memory into a new bitmap.
 *
 * Exactly as zelLoadBitmap() reads a file holding these bytes: the same
 * formats, recognised by their first bytes, the same load parameters, the
 * same information record, the same decoder limits and the same codes (20
 * does not occur).
 *
 * @param bytes the image's bytes, read only (may be null only when @p size is 0).
 * @param size the number of bytes.
 * @param bitmap receives the new bitmap, owned by the caller and freed with
 *        zelFreeBitmap(); null on failure.
 * @param params null for the defaults, or the load parameters, read only (as zelLoadBitmap()).
 * @param info null, or a record filled on success (zeroed on failure), as zelLoadBitmap() fills it.
 * @retval 0 success.
 * @retval ZELBASE_ERR_PARAMETER (16) a null @p bitmap, null @p bytes with a nonzero @p size, or a RowAlignment above 65535.
 * @retval ZELBASE_ERR_FILE_FORMAT (21) not a format the library reads (an empty buffer included).
 * @retval ZELBASE_ERR_FILE_DATA (22) the data are damaged or truncated.
 * @retval ZELBASE_ERR_CONVERSION (23) the requested PixelType is not a pixel type.
 * @retval ZELBASE_ERR_UNAVAILABLE (25) a format this build does not have (as zelLoadBitmap()).
 * @retval ZELBASE_ERR_MEMORY (5) out of memory, or beyond the decoder limits (as zelLoadBitmap()).
 *
 * @par Example
 * @code
 * void *png = NULL;
 * size_t size = 0;
 * BitmapRecord *back = NULL;
 * LoadInfo info;
 * if (zelSaveBitmapToMemory(image, ZELBASE_FORMAT_PNG, 0, &png, &size) == 0) {
 *     if (zelLoadBitmapFromMemory(png, size, &back, NULL, &info) == 0)
 *         printf("%d x %d from %zu bytes\n", (int)info.Width, (int)info.Height, size);
 *     zelFreeBitmap(back);
 *     zelMemoryFree(png);
 * }
 * @endcode
 */
ZELBASE_API uint16_t zelLoadBitmapFromMemory(const void *bytes, size_t size, BitmapRecord **bitmap,
                                             LoadParameters *params, LoadInfo *info);

/**
 * @brief Encodes a bitmap as the bytes of an image file, in memory.
 *
 * The bytes are exactly those zelSaveBitmap() writes to a file for the same
 * bitmap, format and quality.
 *
 * @param bitmap the bitmap, read only; at least 1 x 1 pixels.
 * @param format one of the ZELBASE_FORMAT_ numbers.
 * @param quality as for zelSaveBitmap(): JPEG 1 .. 100, WebP 0 (lossless) .. 100; ignored by the other formats.
 * @param bytes receives a new block holding the file's bytes, allocated by
 *        this library and freed by the caller with zelMemoryFree(); null on failure.
 * @param size receives the number of bytes (0 on failure).
 * @retval 0 success.
 * @retval ZELBASE_ERR_PARAMETER (16) a null argument, an unreadable or empty bitmap, an unknown format, a quality out of range, or a bitmap the format cannot hold (as zelSaveBitmap()).
 * @retval ZELBASE_ERR_UNAVAILABLE (25) GIF, TIFF or WebP in a build without these formats (Windows).
 * @retval ZELBASE_ERR_MEMORY (5) out of memory.
 *
 * @par Example
 * @code
 * void *jpeg = NULL;
 * size_t size = 0;
 * uint16_t code = zelSaveBitmapToMemory(image, ZELBASE_FORMAT_JPEG, 85, &jpeg, &size);
 * if (code == 0) printf("a JPEG file of %zu bytes\n", size);
 * else fprintf(stderr, "%s\n", zelResultText(code));
 * zelMemoryFree(jpeg);
 * @endcode
 */
ZELBASE_API uint16_t zelSaveBitmapToMemory(const BitmapRecord *bitmap, int32_t format, int32_t quality, void **bytes,
                                           size_t *size);

/** @brief Modes of zelChangeColorDepth(). */
enum {
    ZELBASE_DEPTH_RGB = 19, /**< to PX_RGB, 8 bits per component */
    ZELBASE_DEPTH_GREY = 9  /**< to one-component PX_GREY with 256 levels (the luminance) */
};
/**
 * @brief Converts a bitmap in place to PX_RGB or to 256-level PX_GREY.
 *
 * Every pixel type and 16-bit bitmaps are accepted; alpha is dropped. Size,
 * origin, row alignment and attached data stay. A bitmap already of the target
 * kind is left as it is. Re-read Data and ColorMap afterwards.
 *
 * @param bitmap the bitmap, changed in place.
 * @param reserved1 not used; pass null.
 * @param mode #ZELBASE_DEPTH_RGB (19) or #ZELBASE_DEPTH_GREY (9).
 * @param reserved2 not used; pass null.
 * @retval 0 success.
 * @retval ZELBASE_ERR_PARAMETER (16) a null or unreadable bitmap, or an unknown mode.
 * @retval ZELBASE_ERR_MEMORY (5) out of memory; the bitmap is unchanged.
 *
 * @par Example
 * @code
 * BitmapRecord *grey = zelCloneBitmap(image);
 * if (grey && zelChangeColorDepth(grey, NULL, ZELBASE_DEPTH_GREY, NULL) == 0)
 *     zelSaveBitmap("grey.png", grey, ZELBASE_FORMAT_PNG, 0);
 * zelFreeBitmap(grey);
 * @endcode
 */
ZELBASE_API uint16_t zelChangeColorDepth(BitmapRecord *bitmap, void *reserved1, int32_t mode, void *reserved2);

/**
 * @brief A new bitmap in another pixel type, 8 bits per component.
 *
 * Every pixel is read as red, green, blue and alpha (grey levels as their
 * intensities, palette entries as their colours, TransparentColorIndex as
 * alpha 0, 16-bit samples rounded to 8 bits) and written as the target type
 * writes a colour: PX_GREY as the luminance (299 R + 587 G + 114 B + 500) /
 * 1000 with 256 levels, PX_BINARY as 1 where the luminance is at least 128,
 * PX_INDEXED by a fixed 3-3-2 palette (a PX_GREY or PX_INDEXED source keeps
 * its values and map), types without alpha dropping it and types with alpha
 * taking it (255 where the source has none). Size, origin, row alignment, base
 * words and attached data are kept.
 *
 * @param bitmap the bitmap, read only.
 * @param pixelType the new type, one of the PX_ codes.
 * @param result receives the new bitmap, owned by the caller and freed with
 *        zelFreeBitmap(); null on failure.
 * @retval 0 success.
 * @retval ZELBASE_ERR_PARAMETER (16) a null argument or an unreadable bitmap.
 * @retval ZELBASE_ERR_CONVERSION (23) @p pixelType is not a pixel type.
 * @retval ZELBASE_ERR_MEMORY (5) out of memory.
 *
 * @par Example
 * @code
 * BitmapRecord *grey = NULL;
 * if (zelConvertPixelType(image, PX_GREY, &grey) == 0) {
 *     zelSaveBitmap("grey.png", grey, ZELBASE_FORMAT_PNG, 0);
 *     zelFreeBitmap(grey);
 * }
 * @endcode
 */
ZELBASE_API uint16_t zelConvertPixelType(const BitmapRecord *bitmap, uint16_t pixelType, BitmapRecord **result);

/**
 * @brief A new bitmap: the source scaled to a new size.
 *
 * The resampling of zofResize(): areas are averaged on a shrinking axis and
 * interpolated linearly on a growing one, every byte position on its own
 * (alpha too); PX_BINARY and PX_INDEXED take the nearest pixel. The type,
 * depth, colour map, origin and attached data are kept; the same size gives
 * the same pixels.
 *
 * @param bitmap the bitmap, read only, at least 1 x 1 pixels.
 * @param width the new width, 1 or more.
 * @param height the new height, 1 or more.
 * @param result receives the new bitmap, owned by the caller and freed with
 *        zelFreeBitmap(); null on failure.
 * @retval 0 success.
 * @retval ZELBASE_ERR_PARAMETER (16) a null argument, an unreadable or empty bitmap, or a size below 1.
 * @retval ZELBASE_ERR_MEMORY (5) out of memory.
 *
 * @par Example
 * @code
 * BitmapRecord *half = NULL;   // half the size, the aspect kept
 * if (zelResizeBitmap(image, (image->Width + 1) / 2, (image->Height + 1) / 2, &half) == 0) {
 *     zelSaveBitmap("half.png", half, ZELBASE_FORMAT_PNG, 0);
 *     zelFreeBitmap(half);
 * }
 * @endcode
 */
ZELBASE_API uint16_t zelResizeBitmap(const BitmapRecord *bitmap, int32_t width, int32_t height,
                                     BitmapRecord **result);

/**
 * @brief A new bitmap: a rectangle cut out of the source.
 *
 * The rectangle is given in displayed coordinates (row 0 is the top row of
 * the picture, whatever the origin) and clipped to the bitmap; the part
 * inside is copied. Compare the result's size with the request to see whether
 * it was clipped. The type, depth, colour map, origin and attached data are
 * kept.
 *
 * @param bitmap the bitmap, read only, at least 1 x 1 pixels.
 * @param left the first column (may be negative).
 * @param top the first displayed row (may be negative).
 * @param width the columns, 1 or more.
 * @param height the rows, 1 or more.
 * @param result receives the new bitmap, owned by the caller and freed with
 *        zelFreeBitmap(); null on failure.
 * @retval 0 success.
 * @retval ZELBASE_ERR_PARAMETER (16) a null argument, an unreadable or empty bitmap, a size below 1, or a
 *         rectangle wholly outside the bitmap.
 * @retval ZELBASE_ERR_MEMORY (5) out of memory.
 *
 * @par Example
 * @code
 * BitmapRecord *corner = NULL;   // the top-left 100 x 100 pixels, or less of a smaller image
 * if (zelCropBitmap(image, 0, 0, 100, 100, &corner) == 0) {
 *     printf("%d x %d\n", (int)corner->Width, (int)corner->Height);
 *     zelFreeBitmap(corner);
 * }
 * @endcode
 */
ZELBASE_API uint16_t zelCropBitmap(const BitmapRecord *bitmap, int32_t left, int32_t top, int32_t width,
                                   int32_t height, BitmapRecord **result);

/** @brief Transforms of zelTransformBitmap(), as the picture is seen (displayed rows). */
enum {
    ZELBASE_FLIP_HORIZONTAL = 1, /**< mirrored left to right */
    ZELBASE_FLIP_VERTICAL = 2,   /**< upside down (mirrored top to bottom) */
    ZELBASE_ROTATE_90 = 3,       /**< turned a quarter clockwise */
    ZELBASE_ROTATE_180 = 4,      /**< turned half a turn */
    ZELBASE_ROTATE_270 = 5,      /**< turned a quarter counter-clockwise */
    ZELBASE_TRANSPOSE = 6,       /**< mirrored across the diagonal from the top-left corner */
    ZELBASE_TRANSVERSE = 7       /**< mirrored across the diagonal from the top-right corner */
};
/**
 * @brief A new bitmap: the source turned or flipped.
 *
 * Whole pixels move (bits for PX_BINARY, both bytes of 16-bit samples);
 * nothing is resampled, so each transform followed by its inverse gives the
 * source's pixels back. A turned result is Height x Width. The type, depth,
 * colour map, colour count, transparent index, origin, row alignment and
 * attached data are kept.
 *
 * @param bitmap the bitmap, read only, at least 1 x 1 pixels.
 * @param transform one of #ZELBASE_FLIP_HORIZONTAL .. #ZELBASE_TRANSVERSE.
 * @param result receives the new bitmap, owned by the caller and freed with
 *        zelFreeBitmap(); null on failure.
 * @retval 0 success.
 * @retval ZELBASE_ERR_PARAMETER (16) a null argument, an unreadable or empty bitmap, or an unknown transform.
 * @retval ZELBASE_ERR_MEMORY (5) out of memory.
 *
 * @par Example
 * @code
 * BitmapRecord *turned = NULL;
 * if (zelTransformBitmap(image, ZELBASE_ROTATE_90, &turned) == 0) {
 *     zelSaveBitmap("turned.png", turned, ZELBASE_FORMAT_PNG, 0);
 *     zelFreeBitmap(turned);
 * }
 * @endcode
 */
ZELBASE_API uint16_t zelTransformBitmap(const BitmapRecord *bitmap, int32_t transform, BitmapRecord **result);

/**
 * @brief A colour as the bitmap's own pixel value.
 *
 * Colour types: red, green, blue (and alpha as given) at the type's byte
 * positions. PX_GREY: the level nearest the luminance (299 R + 587 G + 114 B +
 * 500) / 1000; PX_INDEXED: the nearest of the first ColorCount colour-map
 * entries (the lowest index on a tie); PX_BINARY: one byte, 1 when the
 * luminance is at least 128.
 *
 * @param bitmap the bitmap, read only; at most 8 bits per component.
 * @param color the colour, read only; fields above 255 count as 255.
 * @param buffer receives BytesPerPixel bytes (one for PX_BINARY); at least 4 bytes.
 * @retval 0 success.
 * @retval ZELBASE_ERR_PARAMETER (16) a null argument, an unknown type, a 16-bit
 *         bitmap, or a PX_INDEXED bitmap without colour map or with ColorCount outside 1 .. 256.
 *
 * @par Example
 * @code
 * ColorRecord red = {255, 0, 0, 255};
 * uint8_t pixel[4];
 * if (zelGetColorArray(image, &red, pixel) == 0)   // red in the bitmap's own byte order
 *     printf("%u %u %u\n", pixel[0], pixel[1], pixel[2]);
 * @endcode
 */
ZELBASE_API uint16_t zelGetColorArray(const BitmapRecord *bitmap, const ColorRecord *color, uint8_t *buffer);

/**
 * @brief Allocates the buffers of a working bitmap (8 bits per component).
 *
 * Every field of the record is set whatever it held: zeroed pixels, ColorCount
 * 256 and a grey-ramp colour map for PX_GREY and PX_INDEXED, 2 and black/white
 * for PX_BINARY, TransparentColorIndex -1, no attached data.
 *
 * @param bitmap the record to fill (its old contents are ignored, not freed).
 * @param pixelType one of the PX_ codes.
 * @param rowAlignment the row alignment in bytes; 0 means 1.
 * @param width the width in pixels, 0 or more.
 * @param height the height in pixels, 0 or more.
 * @return nonzero on success (release with zofFree()); 0 on failure, with the record zeroed.
 *
 * @par Example
 * @code
 * WorkBitmap work;
 * if (zofAllock(&work, PX_RGB, 4, 320, 200) == 0) {   // zero on success
 *     work.Data[0] = 255;
 *     zofFree(&work);
 * }
 * @endcode
 */
ZELBASE_API int32_t zofAllock(WorkBitmap *bitmap, uint16_t pixelType, uint16_t rowAlignment, int32_t width,
                              int32_t height);
/**
 * @brief Allocates the buffers of a working bitmap of a given depth.
 *
 * As zofAllock().
 *
 * @param bitmap the record to fill (its old contents are ignored, not freed).
 * @param pixelType one of the PX_ codes.
 * @param rowAlignment the row alignment in bytes; 0 means 1.
 * @param width the width in pixels, 0 or more.
 * @param height the height in pixels, 0 or more.
 * @param bitsPerComponent 8 or 16 (PX_INDEXED only 8, PX_BINARY only 1); 0 means the type's usual depth.
 * @return nonzero on success (release with zofFree()); 0 on failure, with the record zeroed.
 *
 * @par Example
 * @code
 * WorkBitmap work;
 * if (zofAllockEx(&work, PX_GREY, 1, 64, 64, 16) == 0) zofFree(&work);
 * @endcode
 */
ZELBASE_API int32_t zofAllockEx(WorkBitmap *bitmap, uint16_t pixelType, uint16_t rowAlignment, int32_t width,
                                int32_t height, uint16_t bitsPerComponent);
/**
 * @brief Allocates the buffers of a working bitmap as zofAllockEx() does, without clearing the pixels.
 *
 * The bytes of each row past its pixels (the row padding) are zero; the
 * pixels themselves hold whatever the memory held. For callers that write
 * every pixel before the bitmap is seen.
 *
 * @param bitmap the record to fill (its old contents are ignored, not freed).
 * @param pixelType one of the PX_ codes.
 * @param rowAlignment the row alignment in bytes; 0 means 1.
 * @param width the width in pixels, 0 or more.
 * @param height the height in pixels, 0 or more.
 * @param bitsPerComponent 8 or 16 (PX_INDEXED only 8, PX_BINARY only 1); 0 means the type's usual depth.
 * @return nonzero on success (release with zofFree()); 0 on failure, with the record zeroed.
 *
 * @par Example
 * @code
 * WorkBitmap work;
 * if (zofAllockExUncleared(&work, PX_RGB, 1, 64, 64, 8) == 0) {
 *     memset(work.Data, 0x80, (size_t)work.BytesPerLine * work.Height);   // every byte written first
 *     zofFree(&work);
 * }
 * @endcode
 */
ZELBASE_API int32_t zofAllockExUncleared(WorkBitmap *bitmap, uint16_t pixelType, uint16_t rowAlignment, int32_t width,
                                         int32_t height, uint16_t bitsPerComponent);
/**
 * @brief Copies Origin, the base words and deep copies of the attached blocks from one working bitmap to another.
 *
 * The destination's own attached blocks are replaced and released. The copies
 * are all or nothing: when one cannot be allocated the destination is left
 * with no attached data.
 *
 * @param destination the record that receives the data.
 * @param source the record to copy from, read only.
 *
 * @par Example
 * @code
 * WorkBitmap a, b;
 * if (zofAllock(&a, PX_RGB, 1, 8, 8) == 0) {
 *     if (zofAllock(&b, PX_RGB, 1, 8, 8) == 0) {
 *         zofCopyExtendedData(&b, &a);   // b carries a's attached data blocks
 *         zofFree(&b);
 *     }
 *     zofFree(&a);
 * }
 * @endcode
 */
ZELBASE_API void zofCopyExtendedData(WorkBitmap *destination, const WorkBitmap *source);
/**
 * @brief Releases the buffers a working bitmap owns (pixels, colour map, attached data), not the record.
 * @param bitmap the record; its pointers are cleared. Null does nothing.
 *
 * @par Example
 * @code
 * WorkBitmap work;
 * if (zofAllock(&work, PX_RGBA, 4, 16, 16) == 0) zofFree(&work);
 * @endcode
 */
ZELBASE_API void zofFree(WorkBitmap *bitmap);
/**
 * @brief The part of a region that lies inside a bitmap.
 * @param bitmap the bitmap, read only.
 * @param region null for the whole bitmap, or the region, read only.
 * @param result receives the clipped region (all zeros on failure).
 * @retval 0 success.
 * @retval ZELBASE_ERR_PARAMETER (16) a null argument, a region with a negative size, or one that misses the bitmap.
 *
 * @par Example
 * @code
 * WorkBitmap work;
 * WorkRegion wanted = {-10, -10, 50, 50}, inside;
 * if (zofAllock(&work, PX_RGB, 1, 32, 32) == 0) {
 *     if (zofGetClippingRect(&work, &wanted, &inside) == 0)
 *         printf("%d x %d inside\n", (int)inside.Width, (int)inside.Height);
 *     zofFree(&work);
 * }
 * @endcode
 */
ZELBASE_API uint16_t zofGetClippingRect(const WorkBitmap *bitmap, const WorkRegion *region, WorkRegion *result);
/**
 * @brief Makes a working bitmap a new copy of a region of another.
 *
 * The destination gets the source's type, depth, row alignment, colour map,
 * colour count, transparent index and extended data. A null destination, or
 * the source itself, is left as it is.
 *
 * @param source the bitmap to copy, read only.
 * @param destination the record to fill (its old contents are ignored, as after zofAllock()); release it with zofFree().
 * @param region null for the whole bitmap, or the region to copy.
 * @retval 0 success (also for a null destination or @p destination equal to @p source).
 * @retval ZELBASE_ERR_PARAMETER (16) an unreadable source or an empty region.
 * @retval ZELBASE_ERR_MEMORY (5) out of memory (the destination's Data is null).
 *
 * @par Example
 * @code
 * WorkBitmap a, b;
 * WorkRegion all = {0, 0, 16, 16};
 * if (zofAllock(&a, PX_RGB, 1, 16, 16) == 0) {
 *     if (zofAllock(&b, PX_RGB, 1, 16, 16) == 0) {
 *         zofCopy(&a, &b, &all);
 *         zofFree(&b);
 *     }
 *     zofFree(&a);
 * }
 * @endcode
 */
ZELBASE_API uint16_t zofCopy(const WorkBitmap *source, WorkBitmap *destination, const WorkRegion *region);
/**
 * @brief Makes a working bitmap the source scaled to a new size.
 *
 * Areas are averaged on a shrinking axis and interpolated linearly on a
 * growing one (PX_BINARY and PX_INDEXED: nearest pixel).
 *
 * @param source the bitmap to scale, read only.
 * @param destination the record to fill (old contents ignored); release it with zofFree(). On any failure it is all zeros (Data null).
 * @param width the new width in pixels, 1 or more.
 * @param height the new height in pixels, 1 or more.
 * @param mode must be 0.
 *
 * @par Example
 * @code
 * WorkBitmap big, small;
 * if (zofAllock(&big, PX_RGB, 1, 64, 64) == 0) {
 *     zofResize(&big, &small, 16, 16, 0);
 *     if (small.Data) zofFree(&small);
 *     zofFree(&big);
 * }
 * @endcode
 */
ZELBASE_API void zofResize(const WorkBitmap *source, WorkBitmap *destination, int32_t width, int32_t height,
                           int32_t mode);
/**
 * @brief Reads pixel @p x of a PX_BINARY row (most significant bit first).
 * @param row the row's first byte; null reads as 0.
 * @param x the column, 0 .. Width-1 (the upper end is not checked; a negative column reads as 0).
 * @return 1 when the pixel is set, else 0.
 *
 * @par Example
 * @code
 * uint8_t row[2] = {0x80, 0x01};
 * printf("%d %d\n", (int)zofGetBitAtBuffer(row, 0), (int)zofGetBitAtBuffer(row, 15));   // 1 1
 * @endcode
 */
ZELBASE_API int32_t zofGetBitAtBuffer(const uint8_t *row, int32_t x);
/**
 * @brief Sets or clears pixel @p x of a PX_BINARY row.
 * @param row the row's first byte, changed in place; null changes nothing.
 * @param x the column, 0 .. Width-1 (the upper end is not checked; a negative column changes nothing).
 * @param value nonzero sets the pixel, 0 clears it.
 *
 * @par Example
 * @code
 * uint8_t row[1] = {0};
 * zofCleanAndSetBitAtBuffer(row, 2, 1);   // row[0] is now 0x20
 * @endcode
 */
ZELBASE_API void zofCleanAndSetBitAtBuffer(uint8_t *row, int32_t x, int32_t value);
/**
 * @brief Creates an empty file in the temporary directory and gives its name.
 *
 * The directory is TMPDIR (when set and not empty) or /tmp on Linux, the
 * temporary path on Windows. The file is created here, so no other process can
 * take the name; the caller overwrites or removes it.
 *
 * @param buffer receives the zero-terminated UTF-16 name.
 * @param size the buffer's size in wide characters, at least 2 (512 is ample).
 * @retval 0 success.
 * @retval ZELBASE_ERR_PARAMETER (16) a null buffer, or the name does not fit (the file is removed again).
 * @retval ZELBASE_ERR_FILE_OPEN (20) no file could be created.
 *
 * @par Example
 * @code
 * ZELWCHAR name[260];
 * if (zofGetTemporaryFilenameW(name, 260) == 0) puts("a fresh temporary file name");
 * @endcode
 */
ZELBASE_API uint16_t zofGetTemporaryFilenameW(ZELWCHAR *buffer, int32_t size);

/**
 * @brief Reads the image orientation from the EXIF data of an APP1 marker.
 * @param entry the marker's data (Kind 1, Length, Data starting with "Exif"), read only.
 * @param orientation receives the orientation value as stored (1 .. 8 for the eight EXIF orientations).
 * @return nonzero when the data holds an orientation; 0 otherwise (nothing stored).
 *
 * @par Example
 * @code
 * static uint8_t exif[] = {'E', 'x', 'i', 'f', 0, 0, 'M', 'M', 0, 42, 0, 0, 0, 8,   // an APP1 marker's data
 *                          0, 1, 0x01, 0x12, 0, 3, 0, 0, 0, 1, 0, 6, 0, 0, 0, 0, 0, 0};
 * MetadataEntry entry = {1, sizeof exif, exif, NULL};
 * int32_t orientation = 0;
 * if (EXIFGetOrientation(&entry, &orientation)) printf("orientation %d\n", (int)orientation);   // 6
 * @endcode
 */
ZELBASE_API int32_t EXIFGetOrientation(const MetadataEntry *entry, int32_t *orientation);
/**
 * @brief Rewrites the image orientation in the EXIF data of an APP1 marker, in place.
 * @param entry the marker's data, changed in place.
 * @param orientation the new value, 0 .. 65535 (the EXIF orientations are 1 .. 8).
 * @return nonzero when the value was written; 0 when the data holds no orientation or the value does not fit 16 bits.
 *
 * @par Example
 * @code
 * static uint8_t exif[] = {'E', 'x', 'i', 'f', 0, 0, 'M', 'M', 0, 42, 0, 0, 0, 8,   // an APP1 marker's data
 *                          0, 1, 0x01, 0x12, 0, 3, 0, 0, 0, 1, 0, 6, 0, 0, 0, 0, 0, 0};
 * MetadataEntry entry = {1, sizeof exif, exif, NULL};
 * if (!EXIFSetOrientation(&entry, 1)) fprintf(stderr, "no orientation to rewrite\n");   // upright
 * @endcode
 */
ZELBASE_API int32_t EXIFSetOrientation(MetadataEntry *entry, int32_t orientation);
/**
 * @brief Finds the JPEG thumbnail in the EXIF data of an APP1 marker.
 * @param data the marker's data, starting with "Exif", read only.
 * @param length its size in bytes.
 * @param info receives the thumbnail's offset and size within @p data, its
 *        orientation field and the byte order (zeroed when there is none).
 * @return nonzero when the data holds a thumbnail that lies wholly inside it; 0 otherwise.
 *
 * @par Example
 * @code
 * static uint8_t exif[] = {'E', 'x', 'i', 'f', 0, 0, 'M', 'M', 0, 42, 0, 0, 0, 8,   // an APP1 marker's data
 *                          0, 1, 0x01, 0x12, 0, 3, 0, 0, 0, 1, 0, 6, 0, 0, 0, 0, 0, 0};
 * MetadataEntry entry = {1, sizeof exif, exif, NULL};
 * ThumbInfo thumb;
 * if (!EXIFThumbGet(entry.Data, entry.Length, &thumb)) puts("no thumbnail in this block");
 * @endcode
 */
ZELBASE_API int32_t EXIFThumbGet(const uint8_t *data, uint32_t length, ThumbInfo *info);

#ifdef __cplusplus
}
#endif

#endif /* ZELBASE_H */
