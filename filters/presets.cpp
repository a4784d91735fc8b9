// SPDX-License-Identifier: MIT
// The eight preset filters: thin calls of the preset routine.
#include "convolution.h"
#include "core/frame.h"
#include "zel.h"

namespace {

// Each exported function fixes one zel::Preset value and passes src and dst unchanged to
// RunPreset, which wraps PresetAlgorithm in a callback for RunOperationFrame and returns that
// call's 16-bit result, so the entry points differ only in the enum value they pass.
uint16_t RunPreset(BitmapRecord* src, BitmapRecord** dst, zel::Preset preset) {
    // The callback's parameters are just the two work bitmaps and the region, so the preset
    // travels in the capture, by value; this lets one lambda serve all eight entry points.
    return zel::RunOperationFrame(src, dst, [preset](WorkBitmap* S, WorkBitmap* D, const WorkRegion* region) {
        return zel::PresetAlgorithm(S, D, region, preset);
    });
}

}  // namespace

extern "C" ZEL_API uint16_t zelEnhanceDetail(BitmapRecord* src, BitmapRecord** dst) {
    return RunPreset(src, dst, zel::Preset::EnhanceDetail);
}
extern "C" ZEL_API uint16_t zelEnhanceFocus(BitmapRecord* src, BitmapRecord** dst) {
    return RunPreset(src, dst, zel::Preset::EnhanceFocus);
}
extern "C" ZEL_API uint16_t zelFocusRestoration(BitmapRecord* src, BitmapRecord** dst) {
    return RunPreset(src, dst, zel::Preset::FocusRestoration);
}
extern "C" ZEL_API uint16_t zelEdgeDetectLight(BitmapRecord* src, BitmapRecord** dst) {
    return RunPreset(src, dst, zel::Preset::EdgeDetectLight);
}
extern "C" ZEL_API uint16_t zelEdgeDetectMedium(BitmapRecord* src, BitmapRecord** dst) {
    return RunPreset(src, dst, zel::Preset::EdgeDetectMedium);
}
extern "C" ZEL_API uint16_t zelEdgeDetectHeavy(BitmapRecord* src, BitmapRecord** dst) {
    return RunPreset(src, dst, zel::Preset::EdgeDetectHeavy);
}
extern "C" ZEL_API uint16_t zelEmboss(BitmapRecord* src, BitmapRecord** dst) {
    return RunPreset(src, dst, zel::Preset::Emboss);
}
extern "C" ZEL_API uint16_t zelEmbossMore(BitmapRecord* src, BitmapRecord** dst) {
    return RunPreset(src, dst, zel::Preset::EmbossMore);
}
