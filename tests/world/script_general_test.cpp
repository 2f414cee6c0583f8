/*
 * Calls the general script commands through the command tables, one at a time, and compares return
 * values and side effects with expected ones. World builds a fresh world around one running unit,
 * points the script globals at it and runs unit commands on its own script state. Tests add the
 * units and structures they need and pass them to commands as encoded indexes. Commands are
 * addressed by slot number, so a command that moves within its table shows up here as a wrong
 * result.
 */
#include "frame/game_scenario.h"
#include "gui/gfx.h"
#include "tools/test_screens.h"
#include "tools/capture.h"
#include "tools/input_script.h"
#include "tools/scriptasm.h"
#include "world/house.h"
#include "world/index.h"
#include "world/random.h"
#include "world/script.h"
#include "world/script_general.h"
#include "world/script_team.h"
#include "world/structure.h"
#include "world/tables.h"
#include "world/unit.h"

#include <gtest/gtest.h>

#include <set>

namespace {

// A world of two houses: the running unit of Caldaris at tile (10, 10).
struct World {
    // Commands run on this separate state and not on the unit's own script, so delays and the
    // program pointer are set and read here.
    ScriptState state{};
    Unit *self;

    World()
    {
        Game_ResetWorld();
        for (uint8_t h : {HOUSE_CALDARIS, HOUSE_SULARI, HOUSE_VINTA}) House_PoolAllocate(h)->unitCountMax = 50;
        self = NewUnit(UNIT_TANK, HOUSE_CALDARIS, 10, 10);
        Script_InitEngine(&state, g_unitScript);
        // Commands get no object argument and find the running one through these globals. The
        // structure and team pointers are cleared so that nothing from another test stays behind.
        g_scriptObject = &self->o;
        g_scriptUnit = self;
        g_scriptStructure = nullptr;
        g_scriptTeam = nullptr;
    }

    Unit *NewUnit(uint8_t type, uint8_t house, int x, int y)
    {
        Unit *u = Unit_PoolAllocate(0xFFFF, type, house);
        u->o.position = Tile_PackedToCentre(static_cast<PackedTile>(y * 64 + x));
        return u;
    }

    Structure *Building(uint8_t type, uint8_t house, int16_t state)
    {
        Structure *s = Structure_PoolAllocate(0xFFFF, type);
        s->o.houseId = house;
        s->state = state;
        return s;
    }

    uint16_t Call(int slot, std::initializer_list<uint16_t> args)
    {
        bool balanced = false;
        uint16_t result = ScriptAsm_CallCommand(g_unitCommandTable, slot, &state, args, &balanced);
        EXPECT_TRUE(balanced) << "slot " << slot;
        return result;
    }
};

// The top bits carry the kind and the low bits the pool index: unit 3 is 0x4003 and structure 3 is
// 0x8003.
EncodedIndex UnitIndex(const Unit *u) { return static_cast<EncodedIndex>(0x4000 | u->o.index); }
EncodedIndex StructureIndex(const Structure *s) { return static_cast<EncodedIndex>(0x8000 | s->o.index); }

}  // namespace

TEST(ScriptGeneral, TablesShareTheGeneralCommands) {
    EXPECT_EQ(g_unitCommandTable[16], ScriptGeneral_Delay);
    EXPECT_EQ(g_structureCommandTable[0], ScriptGeneral_Delay);
    EXPECT_EQ(g_teamCommandTable[0], ScriptGeneral_Delay);
    EXPECT_EQ(g_unitCommandTable[60], ScriptGeneral_DelayRandom);
    EXPECT_EQ(g_teamCommandTable[10], ScriptGeneral_DelayRandom);
    EXPECT_EQ(g_structureCommandTable[5], ScriptGeneral_ShowText);
    EXPECT_EQ(g_teamCommandTable[11], ScriptGeneral_ShowModalText);
    EXPECT_EQ(g_teamCommandTable[1], ScriptTeam_ShowText);   // the team's own text command
    // These slots hold a command that answers zero, which a script may call. The loops below cover
    // slots that are null instead.
    for (int slot : {21, 43, 52, 53, 57, 63}) EXPECT_EQ(g_unitCommandTable[slot], ScriptGeneral_ReturnZero) << slot;
    for (int slot : {1, 12, 16, 17, 18, 19, 20, 24}) EXPECT_EQ(g_structureCommandTable[slot], ScriptGeneral_ReturnZero) << slot;
    for (int slot = 25; slot < SCRIPT_COMMAND_SLOTS; slot++) EXPECT_EQ(g_structureCommandTable[slot], nullptr) << slot;
    for (int slot = 15; slot < SCRIPT_COMMAND_SLOTS; slot++) EXPECT_EQ(g_teamCommandTable[slot], nullptr) << slot;
}

TEST(ScriptGeneral, Delays) {
    World w;
    // The argument is divided by 5 and rounded down, so 12 gives 2 and 4 gives 0. The result is
    // both returned and stored as the delay.
    EXPECT_EQ(w.Call(16, {12}), 2);
    EXPECT_EQ(w.state.delay, 2);
    EXPECT_EQ(w.Call(16, {4}), 0);
    EXPECT_EQ(w.state.delay, 0);
    EXPECT_EQ(w.Call(16, {0xFFFF}), 13107);   // unsigned

    Random_SeedShift(0x123456);
    uint8_t r = Random_ShiftByte();
    Random_SeedShift(0x123456);
    EXPECT_EQ(w.Call(60, {600}), ((r * 600) >> 8) / 5);
    // The random byte scales 600 before the division by 5. Bytes 0 to 2 give 0, and 255 gives 597
    // / 5 = 119, so no delay can exceed 119, and 2000 draws are enough to meet both ends.
    std::set<uint16_t> seen;
    for (int i = 0; i < 2000; i++) seen.insert(w.Call(60, {600}));
    EXPECT_EQ(*seen.begin(), 0);
    EXPECT_EQ(*seen.rbegin(), 119);
}

TEST(ScriptGeneral, IndexQuestions) {
    World w;
    Unit *enemy = w.NewUnit(UNIT_QUAD, HOUSE_SULARI, 12, 10);
    Unit *dead = w.NewUnit(UNIT_TRIKE, HOUSE_SULARI, 13, 10);
    dead->o.flags.allocated = 0;
    Unit *carried = w.NewUnit(UNIT_QUAD, HOUSE_SULARI, 14, 10);
    carried->o.flags.isNotOnMap = 1;
    Unit *turned = w.NewUnit(UNIT_QUAD, HOUSE_SULARI, 15, 10);
    // A nonzero deviation makes a unit count for deviatedHouse, so this Sulari quad has to answer
    // as a Caldaris one.
    turned->deviation = 5;
    turned->deviatedHouse = HOUSE_CALDARIS;
    Structure *own = w.Building(STRUCTURE_WINDTRAP, HOUSE_CALDARIS, 0);
    Structure *foreign = w.Building(STRUCTURE_WINDTRAP, HOUSE_SULARI, 0);
    EncodedIndex tile = Index_Make(10 * 64 + 20, INDEX_TILE);

    struct Case {
        const char *what;
        EncodedIndex index;
        // Expected answers of slots 46, 45, 59, 17 and 13, in that order. kind is 1 for a tile, 2
        // for a unit, 3 for a structure; side is 1 for a friend, 0xFFFF for an enemy, 0 for
        // neither. bad is 1 for a tile although it decodes, and the carried enemy shows that side
        // can be 0 while other is 1.
        uint16_t decode, kind, bad, side, other;
    } cases[] = {
        {"tile", tile, 10 * 64 + 20, 1, 1, 0, 0},
        {"live enemy", UnitIndex(enemy), enemy->o.index, 2, 0, 0xFFFF, 1},
        // Dying but still in use: not alive, so "not other", so a friend.
        {"dead unit", UnitIndex(dead), 0xFFFF, 0xFFFF, 0, 1, 0},
        {"carried enemy", UnitIndex(carried), carried->o.index, 2, 0, 0, 1},
        {"deviated to us", UnitIndex(turned), turned->o.index, 2, 0, 1, 0},
        {"own structure", StructureIndex(own), own->o.index, 3, 0, 1, 0},
        {"foreign structure", StructureIndex(foreign), foreign->o.index, 3, 0, 0xFFFF, 1},
        {"structure 200", 0x8000 | 200, 0xFFFF, 0xFFFF, 1, 0, 0},
        {"unit 150", 0x4000 | 150, 0xFFFF, 0xFFFF, 1, 0, 0},
        {"none", 0, 0xFFFF, 0xFFFF, 1, 0, 0},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(w.Call(46, {c.index}), c.decode) << c.what;
        EXPECT_EQ(w.Call(45, {c.index}), c.kind) << c.what;
        EXPECT_EQ(w.Call(59, {c.index}), c.bad) << c.what;
        EXPECT_EQ(w.Call(17, {c.index}), c.side) << c.what;
        EXPECT_EQ(w.Call(13, {c.index}), c.other) << c.what;
    }

    // A deviated running unit fights for its deviator: its own house is now other.
    w.self->deviation = 3;
    w.self->deviatedHouse = HOUSE_SULARI;
    EXPECT_EQ(w.Call(13, {UnitIndex(enemy)}), 0);
    EXPECT_EQ(w.Call(13, {StructureIndex(own)}), 1);
}

TEST(ScriptGeneral, BadIndexComparesTheStructureRecordsOwnIndex) {
    World w;
    Structure *s = w.Building(STRUCTURE_WINDTRAP, HOUSE_CALDARIS, 0);
    EXPECT_EQ(w.Call(59, {StructureIndex(s)}), 0);
    s->o.index = 40;   // a damaged record
    // The index is built from the record's place in the pool, because StructureIndex would now
    // encode 40. The answer is 1 as the record found there no longer carries the index that led to
    // it.
    EXPECT_EQ(w.Call(59, {static_cast<uint16_t>(0x8000 | (s - Structure_PoolGet(0)))}), 1);
}

TEST(ScriptGeneral, Distances) {
    World w;
    Unit *near = w.NewUnit(UNIT_QUAD, HOUSE_SULARI, 13, 14);
    // The distance is the longer axis plus half the shorter, at 256 a tile: 3 tiles across and 4
    // down give 1024 + 384 = 1408.
    EXPECT_EQ(w.Call(3, {UnitIndex(near)}), 4 * 256 + 3 * 128);
    EXPECT_EQ(w.Call(62, {UnitIndex(near)}), 4 * 256 + 3 * 128);
    EXPECT_EQ(w.Call(3, {Index_Make(10 * 64 + 12, INDEX_TILE)}), 2 * 256);
    near->o.flags.allocated = 0;
    EXPECT_EQ(w.Call(3, {UnitIndex(near)}), 0xFFFF);
    EXPECT_EQ(w.Call(62, {UnitIndex(near)}), 0xFFFF);
}

TEST(ScriptGeneral, OrientationAndLinkedUnit) {
    World w;
    Unit *u = w.NewUnit(UNIT_QUAD, HOUSE_SULARI, 13, 14);
    // Directions are signed bytes: 200 is stored as -56 and comes back sign-extended as 0xFFC8.
    u->orientation[0].currentDirection = static_cast<int8_t>(200);
    EXPECT_EQ(w.Call(56, {UnitIndex(u)}), static_cast<uint16_t>(-56));
    u->orientation[0].currentDirection = 100;
    EXPECT_EQ(w.Call(56, {UnitIndex(u)}), 100);
    // 128 lies outside the signed byte range, so it cannot be confused with a real direction.
    EXPECT_EQ(w.Call(56, {0}), 128);
    EXPECT_EQ(w.Call(56, {0x4000 | 150}), 128);

    EXPECT_EQ(w.Call(44, {}), 0xFFFF);
    w.self->o.linkedIndex = static_cast<uint8_t>(u->o.index);
    EXPECT_EQ(w.Call(44, {}), UNIT_QUAD);
    w.self->o.linkedIndex = 200;   // from a damaged saved game
    EXPECT_EQ(w.Call(44, {}), 0xFFFF);
}

TEST(ScriptGeneral, CountsAndFindsOfTheOwnHouse) {
    World w;
    w.NewUnit(UNIT_TANK, HOUSE_CALDARIS, 20, 20);
    w.NewUnit(UNIT_TANK, HOUSE_SULARI, 21, 20);
    Unit *off = w.NewUnit(UNIT_TANK, HOUSE_CALDARIS, 22, 20);
    off->o.flags.isNotOnMap = 1;
    EXPECT_EQ(w.Call(50, {UNIT_TANK}), 2);   // the running unit and one more
    EXPECT_EQ(w.Call(50, {UNIT_QUAD}), 0);

    Structure *foreign = w.Building(STRUCTURE_REFINERY, HOUSE_SULARI, 0);
    Structure *busy = w.Building(STRUCTURE_REFINERY, HOUSE_CALDARIS, 1);
    Structure *idle = w.Building(STRUCTURE_REFINERY, HOUSE_CALDARIS, 0);
    // Given a plain type number, slot 24 looks for an own structure of that type in state 0 and
    // returns its encoded index. Given an encoded index, it answers 1 or 0 for that object. The
    // foreign and busy refineries are there for the search to pass over.
    EXPECT_EQ(w.Call(24, {STRUCTURE_REFINERY}), StructureIndex(idle));
    EXPECT_EQ(w.Call(24, {StructureIndex(idle)}), 1);
    EXPECT_EQ(w.Call(24, {StructureIndex(busy)}), 0);
    EXPECT_EQ(w.Call(24, {StructureIndex(foreign)}), 0);
    EXPECT_EQ(w.Call(24, {0x8000 | 200}), 0);
    EXPECT_EQ(w.Call(24, {UnitIndex(w.self)}), 0);
    EXPECT_EQ(w.Call(24, {Index_Make(5, INDEX_TILE)}), 0);
    idle->state = 2;
    EXPECT_EQ(w.Call(24, {STRUCTURE_REFINERY}), 0);
}

TEST(ScriptGeneral, TextsGoToTheStatusLineAndTheMessageBox) {
    World w;
    ScriptSource s;
    s.texts = {"Credits %d of %d (%d)", "Press a key"};
    ScriptImage image(s, g_unitCommandTable);
    w.state.program = &image.program;
    EXPECT_EQ(w.Call(2, {0, 5, 6, 7}), 0);
    EXPECT_EQ(w.Call(2, {9, 5, 6, 7}), 0);   // beyond the table: nothing
    // The box waits for a key and gives back its character.
    ASSERT_TRUE(TestScreens_Init());
    // The scripted input has to be in place before the call, which does not return until the box
    // gets its key.
    InputScript_Start({{40, 31, 0, 0}});
    bool balanced = false;
    EXPECT_EQ(ScriptAsm_CallCommand(g_teamCommandTable, 11, &w.state, {1}, &balanced), 'a');
    EXPECT_TRUE(balanced);
    InputScript_Stop();
    // This runs after the scripted input has stopped, so a box opened here would wait without a
    // key.
    EXPECT_EQ(ScriptAsm_CallCommand(g_teamCommandTable, 11, &w.state, {7}), 0);   // no such text: no box
    GFX_FreeScreens();

    ScriptProgram none{};
    w.state.program = &none;
    EXPECT_EQ(w.Call(2, {0, 1, 2, 3}), 0);
}

TEST(ScriptGeneral, SpiceSoundRandomAndZero) {
    World w;
    EXPECT_EQ(w.Call(41, {4}), 0);   // no spice anywhere on the stand-in map
    EXPECT_EQ(w.Call(38, {0xFFFF}), 0);
    EXPECT_EQ(w.Call(21, {}), 0);
    Random_SeedLcg(77);
    for (int i = 0; i < 50; i++) {
        // Both ends belong to the range, so 10 and 20 are allowed results.
        uint16_t v = w.Call(23, {10, 20});
        EXPECT_GE(v, 10);
        EXPECT_LE(v, 20);
    }
}
