// SPDX-License-Identifier: MIT
// Metadata carried through the tool with the codecs' own functions: libjpeg's
// marker saving and writing (EXIF and XMP in APP1, the ICC profile in APP2
// through jpeg_read_icc_profile / jpeg_write_icc_profile, IPTC in APP13,
// comments, the JFIF density), libpng's pHYs, iCCP, eXIf, iTXt and tEXt
// chunks; and the quality a JPEG file was written with, from its tables. JPEG files get their markers by a coefficient copy
// (no second lossy encoding); PNG files are re-encoded losslessly with the
// chunks and the chosen compression level.
#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <jpeglib.h>
#include <png.h>
#include <zlib.h>

#include "commands.h"

namespace zelcli {
namespace {

const char kExifSignature[] = "Exif\0\0";  // 6 bytes
const char kXmpSignature[] = "http://ns.adobe.com/xap/1.0/";  // and its terminating zero: 29 bytes
const size_t kXmpSignatureBytes = sizeof kXmpSignature;
const char kXmpKeyword[] = "XML:com.adobe.xmp";
const char kCommentKeyword[] = "Comment";
const char kPhotoshopSignature[] = "Photoshop 3.0";  // and its terminating zero: 14 bytes
const char kIccSignature[] = "ICC_PROFILE";         // and its terminating zero: 12 bytes

// The luminance quantisation table of the JPEG standard (its Annex K), in
// natural order: libjpeg scales it by the quality.
const uint16_t kStandardLuminance[64] = {
    16, 11, 10, 16, 24,  40,  51,  61,  12, 12, 14, 19, 26,  58,  60,  55,  14, 13, 16, 24,  40,  57,
    69, 56, 14, 17, 22,  29,  51,  87,  80, 62, 18, 22, 37,  56,  68,  109, 103, 77, 24, 35,  55,  64,
    81, 104, 113, 92, 49, 64,  78,  87,  103, 121, 120, 101, 72, 92, 95, 98,  112, 100, 103, 99};

struct JpegError {
    jpeg_error_mgr manager;
    jmp_buf jump;
};

void JpegErrorExit(j_common_ptr info) { longjmp(reinterpret_cast<JpegError*>(info->err)->jump, 1); }
void JpegQuiet(j_common_ptr) {}

void InstallJpegErrors(JpegError* error, jpeg_common_struct* info) {
    info->err = jpeg_std_error(&error->manager);
    error->manager.error_exit = JpegErrorExit;
    error->manager.output_message = JpegQuiet;
}

}  // namespace

int EstimateJpegQuality(const uint16_t* luminance) {
    if (luminance == nullptr) return 0;
    int best = 0;
    long bestError = -1;
    for (int quality = 1; quality <= 100; ++quality) {
        // libjpeg's jpeg_quality_scaling and jpeg_add_quant_table (baseline).
        const long scale = quality < 50 ? 5000 / quality : 200 - quality * 2;
        long error = 0;
        for (int i = 0; i < 64; ++i) {
            long v = (kStandardLuminance[i] * scale + 50) / 100;
            v = v < 1 ? 1 : v > 255 ? 255 : v;
            error += std::labs(v - static_cast<long>(luminance[i]));
        }
        if (bestError < 0 || error <= bestError) best = quality, bestError = error;  // ties: the higher quality
    }
    return best;
}

bool ReadJpegMetadata(const std::vector<uint8_t>& file, Metadata* meta, ImageHeader* header) {
    jpeg_decompress_struct info;
    JpegError error;
    InstallJpegErrors(&error, reinterpret_cast<jpeg_common_struct*>(&info));
    JOCTET* icc = nullptr;
    unsigned int iccLength = 0;
    if (setjmp(error.jump) != 0) {
        jpeg_destroy_decompress(&info);
        std::free(icc);
        return false;  // unreadable markers carry nothing
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, file.data(), static_cast<unsigned long>(file.size()));
    jpeg_save_markers(&info, JPEG_APP0 + 1, 0xFFFF);
    jpeg_save_markers(&info, JPEG_APP0 + 2, 0xFFFF);
    jpeg_save_markers(&info, JPEG_APP0 + 13, 0xFFFF);
    jpeg_save_markers(&info, JPEG_COM, 0xFFFF);
    jpeg_read_header(&info, TRUE);
    if (header != nullptr) {
        header->width = static_cast<int32_t>(info.image_width);
        header->height = static_cast<int32_t>(info.image_height);
        header->components = info.num_components;
        header->bits = info.data_precision;
    }
    if (info.saw_JFIF_marker) {
        const Density::Unit units[] = {Density::Aspect, Density::PerInch, Density::PerCentimetre};
        meta->density.unit = info.density_unit <= 2 ? units[info.density_unit] : Density::Aspect;
        meta->density.x = info.X_density;
        meta->density.y = info.Y_density;
    }
    if (info.quant_tbl_ptrs[0] != nullptr) meta->quality = EstimateJpegQuality(info.quant_tbl_ptrs[0]->quantval);
    for (jpeg_saved_marker_ptr m = info.marker_list; m != nullptr; m = m->next) {
        if (m->marker == JPEG_COM) meta->comments.emplace_back(m->data, m->data + m->data_length);
        if (m->marker == JPEG_APP0 + 13 && m->data_length >= sizeof kPhotoshopSignature &&
            std::memcmp(m->data, kPhotoshopSignature, sizeof kPhotoshopSignature) == 0 && meta->iptc.empty())
            meta->iptc.assign(m->data, m->data + m->data_length);
        if (m->marker != JPEG_APP0 + 1) continue;
        if (m->data_length >= 6 && std::memcmp(m->data, kExifSignature, 6) == 0 && meta->exif.empty())
            meta->exif.assign(m->data, m->data + m->data_length);
        else if (m->data_length > kXmpSignatureBytes && std::memcmp(m->data, kXmpSignature, kXmpSignatureBytes) == 0 &&
                 meta->xmp.empty())
            meta->xmp.assign(m->data + kXmpSignatureBytes, m->data + m->data_length);
    }
    if (jpeg_read_icc_profile(&info, &icc, &iccLength) && icc != nullptr) meta->icc.assign(icc, icc + iccLength);
    std::free(icc);
    icc = nullptr;
    jpeg_destroy_decompress(&info);
    return true;
}

namespace {

// A marker's bytes: 0xFF, its code, its length (the data's plus 2, big-endian), the data.
void PutMarker(std::vector<uint8_t>* out, int code, const uint8_t* data, size_t size) {
    out->push_back(0xFF);
    out->push_back(static_cast<uint8_t>(code));
    out->push_back(static_cast<uint8_t>((size + 2) >> 8));
    out->push_back(static_cast<uint8_t>((size + 2) & 0xFF));
    out->insert(out->end(), data, data + size);
}

}  // namespace

// The markers go in right after the start of the image, in the order JFIF,
// EXIF, XMP, ICC, IPTC, comments; the encoder's own JFIF marker is replaced
// when the source carried a density or an EXIF block (a camera file starts
// with its APP1 marker). Nothing of the entropy-coded data is touched.
bool JpegWithMetadata(const std::vector<uint8_t>& jpeg, const Metadata& meta, std::vector<uint8_t>* out) {
    if (jpeg.size() < 4 || jpeg[0] != 0xFF || jpeg[1] != 0xD8) return false;
    // An APP marker holds at most 65533 bytes of data: a larger EXIF block
    // or XMP packet cannot be written and is left out.
    const bool exif = !meta.exif.empty() && meta.exif.size() <= 65533;
    const bool density = meta.density.unit != Density::Absent;
    size_t rest = 2;
    if (density || exif) {
        while (rest + 4 <= jpeg.size() && jpeg[rest] == 0xFF && jpeg[rest + 1] == JPEG_APP0)
            rest += 2 + (size_t(jpeg[rest + 2]) << 8 | jpeg[rest + 3]);
        if (rest > jpeg.size()) return false;
    }
    out->assign(jpeg.begin(), jpeg.begin() + 2);
    if (density) {
        const Density& d = meta.density;
        // Per metre (from PNG) as per inch, rounded; JFIF's fields have 16 bits.
        const bool metre = d.unit == Density::PerMetre;
        auto field = [&](uint32_t v) {
            const uint64_t n = metre ? (uint64_t(v) * 254 + 5000) / 10000 : v;
            return static_cast<uint16_t>(n > 65535 ? 65535 : n);
        };
        const uint16_t x = field(d.x), y = field(d.y);
        const uint8_t unit = d.unit == Density::Aspect ? 0 : d.unit == Density::PerCentimetre ? 2 : 1;
        const uint8_t jfif[14] = {'J', 'F', 'I', 'F', 0, 1, 1, unit, uint8_t(x >> 8), uint8_t(x), uint8_t(y >> 8),
                                  uint8_t(y), 0, 0};
        PutMarker(out, JPEG_APP0, jfif, sizeof jfif);
    }
    if (exif) PutMarker(out, JPEG_APP0 + 1, meta.exif.data(), meta.exif.size());
    if (!meta.xmp.empty() && meta.xmp.size() + kXmpSignatureBytes <= 65533) {
        std::vector<uint8_t> xmp(kXmpSignature, kXmpSignature + kXmpSignatureBytes);
        xmp.insert(xmp.end(), meta.xmp.begin(), meta.xmp.end());
        PutMarker(out, JPEG_APP0 + 1, xmp.data(), xmp.size());
    }
    // The ICC profile in numbered APP2 pieces ("ICC_PROFILE\0", piece, count).
    const size_t piece = 65533 - 14;
    const size_t pieces = (meta.icc.size() + piece - 1) / piece;
    for (size_t i = 0; i < pieces && pieces <= 255; ++i) {
        std::vector<uint8_t> data(kIccSignature, kIccSignature + 12);
        data.push_back(static_cast<uint8_t>(i + 1));
        data.push_back(static_cast<uint8_t>(pieces));
        const size_t from = i * piece, to = std::min(meta.icc.size(), from + piece);
        data.insert(data.end(), meta.icc.begin() + static_cast<long>(from), meta.icc.begin() + static_cast<long>(to));
        PutMarker(out, JPEG_APP0 + 2, data.data(), data.size());
    }
    if (!meta.iptc.empty() && meta.iptc.size() <= 65533) PutMarker(out, JPEG_APP0 + 13, meta.iptc.data(), meta.iptc.size());
    for (const std::string& c : meta.comments)
        if (c.size() <= 65533) PutMarker(out, JPEG_COM, reinterpret_cast<const uint8_t*>(c.data()), c.size());
    out->insert(out->end(), jpeg.begin() + static_cast<long>(rest), jpeg.end());
    return true;
}

namespace {

struct PngSource {
    const std::vector<uint8_t>* bytes;
    size_t at;
};

void PngRead(png_structp png, png_bytep data, png_size_t length) {
    auto* s = static_cast<PngSource*>(png_get_io_ptr(png));
    if (length > s->bytes->size() - s->at) png_error(png, "truncated");
    std::memcpy(data, s->bytes->data() + s->at, length);
    s->at += length;
}

void PngWrite(png_structp png, png_bytep data, png_size_t length) {
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    try {
        out->insert(out->end(), data, data + length);
    } catch (...) {
        png_error(png, "out of memory");
    }
}

void PngFlush(png_structp) {}
void PngWarning(png_structp, png_const_charp) {}
void PngError(png_structp png, png_const_charp) { png_longjmp(png, 1); }

}  // namespace

bool ReadPngMetadata(const std::vector<uint8_t>& file, Metadata* meta, ImageHeader* header) {
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, PngError, PngWarning);
    if (png == nullptr) return false;
    png_infop info = png_create_info_struct(png);
    PngSource source{&file, 0};
    if (info == nullptr || setjmp(png_jmpbuf(png)) != 0) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    png_set_read_fn(png, &source, PngRead);
    png_read_info(png, info);
    if (header != nullptr) {
        header->width = static_cast<int32_t>(png_get_image_width(png, info));
        header->height = static_cast<int32_t>(png_get_image_height(png, info));
        header->components = png_get_channels(png, info);
        header->bits = png_get_bit_depth(png, info);
    }
    png_charp name = nullptr;
    int compression = 0;
    png_bytep profile = nullptr;
    png_uint_32 profileLength = 0;
    if (png_get_iCCP(png, info, &name, &compression, &profile, &profileLength) != 0 && profile != nullptr)
        meta->icc.assign(profile, profile + profileLength);
    png_uint_32 exifLength = 0;
    png_bytep exif = nullptr;
    if (png_get_eXIf_1(png, info, &exifLength, &exif) != 0 && exif != nullptr) {
        meta->exif.assign(kExifSignature, kExifSignature + 6);
        meta->exif.insert(meta->exif.end(), exif, exif + exifLength);
    }
    png_textp texts = nullptr;
    int count = 0;
    if (png_get_text(png, info, &texts, &count) > 0)
        for (int i = 0; i < count; ++i) {
            if (texts[i].text == nullptr) continue;
            const size_t n = texts[i].compression >= 1 ? texts[i].itxt_length : texts[i].text_length;
            if (std::strcmp(texts[i].key, kXmpKeyword) == 0) meta->xmp.assign(texts[i].text, texts[i].text + n);
            if (std::strcmp(texts[i].key, kCommentKeyword) == 0) meta->comments.emplace_back(texts[i].text, n);
        }
    png_uint_32 xRes = 0, yRes = 0;
    int unit = 0;
    if (png_get_pHYs(png, info, &xRes, &yRes, &unit) != 0) {
        meta->density.unit = unit == PNG_RESOLUTION_METER ? Density::PerMetre : Density::Aspect;
        meta->density.x = xRes;
        meta->density.y = yRes;
    }
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}

namespace {

void PutChunk(std::vector<uint8_t>* out, const char* type, const uint8_t* data, size_t size) {
    const uint32_t n = static_cast<uint32_t>(size);
    const uint8_t length[4] = {uint8_t(n >> 24), uint8_t(n >> 16), uint8_t(n >> 8), uint8_t(n)};
    out->insert(out->end(), length, length + 4);
    const size_t at = out->size();
    out->insert(out->end(), type, type + 4);
    out->insert(out->end(), data, data + size);
    const uLong crc = crc32(0L, out->data() + at, static_cast<uInt>(size + 4));
    const uint8_t sum[4] = {uint8_t(crc >> 24), uint8_t(crc >> 16), uint8_t(crc >> 8), uint8_t(crc)};
    out->insert(out->end(), sum, sum + 4);
}

void PutText(std::vector<uint8_t>* out, const char* keyword, const std::string& text) {
    // tEXt (Latin-1) for plain ASCII, otherwise iTXt (UTF-8, uncompressed,
    // no language).
    bool ascii = true;
    for (unsigned char c : text) ascii = ascii && c < 0x80 && c != 0;
    std::vector<uint8_t> data(keyword, keyword + std::strlen(keyword) + 1);
    if (!ascii) data.insert(data.end(), {0, 0, 0, 0});
    data.insert(data.end(), text.begin(), text.end());
    PutChunk(out, ascii ? "tEXt" : "iTXt", data.data(), data.size());
}

uint32_t Big32(const uint8_t* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }

}  // namespace

// The chunks go in right after the header (before any palette or image
// data, where PNG wants them); chunks of the encoder's that they replace
// (sRGB and iCCP beside a profile, pHYs, eXIf) are left out. The image data
// are not touched.
bool PngWithMetadata(const std::vector<uint8_t>& png, const Metadata& meta, std::vector<uint8_t>* out) {
    const size_t header = 8 + 8 + 13 + 4;
    if (png.size() < header || std::memcmp(png.data() + 12, "IHDR", 4) != 0 || Big32(png.data() + 8) != 13)
        return false;
    const uint8_t colourType = png[8 + 8 + 9];
    // A profile of the other colour model (an RGB profile on a grey image)
    // would make readers ignore it with a warning: it is left out.
    const bool greyImage = colourType == 0 || colourType == 4;
    const bool profile = meta.icc.size() >= 20 && std::memcmp(meta.icc.data() + 16, greyImage ? "GRAY" : "RGB ", 4) == 0;
    const bool density = meta.density.unit != Density::Absent;
    out->assign(png.begin(), png.begin() + static_cast<long>(header));
    if (profile) {
        uLongf size = compressBound(static_cast<uLong>(meta.icc.size()));
        std::vector<uint8_t> data(12 + 1 + size);
        std::memcpy(data.data(), "ICC profile", 12);
        data[12] = 0;  // deflate
        if (compress2(data.data() + 13, &size, meta.icc.data(), static_cast<uLong>(meta.icc.size()), 9) != Z_OK)
            return false;
        PutChunk(out, "iCCP", data.data(), 13 + size);
    }
    if (density) {
        const Density& d = meta.density;
        // Per inch and per centimetre as PNG's per metre, rounded.
        auto perMetre = [&](uint32_t v) -> uint32_t {
            const uint64_t n = d.unit == Density::PerInch ? (uint64_t(v) * 10000 + 127) / 254
                               : d.unit == Density::PerCentimetre ? uint64_t(v) * 100
                                                                  : v;
            return static_cast<uint32_t>(n > 0x7FFFFFFF ? 0x7FFFFFFF : n);
        };
        const uint32_t x = perMetre(d.x), y = perMetre(d.y);
        const uint8_t data[9] = {uint8_t(x >> 24), uint8_t(x >> 16), uint8_t(x >> 8), uint8_t(x),
                                 uint8_t(y >> 24), uint8_t(y >> 16), uint8_t(y >> 8), uint8_t(y),
                                 uint8_t(d.unit == Density::Aspect ? 0 : 1)};
        PutChunk(out, "pHYs", data, sizeof data);
    }
    if (meta.exif.size() > 6) PutChunk(out, "eXIf", meta.exif.data() + 6, meta.exif.size() - 6);
    if (!meta.xmp.empty()) {
        // XMP as iTXt always (UTF-8), keyword XML:com.adobe.xmp.
        std::vector<uint8_t> data(kXmpKeyword, kXmpKeyword + sizeof kXmpKeyword);
        data.insert(data.end(), {0, 0, 0, 0});
        data.insert(data.end(), meta.xmp.begin(), meta.xmp.end());
        PutChunk(out, "iTXt", data.data(), data.size());
    }
    for (const std::string& c : meta.comments) PutText(out, kCommentKeyword, c);
    for (size_t at = header; at + 12 <= png.size();) {
        const size_t size = 12 + size_t(Big32(png.data() + at));
        if (size > png.size() - at) return false;
        const char* type = reinterpret_cast<const char*>(png.data() + at + 4);
        const bool replaced = (profile && (std::memcmp(type, "sRGB", 4) == 0 || std::memcmp(type, "iCCP", 4) == 0)) ||
                              (density && std::memcmp(type, "pHYs", 4) == 0) ||
                              (meta.exif.size() > 6 && std::memcmp(type, "eXIf", 4) == 0);
        if (!replaced) out->insert(out->end(), png.begin() + static_cast<long>(at), png.begin() + static_cast<long>(at + size));
        at += size;
    }
    return true;
}

bool PngWithCompression(const std::vector<uint8_t>& file, int compression, std::vector<uint8_t>* out) {
    out->clear();
    png_structp in = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, PngError, PngWarning);
    png_structp wr = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, PngError, PngWarning);
    png_infop inInfo = in != nullptr ? png_create_info_struct(in) : nullptr;
    png_infop wrInfo = wr != nullptr ? png_create_info_struct(wr) : nullptr;
    PngSource source{&file, 0};
    if (in == nullptr || wr == nullptr || inInfo == nullptr || wrInfo == nullptr) {
        png_destroy_read_struct(&in, &inInfo, nullptr);
        png_destroy_write_struct(&wr, &wrInfo);
        return false;
    }
    if (setjmp(png_jmpbuf(in)) != 0 || setjmp(png_jmpbuf(wr)) != 0) {
        png_destroy_read_struct(&in, &inInfo, nullptr);
        png_destroy_write_struct(&wr, &wrInfo);
        return false;
    }
    png_set_read_fn(in, &source, PngRead);
    png_read_png(in, inInfo, PNG_TRANSFORM_IDENTITY, nullptr);
    png_uint_32 width = 0, height = 0;
    int depth = 0, colourType = 0, interlace = 0, comp = 0, filter = 0;
    png_get_IHDR(in, inInfo, &width, &height, &depth, &colourType, &interlace, &comp, &filter);
    png_set_write_fn(wr, out, PngWrite, PngFlush);
    png_set_IHDR(wr, wrInfo, width, height, depth, colourType, interlace, comp, filter);
    png_colorp palette = nullptr;
    int paletteCount = 0;
    if (png_get_PLTE(in, inInfo, &palette, &paletteCount) != 0) png_set_PLTE(wr, wrInfo, palette, paletteCount);
    png_bytep trans = nullptr;
    int transCount = 0;
    png_color_16p transColour = nullptr;
    if (png_get_tRNS(in, inInfo, &trans, &transCount, &transColour) != 0)
        png_set_tRNS(wr, wrInfo, trans, transCount, transColour);
    png_set_compression_level(wr, compression);
    png_set_rows(wr, wrInfo, png_get_rows(in, inInfo));
    png_write_png(wr, wrInfo, PNG_TRANSFORM_IDENTITY, nullptr);
    png_destroy_read_struct(&in, &inInfo, nullptr);
    png_destroy_write_struct(&wr, &wrInfo);
    return true;
}

}  // namespace zelcli
