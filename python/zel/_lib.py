# SPDX-License-Identifier: MIT
"""Finding and loading the zel shared libraries, and the C prototypes."""
from __future__ import annotations

import ctypes
import ctypes.util
import os
import sys
from pathlib import Path
from typing import Any, List, Optional, Tuple

from ._records import (BitmapRecord, ColorRecord, FilterMatrix, LoadInfo, LoadParameters, ZelBitmapInfo,
                       ZelPoint, WorkRegion)

_WINDOWS = sys.platform == "win32"
_BASE_NAMES = ["zelbase.dll"] if _WINDOWS else ["libzelbase.so.1", "libzelbase.so"]
_ZEL_NAMES = ["zel.dll"] if _WINDOWS else ["libzel.so.1", "libzel.so"]


class LibraryNotFound(ImportError):
    """The zel shared libraries could not be found or loaded."""


def _candidate_dirs() -> List[Path]:
    dirs: List[Path] = []
    # 1. Next to the package: zel/_libs (a wheel or a copy that brings its own).
    here = Path(__file__).resolve().parent
    dirs.append(here / "_libs")
    # 2. ZEL_LIBRARY_PATH: a folder, or a list of folders like PATH.
    env = os.environ.get("ZEL_LIBRARY_PATH")
    if env:
        dirs.extend(Path(p) for p in env.split(os.pathsep) if p)
    # 3. Installed by CMake beside the package: PREFIX/lib{,64,/<triplet>} of
    #    the prefix whose site-packages holds us.
    for parent in here.parents:
        if parent.name == "lib" or parent.name.startswith("lib"):
            prefix = parent.parent
            for sub in ("lib", "lib64", "lib/x86_64-linux-gnu"):
                dirs.append(prefix / sub)
            break
    return dirs


def _find(names: List[str], dirs: List[Path], tried: List[str]) -> Optional[Path]:
    for d in dirs:
        for name in names:
            path = d / name
            if path.exists():
                return path
            tried.append(f"{path} (not there)")
    return None


def _load() -> Tuple[Optional[ctypes.CDLL], ctypes.CDLL, List[str]]:
    tried: List[str] = []
    mode = getattr(ctypes, "RTLD_GLOBAL", 0)
    dirs = _candidate_dirs()
    # The first folder that holds the extension library, and its base library
    # from the same folders (they may lie apart, as in a build tree).
    zel_path = _find(_ZEL_NAMES, dirs, tried)
    if zel_path is not None:
        base_path = _find(_BASE_NAMES, [zel_path.parent] + dirs, tried)
        try:
            base = ctypes.CDLL(str(base_path), mode=mode) if base_path else None
            return base, ctypes.CDLL(str(zel_path), mode=mode), tried
        except OSError as e:
            tried.append(f"{zel_path} ({e})")
    # Wherever the system linker finds them (ld.so.cache, LD_LIBRARY_PATH, RPATH).
    for base_name, zel_name in zip(_BASE_NAMES, _ZEL_NAMES):
        try:
            base = ctypes.CDLL(base_name, mode=mode)
            return base, ctypes.CDLL(zel_name, mode=mode), tried
        except OSError as e:
            tried.append(f"{zel_name} through the system linker ({e})")
    raise LibraryNotFound("the zel libraries were not found; tried:\n  " + "\n  ".join(tried) +
                          "\nSet ZEL_LIBRARY_PATH to the folder (or folders, separated by " + os.pathsep +
                          ") that hold " + _ZEL_NAMES[0] + " and " + _BASE_NAMES[0])


_base, lib, _tried = _load()
# Without a base library of its own the extension library found it by itself.
base: ctypes.CDLL = _base if _base is not None else lib
LIBRARY_PATH: str = getattr(lib, "_name", "")

P = ctypes.POINTER
Rec = P(BitmapRecord)
RecOut = P(Rec)
u16, i32, u32 = ctypes.c_uint16, ctypes.c_int32, ctypes.c_uint32
Color = P(ColorRecord)
Handle = ctypes.c_void_p
Wide = ctypes.c_void_p  # UTF-16 (Linux) or wchar_t (Windows) string, passed as a buffer


def _proto(library: ctypes.CDLL, name: str, restype: Any, *argtypes: Any) -> Any:
    fn = getattr(library, name)
    fn.restype = restype
    fn.argtypes = list(argtypes)
    return fn


# The base library.
zelAllockBitmap = _proto(base, "zelAllockBitmap", Rec, u16, i32, i32, u16, ctypes.c_void_p)
zelAllockBitmapEx = _proto(base, "zelAllockBitmapEx", Rec, u16, i32, i32, u16, u16)
zelFreeBitmap = _proto(base, "zelFreeBitmap", None, Rec)
zelCloneBitmap = _proto(base, "zelCloneBitmap", Rec, Rec)
zelMemoryAlloc = _proto(base, "zelMemoryAlloc", ctypes.c_void_p, ctypes.c_size_t)
zelMemoryFree = _proto(base, "zelMemoryFree", None, ctypes.c_void_p)
zelLoadBitmap = _proto(base, "zelLoadBitmap", u16, ctypes.c_char_p, RecOut, P(LoadParameters), P(LoadInfo))
zelSaveBitmap = _proto(base, "zelSaveBitmap", u16, ctypes.c_char_p, Rec, i32, i32)
zelLoadBitmapFromMemory = _proto(base, "zelLoadBitmapFromMemory", u16, ctypes.c_void_p, ctypes.c_size_t, RecOut,
                                 P(LoadParameters), P(LoadInfo))
zelSaveBitmapToMemory = _proto(base, "zelSaveBitmapToMemory", u16, Rec, i32, i32, P(ctypes.c_void_p),
                               P(ctypes.c_size_t))
zelChangeColorDepth = _proto(base, "zelChangeColorDepth", u16, Rec, ctypes.c_void_p, i32, ctypes.c_void_p)

# The 60 operations.
zelNegative = _proto(lib, "zelNegative", u16, Rec, RecOut)
zelLogCorrection = _proto(lib, "zelLogCorrection", u16, Rec, RecOut)
zelNormalize = _proto(lib, "zelNormalize", u16, Rec, RecOut)
zelAutomaticLevels = _proto(lib, "zelAutomaticLevels", u16, Rec, RecOut)
zelEqualize = _proto(lib, "zelEqualize", u16, Rec, RecOut)
zelAutomaticContrast = _proto(lib, "zelAutomaticContrast", u16, Rec, RecOut)
zelEqualizeOnLuminance = _proto(lib, "zelEqualizeOnLuminance", u16, Rec, RecOut)
zelEnhanceDetail = _proto(lib, "zelEnhanceDetail", u16, Rec, RecOut)
zelEnhanceFocus = _proto(lib, "zelEnhanceFocus", u16, Rec, RecOut)
zelFocusRestoration = _proto(lib, "zelFocusRestoration", u16, Rec, RecOut)
zelEdgeDetectLight = _proto(lib, "zelEdgeDetectLight", u16, Rec, RecOut)
zelEdgeDetectMedium = _proto(lib, "zelEdgeDetectMedium", u16, Rec, RecOut)
zelEdgeDetectHeavy = _proto(lib, "zelEdgeDetectHeavy", u16, Rec, RecOut)
zelEmboss = _proto(lib, "zelEmboss", u16, Rec, RecOut)
zelEmbossMore = _proto(lib, "zelEmbossMore", u16, Rec, RecOut)
zelReduceNoise = _proto(lib, "zelReduceNoise", u16, Rec, RecOut)
zelBrightness = _proto(lib, "zelBrightness", u16, Rec, RecOut, i32)
zelContrast = _proto(lib, "zelContrast", u16, Rec, RecOut, i32)
zelSepia = _proto(lib, "zelSepia", u16, Rec, RecOut, i32)
zelAverage = _proto(lib, "zelAverage", u16, Rec, RecOut, i32)
zelSoften = _proto(lib, "zelSoften", u16, Rec, RecOut, i32)
zelBlur = _proto(lib, "zelBlur", u16, Rec, RecOut, i32)
zelGaussianBlur = _proto(lib, "zelGaussianBlur", u16, Rec, RecOut, i32)
zelSharpen = _proto(lib, "zelSharpen", u16, Rec, RecOut, i32)
zelMaximum = _proto(lib, "zelMaximum", u16, Rec, RecOut, i32)
zelMinimum = _proto(lib, "zelMinimum", u16, Rec, RecOut, i32)
zelMedianBox = _proto(lib, "zelMedianBox", u16, Rec, RecOut, i32)
zelMedianCross = _proto(lib, "zelMedianCross", u16, Rec, RecOut, i32)
zelGamma = _proto(lib, "zelGamma", u16, Rec, RecOut, ctypes.c_double)
zelAdjust = _proto(lib, "zelAdjust", u16, Rec, RecOut, i32, i32, ctypes.c_double)
zelBalance = _proto(lib, "zelBalance", u16, Rec, RecOut, Color)
zelAdjustHLS = _proto(lib, "zelAdjustHLS", u16, Rec, RecOut, i32, i32, i32)
zelSepiaEx = _proto(lib, "zelSepiaEx", u16, Rec, RecOut, i32, Color)
zelSwapColors = _proto(lib, "zelSwapColors", u16, Rec, RecOut, u16)
zelGetNumberOfColorsUsed = _proto(lib, "zelGetNumberOfColorsUsed", u32, Rec)
zelConvolve = _proto(lib, "zelConvolve", u16, Rec, RecOut, P(FilterMatrix))
zelDropShadow = _proto(lib, "zelDropShadow", u16, Rec, RecOut, i32, i32, i32)
zelDrawPointColor = _proto(lib, "zelDrawPointColor", u16, Rec, i32, i32, u32, Color, RecOut)
zelDrawLineColor = _proto(lib, "zelDrawLineColor", u16, Rec, i32, i32, i32, i32, u32, Color, i32, RecOut)
zelDrawRectangleColor = _proto(lib, "zelDrawRectangleColor", u16, Rec, i32, i32, i32, i32, Color, u32, Color, i32,
                               RecOut)
zelDrawPolylineColor = _proto(lib, "zelDrawPolylineColor", u16, Rec, P(ZelPoint), i32, u32, Color, i32, RecOut)
zelDrawPolygonColor = _proto(lib, "zelDrawPolygonColor", u16, Rec, P(ZelPoint), i32, Color, u32, Color, i32, RecOut)
zelDrawCircleColor = _proto(lib, "zelDrawCircleColor", u16, Rec, i32, i32, i32, Color, u32, Color, i32, RecOut)
zelConvertBitmapIntoDIB = _proto(lib, "zelConvertBitmapIntoDIB", u16, Rec, P(Handle))
zelConvertBitmapIntoDIBSection = _proto(lib, "zelConvertBitmapIntoDIBSection", u16, Rec, P(Handle))
zelConvertBitmapIntoDDB = _proto(lib, "zelConvertBitmapIntoDDB", u16, Rec, P(Handle))
zelConvertBitmapIntoDDBEx = _proto(lib, "zelConvertBitmapIntoDDBEx", u16, Rec, P(Handle), Color)
zelLoadBitmapIntoDIB = _proto(lib, "zelLoadBitmapIntoDIB", u16, ctypes.c_char_p, P(Handle), P(LoadParameters),
                              P(LoadInfo))
zelLoadBitmapIntoDIBSection = _proto(lib, "zelLoadBitmapIntoDIBSection", u16, ctypes.c_char_p, P(Handle),
                                     P(LoadParameters), P(LoadInfo))
zelLoadBitmapIntoDDB = _proto(lib, "zelLoadBitmapIntoDDB", u16, ctypes.c_char_p, P(Handle), P(LoadParameters),
                              P(LoadInfo))
zelConvertDIBMemoryIntoBitmap = _proto(lib, "zelConvertDIBMemoryIntoBitmap", u16, ctypes.c_void_p, RecOut)
zelConvertDIBIntoBitmap = _proto(lib, "zelConvertDIBIntoBitmap", u16, Handle, RecOut)
zelConvertDDBIntoBitmap = _proto(lib, "zelConvertDDBIntoBitmap", u16, Handle, RecOut)
zelImportFromClipboard = _proto(lib, "zelImportFromClipboard", u16, RecOut)
zelExportIntoClipboard = _proto(lib, "zelExportIntoClipboard", u16, Rec)
zelImportFromHWND = _proto(lib, "zelImportFromHWND", u16, Handle, P(WorkRegion), RecOut)
zelAddText = _proto(lib, "zelAddText", u16, Rec, ctypes.c_char_p, ctypes.c_char_p, i32, i32, i32, i32, i32, i32, i32,
                    i32, i32, Color)
zelAddTextW = _proto(lib, "zelAddTextW", u16, Rec, Wide, Wide, i32, i32, i32, i32, i32, i32, i32, i32, i32, Color)
zelGetTextExtent = _proto(lib, "zelGetTextExtent", u16, ctypes.c_char_p, ctypes.c_char_p, i32, i32, i32, i32, i32, i32,
                          i32, P(i32), P(i32))
zelJpegLosslessTransform = _proto(lib, "zelJpegLosslessTransform", u16, Wide, u16)

# The platform stand-ins (Linux) or the Windows functions themselves.
if _WINDOWS:
    _k32 = ctypes.WinDLL("kernel32")  # type: ignore[attr-defined]
    _gdi = ctypes.WinDLL("gdi32")  # type: ignore[attr-defined]
    GlobalAlloc = _proto(_k32, "GlobalAlloc", Handle, u32, ctypes.c_size_t)
    GlobalLock = _proto(_k32, "GlobalLock", ctypes.c_void_p, Handle)
    GlobalUnlock = _proto(_k32, "GlobalUnlock", i32, Handle)
    GlobalSize = _proto(_k32, "GlobalSize", ctypes.c_size_t, Handle)
    GlobalFree = _proto(_k32, "GlobalFree", Handle, Handle)
    DeleteObject = _proto(_gdi, "DeleteObject", i32, Handle)
    GetObject = _proto(_gdi, "GetObjectW", i32, Handle, i32, P(ZelBitmapInfo))
    WindowFromX11: Any = None
    DestroyWindowStandIn: Any = None
else:
    GlobalAlloc = _proto(lib, "zelGlobalAlloc", Handle, u32, ctypes.c_size_t)
    GlobalLock = _proto(lib, "zelGlobalLock", ctypes.c_void_p, Handle)
    GlobalUnlock = _proto(lib, "zelGlobalUnlock", i32, Handle)
    GlobalSize = _proto(lib, "zelGlobalSize", ctypes.c_size_t, Handle)
    GlobalFree = _proto(lib, "zelGlobalFree", Handle, Handle)
    DeleteObject = _proto(lib, "zelDeleteObject", i32, Handle)
    GetObject = _proto(lib, "zelGetObject", i32, Handle, i32, P(ZelBitmapInfo))
    WindowFromX11 = _proto(lib, "zelWindowFromX11", Handle, ctypes.c_ulong)
    DestroyWindowStandIn = _proto(lib, "zelDestroyWindowStandIn", None, Handle)

WCHAR_BYTES = 2  # UTF-16 on both platforms (wchar_t is 16 bits on Windows)


def wide(text: str) -> Any:
    """A null-terminated UTF-16 buffer of text, kept alive by the caller."""
    data = text.encode("utf-16-le") + b"\0\0"
    return ctypes.create_string_buffer(data, len(data))
