// SPDX-License-Identifier: MIT
/**
 * @file zel_platform.h
 * @brief Linux only: stand-ins for the Windows functions a caller needs around
 * zel's interchange operations.
 *
 * On Linux, the global memory blocks, DIB sections, device-dependent bitmaps
 * and palettes that zel hands out are zel's own objects; these functions lock,
 * unlock, size and free the blocks and delete the objects, as GlobalLock,
 * GlobalUnlock, GlobalSize, GlobalFree, DeleteObject and GetObject do on
 * Windows. Window stand-ins give zelImportFromHWND() a window rectangle and
 * client origin on the screen. On Windows, use the Windows functions.
 */
#ifndef ZEL_PLATFORM_H
#define ZEL_PLATFORM_H

#ifdef _WIN32
#error "zel_platform.h is for Linux; on Windows use the Windows functions themselves"
#endif

#include "zel.h"

#ifdef __cplusplus
extern "C" {
#endif

/** @brief Flags of zelGlobalAlloc() (the values of GlobalAlloc). */
enum {
    ZEL_GMEM_MOVEABLE = 0x0002, /**< a movable block (every block is movable here) */
    ZEL_GMEM_ZEROINIT = 0x0040  /**< the block starts zeroed */
};

/**
 * @brief GlobalAlloc: a movable block of bytes.
 * @param flags #ZEL_GMEM_MOVEABLE, optionally with #ZEL_GMEM_ZEROINIT.
 * @param bytes the size in bytes.
 * @return the block, freed with zelGlobalFree(), or null when out of memory.
 *
 * @par Example
 * @code
 * HGLOBAL block = zelGlobalAlloc(ZEL_GMEM_MOVEABLE | ZEL_GMEM_ZEROINIT, 64);
 * if (block) zelGlobalFree(block);
 * @endcode
 */
ZEL_API HGLOBAL zelGlobalAlloc(uint32_t flags, size_t bytes);
/**
 * @brief GlobalLock: the block's bytes, valid until the matching zelGlobalUnlock().
 * @param block the block.
 * @return the bytes, or null for a handle that is not a live block.
 *
 * @par Example
 * @code
 * HGLOBAL dib = NULL;
 * if (zelConvertBitmapIntoDIB(image, &dib) == ZEL_OK) {
 *     const uint8_t *bytes = zelGlobalLock(dib);   // the packed DIB: header, colours, pixels
 *     printf("header of %u bytes\n", (unsigned)bytes[0]);
 *     zelGlobalUnlock(dib);
 *     zelGlobalFree(dib);
 * }
 * @endcode
 */
ZEL_API void *zelGlobalLock(HGLOBAL block);
/**
 * @brief GlobalUnlock: undoes one zelGlobalLock().
 * @param block the block.
 * @return nonzero while the block stays locked; 0 when it is unlocked now or not a live block.
 *
 * @par Example
 * @code
 * HGLOBAL block = zelGlobalAlloc(ZEL_GMEM_MOVEABLE, 16);
 * if (block) {
 *     memset(zelGlobalLock(block), 0, 16);
 *     zelGlobalUnlock(block);
 *     zelGlobalFree(block);
 * }
 * @endcode
 */
ZEL_API int32_t zelGlobalUnlock(HGLOBAL block);
/**
 * @brief GlobalSize: the size of a block.
 * @param block the block.
 * @return its size in bytes, 0 for a handle that is not a live block.
 *
 * @par Example
 * @code
 * HGLOBAL dib = NULL;
 * if (zelConvertBitmapIntoDIB(image, &dib) == ZEL_OK) {
 *     printf("%zu bytes\n", zelGlobalSize(dib));
 *     zelGlobalFree(dib);
 * }
 * @endcode
 */
ZEL_API size_t zelGlobalSize(HGLOBAL block);
/**
 * @brief GlobalFree: frees a block (for example a packed DIB of zelConvertBitmapIntoDIB()).
 * @param block the block.
 * @return null on success, the handle when it is not a live block.
 *
 * @par Example
 * @code
 * HGLOBAL block = zelGlobalAlloc(ZEL_GMEM_ZEROINIT, 256);
 * if (block && zelGlobalFree(block) != NULL) fprintf(stderr, "not freed\n");
 * @endcode
 */
ZEL_API HGLOBAL zelGlobalFree(HGLOBAL block);

/**
 * @brief DeleteObject for the DIB sections, device-dependent bitmaps and palettes zel hands out.
 * @param object the HBITMAP or HPALETTE.
 * @return nonzero on success; 0 for an object that is not live.
 *
 * @par Example
 * @code
 * HBITMAP section = NULL;
 * if (zelConvertBitmapIntoDIBSection(image, &section) == ZEL_OK) zelDeleteObject(section);
 * @endcode
 */
ZEL_API int32_t zelDeleteObject(void *object);

/** @brief GetObject's BITMAP record (32 bytes, the Windows layout). */
typedef struct ZelBitmapInfo {
    int32_t bmType;       /**< always 0 */
    int32_t bmWidth;      /**< width in pixels */
    int32_t bmHeight;     /**< height in pixels */
    int32_t bmWidthBytes; /**< bytes of a row */
    uint16_t bmPlanes;    /**< always 1 */
    uint16_t bmBitsPixel; /**< bits per pixel */
    void *bmBits;         /**< the pixels of a DIB section (rows bottom-up), null for a DDB */
} ZelBitmapInfo;
/**
 * @brief GetObject for a bitmap: its size and layout.
 * @param bitmap a DIB section or device-dependent bitmap of zel.
 * @param size the room at @p info in bytes, at least 32.
 * @param info receives the record.
 * @return the bytes written (32), or 0 for a bitmap that is not live or too little room.
 *
 * @par Example
 * @code
 * HBITMAP section = NULL;
 * ZelBitmapInfo info;
 * if (zelConvertBitmapIntoDIBSection(image, &section) == ZEL_OK) {
 *     if (zelGetObject(section, (int32_t)sizeof info, &info)) printf("%d x %d\n", (int)info.bmWidth, (int)info.bmHeight);
 *     zelDeleteObject(section);
 * }
 * @endcode
 */
ZEL_API int32_t zelGetObject(HBITMAP bitmap, int32_t size, ZelBitmapInfo *info);

/**
 * @brief Makes a window stand-in for zelImportFromHWND(), all in screen coordinates.
 * @param left the left edge of the whole window.
 * @param top the top edge of the whole window.
 * @param right the right edge (exclusive).
 * @param bottom the bottom edge (exclusive).
 * @param clientLeft the screen column of the client area's origin.
 * @param clientTop the screen row of the client area's origin.
 * @return the stand-in, destroyed with zelDestroyWindowStandIn(), or null when out of memory.
 *
 * @par Example
 * @code
 * HWND window = zelCreateWindowStandIn(100, 100, 740, 580, 104, 130);
 * BitmapRecord *shot = NULL;
 * if (zelImportFromHWND(window, NULL, &shot) == ZEL_OK) zelFreeBitmap(shot);
 * zelDestroyWindowStandIn(window);
 * @endcode
 */
ZEL_API HWND zelCreateWindowStandIn(int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t clientLeft,
                                    int32_t clientTop);
/**
 * @brief Makes a stand-in for an X11 window of the display named by DISPLAY, with its geometry as it is now (without frame).
 * @param windowId the X11 window id.
 * @return the stand-in, destroyed with zelDestroyWindowStandIn(), or null when there is no display or no such window.
 *
 * @par Example
 * @code
 * HWND window = zelWindowFromX11(0x3a00007);   // an X11 window id, as xwininfo shows it
 * BitmapRecord *shot = NULL;
 * if (window) {
 *     if (zelImportFromHWND(window, NULL, &shot) == ZEL_OK) zelFreeBitmap(shot);
 *     zelDestroyWindowStandIn(window);
 * }
 * @endcode
 */
ZEL_API HWND zelWindowFromX11(unsigned long windowId);
/**
 * @brief Destroys a window stand-in.
 * @param window the stand-in, or null (nothing happens).
 *
 * @par Example
 * @code
 * HWND window = zelCreateWindowStandIn(0, 0, 320, 200, 0, 0);
 * zelDestroyWindowStandIn(window);
 * @endcode
 */
ZEL_API void zelDestroyWindowStandIn(HWND window);

/**
 * @brief Tells which clipboard zelImportFromClipboard() and zelExportIntoClipboard() use.
 *
 * With an X display (DISPLAY names one that can be reached) the clipboard is
 * the desktop's CLIPBOARD selection: an export is offered to other programs
 * as image/png and image/bmp by a library thread for as long as the process
 * lives, and an import takes the image another program copied. Without one,
 * the clipboard is the process's own and lasts as long as the process.
 * @return 1 for the desktop's X clipboard, 0 for the process's own.
 *
 * @par Example
 * @code
 * if (zelExportIntoClipboard(image) == ZEL_OK && zelClipboardIsDesktop())
 *     puts("on the desktop's clipboard");
 * @endcode
 */
ZEL_API int zelClipboardIsDesktop(void);
/**
 * @brief Blocks until another program takes the desktop clipboard after this process's last export.
 * @return 0 when another program has taken it; nonzero at once when the process
 * offers nothing there (no export, no display, or already taken), and when its
 * offer ends otherwise (the clipboard emptied, or the display gone).
 *
 * @par Example
 * @code
 * if (zelExportIntoClipboard(image) == ZEL_OK && zelClipboardIsDesktop())
 *     zelClipboardWaitUntilTaken();   // serve the picture until another program takes the clipboard
 * @endcode
 */
ZEL_API int zelClipboardWaitUntilTaken(void);
/** @brief Why the last zelImportFromClipboard() of the process found no image (zelClipboardImportFailure()). */
enum {
    ZEL_CLIPBOARD_IMPORTED = 0,    /**< an image was found (or no import has run) */
    ZEL_CLIPBOARD_NO_DISPLAY = 1,  /**< no X display: the process's own clipboard holds no image */
    ZEL_CLIPBOARD_EMPTY = 2,       /**< nobody owns the desktop clipboard */
    ZEL_CLIPBOARD_NO_IMAGE = 3,    /**< its owner offers no image (neither image/png nor image/bmp) */
    ZEL_CLIPBOARD_TIMEOUT = 4,     /**< its owner did not send the image within the import's deadline */
    ZEL_CLIPBOARD_UNREADABLE = 5,  /**< the bytes it sent are not an image that can be read */
    ZEL_CLIPBOARD_TOO_LARGE = 6    /**< the image would need more memory than the decoders' bound */
};
/**
 * @brief Tells why the last zelImportFromClipboard() of the process found no image on the desktop clipboard.
 *
 * zelImportFromClipboard() keeps its documented result codes; this tells a caller (the zel tool) the cause behind
 * a failure. An import from another program is bounded as a whole by one deadline: the environment variable
 * ZEL_CLIPBOARD_TIMEOUT in seconds (a positive number, fractions allowed, at most 86400; read at each import) or
 * 10 seconds, however the owner spreads its data over increments. An image whose header declares more pixels
 * than the decoders' memory bound allows for the import's copies (20 bytes a pixel: the decoded pixels, the
 * packed DIB, the bitmap form and the result) is refused before it is decoded.
 * @return one of the ZEL_CLIPBOARD_ values; the value of the last import made in the process (by any thread).
 *
 * @par Example
 * @code
 * BitmapRecord *pasted = NULL;
 * if (zelImportFromClipboard(&pasted) != ZEL_OK && zelClipboardImportFailure() == ZEL_CLIPBOARD_TIMEOUT)
 *     puts("the program that copied the picture did not send it in time");
 * zelFreeBitmap(pasted);
 * @endcode
 */
ZEL_API int zelClipboardImportFailure(void);
/**
 * @brief Sets how many threads each operation may split its rows over, for the calls that start afterwards.
 *
 * The count otherwise comes from the environment variable ZEL_THREADS (read once: a whole number from 1 to 256; any
 * other value is ignored) or, without it, from the cores the process may use (its affinity mask and cgroup CPU
 * quota), at most 32. It also sets the base library's count (zelSetBaseThreadCount(), whose clone copies in bands).
 * The results are the same bytes for every count. On Windows, where zel.dll exports the operations only, set
 * ZEL_THREADS before the first call instead.
 * @param count 1 to run every operation on the calling thread, up to 256; 0 or less returns to the default.
 *
 * @par Example
 * @code
 * zelSetThreadCount(1);   // every later operation on the calling thread only
 * zelGaussianBlur(image, NULL, 5);
 * zelSetThreadCount(0);
 * @endcode
 */
ZEL_API void zelSetThreadCount(int32_t count);

#ifdef __cplusplus
}
#endif

#endif /* ZEL_PLATFORM_H */
