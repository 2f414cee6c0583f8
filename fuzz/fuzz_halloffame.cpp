// Hall-of-fame tables through the screen the game opens: the first byte
// chooses the language and the player's house, the next two a new score
// (0xFFFF only views), the rest is "SAVEFAME.DAT" in the personal directory.
// A scripted name and a click on the close key end the screen.
#include "fuzz/fuzz_common.h"

#include "frame/file.h"
#include "frame/game.h"
#include "frame/input.h"
#include "frame/settings.h"
#include "gui/halloffame.h"
#include "gui/statistics.h"
#include "gui/widget.h"
#include "tools/fame_writer.h"
#include "tools/input_script.h"

static uint16_t Fuzz_Key(char c) { return Widget_KeyForChar(static_cast<uint8_t>(c)); }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    Fuzz_OpenScreens();
    FuzzInput in{data, size};
    uint8_t mode = in.byte();
    uint16_t score = in.word();

    TempTree &tree = Fuzz_Tree();
    static bool once = [&tree] {
        tree.write("data/FAME.CPS", FameWriter_Picture());
        FameScreen_Setup();
        return true;
    }();
    (void)once;
    tree.write(tree.personal + "/SAVEFAME.DAT", in.rest());

    FUZZ_GUARDED({
        if (File_Init()) {
            g_settings.language = static_cast<uint8_t>((mode & 7) % LANGUAGE_COUNT);
            g_playerHouseId = mode >> 5;
            g_campaignId = mode;
            s_playMinutes = score;
            Input_ClearKeyMap();
            uint16_t a = Fuzz_Key('a'), close = Fuzz_Key('C');
            InputScript_Start({{5, a, 0, 0}, {6, static_cast<uint16_t>(a | 0x800), 0, 0},
                               {10, 43, 0, 0}, {11, 43 | 0x800, 0, 0},
                               {30, close, 0, 0}, {31, static_cast<uint16_t>(close | 0x800), 0, 0}});
            HallOfFame_Present(score);
            InputScript_Stop();
            Input_Flush();
        }
    });
    File_Uninit();
    return 0;
}
