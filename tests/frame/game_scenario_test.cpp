// The world reset and prepared for play after its records were loaded, and
// a scenario started from its file.
#include "audio/driver.h"
#include "frame/file.h"
#include "frame/game.h"
#include "frame/game_scenario.h"
#include "frame/timer.h"
#include "gui/font.h"
#include "gui/gui.h"
#include "gui/minimap.h"
#include "gui/viewport.h"
#include "tools/capture.h"
#include "tools/gamescreen_fixture.h"
#include "tools/gfx_fixtures.h"
#include "tools/input_script.h"
#include "tools/scenario_writer.h"
#include "tools/world_fixture.h"
#include "world/explosion.h"
#include "world/house.h"
#include "world/map.h"
#include "world/structure.h"
#include "world/tables.h"
#include "world/unit.h"

#include <gtest/gtest.h>

TEST(PrepareWorld, StaleMapBitsStarportLinksAndBasePositions) {
    WorldFixture_Reset(0);
    Structure *yard = WorldFixture_Structure(STRUCTURE_WINDTRAP, 1, 10, 10);
    Structure *palace = WorldFixture_Structure(STRUCTURE_PALACE, 1, 20, 20);
    Structure *port = WorldFixture_Structure(STRUCTURE_STARPORT, 1, 30, 30);
    Structure *port2 = WorldFixture_Structure(STRUCTURE_STARPORT, 1, 40, 40);
    ASSERT_TRUE(yard && palace && port && port2);
    Unit *waiting = Unit_New(0xFFFF, UNIT_TANK, 1, UNIT_OFF_MAP, 0);
    ASSERT_NE(waiting, nullptr);
    port->o.linkedIndex = static_cast<uint8_t>(waiting->o.index);
    port->countdown = 9;
    port2->o.linkedIndex = 200;     // beyond the pool, as a hostile save could hold
    port2->countdown = 9;

    // Cells naming records that are gone, or none.
    g_mapTiles[WorldFixture_Tile(50, 50)].hasUnit = 1;
    g_mapTiles[WorldFixture_Tile(50, 50)].index = 0;
    g_mapTiles[WorldFixture_Tile(51, 50)].hasStructure = 1;
    g_mapTiles[WorldFixture_Tile(51, 50)].index = 81;
    House_PoolGet(1)->basePosition = WorldPos{0, 0};

    Game_PrepareWorld();

    EXPECT_FALSE(g_mapTiles[WorldFixture_Tile(50, 50)].hasUnit);
    EXPECT_FALSE(g_mapTiles[WorldFixture_Tile(51, 50)].hasStructure);
    EXPECT_TRUE(g_mapTiles[WorldFixture_Tile(10, 10)].hasStructure);
    EXPECT_EQ(port->o.linkedIndex, waiting->o.index);
    EXPECT_EQ(port->state, 2);
    EXPECT_EQ(port2->o.linkedIndex, 0xFF);
    EXPECT_EQ(port2->countdown, 0);
    EXPECT_EQ(House_PoolGet(1)->basePosition, palace->o.position);
    EXPECT_EQ(g_loadInProgress, 0);
}

TEST(ResetWorld, LeavesNoExplosionOfTheLastScenarioRunning) {
    WorldFixture_Reset(0);
    Explosion_Start(1, Tile_PackedToCentre(WorldFixture_Tile(12, 12)));
    ASSERT_NE(Explosion_Get(0)->program, nullptr);

    Game_ResetWorld();

    for (uint16_t slot = 0; slot < 32; slot++) EXPECT_EQ(Explosion_Get(slot)->program, nullptr) << slot;
}

TEST(ResetWorld, ForgetsThePlacementOfTheLastScenario) {
    WorldFixture_Reset(0);
    g_placingStructure = WorldFixture_Structure(STRUCTURE_WINDTRAP, 0, 12, 12);
    g_placingStructureType = STRUCTURE_WINDTRAP;
    g_placingFactoryPos = 300;
    g_minimapFrameBits[20] = 0xFF;
    g_selectedUnit = WorldFixture_Unit(UNIT_TANK, 0, 14, 14);

    Game_ResetWorld();

    EXPECT_EQ(g_selectedUnit, nullptr);
    EXPECT_EQ(g_placingStructure, nullptr);
    EXPECT_EQ(g_placingStructureType, 0xFFFF);
    EXPECT_EQ(g_placingFactoryPos, 0);
    EXPECT_EQ(g_minimapFrameBits[20], 0);
}

// The rectangle takes the layout of the structure being placed; a type from
// a damaged saved game beyond the table leaves the cursor's one tile.
TEST(PrepareWorld, SelectionLayoutOfTheStructureBeingPlaced) {
    WorldFixture_Reset(0);
    g_voiceEnabled = 0;
    Map_SetSelectionLayout(0);
    g_placingStructureType = STRUCTURE_PALACE;
    Game_PrepareWorld();
    EXPECT_EQ(g_selectionLayout, g_structureTypeInfo[STRUCTURE_PALACE].layout);

    g_placingStructureType = 200;
    Game_PrepareWorld();
    EXPECT_EQ(g_selectionLayout, 0);
    g_placingStructureType = 0xFFFF;
}

namespace {

// The files of a scenario start: the game screen, the scenario of house 0
// (when given) and the read buffer its sections are listed in; the clock
// runs, as the fades of the game view wait on it.
struct StartFiles {
    GameScreenFiles files;
    explicit StartFiles(const std::string &scenario)
    {
        if (!scenario.empty()) files.tree.write(std::string("data/SCEN") + House_FileLetter(0) + "001.INI", scenario);
        File_Init();
        WorldFixture_Reset(0);
        g_voiceEnabled = 0;
        g_midiEnabled = 0;
        g_selectionType = g_selectionTypeNext = 0;
        g_debugSkipDialogs = 1;
        Game_AllocReadBuffer(20000);
        g_playerHouseId = 0;
        g_scenarioId = 1;
        g_gameMode = 2;
        InputScript_Start({});
    }
    ~StartFiles() { InputScript_Stop(); }
};

int UnitsOf(uint8_t house)
{
    int n = 0;
    PoolFilter filter = {house, 0xFFFF, 0xFFFF};
    for (Unit *u = Unit_PoolFindNext(&filter); u != nullptr; u = Unit_PoolFindNext(&filter)) n++;
    return n;
}

}  // namespace

TEST(StartScenario, LoadsIntoAResetWorldAndShowsTheGameView) {
    for (uint8_t debug : {0, 1}) {
        StartFiles start(ScenarioWriter_Skirmish());
        g_debugScenario = debug;
        WorldFixture_Unit(UNIT_TANK, 4, 40, 40);   // of the last game
        Game_StartScenario();
        EXPECT_EQ(g_gameMode, 1u);
        EXPECT_EQ(g_selectionType, debug ? 5 : 4);
        EXPECT_EQ(g_scenarioId, 1);
        EXPECT_EQ(UnitsOf(0), 3);
        EXPECT_EQ(UnitsOf(4), 0);
        EXPECT_EQ(g_loadInProgress, 0);
    }
}

TEST(StartScenario, MissingFileEndsTheProgramWithStatusZero) {
    ExitResult r = Capture_Exit([] {
        StartFiles start("");
        Font *font = Fnt_UseSolid(8, 4);
        g_mainFont = font;
        InputScript_Add({{40, 31, 0, 0}});   // the key that closes the message
        Game_StartScenario();
    });
    EXPECT_TRUE(r.exited);
    EXPECT_EQ(r.status, 0) << r.err;
}
