// SPDX-License-Identifier: MIT
// EXIF services over the saved data of a JPEG APP1 marker.
//
// The data starts with the signature "Exif\0\0", followed by a TIFF structure:
// a byte order mark ("II" least significant byte first, "MM" most significant
// byte first), the number 42 and the offset of the first image file directory
// (IFD0). Every offset inside the structure counts from the byte order mark.
// An IFD is a 16-bit entry count, 12-byte entries (tag, type, count, value or
// value offset) and the 32-bit offset of the next IFD. IFD0 describes the
// image: its orientation is tag 0x0112. The IFD after it, IFD1, describes the
// thumbnail: tag 0x0201 is the offset of its JPEG data, tag 0x0202 the size,
// and its own orientation is tag 0x0112 again.
//
// The data comes from files: every read and write is checked against the
// length the caller gives, in 64-bit arithmetic, so that no EXIF block can make
// these functions reach outside it.
#include <cstring>

#include "zelbase.h"

namespace {

constexpr uint32_t kSignatureBytes = 6;  // "Exif\0\0"
constexpr uint16_t kTagOrientation = 0x0112;
constexpr uint16_t kTagThumbnailOffset = 0x0201;
constexpr uint16_t kTagThumbnailLength = 0x0202;
constexpr uint16_t kTypeShort = 3;
constexpr uint16_t kTypeLong = 4;

struct Tiff {
    uint8_t* base;    // the byte order mark
    uint64_t length;  // bytes from base to the end of the data
    bool bigEndian;
};

uint16_t Read16(const Tiff& t, uint64_t at) {
    const uint8_t* p = t.base + at;
    return t.bigEndian ? static_cast<uint16_t>(p[0] << 8 | p[1]) : static_cast<uint16_t>(p[1] << 8 | p[0]);
}

uint32_t Read32(const Tiff& t, uint64_t at) {
    const uint8_t* p = t.base + at;
    return t.bigEndian ? (uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3])
                       : (uint32_t(p[3]) << 24 | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0]);
}

bool Fits(const Tiff& t, uint64_t at, uint64_t bytes) { return at <= t.length && bytes <= t.length - at; }

// The TIFF structure of an APP1 block, with the offset of IFD0.
bool OpenTiff(const uint8_t* data, uint32_t length, Tiff* t, uint32_t* ifd0) {
    if (data == nullptr || length < kSignatureBytes + 8) return false;
    if (std::memcmp(data, "Exif\0\0", kSignatureBytes) != 0) return false;
    t->base = const_cast<uint8_t*>(data) + kSignatureBytes;
    t->length = length - kSignatureBytes;
    if (t->base[0] == 'I' && t->base[1] == 'I') {
        t->bigEndian = false;
    } else if (t->base[0] == 'M' && t->base[1] == 'M') {
        t->bigEndian = true;
    } else {
        return false;
    }
    if (Read16(*t, 2) != 42) return false;
    *ifd0 = Read32(*t, 4);
    return true;
}

// The offset of the 12-byte entry of tag in the IFD at ifd. Entries past the
// end of the data are never looked at.
bool FindEntry(const Tiff& t, uint32_t ifd, uint16_t tag, uint64_t* entry) {
    if (!Fits(t, ifd, 2)) return false;
    const uint32_t count = Read16(t, ifd);
    for (uint32_t i = 0; i < count; ++i) {
        const uint64_t at = uint64_t(ifd) + 2 + uint64_t(i) * 12;
        if (!Fits(t, at, 12)) return false;
        if (Read16(t, at) == tag) {
            *entry = at;
            return true;
        }
    }
    return false;
}

// The IFD that follows the one at ifd (IFD1 after IFD0); false when there is none.
bool NextIfd(const Tiff& t, uint32_t ifd, uint32_t* next) {
    if (!Fits(t, ifd, 2)) return false;
    const uint64_t at = uint64_t(ifd) + 2 + uint64_t(Read16(t, ifd)) * 12;
    if (!Fits(t, at, 4)) return false;
    *next = Read32(t, at);
    return *next != 0;
}

// Where the value of a single SHORT entry is stored (inside the entry).
bool ShortValue(const Tiff& t, uint64_t entry, uint64_t* value) {
    if (Read16(t, entry + 2) != kTypeShort || Read32(t, entry + 4) != 1) return false;
    *value = entry + 8;
    return true;
}

// The value of a single LONG (or SHORT) entry.
bool UnsignedValue(const Tiff& t, uint64_t entry, uint32_t* value) {
    if (Read32(t, entry + 4) != 1) return false;
    switch (Read16(t, entry + 2)) {
        case kTypeLong: *value = Read32(t, entry + 8); return true;
        case kTypeShort: *value = Read16(t, entry + 8); return true;
        default: return false;
    }
}

// The stored orientation value of IFD0 in an entry's data.
bool ImageOrientation(const MetadataEntry* entry, Tiff* t, uint64_t* value) {
    // Only APP1 data (kind 1) is EXIF data.
    if (entry == nullptr || entry->Kind != 1) return false;
    uint32_t ifd0;
    uint64_t at;
    return OpenTiff(entry->Data, entry->Length, t, &ifd0) && FindEntry(*t, ifd0, kTagOrientation, &at) &&
           ShortValue(*t, at, value);
}

}  // namespace

extern "C" ZELBASE_API int32_t EXIFGetOrientation(const MetadataEntry *entry, int32_t *orientation) {
    Tiff t;
    uint64_t value;
    if (orientation == nullptr || !ImageOrientation(entry, &t, &value)) return 0;
    // The value as stored, also when it is not one of the eight orientations.
    *orientation = Read16(t, value);
    return 1;
}

extern "C" ZELBASE_API int32_t EXIFSetOrientation(MetadataEntry *entry, int32_t orientation) {
    Tiff t;
    uint64_t value;
    // The field is 16 bits: other values cannot be stored.
    if (orientation < 0 || orientation > 0xFFFF || !ImageOrientation(entry, &t, &value)) return 0;
    uint8_t* p = t.base + value;
    const uint8_t high = static_cast<uint8_t>(orientation >> 8);
    const uint8_t low = static_cast<uint8_t>(orientation);
    p[0] = t.bigEndian ? high : low;
    p[1] = t.bigEndian ? low : high;
    return 1;
}

extern "C" ZELBASE_API int32_t EXIFThumbGet(const uint8_t *data, uint32_t length, ThumbInfo *info) {
    if (info == nullptr) return 0;
    std::memset(info, 0, sizeof *info);
    Tiff t;
    uint32_t ifd0, ifd1, offset, size;
    uint64_t offsetEntry, sizeEntry;
    if (!OpenTiff(data, length, &t, &ifd0) || !NextIfd(t, ifd0, &ifd1)) return 0;
    if (!FindEntry(t, ifd1, kTagThumbnailOffset, &offsetEntry) || !UnsignedValue(t, offsetEntry, &offset)) return 0;
    if (!FindEntry(t, ifd1, kTagThumbnailLength, &sizeEntry) || !UnsignedValue(t, sizeEntry, &size)) return 0;
    // The whole thumbnail lies inside the data, and its offset from the start
    // of the data fits the record's signed 32-bit field.
    if (size == 0 || !Fits(t, offset, size) || uint64_t(offset) + kSignatureBytes > 0x7FFFFFFF) return 0;
    info->Offset = static_cast<int32_t>(offset + kSignatureBytes);
    info->Size = size;
    uint64_t orientationEntry, value;
    if (FindEntry(t, ifd1, kTagOrientation, &orientationEntry) && ShortValue(t, orientationEntry, &value)) {
        info->HasOrientation = 1;
        info->OrientationPtr = t.base + value;
    }
    info->BigEndian = t.bigEndian ? 1 : 0;
    return 1;
}
