// SPDX-License-Identifier: MIT
// GIF, TIFF and WebP files as users have them, opened by the tool: an
// animation or a multi-page file is worked on at its first image, and the tool
// says so; a single image needs no note.
#include <string>

#include "tool_fixture.h"

namespace {

using zeltest::Bitmap;
using zeltest::Tool;

// Three frames that differ everywhere, saved as an animated GIF, a three-page
// TIFF and an animated WebP, and one frame of each kind alone; beside each
// file, its first image as Pillow reads it, as an RGB PNG.
const char* const kFilesScript = R"(
from PIL import Image
frames = []
for k in range(3):
    im = Image.new("RGB", (23, 11))
    im.putdata([((x * 11 + k * 80) % 256, (y * 23 + k * 50) % 256, (x * y + k * 90) % 256)
                for y in range(11) for x in range(23)])
    frames.append(im)
def save(name, images, **options):
    if len(images) > 1:
        images[0].save(name, save_all=True, append_images=images[1:], **options)
    else:
        images[0].save(name, **options)
    with Image.open(name) as im:
        im.seek(0)
        im.convert("RGB").save(name + "-first.png")
save("anim.gif", frames, duration=40, loop=0)
save("pages.tiff", frames, compression="tiff_lzw")
save("anim.webp", frames, lossless=True, duration=40)
save("one.gif", frames[:1])
save("one.tiff", frames[:1])
save("one.webp", frames[:1], lossless=True)
)";

Bitmap AsRgb(Bitmap b) {
    if (b) { EXPECT_EQ(zelChangeColorDepth(b.get(), nullptr, ZELBASE_DEPTH_RGB, nullptr), 0); }
    return b;
}

TEST_F(Tool, GifTiffAndWebpAreWorkedOnAtTheirFirstImageWithANote) {
    Python(kFilesScript);
    struct Case {
        const char* file;
        int images;
    } cases[] = {{"anim.gif", 3}, {"pages.tiff", 3}, {"anim.webp", 3}, {"one.gif", 1}, {"one.tiff", 1}, {"one.webp", 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string file = c.file;
        std::string err;
        ASSERT_EQ(Zel("negative " + file + " out.png", &err), 0) << err;
        const std::string note = "the first of its " + std::to_string(c.images) + " images is worked on";
        if (c.images > 1) {
            EXPECT_NE(err.find(note), std::string::npos) << err;
        } else {
            EXPECT_EQ(err.find("images is worked on"), std::string::npos) << err;
        }
        // The negative of the first image, as the negative of Pillow's reading of it.
        ASSERT_EQ(Zel("negative " + file + "-first.png want.png"), 0);
        Bitmap got = AsRgb(Load("out.png")), want = AsRgb(Load("want.png"));
        ASSERT_TRUE(got && want);
        EXPECT_TRUE(zeltest::SameImage(got.get(), want.get()));
    }
}

}  // namespace
