// Scenario files through the data directory into a reset world, the way a
// scenario starts (the world reset, the load counter raised, the file read,
// the world prepared for play), then a few seconds of game time of every
// world loop with a small unit program and the frame drawing, so that what a
// hostile file put into the pools and the map is driven too. The first byte
// picks the house whose file is read (6 is no house) and the campaign step.
#include "fuzz/fuzz_common.h"

#include "audio/driver.h"
#include "frame/file.h"
#include "frame/game.h"
#include "frame/game_scenario.h"
#include "frame/timer.h"
#include "gui/viewport.h"
#include "tools/map_fixtures.h"
#include "tools/world_fixture.h"
#include "world/house.h"
#include "world/object.h"
#include "world/scenario.h"
#include "world/structure.h"
#include "world/team.h"
#include "world/unit.h"

static void Fuzz_Setup()
{
    Fuzz_OpenScreens();
    // The tile set stands installed, so the loader does not read one.
    MapFixture_InstallTileGroups();
    static UnitProgram program(kWorldFixtureBattleProgram);
    if (!program.error.empty()) __builtin_trap();
    Game_AllocReadBuffer(20000);
    g_voiceEnabled = 0;
    g_midiEnabled = 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static bool ready = (Fuzz_Setup(), true);
    (void)ready;
    FuzzInput in{data, size};
    uint8_t pick = in.byte();
    uint8_t house = static_cast<uint8_t>(pick % 7);
    g_campaignId = static_cast<uint16_t>((pick >> 3) % 10);
    g_enhancedRules = (pick >> 7) & 1;
    const std::string name = std::string("data/SCEN") + House_FileLetter(house) + "001.INI";
    TempTree &tree = Fuzz_Tree();
    tree.write(name, in.rest());

    FUZZ_GUARDED({
        if (File_Init()) {
            Game_ResetWorld();
            g_loadInProgress++;
            bool loaded = Scenario_ReadIni(1, house);
            if (loaded) Game_PrepareWorld();
            g_loadInProgress--;
            for (int tick = 0; loaded && tick < 300; tick++) {
                g_timerGame++;
                g_timerGUI++;
                Team_UpdateAll();
                Unit_UpdateAll();
                Structure_UpdateAll();
                House_Tick();
                if (tick % 30 == 0) GUI_FrameUpdate(0);
            }
        }
    });
    g_loadInProgress = 0;
    File_Uninit();
    tree.remove(name);
    return 0;
}
