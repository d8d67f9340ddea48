// The road a user takes: a Collada model from Debian's assimp-testmodels through Quenta3DModelConv into
// an OBJ skin, a height map and an object list through Quenta3DZoneGen, and OutdoorDemo walking there
// with --data. The screenshot must show the model standing in front of the start position.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "ToolRun.h"
#include "support/Frame.h"
#include "support/PngWrite.h"

#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#include <stb_image.h>
#pragma GCC diagnostic pop

namespace {


// Duck yellow, however dim the light of the hour: red and green with almost no blue (the sky is grey
// or blue, the grass green with some blue, the title and rain grey).
bool Pixel_IsYellow(uint32_t rgb)
{
    const int r = int(rgb >> 16 & 0xFF), g = int(rgb >> 8 & 0xFF), b = int(rgb & 0xFF);
    return r >= 35 && 10 * g >= 6 * r && 4 * b < r;
}

int Yellow_Count(const T_Frame& frame)
{
    int count = 0;
    for (int y = 100; y < 400; ++y)
        for (int x = 250; x < 550; ++x)
            count += Pixel_IsYellow(frame.At(x, y)) ? 1 : 0;
    return count;
}

TEST(ZoneGenDemo, outdoor_demo_walks_on_the_zone_past_the_converted_model)
{
    const std::string dir = Test_Folder("zonegen");
    const T_ToolResult conv = Tool_Run(Shell_Quote(QUENTA_MODELCONV) + " " + Shell_Quote(QUENTA_ASSIMP_MODELS "/Collada/duck.dae") +
                                       " --out " + dir + "skins/duck.obj --scale 3");
    ASSERT_EQ(0, conv.Status) << conv.Output;
    std::vector<uint16_t> hills(257 * 257);
    for (unsigned y = 0; y < 257; ++y)
        for (unsigned x = 0; x < 257; ++x)
            hills[y * 257 + x] = uint16_t(20000 + (x * 37 + y * 91) % 3000);
    ASSERT_TRUE(Png_WriteFile(dir + "hills.png", Png_Encode(257, 257, 16, 0, hills)));
    ASSERT_TRUE(File_Save(dir + "objects.txt", "place duck.obj 280 0 200 rotate 0 200 0\n"));
    ASSERT_TRUE(File_Save(dir + "empty.txt", "# nothing\n"));

    T_Frame frames[2];
    const char* lists[2] = {"objects.txt", "empty.txt"};
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(lists[run]);
        const std::string out = dir + "zone" + std::to_string(run);
        const T_ToolResult gen =
            Tool_Run(Shell_Quote(QUENTA_ZONEGEN) + " --heightmap " + dir + "hills.png --height-scale 30 --objects " + dir +
                     lists[run] + " --skins " + dir + "skins --demo-data " + Shell_Quote(QUENTA_DEMO_DATA) + " --out " + out);
        ASSERT_EQ(0, gen.Status) << gen.Output;
        const std::string shot = out + "/shot.png";
        const T_ToolResult demo = Tool_Run("SDL_VIDEODRIVER=offscreen " + Shell_Quote(QUENTA_OUTDOOR_DEMO) +
                                           " --no-dialog --offscreen --frames 20 --fixed-step 33 --screenshot " + shot +
                                           " --data " + out);
        ASSERT_EQ(0, demo.Status) << demo.Output;
        const std::string log = File_Text(out + "/Render_Log.txt");
        EXPECT_NE(std::string::npos, log.find("Zone_001")) << log;
        if (run == 0) {
            EXPECT_NE(std::string::npos, log.find("duck.obj loaded")) << log;
            EXPECT_NE(std::string::npos, log.find("Objects placed: 1 of 1")) << log;
        }
        frames[run] = Frame_Load(shot.c_str());
        ASSERT_EQ(800, frames[run].Width);
    }
    EXPECT_GT(Yellow_Count(frames[0]), 400) << "the duck stands in front of the start";
    EXPECT_EQ(0, Yellow_Count(frames[1])) << "nothing yellow without it";
}

} // namespace
