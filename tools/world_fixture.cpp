/*
 * Puts the global game state into a fixed starting condition, lets a test add ground, units and
 * structures to it, and folds the result into one number. The reset comes first, since the other
 * helpers write into the pools and map it prepares. Unit scripts are assembled from text and
 * swapped in through a global pointer for the life of an object. All of this works on the
 * program's own globals, so one test's changes stay until the next reset.
 */
#include "tools/world_fixture.h"

#include "frame/game.h"
#include "frame/game_scenario.h"
#include "frame/settings.h"
#include "frame/timer.h"
#include "gui/gui.h"
#include "gui/status.h"
#include "gui/tiles.h"
#include "gui/viewport.h"
#include "tools/map_fixtures.h"
#include "tools/scriptasm.h"
#include "tools/test_screens.h"
#include "world/house.h"
#include "world/map.h"
#include "world/random.h"
#include "world/scenario.h"
#include "world/structure.h"
#include "world/tables.h"
#include "world/team.h"
#include "world/tileanimation.h"
#include "world/explosion.h"
#include "world/unit.h"

#include <cstring>
#include <string>

// Row by row on a map 64 wide: (3, 2) gives 131. There is no range check, so x = 64 would name the
// first tile of the next row.
PackedTile WorldFixture_Tile(int x, int y)
{
    return static_cast<PackedTile>(y * 64 + x);
}

std::string WorldFixture_StatusTexts()
{
    std::string all;
    for (const StatusSlot &slot : Status_Peek()->slots) {
        // Empty slots are skipped before the separator is added, so texts in slots 0 and 2 alone
        // are joined by a single blank.
        if (slot.text[0] == '\0') continue;
        if (!all.empty()) all += ' ';
        all += slot.text;
    }
    return all;
}

void WorldFixture_Reset(uint8_t playerHouse)
{
    // The status line that selections post to draws on the screens, which
    // an earlier test may have freed.
    TestScreens_Init();
    MapFixture_InstallTileGroups();
    // The world as a new scenario finds it, on a game clock that starts anew.
    Game_ResetWorld();
    g_timerGame = 0;
    Game_StartWorldTimers();
    g_loadInProgress = 0;
    // Nothing offered yet: the factories' queries write these bytes and
    // nothing else clears them.
    for (UnitTypeInfo &row : g_unitTypeInfo) row.o.available = 0;
    for (StructureTypeInfo &row : g_structureTypeInfo) row.o.available = 0;
    for (MapTile &cell : g_mapTiles) {
        cell.groundTileId = g_tileIdTerrainBase;
        cell.isUnveiled = 1;
    }
    memset(&g_scenario, 0, sizeof(g_scenario));
    // The returned pointer is used unchecked, so the world reset has to come before this loop. The
    // player's house is marked human only after it.
    for (uint8_t h = 0; h < HOUSE_MAX; h++) House_PoolAllocate(h)->unitCountMax = kWorldFixtureUnitCap;
    g_playerHouseId = playerHouse;
    House_PoolGet(playerHouse)->flags.human = 1;
    g_scenarioId = 1;
    g_campaignId = 0;
    g_enhancedRules = 1;
    g_debugGame = 0;
    g_debugScenario = 0;
    g_gameOptions.gameSpeed = 2;
    g_gameOptions.hintsOn = 0;   // a hint would wait for a key
    g_settings.language = LANGUAGE_ENGLISH;
    g_selectionType = 4;
    g_viewportDissolveIn = 0;   // an earlier mode change's dissolve is not this screen's
    g_tacticalPosNext = 0;
    g_mapCursorPos = g_mapCursorPosNext = 0;   // no map cursor carried over to be drawn
    g_selectionTile = 0xFFFF;
    g_airUnitsToDraw = 0;
    g_groundUnitsToDraw = 0;
    // The digest includes both generators' states, so two runs can match only when they start from
    // the same seeds.
    Random_SeedShift(0x123456);
    Random_SeedLcg(0x4321);
}

void WorldFixture_Paint(int x, int y, std::initializer_list<const char *> rows)
{
    int row = 0;
    for (const char *text : rows) {
        for (int col = 0; text[col] != '\0'; col++) {
            int tx = x + col, ty = y + row;
            // Rows may overhang the map. Without this test a character at column 64 would be
            // painted at column 0 of the row below.
            if (tx < 0 || tx > 63 || ty < 0 || ty > 63) continue;
            MapTile &cell = g_mapTiles[WorldFixture_Tile(tx, ty)];
            switch (text[col]) {
            case '.': cell.groundTileId = g_tileIdTerrainBase; break;
            case 'd': cell.groundTileId = g_tileIdTerrainBase + 32; break;
            case 'r': cell.groundTileId = g_tileIdTerrainBase + 16; break;
            case 'm': cell.groundTileId = g_tileIdTerrainBase + 48; break;
            case 's': cell.groundTileId = g_tileIdTerrainBase + 49; break;
            case 'S': cell.groundTileId = g_tileIdTerrainBase + 65; break;
            case '#': cell.groundTileId = g_tileIdWallBase + 1; break;
            case 'B': cell.groundTileId = g_tileIdBloom; break;
            // A blank, like any character not listed, still takes up a column but leaves the cell
            // as it was.
            default: break;
            }
        }
        row++;
    }
}

Unit *WorldFixture_Unit(uint8_t type, uint8_t houseId, int x, int y, uint8_t orientation)
{
    return Unit_New(0xFFFF, type, houseId, Tile_PackedToCentre(WorldFixture_Tile(x, y)), orientation);
}

Structure *WorldFixture_Structure(uint8_t type, uint8_t houseId, int x, int y)
{
    // Only the fields set below are filled in here, past the normal creation routine. When no
    // structure comes back, nothing is written.
    Structure *s = MapFixture_PutStructure(WorldFixture_Tile(x, y), type, houseId);
    if (s == nullptr) return nullptr;
    s->o.flags.allocated = 1;
    s->o.hitpoints = g_structureTypeInfo[type].o.hitpoints;
    // A tile is 256 position units wide, so column 3 becomes 0x300, with no half-tile added as for
    // a unit's centre.
    s->o.position = WorldPos{static_cast<uint16_t>(x << 8), static_cast<uint16_t>(y << 8)};
    s->o.linkedIndex = 0xFF;
    g_mapTiles[WorldFixture_Tile(x, y)].houseId = houseId;
    return s;
}

namespace {

// Takes every value as eight bytes, lowest first, whatever the width of the field it came from.
// The multiplication after each XOR makes the order count: adding 1 then 2 differs from adding 2
// then 1.
struct Hash {
    uint64_t value = 1469598103934665603ull;
    void add(uint64_t v)
    {
        for (int i = 0; i < 8; i++) {
            value ^= (v >> (8 * i)) & 0xFF;
            value *= 1099511628211ull;
        }
    }
};

void AddObject(Hash &h, const Object &o)
{
    h.add(o.index);
    h.add(o.type);
    h.add(o.linkedIndex);
    h.add(Object_FlagsToWord(o.flags));
    h.add(o.houseId);
    h.add(o.seenByHouses);
    h.add(o.position.x | o.position.y << 16);
    h.add(o.hitpoints);
    const ScriptState &s = o.script;
    h.add(s.delay);
    h.add(s.instruction);
    h.add(s.returnValue);
    h.add(s.framePointer | s.stackPointer << 8 | s.inSubroutine << 16);
    // The whole stack goes in, not just the part in use, so leftovers of earlier calls also change
    // the digest.
    for (uint16_t v : s.variables) h.add(v);
    for (uint16_t v : s.stack) h.add(v);
}

void AddPos(Hash &h, WorldPos p)
{
    h.add(p.x | static_cast<uint32_t>(p.y) << 16);
}

} // namespace

// Walks whole pools, unused slots included, so stale data in a freed slot counts as a difference.
// Fields are added by name rather than as raw structs, which keeps padding bytes out; a new field
// that affects the game has to be added here to be noticed.
uint64_t WorldFixture_Digest()
{
    Hash h;
    for (uint16_t i = 0; i < UNIT_POOL_SIZE; i++) {
        const Unit &u = *Unit_PoolGet(i);
        AddObject(h, u.o);
        AddPos(h, u.stepGoal);
        AddPos(h, u.prevPosition);
        AddPos(h, u.prevPosition2);
        // Several fields share a word at separate shifts. The one that goes to bit 32 is widened
        // first, since a 32-bit value cannot be shifted that far.
        h.add(u.home | u.attackTarget << 16 | static_cast<uint64_t>(u.moveTarget) << 32);
        h.add(u.action | u.nextAction << 8 | u.load << 16 | u.deviation << 24 | static_cast<uint64_t>(u.deviatedHouse) << 32);
        h.add(u.fireDelay | u.stepDistance << 16 | static_cast<uint64_t>(u.animTimer) << 32);
        // The casts keep a negative value within its own byte: -1 becomes 0xFF instead of setting
        // all the bits above it.
        for (const Orientation &o : u.orientation) h.add(static_cast<uint8_t>(o.turnSpeed) | static_cast<uint8_t>(o.targetDirection) << 8 | static_cast<uint8_t>(o.currentDirection) << 16);
        h.add(u.stepPerTick | u.stepAccumulator << 8 | u.speed << 16 | u.speedPercent << 24);
        h.add(u.drawOffset | static_cast<uint8_t>(u.animFrame) << 8 | u.blinkCounter << 16 | u.teamIndex << 24);
        for (uint8_t r : u.route) h.add(r);
    }
    // The list's order matters as well: the same units listed in another order give another
    // digest.
    for (uint16_t i = 0; i < g_unitCount; i++) h.add(g_unitList[i]->o.index);
    for (uint16_t i = 0; i < STRUCTURE_POOL_SIZE; i++) {
        const Structure &s = *Structure_PoolGet(i);
        AddObject(h, s.o);
        h.add(s.countdown | s.fraction << 16 | static_cast<uint64_t>(static_cast<uint16_t>(s.state)) << 32);
        h.add(s.objectType | s.hitpointCap << 16);
    }
    for (uint8_t i = 0; i < HOUSE_POOL_SIZE; i++) {
        const House &o = *House_PoolGet(i);
        h.add(o.unitCount | o.seenEnemyUnits << 16 | static_cast<uint64_t>(o.seenAlliedUnits) << 32);
        h.add(o.flags.used | o.flags.enemySighted << 1 | o.harvesterPending << 8);
        h.add(o.enemyWarningCountdown | o.wormWarningCountdown << 16);
        h.add(o.credits | o.ownedTypes << 16);
    }
    for (uint16_t i = 0; i < TEAM_POOL_SIZE; i++) {
        const Team &t = *Team_PoolGet(i);
        h.add(t.flags.used | t.memberCount << 8 | t.target << 16);
        for (uint16_t v : t.script.variables) h.add(v);
    }
    for (const MapTile &cell : g_mapTiles) {
        uint32_t word;
        // Reads the cell's first four bytes as they lie in memory, so this part depends on the
        // platform's byte order and bit-field layout.
        memcpy(&word, &cell, sizeof(word));
        h.add(word);
    }
    h.add(Random_ShiftState());
    h.add(Random_LcgState());
    return h.value;
}

// A result of 0 from the target search leads to wandering; otherwise the same result is pushed
// again as the argument of the next call. Once walking, the unit looks for a target again only
// when the route step answers 0.
const char *const kWorldFixtureBattleProgram = R"(
start:
    CMD 28 0         ; the best target
    PUSHRET
    JZ wander
    PUSHRET
    CALL 58          ; take it as the target
    DROP 1
    CALL 61          ; aim
    CALL 8           ; shoot
    CMD 16 3         ; delay
    JUMP start
wander:
    CMD 48 49153     ; a tile nearby
    PUSHRET
    POPVAR 2
walk:
    PUSHVAR 2
    CALL 12          ; route step
    DROP 1
    PUSHRET
    JZ start
    JUMP walk
)";

// Variable 2 keeps the first answer, so a move target changed later is not followed. The endless
// loop at the end keeps the script from running past its last instruction.
const char *const kWalkToMoveTargetProgram = R"(
start:
    CMD 0 1          ; the move target
    PUSHRET
    POPVAR 2
again:
    PUSHVAR 2
    CALL 12          ; route step
    DROP 1
    PUSHRET
    JZ arrived
    JUMP again
arrived:
    SETRET 77
done:
    JUMP done
)";

// The old program pointer is taken before the body replaces it. Objects that overlap must end in
// reverse order, or a pointer to a destroyed image is put back.
UnitProgram::UnitProgram(const char *text) : saved(g_unitScript)
{
    std::string source;
    for (int t = 0; t < UNIT_MAX; t++) source += ".entry " + std::to_string(t) + " start\n";
    source += text;
    ScriptSource assembled;
    // A failure without a message gets one, so an empty error means success. The image is
    // installed either way; check the error before running units.
    if (!ScriptAsm_Assemble(source, &assembled, &error) && error.empty()) error = "not assembled";
    image = std::make_unique<ScriptImage>(assembled, g_unitCommandTable);
    g_unitScript = &image->program;
}

UnitProgram::~UnitProgram()
{
    // Runs before the members are destroyed, so the global never points into a freed image.
    g_unitScript = saved;
}
