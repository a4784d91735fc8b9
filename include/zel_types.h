// SPDX-License-Identifier: MIT
/**
 * @file zel_types.h
 * @brief The records, pixel types and result codes exchanged between callers,
 * the zel extension library and the base imaging library (zelbase).
 *
 * Every layout here is binding byte for byte (the offsets are checked when the
 * library is compiled). Included by zel.h and zelbase.h.
 */
#ifndef ZEL_TYPES_H
#define ZEL_TYPES_H

#include <stdint.h>
#include <stddef.h>

#ifdef _WIN32
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
/** @brief A wide character of the UTF-16 file and text names (wchar_t on Windows). */
typedef wchar_t ZELWCHAR;
#else
/* On Linux the platform objects are our own; the handles are opaque pointers
 * and wide strings are UTF-16. */
/** @brief A movable global memory block holding a packed DIB (see zel_platform.h for its functions). */
typedef struct zelGlobalBlock *HGLOBAL;
/** @brief A DIB section or device-dependent bitmap handed out by zel (freed with zelDeleteObject()). */
typedef struct zelGdiObject *HBITMAP;
/** @brief A palette object (freed with zelDeleteObject()). */
typedef struct zelGdiObject *HPALETTE;
/** @brief A window stand-in for zelImportFromHWND() (see zelCreateWindowStandIn()). */
typedef struct zelWindow *HWND;
/** @brief A UTF-16 code unit of the wide file and text names. */
typedef uint16_t ZELWCHAR;
#endif

#ifdef __cplusplus
extern "C" {
#endif

/** @brief Pixel types (BitmapRecord::PixelType): every code is a single bit. */
enum {
    PX_BINARY = 1,   /**< 1 bit per pixel, 8 pixels a byte, most significant bit first; a two-entry colour map */
    PX_GREY = 2,     /**< one grey level per pixel (8 or 16 bits), ColorCount levels 2 .. 256 */
    PX_INDEXED = 4,  /**< one byte per pixel, an index into the colour map (ColorCount entries) */
    PX_RGB = 16,     /**< red, green, blue bytes */
    PX_RGBA = 32,    /**< red, green, blue, alpha bytes */
    PX_BGR = 64,     /**< blue, green, red bytes (the DIB order) */
    PX_ABGR = 128,   /**< alpha, blue, green, red bytes */
    PX_BGRA = 256,   /**< blue, green, red, alpha bytes (the 32-bit DIB order) */
    PX_ARGB = 512    /**< alpha, red, green, blue bytes */
};

/** @brief Origin flag (BitmapRecord::Origin). */
enum {
    ZEL_ORIGIN_BOTTOM_UP = 16 /**< the first stored row is the bottom row of the image (0: top-down) */
};

/** @brief Result codes of the exported operations (see zelResultText()). */
enum {
    ZEL_OK = 0,                  /**< success */
    ZEL_ERR_WORK_BITMAP = 1,     /**< a working bitmap or working memory could not be allocated */
    ZEL_ERR_MEMORY = 5,          /**< memory or a record could not be obtained from the base library */
    ZEL_ERR_PARAMETER = 16,      /**< a parameter is out of range, or the work region was not obtained */
    ZEL_ERR_PIXEL_TYPE = 17,     /**< the operation does not support the pixel type */
    ZEL_ERR_UNUSABLE = 50,       /**< the bitmap or an argument cannot be used at all (a null or malformed record, more than 8 bits per component) */
    ZEL_ERR_SYSTEM = 255         /**< a step outside the pixel algorithms failed (JPEG transform, clipboard, window capture) */
};

/**
 * @brief The text of a result code, for messages to a user.
 *
 * A short English sentence for every code the operations of zel and the
 * functions of the base library return (the base library's file codes 20 to 26
 * included). Header-only, so it adds no export to the libraries.
 *
 * @param code a result code (0, 1, 5, 16, 17, 20, 21, 22, 23, 24, 25, 26, 50, 255).
 * @return a static string (never null, never to be freed); "Unknown result
 *         code." for any other value.
 *
 * @par Example
 * @code
 * uint16_t code = zelMedianBox(image, NULL, 2);   // an even size
 * if (code != ZEL_OK) fprintf(stderr, "median: %s\n", zelResultText(code));
 * @endcode
 */
static inline const char *zelResultText(uint16_t code)
{
    switch (code) {
    case 0: return "The operation succeeded.";
    case 1: return "A working bitmap or working memory could not be allocated.";
    case 5: return "Memory or a bitmap record could not be obtained.";
    case 16: return "A parameter is out of range, or the work region could not be obtained.";
    case 17: return "The operation does not support the bitmap's pixel type.";
    case 20: return "The file cannot be opened or created.";
    case 21: return "The file is not in a format the library reads.";
    case 22: return "The file is damaged or truncated.";
    case 23: return "The requested pixel type cannot be produced from the file.";
    case 24: return "The file could not be written or put in place; an existing file is as it was.";
    case 25: return "The file's format is not available in this build of the library.";
    case 26: return "The file holds a variant of its format that the library does not read (a BMP holding JPEG or PNG data, a TIFF of floating-point samples).";
    case 50: return "The bitmap or an argument cannot be used at all.";
    case 255: return "A step outside the pixel algorithms failed (JPEG transform, clipboard or window capture).";
    default: return "Unknown result code.";
    }
}

/**
 * @brief The public bitmap record (88 bytes): what callers pass to every operation.
 *
 * Records come from the base library (zelAllockBitmap(), zelLoadBitmap(),
 * zelCloneBitmap(), or an operation's destination) and are freed with
 * zelFreeBitmap(), which also frees the pixels, colour map and attached data.
 */
typedef struct BitmapRecord {
    uint16_t PixelType; /**< the pixel type, one of the PX_ codes (offset 0) */
    uint16_t Origin; /**< 0 (top-down) or #ZEL_ORIGIN_BOTTOM_UP (offset 2) */
    int32_t Width; /**< width in pixels, 0 or more (offset 4) */
    int32_t Height; /**< height in pixels, 0 or more (offset 8) */
    int32_t BytesPerLine; /**< bytes from one stored row to the next, padding included (offset 12) */
    uint16_t RowAlignment; /**< rows are padded to a multiple of this many bytes (offset 16) */
    uint16_t BitsPerComponent; /**< 1 (PX_BINARY), 8 or 16; the operations take at most 8 (offset 18) */
    uint16_t ComponentsPerPixel; /**< components of a pixel: 1, 3 or 4 (offset 20) */
    uint16_t BytesPerPixel; /**< bytes of a pixel; 0 for PX_BINARY (any other value there is refused with 50) (offset 22) */
    uint16_t BaseWord1; /**< belongs to the base library; carried along (offset 24) */
    uint16_t BaseWord2; /**< belongs to the base library; carried along (offset 26) */
    int16_t TransparentColorIndex; /**< the colour-map index shown transparent, or -1 for none (offset 28) */
    int16_t Reserved30; /**< reserved (offset 30) */
    int32_t ColorCount; /**< colour-map entries in use (PX_INDEXED), grey levels (PX_GREY), 2 (PX_BINARY); 0 for the colour types (offset 32) */
    uint8_t Padding36[4]; /**< padding (offset 36) */
    uint8_t *ColorMap; /**< the colour map or null: 1024 bytes, 256 red, 256 green, 256 blue, then 256 bytes carried along; a PX_GREY bitmap without one means the grey ramp of its levels, a PX_INDEXED one without one has no colours (offset 40) */
    uint8_t *Data; /**< the pixels: Height rows of BytesPerLine bytes; null without pixels (offset 48) */
    void *Attached1; /**< attached data block 1 or null (see zelAttachData()) (offset 56) */
    void *Attached2; /**< attached data block 2 or null (offset 64) */
    int32_t Reserved72; /**< reserved (offset 72) */
    int32_t Reserved76; /**< reserved (offset 76) */
    void *Attached3; /**< attached data block 3 or null (offset 80) */
} BitmapRecord;

/**
 * @brief The working bitmap record of the base library's zof functions (88 bytes).
 *
 * The same information as BitmapRecord in another layout; note the crossed
 * attached-data pair. Filled by zofAllock() and zofAllockEx(), released with
 * zofFree() (which frees the buffers, not the record).
 */
typedef struct WorkBitmap {
    int32_t Width; /**< as BitmapRecord::Width (offset 0) */
    int32_t Height; /**< as BitmapRecord::Height (offset 4) */
    int32_t BytesPerLine; /**< as BitmapRecord::BytesPerLine (offset 8) */
    uint16_t PixelType; /**< as BitmapRecord::PixelType (offset 12) */
    uint16_t BytesPerPixel; /**< as BitmapRecord::BytesPerPixel (offset 14) */
    uint16_t BitsPerComponent; /**< as BitmapRecord::BitsPerComponent (offset 16) */
    uint16_t ComponentsPerPixel; /**< as BitmapRecord::ComponentsPerPixel (offset 18) */
    uint16_t RowAlignment; /**< as BitmapRecord::RowAlignment (offset 20) */
    uint16_t Origin; /**< as BitmapRecord::Origin (offset 22) */
    uint32_t BaseWord1; /**< as BitmapRecord::BaseWord1 (offset 24) */
    uint32_t BaseWord2; /**< as BitmapRecord::BaseWord2 (offset 28) */
    int16_t ColorCount; /**< as BitmapRecord::ColorCount (offset 32) */
    int16_t TransparentColorIndex; /**< as BitmapRecord::TransparentColorIndex (offset 34) */
    uint8_t Padding36[4]; /**< padding (offset 36) */
    uint8_t *ColorMap; /**< as BitmapRecord::ColorMap (offset 40) */
    uint8_t *Data; /**< as BitmapRecord::Data (offset 48) */
    void *Attached2; /**< attached data block 2 (crossed against BitmapRecord) (offset 56) */
    void *Attached1; /**< attached data block 1 (crossed against BitmapRecord) (offset 64) */
    uint8_t Zero72[8]; /**< always zero (offset 72) */
    void *Attached3; /**< as BitmapRecord::Attached3 (offset 80) */
} WorkBitmap;

/** @brief Size of a colour map. */
enum {
    ZEL_COLORMAP_BYTES = 1024 /**< bytes of a ColorMap block: 256 red, 256 green, 256 blue, 256 carried */
};

/**
 * @brief A rectangle of stored rows: columns Left .. Left+Width-1, rows Top .. Top+Height-1.
 *
 * Also the layout of the capture area of zelImportFromHWND() (x, y, width, height).
 */
typedef struct WorkRegion {
    int32_t Left;   /**< first column (the capture area's x) */
    int32_t Top;    /**< first row (the capture area's y) */
    int32_t Width;  /**< columns, in pixels */
    int32_t Height; /**< rows, in pixels */
} WorkRegion;

/**
 * @brief A colour: four unsigned 16-bit fields (8 bytes), each 0 .. 255 in use.
 *
 * The colour argument of drawing, text, tinted sepia, colour balance (as
 * offsets) and DDB backgrounds; each operation says which fields it reads.
 */
typedef struct ColorRecord {
    uint16_t Red;   /**< red, 0 .. 255 */
    uint16_t Green; /**< green, 0 .. 255 */
    uint16_t Blue;  /**< blue, 0 .. 255 */
    uint16_t Alpha; /**< alpha, 0 (transparent) .. 255 (opaque), where an operation uses it */
} ColorRecord;

/** @brief The caller's convolution matrix of zelConvolve() (104 bytes). */
typedef struct FilterMatrix {
    int16_t Size;         /**< n, the side of the square matrix, 1 to 7 */
    int16_t Matrix[49];   /**< the weights row by row: window position (r, s) weighs Matrix[r * n + s] */
    int16_t Divisor;      /**< the weighted sum is divided by it (truncated towards zero); not 0 */
    int16_t Bias;         /**< added after the division */
} FilterMatrix;

/** @brief A point of the polyline and polygon operations, in displayed pixel coordinates. */
typedef struct ZelPoint {
    int32_t X; /**< column, from the left */
    int32_t Y; /**< row, from the top of the displayed image */
} ZelPoint;

/** @brief Load parameters of zelLoadBitmap() (base library record, 32 bytes). */
typedef struct LoadParameters {
    uint32_t Flags;          /**< bit 0 asks for a bitmap meant for a device-dependent bitmap; has no effect on the load (offset 0) */
    uint32_t Reserved4;      /**< reserved, 0 (offset 4) */
    uint32_t Reserved8;      /**< reserved, 0 (offset 8) */
    uint16_t Origin;         /**< 0 (top-down) or #ZEL_ORIGIN_BOTTOM_UP (offset 12) */
    uint16_t PixelType;      /**< 0 for the file's natural type, or a PX_ code to convert to (offset 14) */
    uint32_t RowAlignment;   /**< row alignment in bytes; 0 means 1 (offset 16) */
    uint32_t Reserved20;     /**< reserved, 0 (offset 20) */
    uint32_t Reserved24;     /**< reserved, 0 (offset 24) */
    uint32_t Reserved28;     /**< reserved, 0 (offset 28) */
} LoadParameters;

/** @brief Information about a loaded file, filled by zelLoadBitmap() when given. */
typedef struct LoadInfo {
    int32_t FileFormat;      /**< 1 PNG, 2 JPEG, 3 BMP, 4 GIF, 5 TIFF, 6 WebP (the ZELBASE_FORMAT_ numbers) */
    int32_t Width;           /**< width in pixels */
    int32_t Height;          /**< height in pixels */
    int32_t Components;      /**< components stored in the file */
    int32_t BitsPerComponent;/**< bits per component stored in the file */
    int32_t Frames;          /**< images in the file (the frames of an animation, the pages of a TIFF): 1 for a
                                  single image; above 1 only the first was read */
    int32_t Reserved[2];     /**< reserved */
} LoadInfo;

/** @brief A metadata entry handed to EXIFGetOrientation() and EXIFSetOrientation() (24 bytes). */
typedef struct MetadataEntry {
    int32_t Kind;            /**< always 1 (an APP1 marker) (offset 0) */
    uint32_t Length;         /**< bytes of Data (offset 4) */
    uint8_t *Data;           /**< the APP1 marker's data, starting with "Exif" (offset 8) */
    struct MetadataEntry *Next; /**< always null (offset 16) */
} MetadataEntry;

/** @brief Thumbnail information filled by EXIFThumbGet() (80 bytes; fields at fixed offsets). */
typedef struct ThumbInfo {
    int32_t Offset;          /**< offset of the thumbnail JPEG from the start of the APP1 data (offset 0) */
    uint32_t Size;           /**< its size in bytes (offset 4) */
    uint8_t Reserved8[40];   /**< reserved (offset 8) */
    int32_t HasOrientation;  /**< nonzero when OrientationPtr is valid (offset 48) */
    uint8_t Reserved52[4];   /**< reserved (offset 52) */
    uint8_t *OrientationPtr; /**< the thumbnail's 16-bit orientation value inside the APP1 data (offset 56) */
    int32_t BigEndian;       /**< nonzero: the EXIF block stores the most significant byte first (offset 64) */
    uint8_t Reserved68[12];  /**< reserved (offset 68) */
} ThumbInfo;

#ifdef __cplusplus
}
#endif

#endif /* ZEL_TYPES_H */
