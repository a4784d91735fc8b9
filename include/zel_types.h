/*
 * zel_types.h: the records exchanged between callers, the zel extension
 * library and the base imaging library (zelbase). Every layout here is binding
 * byte for byte; the offsets are checked at compile time in core/records.cpp.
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
typedef wchar_t ZELWCHAR;
#else
/* On Linux the platform objects are our own; the handles are opaque pointers
 * and wide strings are UTF-16. */
typedef struct zelGlobalBlock *HGLOBAL;
typedef struct zelGdiObject *HBITMAP;
typedef struct zelGdiObject *HPALETTE;
typedef struct zelWindow *HWND;
typedef uint16_t ZELWCHAR;
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Pixel types: every code is a single bit. */
enum {
    PX_BINARY = 1,
    PX_GREY = 2,
    PX_INDEXED = 4,
    PX_RGB = 16,
    PX_RGBA = 32,
    PX_BGR = 64,
    PX_ABGR = 128,
    PX_BGRA = 256,
    PX_ARGB = 512
};

/* Origin flag: the first stored row is the bottom row of the image. */
enum { ZEL_ORIGIN_BOTTOM_UP = 16 };

/* Result codes of the exported operations. */
enum {
    ZEL_OK = 0,
    ZEL_ERR_WORK_BITMAP = 1,     /* a working bitmap or working memory could not be allocated */
    ZEL_ERR_MEMORY = 5,          /* memory or a record could not be obtained from the base library */
    ZEL_ERR_PARAMETER = 16,      /* a parameter is out of range, or the work region was not obtained */
    ZEL_ERR_PIXEL_TYPE = 17,     /* the operation does not support the pixel type */
    ZEL_ERR_UNUSABLE = 50,       /* the bitmap or an argument cannot be used at all */
    ZEL_ERR_SYSTEM = 255         /* a step outside the pixel algorithms failed */
};

/* The text of a result code: a short English sentence for every code the
 * operations of zel and the functions of the base library return (the base
 * library's file codes 20 to 23 included), and a general sentence for any
 * other value. Header-only, so that zel.dll keeps exactly its exports. */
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
    case 50: return "The bitmap or an argument cannot be used at all.";
    case 255: return "A step outside the pixel algorithms failed (JPEG transform, clipboard or window capture).";
    default: return "Unknown result code.";
    }
}

/* The public bitmap record (88 bytes). */
typedef struct BitmapRecord {
    uint16_t PixelType;             /*  0 */
    uint16_t Origin;                /*  2 */
    int32_t Width;                  /*  4 */
    int32_t Height;                 /*  8 */
    int32_t BytesPerLine;           /* 12 */
    uint16_t RowAlignment;          /* 16 */
    uint16_t BitsPerComponent;      /* 18 */
    uint16_t ComponentsPerPixel;    /* 20 */
    uint16_t BytesPerPixel;         /* 22 */
    uint16_t BaseWord1;             /* 24 */
    uint16_t BaseWord2;             /* 26 */
    int16_t TransparentColorIndex;  /* 28 */
    int16_t Reserved30;             /* 30 */
    int32_t ColorCount;             /* 32 */
    uint8_t Padding36[4];           /* 36 */
    uint8_t *ColorMap;              /* 40: 1024 bytes: 256 red, 256 green, 256 blue, 256 carried */
    uint8_t *Data;                  /* 48 */
    void *Attached1;                /* 56 */
    void *Attached2;                /* 64 */
    int32_t Reserved72;             /* 72 */
    int32_t Reserved76;             /* 76 */
    void *Attached3;                /* 80 */
} BitmapRecord;

/* The internal bitmap record of the base library's zof functions (88 bytes).
 * Note the crossed attached-data pair against BitmapRecord. */
typedef struct WorkBitmap {
    int32_t Width;                  /*  0 */
    int32_t Height;                 /*  4 */
    int32_t BytesPerLine;           /*  8 */
    uint16_t PixelType;             /* 12 */
    uint16_t BytesPerPixel;         /* 14 */
    uint16_t BitsPerComponent;      /* 16 */
    uint16_t ComponentsPerPixel;    /* 18 */
    uint16_t RowAlignment;          /* 20 */
    uint16_t Origin;                /* 22 */
    uint32_t BaseWord1;             /* 24 */
    uint32_t BaseWord2;             /* 28 */
    int16_t ColorCount;             /* 32 */
    int16_t TransparentColorIndex;  /* 34 */
    uint8_t Padding36[4];           /* 36 */
    uint8_t *ColorMap;              /* 40 */
    uint8_t *Data;                  /* 48 */
    void *Attached2;                /* 56 */
    void *Attached1;                /* 64 */
    uint8_t Zero72[8];              /* 72 */
    void *Attached3;                /* 80 */
} WorkBitmap;

enum { ZEL_COLORMAP_BYTES = 1024 };

/* A rectangle of stored rows: columns left .. left+width-1, rows top .. top+height-1.
 * Also the layout of the capture area of zelImportFromHWND (x, y, width, height). */
typedef struct WorkRegion {
    int32_t Left;
    int32_t Top;
    int32_t Width;
    int32_t Height;
} WorkRegion;

/* A colour: four unsigned 16-bit fields (8 bytes). */
typedef struct ColorRecord {
    uint16_t Red;
    uint16_t Green;
    uint16_t Blue;
    uint16_t Alpha;
} ColorRecord;

/* The caller's convolution matrix (104 bytes). */
typedef struct FilterMatrix {
    int16_t Size;         /* n, 1 to 7 */
    int16_t Matrix[49];   /* weight of window position (r, s) is Matrix[r * n + s] */
    int16_t Divisor;
    int16_t Bias;
} FilterMatrix;

/* A point of the polyline and polygon operations. */
typedef struct ZelPoint {
    int32_t X;
    int32_t Y;
} ZelPoint;

/* Load parameters of zelLoadBitmap (base library record, 32 bytes). */
typedef struct LoadParameters {
    uint32_t Flags;          /*  0: bit 0 asks for a bitmap meant for a device-dependent bitmap */
    uint32_t Reserved4;      /*  4 */
    uint32_t Reserved8;      /*  8 */
    uint16_t Origin;         /* 12: 0 (top-down) or ZEL_ORIGIN_BOTTOM_UP; see zelLoadBitmap */
    uint16_t PixelType;      /* 14: 0 means the file's natural type */
    uint32_t RowAlignment;   /* 16: 0 means 1 */
    uint32_t Reserved20;     /* 20 */
    uint32_t Reserved24;     /* 24 */
    uint32_t Reserved28;     /* 28 */
} LoadParameters;

/* Information about a loaded file, filled by zelLoadBitmap when given. */
typedef struct LoadInfo {
    int32_t FileFormat;      /* 1 PNG, 2 JPEG, 3 BMP */
    int32_t Width;
    int32_t Height;
    int32_t Components;      /* components stored in the file */
    int32_t BitsPerComponent;/* bits per component stored in the file */
    int32_t Reserved[3];
} LoadInfo;

/* Metadata entry handed to EXIFGetOrientation / EXIFSetOrientation (24 bytes). */
typedef struct MetadataEntry {
    int32_t Kind;            /* 0: always 1 (APP1) */
    uint32_t Length;         /* 4: bytes of Data */
    uint8_t *Data;           /* 8: the APP1 marker's saved data */
    struct MetadataEntry *Next; /* 16: always null */
} MetadataEntry;

/* Thumbnail information filled by EXIFThumbGet (80 bytes; fields at fixed offsets). */
typedef struct ThumbInfo {
    int32_t Offset;          /*  0: offset of the thumbnail JPEG from the start of the APP1 data */
    uint32_t Size;           /*  4: its size in bytes */
    uint8_t Reserved8[40];   /*  8 */
    int32_t HasOrientation;  /* 48: nonzero when OrientationPtr is valid */
    uint8_t Reserved52[4];   /* 52 */
    uint8_t *OrientationPtr; /* 56: the thumbnail's 16-bit orientation value inside the APP1 data */
    int32_t BigEndian;       /* 64: nonzero: most significant byte first */
    uint8_t Reserved68[12];  /* 68 */
} ThumbInfo;

#ifdef __cplusplus
}
#endif

#endif /* ZEL_TYPES_H */
