// SPDX-License-Identifier: MIT
// The golden pictures: tests/data/draw_scene.txt (every shape, pen width and
// line style) drawn by the zel tool on each canvas. Replaying the scene
// through the same commands must give the golden pixels exactly; a
// regression shows as a picture that can be opened and compared.
#include <fstream>
#include <sstream>

#include "commands.h"
#include "draw_support.h"

namespace {

using drawtest::Bitmap;

Bitmap Load(const std::string& path) {
    BitmapRecord* b = nullptr;
    EXPECT_EQ(zelLoadBitmap(path.c_str(), &b, nullptr, nullptr), 0) << path;
    return Bitmap(b);
}

std::vector<std::vector<std::string>> SceneCommands() {
    std::ifstream in(std::string(ZEL_DRAW_TEST_DATA) + "/draw_scene.txt");
    EXPECT_TRUE(in.good());
    std::vector<std::vector<std::string>> commands;
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#') continue;
        commands.push_back(zelcli::ShellWords(line));
    }
    return commands;
}

TEST(GoldenPictures, TheSceneRedrawsTheGoldenImages) {
    const auto commands = SceneCommands();
    ASSERT_FALSE(commands.empty());
    const std::vector<std::pair<std::string, uint16_t>> kinds = {
        {"rgb", PX_RGB}, {"rgba", PX_RGBA}, {"grey", PX_GREY}, {"indexed", PX_INDEXED}};
    for (const auto& [kind, type] : kinds) {
        SCOPED_TRACE(kind);
        const std::string dir = ZEL_DRAW_TEST_DATA;
        Bitmap canvas = Load(dir + "/draw_canvas_" + kind + ".png");
        ASSERT_TRUE(canvas);
        ASSERT_EQ(canvas->PixelType, type);
        BitmapRecord* image = canvas.release();
        for (const auto& words : commands) {
            const zelcli::Command* c = zelcli::FindCommand(words[0]);
            ASSERT_NE(c, nullptr) << words[0];
            EXPECT_EQ(zelcli::ParseStep(*c, std::vector<std::string>(words.begin() + 1, words.end()))(image), 0)
                << words[0];
        }
        canvas.reset(image);
        Bitmap golden = Load(dir + "/draw_golden_" + kind + ".png");
        ASSERT_TRUE(golden);
        EXPECT_TRUE(zeltest::SameImage(canvas.get(), golden.get()));
    }
}

}  // namespace
