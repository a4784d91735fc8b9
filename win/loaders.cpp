// SPDX-License-Identifier: MIT
// The three loaders: a file through the base library, straight into a packed
// DIB, a DIB section or a device-dependent bitmap.
#include "zel.h"
#include "zelbase.h"

namespace {

// The load parameters every loader asks for: bottom-up rows of PX_BGRA,
// aligned to 4 bytes (rows that are DIB rows already). The DDB loader also
// sets bit 0 of the flags, whose meaning belongs to the base library.
void AskForDibRows(LoadParameters* params, bool forDdb) {
    if (params == nullptr) return;
    params->Origin = ZEL_ORIGIN_BOTTOM_UP;
    params->PixelType = PX_BGRA;
    params->RowAlignment = 4;
    if (forDdb) params->Flags |= 1u;
}

template <typename Handle, typename Convert>
uint16_t LoadAndConvert(const char* fileName, Handle* out, LoadParameters* params, LoadInfo* info, bool forDdb,
                        Convert convert) {
    // The caller's record is changed in place and stays changed. Without one
    // the base library's defaults apply to the load.
    AskForDibRows(params, forDdb);
    BitmapRecord* bitmap = nullptr;
    const uint16_t loaded = zelLoadBitmap(fileName, &bitmap, params, info);
    if (loaded != ZEL_OK) return loaded;
    const uint16_t code = convert(bitmap, out);
    zelFreeBitmap(bitmap);
    return code;
}

}  // namespace

extern "C" ZEL_API uint16_t zelLoadBitmapIntoDIB(const char* fileName, HGLOBAL* dib, LoadParameters* params,
                                                 LoadInfo* info) {
    return LoadAndConvert(fileName, dib, params, info, false, zelConvertBitmapIntoDIB);
}

extern "C" ZEL_API uint16_t zelLoadBitmapIntoDIBSection(const char* fileName, HBITMAP* section,
                                                        LoadParameters* params, LoadInfo* info) {
    return LoadAndConvert(fileName, section, params, info, false, zelConvertBitmapIntoDIBSection);
}

extern "C" ZEL_API uint16_t zelLoadBitmapIntoDDB(const char* fileName, HBITMAP* ddb, LoadParameters* params,
                                                 LoadInfo* info) {
    return LoadAndConvert(fileName, ddb, params, info, true, zelConvertBitmapIntoDDB);
}
