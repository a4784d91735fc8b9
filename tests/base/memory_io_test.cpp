// SPDX-License-Identifier: MIT
// Loading from and saving to memory buffers: the same bytes and bitmaps as
// the file calls, the same refusals and limits, and clean failures.
#include <cstring>

#include "base_test_util.h"

using basetest::TempPath;
using zeltest::Bitmap;

namespace {

struct Format {
    int32_t format;
    int32_t quality;
    const char* name;
};
const Format kFormats[] = {
    {ZELBASE_FORMAT_PNG, 0, "png"},
    {ZELBASE_FORMAT_JPEG, 80, "jpeg"},
    {ZELBASE_FORMAT_BMP, 0, "bmp"},
    {ZELBASE_FORMAT_GIF, 0, "gif"},
    {ZELBASE_FORMAT_TIFF, 0, "tiff"},
    {ZELBASE_FORMAT_WEBP, 0, "webp lossless"},
    {ZELBASE_FORMAT_WEBP, 75, "webp lossy"},
};

bool InThisBuild(int32_t format) {
    return basetest::kExtraFormats ||
           (format != ZELBASE_FORMAT_GIF && format != ZELBASE_FORMAT_TIFF && format != ZELBASE_FORMAT_WEBP);
}

// The saved block as a vector; the block is freed with zelMemoryFree.
std::vector<uint8_t> SaveToMemory(const BitmapRecord* b, int32_t format, int32_t quality, uint16_t* code) {
    void* bytes = reinterpret_cast<void*>(1);
    size_t size = 1;
    *code = zelSaveBitmapToMemory(b, format, quality, &bytes, &size);
    if (*code != 0) {
        EXPECT_EQ(bytes, nullptr);
        EXPECT_EQ(size, 0u);
        return {};
    }
    std::vector<uint8_t> out(static_cast<const uint8_t*>(bytes), static_cast<const uint8_t*>(bytes) + size);
    zelMemoryFree(bytes);
    return out;
}

Bitmap LoadFromMemory(const std::vector<uint8_t>& bytes, LoadParameters* params, LoadInfo* info, uint16_t* code) {
    BitmapRecord* b = reinterpret_cast<BitmapRecord*>(1);
    *code = zelLoadBitmapFromMemory(bytes.data(), bytes.size(), &b, params, info);
    if (*code != 0) {
        EXPECT_EQ(b, nullptr);
        return Bitmap();
    }
    return Bitmap(b);
}

TEST(MemoryIo, SameBytesAndBitmapsAsTheFileCalls) {
    for (const Format& f : kFormats)
        for (uint16_t type : {PX_BINARY, PX_GREY, PX_INDEXED, PX_BGR, PX_RGBA}) {
            if (!InThisBuild(f.format)) continue;
            SCOPED_TRACE(std::string(f.name) + " " + zeltest::PixelTypeName(type));
            Bitmap b = zeltest::RandomBitmap(type, 11, 5, 3 + type, 4, true);
            TempPath path("memory_io");
            ASSERT_EQ(zelSaveBitmap(path.c_str(), b.get(), f.format, f.quality), 0);
            uint16_t code;
            const std::vector<uint8_t> bytes = SaveToMemory(b.get(), f.format, f.quality, &code);
            ASSERT_EQ(code, 0);
            EXPECT_EQ(bytes, basetest::ReadFile(path.str()));

            LoadParameters p;
            std::memset(&p, 0, sizeof p);
            p.Origin = ZEL_ORIGIN_BOTTOM_UP;
            p.RowAlignment = 4;
            LoadInfo fileInfo, memoryInfo;
            BitmapRecord* fromFile = nullptr;
            ASSERT_EQ(zelLoadBitmap(path.c_str(), &fromFile, &p, &fileInfo), 0);
            Bitmap file(fromFile);
            Bitmap memory = LoadFromMemory(bytes, &p, &memoryInfo, &code);
            ASSERT_EQ(code, 0);
            EXPECT_EQ(zeltest::RawBytes(file.get()), zeltest::RawBytes(memory.get()));
            EXPECT_EQ(zeltest::ColorMapBytes(file.get()), zeltest::ColorMapBytes(memory.get()));
            EXPECT_EQ(std::memcmp(&fileInfo, &memoryInfo, sizeof fileInfo), 0);
            EXPECT_EQ(memoryInfo.FileFormat, f.format);
            EXPECT_EQ(memoryInfo.Frames, 1);
        }
}

TEST(MemoryIo, RefusalsGiveTheFileCallsCodes) {
    Bitmap b = zeltest::RandomBitmap(PX_RGB, 6, 4, 9);
    uint16_t code;
    const std::vector<uint8_t> png = SaveToMemory(b.get(), ZELBASE_FORMAT_PNG, 0, &code);
    ASSERT_EQ(code, 0);
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        uint16_t expected;
    };
    const Case cases[] = {
        {"empty", {}, ZELBASE_ERR_FILE_FORMAT},
        {"text", {'h', 'e', 'l', 'l', 'o'}, ZELBASE_ERR_FILE_FORMAT},
        {"signature only", std::vector<uint8_t>(png.begin(), png.begin() + 8), ZELBASE_ERR_FILE_DATA},
        {"cut in its data", std::vector<uint8_t>(png.begin(), png.end() - 20), ZELBASE_ERR_FILE_DATA},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LoadInfo info;
        std::memset(&info, 0x5A, sizeof info);
        EXPECT_FALSE(LoadFromMemory(c.bytes, nullptr, &info, &code));
        EXPECT_EQ(code, c.expected);
        EXPECT_EQ(info.Width, 0) << "the information record is zeroed on failure";
    }

    BitmapRecord* out = nullptr;
    EXPECT_EQ(zelLoadBitmapFromMemory(nullptr, 4, &out, nullptr, nullptr), ZELBASE_ERR_PARAMETER);
    EXPECT_EQ(zelLoadBitmapFromMemory(png.data(), png.size(), nullptr, nullptr, nullptr), ZELBASE_ERR_PARAMETER);
    EXPECT_EQ(zelLoadBitmapFromMemory(nullptr, 0, &out, nullptr, nullptr), ZELBASE_ERR_FILE_FORMAT);
    LoadParameters p;
    std::memset(&p, 0, sizeof p);
    p.PixelType = 3;  // not a pixel type
    EXPECT_EQ(zelLoadBitmapFromMemory(png.data(), png.size(), &out, &p, nullptr), ZELBASE_ERR_CONVERSION);
    EXPECT_EQ(out, nullptr);

    void* bytes = nullptr;
    size_t size = 0;
    EXPECT_EQ(zelSaveBitmapToMemory(b.get(), 99, 0, &bytes, &size), ZELBASE_ERR_PARAMETER);
    EXPECT_EQ(zelSaveBitmapToMemory(b.get(), ZELBASE_FORMAT_JPEG, 0, &bytes, &size), ZELBASE_ERR_PARAMETER);
    EXPECT_EQ(zelSaveBitmapToMemory(nullptr, ZELBASE_FORMAT_PNG, 0, &bytes, &size), ZELBASE_ERR_PARAMETER);
    EXPECT_EQ(zelSaveBitmapToMemory(b.get(), ZELBASE_FORMAT_PNG, 0, nullptr, &size), ZELBASE_ERR_PARAMETER);
    EXPECT_EQ(zelSaveBitmapToMemory(b.get(), ZELBASE_FORMAT_PNG, 0, &bytes, nullptr), ZELBASE_ERR_PARAMETER);
    Bitmap empty(zelAllockBitmap(PX_RGB, 0, 3, 1, nullptr));
    EXPECT_EQ(zelSaveBitmapToMemory(empty.get(), ZELBASE_FORMAT_PNG, 0, &bytes, &size), ZELBASE_ERR_PARAMETER);
    EXPECT_EQ(bytes, nullptr);
}

// The memory path is held to the decoders' bound as the file path is: a PNG
// header claiming 1,000,000 x 1,000,000 RGBA pixels is refused before any
// allocation.
TEST(MemoryIo, HugeHeadersAreRefusedAsMemory) {
    Bitmap b = zeltest::RandomBitmap(PX_RGBA, 2, 2, 1);
    uint16_t code;
    std::vector<uint8_t> png = SaveToMemory(b.get(), ZELBASE_FORMAT_PNG, 0, &code);
    ASSERT_EQ(code, 0);
    EXPECT_FALSE(LoadFromMemory(zeltest::PngDeclaring(png, 1000000, 1000000), nullptr, nullptr, &code));
    EXPECT_EQ(code, ZELBASE_ERR_MEMORY);
}

TEST(MemoryIo, EveryFailedAllocationGivesCodeFiveAndLeaksNothing) {
    for (const Format& f : kFormats) {
        if (!InThisBuild(f.format)) continue;
        SCOPED_TRACE(f.name);
        Bitmap b = zeltest::RandomBitmap(PX_INDEXED, 9, 7, 6);
        std::vector<uint8_t> saved;
        basetest::WalkAllocationFailures([&] {
            uint16_t code;
            saved = SaveToMemory(b.get(), f.format, f.quality, &code);
            if (code != 0) { EXPECT_EQ(code, ZELBASE_ERR_MEMORY); }
            return code == 0;
        });
        ASSERT_FALSE(saved.empty());
        basetest::WalkAllocationFailures([&] {
            uint16_t code;
            Bitmap l = LoadFromMemory(saved, nullptr, nullptr, &code);
            if (code != 0) { EXPECT_EQ(code, ZELBASE_ERR_MEMORY); }
            return code == 0;
        });
    }
}

}  // namespace
