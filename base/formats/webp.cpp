// SPDX-License-Identifier: MIT
// WebP reading and writing through libwebp.
//
// Reading: PX_RGBA when the file has alpha, else PX_RGB. An animation gives
// its first frame as libwebp's animation decoder composes it on the canvas,
// as PX_RGBA, with the number of frames in LoadInfo::Frames.
//
// Writing: quality 0 is lossless, 1 .. 100 lossy at that quality; PX_RGBA
// output for bitmaps with alpha (and PX_INDEXED ones with a transparent
// index), RGB for the others, 16-bit samples scaled to 8 bits. WebP holds at
// most 16383 x 16383 pixels.
#include <cstring>

#include "formats/codec.h"

#if ZELBASE_WITH_EXTRA_FORMATS
#include <webp/decode.h>
#include <webp/demux.h>
#include <webp/encode.h>
#endif

namespace zelbase {
namespace {

bool SniffWebp(const uint8_t* bytes, size_t size) {
    return size >= 12 && std::memcmp(bytes, "RIFF", 4) == 0 && std::memcmp(bytes + 8, "WEBP", 4) == 0;
}

#if ZELBASE_WITH_EXTRA_FORMATS

// Copies top-down RGBA or RGB rows of `channels` bytes into the bitmap's rows.
void CopyRows(const uint8_t* from, size_t stride, WorkBitmap* b) {
    const size_t rowBytes = static_cast<size_t>(b->Width) * b->BytesPerPixel;
    for (int32_t y = 0; y < b->Height; ++y)
        std::memcpy(b->Data + static_cast<size_t>(StoredRow(*b, y)) * b->BytesPerLine, from + static_cast<size_t>(y) * stride,
                    rowBytes);
}

uint16_t DecodeAnimation(const uint8_t* bytes, size_t size, const LoadTarget& target, WorkBitmap* out,
                         LoadInfo* info) {
    WebPData data{bytes, size};
    WebPAnimDecoderOptions options;
    if (!WebPAnimDecoderOptionsInit(&options)) return ZELBASE_ERR_MEMORY;
    options.color_mode = MODE_RGBA;
    options.use_threads = 0;
    // The canvas is checked before the decoder allocates it.
    WebPDemuxer* demux = WebPDemux(&data);
    if (demux == nullptr) return ZELBASE_ERR_FILE_DATA;
    const uint32_t width = WebPDemuxGetI(demux, WEBP_FF_CANVAS_WIDTH), height = WebPDemuxGetI(demux, WEBP_FF_CANVAS_HEIGHT);
    WebPDemuxDelete(demux);
    if (width == 0 || height == 0) return ZELBASE_ERR_FILE_DATA;
    if (!WithinMemoryBound(uint64_t{width} * height * 8)) return ZELBASE_ERR_MEMORY;
    WebPAnimDecoder* decoder = WebPAnimDecoderNew(&data, &options);
    if (decoder == nullptr) return ZELBASE_ERR_FILE_DATA;
    WebPAnimInfo anim;
    uint8_t* frame = nullptr;
    int timestamp = 0;
    uint16_t code = 0;
    if (!WebPAnimDecoderGetInfo(decoder, &anim) || anim.frame_count == 0 ||
        !WebPAnimDecoderGetNext(decoder, &frame, &timestamp))
        code = ZELBASE_ERR_FILE_DATA;
    if (code == 0) code = AllocateDecoded(target, PX_RGBA, 8, anim.canvas_width, anim.canvas_height, out);
    if (code == 0) {
        CopyRows(frame, size_t{anim.canvas_width} * 4, out);
        info->Width = static_cast<int32_t>(anim.canvas_width);
        info->Height = static_cast<int32_t>(anim.canvas_height);
        info->Components = 4;
        info->BitsPerComponent = 8;
        info->Frames = static_cast<int32_t>(anim.frame_count);
    }
    WebPAnimDecoderDelete(decoder);
    return code;
}

uint16_t DecodeWebp(const uint8_t* bytes, size_t size, const LoadTarget& target, WorkBitmap* out, LoadInfo* info) {
    WebPBitstreamFeatures features;
    const VP8StatusCode status = WebPGetFeatures(bytes, size, &features);
    if (status == VP8_STATUS_OUT_OF_MEMORY) return ZELBASE_ERR_MEMORY;
    if (status != VP8_STATUS_OK || features.width <= 0 || features.height <= 0) return ZELBASE_ERR_FILE_DATA;
    if (features.has_animation) return DecodeAnimation(bytes, size, target, out, info);
    const bool alpha = features.has_alpha != 0;
    WorkBitmap b;
    std::memset(&b, 0, sizeof b);
    const uint16_t code = AllocateDecoded(target, alpha ? PX_RGBA : PX_RGB, 8, static_cast<uint32_t>(features.width),
                                          static_cast<uint32_t>(features.height), &b);
    if (code != 0) return code;
    // Decoded straight into the rows; a bottom-up bitmap starts at its last
    // stored row and steps backwards.
    const bool bottomUp = (b.Origin & ZEL_ORIGIN_BOTTOM_UP) != 0;
    uint8_t* first = b.Data + (bottomUp ? static_cast<size_t>(b.Height - 1) * b.BytesPerLine : 0);
    const int stride = bottomUp ? -b.BytesPerLine : b.BytesPerLine;
    WebPDecoderConfig config;
    if (!WebPInitDecoderConfig(&config)) {
        zofFree(&b);
        return ZELBASE_ERR_MEMORY;
    }
    config.output.colorspace = alpha ? MODE_RGBA : MODE_RGB;
    config.output.is_external_memory = 1;
    config.output.u.RGBA.rgba = first;
    config.output.u.RGBA.stride = stride;
    config.output.u.RGBA.size = static_cast<size_t>(b.Height) * b.BytesPerLine;
    const VP8StatusCode decoded = WebPDecode(bytes, size, &config);
    WebPFreeDecBuffer(&config.output);
    if (decoded != VP8_STATUS_OK) {
        zofFree(&b);
        return decoded == VP8_STATUS_OUT_OF_MEMORY ? ZELBASE_ERR_MEMORY : ZELBASE_ERR_FILE_DATA;
    }
    *out = b;
    info->Width = features.width;
    info->Height = features.height;
    info->Components = alpha ? 4 : 3;
    info->BitsPerComponent = 8;
    return 0;
}

int WriteToSink(const uint8_t* data, size_t size, const WebPPicture* picture) {
    return static_cast<ByteSink*>(picture->custom_ptr)->Write(data, size) ? 1 : 0;
}

// Encodes top-down RGB or RGBA rows. The colour of fully transparent pixels
// is kept as it is (libwebp would otherwise change it to compress better).
uint16_t EncodePixels(const uint8_t* pixels, int width, int height, int stride, bool alpha, int quality,
                      ByteSink* sink) {
    WebPConfig config;
    WebPPicture picture;
    if (!WebPConfigInit(&config) || !WebPPictureInit(&picture)) return ZELBASE_ERR_MEMORY;
    config.lossless = quality == 0;
    config.quality = quality == 0 ? 75.0f : static_cast<float>(quality);
    config.exact = 1;
    picture.use_argb = config.lossless;
    picture.width = width;
    picture.height = height;
    picture.writer = WriteToSink;
    picture.custom_ptr = sink;
    const int imported = alpha ? WebPPictureImportRGBA(&picture, pixels, stride) : WebPPictureImportRGB(&picture, pixels, stride);
    const int encoded = imported && WebPEncode(&config, &picture);
    const WebPEncodingError error = picture.error_code;
    WebPPictureFree(&picture);
    if (encoded) return 0;
    return !imported || error == VP8_ENC_ERROR_OUT_OF_MEMORY || sink->failed() ? ZELBASE_ERR_MEMORY
                                                                              : ZELBASE_ERR_FILE_WRITE;
}

uint16_t EncodeWebp(const WorkBitmap& b, int quality, ByteSink* sink) {
    if (b.Width > WEBP_MAX_DIMENSION || b.Height > WEBP_MAX_DIMENSION || quality < 0 || quality > 100)
        return ZELBASE_ERR_PARAMETER;
    Channels c;
    const bool alpha = (ChannelsOf(b.PixelType, &c) && c.a >= 0) ||
                       (b.PixelType == PX_INDEXED && b.TransparentColorIndex >= 0);
    const int channels = alpha ? 4 : 3;
    const size_t stride = static_cast<size_t>(b.Width) * channels;
    auto* pixels = static_cast<uint8_t*>(zelMemoryAlloc(stride * static_cast<size_t>(b.Height)));
    auto* rgba = static_cast<uint8_t*>(zelMemoryAlloc(static_cast<size_t>(b.Width) * 4));
    uint16_t code = 0;
    if (pixels == nullptr || rgba == nullptr) code = ZELBASE_ERR_MEMORY;
    for (int32_t y = 0; code == 0 && y < b.Height; ++y) {
        ReadRowRgba(b, StoredRow(b, y), rgba);
        uint8_t* to = pixels + static_cast<size_t>(y) * stride;
        for (int32_t x = 0; x < b.Width; ++x)
            std::memcpy(to + static_cast<size_t>(x) * channels, rgba + 4 * static_cast<size_t>(x), static_cast<size_t>(channels));
    }
    zelMemoryFree(rgba);
    if (code == 0) code = EncodePixels(pixels, b.Width, b.Height, static_cast<int>(stride), alpha, quality, sink);
    zelMemoryFree(pixels);
    return code;
}

}  // namespace

const Codec kWebpCodec = {ZELBASE_FORMAT_WEBP, SniffWebp, DecodeWebp, EncodeWebp};

#else

}  // namespace

const Codec kWebpCodec = {ZELBASE_FORMAT_WEBP, SniffWebp, DecodeUnavailable, EncodeUnavailable};

#endif

}  // namespace zelbase
