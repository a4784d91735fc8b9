// SPDX-License-Identifier: MIT
// JPEG reading and writing through libjpeg with an error manager that returns
// through longjmp and prints nothing. Every warning of the decoder (corrupt or
// truncated data, which libjpeg would otherwise patch over with grey) is
// treated as damage. libjpeg's internal memory comes from its own allocator.
#include <cstdio>
// jpeglib.h needs size_t and FILE declared first.
#include <jerror.h>
#include <jpeglib.h>

#include <csetjmp>
#include <cstring>

#include "formats/codec.h"
#include "common/decoder_limits.h"

namespace zelbase {
namespace {

struct ErrorManager {
    jpeg_error_mgr pub;
    jmp_buf jump;
    bool outOfMemory;
};

void ErrorExit(j_common_ptr cinfo) {
    auto* err = reinterpret_cast<ErrorManager*>(cinfo->err);
    if (err->pub.msg_code == JERR_OUT_OF_MEMORY) err->outOfMemory = true;
    std::longjmp(err->jump, 1);
}

void EmitMessage(j_common_ptr cinfo, int level) {
    if (level < 0) ErrorExit(cinfo);  // a warning: the data are damaged
}

void OutputMessage(j_common_ptr) {}

// Refuses sources of more scans than kMaxJpegScans (a progressive file of
// many scans of "end of band" runs is valid, small and slow).
// Refused like a file beyond the memory bound: code 5.
void ScanLimitMonitor(j_common_ptr cinfo) {
    if (reinterpret_cast<j_decompress_ptr>(cinfo)->input_scan_number > zel::platform::kMaxJpegScans) {
        reinterpret_cast<ErrorManager*>(cinfo->err)->outOfMemory = true;
        ErrorExit(cinfo);
    }
}

// Coefficient memory of a multi-scan (progressive) source, which libjpeg
// buffers whole: 128 bytes per 8x8 block of each component, padded to whole
// MCUs.
uint64_t BufferedCoefficientBytes(const jpeg_decompress_struct& cinfo) {
    if (!jpeg_has_multiple_scans(const_cast<j_decompress_ptr>(&cinfo))) return 0;
    uint64_t total = 0;
    for (int c = 0; c < cinfo.num_components; ++c) {
        const jpeg_component_info& comp = cinfo.comp_info[c];
        const uint64_t h = static_cast<uint64_t>(comp.h_samp_factor), v = static_cast<uint64_t>(comp.v_samp_factor);
        total += (comp.width_in_blocks + h - 1) / h * h * ((comp.height_in_blocks + v - 1) / v * v) * sizeof(JBLOCK);
    }
    return total;
}

void InitErrors(ErrorManager* err) {
    jpeg_std_error(&err->pub);
    err->pub.error_exit = ErrorExit;
    err->pub.emit_message = EmitMessage;
    err->pub.output_message = OutputMessage;
    err->outOfMemory = false;
}

struct JpegLoad {
    jpeg_decompress_struct cinfo;
    ErrorManager err;
    WorkBitmap bitmap;
    uint8_t* scratch;
    bool tooLarge;
};

}  // namespace

// CMYK and YCCK files are converted to RGB as R = C' * K' / 255 with C' and K'
// the ink values as stored by Adobe applications (inverted: 255 = no ink; the
// Adobe marker says so); files without that marker store plain ink amounts and
// are inverted first.
uint16_t DecodeJpeg(const uint8_t* bytes, size_t size, const LoadTarget& target, WorkBitmap* out, LoadInfo* info) {
    // Heap-free state in one object so that nothing changes between setjmp and
    // longjmp in a local variable.
    static_assert(sizeof(JpegLoad) < 4096, "");
    JpegLoad s;
    jpeg_progress_mgr progress;
    progress.progress_monitor = ScanLimitMonitor;
    std::memset(&s.bitmap, 0, sizeof s.bitmap);
    s.scratch = nullptr;
    s.tooLarge = false;
    s.cinfo.err = &s.err.pub;
    InitErrors(&s.err);
    if (setjmp(s.err.jump)) {
        jpeg_destroy_decompress(&s.cinfo);
        zelMemoryFree(s.scratch);
        zofFree(&s.bitmap);
        return (s.err.outOfMemory || s.tooLarge) ? ZELBASE_ERR_MEMORY : ZELBASE_ERR_FILE_DATA;
    }
    jpeg_create_decompress(&s.cinfo);
    // libjpeg's memory manager has no backing store: asked for more than the
    // bound it fails (code 5) instead of allocating.
    s.cinfo.mem->max_memory_to_use = zel::platform::LibjpegMemoryLimit();
    s.cinfo.progress = &progress;
    jpeg_mem_src(&s.cinfo, bytes, static_cast<unsigned long>(size));
    if (jpeg_read_header(&s.cinfo, TRUE) != JPEG_HEADER_OK) ERREXIT(&s.cinfo, JERR_NO_IMAGE);
    const bool cmyk = s.cinfo.jpeg_color_space == JCS_CMYK || s.cinfo.jpeg_color_space == JCS_YCCK;
    const bool grey = s.cinfo.jpeg_color_space == JCS_GRAYSCALE;
    s.cinfo.out_color_space = grey ? JCS_GRAYSCALE : cmyk ? JCS_CMYK : JCS_RGB;
    const uint16_t type = grey ? PX_GREY : PX_RGB;
    // The declared frame against the memory bound before anything is
    // allocated: the bitmap, and the coefficients a progressive file keeps
    // while it is decoded.
    if (!WithinLoadLimit(target, type, 8, s.cinfo.image_width, s.cinfo.image_height) ||
        !WithinMemoryBound(BufferedCoefficientBytes(s.cinfo) +
                           uint64_t(s.cinfo.image_width) * s.cinfo.image_height * (grey ? 1 : 3))) {
        s.tooLarge = true;
        ERREXIT(&s.cinfo, JERR_OUT_OF_MEMORY);
    }
    jpeg_start_decompress(&s.cinfo);
    const int expected = grey ? 1 : cmyk ? 4 : 3;
    if (s.cinfo.output_components != expected) ERREXIT(&s.cinfo, JERR_BAD_IN_COLORSPACE);
    if (AllocateDecoded(target, type, 8, s.cinfo.output_width, s.cinfo.output_height, &s.bitmap) != 0) {
        s.err.outOfMemory = true;
        ERREXIT(&s.cinfo, JERR_OUT_OF_MEMORY);
    }
    WorkBitmap& b = s.bitmap;
    if (cmyk) {
        s.scratch = static_cast<uint8_t*>(zelMemoryAlloc(static_cast<size_t>(b.Width) * 4 + 1));
        if (s.scratch == nullptr) {
            s.err.outOfMemory = true;
            ERREXIT(&s.cinfo, JERR_OUT_OF_MEMORY);
        }
    }
    const bool inverted = s.cinfo.saw_Adobe_marker != 0;
    while (s.cinfo.output_scanline < s.cinfo.output_height) {
        const int32_t y = static_cast<int32_t>(s.cinfo.output_scanline);
        uint8_t* row = b.Data + static_cast<size_t>(StoredRow(b, y)) * b.BytesPerLine;
        JSAMPROW target_row = cmyk ? s.scratch : row;
        if (jpeg_read_scanlines(&s.cinfo, &target_row, 1) != 1) ERREXIT(&s.cinfo, JERR_INPUT_EOF);
        if (cmyk) {
            for (int32_t x = 0; x < b.Width; ++x) {
                const uint8_t* p = s.scratch + 4 * static_cast<size_t>(x);
                unsigned c = p[0], m = p[1], yy = p[2], k = p[3];
                if (!inverted) {
                    c = 255 - c;
                    m = 255 - m;
                    yy = 255 - yy;
                    k = 255 - k;
                }
                row[3 * x] = static_cast<uint8_t>(c * k / 255);
                row[3 * x + 1] = static_cast<uint8_t>(m * k / 255);
                row[3 * x + 2] = static_cast<uint8_t>(yy * k / 255);
            }
        }
    }
    jpeg_finish_decompress(&s.cinfo);
    info->Width = static_cast<int32_t>(s.cinfo.image_width);
    info->Height = static_cast<int32_t>(s.cinfo.image_height);
    info->Components = s.cinfo.num_components;
    info->BitsPerComponent = s.cinfo.data_precision;
    jpeg_destroy_decompress(&s.cinfo);
    zelMemoryFree(s.scratch);
    *out = s.bitmap;
    return 0;
}

namespace {

struct JpegSave {
    jpeg_compress_struct cinfo;
    ErrorManager err;
    uint8_t* rgba;
    uint8_t* row;
};

// libjpeg's output goes through a buffer of this destination into the sink.
struct SinkDestination {
    jpeg_destination_mgr pub;
    ByteSink* sink;
    JOCTET buffer[16384];
};

void InitDestination(j_compress_ptr cinfo) {
    auto* d = reinterpret_cast<SinkDestination*>(cinfo->dest);
    d->pub.next_output_byte = d->buffer;
    d->pub.free_in_buffer = sizeof d->buffer;
}

boolean EmptyBuffer(j_compress_ptr cinfo) {
    auto* d = reinterpret_cast<SinkDestination*>(cinfo->dest);
    if (!d->sink->Write(d->buffer, sizeof d->buffer)) {
        reinterpret_cast<ErrorManager*>(cinfo->err)->outOfMemory = true;
        ERREXIT(cinfo, JERR_OUT_OF_MEMORY);
    }
    InitDestination(cinfo);
    return TRUE;
}

void TermDestination(j_compress_ptr cinfo) {
    auto* d = reinterpret_cast<SinkDestination*>(cinfo->dest);
    if (!d->sink->Write(d->buffer, sizeof d->buffer - d->pub.free_in_buffer)) {
        reinterpret_cast<ErrorManager*>(cinfo->err)->outOfMemory = true;
        ERREXIT(cinfo, JERR_OUT_OF_MEMORY);
    }
}

}  // namespace

namespace {

// The colour space in which libjpeg takes a bitmap's stored rows as they are:
// 8-bit grey of the full 256 levels, and the 8-bit colour orders that
// libjpeg-turbo's extended colour spaces name (their conversion to YCbCr is
// the RGB one with other byte offsets, so the file is the same). False for
// the rest, which goes through RGBA rows.
bool StoredRowsColourSpace(const WorkBitmap& b, J_COLOR_SPACE* space) {
    if (b.BitsPerComponent != 8) return false;
    if (b.PixelType == PX_GREY) {
        *space = JCS_GRAYSCALE;
        return b.ColorCount < 2 || b.ColorCount > 255;  // fewer levels are scaled to 0 .. 255
    }
#ifdef JCS_EXTENSIONS
    Channels c;
    if (!ChannelsOf(b.PixelType, &c)) return false;
    struct Order {
        int bytes, r, g, b;
        J_COLOR_SPACE space;
    };
    static const Order kOrders[] = {{3, 0, 1, 2, JCS_RGB},      {3, 2, 1, 0, JCS_EXT_BGR},  {4, 0, 1, 2, JCS_EXT_RGBX},
                                    {4, 2, 1, 0, JCS_EXT_BGRX}, {4, 1, 2, 3, JCS_EXT_XRGB}, {4, 3, 2, 1, JCS_EXT_XBGR}};
    for (const Order& o : kOrders)
        if (o.bytes == b.BytesPerPixel && o.r == c.r && o.g == c.g && o.b == c.b) {
            *space = o.space;
            return true;
        }
#endif
    return false;
}

}  // namespace

uint16_t EncodeJpeg(const WorkBitmap& b, int quality, ByteSink* sink) {
    if (b.Width > 65500 || b.Height > 65500) return ZELBASE_ERR_PARAMETER;
    JpegSave s;
    SinkDestination destination;
    destination.pub.init_destination = InitDestination;
    destination.pub.empty_output_buffer = EmptyBuffer;
    destination.pub.term_destination = TermDestination;
    destination.sink = sink;
    s.rgba = nullptr;
    s.row = nullptr;
    s.cinfo.err = &s.err.pub;
    InitErrors(&s.err);
    if (setjmp(s.err.jump)) {
        jpeg_destroy_compress(&s.cinfo);
        zelMemoryFree(s.rgba);
        zelMemoryFree(s.row);
        return s.err.outOfMemory ? ZELBASE_ERR_MEMORY : ZELBASE_ERR_FILE_WRITE;
    }
    jpeg_create_compress(&s.cinfo);
    const bool grey = b.PixelType == PX_GREY || b.PixelType == PX_BINARY;
    J_COLOR_SPACE stored = JCS_UNKNOWN;
    const bool direct = StoredRowsColourSpace(b, &stored);
    if (!direct) {
        s.rgba = static_cast<uint8_t*>(zelMemoryAlloc(static_cast<size_t>(b.Width) * 4));
        s.row = static_cast<uint8_t*>(zelMemoryAlloc(static_cast<size_t>(b.Width) * 3));
        if (s.rgba == nullptr || s.row == nullptr) {
            s.err.outOfMemory = true;
            ERREXIT(&s.cinfo, JERR_OUT_OF_MEMORY);
        }
    }
    s.cinfo.dest = &destination.pub;
    s.cinfo.image_width = static_cast<JDIMENSION>(b.Width);
    s.cinfo.image_height = static_cast<JDIMENSION>(b.Height);
    s.cinfo.input_components = direct ? (grey ? 1 : b.BytesPerPixel) : (grey ? 1 : 3);
    s.cinfo.in_color_space = direct ? stored : grey ? JCS_GRAYSCALE : JCS_RGB;
    jpeg_set_defaults(&s.cinfo);
    jpeg_set_quality(&s.cinfo, quality, TRUE);
    jpeg_start_compress(&s.cinfo, TRUE);
    for (int32_t y = 0; direct && y < b.Height; ++y) {
        JSAMPROW row = b.Data + static_cast<size_t>(StoredRow(b, y)) * b.BytesPerLine;
        jpeg_write_scanlines(&s.cinfo, &row, 1);
    }
    for (int32_t y = 0; !direct && y < b.Height; ++y) {
        ReadRowRgba(b, StoredRow(b, y), s.rgba);
        for (int32_t x = 0; x < b.Width; ++x) {
            const uint8_t* p = s.rgba + 4 * static_cast<size_t>(x);
            if (grey) {
                s.row[x] = Luminance(p[0], p[1], p[2]);
            } else {
                s.row[3 * x] = p[0];
                s.row[3 * x + 1] = p[1];
                s.row[3 * x + 2] = p[2];
            }
        }
        JSAMPROW row = s.row;
        jpeg_write_scanlines(&s.cinfo, &row, 1);
    }
    jpeg_finish_compress(&s.cinfo);
    jpeg_destroy_compress(&s.cinfo);
    zelMemoryFree(s.rgba);
    zelMemoryFree(s.row);
    return 0;
}

namespace {

bool SniffJpeg(const uint8_t* bytes, size_t size) {
    return size >= 3 && bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF;
}

}  // namespace

const Codec kJpegCodec = {ZELBASE_FORMAT_JPEG, SniffJpeg, DecodeJpeg, EncodeJpeg};

}  // namespace zelbase
