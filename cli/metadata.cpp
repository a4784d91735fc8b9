// SPDX-License-Identifier: MIT
// Metadata carried through the tool with the codecs' own functions: libjpeg's
// marker saving and writing (EXIF and XMP in APP1, the ICC profile in APP2
// through jpeg_read_icc_profile / jpeg_write_icc_profile, IPTC in APP13,
// comments, the JFIF density), libpng's pHYs, iCCP, eXIf, iTXt and tEXt
// chunks; and the quality a JPEG file was written with, from its tables. JPEG files get their markers by a coefficient copy
// (no second lossy encoding); PNG files are re-encoded losslessly with the
// chunks and the chosen compression level.
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <jpeglib.h>
#include <png.h>

#include "commands.h"

namespace zelcli {
namespace {

const char kExifSignature[] = "Exif\0\0";  // 6 bytes
const char kXmpSignature[] = "http://ns.adobe.com/xap/1.0/";  // and its terminating zero: 29 bytes
const size_t kXmpSignatureBytes = sizeof kXmpSignature;
const char kXmpKeyword[] = "XML:com.adobe.xmp";
const char kCommentKeyword[] = "Comment";
const char kPhotoshopSignature[] = "Photoshop 3.0";  // and its terminating zero: 14 bytes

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

bool JpegWithMetadata(const std::vector<uint8_t>& jpeg, const Metadata& meta, std::vector<uint8_t>* out) {
    jpeg_decompress_struct src;
    jpeg_compress_struct dst;
    JpegError srcError, dstError;
    InstallJpegErrors(&srcError, reinterpret_cast<jpeg_common_struct*>(&src));
    InstallJpegErrors(&dstError, reinterpret_cast<jpeg_common_struct*>(&dst));
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    // An APP1 marker holds at most 65533 bytes: a larger EXIF block or XMP
    // packet cannot be written and is left out.
    const bool exif = !meta.exif.empty() && meta.exif.size() <= 65533;
    const bool xmp = !meta.xmp.empty() && meta.xmp.size() + kXmpSignatureBytes <= 65533;
    std::vector<uint8_t> xmpMarker;
    if (xmp) {
        xmpMarker.assign(kXmpSignature, kXmpSignature + kXmpSignatureBytes);
        xmpMarker.insert(xmpMarker.end(), meta.xmp.begin(), meta.xmp.end());
    }
    if (setjmp(srcError.jump) != 0 || setjmp(dstError.jump) != 0) {
        jpeg_destroy_compress(&dst);
        jpeg_destroy_decompress(&src);
        std::free(buffer);
        return false;
    }
    jpeg_create_decompress(&src);
    jpeg_create_compress(&dst);
    jpeg_mem_src(&src, jpeg.data(), static_cast<unsigned long>(jpeg.size()));
    jpeg_read_header(&src, TRUE);
    jvirt_barray_ptr* coefficients = jpeg_read_coefficients(&src);
    jpeg_copy_critical_parameters(&src, &dst);
    jpeg_mem_dest(&dst, &buffer, &size);
    // A JFIF header where the source had one (its density kept), or where
    // there is no EXIF block: camera files start with their APP1 marker.
    dst.write_JFIF_header = meta.density.unit != Density::Absent || !exif ? TRUE : FALSE;
    if (meta.density.unit != Density::Absent) {
        const Density& d = meta.density;
        // Per metre (from PNG) as per inch, rounded; JFIF's fields have 16 bits.
        const bool metre = d.unit == Density::PerMetre;
        auto field = [&](uint32_t v) {
            const uint64_t n = metre ? (uint64_t(v) * 254 + 5000) / 10000 : v;
            return static_cast<UINT16>(n > 65535 ? 65535 : n);
        };
        dst.density_unit = d.unit == Density::Aspect ? 0 : d.unit == Density::PerCentimetre ? 2 : 1;
        dst.X_density = field(d.x);
        dst.Y_density = field(d.y);
    }
    jpeg_write_coefficients(&dst, coefficients);
    if (exif) jpeg_write_marker(&dst, JPEG_APP0 + 1, meta.exif.data(), static_cast<unsigned int>(meta.exif.size()));
    if (xmp) jpeg_write_marker(&dst, JPEG_APP0 + 1, xmpMarker.data(), static_cast<unsigned int>(xmpMarker.size()));
    if (!meta.icc.empty())
        jpeg_write_icc_profile(&dst, meta.icc.data(), static_cast<unsigned int>(meta.icc.size()));
    if (!meta.iptc.empty() && meta.iptc.size() <= 65533)
        jpeg_write_marker(&dst, JPEG_APP0 + 13, meta.iptc.data(), static_cast<unsigned int>(meta.iptc.size()));
    for (const std::string& c : meta.comments)
        if (c.size() <= 65533)
            jpeg_write_marker(&dst, JPEG_COM, reinterpret_cast<const JOCTET*>(c.data()), static_cast<unsigned int>(c.size()));
    jpeg_finish_compress(&dst);
    jpeg_finish_decompress(&src);
    out->assign(buffer, buffer + size);
    jpeg_destroy_compress(&dst);
    jpeg_destroy_decompress(&src);
    std::free(buffer);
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

bool PngWithMetadata(const std::vector<uint8_t>& file, const Metadata& meta, int compression,
                     std::vector<uint8_t>* out) {
    out->clear();
    png_structp in = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, PngError, PngWarning);
    png_structp wr = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, PngError, PngWarning);
    png_infop inInfo = in != nullptr ? png_create_info_struct(in) : nullptr;
    png_infop wrInfo = wr != nullptr ? png_create_info_struct(wr) : nullptr;
    PngSource source{&file, 0};
    std::vector<uint8_t> exifTiff;
    if (meta.exif.size() > 6) exifTiff.assign(meta.exif.begin() + 6, meta.exif.end());
    std::string xmp(meta.xmp.begin(), meta.xmp.end());
    // Made before setjmp: nothing with a destructor may be jumped over.
    std::vector<png_text> texts;
    texts.reserve(meta.comments.size() + 1);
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
    // A profile libpng finds unfit for the image (an RGB profile on a grey
    // image) is left out with a warning rather than failing the write.
    png_set_benign_errors(wr, 1);
    png_set_IHDR(wr, wrInfo, width, height, depth, colourType, interlace, comp, filter);
    png_colorp palette = nullptr;
    int paletteCount = 0;
    if (png_get_PLTE(in, inInfo, &palette, &paletteCount) != 0) png_set_PLTE(wr, wrInfo, palette, paletteCount);
    png_bytep trans = nullptr;
    int transCount = 0;
    png_color_16p transColour = nullptr;
    if (png_get_tRNS(in, inInfo, &trans, &transCount, &transColour) != 0)
        png_set_tRNS(wr, wrInfo, trans, transCount, transColour);
    if (!meta.icc.empty())
        png_set_iCCP(wr, wrInfo, "ICC profile", PNG_COMPRESSION_TYPE_BASE, meta.icc.data(),
                     static_cast<png_uint_32>(meta.icc.size()));
    if (!exifTiff.empty()) png_set_eXIf_1(wr, wrInfo, static_cast<png_uint_32>(exifTiff.size()), exifTiff.data());
    png_text text;
    std::memset(&text, 0, sizeof text);
    if (!xmp.empty()) {
        text.compression = PNG_ITXT_COMPRESSION_NONE;
        text.key = const_cast<png_charp>(kXmpKeyword);
        text.text = &xmp[0];
        text.itxt_length = xmp.size();
        texts.push_back(text);
    }
    for (const std::string& c : meta.comments) {
        // Plain tEXt (Latin-1) for ASCII, iTXt (UTF-8) otherwise.
        bool ascii = true;
        for (unsigned char ch : c) ascii = ascii && ch < 0x80 && ch != 0;
        std::memset(&text, 0, sizeof text);
        text.compression = ascii ? PNG_TEXT_COMPRESSION_NONE : PNG_ITXT_COMPRESSION_NONE;
        text.key = const_cast<png_charp>(kCommentKeyword);
        text.text = const_cast<png_charp>(c.c_str());
        if (ascii) text.text_length = c.size();
        else text.itxt_length = c.size();
        texts.push_back(text);
    }
    if (!texts.empty()) png_set_text(wr, wrInfo, texts.data(), static_cast<int>(texts.size()));
    if (meta.density.unit != Density::Absent) {
        const Density& d = meta.density;
        // Per inch and per centimetre as PNG's per metre, rounded.
        auto perMetre = [&](uint32_t v) -> png_uint_32 {
            const uint64_t n = d.unit == Density::PerInch ? (uint64_t(v) * 10000 + 127) / 254
                               : d.unit == Density::PerCentimetre ? uint64_t(v) * 100
                                                                  : v;
            return static_cast<png_uint_32>(n > 0x7FFFFFFF ? 0x7FFFFFFF : n);
        };
        png_set_pHYs(wr, wrInfo, perMetre(d.x), perMetre(d.y),
                     d.unit == Density::Aspect ? PNG_RESOLUTION_UNKNOWN : PNG_RESOLUTION_METER);
    }
    if (compression >= 0) png_set_compression_level(wr, compression);
    png_set_rows(wr, wrInfo, png_get_rows(in, inInfo));
    png_write_png(wr, wrInfo, PNG_TRANSFORM_IDENTITY, nullptr);
    png_destroy_read_struct(&in, &inInfo, nullptr);
    png_destroy_write_struct(&wr, &wrInfo);
    return true;
}

}  // namespace zelcli
