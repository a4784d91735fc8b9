/*
 * zel.h: the exported interface of the zel image-processing extension library.
 *
 * Every operation returns a 16-bit result code (ZEL_OK = 0 on success) except
 * zelGetNumberOfColorsUsed, which returns a count. Operations with a
 * destination argument (BitmapRecord **) work in place when it is null and
 * otherwise store a new bitmap through it, which the caller frees with
 * zelFreeBitmap from the base library.
 */
#ifndef ZEL_H
#define ZEL_H

#include "zel_types.h"

#if defined(_WIN32)
#if defined(ZEL_BUILDING_LIBRARY)
#define ZEL_API __declspec(dllexport)
#else
#define ZEL_API __declspec(dllimport)
#endif
#else
#define ZEL_API __attribute__((visibility("default")))
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Negative */
ZEL_API uint16_t zelNegative(BitmapRecord *src, BitmapRecord **dst);

/* Tone curves */
ZEL_API uint16_t zelBrightness(BitmapRecord *src, BitmapRecord **dst, int32_t brightness);
ZEL_API uint16_t zelContrast(BitmapRecord *src, BitmapRecord **dst, int32_t contrast);
ZEL_API uint16_t zelGamma(BitmapRecord *src, BitmapRecord **dst, double gamma);
ZEL_API uint16_t zelLogCorrection(BitmapRecord *src, BitmapRecord **dst);
ZEL_API uint16_t zelAdjust(BitmapRecord *src, BitmapRecord **dst, int32_t brightness, int32_t contrast, double gamma);

/* Histogram operations */
ZEL_API uint16_t zelNormalize(BitmapRecord *src, BitmapRecord **dst);
ZEL_API uint16_t zelAutomaticLevels(BitmapRecord *src, BitmapRecord **dst);
ZEL_API uint16_t zelEqualize(BitmapRecord *src, BitmapRecord **dst);
ZEL_API uint16_t zelAutomaticContrast(BitmapRecord *src, BitmapRecord **dst);
ZEL_API uint16_t zelEqualizeOnLuminance(BitmapRecord *src, BitmapRecord **dst);
ZEL_API uint16_t zelBalance(BitmapRecord *src, BitmapRecord **dst, const ColorRecord *offsets);

/* Hue, lightness, saturation and sepia */
ZEL_API uint16_t zelAdjustHLS(BitmapRecord *src, BitmapRecord **dst, int32_t hue, int32_t lightness, int32_t saturation);
ZEL_API uint16_t zelSepia(BitmapRecord *src, BitmapRecord **dst, int32_t level);
ZEL_API uint16_t zelSepiaEx(BitmapRecord *src, BitmapRecord **dst, int32_t level, const ColorRecord *tint);

/* Channel swap and colour counting */
ZEL_API uint16_t zelSwapColors(BitmapRecord *src, BitmapRecord **dst, uint16_t mode);
ZEL_API uint32_t zelGetNumberOfColorsUsed(BitmapRecord *bitmap);

/* Convolution and preset kernels */
ZEL_API uint16_t zelConvolve(BitmapRecord *src, BitmapRecord **dst, const FilterMatrix *matrix);
ZEL_API uint16_t zelEnhanceDetail(BitmapRecord *src, BitmapRecord **dst);
ZEL_API uint16_t zelEnhanceFocus(BitmapRecord *src, BitmapRecord **dst);
ZEL_API uint16_t zelFocusRestoration(BitmapRecord *src, BitmapRecord **dst);
ZEL_API uint16_t zelEdgeDetectLight(BitmapRecord *src, BitmapRecord **dst);
ZEL_API uint16_t zelEdgeDetectMedium(BitmapRecord *src, BitmapRecord **dst);
ZEL_API uint16_t zelEdgeDetectHeavy(BitmapRecord *src, BitmapRecord **dst);
ZEL_API uint16_t zelEmboss(BitmapRecord *src, BitmapRecord **dst);
ZEL_API uint16_t zelEmbossMore(BitmapRecord *src, BitmapRecord **dst);

/* Smoothing and sharpening */
ZEL_API uint16_t zelAverage(BitmapRecord *src, BitmapRecord **dst, int32_t size);
ZEL_API uint16_t zelSoften(BitmapRecord *src, BitmapRecord **dst, int32_t percent);
ZEL_API uint16_t zelBlur(BitmapRecord *src, BitmapRecord **dst, int32_t percent);
ZEL_API uint16_t zelGaussianBlur(BitmapRecord *src, BitmapRecord **dst, int32_t size);
ZEL_API uint16_t zelSharpen(BitmapRecord *src, BitmapRecord **dst, int32_t percent);

/* Rank and noise filters */
ZEL_API uint16_t zelMaximum(BitmapRecord *src, BitmapRecord **dst, int32_t size);
ZEL_API uint16_t zelMinimum(BitmapRecord *src, BitmapRecord **dst, int32_t size);
ZEL_API uint16_t zelMedianBox(BitmapRecord *src, BitmapRecord **dst, int32_t size);
ZEL_API uint16_t zelMedianCross(BitmapRecord *src, BitmapRecord **dst, int32_t size);
ZEL_API uint16_t zelReduceNoise(BitmapRecord *src, BitmapRecord **dst);

/* Drop shadow */
ZEL_API uint16_t zelDropShadow(BitmapRecord *src, BitmapRecord **dst, int32_t softness, int32_t offset, int32_t keepSize);

/* Drawing (displayed coordinates: y downwards from the top row) */
ZEL_API uint16_t zelDrawPointColor(BitmapRecord *bitmap, int32_t x, int32_t y, uint32_t width,
                                   const ColorRecord *color, BitmapRecord **dst);
ZEL_API uint16_t zelDrawLineColor(BitmapRecord *bitmap, int32_t x0, int32_t y0, int32_t x1, int32_t y1,
                                  uint32_t width, const ColorRecord *color, int32_t style, BitmapRecord **dst);
ZEL_API uint16_t zelDrawRectangleColor(BitmapRecord *bitmap, int32_t x, int32_t y, int32_t width, int32_t height,
                                       const ColorRecord *fill, uint32_t lineWidth, const ColorRecord *line,
                                       int32_t lineStyle, BitmapRecord **dst);
ZEL_API uint16_t zelDrawPolylineColor(BitmapRecord *bitmap, const ZelPoint *points, int32_t count,
                                      uint32_t lineWidth, const ColorRecord *line, int32_t lineStyle,
                                      BitmapRecord **dst);
ZEL_API uint16_t zelDrawPolygonColor(BitmapRecord *bitmap, const ZelPoint *points, int32_t count,
                                     const ColorRecord *fill, uint32_t lineWidth, const ColorRecord *line,
                                     int32_t lineStyle, BitmapRecord **dst);
ZEL_API uint16_t zelDrawCircleColor(BitmapRecord *bitmap, int32_t x, int32_t y, int32_t radius,
                                    const ColorRecord *fill, uint32_t lineWidth, const ColorRecord *line,
                                    int32_t lineStyle, BitmapRecord **dst);

/* Bitmaps into packed DIBs, DIB sections and device-dependent bitmaps */
ZEL_API uint16_t zelConvertBitmapIntoDIB(BitmapRecord *bitmap, HGLOBAL *dib);
ZEL_API uint16_t zelConvertBitmapIntoDIBSection(BitmapRecord *bitmap, HBITMAP *section);
ZEL_API uint16_t zelConvertBitmapIntoDDB(BitmapRecord *bitmap, HBITMAP *ddb);
ZEL_API uint16_t zelConvertBitmapIntoDDBEx(BitmapRecord *bitmap, HBITMAP *ddb, const ColorRecord *background);
ZEL_API uint16_t zelLoadBitmapIntoDIB(const char *fileName, HGLOBAL *dib, LoadParameters *params, LoadInfo *info);
ZEL_API uint16_t zelLoadBitmapIntoDIBSection(const char *fileName, HBITMAP *section, LoadParameters *params,
                                             LoadInfo *info);
ZEL_API uint16_t zelLoadBitmapIntoDDB(const char *fileName, HBITMAP *ddb, LoadParameters *params, LoadInfo *info);

/* Packed DIBs, DDBs, the clipboard and windows into bitmaps */
ZEL_API uint16_t zelConvertDIBMemoryIntoBitmap(const void *packedDib, BitmapRecord **result);
ZEL_API uint16_t zelConvertDIBIntoBitmap(HGLOBAL dib, BitmapRecord **result);
ZEL_API uint16_t zelConvertDDBIntoBitmap(HBITMAP ddb, BitmapRecord **result);
ZEL_API uint16_t zelImportFromClipboard(BitmapRecord **result);
ZEL_API uint16_t zelExportIntoClipboard(BitmapRecord *bitmap);
ZEL_API uint16_t zelImportFromHWND(HWND window, const WorkRegion *area, BitmapRecord **result);

/* Text */
ZEL_API uint16_t zelAddText(BitmapRecord *bitmap, const char *text, const char *fontName, int32_t x, int32_t y,
                            int32_t height, int32_t orientation, int32_t italic, int32_t bold, int32_t strikeOut,
                            int32_t underline, int32_t antiAlias, const ColorRecord *color);
ZEL_API uint16_t zelAddTextW(BitmapRecord *bitmap, const ZELWCHAR *text, const ZELWCHAR *fontName, int32_t x,
                             int32_t y, int32_t height, int32_t orientation, int32_t italic, int32_t bold,
                             int32_t strikeOut, int32_t underline, int32_t antiAlias, const ColorRecord *color);
ZEL_API uint16_t zelGetTextExtent(const char *text, const char *fontName, int32_t height, int32_t orientation,
                                  int32_t italic, int32_t bold, int32_t strikeOut, int32_t underline,
                                  int32_t antiAlias, int32_t *width, int32_t *heightOut);

/* Lossless JPEG transform of a file in place: codes 1 rotate 90 clockwise, 2 rotate 180, 3 rotate 270,
 * 4 flip vertical, 5 flip horizontal, 6 upright by the EXIF orientation; 0, 7 and other codes rewrite
 * the file without geometric change. Returns 0 or 255. */
ZEL_API uint16_t zelJpegLosslessTransform(const ZELWCHAR *fileName, uint16_t code);

#ifdef __cplusplus
}
#endif

#endif /* ZEL_H */
