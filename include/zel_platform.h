/*
 * zel_platform.h (Linux only): the stand-ins for the Windows functions a
 * caller needs around zel's interchange operations. On Linux, the global
 * memory blocks, DIB sections, device-dependent bitmaps and palettes that zel
 * hands out are zel's own objects; these functions lock, unlock, size and free
 * the blocks and delete the objects, as GlobalLock, GlobalUnlock, GlobalSize,
 * GlobalFree, DeleteObject and GetObject do on Windows. Window stand-ins give
 * zelImportFromHWND a window rectangle and client origin on the screen.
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

enum { ZEL_GMEM_MOVEABLE = 0x0002, ZEL_GMEM_ZEROINIT = 0x0040 };

/* GlobalAlloc: a movable block of bytes (zeroed with ZEL_GMEM_ZEROINIT), or null. */
ZEL_API HGLOBAL zelGlobalAlloc(uint32_t flags, size_t bytes);
/* GlobalLock: the block's bytes, or null for a handle that is not a live block. */
ZEL_API void *zelGlobalLock(HGLOBAL block);
/* GlobalUnlock: nonzero while the block stays locked. */
ZEL_API int32_t zelGlobalUnlock(HGLOBAL block);
/* GlobalSize: the block's size, 0 for a handle that is not a live block. */
ZEL_API size_t zelGlobalSize(HGLOBAL block);
/* GlobalFree: null on success, the handle when it is not a live block. */
ZEL_API HGLOBAL zelGlobalFree(HGLOBAL block);

/* DeleteObject for the bitmaps and palettes zel hands out: nonzero on success. */
ZEL_API int32_t zelDeleteObject(void *object);

/* GetObject's BITMAP record (32 bytes, the Windows layout). */
typedef struct ZelBitmapInfo {
    int32_t bmType;
    int32_t bmWidth;
    int32_t bmHeight;
    int32_t bmWidthBytes;
    uint16_t bmPlanes;
    uint16_t bmBitsPixel;
    void *bmBits; /* the pixels of a DIB section (rows bottom-up), null for a DDB */
} ZelBitmapInfo;
/* GetObject for a bitmap: the bytes written (32), or 0. */
ZEL_API int32_t zelGetObject(HBITMAP bitmap, int32_t size, ZelBitmapInfo *info);

/* A window stand-in: its whole rectangle (right and bottom exclusive) and the
 * screen position of its client area's origin, all in screen coordinates. */
ZEL_API HWND zelCreateWindowStandIn(int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t clientLeft,
                                    int32_t clientTop);
/* A stand-in for an X11 window of the display named by DISPLAY: its geometry
 * as it is now (without frame), or null when there is no display or no such
 * window. */
ZEL_API HWND zelWindowFromX11(unsigned long windowId);
ZEL_API void zelDestroyWindowStandIn(HWND window);

/* The clipboard: 1 when it is the desktop's X clipboard (DISPLAY names a
 * display that can be reached: exports are offered to other programs as
 * image/png and image/bmp, imports take what another program copied), 0 when
 * it is the process's own. */
ZEL_API int zelClipboardIsDesktop(void);
/* Blocks until another program takes the desktop clipboard after this
 * process's last export, and returns 0 then; returns nonzero at once when the
 * process offers nothing there (no export, no display, or already taken), and
 * when its offer ends otherwise (emptied, or the display went away). */
ZEL_API int zelClipboardWaitUntilTaken(void);

#ifdef __cplusplus
}
#endif

#endif /* ZEL_PLATFORM_H */
