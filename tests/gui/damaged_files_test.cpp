// A damaged data file is named by the reader's failure, once per load: the
// reader's own message, then "In file 'NAME'." from the same printer. (The
// voices' case is with the sound tests, the scenario's and the scripts' with
// the world's.)
#include "frame/bytereader.h"
#include "frame/file.h"
#include "frame/game.h"
#include "frame/log.h"
#include "frame/settings.h"
#include "frame/strings.h"
#include "gui/advisor.h"
#include "gui/cutscene.h"
#include "gui/sprites.h"
#include "gui/wsa.h"
#include "tools/capture.h"
#include "tools/gfx_fixtures.h"
#include "tools/temptree.h"
#include "tools/wsa_writer.h"
#include "tools/test_screens.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>

TEST(DamagedFiles, EachReaderNamesTheFileOnce) {
    ASSERT_TRUE(TestScreens_Init());
    g_settings.language = LANGUAGE_ENGLISH;
    // Each packing begins with a copy from before the output's start.
    Bytes shp = Shp_Write({SpriteImage{4, 2, Bytes(8, 3), {}, true}, SpriteImage{4, 2, Bytes(8, 5), {}, true}});
    for (size_t record : {0, 1}) shp[2 + Read_LE32(&shp[2 + 4 * record]) + 10] = 0;
    WsaFixture animation;
    animation.width = 4;
    animation.height = 2;
    animation.frames = {Bytes(8, 3)};
    Bytes wsa = Wsa_Write(animation);
    wsa[Read_LE32(&wsa[Wsa_OffsetEntryAt(0)])] = 0;
    const struct {
        const char *name;
        Bytes file;
        std::function<void()> read;
        const char *message;
        const char *then = "";   // the reader's own lines after the first
    } cases[] = {
        // The header's length leaves no room for its palette.
        {"BAD.CPS", Bytes{8, 0, 4, 0, 0, 0xFA, 0, 0, 0, 3}, [] { Sprites_ReadPicture("BAD.CPS", 1, nullptr); },
         "Picture header is damaged\n"},
        {"BAD.ENG", Bytes{}, [] { String_Load("BAD", false, 0, -1); }, "String file of 0 bytes holds no offset table.\n"},
        {"INTRO.PAL", Bytes(100, 7), [] {
             uint8_t palette[768] = {};
             File_ReadPalette("INTRO.PAL", palette);
         },
         "Palette of 100 bytes holds fewer than 256 colours\n"},
        {"CREDITS.ENG", Bytes{}, [] { Cutscene_ReadCreditsText(); }, "Credits text of 0 bytes holds no lines\n"},
        {"REGIONH.INI", Bytes{'[', 'I', 'N', 'F', 'O', ']', '\n'}, [] {
             g_playerHouseId = 0;
             Sprites_PrepareRegionData();
         },
         "Region file holds no region count\n"},
        {"ORAVINH.ENG", Bytes{'F', 'O', 'R'}, [] {
             g_playerHouseId = 0;
             Advisor_LoadTopics(1);
         },
         "Help file does not begin with FORM\n"},
        {"ORAVINH.ENG", Bytes{'F', 'O', 'R', 'M', 0, 0, 0, 4, 'T', 'E', 'X', 'T'}, [] {
             g_playerHouseId = 0;
             Advisor_LoadTopics(1);
         },
         "Help file holds no topic list\n"},
        // Two damaged records: the name follows the first.
        {"BAD.SHP", shp, [] {
             Sprites_Load("BAD.SHP");
             Sprites_FreeAll();
         },
         "LZ copy from outside the output\n",
         "Sprites_Load(BAD.SHP): sprite 0 decodes short\nSprites_Load(BAD.SHP): sprite 1 decodes short\n"},
        {"BAD.WSA", wsa, [] { WSA_Close(WSA_Open("BAD.WSA", nullptr, 0, WSA_SIZE_FULL, false)); },
         "LZ copy from outside the output\n"},
    };
    for (const auto &c : cases) {
        TempTree tree;
        // The region data is read with its click map.
        tree.write("data/RGNCLK.CPS", Cps_Write(Bytes(64000, 1), 0));
        tree.write(std::string("data/") + c.name, c.file);
        ASSERT_TRUE(File_Init());
        StderrCapture err;
        c.read();
        EXPECT_EQ(err.text(), std::string(c.message) + "In file '" + c.name + "'.\n" + c.then) << c.name;
        File_Uninit();
    }
    String_Uninit();
}

// The name is added once however many messages a load gives, and a nested
// load names its own file.
TEST(DamagedFiles, TheNameFollowsTheFirstMessageOfEachLoad) {
    StderrCapture err;
    {
        LogSource outer("OUTER.DAT");
        Log_Warning("first\n");
        {
            LogSource inner("INNER.DAT");
            Log_Error("inner\n");
            Log_Error("again\n");
        }
        Log_Warning("second\n");
    }
    Log_Warning("outside\n");
    EXPECT_EQ(err.text(), "first\nIn file 'OUTER.DAT'.\ninner\nIn file 'INNER.DAT'.\nagain\nsecond\noutside\n");
}
