// SPDX-License-Identifier: MIT
/**
 * @file zel.h
 * @brief The 60 operations of the zel image-processing extension library.
 *
 * Every operation returns a 16-bit result code (#ZEL_OK = 0 on success; see
 * zelResultText()) except zelGetNumberOfColorsUsed(), which returns a count,
 * and zelJpegLosslessTransform(), which returns 0 or 255. Operations with a
 * destination argument (BitmapRecord **) work in place when it is null and
 * otherwise store a new bitmap through it, which the caller frees with
 * zelFreeBitmap() from the base library. After an in-place filter, re-read the
 * record's Data and ColorMap pointers: filters replace the buffers. An
 * operation that fails leaves its source's pixels and colour map as they were.
 * Operations keep no state between calls; calls on different bitmaps may run
 * at the same time, calls on the same bitmap must not overlap.
 *
 * Choices that hold for every operation (each function's entry lists its own):
 * - Threads: an operation on a large bitmap may split its work into bands of
 *   rows that run at the same time, on at most ZEL_THREADS threads (default:
 *   the cores the process may use, at most 32; zelSetThreadCount() on Linux).
 *   The result is the same bytes for every thread count, and every allocation
 *   is made on the calling thread.
 * - Alpha-first pixel types (PX_ABGR, PX_ARGB) keep their alpha in byte 0 and
 *   their colour in bytes 1 to 3, wherever an operation keeps the alpha of
 *   PX_RGBA and PX_BGRA.
 * - Vector instructions: the kernels pick theirs (x86-64 baseline, AVX2 or
 *   AVX-512) when the process first asks; the environment variable ZEL_SIMD
 *   (baseline, avx2 or avx512, read once) caps the level. The results are the
 *   same bytes on every level and at every thread count.
 */
#ifndef ZEL_H
#define ZEL_H

#include "zel_types.h"

/** @brief Marks the exported operations (dllexport/dllimport on Windows, default visibility elsewhere). */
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

/** @name Negative */
/** @{ */
/**
 * @brief Inverts every pixel: value v becomes 255 - v.
 *
 * PX_BINARY bitmaps are inverted bit by bit; PX_INDEXED bitmaps have colour-map entries 0 .. ColorCount-1
 * inverted and keep their indices; four-byte pixels keep their alpha byte. Applying it twice restores the
 * bitmap.
 *
 * @param src the source bitmap; changed in place when @p dst is null.
 * @param dst null to work in place; otherwise the address where a new bitmap is stored (owned by the caller,
 *        freed with zelFreeBitmap()). When it already holds @p src the operation works in place.
 * @retval ZEL_OK success.
 * @retval ZEL_ERR_UNUSABLE (50) @p src is null or malformed, or has more than 8 bits per component; nothing
 *        changed, @p dst untouched.
 * @retval ZEL_ERR_WORK_BITMAP (1) the result bitmap could not be allocated; @p src unchanged.
 * @retval ZEL_ERR_MEMORY (5) the destination record could not be obtained; @p *dst is null.
 *
 * @par Choices
 * - Alpha-first pixel types (PX_ABGR, PX_ARGB): bytes 1 to 3 are the colour and are changed; byte 0, the alpha, is
 *   kept, as the alpha of PX_RGBA and PX_BGRA is.
 * - A fresh destination record is zeroed before use; when the operation then fails, the record is freed and @p
 *   *dst set to null.
 * - Threads: a large bitmap is worked on in bands of rows at the same time (ZEL_THREADS, or zelSetThreadCount() on
 *   Linux); the bytes of the result are the same for every thread count.
 *
 * @par Example
 * @code
 * BitmapRecord *inverted = NULL;
 * if (zelNegative(image, &inverted) == ZEL_OK) zelFreeBitmap(inverted);
 * zelNegative(image, NULL);   // in place
 * @endcode
 *
 * @image html negative.png "zel negative in.png out.png"
 */
ZEL_API uint16_t zelNegative(BitmapRecord *src, BitmapRecord **dst);

/** @} */

/** @name Tone curves */
/** @{ */
/**
 * @brief Adds a constant to every colour value.
 *
 * Value i becomes i + @p brightness, clamped to 0 .. 255. The table is applied to every colour byte (alpha of
 * four-byte pixels is kept), to colour-map entries 0 .. ColorCount-1 of a PX_INDEXED bitmap (indices unchanged),
 * and through the grey levels of a PX_GREY bitmap with fewer than 256 levels.
 *
 * @param src the source bitmap; changed in place when @p dst is null.
 * @param dst null to work in place; otherwise the address where a new bitmap is stored (owned by the caller,
 *        freed with zelFreeBitmap()). When it already holds @p src the operation works in place.
 * @param brightness the amount added, in levels of 0 .. 255; any value (300 makes everything white, -300 black).
 * @retval ZEL_OK success.
 * @retval ZEL_ERR_UNUSABLE (50) @p src is null or malformed, or has more than 8 bits per component; nothing
 *        changed, @p dst untouched.
 * @retval ZEL_ERR_PIXEL_TYPE (17) @p src is PX_BINARY; nothing changed.
 * @retval ZEL_ERR_WORK_BITMAP (1) the result bitmap could not be allocated; @p src unchanged.
 * @retval ZEL_ERR_MEMORY (5) the destination record could not be obtained; @p *dst is null.
 *
 * @par Choices
 * - Alpha-first pixel types (PX_ABGR, PX_ARGB): bytes 1 to 3 are the colour and are changed; byte 0, the alpha, is
 *   kept, as the alpha of PX_RGBA and PX_BGRA is.
 * - A PX_GREY bitmap whose ColorCount lies outside 2 .. 255 is worked on as 256 levels (no level is outside the
 *   table).
 * - A fresh destination record is zeroed before use; when the operation then fails, the record is freed and @p
 *   *dst set to null.
 * - Threads: a large bitmap is worked on in bands of rows at the same time (ZEL_THREADS, or zelSetThreadCount() on
 *   Linux); the bytes of the result are the same for every thread count.
 *
 * @par Example
 * @code
 * zelBrightness(image, NULL, 40);   // 40 levels brighter, in place
 * @endcode
 *
 * @image html brightness.png "zel brightness 40 in.png out.png"
 */
ZEL_API uint16_t zelBrightness(BitmapRecord *src, BitmapRecord **dst, int32_t brightness);
/**
 * @brief Stretches or squeezes the tones around the middle grey.
 *
 * For @p contrast k > 0 the range k .. 255-k is stretched over 0 .. 255; for k < 0 the output is squeezed into
 * -k .. 255+k. From k = 128 up (or below -127) the curve is inverted. The table is applied to every colour byte
 * (alpha of four-byte pixels is kept), to colour-map entries 0 .. ColorCount-1 of a PX_INDEXED bitmap (indices
 * unchanged), and through the grey levels of a PX_GREY bitmap with fewer than 256 levels.
 *
 * @param src the source bitmap; changed in place when @p dst is null.
 * @param dst null to work in place; otherwise the address where a new bitmap is stored (owned by the caller,
 *        freed with zelFreeBitmap()). When it already holds @p src the operation works in place.
 * @param contrast the contrast change in levels, usually -127 .. 127; any value is accepted.
 * @retval ZEL_OK success.
 * @retval ZEL_ERR_UNUSABLE (50) @p src is null or malformed, or has more than 8 bits per component; nothing
 *        changed, @p dst untouched.
 * @retval ZEL_ERR_PIXEL_TYPE (17) @p src is PX_BINARY; nothing changed.
 * @retval ZEL_ERR_WORK_BITMAP (1) the result bitmap could not be allocated; @p src unchanged.
 * @retval ZEL_ERR_MEMORY (5) the destination record could not be obtained; @p *dst is null.
 *
 * @par Choices
 * - Alpha-first pixel types (PX_ABGR, PX_ARGB): bytes 1 to 3 are the colour and are changed; byte 0, the alpha, is
 *   kept, as the alpha of PX_RGBA and PX_BGRA is.
 * - A PX_GREY bitmap whose ColorCount lies outside 2 .. 255 is worked on as 256 levels (no level is outside the
 *   table).
 * - A fresh destination record is zeroed before use; when the operation then fails, the record is freed and @p
 *   *dst set to null.
 * - Threads: a large bitmap is worked on in bands of rows at the same time (ZEL_THREADS, or zelSetThreadCount() on
 *   Linux); the bytes of the result are the same for every thread count.
 *
 * @par Example
 * @code
 * zelContrast(image, NULL, 50);   // 50 .. 205 stretched over 0 .. 255
 * @endcode
 *
 * @image html contrast.png "zel contrast 50 in.png out.png"
 */
ZEL_API uint16_t zelContrast(BitmapRecord *src, BitmapRecord **dst, int32_t contrast);
/**
 * @brief Applies a gamma curve.
 *
 * Value i becomes (i/255)^(1/@p gamma) x 255, rounded; 1.0 is the identity, above 1 brightens the mid-tones,
 * below 1 darkens them. The table is applied to every colour byte (alpha of four-byte pixels is kept), to
 * colour-map entries 0 .. ColorCount-1 of a PX_INDEXED bitmap (indices unchanged), and through the grey levels
 * of a PX_GREY bitmap with fewer than 256 levels.
 *
 * @param src the source bitmap; changed in place when @p dst is null.
 * @param dst null to work in place; otherwise the address where a new bitmap is stored (owned by the caller,
 *        freed with zelFreeBitmap()). When it already holds @p src the operation works in place.
 * @param gamma the gamma, a positive number (for example 0.5 .. 2.5); 0, negative values and NaN are not refused
 *        and give meaningless tables.
 * @retval ZEL_OK success.
 * @retval ZEL_ERR_UNUSABLE (50) @p src is null or malformed, or has more than 8 bits per component; nothing
 *        changed, @p dst untouched.
 * @retval ZEL_ERR_PIXEL_TYPE (17) @p src is PX_BINARY; nothing changed.
 * @retval ZEL_ERR_WORK_BITMAP (1) the result bitmap could not be allocated; @p src unchanged.
 * @retval ZEL_ERR_MEMORY (5) the destination record could not be obtained; @p *dst is null.
 *
 * @par Choices
 * - Alpha-first pixel types (PX_ABGR, PX_ARGB): bytes 1 to 3 are the colour and are changed; byte 0, the alpha, is
 *   kept, as the alpha of PX_RGBA and PX_BGRA is.
 * - A PX_GREY bitmap whose ColorCount lies outside 2 .. 255 is worked on as 256 levels (no level is outside the
 *   table).
 * - A fresh destination record is zeroed before use; when the operation then fails, the record is freed and @p
 *   *dst set to null.
 * - Threads: a large bitmap is worked on in bands of rows at the same time (ZEL_THREADS, or zelSetThreadCount() on
 *   Linux); the bytes of the result are the same for every thread count.
 *
 * @par Example
 * @code
 * zelGamma(image, NULL, 2.2);   // brightens the mid-tones
 * @endcode
 *
 * @image html gamma.png "zel gamma 2.2 in.png out.png"
 */
ZEL_API uint16_t zelGamma(BitmapRecord *src, BitmapRecord **dst, double gamma);
/**
 * @brief Applies a logarithmic curve that brightens dark tones.
 *
 * Value i becomes ln(i + 1) x 255 / ln(256), truncated: 0 stays 0, 255 stays 255, 15 becomes 127. The table is
 * applied to every colour byte (alpha of four-byte pixels is kept), to colour-map entries 0 .. ColorCount-1 of a
 * PX_INDEXED bitmap (indices unchanged), and through the grey levels of a PX_GREY bitmap with fewer than 256
 * levels.
 *
 * @param src the source bitmap; changed in place when @p dst is null.
 * @param dst null to work in place; otherwise the address where a new bitmap is stored (owned by the caller,
 *        freed with zelFreeBitmap()). When it already holds @p src the operation works in place.
 * @retval ZEL_OK success.
 * @retval ZEL_ERR_UNUSABLE (50) @p src is null or malformed, or has more than 8 bits per component; nothing
 *        changed, @p dst untouched.
 * @retval ZEL_ERR_PIXEL_TYPE (17) @p src is PX_BINARY; nothing changed.
 * @retval ZEL_ERR_WORK_BITMAP (1) the result bitmap could not be allocated; @p src unchanged.
 * @retval ZEL_ERR_MEMORY (5) the destination record could not be obtained; @p *dst is null.
 *
 * @par Choices
 * - Alpha-first pixel types (PX_ABGR, PX_ARGB): bytes 1 to 3 are the colour and are changed; byte 0, the alpha, is
 *   kept, as the alpha of PX_RGBA and PX_BGRA is.
 * - A PX_GREY bitmap whose ColorCount lies outside 2 .. 255 is worked on as 256 levels (no level is outside the
 *   table).
 * - A fresh destination record is zeroed before use; when the operation then fails, the record is freed and @p
 *   *dst set to null.
 * - Threads: a large bitmap is worked on in bands of rows at the same time (ZEL_THREADS, or zelSetThreadCount() on
 *   Linux); the bytes of the result are the same for every thread count.
 *
 * @par Example
 * @code
 * zelLogCorrection(image, NULL);
 * @endcode
 *
 * @image html log-correction.png "zel log-correction in.png out.png"
 */
ZEL_API uint16_t zelLogCorrection(BitmapRecord *src, BitmapRecord **dst);
/**
 * @brief Brightness, contrast and gamma in one curve, applied in that order.
 *
 * The same brightness and contrast steps as zelBrightness() and zelContrast(), then the gamma step of
 * zelGamma(), which is skipped for a gamma within 0.9999 .. 1.0001. The table is applied to every colour byte
 * (alpha of four-byte pixels is kept), to colour-map entries 0 .. ColorCount-1 of a PX_INDEXED bitmap (indices
 * unchanged), and through the grey levels of a PX_GREY bitmap with fewer than 256 levels.
 *
 * @param src the source bitmap; changed in place when @p dst is null.
 * @param dst null to work in place; otherwise the address where a new bitmap is stored (owned by the caller,
 *        freed with zelFreeBitmap()). When it already holds @p src the operation works in place.
 * @param brightness the amount added, in levels (any value, results clamped to 0 .. 255).
 * @param contrast the contrast change in levels, as for zelContrast().
 * @param gamma the gamma, a positive number; 1.0 leaves the tones.
 * @retval ZEL_OK success.
 * @retval ZEL_ERR_UNUSABLE (50) @p src is null or malformed, or has more than 8 bits per component; nothing
 *        changed, @p dst untouched.
 * @retval ZEL_ERR_PIXEL_TYPE (17) @p src is PX_BINARY; nothing changed.
 * @retval ZEL_ERR_WORK_BITMAP (1) the result bitmap could not be allocated; @p src unchanged.
 * @retval ZEL_ERR_MEMORY (5) the destination record could not be obtained; @p *dst is null.
 *
 * @par Choices
 * - Alpha-first pixel types (PX_ABGR, PX_ARGB): bytes 1 to 3 are the colour and are changed; byte 0, the alpha, is
 *   kept, as the alpha of PX_RGBA and PX_BGRA is.
 * - A PX_GREY bitmap whose ColorCount lies outside 2 .. 255 is worked on as 256 levels (no level is outside the
 *   table).
 * - A fresh destination record is zeroed before use; when the operation then fails, the record is freed and @p
 *   *dst set to null.
 * - Threads: a large bitmap is worked on in bands of rows at the same time (ZEL_THREADS, or zelSetThreadCount() on
 *   Linux); the bytes of the result are the same for every thread count.
 *
 * @par Example
 * @code
 * zelAdjust(image, NULL, 10, 30, 0.8);   // brightness, contrast, gamma in one curve
 * @endcode
 *
 * @image html adjust.png "zel adjust 10 30 0.8 in.png out.png"
 */
ZEL_API uint16_t zelAdjust(BitmapRecord *src, BitmapRecord **dst, int32_t brightness, int32_t contrast, double gamma);

/** @} */

/** @name Histogram operations */
/** @{ */
/**
 * @brief Stretches each channel from its lowest to its highest value over 0 .. 255.
 *
 * Statistics cover the whole bitmap; every channel (byte position) of the colour bytes is handled on its own,
 * alpha is never changed. Afterwards a PX_GREY or PX_INDEXED result has ColorCount 256. A channel with a single
 * value is left unchanged.
 *
 * @param src the source bitmap; changed in place when @p dst is null.
 * @param dst null to work in place; otherwise the address where a new bitmap is stored (owned by the caller,
 *        freed with zelFreeBitmap()). When it already holds @p src the operation works in place.
 * @retval ZEL_OK success.
 * @retval ZEL_ERR_UNUSABLE (50) @p src is null or malformed, or has more than 8 bits per component; nothing
 *        changed, @p dst untouched.
 * @retval ZEL_ERR_PIXEL_TYPE (17) @p src is PX_BINARY; nothing changed.
 * @retval ZEL_ERR_WORK_BITMAP (1) the result bitmap could not be allocated; @p src unchanged.
 * @retval ZEL_ERR_MEMORY (5) the destination record could not be obtained; @p *dst is null.
 *
 * @par Choices
 * - Alpha-first pixel types (PX_ABGR, PX_ARGB): bytes 1 to 3 are the colour and are changed; byte 0, the alpha, is
 *   kept, as the alpha of PX_RGBA and PX_BGRA is.
 * - A PX_GREY bitmap whose ColorCount lies outside 2 .. 255 is worked on as 256 levels (no level is outside the
 *   table).
 * - A fresh destination record is zeroed before use; when the operation then fails, the record is freed and @p
 *   *dst set to null.
 * - Threads: a large bitmap is worked on in bands of rows at the same time (ZEL_THREADS, or zelSetThreadCount() on
 *   Linux); the bytes of the result are the same for every thread count.
 * - An empty bitmap (no pixels to measure) is given the identity table: nothing changes.
 *
 * @par Example
 * @code
 * zelNormalize(image, NULL);
 * @endcode
 *
 * @image html normalize.png "zel normalize in.png out.png"
 */
ZEL_API uint16_t zelNormalize(BitmapRecord *src, BitmapRecord **dst);
/**
 * @brief Stretches each channel over 0 .. 255, ignoring the darkest and brightest 0.1 % of the pixels.
 *
 * Statistics cover the whole bitmap; every channel (byte position) of the colour bytes is handled on its own,
 * alpha is never changed. Afterwards a PX_GREY or PX_INDEXED result has ColorCount 256. With fewer than 1000
 * pixels it behaves like zelNormalize().
 *
 * @param src the source bitmap; changed in place when @p dst is null.
 * @param dst null to work in place; otherwise the address where a new bitmap is stored (owned by the caller,
 *        freed with zelFreeBitmap()). When it already holds @p src the operation works in place.
 * @retval ZEL_OK success.
 * @retval ZEL_ERR_UNUSABLE (50) @p src is null or malformed, or has more than 8 bits per component; nothing
 *        changed, @p dst untouched.
 * @retval ZEL_ERR_PIXEL_TYPE (17) @p src is PX_BINARY; nothing changed.
 * @retval ZEL_ERR_WORK_BITMAP (1) the result bitmap could not be allocated; @p src unchanged.
 * @retval ZEL_ERR_MEMORY (5) the destination record could not be obtained; @p *dst is null.
 *
 * @par Choices
 * - Alpha-first pixel types (PX_ABGR, PX_ARGB): bytes 1 to 3 are the colour and are changed; byte 0, the alpha, is
 *   kept, as the alpha of PX_RGBA and PX_BGRA is.
 * - A PX_GREY bitmap whose ColorCount lies outside 2 .. 255 is worked on as 256 levels (no level is outside the
 *   table).
 * - A fresh destination record is zeroed before use; when the operation then fails, the record is freed and @p
 *   *dst set to null.
 * - Threads: a large bitmap is worked on in bands of rows at the same time (ZEL_THREADS, or zelSetThreadCount() on
 *   Linux); the bytes of the result are the same for every thread count.
 * - An empty bitmap (no pixels to measure) is given the identity table: nothing changes.
 *
 * @par Example
 * @code
 * zelAutomaticLevels(image, NULL);
 * @endcode
 *
 * @image html auto-levels.png "zel auto-levels in.png out.png"
 */
ZEL_API uint16_t zelAutomaticLevels(BitmapRecord *src, BitmapRecord **dst);
/**
 * @brief Equalizes the histogram of each channel.
 *
 * Statistics cover the whole bitmap; every channel (byte position) of the colour bytes is handled on its own,
 * alpha is never changed. Afterwards a PX_GREY or PX_INDEXED result has ColorCount 256. Level 0 stays 0 and the
 * highest level present becomes 255.
 *
 * @param src the source bitmap; changed in place when @p dst is null.
 * @param dst null to work in place; otherwise the address where a new bitmap is stored (owned by the caller,
 *        freed with zelFreeBitmap()). When it already holds @p src the operation works in place.
 * @retval ZEL_OK success.
 * @retval ZEL_ERR_UNUSABLE (50) @p src is null or malformed, or has more than 8 bits per component; nothing
 *        changed, @p dst untouched.
 * @retval ZEL_ERR_PIXEL_TYPE (17) @p src is PX_BINARY; nothing changed.
 * @retval ZEL_ERR_WORK_BITMAP (1) the result bitmap could not be allocated; @p src unchanged.
 * @retval ZEL_ERR_MEMORY (5) the destination record could not be obtained; @p *dst is null.
 *
 * @par Choices
 * - Alpha-first pixel types (PX_ABGR, PX_ARGB): bytes 1 to 3 are the colour and are changed; byte 0, the alpha, is
 *   kept, as the alpha of PX_RGBA and PX_BGRA is.
 * - A PX_GREY bitmap whose ColorCount lies outside 2 .. 255 is worked on as 256 levels (no level is outside the
 *   table).
 * - A fresh destination record is zeroed before use; when the operation then fails, the record is freed and @p
 *   *dst set to null.
 * - Threads: a large bitmap is worked on in bands of rows at the same time (ZEL_THREADS, or zelSetThreadCount() on
 *   Linux); the bytes of the result are the same for every thread count.
 *
 * @par Example
 * @code
 * zelEqualize(image, NULL);
 * @endcode
 *
 * @image html equalize.png "zel equalize in.png out.png"
 */
ZEL_API uint16_t zelEqualize(BitmapRecord *src, BitmapRecord **dst);
/**
 * @brief Centres and stretches the luminance range with one curve on every channel.
 *
 * The luminance range, without the darkest and brightest 0.1 % of the pixels, is centred on 128 and stretched
 * over 0 .. 255 by the brightness and contrast steps of zelAdjust(). The colour count is left as it was. The
 * table is applied to every colour byte (alpha of four-byte pixels is kept), to colour-map entries 0 ..
 * ColorCount-1 of a PX_INDEXED bitmap (indices unchanged), and through the grey levels of a PX_GREY bitmap with
 * fewer than 256 levels.
 *
 * @param src the source bitmap; changed in place when @p dst is null.
 * @param dst null to work in place; otherwise the address where a new bitmap is stored (owned by the caller,
 *        freed with zelFreeBitmap()). When it already holds @p src the operation works in place.
 * @retval ZEL_OK success.
 * @retval ZEL_ERR_UNUSABLE (50) @p src is null or malformed, or has more than 8 bits per component; nothing
 *        changed, @p dst untouched.
 * @retval ZEL_ERR_PIXEL_TYPE (17) @p src is PX_BINARY; nothing changed.
 * @retval ZEL_ERR_WORK_BITMAP (1) the result bitmap could not be allocated; @p src unchanged.
 * @retval ZEL_ERR_MEMORY (5) the destination record could not be obtained; @p *dst is null.
 *
 * @par Choices
 * - Alpha-first pixel types (PX_ABGR, PX_ARGB): bytes 1 to 3 are the colour and are changed; byte 0, the alpha, is
 *   kept, as the alpha of PX_RGBA and PX_BGRA is.
 * - A PX_GREY bitmap whose ColorCount lies outside 2 .. 255 is worked on as 256 levels (no level is outside the
 *   table).
 * - A fresh destination record is zeroed before use; when the operation then fails, the record is freed and @p
 *   *dst set to null.
 * - Threads: a large bitmap is worked on in bands of rows at the same time (ZEL_THREADS, or zelSetThreadCount() on
 *   Linux); the bytes of the result are the same for every thread count.
 *
 * @par Example
 * @code
 * zelAutomaticContrast(image, NULL);
 * @endcode
 *
 * @image html auto-contrast.png "zel auto-contrast in.png out.png"
 */
ZEL_API uint16_t zelAutomaticContrast(BitmapRecord *src, BitmapRecord **dst);
/**
 * @brief Equalizes the luminance histogram with one table for every channel.
 *
 * Luminance is (77 R + 150 G + 29 B) / 256 (the byte itself for one-byte pixels). The table is applied to every
 * colour byte (alpha of four-byte pixels is kept), to colour-map entries 0 .. ColorCount-1 of a PX_INDEXED
 * bitmap (indices unchanged), and through the grey levels of a PX_GREY bitmap with fewer than 256 levels.
 * Afterwards a PX_GREY or PX_INDEXED result has ColorCount 256.
 *
 * @param src the source bitmap; changed in place when @p dst is null.
 * @param dst null to work in place; otherwise the address where a new bitmap is stored (owned by the caller,
 *        freed with zelFreeBitmap()). When it already holds @p src the operation works in place.
 * @retval ZEL_OK success.
 * @retval ZEL_ERR_UNUSABLE (50) @p src is null or malformed, or has more than 8 bits per component; nothing
 *        changed, @p dst untouched.
 * @retval ZEL_ERR_PIXEL_TYPE (17) @p src is PX_BINARY; nothing changed.
 * @retval ZEL_ERR_WORK_BITMAP (1) the result bitmap could not be allocated; @p src unchanged.
 * @retval ZEL_ERR_MEMORY (5) the destination record could not be obtained; @p *dst is null.
 *
 * @par Choices
 * - Alpha-first pixel types (PX_ABGR, PX_ARGB): bytes 1 to 3 are the colour and are changed; byte 0, the alpha, is
 *   kept, as the alpha of PX_RGBA and PX_BGRA is.
 * - A PX_GREY bitmap whose ColorCount lies outside 2 .. 255 is worked on as 256 levels (no level is outside the
 *   table).
 * - A fresh destination record is zeroed before use; when the operation then fails, the record is freed and @p
 *   *dst set to null.
 * - Threads: a large bitmap is worked on in bands of rows at the same time (ZEL_THREADS, or zelSetThreadCount() on
 *   Linux); the bytes of the result are the same for every thread count.
 * - A PX_GREY bitmap with fewer than 256 levels: the luminance histogram counts the intensity each level stands
 *   for, and the result keeps the level count.
 *
 * @par Example
 * @code
 * zelEqualizeOnLuminance(image, NULL);
 * @endcode
 *
 * @image html equalize-luminance.png "zel equalize-luminance in.png out.png"
 */
ZEL_API uint16_t zelEqualizeOnLuminance(BitmapRecord *src, BitmapRecord **dst);
/**
 * @brief Shifts each colour channel by its own offset.
 *
 * Each channel value becomes value + offset, clamped to 0 .. 255; PX_GREY uses the red offset. Alpha is not
 * changed. Afterwards a PX_GREY or PX_INDEXED result has ColorCount 256.
 *
 * @param src the source bitmap; changed in place when @p dst is null.
 * @param dst null to work in place; otherwise the address where a new bitmap is stored (owned by the caller,
 *        freed with zelFreeBitmap()). When it already holds @p src the operation works in place.
 * @param offsets the offsets, read only: of Red, Green and Blue only the low byte counts, as a signed 8-bit
 *        offset -128 .. 127 (so 65486 or 206 mean -50); Alpha is not used.
 * @retval ZEL_OK success.
 * @retval ZEL_ERR_UNUSABLE (50) @p src is null or malformed, or has more than 8 bits per component; nothing
 *        changed, @p dst untouched.
 *        Also when @p offsets is null.
 * @retval ZEL_ERR_PIXEL_TYPE (17) @p src is PX_BINARY; nothing changed.
 * @retval ZEL_ERR_WORK_BITMAP (1) the result bitmap could not be allocated; @p src unchanged.
 * @retval ZEL_ERR_MEMORY (5) the destination record could not be obtained; @p *dst is null.
 *
 * @par Choices
 * - Alpha-first pixel types (PX_ABGR, PX_ARGB): bytes 1 to 3 are the colour and are changed; byte 0, the alpha, is
 *   kept, as the alpha of PX_RGBA and PX_BGRA is.
 * - A PX_GREY bitmap whose ColorCount lies outside 2 .. 255 is worked on as 256 levels (no level is outside the
 *   table).
 * - A fresh destination record is zeroed before use; when the operation then fails, the record is freed and @p
 *   *dst set to null.
 * - Threads: a large bitmap is worked on in bands of rows at the same time (ZEL_THREADS, or zelSetThreadCount() on
 *   Linux); the bytes of the result are the same for every thread count.
 *
 * @par Example
 * @code
 * ColorRecord offsets = {40, 0, (uint16_t)-40, 0};   // warmer: red up, blue down
 * zelBalance(image, NULL, &offsets);
 * @endcode
 *
 * @image html balance.png "zel balance 40,0,-40 in.png out.png"
 */
ZEL_API uint16_t zelBalance(BitmapRecord *src, BitmapRecord **dst, const ColorRecord *offsets);

/** @} */

/** @name Hue, lightness, saturation and sepia */
/** @{ */
/**
 * @brief Shifts hue, lightness and saturation.
 *
 * Works on the colour types (PX_RGB to PX_ARGB) in double precision; the alpha byte is not changed. Every pixel
 * goes through the conversion to HLS and back, so with all three changes 0 a colour channel may lose 1.
 *
 * @param src the source bitmap; changed in place when @p dst is null.
 * @param dst null to work in place; otherwise the address where a complete copy of @p src is stored and changed
 *        (also when it holds @p src; owned by the caller, freed with zelFreeBitmap()).
 * @param hue the hue change in hundredths of a full turn: 100 is 360 degrees, 50 turns red into cyan.
 * @param lightness the lightness change in hundredths of the full range (-100 .. 100; the result is clamped).
 * @param saturation the saturation change in hundredths of the full range (-100 .. 100; -100 makes every pixel
 *        grey).
 * @retval ZEL_OK success.
 * @retval ZEL_ERR_UNUSABLE (50) @p src is null or malformed, has more than 8 bits per component, or is not a
 *        colour type (PX_BINARY, PX_GREY and PX_INDEXED are refused); nothing changed, no copy made.
 * @retval ZEL_ERR_MEMORY (5) the copy for @p dst could not be made; @p *dst is null.
 *
 * @par Choices
 * - Alpha-first pixel types (PX_ABGR, PX_ARGB): bytes 1 to 3 are the colour and are changed; byte 0, the alpha, is
 *   kept, as the alpha of PX_RGBA and PX_BGRA is.
 * - A fresh destination record is zeroed before use; when the operation then fails, the record is freed and @p
 *   *dst set to null.
 * - Threads: a large bitmap is worked on in bands of rows at the same time (ZEL_THREADS, or zelSetThreadCount() on
 *   Linux); the bytes of the result are the same for every thread count.
 *
 * @par Example
 * @code
 * zelAdjustHLS(image, NULL, 30, 0, -60);   // hue turned, less saturated
 * @endcode
 *
 * @image html hls.png "zel hls 30 0 0 in.png out.png"
 */
ZEL_API uint16_t zelAdjustHLS(BitmapRecord *src, BitmapRecord **dst, int32_t hue, int32_t lightness, int32_t saturation);
/**
 * @brief Turns the bitmap into a warm-toned grey image.
 *
 * Each pixel becomes its luminance Y = (77 R + 150 G + 29 B) / 256, with red raised by @p level x 64 / 100 and
 * green by @p level x 32 / 100 (both limited to 255). Works on the colour types; alpha is not changed.
 *
 * @param src the source bitmap; changed in place when @p dst is null.
 * @param dst null to work in place; otherwise the address where a complete copy of @p src is stored and changed
 *        (also when it holds @p src; owned by the caller, freed with zelFreeBitmap()).
 * @param level the strength in percent, 0 (plain grey) .. 100; other values follow the formula, offsets taken as
 *        their low 8 bits.
 * @retval ZEL_OK success.
 * @retval ZEL_ERR_UNUSABLE (50) @p src is null or malformed, has more than 8 bits per component, or is not a
 *        colour type (PX_BINARY, PX_GREY and PX_INDEXED are refused); nothing changed, no copy made.
 * @retval ZEL_ERR_MEMORY (5) the copy for @p dst could not be made; @p *dst is null.
 *
 * @par Choices
 * - Alpha-first pixel types (PX_ABGR, PX_ARGB): bytes 1 to 3 are the colour and are changed; byte 0, the alpha, is
 *   kept, as the alpha of PX_RGBA and PX_BGRA is.
 * - A fresh destination record is zeroed before use; when the operation then fails, the record is freed and @p
 *   *dst set to null.
 * - Threads: a large bitmap is worked on in bands of rows at the same time (ZEL_THREADS, or zelSetThreadCount() on
 *   Linux); the bytes of the result are the same for every thread count.
 *
 * @par Example
 * @code
 * zelSepia(image, NULL, 100);
 * @endcode
 *
 * @image html sepia.png "zel sepia 100 in.png out.png"
 */
ZEL_API uint16_t zelSepia(BitmapRecord *src, BitmapRecord **dst, int32_t level);
/**
 * @brief Desaturates by a level and tints with a colour.
 *
 * Each channel is blended towards the mean of the three by @p level percent (at 100: the luminance), then
 * lowered by (255 - tint channel) x @p level / 100, not below 0. A white tint subtracts nothing. Works on the
 * colour types; alpha is not changed.
 *
 * @param src the source bitmap; changed in place when @p dst is null.
 * @param dst null to work in place; otherwise the address where a complete copy of @p src is stored and changed
 *        (also when it holds @p src; owned by the caller, freed with zelFreeBitmap()).
 * @param level the strength in percent, 0 (no change) .. 100.
 * @param tint the tint colour, read only; Red, Green and Blue in 0 .. 255, Alpha not used.
 * @retval ZEL_OK success.
 * @retval ZEL_ERR_UNUSABLE (50) @p src is null or malformed, has more than 8 bits per component, or is not a
 *        colour type (PX_BINARY, PX_GREY and PX_INDEXED are refused); nothing changed, no copy made.
 *        Also when @p tint is null.
 * @retval ZEL_ERR_MEMORY (5) the copy for @p dst could not be made; @p *dst is null.
 *
 * @par Choices
 * - Alpha-first pixel types (PX_ABGR, PX_ARGB): bytes 1 to 3 are the colour and are changed; byte 0, the alpha, is
 *   kept, as the alpha of PX_RGBA and PX_BGRA is.
 * - A fresh destination record is zeroed before use; when the operation then fails, the record is freed and @p
 *   *dst set to null.
 * - Threads: a large bitmap is worked on in bands of rows at the same time (ZEL_THREADS, or zelSetThreadCount() on
 *   Linux); the bytes of the result are the same for every thread count.
 *
 * @par Example
 * @code
 * ColorRecord tint = {255, 200, 150, 0};
 * zelSepiaEx(image, NULL, 60, &tint);
 * @endcode
 *
 * @image html sepia-tint.png "zel sepia 60 --tint 255,200,150 in.png out.png"
 */
ZEL_API uint16_t zelSepiaEx(BitmapRecord *src, BitmapRecord **dst, int32_t level, const ColorRecord *tint);

/** @} */

/** @name Channel swap and colour counting */
/** @{ */
/**
 * @brief Reorders the three colour channels of every pixel or colour-map entry.
 *
 * Modes on a PX_RGB pixel: 0 exchanges green and blue, 1 red and blue, 2 gives (green, blue, red), 3 exchanges
 * red and green, 4 gives (blue, red, green); 5 and above change nothing. Modes 0, 1 and 3 exchange the same
 * named channels on every type (BGR orders included); alpha is carried over. PX_INDEXED bitmaps have entries 0
 * .. ColorCount-1 of their colour map permuted, PX_GREY pixels come out unchanged. The result never has a
 * transparent colour (TransparentColorIndex -1). In place, the record receives new pixel buffers.
 *
 * @param src the source bitmap; changed in place when @p dst is null.
 * @param dst null to work in place; otherwise the address where a new bitmap is stored (owned by the caller,
 *        freed with zelFreeBitmap()). When it already holds @p src the operation works in place.
 * @param mode the permutation, 0 .. 4 (5 and above: unchanged).
 * @retval ZEL_OK success.
 * @retval ZEL_ERR_UNUSABLE (50) @p src is null or malformed, or has more than 8 bits per component; nothing
 *        changed, @p dst untouched.
 * @retval ZEL_ERR_PIXEL_TYPE (17) @p src is PX_BINARY; nothing changed.
 * @retval ZEL_ERR_PARAMETER (16) the work region could not be obtained.
 * @retval ZEL_ERR_WORK_BITMAP (1) the result bitmap could not be allocated; @p src unchanged.
 * @retval ZEL_ERR_MEMORY (5) the destination record could not be obtained; @p *dst is null.
 *
 * @par Choices
 * - Alpha-first pixel types (PX_ABGR, PX_ARGB): bytes 1 to 3 are the colour and are swapped; byte 0, the alpha, is
 *   kept, as the alpha of PX_RGBA and PX_BGRA is.
 * - A fresh destination record is zeroed before use; when the operation then fails, the record is freed and @p
 *   *dst set to null.
 * - Threads: a large bitmap is worked on in bands of rows at the same time (ZEL_THREADS, or zelSetThreadCount() on
 *   Linux); the bytes of the result are the same for every thread count.
 *
 * @par Example
 * @code
 * zelSwapColors(image, NULL, 1);
 * @endcode
 *
 * @image html swap-colors.png "zel swap-colors 1 in.png out.png"
 */
ZEL_API uint16_t zelSwapColors(BitmapRecord *src, BitmapRecord **dst, uint16_t mode);
/**
 * @brief Counts the distinct colours that occur in the pixels.
 *
 * PX_BINARY gives 2 without reading the pixels. One-byte pixels count distinct values; for PX_INDEXED, colour-map
 *  entries below ColorCount with the same red, green and blue count once. Wider pixels count distinct values
 * of their three colour bytes; alpha is not part of a colour. Bitmaps of more than 8 bits per component are
 * counted too. The bitmap is only read.
 *
 * @param bitmap the bitmap, read only.
 * @return the number of distinct colours (0 for a bitmap without pixels), or 4294967295 (all bits set) when
 *        working memory could not be obtained or @p bitmap is null or malformed.
 *
 * @par Choices
 * - The count is exact for every size: the colours are gathered in a bit set of 2^24 entries for images of 2^16
 *   pixels and more, in a hashed set for smaller ones; when the working memory cannot be had, the result is
 *   4294967295 (every colour counted).
 * - 16-bit bitmaps are counted exactly over their 16-bit components (one component: up to 65536 values; colour:
 *   the three colour components, without alpha). Alpha-first types count bytes 1 to 3.
 * - Threads: a large bitmap is worked on in bands of rows at the same time (ZEL_THREADS, or zelSetThreadCount() on
 *   Linux); the bytes of the result are the same for every thread count.
 *
 * @par Example
 * @code
 * printf("%u colours\n", (unsigned)zelGetNumberOfColorsUsed(image));
 * @endcode
 *
 * @image html sample.png "zel colors in.png counts the colours of this picture"
 */
ZEL_API uint32_t zelGetNumberOfColorsUsed(BitmapRecord *bitmap);

/** @} */

/** @name Convolution and preset kernels */
/** @{ */
/**
 * @brief Convolves with the caller's square matrix, divisor and bias.
 *
 * Each component becomes (sum of weight x window value) / Divisor + Bias, the quotient truncated towards zero,
 * clamped to 0 .. 255. The weights are applied as written (row 0, column 0 multiplies the pixel up and to the
 * left); an even size reaches one pixel further left and up. Runs the filter frame: In place, the record
 * receives new pixel buffers (re-read @c Data and @c ColorMap). Every byte of a pixel, alpha and palette indices
 * included, is filtered as its own channel; window positions beyond the edges read the nearest edge pixel.
 *
 * @param src the source bitmap; changed in place when @p dst is null.
 * @param dst null to work in place; otherwise the address where a new bitmap is stored (owned by the caller,
 *        freed with zelFreeBitmap()). When it already holds @p src the operation works in place.
 * @param matrix the matrix, read only: Size 1 .. 7, the first Size x Size weights of Matrix row by row, a
 *        Divisor other than 0, and Bias.
 * @retval ZEL_OK success.
 * @retval ZEL_ERR_UNUSABLE (50) @p src is null or malformed, or has more than 8 bits per component; nothing
 *        changed, @p dst untouched.
 * @retval ZEL_ERR_PARAMETER (16) @p matrix is null, its Size is outside 1 .. 7 or its Divisor is 0.
 * @retval ZEL_ERR_PIXEL_TYPE (17) @p src is PX_BINARY; nothing changed.
 * @retval ZEL_ERR_WORK_BITMAP (1) the result bitmap or the row cache could not be allocated; @p src unchanged.
 * @retval ZEL_ERR_MEMORY (5) the destination record could not be obtained; @p *dst is null.
 *
 * @par Choices
 * - A bitmap of zero width or height gives an empty result and ZEL_OK.
 * - The row cache holds n + 1 window rows, so the running sums see the row that left the window; a kernel's
 *   scratch memory is allocated after the cache, and when it cannot be, the result is ZEL_ERR_WORK_BITMAP (1) with
 *   @p src unchanged.
 * - A fresh destination record is zeroed before use; when the operation then fails, the record is freed and @p
 *   *dst set to null.
 * - Threads: a large bitmap is worked on in bands of rows at the same time (ZEL_THREADS, or zelSetThreadCount() on
 *   Linux); the bytes of the result are the same for every thread count.
 *
 * @par Example
 * @code
 * FilterMatrix smooth = {3, {1, 2, 1, 2, 4, 2, 1, 2, 1}, 16, 0};
 * BitmapRecord *out = NULL;
 * if (zelConvolve(image, &out, &smooth) == ZEL_OK) zelFreeBitmap(out);
 * @endcode
 *
 * @image html convolve.png "zel convolve --matrix 1,2,1,2,4,2,1,2,1 in.png out.png"
 */
ZEL_API uint16_t zelConvolve(BitmapRecord *src, BitmapRecord **dst, const FilterMatrix *matrix);
/**
 * @brief Sharpens with the 3 x 3 kernel 0 -1 0 / -1 10 -1 / 0 -1 0, divisor 6.
 *
 * Flat areas keep their value. Runs the filter frame: In place, the record receives new pixel buffers (re-read
 * @c Data and @c ColorMap). Every byte of a pixel, alpha and palette indices included, is filtered as its own
 * channel; window positions beyond the edges read the nearest edge pixel.
 *
 * @param src the source bitmap; changed in place when @p dst is null.
 * @param dst null to work in place; otherwise the address where a new bitmap is stored (owned by the caller,
 *        freed with zelFreeBitmap()). When it already holds @p src the operation works in place.
 * @retval ZEL_OK success.
 * @retval ZEL_ERR_UNUSABLE (50) @p src is null or malformed, or has more than 8 bits per component; nothing
 *        changed, @p dst untouched.
 * @retval ZEL_ERR_PIXEL_TYPE (17) @p src is PX_BINARY; nothing changed.
 * @retval ZEL_ERR_WORK_BITMAP (1) the result bitmap or the row cache could not be allocated; @p src unchanged.
 * @retval ZEL_ERR_MEMORY (5) the destination record could not be obtained; @p *dst is null.
 *
 * @par Choices
 * - A bitmap of zero width or height gives an empty result and ZEL_OK.
 * - The row cache holds n + 1 window rows, so the running sums see the row that left the window; a kernel's
 *   scratch memory is allocated after the cache, and when it cannot be, the result is ZEL_ERR_WORK_BITMAP (1) with
 *   @p src unchanged.
 * - A fresh destination record is zeroed before use; when the operation then fails, the record is freed and @p
 *   *dst set to null.
 * - Threads: a large bitmap is worked on in bands of rows at the same time (ZEL_THREADS, or zelSetThreadCount() on
 *   Linux); the bytes of the result are the same for every thread count.
 *
 * @par Example
 * @code
 * zelEnhanceDetail(image, NULL);
 * @endcode
 *
 * @image html enhance-detail.png "zel enhance-detail in.png out.png"
 */
ZEL_API uint16_t zelEnhanceDetail(BitmapRecord *src, BitmapRecord **dst);
/**
 * @brief Sharpens with the 3 x 3 kernel -1 0 -1 / 0 7 0 / -1 0 -1, divisor 3.
 *
 * Flat areas keep their value. Runs the filter frame: In place, the record receives new pixel buffers (re-read
 * @c Data and @c ColorMap). Every byte of a pixel, alpha and palette indices included, is filtered as its own
 * channel; window positions beyond the edges read the nearest edge pixel.
 *
 * @param src the source bitmap; changed in place when @p dst is null.
 * @param dst null to work in place; otherwise the address where a new bitmap is stored (owned by the caller,
 *        freed with zelFreeBitmap()). When it already holds @p src the operation works in place.
 * @retval ZEL_OK success.
 * @retval ZEL_ERR_UNUSABLE (50) @p src is null or malformed, or has more than 8 bits per component; nothing
 *        changed, @p dst untouched.
 * @retval ZEL_ERR_PIXEL_TYPE (17) @p src is PX_BINARY; nothing changed.
 * @retval ZEL_ERR_WORK_BITMAP (1) the result bitmap or the row cache could not be allocated; @p src unchanged.
 * @retval ZEL_ERR_MEMORY (5) the destination record could not be obtained; @p *dst is null.
 *
 * @par Choices
 * - A bitmap of zero width or height gives an empty result and ZEL_OK.
 * - The row cache holds n + 1 window rows, so the running sums see the row that left the window; a kernel's
 *   scratch memory is allocated after the cache, and when it cannot be, the result is ZEL_ERR_WORK_BITMAP (1) with
 *   @p src unchanged.
 * - A fresh destination record is zeroed before use; when the operation then fails, the record is freed and @p
 *   *dst set to null.
 * - Threads: a large bitmap is worked on in bands of rows at the same time (ZEL_THREADS, or zelSetThreadCount() on
 *   Linux); the bytes of the result are the same for every thread count.
 *
 * @par Example
 * @code
 * zelEnhanceFocus(image, NULL);
 * @endcode
 *
 * @image html enhance-focus.png "zel enhance-focus in.png out.png"
 */
ZEL_API uint16_t zelEnhanceFocus(BitmapRecord *src, BitmapRecord **dst);
/**
 * @brief Sharpens with the 3 x 3 kernel 0 -1 0 / -1 5 -1 / 0 -1 0, divisor 1.
 *
 * Flat areas keep their value. Runs the filter frame: In place, the record receives new pixel buffers (re-read
 * @c Data and @c ColorMap). Every byte of a pixel, alpha and palette indices included, is filtered as its own
 * channel; window positions beyond the edges read the nearest edge pixel.
 *
 * @param src the source bitmap; changed in place when @p dst is null.
 * @param dst null to work in place; otherwise the address where a new bitmap is stored (owned by the caller,
 *        freed with zelFreeBitmap()). When it already holds @p src the operation works in place.
 * @retval ZEL_OK success.
 * @retval ZEL_ERR_UNUSABLE (50) @p src is null or malformed, or has more than 8 bits per component; nothing
 *        changed, @p dst untouched.
 * @retval ZEL_ERR_PIXEL_TYPE (17) @p src is PX_BINARY; nothing changed.
 * @retval ZEL_ERR_WORK_BITMAP (1) the result bitmap or the row cache could not be allocated; @p src unchanged.
 * @retval ZEL_ERR_MEMORY (5) the destination record could not be obtained; @p *dst is null.
 *
 * @par Choices
 * - A bitmap of zero width or height gives an empty result and ZEL_OK.
 * - The row cache holds n + 1 window rows, so the running sums see the row that left the window; a kernel's
 *   scratch memory is allocated after the cache, and when it cannot be, the result is ZEL_ERR_WORK_BITMAP (1) with
 *   @p src unchanged.
 * - A fresh destination record is zeroed before use; when the operation then fails, the record is freed and @p
 *   *dst set to null.
 * - Threads: a large bitmap is worked on in bands of rows at the same time (ZEL_THREADS, or zelSetThreadCount() on
 *   Linux); the bytes of the result are the same for every thread count.
 *
 * @par Example
 * @code
 * zelFocusRestoration(image, NULL);
 * @endcode
 *
 * @image html focus-restoration.png "zel focus-restoration in.png out.png"
 */
ZEL_API uint16_t zelFocusRestoration(BitmapRecord *src, BitmapRecord **dst);
/**
 * @brief Edge detection with the kernel 0 1 0 / 1 -4 1 / 0 1 0 and bias 128.
 *
 * Flat areas become 128. Runs the filter frame: In place, the record receives new pixel buffers (re-read @c Data
 * and @c ColorMap). Every byte of a pixel, alpha and palette indices included, is filtered as its own channel;
 * window positions beyond the edges read the nearest edge pixel.
 *
 * @param src the source bitmap; changed in place when @p dst is null.
 * @param dst null to work in place; otherwise the address where a new bitmap is stored (owned by the caller,
 *        freed with zelFreeBitmap()). When it already holds @p src the operation works in place.
 * @retval ZEL_OK success.
 * @retval ZEL_ERR_UNUSABLE (50) @p src is null or malformed, or has more than 8 bits per component; nothing
 *        changed, @p dst untouched.
 * @retval ZEL_ERR_PIXEL_TYPE (17) @p src is PX_BINARY; nothing changed.
 * @retval ZEL_ERR_WORK_BITMAP (1) the result bitmap or the row cache could not be allocated; @p src unchanged.
 * @retval ZEL_ERR_MEMORY (5) the destination record could not be obtained; @p *dst is null.
 *
 * @par Choices
 * - A bitmap of zero width or height gives an empty result and ZEL_OK.
 * - The row cache holds n + 1 window rows, so the running sums see the row that left the window; a kernel's
 *   scratch memory is allocated after the cache, and when it cannot be, the result is ZEL_ERR_WORK_BITMAP (1) with
 *   @p src unchanged.
 * - A fresh destination record is zeroed before use; when the operation then fails, the record is freed and @p
 *   *dst set to null.
 * - Threads: a large bitmap is worked on in bands of rows at the same time (ZEL_THREADS, or zelSetThreadCount() on
 *   Linux); the bytes of the result are the same for every thread count.
 *
 * @par Example
 * @code
 * BitmapRecord *edges = NULL;
 * if (zelEdgeDetectLight(image, &edges) == ZEL_OK) zelFreeBitmap(edges);
 * @endcode
 *
 * @image html edge-detect-light.png "zel edge-detect-light in.png out.png"
 */
ZEL_API uint16_t zelEdgeDetectLight(BitmapRecord *src, BitmapRecord **dst);
/**
 * @brief Edge detection with the kernel -1 -1 -1 / -1 8 -1 / -1 -1 -1 and bias 128.
 *
 * Flat areas become 128. Runs the filter frame: In place, the record receives new pixel buffers (re-read @c Data
 * and @c ColorMap). Every byte of a pixel, alpha and palette indices included, is filtered as its own channel;
 * window positions beyond the edges read the nearest edge pixel.
 *
 * @param src the source bitmap; changed in place when @p dst is null.
 * @param dst null to work in place; otherwise the address where a new bitmap is stored (owned by the caller,
 *        freed with zelFreeBitmap()). When it already holds @p src the operation works in place.
 * @retval ZEL_OK success.
 * @retval ZEL_ERR_UNUSABLE (50) @p src is null or malformed, or has more than 8 bits per component; nothing
 *        changed, @p dst untouched.
 * @retval ZEL_ERR_PIXEL_TYPE (17) @p src is PX_BINARY; nothing changed.
 * @retval ZEL_ERR_WORK_BITMAP (1) the result bitmap or the row cache could not be allocated; @p src unchanged.
 * @retval ZEL_ERR_MEMORY (5) the destination record could not be obtained; @p *dst is null.
 *
 * @par Choices
 * - A bitmap of zero width or height gives an empty result and ZEL_OK.
 * - The row cache holds n + 1 window rows, so the running sums see the row that left the window; a kernel's
 *   scratch memory is allocated after the cache, and when it cannot be, the result is ZEL_ERR_WORK_BITMAP (1) with
 *   @p src unchanged.
 * - A fresh destination record is zeroed before use; when the operation then fails, the record is freed and @p
 *   *dst set to null.
 * - Threads: a large bitmap is worked on in bands of rows at the same time (ZEL_THREADS, or zelSetThreadCount() on
 *   Linux); the bytes of the result are the same for every thread count.
 *
 * @par Example
 * @code
 * BitmapRecord *edges = NULL;
 * if (zelEdgeDetectMedium(image, &edges) == ZEL_OK) zelFreeBitmap(edges);
 * @endcode
 *
 * @image html edge-detect-medium.png "zel edge-detect-medium in.png out.png"
 */
ZEL_API uint16_t zelEdgeDetectMedium(BitmapRecord *src, BitmapRecord **dst);
/**
 * @brief Edge detection with the kernel 1 -2 1 / -2 4 -2 / 1 -2 1 and bias 128.
 *
 * Flat areas become 128. Runs the filter frame: In place, the record receives new pixel buffers (re-read @c Data
 * and @c ColorMap). Every byte of a pixel, alpha and palette indices included, is filtered as its own channel;
 * window positions beyond the edges read the nearest edge pixel.
 *
 * @param src the source bitmap; changed in place when @p dst is null.
 * @param dst null to work in place; otherwise the address where a new bitmap is stored (owned by the caller,
 *        freed with zelFreeBitmap()). When it already holds @p src the operation works in place.
 * @retval ZEL_OK success.
 * @retval ZEL_ERR_UNUSABLE (50) @p src is null or malformed, or has more than 8 bits per component; nothing
 *        changed, @p dst untouched.
 * @retval ZEL_ERR_PIXEL_TYPE (17) @p src is PX_BINARY; nothing changed.
 * @retval ZEL_ERR_WORK_BITMAP (1) the result bitmap or the row cache could not be allocated; @p src unchanged.
 * @retval ZEL_ERR_MEMORY (5) the destination record could not be obtained; @p *dst is null.
 *
 * @par Choices
 * - A bitmap of zero width or height gives an empty result and ZEL_OK.
 * - The row cache holds n + 1 window rows, so the running sums see the row that left the window; a kernel's
 *   scratch memory is allocated after the cache, and when it cannot be, the result is ZEL_ERR_WORK_BITMAP (1) with
 *   @p src unchanged.
 * - A fresh destination record is zeroed before use; when the operation then fails, the record is freed and @p
 *   *dst set to null.
 * - Threads: a large bitmap is worked on in bands of rows at the same time (ZEL_THREADS, or zelSetThreadCount() on
 *   Linux); the bytes of the result are the same for every thread count.
 *
 * @par Example
 * @code
 * BitmapRecord *edges = NULL;
 * if (zelEdgeDetectHeavy(image, &edges) == ZEL_OK) zelFreeBitmap(edges);
 * @endcode
 *
 * @image html edge-detect-heavy.png "zel edge-detect-heavy in.png out.png"
 */
ZEL_API uint16_t zelEdgeDetectHeavy(BitmapRecord *src, BitmapRecord **dst);
/**
 * @brief Embossing with the kernel -1 0 0 / 0 0 0 / 0 0 1 and bias 128.
 *
 * A component becomes 128 + (pixel down-right) - (pixel up-left), clamped. Runs the filter frame: In place, the
 * record receives new pixel buffers (re-read @c Data and @c ColorMap). Every byte of a pixel, alpha and palette
 * indices included, is filtered as its own channel; window positions beyond the edges read the nearest edge
 * pixel.
 *
 * @param src the source bitmap; changed in place when @p dst is null.
 * @param dst null to work in place; otherwise the address where a new bitmap is stored (owned by the caller,
 *        freed with zelFreeBitmap()). When it already holds @p src the operation works in place.
 * @retval ZEL_OK success.
 * @retval ZEL_ERR_UNUSABLE (50) @p src is null or malformed, or has more than 8 bits per component; nothing
 *        changed, @p dst untouched.
 * @retval ZEL_ERR_PIXEL_TYPE (17) @p src is PX_BINARY; nothing changed.
 * @retval ZEL_ERR_WORK_BITMAP (1) the result bitmap or the row cache could not be allocated; @p src unchanged.
 * @retval ZEL_ERR_MEMORY (5) the destination record could not be obtained; @p *dst is null.
 *
 * @par Choices
 * - A bitmap of zero width or height gives an empty result and ZEL_OK.
 * - The row cache holds n + 1 window rows, so the running sums see the row that left the window; a kernel's
 *   scratch memory is allocated after the cache, and when it cannot be, the result is ZEL_ERR_WORK_BITMAP (1) with
 *   @p src unchanged.
 * - A fresh destination record is zeroed before use; when the operation then fails, the record is freed and @p
 *   *dst set to null.
 * - Threads: a large bitmap is worked on in bands of rows at the same time (ZEL_THREADS, or zelSetThreadCount() on
 *   Linux); the bytes of the result are the same for every thread count.
 *
 * @par Example
 * @code
 * zelEmboss(image, NULL);
 * @endcode
 *
 * @image html emboss.png "zel emboss in.png out.png"
 */
ZEL_API uint16_t zelEmboss(BitmapRecord *src, BitmapRecord **dst);
/**
 * @brief Stronger embossing with the kernel -1 -2 0 / -2 0 2 / 0 2 1 and bias 128.
 *
 * Flat areas become 128. Runs the filter frame: In place, the record receives new pixel buffers (re-read @c Data
 * and @c ColorMap). Every byte of a pixel, alpha and palette indices included, is filtered as its own channel;
 * window positions beyond the edges read the nearest edge pixel.
 *
 * @param src the source bitmap; changed in place when @p dst is null.
 * @param dst null to work in place; otherwise the address where a new bitmap is stored (owned by the caller,
 *        freed with zelFreeBitmap()). When it already holds @p src the operation works in place.
 * @retval ZEL_OK success.
 * @retval ZEL_ERR_UNUSABLE (50) @p src is null or malformed, or has more than 8 bits per component; nothing
 *        changed, @p dst untouched.
 * @retval ZEL_ERR_PIXEL_TYPE (17) @p src is PX_BINARY; nothing changed.
 * @retval ZEL_ERR_WORK_BITMAP (1) the result bitmap or the row cache could not be allocated; @p src unchanged.
 * @retval ZEL_ERR_MEMORY (5) the destination record could not be obtained; @p *dst is null.
 *
 * @par Choices
 * - A bitmap of zero width or height gives an empty result and ZEL_OK.
 * - The row cache holds n + 1 window rows, so the running sums see the row that left the window; a kernel's
 *   scratch memory is allocated after the cache, and when it cannot be, the result is ZEL_ERR_WORK_BITMAP (1) with
 *   @p src unchanged.
 * - A fresh destination record is zeroed before use; when the operation then fails, the record is freed and @p
 *   *dst set to null.
 * - Threads: a large bitmap is worked on in bands of rows at the same time (ZEL_THREADS, or zelSetThreadCount() on
 *   Linux); the bytes of the result are the same for every thread count.
 *
 * @par Example
 * @code
 * zelEmbossMore(image, NULL);
 * @endcode
 *
 * @image html emboss-more.png "zel emboss-more in.png out.png"
 */
ZEL_API uint16_t zelEmbossMore(BitmapRecord *src, BitmapRecord **dst);

/** @} */

/** @name Smoothing and sharpening */
/** @{ */
/**
 * @brief Replaces each component by the mean of a square window.
 *
 * The mean is truncated; an even size reaches one pixel further left and up. Runs the filter frame: In place,
 * the record receives new pixel buffers (re-read @c Data and @c ColorMap). Every byte of a pixel, alpha and
 * palette indices included, is filtered as its own channel; window positions beyond the edges read the nearest
 * edge pixel.
 *
 * @param src the source bitmap; changed in place when @p dst is null.
 * @param dst null to work in place; otherwise the address where a new bitmap is stored (owned by the caller,
 *        freed with zelFreeBitmap()). When it already holds @p src the operation works in place.
 * @param size the window side in pixels, 2 .. 15.
 * @retval ZEL_OK success.
 * @retval ZEL_ERR_UNUSABLE (50) @p src is null or malformed, or has more than 8 bits per component; nothing
 *        changed, @p dst untouched.
 * @retval ZEL_ERR_PIXEL_TYPE (17) @p src is PX_BINARY; nothing changed.
 * @retval ZEL_ERR_PARAMETER (16) @p size is outside 2 .. 15, or the work region could not be obtained.
 * @retval ZEL_ERR_WORK_BITMAP (1) the result bitmap or the row cache could not be allocated; @p src unchanged.
 * @retval ZEL_ERR_MEMORY (5) the destination record could not be obtained; @p *dst is null.
 *
 * @par Choices
 * - A bitmap of zero width or height gives an empty result and ZEL_OK.
 * - The row cache holds n + 1 window rows, so the running sums see the row that left the window; a kernel's
 *   scratch memory is allocated after the cache, and when it cannot be, the result is ZEL_ERR_WORK_BITMAP (1) with
 *   @p src unchanged.
 * - A fresh destination record is zeroed before use; when the operation then fails, the record is freed and @p
 *   *dst set to null.
 * - Threads: a large bitmap is worked on in bands of rows at the same time (ZEL_THREADS, or zelSetThreadCount() on
 *   Linux); the bytes of the result are the same for every thread count.
 *
 * @par Example
 * @code
 * zelAverage(image, NULL, 5);   // mean of every 5 x 5 window
 * @endcode
 *
 * @image html average.png "zel average 5 in.png out.png"
 */
ZEL_API uint16_t zelAverage(BitmapRecord *src, BitmapRecord **dst, int32_t size);
/**
 * @brief Softens with a 3 x 3 weighting whose centre weight falls as the strength rises.
 *
 * Neighbours weigh 100, the component itself 25 + (100 - percent) x 3175 / 100. Runs the filter frame: In place,
 * the record receives new pixel buffers (re-read @c Data and @c ColorMap). Every byte of a pixel, alpha and
 * palette indices included, is filtered as its own channel; window positions beyond the edges read the nearest
 * edge pixel.
 *
 * @param src the source bitmap; changed in place when @p dst is null.
 * @param dst null to work in place; otherwise the address where a new bitmap is stored (owned by the caller,
 *        freed with zelFreeBitmap()). When it already holds @p src the operation works in place.
 * @param percent the strength in percent, 0 (almost no change) .. 100 (strongest).
 * @retval ZEL_OK success.
 * @retval ZEL_ERR_UNUSABLE (50) @p src is null or malformed, or has more than 8 bits per component; nothing
 *        changed, @p dst untouched.
 * @retval ZEL_ERR_PIXEL_TYPE (17) @p src is PX_BINARY; nothing changed.
 * @retval ZEL_ERR_PARAMETER (16) @p percent is outside 0 .. 100, or the work region could not be obtained.
 * @retval ZEL_ERR_WORK_BITMAP (1) the result bitmap or the row cache could not be allocated; @p src unchanged.
 * @retval ZEL_ERR_MEMORY (5) the destination record could not be obtained; @p *dst is null.
 *
 * @par Choices
 * - A bitmap of zero width or height gives an empty result and ZEL_OK.
 * - The row cache holds n + 1 window rows, so the running sums see the row that left the window; a kernel's
 *   scratch memory is allocated after the cache, and when it cannot be, the result is ZEL_ERR_WORK_BITMAP (1) with
 *   @p src unchanged.
 * - A fresh destination record is zeroed before use; when the operation then fails, the record is freed and @p
 *   *dst set to null.
 * - Threads: a large bitmap is worked on in bands of rows at the same time (ZEL_THREADS, or zelSetThreadCount() on
 *   Linux); the bytes of the result are the same for every thread count.
 *
 * @par Example
 * @code
 * zelSoften(image, NULL, 50);
 * @endcode
 *
 * @image html soften.png "zel soften 100 in.png out.png"
 */
ZEL_API uint16_t zelSoften(BitmapRecord *src, BitmapRecord **dst, int32_t percent);
/**
 * @brief Blurs with a 3 x 3 weighting whose centre weight falls as the strength rises.
 *
 * Side neighbours weigh 200, corners 100, the component itself 25 + (100 - percent) x 3175 / 100. Runs the
 * filter frame: In place, the record receives new pixel buffers (re-read @c Data and @c ColorMap). Every byte of
 * a pixel, alpha and palette indices included, is filtered as its own channel; window positions beyond the edges
 * read the nearest edge pixel.
 *
 * @param src the source bitmap; changed in place when @p dst is null.
 * @param dst null to work in place; otherwise the address where a new bitmap is stored (owned by the caller,
 *        freed with zelFreeBitmap()). When it already holds @p src the operation works in place.
 * @param percent the strength in percent, 0 (almost no change) .. 100 (strongest).
 * @retval ZEL_OK success.
 * @retval ZEL_ERR_UNUSABLE (50) @p src is null or malformed, or has more than 8 bits per component; nothing
 *        changed, @p dst untouched.
 * @retval ZEL_ERR_PIXEL_TYPE (17) @p src is PX_BINARY; nothing changed.
 * @retval ZEL_ERR_PARAMETER (16) @p percent is outside 0 .. 100, or the work region could not be obtained.
 * @retval ZEL_ERR_WORK_BITMAP (1) the result bitmap or the row cache could not be allocated; @p src unchanged.
 * @retval ZEL_ERR_MEMORY (5) the destination record could not be obtained; @p *dst is null.
 *
 * @par Choices
 * - A bitmap of zero width or height gives an empty result and ZEL_OK.
 * - The row cache holds n + 1 window rows, so the running sums see the row that left the window; a kernel's
 *   scratch memory is allocated after the cache, and when it cannot be, the result is ZEL_ERR_WORK_BITMAP (1) with
 *   @p src unchanged.
 * - A fresh destination record is zeroed before use; when the operation then fails, the record is freed and @p
 *   *dst set to null.
 * - Threads: a large bitmap is worked on in bands of rows at the same time (ZEL_THREADS, or zelSetThreadCount() on
 *   Linux); the bytes of the result are the same for every thread count.
 *
 * @par Example
 * @code
 * zelBlur(image, NULL, 50);
 * @endcode
 *
 * @image html blur.png "zel blur 100 in.png out.png"
 */
ZEL_API uint16_t zelBlur(BitmapRecord *src, BitmapRecord **dst, int32_t percent);
/**
 * @brief Gaussian blur over a square window, in double precision.
 *
 * The weights fall with distance as 255^(-(dx^2 + dy^2) / size^2): the centre weighs 1, a pixel at distance @p
 * size would weigh 1/255. A flat area of level v comes out as v or v - 1 (truncation). Runs the filter frame: In
 * place, the record receives new pixel buffers (re-read @c Data and @c ColorMap). Every byte of a pixel, alpha
 * and palette indices included, is filtered as its own channel; window positions beyond the edges read the
 * nearest edge pixel.
 *
 * @param src the source bitmap; changed in place when @p dst is null.
 * @param dst null to work in place; otherwise the address where a new bitmap is stored (owned by the caller,
 *        freed with zelFreeBitmap()). When it already holds @p src the operation works in place.
 * @param size the window side in pixels, 2 .. 25 (larger is softer).
 * @retval ZEL_OK success.
 * @retval ZEL_ERR_UNUSABLE (50) @p src is null or malformed, or has more than 8 bits per component; nothing
 *        changed, @p dst untouched.
 * @retval ZEL_ERR_PIXEL_TYPE (17) @p src is PX_BINARY; nothing changed.
 * @retval ZEL_ERR_PARAMETER (16) @p size is outside 2 .. 25, or the work region could not be obtained.
 * @retval ZEL_ERR_WORK_BITMAP (1) the result bitmap or the row cache could not be allocated; @p src unchanged.
 * @retval ZEL_ERR_MEMORY (5) the destination record could not be obtained; @p *dst is null.
 *
 * @par Choices
 * - A bitmap of zero width or height gives an empty result and ZEL_OK.
 * - The row cache holds n + 1 window rows, so the running sums see the row that left the window; a kernel's
 *   scratch memory is allocated after the cache, and when it cannot be, the result is ZEL_ERR_WORK_BITMAP (1) with
 *   @p src unchanged.
 * - A fresh destination record is zeroed before use; when the operation then fails, the record is freed and @p
 *   *dst set to null.
 * - Threads: a large bitmap is worked on in bands of rows at the same time (ZEL_THREADS, or zelSetThreadCount() on
 *   Linux); the bytes of the result are the same for every thread count.
 * - The window rows are cached as floating-point rows up to 1 MB; wider rows are converted on the fly (the same
 *   bytes).
 *
 * @par Example
 * @code
 * BitmapRecord *soft = NULL;
 * uint16_t code = zelGaussianBlur(image, &soft, 7);   // 7 x 7 window
 * if (code == ZEL_OK) zelSaveBitmap("soft.png", soft, ZELBASE_FORMAT_PNG, 0);
 * else fprintf(stderr, "%s\n", zelResultText(code));
 * zelFreeBitmap(soft);
 * @endcode
 *
 * @image html gaussian-blur.png "zel gaussian-blur 9 in.png out.png"
 */
ZEL_API uint16_t zelGaussianBlur(BitmapRecord *src, BitmapRecord **dst, int32_t size);
/**
 * @brief Pushes each component away from the mean of its eight neighbours.
 *
 * v = (100 P - percent x (sum of the 8 neighbours) / 8) / (100 - percent) (divisor 1 at 100), clamped to 0 ..
 * 255: 0 leaves the bitmap, 50 gives about 2 P minus the mean. Runs the filter frame: In place, the record
 * receives new pixel buffers (re-read @c Data and @c ColorMap). Every byte of a pixel, alpha and palette indices
 * included, is filtered as its own channel; window positions beyond the edges read the nearest edge pixel.
 *
 * @param src the source bitmap; changed in place when @p dst is null.
 * @param dst null to work in place; otherwise the address where a new bitmap is stored (owned by the caller,
 *        freed with zelFreeBitmap()). When it already holds @p src the operation works in place.
 * @param percent the strength in percent, 0 (no change) .. 100 (strongest).
 * @retval ZEL_OK success.
 * @retval ZEL_ERR_UNUSABLE (50) @p src is null or malformed, or has more than 8 bits per component; nothing
 *        changed, @p dst untouched.
 * @retval ZEL_ERR_PIXEL_TYPE (17) @p src is PX_BINARY; nothing changed.
 * @retval ZEL_ERR_PARAMETER (16) @p percent is outside 0 .. 100, or the work region could not be obtained.
 * @retval ZEL_ERR_WORK_BITMAP (1) the result bitmap or the row cache could not be allocated; @p src unchanged.
 * @retval ZEL_ERR_MEMORY (5) the destination record could not be obtained; @p *dst is null.
 *
 * @par Choices
 * - A bitmap of zero width or height gives an empty result and ZEL_OK.
 * - The row cache holds n + 1 window rows, so the running sums see the row that left the window; a kernel's
 *   scratch memory is allocated after the cache, and when it cannot be, the result is ZEL_ERR_WORK_BITMAP (1) with
 *   @p src unchanged.
 * - A fresh destination record is zeroed before use; when the operation then fails, the record is freed and @p
 *   *dst set to null.
 * - Threads: a large bitmap is worked on in bands of rows at the same time (ZEL_THREADS, or zelSetThreadCount() on
 *   Linux); the bytes of the result are the same for every thread count.
 *
 * @par Example
 * @code
 * zelSharpen(image, NULL, 40);
 * @endcode
 *
 * @image html sharpen.png "zel sharpen 60 in.png out.png"
 */
ZEL_API uint16_t zelSharpen(BitmapRecord *src, BitmapRecord **dst, int32_t percent);

/** @} */

/** @name Rank and noise filters */
/** @{ */
/**
 * @brief Replaces each component by the largest value of a square window (widens bright areas).
 *
 * Each component is ordered on its own; an even size reaches one pixel further left and up. Runs the filter
 * frame: In place, the record receives new pixel buffers (re-read @c Data and @c ColorMap). Every byte of a
 * pixel, alpha and palette indices included, is filtered as its own channel; window positions beyond the edges
 * read the nearest edge pixel.
 *
 * @param src the source bitmap; changed in place when @p dst is null.
 * @param dst null to work in place; otherwise the address where a new bitmap is stored (owned by the caller,
 *        freed with zelFreeBitmap()). When it already holds @p src the operation works in place.
 * @param size the window side in pixels, 2 .. 15.
 * @retval ZEL_OK success.
 * @retval ZEL_ERR_UNUSABLE (50) @p src is null or malformed, or has more than 8 bits per component; nothing
 *        changed, @p dst untouched.
 * @retval ZEL_ERR_PIXEL_TYPE (17) @p src is PX_BINARY; nothing changed.
 * @retval ZEL_ERR_PARAMETER (16) @p size is outside 2 .. 15, or the work region could not be obtained.
 * @retval ZEL_ERR_WORK_BITMAP (1) the result bitmap or the row cache could not be allocated; @p src unchanged.
 * @retval ZEL_ERR_MEMORY (5) the destination record could not be obtained; @p *dst is null.
 *
 * @par Choices
 * - A bitmap of zero width or height gives an empty result and ZEL_OK.
 * - The row cache holds n + 1 window rows, so the running sums see the row that left the window; a kernel's
 *   scratch memory is allocated after the cache, and when it cannot be, the result is ZEL_ERR_WORK_BITMAP (1) with
 *   @p src unchanged.
 * - A fresh destination record is zeroed before use; when the operation then fails, the record is freed and @p
 *   *dst set to null.
 * - Threads: a large bitmap is worked on in bands of rows at the same time (ZEL_THREADS, or zelSetThreadCount() on
 *   Linux); the bytes of the result are the same for every thread count.
 *
 * @par Example
 * @code
 * zelMaximum(image, NULL, 3);
 * @endcode
 *
 * @image html maximum.png "zel maximum 5 in.png out.png"
 */
ZEL_API uint16_t zelMaximum(BitmapRecord *src, BitmapRecord **dst, int32_t size);
/**
 * @brief Replaces each component by the smallest value of a square window (widens dark areas).
 *
 * Each component is ordered on its own; an even size reaches one pixel further left and up. Runs the filter
 * frame: In place, the record receives new pixel buffers (re-read @c Data and @c ColorMap). Every byte of a
 * pixel, alpha and palette indices included, is filtered as its own channel; window positions beyond the edges
 * read the nearest edge pixel.
 *
 * @param src the source bitmap; changed in place when @p dst is null.
 * @param dst null to work in place; otherwise the address where a new bitmap is stored (owned by the caller,
 *        freed with zelFreeBitmap()). When it already holds @p src the operation works in place.
 * @param size the window side in pixels, 2 .. 15.
 * @retval ZEL_OK success.
 * @retval ZEL_ERR_UNUSABLE (50) @p src is null or malformed, or has more than 8 bits per component; nothing
 *        changed, @p dst untouched.
 * @retval ZEL_ERR_PIXEL_TYPE (17) @p src is PX_BINARY; nothing changed.
 * @retval ZEL_ERR_PARAMETER (16) @p size is outside 2 .. 15, or the work region could not be obtained.
 * @retval ZEL_ERR_WORK_BITMAP (1) the result bitmap or the row cache could not be allocated; @p src unchanged.
 * @retval ZEL_ERR_MEMORY (5) the destination record could not be obtained; @p *dst is null.
 *
 * @par Choices
 * - A bitmap of zero width or height gives an empty result and ZEL_OK.
 * - The row cache holds n + 1 window rows, so the running sums see the row that left the window; a kernel's
 *   scratch memory is allocated after the cache, and when it cannot be, the result is ZEL_ERR_WORK_BITMAP (1) with
 *   @p src unchanged.
 * - A fresh destination record is zeroed before use; when the operation then fails, the record is freed and @p
 *   *dst set to null.
 * - Threads: a large bitmap is worked on in bands of rows at the same time (ZEL_THREADS, or zelSetThreadCount() on
 *   Linux); the bytes of the result are the same for every thread count.
 *
 * @par Example
 * @code
 * zelMinimum(image, NULL, 3);
 * @endcode
 *
 * @image html minimum.png "zel minimum 5 in.png out.png"
 */
ZEL_API uint16_t zelMinimum(BitmapRecord *src, BitmapRecord **dst, int32_t size);
/**
 * @brief Replaces each component by the median of a square window (for an even size the upper middle value).
 *
 * Each component is ordered on its own; an even size reaches one pixel further left and up. Runs the filter
 * frame: In place, the record receives new pixel buffers (re-read @c Data and @c ColorMap). Every byte of a
 * pixel, alpha and palette indices included, is filtered as its own channel; window positions beyond the edges
 * read the nearest edge pixel.
 *
 * @param src the source bitmap; changed in place when @p dst is null.
 * @param dst null to work in place; otherwise the address where a new bitmap is stored (owned by the caller,
 *        freed with zelFreeBitmap()). When it already holds @p src the operation works in place.
 * @param size the window side in pixels, 2 .. 15.
 * @retval ZEL_OK success.
 * @retval ZEL_ERR_UNUSABLE (50) @p src is null or malformed, or has more than 8 bits per component; nothing
 *        changed, @p dst untouched.
 * @retval ZEL_ERR_PIXEL_TYPE (17) @p src is PX_BINARY; nothing changed.
 * @retval ZEL_ERR_PARAMETER (16) @p size is outside 2 .. 15, or the work region could not be obtained.
 * @retval ZEL_ERR_WORK_BITMAP (1) the result bitmap or the row cache could not be allocated; @p src unchanged.
 * @retval ZEL_ERR_MEMORY (5) the destination record could not be obtained; @p *dst is null.
 *
 * @par Choices
 * - A bitmap of zero width or height gives an empty result and ZEL_OK.
 * - The row cache holds n + 1 window rows, so the running sums see the row that left the window; a kernel's
 *   scratch memory is allocated after the cache, and when it cannot be, the result is ZEL_ERR_WORK_BITMAP (1) with
 *   @p src unchanged.
 * - A fresh destination record is zeroed before use; when the operation then fails, the record is freed and @p
 *   *dst set to null.
 * - Threads: a large bitmap is worked on in bands of rows at the same time (ZEL_THREADS, or zelSetThreadCount() on
 *   Linux); the bytes of the result are the same for every thread count.
 *
 * @par Example
 * @code
 * zelMedianBox(image, NULL, 3);   // removes specks smaller than the window
 * @endcode
 *
 * @image html median-box.png "zel median-box 7 in.png out.png"
 */
ZEL_API uint16_t zelMedianBox(BitmapRecord *src, BitmapRecord **dst, int32_t size);
/**
 * @brief Replaces each component by the median of a cross: the window's middle row and middle column.
 *
 * Each component is ordered on its own; an even size reaches one pixel further left and up. Runs the filter
 * frame: In place, the record receives new pixel buffers (re-read @c Data and @c ColorMap). Every byte of a
 * pixel, alpha and palette indices included, is filtered as its own channel; window positions beyond the edges
 * read the nearest edge pixel.
 *
 * @param src the source bitmap; changed in place when @p dst is null.
 * @param dst null to work in place; otherwise the address where a new bitmap is stored (owned by the caller,
 *        freed with zelFreeBitmap()). When it already holds @p src the operation works in place.
 * @param size the window side in pixels, 2 .. 15.
 * @retval ZEL_OK success.
 * @retval ZEL_ERR_UNUSABLE (50) @p src is null or malformed, or has more than 8 bits per component; nothing
 *        changed, @p dst untouched.
 * @retval ZEL_ERR_PIXEL_TYPE (17) @p src is PX_BINARY; nothing changed.
 * @retval ZEL_ERR_PARAMETER (16) @p size is outside 2 .. 15, or the work region could not be obtained.
 * @retval ZEL_ERR_WORK_BITMAP (1) the result bitmap or the row cache could not be allocated; @p src unchanged.
 * @retval ZEL_ERR_MEMORY (5) the destination record could not be obtained; @p *dst is null.
 *
 * @par Choices
 * - A bitmap of zero width or height gives an empty result and ZEL_OK.
 * - The row cache holds n + 1 window rows, so the running sums see the row that left the window; a kernel's
 *   scratch memory is allocated after the cache, and when it cannot be, the result is ZEL_ERR_WORK_BITMAP (1) with
 *   @p src unchanged.
 * - A fresh destination record is zeroed before use; when the operation then fails, the record is freed and @p
 *   *dst set to null.
 * - Threads: a large bitmap is worked on in bands of rows at the same time (ZEL_THREADS, or zelSetThreadCount() on
 *   Linux); the bytes of the result are the same for every thread count.
 *
 * @par Example
 * @code
 * zelMedianCross(image, NULL, 3);
 * @endcode
 *
 * @image html median-cross.png "zel median-cross 7 in.png out.png"
 */
ZEL_API uint16_t zelMedianCross(BitmapRecord *src, BitmapRecord **dst, int32_t size);
/**
 * @brief Reduces noise with a fixed 5 x 5 cross-shaped weighting.
 *
 * v = (7 P + 3 x (the four side neighbours) - (the four pixels two steps away)) / 15, clamped to 0 .. 255; flat
 * areas keep their value. Runs the filter frame: In place, the record receives new pixel buffers (re-read @c
 * Data and @c ColorMap). Every byte of a pixel, alpha and palette indices included, is filtered as its own
 * channel; window positions beyond the edges read the nearest edge pixel.
 *
 * @param src the source bitmap; changed in place when @p dst is null.
 * @param dst null to work in place; otherwise the address where a new bitmap is stored (owned by the caller,
 *        freed with zelFreeBitmap()). When it already holds @p src the operation works in place.
 * @retval ZEL_OK success.
 * @retval ZEL_ERR_UNUSABLE (50) @p src is null or malformed, or has more than 8 bits per component; nothing
 *        changed, @p dst untouched.
 * @retval ZEL_ERR_PIXEL_TYPE (17) @p src is PX_BINARY; nothing changed.
 * @retval ZEL_ERR_WORK_BITMAP (1) the result bitmap or the row cache could not be allocated; @p src unchanged.
 * @retval ZEL_ERR_MEMORY (5) the destination record could not be obtained; @p *dst is null.
 *
 * @par Choices
 * - A bitmap of zero width or height gives an empty result and ZEL_OK.
 * - The row cache holds n + 1 window rows, so the running sums see the row that left the window; a kernel's
 *   scratch memory is allocated after the cache, and when it cannot be, the result is ZEL_ERR_WORK_BITMAP (1) with
 *   @p src unchanged.
 * - A fresh destination record is zeroed before use; when the operation then fails, the record is freed and @p
 *   *dst set to null.
 * - Threads: a large bitmap is worked on in bands of rows at the same time (ZEL_THREADS, or zelSetThreadCount() on
 *   Linux); the bytes of the result are the same for every thread count.
 *
 * @par Example
 * @code
 * zelReduceNoise(image, NULL);
 * @endcode
 *
 * @image html reduce-noise.png "zel reduce-noise in.png out.png"
 */
ZEL_API uint16_t zelReduceNoise(BitmapRecord *src, BitmapRecord **dst);

/** @} */

/** @name Drop shadow */
/** @{ */
/**
 * @brief Puts the image on a larger white canvas with a soft dark shadow to the right and bottom.
 *
 * With G = 2 x @p offset + 5 x @p softness, the canvas is (width + G) x (height + G) and the image sits at (G/2,
 * G/2); the shadow is painted from a 64 x 64 mask blurred @p softness times. White means 255 in every byte
 * (opaque alpha; index 255 for PX_INDEXED). A bitmap narrower or lower than 64 pixels gets no shadow: the result
 * is an unchanged copy. In place, the record receives new pixel buffers.
 *
 * @param src the source bitmap; changed in place when @p dst is null.
 * @param dst null to work in place; otherwise the address where a new bitmap is stored (owned by the caller,
 *        freed with zelFreeBitmap()). When it already holds @p src the operation works in place.
 * @param softness how soft and wide the shadow is, in pixels (0 or more; 0 is a hard shadow).
 * @param offset how far the shadow is shifted right and down, in pixels (0 or more).
 * @param keepSize 0: the canvas grows around the image; nonzero: the image is first shrunk by G pixels in each
 *        direction so that the result keeps the source's size.
 * @retval ZEL_OK success.
 * @retval ZEL_ERR_UNUSABLE (50) @p src is null or malformed, or has more than 8 bits per component; nothing
 *        changed, @p dst untouched.
 * @retval ZEL_ERR_PIXEL_TYPE (17) @p src is PX_BINARY.
 * @retval ZEL_ERR_PARAMETER (16) @p softness or @p offset is negative, the canvas would exceed 2^31 - 1 pixels a
 *        side, or with @p keepSize the shrunk image would be empty.
 * @retval ZEL_ERR_WORK_BITMAP (1) the canvas, the mask or the shrunk copy could not be allocated; @p src
 *        unchanged.
 * @retval ZEL_ERR_MEMORY (5) the destination record could not be obtained; @p *dst is null.
 *        Also when the unchanged copy of a bitmap below 64 pixels could not be made.
 *
 * @par Choices
 * - Negative @p softness or @p offset is refused with ZEL_ERR_PARAMETER before the pass-through of small bitmaps,
 *   so a bad argument gives the same code whatever the size.
 * - PX_ARGB and PX_ABGR get the shadow in their colour bytes with alpha 255, as PX_RGBA and PX_BGRA do.
 * - When twice the softness plus the offset exceeds 32, the inside of the shadow that shows beside the image
 *   (beyond the image's own area) is painted with the mask's middle value, so no white hole opens in the shadow.
 * - The blur passes stop once a pass leaves the mask unchanged (the same bytes, a bounded cost); a pass that
 *   cannot allocate fails with ZEL_ERR_WORK_BITMAP (1), @p src unchanged.
 * - Threads: a large bitmap is worked on in bands of rows at the same time (ZEL_THREADS, or zelSetThreadCount() on
 *   Linux); the bytes of the result are the same for every thread count.
 *
 * @par Example
 * @code
 * BitmapRecord *shadowed = NULL;   // a larger bitmap: the image on white with its shadow
 * if (zelDropShadow(image, &shadowed, 5, 8, 0) == ZEL_OK) zelFreeBitmap(shadowed);
 * @endcode
 *
 * @image html drop-shadow.png "zel drop-shadow 8 15 in.png out.png"
 */
ZEL_API uint16_t zelDropShadow(BitmapRecord *src, BitmapRecord **dst, int32_t softness, int32_t offset, int32_t keepSize);

/** @} */

/** @name Drawing (displayed coordinates: y downwards from the top row) */
/** @{ */
/**
 * @brief Stamps one pen dot.
 *
 * Coordinates are pixels of the displayed image: x to the right, y downwards from the top row, whatever the
 * bitmap's Origin. Everything outside the bitmap is clipped; the colour is written as the bitmap's own pixel
 * value, without blending. An even pen width reaches one pixel further up and left of the centre.
 *
 * @param bitmap the bitmap to draw on; changed in place when @p dst is null.
 * @param x the column of the centre.
 * @param y the row of the centre, from the top.
 * @param width the pen width in pixels: 2 .. 13 stamp a round pen; 0, 1 and every width above 13 draw one pixel.
 * @param color the colour, read only (Red, Green, Blue, Alpha 0 .. 255; Alpha is written where the bitmap has an
 *        alpha byte).
 * @param dst null to draw in place; otherwise the address where a complete copy of @p bitmap is stored and drawn
 *        on (owned by the caller, freed with zelFreeBitmap()); @p bitmap is not changed.
 * @retval ZEL_OK success (also when nothing falls inside the bitmap).
 * @retval ZEL_ERR_UNUSABLE (50) @p bitmap is null or malformed, is PX_BINARY or has more than 8 bits per
 *        component; nothing changed, no copy made.
 *        Also when @p color is null (before any copy).
 *        Also when the colour cannot be converted for this bitmap (a copy already made stays in @p dst).
 * @retval ZEL_ERR_MEMORY (5) the copy for @p dst could not be made; @p *dst is null.
 *
 * @par Choices
 * - Refusals come in this order: record and depth checks, argument checks, the copy into @p dst, then the colour:
 *   a null colour or an indexed bitmap without a colour map leaves the unchanged copy in @p *dst with
 *   ZEL_ERR_UNUSABLE (50).
 *
 * @par Example
 * @code
 * ColorRecord red = {255, 0, 0, 255};
 * zelDrawPointColor(image, 10, 10, 5, &red, NULL);   // a dot 5 pixels wide
 * @endcode
 *
 * @image html point.png "zel point 240 160 --width 39 --color 255,0,0 in.png out.png"
 */
ZEL_API uint16_t zelDrawPointColor(BitmapRecord *bitmap, int32_t x, int32_t y, uint32_t width,
                                   const ColorRecord *color, BitmapRecord **dst);
/**
 * @brief Draws a straight line, both ends included.
 *
 * Coordinates are pixels of the displayed image: x to the right, y downwards from the top row, whatever the
 * bitmap's Origin. Everything outside the bitmap is clipped; the colour is written as the bitmap's own pixel
 * value, without blending.
 *
 * @param bitmap the bitmap to draw on; changed in place when @p dst is null.
 * @param x0 the column of the start.
 * @param y0 the row of the start, from the top.
 * @param x1 the column of the end.
 * @param y1 the row of the end, from the top.
 * @param width the pen width in pixels: 2 .. 13 stamp a round pen; 0, 1 and every width above 13 draw one pixel.
 * @param color the colour, read only (as for zelDrawPointColor()).
 * @param style the line style for pens of width 0 or 1: 0 solid, 1 dash, 2 dot, 3 dash-dot, 4 dash-dot-dot (each
 *        pattern starts with a gap); ignored (solid) for wider pens.
 * @param dst null to draw in place; otherwise the address where a complete copy of @p bitmap is stored and drawn
 *        on (owned by the caller, freed with zelFreeBitmap()); @p bitmap is not changed.
 * @retval ZEL_OK success (also when nothing falls inside the bitmap).
 * @retval ZEL_ERR_UNUSABLE (50) @p bitmap is null or malformed, is PX_BINARY or has more than 8 bits per
 *        component; nothing changed, no copy made.
 *        Also when @p color is null.
 *        Also when the style is outside 0 .. 4 for a pen of width 0 or 1 (before any copy).
 *        Also when the colour cannot be converted for this bitmap (a copy already made stays in @p dst).
 * @retval ZEL_ERR_MEMORY (5) the copy for @p dst could not be made; @p *dst is null.
 *
 * @par Choices
 * - Refusals come in this order: record and depth checks, argument checks, the copy into @p dst, then the colour:
 *   a null colour or an indexed bitmap without a colour map leaves the unchanged copy in @p *dst with
 *   ZEL_ERR_UNUSABLE (50).
 *
 * @par Example
 * @code
 * ColorRecord red = {255, 0, 0, 255};
 * zelDrawLineColor(image, 0, 0, 100, 100, 3, &red, 0, NULL);   // solid, 3 pixels wide
 * @endcode
 *
 * @image html line.png "zel line 30 30 450 290 --width 9 --color 255,255,255 in.png out.png"
 */
ZEL_API uint16_t zelDrawLineColor(BitmapRecord *bitmap, int32_t x0, int32_t y0, int32_t x1, int32_t y1,
                                  uint32_t width, const ColorRecord *color, int32_t style, BitmapRecord **dst);
/**
 * @brief Fills and/or outlines a rectangle.
 *
 * Coordinates are pixels of the displayed image: x to the right, y downwards from the top row, whatever the
 * bitmap's Origin. Everything outside the bitmap is clipped; the colour is written as the bitmap's own pixel
 * value, without blending. The rectangle covers columns x .. x + width - 1 and rows y .. y + height - 1 (a width
 * of 0 covers x - 1 and x; a negative width w covers x + w - 1 .. x). The fill comes first, then the outline.
 *
 * @param bitmap the bitmap to draw on; changed in place when @p dst is null.
 * @param x the left column.
 * @param y the top row.
 * @param width the width in pixels.
 * @param height the height in pixels.
 * @param fill the fill colour, read only, or null for no fill.
 * @param lineWidth the pen width in pixels: 2 .. 13 stamp a round pen; 0, 1 and every width above 13 draw one
 *        pixel.
 * @param line the outline colour, read only, or null for no outline.
 * @param lineStyle the line style for pens of width 0 or 1: 0 solid, 1 dash, 2 dot, 3 dash-dot, 4 dash-dot-dot
 *        (each pattern starts with a gap); ignored (solid) for wider pens.
 * @param dst null to draw in place; otherwise the address where a complete copy of @p bitmap is stored and drawn
 *        on (owned by the caller, freed with zelFreeBitmap()); @p bitmap is not changed.
 * @retval ZEL_OK success (also when nothing falls inside the bitmap).
 * @retval ZEL_ERR_UNUSABLE (50) @p bitmap is null or malformed, is PX_BINARY or has more than 8 bits per
 *        component; nothing changed, no copy made.
 *        Also when the style is outside 0 .. 4 for a pen of width 0 or 1 (before any copy).
 *        Also when the colour cannot be converted for this bitmap (a copy already made stays in @p dst).
 * @retval ZEL_ERR_MEMORY (5) the copy for @p dst could not be made; @p *dst is null.
 *
 * @par Choices
 * - Refusals come in this order: record and depth checks, argument checks, the copy into @p dst, then the colour:
 *   a null colour or an indexed bitmap without a colour map leaves the unchanged copy in @p *dst with
 *   ZEL_ERR_UNUSABLE (50).
 * - Threads: a large bitmap is worked on in bands of rows at the same time (ZEL_THREADS, or zelSetThreadCount() on
 *   Linux); the bytes of the result are the same for every thread count.
 *
 * @par Example
 * @code
 * ColorRecord yellow = {255, 220, 0, 255}, black = {0, 0, 0, 255};
 * zelDrawRectangleColor(image, 10, 10, 80, 40, &yellow, 2, &black, 0, NULL);
 * @endcode
 *
 * @image html rectangle.png "zel rectangle 60 60 180 120 --fill 255,255,0 --color 0,0,0 --width 6 in.png out.png"
 */
ZEL_API uint16_t zelDrawRectangleColor(BitmapRecord *bitmap, int32_t x, int32_t y, int32_t width, int32_t height,
                                       const ColorRecord *fill, uint32_t lineWidth, const ColorRecord *line,
                                       int32_t lineStyle, BitmapRecord **dst);
/**
 * @brief Draws an open chain of line segments through the points.
 *
 * Coordinates are pixels of the displayed image: x to the right, y downwards from the top row, whatever the
 * bitmap's Origin. Everything outside the bitmap is clipped; the colour is written as the bitmap's own pixel
 * value, without blending. Each segment starts its own style pattern.
 *
 * @param bitmap the bitmap to draw on; changed in place when @p dst is null.
 * @param points the points, read only: @p count pairs of x, y.
 * @param count the number of points, at least 3.
 * @param lineWidth the pen width in pixels: 2 .. 13 stamp a round pen; 0, 1 and every width above 13 draw one
 *        pixel.
 * @param line the line colour, read only; null draws nothing (result 0).
 * @param lineStyle the line style for pens of width 0 or 1: 0 solid, 1 dash, 2 dot, 3 dash-dot, 4 dash-dot-dot
 *        (each pattern starts with a gap); ignored (solid) for wider pens.
 * @param dst null to draw in place; otherwise the address where a complete copy of @p bitmap is stored and drawn
 *        on (owned by the caller, freed with zelFreeBitmap()); @p bitmap is not changed.
 * @retval ZEL_OK success (also when nothing falls inside the bitmap).
 * @retval ZEL_ERR_UNUSABLE (50) @p bitmap is null or malformed, is PX_BINARY or has more than 8 bits per
 *        component; nothing changed, no copy made.
 *        Also when @p count is below 3 or @p points is null (before any copy).
 *        Also when the style is outside 0 .. 4 for a pen of width 0 or 1 (before any copy).
 *        Also when the colour cannot be converted for this bitmap (a copy already made stays in @p dst).
 * @retval ZEL_ERR_MEMORY (5) the copy for @p dst could not be made; @p *dst is null.
 *
 * @par Choices
 * - Refusals come in this order: record and depth checks, argument checks, the copy into @p dst, then the colour:
 *   a null colour or an indexed bitmap without a colour map leaves the unchanged copy in @p *dst with
 *   ZEL_ERR_UNUSABLE (50).
 *
 * @par Example
 * @code
 * ZelPoint path[] = {{10, 60}, {40, 20}, {70, 60}, {100, 20}};
 * ColorRecord blue = {0, 0, 255, 255};
 * zelDrawPolylineColor(image, path, 4, 2, &blue, 0, NULL);
 * @endcode
 *
 * @image html polyline.png "zel polyline '30,270 150,60 270,270 420,60' --width 6 --color 0,0,255 in.png out.png"
 */
ZEL_API uint16_t zelDrawPolylineColor(BitmapRecord *bitmap, const ZelPoint *points, int32_t count,
                                      uint32_t lineWidth, const ColorRecord *line, int32_t lineStyle,
                                      BitmapRecord **dst);
/**
 * @brief Fills (even-odd rule) and/or outlines a closed polygon.
 *
 * Coordinates are pixels of the displayed image: x to the right, y downwards from the top row, whatever the
 * bitmap's Origin. Everything outside the bitmap is clipped; the colour is written as the bitmap's own pixel
 * value, without blending. The fill leaves the polygon's topmost row to the outline (an axis-aligned rectangle
 * of four points is filled whole).
 *
 * @param bitmap the bitmap to draw on; changed in place when @p dst is null.
 * @param points the vertices, read only: @p count pairs of x, y.
 * @param count the number of vertices, at least 3.
 * @param fill the fill colour, read only, or null for no fill.
 * @param lineWidth the pen width in pixels: 2 .. 13 stamp a round pen; 0, 1 and every width above 13 draw one
 *        pixel.
 * @param line the outline colour, read only, or null for no outline.
 * @param lineStyle the line style for pens of width 0 or 1: 0 solid, 1 dash, 2 dot, 3 dash-dot, 4 dash-dot-dot
 *        (each pattern starts with a gap); ignored (solid) for wider pens.
 * @param dst null to draw in place; otherwise the address where a complete copy of @p bitmap is stored and drawn
 *        on (owned by the caller, freed with zelFreeBitmap()); @p bitmap is not changed.
 * @retval ZEL_OK success (also when nothing falls inside the bitmap).
 * @retval ZEL_ERR_UNUSABLE (50) @p bitmap is null or malformed, is PX_BINARY or has more than 8 bits per
 *        component; nothing changed, no copy made.
 *        Also when @p count is below 3 or @p points is null (before any copy).
 *        Also when the style is outside 0 .. 4 for a pen of width 0 or 1 (before any copy).
 *        Also when the colour cannot be converted for this bitmap (a copy already made stays in @p dst).
 * @retval ZEL_ERR_MEMORY (5) the copy for @p dst or the polygon's work lists could not be obtained (halves drawn
 *        before stay drawn).
 *
 * @par Choices
 * - Refusals come in this order: record and depth checks, argument checks, the copy into @p dst, then the colour:
 *   a null colour or an indexed bitmap without a colour map leaves the unchanged copy in @p *dst with
 *   ZEL_ERR_UNUSABLE (50).
 * - Threads: a large bitmap is worked on in bands of rows at the same time (ZEL_THREADS, or zelSetThreadCount() on
 *   Linux); the bytes of the result are the same for every thread count.
 *
 * @par Example
 * @code
 * ZelPoint triangle[] = {{50, 10}, {90, 80}, {10, 80}};
 * ColorRecord green = {0, 160, 0, 255}, black = {0, 0, 0, 255};
 * zelDrawPolygonColor(image, triangle, 3, &green, 1, &black, 0, NULL);
 * @endcode
 *
 * @image html polygon.png "zel polygon '240,24 450,165 240,300 30,165' --fill 0,255,0 --color 0,0,0 in.png out.png"
 */
ZEL_API uint16_t zelDrawPolygonColor(BitmapRecord *bitmap, const ZelPoint *points, int32_t count,
                                     const ColorRecord *fill, uint32_t lineWidth, const ColorRecord *line,
                                     int32_t lineStyle, BitmapRecord **dst);
/**
 * @brief Fills and/or outlines a circle.
 *
 * Coordinates are pixels of the displayed image: x to the right, y downwards from the top row, whatever the
 * bitmap's Origin. Everything outside the bitmap is clipped; the colour is written as the bitmap's own pixel
 * value, without blending. The outline stamps pen dots on the circle's points; with a thin pen, styles 1 to 4
 * leave the outline empty.
 *
 * @param bitmap the bitmap to draw on; changed in place when @p dst is null.
 * @param x the column of the centre.
 * @param y the row of the centre, from the top.
 * @param radius the radius in pixels; 0 is the centre pixel, a negative radius draws nothing (result 0).
 * @param fill the fill colour, read only, or null for no fill.
 * @param lineWidth the pen width in pixels: 2 .. 13 stamp a round pen; 0, 1 and every width above 13 draw one
 *        pixel.
 * @param line the outline colour, read only, or null for no outline.
 * @param lineStyle the line style for pens of width 0 or 1: 0 solid, 1 dash, 2 dot, 3 dash-dot, 4 dash-dot-dot
 *        (each pattern starts with a gap); ignored (solid) for wider pens.
 * @param dst null to draw in place; otherwise the address where a complete copy of @p bitmap is stored and drawn
 *        on (owned by the caller, freed with zelFreeBitmap()); @p bitmap is not changed.
 * @retval ZEL_OK success (also when nothing falls inside the bitmap).
 * @retval ZEL_ERR_UNUSABLE (50) @p bitmap is null or malformed, is PX_BINARY or has more than 8 bits per
 *        component; nothing changed, no copy made.
 *        Also when the style is outside 0 .. 4 for a pen of width 0 or 1 (before any copy).
 *        Also when the colour cannot be converted for this bitmap (a copy already made stays in @p dst).
 * @retval ZEL_ERR_MEMORY (5) the copy for @p dst could not be made; @p *dst is null.
 *
 * @par Choices
 * - A styled outline (@p lineStyle 1 .. 4 with a thin pen) runs its pattern once around the circumference,
 *   clockwise from the top point, one pattern step per outline pixel (style 1 gives 18-pixel dashes); solid and
 *   wide outlines are not affected.
 * - Refusals come in this order: record and depth checks, argument checks, the copy into @p dst, then the colour:
 *   a null colour or an indexed bitmap without a colour map leaves the unchanged copy in @p *dst with
 *   ZEL_ERR_UNUSABLE (50).
 *
 * @par Example
 * @code
 * ColorRecord white = {255, 255, 255, 255}, red = {255, 0, 0, 255};
 * zelDrawCircleColor(image, 60, 50, 30, &white, 3, &red, 0, NULL);
 * @endcode
 *
 * @image html circle.png "zel circle 240 160 120 --fill 255,136,0 --color 0,0,0 --width 9 in.png out.png"
 */
ZEL_API uint16_t zelDrawCircleColor(BitmapRecord *bitmap, int32_t x, int32_t y, int32_t radius,
                                    const ColorRecord *fill, uint32_t lineWidth, const ColorRecord *line,
                                    int32_t lineStyle, BitmapRecord **dst);

/** @} */

/** @name Bitmaps into packed DIBs, DIB sections and device-dependent bitmaps */
/** @{ */
/**
 * @brief Makes a packed DIB (header, colour table, bottom-up rows padded to 4 bytes) in a movable global memory block.
 *
 * Colour types become 24-bit (three components) or 32-bit (four components, alpha kept) BGR rows; PX_BINARY
 * 1-bit rows with a two-entry table; PX_GREY and PX_INDEXED 8-bit rows with ColorCount table entries (the colour
 * map, or a grey ramp). No compression or bit-field masks are written.
 *
 * @param bitmap the bitmap, read only; at most 8 bits per component.
 * @param dib receives the handle; the caller owns it (GlobalFree, or zelGlobalFree() on Linux) or hands it on,
 *        as the clipboard export does.
 * @retval ZEL_OK success.
 * @retval ZEL_ERR_UNUSABLE (50) @p bitmap or the handle address is null, @p bitmap is malformed or has more than
 *        8 bits per component.
 * @retval ZEL_ERR_MEMORY (5) the block could not be allocated.
 *
 * @par Choices
 * - PX_GREY and PX_INDEXED bitmaps with a colour count of 0 or 2 get 8-bit rows (count 0 with a 256-entry table,
 *   count 2 with a 2-entry table); a grey bitmap without a colour map uses its grey ramp.
 * - Threads: a large bitmap is worked on in bands of rows at the same time (ZEL_THREADS, or zelSetThreadCount() on
 *   Linux); the bytes of the result are the same for every thread count.
 *
 * @par Example
 * @code
 * HGLOBAL dib = NULL;
 * if (zelConvertBitmapIntoDIB(image, &dib) == ZEL_OK) zelGlobalFree(dib);   // GlobalFree on Windows
 * @endcode
 *
 * @image html dib-roundtrip.png "zel dib-roundtrip in.png out.png"
 */
ZEL_API uint16_t zelConvertBitmapIntoDIB(BitmapRecord *bitmap, HGLOBAL *dib);
/**
 * @brief Makes a DIB section holding the bitmap's pixels.
 *
 * The section is bottom-up with min(BitsPerComponent, 8) x ComponentsPerPixel bits per pixel; 16-bit samples are
 * reduced to their more significant byte. Grey and indexed bitmaps get a 256-entry table (their colour map or a
 * grey ramp).
 *
 * @param bitmap the bitmap, read only; 8 or 16 bits per component.
 * @param section receives the section, or null when the platform could not make one (a bitmap without pixels has
 *        none); the caller owns it (DeleteObject, or zelDeleteObject() on Linux).
 * @retval ZEL_OK success. Check @p *section: it is null when no section could be made.
 * @retval ZEL_ERR_UNUSABLE (50) @p bitmap or @p section is null, or @p bitmap is malformed.
 * @retval ZEL_ERR_MEMORY (5) the section header could not be allocated.
 *
 * @par Choices
 * - DIB sections always have 8-bit rows and the full 256-entry table for PX_GREY and PX_INDEXED bitmaps.
 * - Threads: a large bitmap is worked on in bands of rows at the same time (ZEL_THREADS, or zelSetThreadCount() on
 *   Linux); the bytes of the result are the same for every thread count.
 *
 * @par Example
 * @code
 * HBITMAP section = NULL;
 * if (zelConvertBitmapIntoDIBSection(image, &section) == ZEL_OK) zelDeleteObject(section);   // DeleteObject on Windows
 * @endcode
 *
 * @image html dib-roundtrip.png "zel dib-roundtrip in.png out.png"
 */
ZEL_API uint16_t zelConvertBitmapIntoDIBSection(BitmapRecord *bitmap, HBITMAP *section);
/**
 * @brief Makes a screen-compatible device-dependent bitmap; alpha is ignored.
 *
 * The same as zelConvertBitmapIntoDDBEx() without a background.
 *
 * @param bitmap the bitmap, read only; at most 8 bits per component.
 * @param ddb receives the bitmap; the caller owns it (DeleteObject, or zelDeleteObject() on Linux).
 * @retval ZEL_OK success.
 * @retval ZEL_ERR_UNUSABLE (50) @p bitmap or the handle address is null, @p bitmap is malformed or has more than
 *        8 bits per component.
 * @retval ZEL_ERR_MEMORY (5) memory or the bitmap could not be obtained; @p *ddb is null.
 *
 * @par Choices
 * - PX_GREY and PX_INDEXED bitmaps with a colour count of 0 or 2 get 8-bit rows (count 0 with a 256-entry table,
 *   count 2 with a 2-entry table); a grey bitmap without a colour map uses its grey ramp.
 * - On Linux, device-dependent bitmaps have the 32-bit depth of the stand-in screen.
 *
 * @par Example
 * @code
 * HBITMAP ddb = NULL;
 * if (zelConvertBitmapIntoDDB(image, &ddb) == ZEL_OK) zelDeleteObject(ddb);
 * @endcode
 *
 * @image html dib-roundtrip.png "zel dib-roundtrip in.png out.png"
 */
ZEL_API uint16_t zelConvertBitmapIntoDDB(BitmapRecord *bitmap, HBITMAP *ddb);
/**
 * @brief Makes a screen-compatible device-dependent bitmap, optionally blending alpha over a background.
 *
 * With a background, each colour channel c of a pixel with alpha a becomes ((255 - a) x background + c x a) /
 * 255.
 *
 * @param bitmap the bitmap, read only; at most 8 bits per component.
 * @param ddb receives the bitmap; the caller owns it (DeleteObject, or zelDeleteObject() on Linux).
 * @param background null to ignore alpha, or the background colour, read only (Red, Green, Blue 0 .. 255).
 * @retval ZEL_OK success.
 * @retval ZEL_ERR_UNUSABLE (50) @p bitmap or the handle address is null, @p bitmap is malformed or has more than
 *        8 bits per component.
 * @retval ZEL_ERR_MEMORY (5) memory or the bitmap could not be obtained; @p *ddb is null.
 *
 * @par Choices
 * - PX_GREY and PX_INDEXED bitmaps with a colour count of 0 or 2 get 8-bit rows (count 0 with a 256-entry table,
 *   count 2 with a 2-entry table); a grey bitmap without a colour map uses its grey ramp.
 * - On Linux, device-dependent bitmaps have the 32-bit depth of the stand-in screen.
 *
 * @par Example
 * @code
 * ColorRecord white = {255, 255, 255, 255};   // what transparent pixels are drawn over
 * HBITMAP ddb = NULL;
 * if (zelConvertBitmapIntoDDBEx(image, &ddb, &white) == ZEL_OK) zelDeleteObject(ddb);
 * @endcode
 *
 * @image html dib-roundtrip.png "zel dib-roundtrip in.png out.png"
 */
ZEL_API uint16_t zelConvertBitmapIntoDDBEx(BitmapRecord *bitmap, HBITMAP *ddb, const ColorRecord *background);
/**
 * @brief Loads an image file straight into a packed DIB.
 *
 * Loads the file with zelLoadBitmap(), converts it with zelConvertBitmapIntoDIB() and frees the loaded
 * bitmap. With @p params the load asks for bottom-up PX_BGRA rows aligned to 4 bytes (rows that are DIB rows
 * already); without, the file's natural type is converted.
 *
 * @param fileName the file to load (PNG or JPEG; see zelLoadBitmap()).
 * @param dib receives the handle of the packed DIB; the caller owns it.
 * @param params null, or the caller's load parameters: changed in place and left changed (Origin bottom-up,
 *        PixelType PX_BGRA, RowAlignment 4).
 * @param info null, or a record that receives the file's facts (see zelLoadBitmap()).
 * @retval ZEL_OK success.
 * @retval 5/16/20/21/22/23 the code of zelLoadBitmap() when loading fails; nothing converted.
 * @retval ZEL_ERR_UNUSABLE (50) the handle address is null (the file was loaded and freed again).
 * @retval ZEL_ERR_MEMORY (5) the block could not be allocated.
 *
 * @par Choices
 * - PX_GREY and PX_INDEXED bitmaps with a colour count of 0 or 2 get 8-bit rows (count 0 with a 256-entry table,
 *   count 2 with a 2-entry table); a grey bitmap without a colour map uses its grey ramp.
 * - Threads: a large bitmap is worked on in bands of rows at the same time (ZEL_THREADS, or zelSetThreadCount() on
 *   Linux); the bytes of the result are the same for every thread count.
 * - A null @p params loads with the base library's defaults.
 *
 * @par Example
 * @code
 * HGLOBAL dib = NULL;
 * if (zelLoadBitmapIntoDIB("in.png", &dib, NULL, NULL) == ZEL_OK) zelGlobalFree(dib);
 * @endcode
 *
 * @image html dib-roundtrip.png "zel dib-roundtrip in.png out.png"
 */
ZEL_API uint16_t zelLoadBitmapIntoDIB(const char *fileName, HGLOBAL *dib, LoadParameters *params, LoadInfo *info);
/**
 * @brief Loads an image file straight into a DIB section.
 *
 * Loads the file with zelLoadBitmap(), converts it with zelConvertBitmapIntoDIBSection() and frees the loaded
 * bitmap. With @p params the load asks for bottom-up PX_BGRA rows aligned to 4 bytes (rows that are DIB rows
 * already); without, the file's natural type is converted.
 *
 * @param fileName the file to load (PNG or JPEG; see zelLoadBitmap()).
 * @param section receives the section (null when none could be made); the caller owns it.
 * @param params null, or the caller's load parameters: changed in place and left changed (Origin bottom-up,
 *        PixelType PX_BGRA, RowAlignment 4).
 * @param info null, or a record that receives the file's facts (see zelLoadBitmap()).
 * @retval ZEL_OK success.
 * @retval 5/16/20/21/22/23 the code of zelLoadBitmap() when loading fails; nothing converted.
 * @retval ZEL_ERR_UNUSABLE (50) the handle address is null (the file was loaded and freed again).
 * @retval ZEL_ERR_MEMORY (5) the section header could not be allocated.
 *
 * @par Choices
 * - DIB sections always have 8-bit rows and the full 256-entry table for PX_GREY and PX_INDEXED bitmaps.
 * - Threads: a large bitmap is worked on in bands of rows at the same time (ZEL_THREADS, or zelSetThreadCount() on
 *   Linux); the bytes of the result are the same for every thread count.
 * - A null @p params loads with the base library's defaults.
 *
 * @par Example
 * @code
 * HBITMAP section = NULL;
 * if (zelLoadBitmapIntoDIBSection("in.png", &section, NULL, NULL) == ZEL_OK) zelDeleteObject(section);
 * @endcode
 *
 * @image html dib-roundtrip.png "zel dib-roundtrip in.png out.png"
 */
ZEL_API uint16_t zelLoadBitmapIntoDIBSection(const char *fileName, HBITMAP *section, LoadParameters *params,
                                             LoadInfo *info);
/**
 * @brief Loads an image file straight into a device-dependent bitmap.
 *
 * Loads the file with zelLoadBitmap(), converts it with zelConvertBitmapIntoDDB() and frees the loaded
 * bitmap. With @p params the load asks for bottom-up PX_BGRA rows aligned to 4 bytes (rows that are DIB rows
 * already); without, the file's natural type is converted.
 *
 * @param fileName the file to load (PNG or JPEG; see zelLoadBitmap()).
 * @param ddb receives the bitmap; the caller owns it.
 * @param params null, or the caller's load parameters: changed in place and left changed (Origin bottom-up,
 *        PixelType PX_BGRA, RowAlignment 4, bit 0 of Flags set).
 * @param info null, or a record that receives the file's facts (see zelLoadBitmap()).
 * @retval ZEL_OK success.
 * @retval 5/16/20/21/22/23 the code of zelLoadBitmap() when loading fails; nothing converted.
 * @retval ZEL_ERR_UNUSABLE (50) the handle address is null (the file was loaded and freed again).
 * @retval ZEL_ERR_MEMORY (5) memory or the bitmap could not be obtained.
 *
 * @par Choices
 * - PX_GREY and PX_INDEXED bitmaps with a colour count of 0 or 2 get 8-bit rows (count 0 with a 256-entry table,
 *   count 2 with a 2-entry table); a grey bitmap without a colour map uses its grey ramp.
 * - On Linux, device-dependent bitmaps have the 32-bit depth of the stand-in screen.
 * - A null @p params loads with the base library's defaults.
 *
 * @par Example
 * @code
 * HBITMAP ddb = NULL;
 * if (zelLoadBitmapIntoDDB("in.png", &ddb, NULL, NULL) == ZEL_OK) zelDeleteObject(ddb);
 * @endcode
 *
 * @image html dib-roundtrip.png "zel dib-roundtrip in.png out.png"
 */
ZEL_API uint16_t zelLoadBitmapIntoDDB(const char *fileName, HBITMAP *ddb, LoadParameters *params, LoadInfo *info);

/** @} */

/** @name Packed DIBs, DDBs, the clipboard and windows into bitmaps */
/** @{ */
/**
 * @brief Reads a packed DIB in memory into a new bitmap.
 *
 * 1-bit DIBs become PX_BINARY; 4- and 8-bit PX_INDEXED with their colour table as colour map (PX_GREY without a
 * table); 16-bit (5-5-5 or bit-field masks) and 24-bit PX_BGR; 32-bit PX_BGRA. Top-down DIBs are stored
 * bottom-up; a width or height of 0 gives an empty bitmap. Reads are bounded by the memory that is really there (the
 * global block holding the pointer, else the readable mapping, at most 2^31 bytes): a header that declares
 * more gives 50 rather than a fault.
 *
 * @param packedDib the packed DIB, read only: a 40-byte BITMAPINFOHEADER, its colour table (and masks), then the
 *        rows.
 * @param result receives the new bitmap (bottom-up, RowAlignment 4), owned by the caller and freed with
 *        zelFreeBitmap(); null on failure.
 * @retval ZEL_OK success.
 * @retval ZEL_ERR_UNUSABLE (50) an argument is null, the header size is not 40, or the header is not a DIB this
 *        reader can read (sizes, bit count, run-length or other compressed rows).
 * @retval ZEL_ERR_MEMORY (5) the bitmap or its colour map could not be allocated.
 *
 * @par Choices
 * - Bit counts the reader does not read (2, 3, 5 to 7, other values up to 32) give a bitmap with no rows; run-
 *   length compressed DIBs are refused with ZEL_ERR_UNUSABLE (50) rather than decoded; 32-bit DIBs with bit fields
 *   take alpha from the unmasked top byte, else 255.
 * - A width or height of 0 reads as an empty bitmap with ZEL_OK (a negative width is refused with 50).
 * - Only memory that is really there is read: the rest of the global block holding the pointer, else the readable
 *   memory from the pointer on (at most 2 GiB); a header that declares more gives ZEL_ERR_UNUSABLE (50).
 *
 * @par Example
 * @code
 * HGLOBAL dib = NULL;
 * BitmapRecord *back = NULL;
 * if (zelConvertBitmapIntoDIB(image, &dib) == ZEL_OK) {
 *     if (zelConvertDIBMemoryIntoBitmap(zelGlobalLock(dib), &back) == ZEL_OK) zelFreeBitmap(back);
 *     zelGlobalUnlock(dib);
 *     zelGlobalFree(dib);
 * }
 * @endcode
 *
 * @image html dib-roundtrip.png "zel dib-roundtrip in.png out.png"
 */
ZEL_API uint16_t zelConvertDIBMemoryIntoBitmap(const void *packedDib, BitmapRecord **result);
/**
 * @brief Reads a packed DIB in a global memory block into a new bitmap.
 *
 * 1-bit DIBs become PX_BINARY; 4- and 8-bit PX_INDEXED with their colour table as colour map (PX_GREY without a
 * table); 16-bit (5-5-5 or bit-field masks) and 24-bit PX_BGR; 32-bit PX_BGRA. Top-down DIBs are stored
 * bottom-up. Every read stays inside the block.
 *
 * @param dib the block; it stays the caller's.
 * @param result receives the new bitmap (bottom-up, RowAlignment 4), owned by the caller and freed with
 *        zelFreeBitmap(); null on failure.
 * @retval ZEL_OK success.
 * @retval ZEL_ERR_UNUSABLE (50) the block cannot be locked, @p result is null, or the DIB cannot be read (as for
 *        zelConvertDIBMemoryIntoBitmap()).
 * @retval ZEL_ERR_MEMORY (5) the bitmap or its colour map could not be allocated.
 *
 * @par Choices
 * - Bit counts the reader does not read (2, 3, 5 to 7, other values up to 32) give a bitmap with no rows; run-
 *   length compressed DIBs are refused with ZEL_ERR_UNUSABLE (50) rather than decoded; 32-bit DIBs with bit fields
 *   take alpha from the unmasked top byte, else 255.
 * - A width or height of 0 reads as an empty bitmap with ZEL_OK (a negative width is refused with 50).
 *
 * @par Example
 * @code
 * HGLOBAL dib = NULL;
 * BitmapRecord *back = NULL;
 * if (zelConvertBitmapIntoDIB(image, &dib) == ZEL_OK) {
 *     if (zelConvertDIBIntoBitmap(dib, &back) == ZEL_OK) zelFreeBitmap(back);
 *     zelGlobalFree(dib);
 * }
 * @endcode
 *
 * @image html dib-roundtrip.png "zel dib-roundtrip in.png out.png"
 */
ZEL_API uint16_t zelConvertDIBIntoBitmap(HGLOBAL dib, BitmapRecord **result);
/**
 * @brief Reads a device-dependent bitmap into a new bitmap.
 *
 * The bitmap is read through a packed DIB of 1, 4, 8 or 24 bits per pixel, with the system palette.
 *
 * @param ddb the device-dependent bitmap; it stays the caller's.
 * @param result receives the new bitmap (bottom-up, RowAlignment 4), owned by the caller and freed with
 *        zelFreeBitmap(); null on failure.
 * @retval ZEL_OK success.
 * @retval ZEL_ERR_UNUSABLE (50) @p result is null or the bitmap cannot be read into a packed DIB.
 * @retval ZEL_ERR_MEMORY (5) memory could not be obtained.
 *
 * @par Choices
 * - Read-back colour tables of 1, 4 and 8 bits are black and white, the 16 VGA colours, and a 6 x 6 x 6 cube with
 *   40 greys.
 *
 * @par Example
 * @code
 * HBITMAP ddb = NULL;
 * BitmapRecord *back = NULL;
 * if (zelConvertBitmapIntoDDB(image, &ddb) == ZEL_OK) {
 *     if (zelConvertDDBIntoBitmap(ddb, &back) == ZEL_OK) zelFreeBitmap(back);
 *     zelDeleteObject(ddb);
 * }
 * @endcode
 *
 * @image html dib-roundtrip.png "zel dib-roundtrip in.png out.png"
 */
ZEL_API uint16_t zelConvertDDBIntoBitmap(HBITMAP ddb, BitmapRecord **result);
/**
 * @brief Reads the clipboard's picture into a new bitmap.
 *
 * Asks for a bitmap (CF_BITMAP) first, then a packed DIB (CF_DIB), then a metafile picture (rendered on white at
 * its size, 256 x 256 without one). Handles from the clipboard stay the clipboard's.
 *
 * @param result receives the new bitmap (bottom-up, RowAlignment 4), owned by the caller and freed with
 *        zelFreeBitmap(); null on failure.
 * @retval ZEL_OK success.
 * @retval ZEL_ERR_UNUSABLE (50) @p result is null or the picture cannot be read.
 * @retval ZEL_ERR_MEMORY (5) memory could not be obtained.
 * @retval ZEL_ERR_SYSTEM (255) the clipboard cannot be opened or holds no picture.
 *
 * @par Choices
 * - A width or height of 0 reads as an empty bitmap with ZEL_OK (a negative width is refused with 50).
 * - On Linux with an X display the clipboard is the desktop's CLIPBOARD selection (image/png or image/bmp from
 *   another program); without one it is an in-process clipboard. Metafile pictures draw nothing on Linux.
 * - Linux desktop: the PNG or BMP bytes are read by the base library's codecs in memory, as
 *   zelLoadBitmapFromMemory() reads them (every BMP variant it reads; 16-bit PNGs as it reads them at 8 bits
 *   per component), within one overall deadline (ZEL_CLIPBOARD_TIMEOUT, default 10 s) and the decoders' memory
 *   bound, counted from the declared size before anything is decoded; zelClipboardImportFailure() tells why an
 *   import found no image.
 *
 * @par Example
 * @code
 * BitmapRecord *pasted = NULL;
 * if (zelExportIntoClipboard(image) == ZEL_OK && zelImportFromClipboard(&pasted) == ZEL_OK)
 *     zelFreeBitmap(pasted);
 * @endcode
 *
 * @image html clipboard-roundtrip.png "zel clipboard-roundtrip in.png out.png"
 */
ZEL_API uint16_t zelImportFromClipboard(BitmapRecord **result);
/**
 * @brief Puts the bitmap on the clipboard as a packed DIB.
 *
 * The packed DIB of zelConvertBitmapIntoDIB() is made first, so a failed conversion leaves the clipboard as it
 * was; then the clipboard is emptied and owns the DIB.
 *
 * @param bitmap the bitmap, read only; at most 8 bits per component.
 * @retval ZEL_OK success.
 * @retval ZEL_ERR_UNUSABLE (50) @p bitmap is null or malformed or has more than 8 bits per component; clipboard
 *        untouched.
 * @retval ZEL_ERR_MEMORY (5) the packed DIB could not be allocated.
 * @retval ZEL_ERR_SYSTEM (255) the clipboard cannot be opened or refused the data.
 *
 * @par Choices
 * - On Linux with an X display the picture goes on the desktop's clipboard, served by one library thread until
 *   another program takes the clipboard (see zelClipboardIsDesktop(), zelClipboardWaitUntilTaken()); without a
 *   display the clipboard is in-process.
 * - Linux desktop: image/bmp is the packed DIB behind a BMP file header; image/png is that BMP file as the base
 *   library reads it, encoded in memory (so a 32-bit image whose fourth byte is 0 in every pixel is offered
 *   opaque, as such a BMP file reads). An empty bitmap is offered as image/bmp only.
 *
 * @par Example
 * @code
 * if (zelExportIntoClipboard(image) != ZEL_OK) fprintf(stderr, "the clipboard is busy\n");
 * @endcode
 *
 * @image html clipboard-roundtrip.png "zel clipboard-roundtrip in.png out.png"
 */
ZEL_API uint16_t zelExportIntoClipboard(BitmapRecord *bitmap);
/**
 * @brief Captures a window, an area or the whole screen into a new bitmap.
 *
 * Window and area: the area in the window's client coordinates; area only: in screen coordinates; window only:
 * the whole window with its frame; neither: the whole primary screen. The rectangle is clamped to the primary
 * screen.
 *
 * @param window the window, or null (on Linux a window stand-in from zelCreateWindowStandIn() or
 *        zelWindowFromX11()).
 * @param area null, or the area, read only: Left, Top (x, y) and Width, Height in pixels.
 * @param result receives the new bitmap (bottom-up, RowAlignment 4), owned by the caller and freed with
 *        zelFreeBitmap(); null on failure.
 * @retval ZEL_OK success.
 * @retval ZEL_ERR_UNUSABLE (50) @p result is null or the capture cannot be read.
 * @retval ZEL_ERR_MEMORY (5) memory could not be obtained.
 * @retval ZEL_ERR_SYSTEM (255) the rectangle is empty or off the screen, or the screen could not be copied.
 *
 * @par Choices
 * - On Linux the screen has 32 bits per pixel and 96 dpi, and is 0 x 0 without an X display (the capture then
 *   fails with ZEL_ERR_SYSTEM).
 *
 * @par Example
 * @code
 * WorkRegion area = {0, 0, 200, 100};   // of the window's client area
 * BitmapRecord *shot = NULL;
 * HWND window = zelCreateWindowStandIn(0, 0, 640, 480, 0, 0);   // a real HWND on Windows
 * if (zelImportFromHWND(window, &area, &shot) == ZEL_OK) zelFreeBitmap(shot);
 * zelDestroyWindowStandIn(window);
 * @endcode
 */
ZEL_API uint16_t zelImportFromHWND(HWND window, const WorkRegion *area, BitmapRecord **result);

/** @} */

/** @name Text */
/** @{ */
/**
 * @brief Draws 8-bit text onto the bitmap, in place.
 *
 * Drawn by the platform's text renderer (GDI on Windows, FreeType and fontconfig on Linux) with a transparent
 * background, through a DIB section copy of the bitmap. Face names longer than 31 characters are cut; an unknown
 * face falls back to the default one. On a four-channel bitmap the text is also made opaque in the alpha plane.
 * On Linux the text is read as Latin-1.
 *
 * @param bitmap the bitmap, changed in place; at most 8 bits per component.
 * @param text the zero-terminated text (the ANSI code page).
 * @param fontName the zero-terminated face name, or null for the default face.
 * @param x the left edge of the text box, in pixels from the left.
 * @param y the top edge of the text box, in pixels from the top of the displayed image.
 * @param height the font height in pixels: positive is the cell height, negative the character height (the GDI
 *        meaning).
 * @param orientation the angle of the baseline in degrees, counter-clockwise (90 draws upwards).
 * @param italic nonzero (low byte) for italic.
 * @param bold nonzero (low byte) for bold (weight 700).
 * @param strikeOut nonzero (low byte) to strike the text out.
 * @param underline nonzero (low byte) to underline.
 * @param antiAlias nonzero (low byte) for anti-aliased edges.
 * @param color the colour, read only: the low bytes of Red, Green and Blue; Alpha is not used.
 * @retval ZEL_OK success (an empty text draws nothing).
 * @retval ZEL_ERR_UNUSABLE (50) @p bitmap, @p text or @p color is null, or @p bitmap is malformed or has more
 *        than 8 bits per component; bitmap unchanged.
 * @retval ZEL_ERR_MEMORY (5) the DIB section or its header could not be obtained; bitmap unchanged.
 *
 * @par Choices
 * - On Linux the 8-bit text is Latin-1 (each byte is the code point of its value), whatever the locale, so the
 *   result does not change with the environment.
 * - A DIB section that cannot be created draws nothing and returns ZEL_ERR_MEMORY (5); a null face name asks for
 *   the default face; heights beyond 4096 pixels are drawn at 4096; height 0 uses a 16-pixel cell, as GDI picks a
 *   default; an angle whose tenths of a degree do not fit 32 bits is first reduced modulo 360 degrees.
 * - Italic uses the family's italic or oblique face where it has one, else the upright face slanted by about 12
 *   degrees; bold without a bold face emboldens the regular one (Linux; on Windows the system's text engine does
 *   the same).
 *
 * @par Example
 * @code
 * ColorRecord black = {0, 0, 0, 255};
 * zelAddText(image, "Hello", "DejaVu Sans", 10, 10, 24, 0, 0, 1, 0, 0, 1, &black);   // bold, anti-aliased
 * @endcode
 *
 * @image html text.png "zel text zel --height 120 --at 144,90 --color 255,255,255 --bold --antialias in.png out.png"
 */
ZEL_API uint16_t zelAddText(BitmapRecord *bitmap, const char *text, const char *fontName, int32_t x, int32_t y,
                            int32_t height, int32_t orientation, int32_t italic, int32_t bold, int32_t strikeOut,
                            int32_t underline, int32_t antiAlias, const ColorRecord *color);
/**
 * @brief Draws UTF-16 text onto the bitmap, in place.
 *
 * Drawn by the platform's text renderer (GDI on Windows, FreeType and fontconfig on Linux) with a transparent
 * background, through a DIB section copy of the bitmap. Face names longer than 31 characters are cut; an unknown
 * face falls back to the default one. Unlike zelAddText() it does not touch the alpha plane beyond the section's
 * copy back.
 *
 * @param bitmap the bitmap, changed in place; at most 8 bits per component.
 * @param text the zero-terminated UTF-16 text.
 * @param fontName the zero-terminated UTF-16 face name, or null for the default face.
 * @param x the left edge of the text box, in pixels from the left.
 * @param y the top edge of the text box, in pixels from the top of the displayed image.
 * @param height the font height in pixels: positive is the cell height, negative the character height (the GDI
 *        meaning).
 * @param orientation the angle of the baseline in degrees, counter-clockwise (90 draws upwards).
 * @param italic nonzero (low byte) for italic.
 * @param bold nonzero (low byte) for bold (weight 700).
 * @param strikeOut nonzero (low byte) to strike the text out.
 * @param underline nonzero (low byte) to underline.
 * @param antiAlias nonzero (low byte) for anti-aliased edges.
 * @param color the colour, read only: the low bytes of Red, Green and Blue; Alpha is not used.
 * @retval ZEL_OK success.
 * @retval ZEL_ERR_UNUSABLE (50) @p bitmap, @p text or @p color is null, or @p bitmap is malformed or has more
 *        than 8 bits per component; bitmap unchanged.
 * @retval ZEL_ERR_MEMORY (5) the DIB section or its header could not be obtained; bitmap unchanged.
 *
 * @par Choices
 * - A DIB section that cannot be created draws nothing and returns ZEL_ERR_MEMORY (5); a null face name asks for
 *   the default face; heights beyond 4096 pixels are drawn at 4096; height 0 uses a 16-pixel cell, as GDI picks a
 *   default; an angle whose tenths of a degree do not fit 32 bits is first reduced modulo 360 degrees.
 * - Italic uses the family's italic or oblique face where it has one, else the upright face slanted by about 12
 *   degrees; bold without a bold face emboldens the regular one (Linux; on Windows the system's text engine does
 *   the same).
 *
 * @par Example
 * @code
 * static const ZELWCHAR text[] = {'H', 0x00e9, 'l', 'l', 'o', 0};   // UTF-16
 * static const ZELWCHAR font[] = {'D', 'e', 'j', 'a', 'V', 'u', ' ', 'S', 'a', 'n', 's', 0};
 * ColorRecord black = {0, 0, 0, 255};
 * zelAddTextW(image, text, font, 10, 10, 24, 0, 1, 0, 0, 0, 1, &black);   // italic
 * @endcode
 *
 * @image html text-angle.png "zel text upwards --height 60 --at 210,300 --angle 90 --color 0,0,0 --antialias in.png out.png"
 */
ZEL_API uint16_t zelAddTextW(BitmapRecord *bitmap, const ZELWCHAR *text, const ZELWCHAR *fontName, int32_t x,
                             int32_t y, int32_t height, int32_t orientation, int32_t italic, int32_t bold,
                             int32_t strikeOut, int32_t underline, int32_t antiAlias, const ColorRecord *color);
/**
 * @brief Measures the box of an 8-bit text in the given font.
 *
 * Uses the same font description as zelAddText().
 *
 * @param text the zero-terminated text.
 * @param fontName the zero-terminated face name, or null for the default face.
 * @param height the font height in pixels: positive is the cell height, negative the character height (the GDI
 *        meaning).
 * @param orientation the angle of the baseline in degrees, counter-clockwise (90 draws upwards).
 * @param italic nonzero (low byte) for italic.
 * @param bold nonzero (low byte) for bold (weight 700).
 * @param strikeOut nonzero (low byte) to strike the text out.
 * @param underline nonzero (low byte) to underline.
 * @param antiAlias nonzero (low byte) for anti-aliased edges.
 * @param width receives the width in pixels (0 for an empty text).
 * @param heightOut receives the height in pixels.
 * @retval ZEL_OK success.
 * @retval ZEL_ERR_UNUSABLE (50) @p text, @p width or @p heightOut is null.
 *
 * @par Choices
 * - On Linux the 8-bit text is Latin-1 (each byte is the code point of its value), whatever the locale, so the
 *   result does not change with the environment.
 * - heights beyond 4096 pixels are drawn at 4096; height 0 uses a 16-pixel cell, as GDI picks a default.
 * - Italic uses the family's italic or oblique face where it has one, else the upright face slanted by about 12
 *   degrees; bold without a bold face emboldens the regular one (Linux; on Windows the system's text engine does
 *   the same).
 *
 * @par Example
 * @code
 * int32_t width = 0, height = 0;
 * if (zelGetTextExtent("Hello", "DejaVu Sans", 24, 0, 0, 0, 0, 0, 1, &width, &height) == ZEL_OK)
 *     printf("%d x %d pixels\n", (int)width, (int)height);
 * @endcode
 *
 * @image html text.png "zel text-extent zel --height 120 --bold measures the box of this text"
 */
ZEL_API uint16_t zelGetTextExtent(const char *text, const char *fontName, int32_t height, int32_t orientation,
                                  int32_t italic, int32_t bold, int32_t strikeOut, int32_t underline,
                                  int32_t antiAlias, int32_t *width, int32_t *heightOut);

/** @} */

/** @name Lossless JPEG transform */
/** @{ */
/**
 * @brief Rotates or flips a JPEG file in place without decoding it, or turns it upright by its EXIF orientation.
 *
 * The DCT coefficients are rearranged losslessly (partial MCU blocks at edges the transform moves are trimmed),
 * every marker is kept, Huffman tables are optimised and the output is sequential. When the EXIF block carries a
 * thumbnail, it gets the same transform. Code 6 sets the EXIF orientation to 1; the other codes leave it. The
 * result is written beside the file and then replaces it.
 *
 * Damaged data that libjpeg would only warn about (corrupt entropy data, a scan cut short) fails the call: a
 * transformed copy would carry the grey that libjpeg fills in for the missing blocks, so the file is left as it
 * is and 255 is returned. (The transform's classic rule lets such warnings pass and prints the first on
 * standard error; here the library prints nothing.) The result is written to a file without a name and given
 * the temporary name beside the source only once it is complete and the source has passed its checks, in the
 * call just before the rename, so a process killed at any other moment leaves nothing behind, where the file
 * system allows it (Linux with O_TMPFILE).
 *
 * @param fileName the file, a zero-terminated UTF-16 name (wchar_t on Windows).
 * @param code 1 rotate 90 degrees clockwise, 2 rotate 180, 3 rotate 270 clockwise, 4 flip top to bottom, 5 flip
 *        left to right, 6 upright by the EXIF orientation (2 .. 8; none or 1: no change); 0, 7 and every other value
 *        rewrite the file without geometric change.
 * @retval ZEL_OK the file was transformed and replaced.
 * @retval ZEL_ERR_SYSTEM (255) every failure: an empty name or one longer than 511 characters, no such file,
 *        not a JPEG file, damaged or truncated data (libjpeg's warnings included), out of memory, the file cannot
 *        be written or replaced; the file keeps its old content.
 *
 * @par Choices
 * - On Linux the new file takes the old file's permission bits; links are followed and the file they name is
 *   replaced in its own folder; a read-only file or a dangling link gives 255 with the source unchanged.
 * - The source is checked again right before it is replaced: a file changed meanwhile gives 255 and both files
 *   stay.
 * - The decoder's memory is bounded (ZEL_JPEG_MAX_MEMORY, or half the physical memory and at most 4 GiB); a file
 *   that needs more, or has more than 100 scans, gives 255 before it is decoded.
 *
 * @par Example
 * @code
 * static const ZELWCHAR name[] = {'p', 'h', 'o', 't', 'o', '.', 'j', 'p', 'g', 0};   // UTF-16
 * if (zelSaveBitmap("photo.jpg", image, ZELBASE_FORMAT_JPEG, 90) == 0)
 *     zelJpegLosslessTransform(name, 1);   // rotated 90 degrees clockwise, in place
 * @endcode
 *
 * @image html jpeg-transform.png "zel dib-roundtrip in.png photo.jpg, then zel jpeg-transform rotate-90 photo.jpg"
 */
ZEL_API uint16_t zelJpegLosslessTransform(const ZELWCHAR *fileName, uint16_t code);

/** @} */
#ifdef __cplusplus
}
#endif

#endif /* ZEL_H */
