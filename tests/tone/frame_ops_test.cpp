// SPDX-License-Identifier: MIT
// Behaviour shared by every tone operation that runs the operation frame: the
// result against the literal reference on every pixel type, size, padding and
// origin, in place and with a destination, and the failure codes with the
// source left as it was.
#include "support/simd.h"
#include "support/threads.h"
#include "tone_cases.h"

namespace tonetest {
namespace {

using zeltest::Bitmap;

// Puts each operation listed by FrameOps() through one set of checks, with the operation arriving
// as the test parameter. A test builds a source, applies op.reference to a clone for the expected
// picture, and calls op.run with either a null destination (in place) or the address of a pointer.
// Where the source must survive, a Snapshot taken before the call is compared after it. What the
// pointer holds afterwards separates the failures: an unusable record leaves it alone, while a
// refused pixel type or a failed allocation sets it to null.
class FrameOpTest : public ::testing::TestWithParam<NamedOp> {};

// The source's pixels (padding included), colour map and colour count.
struct Snapshot {
    std::vector<uint8_t> raw, map;
    int32_t count;
    int16_t transparent;
    // Copies the bytes instead of keeping the pointer, so a later write through the same record
    // shows up as a difference in Same().
    explicit Snapshot(const BitmapRecord* b)
        : raw(zeltest::RawBytes(b)), map(zeltest::ColorMapBytes(b)), count(b->ColorCount),
          transparent(b->TransparentColorIndex) {}
    bool Same(const BitmapRecord* b) const {
        return raw == zeltest::RawBytes(b) && map == zeltest::ColorMapBytes(b) && count == b->ColorCount &&
               transparent == b->TransparentColorIndex;
    }
};

TEST_P(FrameOpTest, MatchesReferenceInPlaceAndWithDestination) {
    const NamedOp& op = GetParam();
    zeltest::ForEachSimdLevel([&](const std::string& level) {
    zeltest::ForEachThreadCount([&] {
        // Restarts for each SIMD level and thread count, so the combinations work on the same
        // seeds and a mismatch in one of them points to the kernel or the split.
        uint32_t seed = 1;
        for (const BitmapCase& c : ByteCases())
            for (bool clustered : {false, true}) {
                SCOPED_TRACE(c.Name() + (clustered ? " clustered" : " random") + level);
                Bitmap source = MakeCase(c, ++seed, clustered);
                source->TransparentColorIndex = 3;
                Bitmap expected = zeltest::Clone(source.get());
                op.reference(expected.get());

                Bitmap inPlace = zeltest::Clone(source.get());
                ASSERT_EQ(op.run(inPlace.get(), nullptr), ZEL_OK);
                EXPECT_TRUE(zeltest::SameImage(inPlace.get(), expected.get()));
                EXPECT_EQ(inPlace->TransparentColorIndex, expected->TransparentColorIndex);

                const Snapshot before(source.get());
                BitmapRecord* out = nullptr;
                ASSERT_EQ(op.run(source.get(), &out), ZEL_OK);
                // Takes ownership before the assertions, so the result is freed even when one of
                // them ends the test.
                Bitmap owned(out);
                ASSERT_NE(out, nullptr);
                EXPECT_TRUE(zeltest::SameImage(out, expected.get()));
                EXPECT_EQ(out->TransparentColorIndex, expected->TransparentColorIndex);
                EXPECT_EQ(out->Origin, source->Origin);
                EXPECT_TRUE(before.Same(source.get())) << "source changed";
            }
    });
    });
}

TEST_P(FrameOpTest, DestinationHoldingTheSourceWorksInPlace) {
    const NamedOp& op = GetParam();
    Bitmap source = MakeCase({PX_BGRA, 9, 4, 4, true, 0}, 77, true);
    Bitmap expected = zeltest::Clone(source.get());
    op.reference(expected.get());
    // No second Bitmap wraps out here, because it names the record that source already owns.
    BitmapRecord* out = source.get();
    ASSERT_EQ(op.run(source.get(), &out), ZEL_OK);
    EXPECT_EQ(out, source.get());
    EXPECT_TRUE(zeltest::SameImage(source.get(), expected.get()));
}

TEST_P(FrameOpTest, RefusesBinaryWithSourceUnchanged) {
    const NamedOp& op = GetParam();
    Bitmap source = zeltest::RandomBitmap(PX_BINARY, 13, 3, 5);
    const Snapshot before(source.get());
    EXPECT_EQ(op.run(source.get(), nullptr), ZEL_ERR_PIXEL_TYPE);
    EXPECT_TRUE(before.Same(source.get()));
    // Starting from a non-null address shows that the null found afterwards was written by the
    // operation.
    BitmapRecord sentinel{};
    BitmapRecord* out = &sentinel;
    EXPECT_EQ(op.run(source.get(), &out), ZEL_ERR_PIXEL_TYPE);
    EXPECT_EQ(out, nullptr) << "a failed operation hands back no record";
    EXPECT_TRUE(before.Same(source.get()));
}

TEST_P(FrameOpTest, RefusesUnusableSourcesWithDestinationUntouched) {
    const NamedOp& op = GetParam();
    // 16 bits per component.
    WideRecord wide;
    MakeWide(&wide, PX_RGB, 5, 3);
    // Here the same start shows the opposite: the refusal comes before the operation writes to the
    // destination pointer.
    BitmapRecord sentinel{};
    BitmapRecord* out = &sentinel;
    EXPECT_EQ(op.run(&wide.record, &out), ZEL_ERR_UNUSABLE);
    EXPECT_EQ(out, &sentinel);
    // A PX_INDEXED colour count beyond the 256 entries of the colour map.
    Bitmap indexed = zeltest::RandomBitmap(PX_INDEXED, 6, 2, 9);
    indexed->ColorCount = 300;
    // Taken after the count is set, so it holds 300 and would also notice the count being cut to
    // 256.
    const Snapshot before(indexed.get());
    EXPECT_EQ(op.run(indexed.get(), nullptr), ZEL_ERR_UNUSABLE);
    EXPECT_EQ(op.run(indexed.get(), &out), ZEL_ERR_UNUSABLE);
    EXPECT_EQ(out, &sentinel);
    EXPECT_TRUE(before.Same(indexed.get()));
    EXPECT_EQ(op.run(nullptr, nullptr), ZEL_ERR_UNUSABLE);
}

// Every allocation the operation makes is failed once in turn: the first (the
// destination record) gives 5, later ones (the result bitmap) 1, and the
// source never changes.
TEST_P(FrameOpTest, AllocationFailuresLeaveTheSourceUnchanged) {
    const NamedOp& op = GetParam();
    for (uint16_t type : {PX_INDEXED, PX_RGBA, PX_GREY}) {
        SCOPED_TRACE(zeltest::PixelTypeName(type));
        Bitmap source = MakeCase({type, 11, 6, 4, false, 0}, 21, true);
        const Snapshot before(source.get());
        bool succeeded = false;
        // n picks the allocation that fails. An operation making two allocations fails at n = 1
        // and n = 2 and succeeds at n = 3, which ends the loop; reaching 50 without a success
        // fails the check below.
        for (int64_t n = 1; n < 50 && !succeeded; ++n) {
            BitmapRecord* out = nullptr;
            zelTestFailAllocation(n);
            const uint16_t code = op.run(source.get(), &out);
            zelTestFailAllocation(0);
            if (code == ZEL_OK) {
                succeeded = true;
                zelFreeBitmap(out);
                continue;
            }
            EXPECT_EQ(code, n == 1 ? ZEL_ERR_MEMORY : ZEL_ERR_WORK_BITMAP) << "allocation " << n;
            EXPECT_EQ(out, nullptr);
            EXPECT_TRUE(before.Same(source.get())) << "allocation " << n;
        }
        EXPECT_TRUE(succeeded);
        // In place the only allocation is the swap's new bitmap.
        zelTestFailAllocation(1);
        // A lookup operation rewrites source here, so this step must come after the loop that
        // compares it with before.
        const uint16_t code = op.run(source.get(), nullptr);
        zelTestFailAllocation(0);
        // rfind with position 0 matches only at the start, so this is a prefix test: an operation
        // that allocates in place must have a name beginning with "swap" to be expected to fail.
        if (op.name.rfind("swap", 0) == 0) {
            EXPECT_EQ(code, ZEL_ERR_WORK_BITMAP);
            EXPECT_TRUE(before.Same(source.get()));
        } else {
            EXPECT_EQ(code, ZEL_OK) << "lookup operations allocate nothing in place";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Tone, FrameOpTest, ::testing::ValuesIn(FrameOps()),
                         [](const ::testing::TestParamInfo<NamedOp>& info) {
                             std::string name = info.param.name;
                             // Test names may hold only letters, digits and underscores. Two
                             // operations whose names differ only in other characters would end up
                             // with the same name, which the framework rejects.
                             for (char& ch : name)
                                 if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
                             return name;
                         });

}  // namespace
}  // namespace tonetest
