// Shared by the targets that start a scenario from a file of the data
// directory and drive the world it made.
#pragma once

#include "audio/driver.h"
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

// Screens, the tile set standing installed (so the loader does not read
// one), a small unit program, the read buffer; no voices or music.
inline void FuzzWorld_Setup()
{
    Fuzz_OpenScreens();
    MapFixture_InstallTileGroups();
    static UnitProgram program(kWorldFixtureBattleProgram);
    if (!program.error.empty()) __builtin_trap();
    Game_AllocReadBuffer(20000);
    g_voiceEnabled = 0;
    g_midiEnabled = 0;
}

// Starts scenario 1 of the house the way a scenario starts (the world reset,
// the load counter raised, the file read, the world prepared for play), then
// runs a few seconds of game time of every world loop and the frame drawing.
inline void FuzzWorld_StartAndRun(uint8_t house)
{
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
