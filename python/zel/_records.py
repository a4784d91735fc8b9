# SPDX-License-Identifier: MIT
"""The C records, byte for byte (zel_types.h)."""
import ctypes

c_u8p = ctypes.POINTER(ctypes.c_uint8)


class BitmapRecord(ctypes.Structure):
    _fields_ = [
        ("PixelType", ctypes.c_uint16), ("Origin", ctypes.c_uint16), ("Width", ctypes.c_int32),
        ("Height", ctypes.c_int32), ("BytesPerLine", ctypes.c_int32), ("RowAlignment", ctypes.c_uint16),
        ("BitsPerComponent", ctypes.c_uint16), ("ComponentsPerPixel", ctypes.c_uint16),
        ("BytesPerPixel", ctypes.c_uint16), ("BaseWord1", ctypes.c_uint16), ("BaseWord2", ctypes.c_uint16),
        ("TransparentColorIndex", ctypes.c_int16), ("Reserved30", ctypes.c_int16), ("ColorCount", ctypes.c_int32),
        ("Padding36", ctypes.c_uint8 * 4), ("ColorMap", c_u8p), ("Data", c_u8p), ("Attached1", ctypes.c_void_p),
        ("Attached2", ctypes.c_void_p), ("Reserved72", ctypes.c_int32), ("Reserved76", ctypes.c_int32),
        ("Attached3", ctypes.c_void_p),
    ]


assert ctypes.sizeof(BitmapRecord) == 88


class ColorRecord(ctypes.Structure):
    _fields_ = [("Red", ctypes.c_uint16), ("Green", ctypes.c_uint16), ("Blue", ctypes.c_uint16),
                ("Alpha", ctypes.c_uint16)]


class FilterMatrix(ctypes.Structure):
    _fields_ = [("Size", ctypes.c_int16), ("Matrix", ctypes.c_int16 * 49), ("Divisor", ctypes.c_int16),
                ("Bias", ctypes.c_int16)]


assert ctypes.sizeof(FilterMatrix) == 104


class ZelPoint(ctypes.Structure):
    _fields_ = [("X", ctypes.c_int32), ("Y", ctypes.c_int32)]


class WorkRegion(ctypes.Structure):
    _fields_ = [("Left", ctypes.c_int32), ("Top", ctypes.c_int32), ("Width", ctypes.c_int32),
                ("Height", ctypes.c_int32)]


class LoadParameters(ctypes.Structure):
    _fields_ = [("Flags", ctypes.c_uint32), ("Reserved4", ctypes.c_uint32), ("Reserved8", ctypes.c_uint32),
                ("Origin", ctypes.c_uint16), ("PixelType", ctypes.c_uint16), ("RowAlignment", ctypes.c_uint32),
                ("Reserved20", ctypes.c_uint32), ("Reserved24", ctypes.c_uint32), ("Reserved28", ctypes.c_uint32)]


class LoadInfo(ctypes.Structure):
    _fields_ = [("FileFormat", ctypes.c_int32), ("Width", ctypes.c_int32), ("Height", ctypes.c_int32),
                ("Components", ctypes.c_int32), ("BitsPerComponent", ctypes.c_int32),
                ("Reserved", ctypes.c_int32 * 3)]


class ZelBitmapInfo(ctypes.Structure):
    _fields_ = [("bmType", ctypes.c_int32), ("bmWidth", ctypes.c_int32), ("bmHeight", ctypes.c_int32),
                ("bmWidthBytes", ctypes.c_int32), ("bmPlanes", ctypes.c_uint16), ("bmBitsPixel", ctypes.c_uint16),
                ("bmBits", ctypes.c_void_p)]


# Pixel types.
PX_BINARY, PX_GREY, PX_INDEXED = 1, 2, 4
PX_RGB, PX_RGBA, PX_BGR, PX_ABGR, PX_BGRA, PX_ARGB = 16, 32, 64, 128, 256, 512
ORIGIN_BOTTOM_UP = 16
COLORMAP_BYTES = 1024
