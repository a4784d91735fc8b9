// SPDX-License-Identifier: MIT
// The EXIF services of the base library: orientation of IFD0 (read and reset)
// and the thumbnail of IFD1, in both byte orders, and their refusal of every
// block that does not hold what they look for, without reaching outside it.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "support/jpeg_files.h"
#include "zelbase.h"

namespace {

using zeltest::Bytes;
using zeltest::BuildExif;
using zeltest::ExifLayout;
using zeltest::ExifRecipe;

// A heap copy of exactly the given length, so that AddressSanitizer reports
// any read or write past its end.
struct ExactBlock {
    // The copy is bounded by the shorter of length and bytes.size(), so a length beyond the source
    // leaves the tail uninitialised. A length of 0 still allocates one byte, while size stays 0
    // and nothing is copied.
    explicit ExactBlock(const Bytes& bytes, size_t length)
        : data(new uint8_t[length == 0 ? 1 : length]), size(length) {
        if (length > 0) std::memcpy(data.get(), bytes.data(), std::min(length, bytes.size()));
    }
    // The entry borrows the buffer, so it must not outlive the block, and whatever
    // EXIFSetOrientation writes through it shows up in Contents().
    MetadataEntry Entry() { return MetadataEntry{1, static_cast<uint32_t>(size), data.get(), nullptr}; }
    Bytes Contents() const { return Bytes(data.get(), data.get() + size); }
    std::unique_ptr<uint8_t[]> data;
    size_t size;
};

// The JPEG start and end markers followed by three distinct bytes, so a thumbnail reported at a
// shifted offset does not compare equal.
const Bytes kThumb = {0xFF, 0xD8, 0xFF, 0xD9, 0x11, 0x22, 0x33};

// Values outside 1 to 8 must come back as stored, because the getter reports without judging.
// 0x1234 has two different bytes and so exposes a swapped byte order, and 0xFFFF must read as
// 65535, not as a sign-extended -1.
TEST(ExifOrientation, ReadsAndResetsTheStoredValueInBothByteOrders) {
    for (bool big : {false, true}) {
        for (int value : {1, 2, 3, 4, 5, 6, 7, 8, 0, 9, 0x1234, 0xFFFF}) {
            SCOPED_TRACE(testing::Message() << (big ? "MM" : "II") << " orientation " << value);
            ExifLayout layout;
            const Bytes exif = BuildExif({big, value, kThumb, 3, 2}, &layout);
            ExactBlock block(exif, exif.size());
            MetadataEntry entry = block.Entry();
            int32_t orientation = -1;
            ASSERT_NE(EXIFGetOrientation(&entry, &orientation), 0);
            EXPECT_EQ(orientation, value);

            ASSERT_NE(EXIFSetOrientation(&entry, 1), 0);
            Bytes expected = exif;
            // The value 1 is stored as 00 01 in MM order and as 01 00 in II order, so the low byte
            // sits at offset 1 or 0 respectively.
            expected[layout.orientationValue + (big ? 1 : 0)] = 1;
            expected[layout.orientationValue + (big ? 0 : 1)] = 0;
            EXPECT_EQ(block.Contents(), expected) << "only the two bytes of the value change";
            ASSERT_NE(EXIFGetOrientation(&entry, &orientation), 0);
            EXPECT_EQ(orientation, 1);
        }
    }
}

// Each case breaks one thing in an otherwise readable little-endian block. A refusal must leave
// both the output variable and the block as they were.
TEST(ExifOrientation, RefusesBlocksWithoutAnOrientation) {
    struct Case {
        const char* name;
        // The lambdas capture nothing and so convert to a plain function pointer. A null pointer
        // marks the case that is built without the tag instead of being damaged afterwards.
        void (*mutate)(Bytes&, const ExifLayout&);
    };
    // The six signature bytes come first, so the byte order mark is at 6, the 42 at 8, the IFD0
    // offset at 10 and the entry count at 14. Within the 12-byte orientation entry the type lies 6
    // bytes and the count 4 bytes before the value. Cutting at orientationValue - 8 therefore
    // removes the entry from its tag onwards.
    const Case cases[] = {
        {"no orientation tag", nullptr},
        {"signature", [](Bytes& b, const ExifLayout&) { b[0] = 'e'; }},
        {"byte order mark", [](Bytes& b, const ExifLayout&) { b[6] = 'M'; }},  // "MI"
        {"not 42", [](Bytes& b, const ExifLayout&) { b[8] = 43; }},
        {"orientation stored as LONG", [](Bytes& b, const ExifLayout& l) { b[l.orientationValue - 6] = 4; }},
        {"orientation with count 2", [](Bytes& b, const ExifLayout& l) { b[l.orientationValue - 4] = 2; }},
        {"IFD0 beyond the data", [](Bytes& b, const ExifLayout&) { b[10] = 0xF0, b[11] = 0xFF; }},
        {"entry count beyond the data, orientation cut off",
         [](Bytes& b, const ExifLayout& l) { b[14] = 0xFF, b[15] = 0xFF, b.resize(l.orientationValue - 8); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ExifLayout layout;
        Bytes exif = BuildExif({false, c.mutate ? 6 : -1, {}, -1, 2}, &layout);
        if (c.mutate) c.mutate(exif, layout);
        ExactBlock block(exif, exif.size());
        MetadataEntry entry = block.Entry();
        int32_t orientation = -1;
        EXPECT_EQ(EXIFGetOrientation(&entry, &orientation), 0);
        // The -1 set above must survive, since a refusing getter does not write its output.
        EXPECT_EQ(orientation, -1);
        EXPECT_EQ(EXIFSetOrientation(&entry, 1), 0);
        EXPECT_EQ(block.Contents(), exif);
    }
    // The entry must be an APP1 entry, and a value must fit 16 bits.
    Bytes exif = BuildExif({true, 6, {}, -1, 1});
    ExactBlock block(exif, exif.size());
    MetadataEntry entry = block.Entry();
    // The data stays valid, so only the kind can cause this refusal. It is set back before the
    // setter calls so that those are refused for their value alone.
    entry.Kind = 2;
    int32_t orientation = -1;
    EXPECT_EQ(EXIFGetOrientation(&entry, &orientation), 0);
    entry.Kind = 1;
    // Cut to 16 bits, 0x10000 would be stored as 0 and -1 as 0xFFFF, so the range has to be
    // checked before the value is narrowed.
    EXPECT_EQ(EXIFSetOrientation(&entry, 0x10000), 0);
    EXPECT_EQ(EXIFSetOrientation(&entry, -1), 0);
    EXPECT_EQ(block.Contents(), exif);
    EXPECT_EQ(EXIFGetOrientation(nullptr, &orientation), 0);
    EXPECT_EQ(EXIFGetOrientation(&entry, nullptr), 0);
    EXPECT_EQ(EXIFSetOrientation(nullptr, 1), 0);
    entry.Data = nullptr;
    EXPECT_EQ(EXIFGetOrientation(&entry, &orientation), 0);
}

TEST(ExifThumbnail, ReportsOffsetSizeOrientationAndByteOrder) {
    for (bool big : {false, true}) {
        for (int thumbOrientation : {-1, 1, 8}) {
            SCOPED_TRACE(testing::Message() << (big ? "MM" : "II") << " thumbnail orientation " << thumbOrientation);
            ExifLayout layout;
            const Bytes exif = BuildExif({big, 6, kThumb, thumbOrientation, 3}, &layout);
            ExactBlock block(exif, exif.size());
            ThumbInfo info;
            // The filler makes fields that were never written visible: without a thumbnail
            // orientation, HasOrientation has to be set to 0 explicitly.
            std::memset(&info, 0xAB, sizeof info);
            ASSERT_NE(EXIFThumbGet(block.data.get(), static_cast<uint32_t>(block.size), &info), 0);
            // Offset counts from the start of the block, signature included, so it can be added to
            // the data pointer directly.
            EXPECT_EQ(info.Offset, static_cast<int32_t>(layout.thumbnailOffset));
            EXPECT_EQ(info.Size, kThumb.size());
            EXPECT_EQ(Bytes(block.data.get() + info.Offset, block.data.get() + info.Offset + info.Size), kThumb);
            EXPECT_EQ(info.BigEndian != 0, big);
            if (thumbOrientation < 0) {
                EXPECT_EQ(info.HasOrientation, 0);
            } else {
                ASSERT_NE(info.HasOrientation, 0);
                // The pointer leads into the caller's buffer, not to a copy, and is valid only as
                // long as that buffer.
                EXPECT_EQ(info.OrientationPtr, block.data.get() + layout.thumbOrientationValue);
            }
        }
    }
}

TEST(ExifThumbnail, RefusesThumbnailsOutsideTheData) {
    ExifLayout layout;
    const Bytes good = BuildExif({true, 6, kThumb, 1, 1}, &layout);
    // Entry order in IFD1: compression, orientation, offset (0x0201), length (0x0202).
    const size_t offsetValue = layout.ifd1 + 2 + 2 * 12 + 8;
    // An IFD is a 2-byte count followed by 12-byte entries whose last four bytes hold the value.
    // The third entry's value is thus at ifd1 + 34, and the length's, one entry later, at ifd1 +
    // 46.
    const size_t lengthValue = offsetValue + 12;
    // Writes big-endian only, which matches the blocks it is used on: they are copies of good,
    // built in MM order.
    auto put32 = [](Bytes& b, size_t at, uint32_t v) {
        b[at] = uint8_t(v >> 24), b[at + 1] = uint8_t(v >> 16), b[at + 2] = uint8_t(v >> 8), b[at + 3] = uint8_t(v);
    };
    // Offsets stored in the file count from the byte order mark, 6 bytes into the block.
    const uint32_t tiffOffset = static_cast<uint32_t>(layout.thumbnailOffset - 6);
    struct Case {
        const char* name;
        uint32_t offset, length;
    };
    // In 32 bits 0xFFFFFFF0 + 0x20 is 0x10, and adding 0xFFFFFFFF gives tiffOffset - 1. Both sums
    // look as if they were inside the block, so a check on the wrapped sum would accept them.
    const Case cases[] = {
        {"one byte too long", tiffOffset, static_cast<uint32_t>(kThumb.size() + 1)},
        {"offset past the end", static_cast<uint32_t>(good.size()), 1},
        {"offset plus length wraps around 32 bits", 0xFFFFFFF0u, 0x20},
        {"length wraps around", tiffOffset, 0xFFFFFFFFu},
        {"empty thumbnail", tiffOffset, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes exif = good;
        put32(exif, offsetValue, c.offset);
        put32(exif, lengthValue, c.length);
        ExactBlock block(exif, exif.size());
        ThumbInfo info;
        EXPECT_EQ(EXIFThumbGet(block.data.get(), static_cast<uint32_t>(block.size), &info), 0);
    }
    // No IFD1 at all, and an IFD1 offset pointing past the data.
    const Bytes noThumb = BuildExif({false, 6, {}, -1, 1});
    ThumbInfo info;
    EXPECT_EQ(EXIFThumbGet(noThumb.data(), static_cast<uint32_t>(noThumb.size()), &info), 0);
    Bytes farIfd1 = good;
    // The link to IFD1 is the four bytes just before it. 0x7FFFFFF0 is still positive as a signed
    // 32-bit number, so a test for negative offsets alone would not refuse it.
    put32(farIfd1, layout.ifd1 - 4, 0x7FFFFFF0u);
    EXPECT_EQ(EXIFThumbGet(farIfd1.data(), static_cast<uint32_t>(farIfd1.size()), &info), 0);
    EXPECT_EQ(EXIFThumbGet(nullptr, 100, &info), 0);
    EXPECT_EQ(EXIFThumbGet(good.data(), static_cast<uint32_t>(good.size()), nullptr), 0);
}

// Every prefix of complete blocks: the services must never reach past the
// length they are given (AddressSanitizer watches the exact-size copies), and
// what they report must lie inside it.
TEST(ExifServices, StayInsideEveryTruncation) {
    for (bool big : {false, true}) {
        ExifLayout layout;
        const Bytes exif = BuildExif({big, 6, kThumb, 8, 2}, &layout);
        // The full length is included, so the last round is the one where both services succeed.
        for (size_t length = 0; length <= exif.size(); ++length) {
            SCOPED_TRACE(testing::Message() << (big ? "MM" : "II") << " length " << length);
            ExactBlock block(exif, length);
            MetadataEntry entry = block.Entry();
            int32_t orientation = 0;
            const bool hasOrientation = EXIFGetOrientation(&entry, &orientation) != 0;
            EXPECT_EQ(hasOrientation, length >= layout.orientationValue + 4);  // the whole 12-byte entry
            // The setter must accept exactly the lengths the getter accepts. Its write stays in
            // this round's copy, as each length starts again from exif.
            EXPECT_EQ(EXIFSetOrientation(&entry, 1) != 0, hasOrientation);
            ThumbInfo info;
            const bool hasThumb = EXIFThumbGet(block.data.get(), static_cast<uint32_t>(length), &info) != 0;
            // The thumbnail ends the block, so losing a single byte already makes it incomplete.
            EXPECT_EQ(hasThumb, length == exif.size());
            if (hasThumb) {
                EXPECT_LE(static_cast<size_t>(info.Offset) + info.Size, length);
                // The recipe stores a thumbnail orientation of 8, so the pointer is set here, and
                // its two bytes must fit as well.
                EXPECT_LE(info.OrientationPtr + 2, block.data.get() + length);
            }
        }
    }
}

}  // namespace
