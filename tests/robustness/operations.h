// SPDX-License-Identifier: MIT
// The table of every exported operation, as the robustness tests call it: what
// it takes as input, what it hands back, and which codes a failed allocation
// may give. The allocation-failure sweep, the hostile-record table and the
// concurrency test all walk this one table.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "support/bitmaps.h"
#include "support/jpeg_files.h"
#include "zel.h"

namespace robust {

// What an operation reads besides its scalar arguments.
enum class Input {
    Bitmap,           // a BitmapRecord (Env::src)
    PackedDibMemory,  // a packed DIB in ordinary memory (Env::dib), made from the fixture
    DibHandle,        // the same in a global block (Env::inBlock)
    Ddb,              // a device-dependent bitmap made from the fixture (Env::inGdi)
    ImageFile,        // a PNG file of the fixture (Env::file)
    JpegFile,         // a JPEG file with EXIF orientation and thumbnail (Env::wideFile)
    Clipboard,        // the clipboard holding the fixture as a packed DIB
    Screen,           // a screen area (needs a display; reports 255 without one)
    Nothing,          // text measuring
};

// What an operation hands back.
enum class Output {
    InPlaceOrDestination,  // changes Env::src, or stores a new bitmap through Env::dst
    Count,                 // zelGetNumberOfColorsUsed
    ResultBitmap,          // a new bitmap through Env::dst (never in place)
    GlobalBlock,           // a packed DIB in a global block (Env::outBlock)
    GdiBitmap,             // a DIB section or a DDB (Env::outGdi)
    File,                  // the JPEG file, rewritten in place
    ClipboardContents,     // the clipboard
    Extent,                // two integers (Env::extent)
};

// The arguments of one call. The robustness tests fill it, arm the failure
// seam, call Operation::call and then read what it left.
struct Env {
    BitmapRecord* src = nullptr;
    BitmapRecord** dst = nullptr;  // null: in place
    BitmapRecord* out = nullptr;   // what *dst holds
    std::vector<uint8_t> dib;
    HGLOBAL inBlock = nullptr;
    HBITMAP inGdi = nullptr;
    HGLOBAL outBlock = nullptr;
    HBITMAP outGdi = nullptr;
    std::string file;
    zeltest::WideString wideFile;
    int32_t extent[2] = {0, 0};
};

struct Operation {
    const char* name = "";
    Input input = Input::Bitmap;
    Output output = Output::InPlaceOrDestination;
    std::vector<uint16_t> types;  // fixture pixel types
    int32_t width = 9, height = 7;
    // Codes a failed allocation may give (0xFFFFFFFF for the colour count).
    std::vector<uint32_t> allocationCodes;
    bool takesDestination = false;  // runs both in place and with a destination
    // Drawing: a failure after the clone leaves the unchanged copy in *dst.
    bool failureMayKeepCopy = false;
    // Shapes in place: a failed work list leaves the halves drawn before it.
    bool inPlaceFailureMayDraw = false;
    // A failed allocation may still give 0 with a lesser result (text without
    // its alpha plane, a DIB section that could not be created).
    bool failureMayDegrade = false;
    // The clean run may fail for want of a platform service (a screen).
    bool mayBeUnavailable = false;
    std::function<uint32_t(Env&)> call;
};

const std::vector<Operation>& Operations();

// The success value of an operation's result (any count but all bits set for
// the colour count, 0 otherwise).
inline bool Succeeded(const Operation& op, uint32_t code) {
    return op.output == Output::Count ? code != 0xFFFFFFFFu : code == 0;
}

// One prepared input for an operation, and a fresh Env for each call.
class Fixture {
public:
    Fixture(const Operation& op, uint16_t type, uint32_t seed = 7);
    ~Fixture();
    Fixture(const Fixture&) = delete;
    Fixture& operator=(const Fixture&) = delete;
    const BitmapRecord* source() const { return source_.get(); }
    // An Env with a fresh copy of every input; withDestination passes &out
    // (holding a poison address until the operation stores through it).
    Env Fresh(bool withDestination);
    // Releases everything an Env holds.
    void Release(Env& env);
    // What the call produced, as bytes (compared between runs).
    std::vector<uint8_t> Outcome(Env& env, uint32_t code);
    // The JPEG fixture's directory: the names in it and the file's bytes, now
    // and as written before the call.
    std::vector<std::string> FileState() const;
    std::vector<std::string> OriginalFileState() const;
    // What the clipboard held before the last Fresh call's operation (the
    // export row puts a bitmap of its own there), as Outcome gives it.
    const std::vector<uint8_t>& ClipboardBefore() const { return clipboardBefore_; }

private:
    const Operation& op_;
    zeltest::Bitmap source_;
    std::unique_ptr<class PrivateScreen> screen_;
    std::unique_ptr<zeltest::TempDir> dir_;
    std::vector<uint8_t> jpeg_;
    std::vector<uint8_t> clipboardBefore_;
};

// The address *dst holds before a call: a record nobody may read or free.
BitmapRecord* PoisonRecord();

// The bytes a failed call must leave alone: the record, its pixel buffer and
// its colour map.
struct Snapshot {
    std::vector<uint8_t> record, pixels, colorMap;
    bool operator==(const Snapshot& o) const {
        return record == o.record && pixels == o.pixels && colorMap == o.colorMap;
    }
};
Snapshot Take(const BitmapRecord* b);
std::vector<uint8_t> ImageBytes(const BitmapRecord* b);  // type, size, pixels, colour map, attached data

}  // namespace robust
