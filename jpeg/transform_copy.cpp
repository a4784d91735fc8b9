// SPDX-License-Identifier: MIT
// LosslessTransformCopy: reads a JPEG file's DCT coefficients, applies the
// EXIF orientation and thumbnail steps, rearranges the coefficients with
// libjpeg's transformation support and writes them, with every saved marker
// and optimised Huffman tables, as a single-scan sequential JPEG file.
#include <algorithm>
#include <csetjmp>
#include <cstdint>
#include <cstring>

#include "core/heap.h"
#include "jpeg/jpeg_codec.h"
#include "jpeg/transform.h"
#include "platform/files.h"
#include "common/decoder_limits.h"
#include "zelbase.h"

#include <jerror.h>

namespace zel {
namespace jpeg {

static_assert(static_cast<int>(TransformKind::None) == JXFORM_NONE, "");
static_assert(static_cast<int>(TransformKind::FlipHorizontal) == JXFORM_FLIP_H, "");
static_assert(static_cast<int>(TransformKind::FlipVertical) == JXFORM_FLIP_V, "");
static_assert(static_cast<int>(TransformKind::Transpose) == JXFORM_TRANSPOSE, "");
static_assert(static_cast<int>(TransformKind::Transverse) == JXFORM_TRANSVERSE, "");
static_assert(static_cast<int>(TransformKind::Rotate90) == JXFORM_ROT_90, "");
static_assert(static_cast<int>(TransformKind::Rotate180) == JXFORM_ROT_180, "");
static_assert(static_cast<int>(TransformKind::Rotate270) == JXFORM_ROT_270, "");

namespace {

// libjpeg's standard error manager with the jump buffer of the current
// recovery point right after it, so that error_exit finds it from the codec
// object's err pointer. The decompressor and the compressor share one.
struct ErrorManager {
    jpeg_error_mgr standard;
    std::jmp_buf recovery;
};

// Replaces the standard error_exit: no message, no exit, just back to the
// recovery point armed last.
void JumpToRecoveryPoint(j_common_ptr codec) {
    ErrorManager* manager = reinterpret_cast<ErrorManager*>(codec->err);
    std::longjmp(manager->recovery, 1);
}

// Replaces the standard emit_message. A warning (level below 0) means corrupt
// or missing data that libjpeg would patch over with grey: a transformed copy
// of it would replace the source with a damaged picture and report success,
// so a warning fails the copy like an error, and the source stays as it was.
// Trace messages (level 0 and above) are dropped. Nothing is ever printed:
// the library does not write to the process's standard error.
void EmitMessage(j_common_ptr codec, int level) {
    if (level < 0) JumpToRecoveryPoint(codec);
}

void OutputNothing(j_common_ptr) {}

void ScanLimitMonitor(j_common_ptr codec) {
    if (!codec->is_decompressor) return;
    if (reinterpret_cast<j_decompress_ptr>(codec)->input_scan_number > platform::kMaxJpegScans) ERREXIT(codec, JERR_BAD_PROGRESSION);
}

uint64_t RoundUp(uint64_t value, uint64_t step) { return step == 0 ? value : (value + step - 1) / step * step; }

// The coefficient memory the header declares: the source's coefficient arrays
// (128 bytes per 8x8 block, each component padded to whole MCUs, as
// jpeg_read_coefficients allocates them) and, when the transform needs them,
// the destination arrays of the same blocks, padded on both axes to the
// largest sampling factor so that transposing kinds are covered too.
uint64_t DeclaredCoefficientBytes(j_decompress_ptr source, bool workspace) {
    const uint64_t block = sizeof(JBLOCK);
    const uint64_t largest = static_cast<uint64_t>(std::max(source->max_h_samp_factor, source->max_v_samp_factor));
    uint64_t total = 0;
    for (int c = 0; c < source->num_components; ++c) {
        const jpeg_component_info& comp = source->comp_info[c];
        total += RoundUp(comp.width_in_blocks, static_cast<uint64_t>(comp.h_samp_factor)) *
                 RoundUp(comp.height_in_blocks, static_cast<uint64_t>(comp.v_samp_factor)) * block;
        if (workspace) total += RoundUp(comp.width_in_blocks, largest) * RoundUp(comp.height_in_blocks, largest) * block;
    }
    return total;
}

// Everything one copy owns. It lives in the caller of RunCopy, outside the
// function that calls setjmp, so that what RunCopy changes in it keeps its
// value when an error jumps back. All of it is plain data.
struct CopyState {
    ErrorManager errors;
    jpeg_decompress_struct source;
    jpeg_compress_struct destination;
    jpeg_transform_info options;
    FILE* input;
    FILE* output;
    const ZELWCHAR* sourceName;
    const ZELWCHAR* destinationName;
    jvirt_barray_ptr* sourceCoefficients;
    jvirt_barray_ptr* destinationCoefficients;
    TransformRequest request;
    CopyDetail* detail;
    FILE** handOver;  // where a complete unnamed file goes, or null: it is named here
    jpeg_progress_mgr progress;
    bool unnamed;  // output is a file without a name until it is complete
};

// The first APP1 marker in the decompressor's list of saved markers.
jpeg_saved_marker_ptr FirstApp1(j_decompress_ptr source) {
    for (jpeg_saved_marker_ptr m = source->marker_list; m != nullptr; m = m->next) {
        if (m->marker == JPEG_APP0 + 1) return m;
    }
    return nullptr;
}

// Orientation step of an orient-by-EXIF request: the kind from the first APP1
// marker's EXIF orientation, which is then reset to 1 in the saved copy.
TransformKind OrientationStep(j_decompress_ptr source) {
    jpeg_saved_marker_ptr app1 = FirstApp1(source);
    if (app1 == nullptr) return TransformKind::None;
    MetadataEntry entry;
    entry.Kind = 1;
    entry.Length = app1->data_length;
    entry.Data = app1->data;
    entry.Next = nullptr;
    int32_t orientation = 0;
    if (EXIFGetOrientation(&entry, &orientation) == 0) return TransformKind::None;
    const TransformKind kind = KindForExifOrientation(orientation);
    EXIFSetOrientation(&entry, 1);  // for every orientation found, 1 and invalid values included
    return kind;
}

// The scratch file of the thumbnail: a name from the temporary-name service,
// created exclusively here, or, when the service has already created it (as
// mkstemp and GetTempFileNameW do), opened only if it is that fresh empty file
// of ours. A name that is neither is left alone.
FILE* OpenScratchFile(ZELWCHAR* name, size_t capacity) {
    std::memset(name, 0, capacity * sizeof(ZELWCHAR));
    zofGetTemporaryFilenameW(name, static_cast<int32_t>(capacity));  // its result is not examined
    name[capacity - 1] = 0;
    if (name[0] == 0) return nullptr;
    platform::CreateOutcome outcome;
    FILE* file = platform::CreateFileExclusive(name, true, &outcome);
    if (file == nullptr && outcome == platform::CreateOutcome::Exists) file = platform::OpenReservedFile(name);
    return file;
}

// Thumbnail step: the EXIF thumbnail gets the same transform as the image,
// through a scratch file and a nested LosslessTransformFile. Nothing in it
// fails the main transform; the thumbnail bytes are replaced only by a
// complete transformed thumbnail that is not larger than the old one.
void ThumbnailStep(j_decompress_ptr source, TransformKind kind, int nesting) {
    if (nesting >= kMaxThumbnailNesting) return;
    jpeg_saved_marker_ptr app1 = FirstApp1(source);
    if (app1 == nullptr) return;
    ThumbInfo info;
    std::memset(&info, 0, sizeof info);
    if (EXIFThumbGet(app1->data, app1->data_length, &info) == 0) return;
    // The record comes from outside this library: everything written through
    // it is checked against the marker's data once more.
    const uint64_t length = app1->data_length;
    if (info.Offset < 0 || info.Size == 0 || static_cast<uint64_t>(info.Offset) + info.Size > length) return;
    uint8_t* const thumbnail = app1->data + info.Offset;

    ZELWCHAR scratch[512];
    FILE* file = OpenScratchFile(scratch, 512);
    if (file == nullptr) return;
    const bool written = std::fwrite(thumbnail, 1, info.Size, file) == info.Size;
    if (platform::CloseWrittenFile(file, false) && written) {
        TransformRequest nested;
        nested.kind = kind;
        nested.privateFiles = true;
        nested.nesting = nesting + 1;
        if (LosslessTransformFile(scratch, nested)) {
            FILE* in = platform::OpenFileForReading(scratch);
            if (in != nullptr) {
                long size = -1;
                if (std::fseek(in, 0, SEEK_END) == 0) size = std::ftell(in);
                if (size > 0 && static_cast<uint64_t>(size) <= info.Size && std::fseek(in, 0, SEEK_SET) == 0) {
                    // Read completely before anything is replaced, so that a
                    // short read cannot leave half a thumbnail behind.
                    const size_t count = static_cast<size_t>(size);
                    HeapBuffer<uint8_t> bytes(count);
                    if (bytes && std::fread(bytes.get(), 1, count, in) == count) {
                        std::memcpy(thumbnail, bytes.get(), count);
                        const uintptr_t at = reinterpret_cast<uintptr_t>(info.OrientationPtr);
                        const uintptr_t begin = reinterpret_cast<uintptr_t>(app1->data);
                        if (info.HasOrientation != 0 && info.OrientationPtr != nullptr && at >= begin &&
                            at - begin + 2 <= length) {
                            info.OrientationPtr[0] = info.BigEndian != 0 ? 0 : 1;
                            info.OrientationPtr[1] = info.BigEndian != 0 ? 1 : 0;
                        }
                    }
                }
                std::fclose(in);
            }
        }
    }
    platform::RemoveFileName(scratch);
}

// The copy itself, with the four recovery points. Every value that must
// survive a jump back lives in *s.
int RunCopy(CopyState* s) {
    // Recovery point 1: the decompressor.
    s->source.err = jpeg_std_error(&s->errors.standard);
    s->errors.standard.error_exit = JumpToRecoveryPoint;
    s->errors.standard.emit_message = EmitMessage;
    s->errors.standard.output_message = OutputNothing;
    if (setjmp(s->errors.recovery)) {
        jpeg_destroy_decompress(&s->source);
        return 0;
    }
    jpeg_create_decompress(&s->source);
    // libjpeg's memory manager has no backing store: asked for more than
    // this, it fails instead of allocating (the memory bound).
    s->source.mem->max_memory_to_use = platform::LibjpegMemoryLimit();
    s->progress.progress_monitor = ScanLimitMonitor;
    s->source.progress = &s->progress;

    // Recovery point 2: the compressor, on the same error manager.
    s->destination.err = &s->errors.standard;
    if (setjmp(s->errors.recovery)) {
        jpeg_destroy_compress(&s->destination);
        jpeg_destroy_decompress(&s->source);
        return 0;
    }
    jpeg_create_compress(&s->destination);
    s->destination.mem->max_memory_to_use = platform::LibjpegMemoryLimit();

    s->options.transform = s->request.orientByExif ? JXFORM_NONE : static_cast<JXFORM_CODE>(s->request.kind);
    s->options.perfect = FALSE;
    s->options.trim = TRUE;
    s->options.force_grayscale = FALSE;
    s->options.crop = FALSE;

    s->input = platform::OpenFileForReading(s->sourceName);
    if (s->input == nullptr) {
        jpeg_destroy_compress(&s->destination);
        jpeg_destroy_decompress(&s->source);
        return 0;
    }
    // The file that is read, so that the caller can tell whether the name
    // still reaches it when the copy is put in place.
    if (s->detail != nullptr) s->detail->sourceKnown = platform::IdentityOfOpenFile(s->input, &s->detail->source);

    // Recovery point 3: reading the source, the EXIF steps included.
    if (setjmp(s->errors.recovery)) {
        jpeg_destroy_compress(&s->destination);
        jpeg_destroy_decompress(&s->source);
        std::fclose(s->input);
        return 0;
    }
    jpeg_stdio_src(&s->source, s->input);
    jcopy_markers_setup(&s->source, JCOPYOPT_ALL);
    jpeg_read_header(&s->source, TRUE);
    if (s->request.orientByExif) {
        s->options.transform = static_cast<JXFORM_CODE>(OrientationStep(&s->source));
    }
    if (s->options.transform != JXFORM_NONE) {
        ThumbnailStep(&s->source, static_cast<TransformKind>(s->options.transform), s->request.nesting);
    }
    // With crop and perfect off the request cannot be refused; should it be,
    // that is a failure like any other of this stage.
    if (!jtransform_request_workspace(&s->source, &s->options)) {
        jpeg_destroy_compress(&s->destination);
        jpeg_destroy_decompress(&s->source);
        std::fclose(s->input);
        return 0;
    }
    // The declared frame against the memory bound, before any coefficient is
    // allocated: a file of a few hundred bytes may declare 64000 x 64000
    // pixels. Over the bound the copy fails as running out of memory.
    if (DeclaredCoefficientBytes(&s->source, s->options.workspace_coef_arrays != nullptr) >
        platform::DecoderMemoryBound())
        ERREXIT(&s->source, JERR_OUT_OF_MEMORY);
    s->sourceCoefficients = jpeg_read_coefficients(&s->source);
    jpeg_copy_critical_parameters(&s->source, &s->destination);
    s->destinationCoefficients =
        jtransform_adjust_parameters(&s->source, &s->destination, s->sourceCoefficients, &s->options);
    s->destination.optimize_coding = TRUE;

    // The destination is written without a name where the system allows and
    // named only once complete (a process killed meanwhile leaves nothing
    // beside the source); otherwise it is created under its name at once.
    platform::CreateOutcome outcome = platform::CreateOutcome::Failed;
    s->output = platform::CreateUnnamedFile(s->destinationName, s->request.privateFiles);
    s->unnamed = s->output != nullptr;
    if (!s->unnamed) s->output = platform::CreateFileExclusive(s->destinationName, s->request.privateFiles, &outcome);
    if (s->output == nullptr) {
        if (s->detail != nullptr) s->detail->destinationExisted = outcome == platform::CreateOutcome::Exists;
        jpeg_destroy_compress(&s->destination);
        jpeg_destroy_decompress(&s->source);
        std::fclose(s->input);
        return 0;
    }
    if (s->detail != nullptr && !s->unnamed) s->detail->destinationCreated = true;

    // Recovery point 4: writing the destination. The decompressor is released
    // without jpeg_finish_decompress here: finishing reads on in the source
    // and could raise an error inside the recovery itself; releasing it gives
    // up the same resources.
    if (setjmp(s->errors.recovery)) {
        jpeg_destroy_compress(&s->destination);
        jpeg_destroy_decompress(&s->source);
        if (s->output != nullptr) std::fclose(s->output);
        std::fclose(s->input);
        return 0;
    }
    jpeg_stdio_dest(&s->destination, s->output);
    jpeg_write_coefficients(&s->destination, s->destinationCoefficients);
    jcopy_markers_execute(&s->source, &s->destination, JCOPYOPT_ALL);
    jtransform_execute_transformation(&s->source, &s->destination, s->sourceCoefficients, &s->options);
    jpeg_finish_compress(&s->destination);
    jpeg_destroy_compress(&s->destination);
    jpeg_finish_decompress(&s->source);
    jpeg_destroy_decompress(&s->source);
    std::fclose(s->input);
    // Closing is writing: the data must have reached the disk before the
    // caller may put this file in place of the source.
    FILE* output = s->output;
    s->output = nullptr;
    if (!s->unnamed) return platform::CloseWrittenFile(output, true) ? 1 : 0;
    if (s->handOver != nullptr) {
        *s->handOver = output;
        return 1;
    }
    const bool named = platform::CloseWrittenFileAs(output, s->destinationName, &outcome);
    if (s->detail != nullptr) {
        s->detail->destinationCreated = named;
        s->detail->destinationExisted = outcome == platform::CreateOutcome::Exists;
    }
    return named ? 1 : 0;
}

}  // namespace

int LosslessTransformCopy(const ZELWCHAR* source, const ZELWCHAR* destination, const TransformRequest& request,
                          CopyDetail* detail, FILE** unnamed) {
    if (detail != nullptr) *detail = CopyDetail();
    if (unnamed != nullptr) *unnamed = nullptr;
    // Zeroed, so that releasing a codec object that was never created is a
    // no-op (libjpeg's destroy functions do nothing while mem is null).
    CopyState state{};
    state.sourceName = source;
    state.destinationName = destination;
    state.request = request;
    state.detail = detail;
    state.handOver = unnamed;
    return RunCopy(&state);
}

}  // namespace jpeg
}  // namespace zel
