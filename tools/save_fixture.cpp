/*
 * Builds a fixed world, saves it through the game's own writer, and takes the resulting file apart
 * for tests. The world is filled by hand with values that are easy to tell apart, and its script
 * positions point into small programs installed beforehand. The chunk functions all rest on one
 * walk over the file that notes where each chunk's data lies; reading, rebuilding and patching use
 * that list. They work on bytes alone and need no world.
 */
#include "tools/save_fixture.h"

#include "frame/file.h"
#include "frame/game.h"
#include "frame/timer.h"
#include "gui/gui.h"
#include "gui/hint.h"
#include "gui/strategicmap.h"
#include "gui/viewport.h"
#include "tools/chunk.h"
#include "tools/scriptasm.h"
#include "tools/world_fixture.h"
#include "world/house.h"
#include "world/save.h"
#include "world/scenario.h"
#include "world/script.h"
#include "world/structure.h"
#include "world/tables.h"
#include "world/team.h"
#include "world/unit.h"

#include <cstdio>
#include <cstring>
#include <memory>

void SaveFixture_InstallPrograms(uint16_t words)
{
    // Made anew at every call: a test may have loaded a script file over an
    // installed image, and the next world must not run that.
    static std::unique_ptr<ScriptImage> images[3];
    struct Kind {
        ScriptProgram **program;
        const ScriptCommand *commands;
        uint16_t entries;
    };
    const Kind kinds[3] = {{&g_unitScript, g_unitCommandTable, UNIT_MAX},
                           {&g_structureScript, g_structureCommandTable, STRUCTURE_MAX},
                           {&g_teamScript, g_teamCommandTable, TEAM_ACTION_MAX}};
    for (int k = 0; k < 3; k++) {
        ScriptSource source;
        // Word 7 becomes 0x8007, the jump to word 7. The number shares the word with the top bit,
        // so it has to stay below 0x8000.
        for (uint16_t i = 0; i < words; i++) source.code.push_back(static_cast<uint16_t>(0x8000 | i));
        source.entries.assign(kinds[k].entries, 0);
        auto image = std::make_unique<ScriptImage>(source, kinds[k].commands);
        *kinds[k].program = &image->program;
        // The image lives on the heap, so moving its owner leaves the address just installed
        // valid. The image of the previous call is freed here, after the global pointer has left
        // it.
        images[k] = std::move(image);
    }
}

// The reset comes first and the programs next, so that the instruction positions set below, 7, 3
// and 2, lie within the 40 words installed by default. Later records refer to earlier ones by
// index or pointer, so units must exist before the orders, teams and selection that name them.
void SaveFixture_BuildWorld()
{
    WorldFixture_Reset(0);
    SaveFixture_InstallPrograms();
    g_campaignId = 5;
    g_scenarioId = 7;

    g_scenario.score = 120;
    g_scenario.winFlags = 3;
    g_scenario.loseFlags = 1;
    g_scenario.mapSeed = 4242;
    g_scenario.mapScale = 1;
    g_scenario.timeOut = 900;
    strcpy(g_scenario.pictureBriefing, "HARVEST.WSA");
    // A shorter name over a longer one leaves the longer one's tail behind it.
    memcpy(g_scenario.pictureLose, "LOSTBILD.WSA", 13);
    // Nine bytes cover "LOST.WSA" and its zero; bytes 9 to 11 still hold "WSA" from the longer
    // name. Clearing the field in between would lose that case.
    memcpy(g_scenario.pictureLose, "LOST.WSA", 9);
    strcpy(g_scenario.pictureWin, "WIN1.WSA");
    for (uint16_t i = 0; i < 6; i++) g_scenario.scoreCounters[i] = static_cast<uint16_t>(10 * i + 1);
    // Has to run before slot 3 is filled further down, or it would wipe that entry.
    for (Reinforcement &r : g_scenario.reinforcements) r.unitIndex = 0xFFFF;

    House *player = House_PoolGet(0);
    player->credits = 1500;
    player->storage = 2000;
    player->creditsQuota = 3000;
    // With 256 steps to a tile, 0x0A80 is 10 * 256 + 128, the middle of tile 10.
    player->basePosition = WorldPos{0x0A80, 0x0A80};
    player->rebuildSlots[0] = RebuildSlot{STRUCTURE_WINDTRAP, WorldFixture_Tile(5, 5)};
    House *rival = House_PoolGet(1);
    rival->flags.enemySighted = 1;
    // What the rival's yard needs for its next level.
    rival->ownedTypes = g_structureTypeInfo[STRUCTURE_ROCKET_TURRET].o.prerequisites;
    rival->credits = 700;

    Unit *tank = WorldFixture_Unit(UNIT_TANK, 0, 10, 10, 64);
    tank->orientation[1].currentDirection = -100;
    tank->orientation[1].turnSpeed = -3;
    tank->fireDelay = 7;
    tank->route[0] = 2;
    tank->route[1] = 3;
    tank->route[2] = 0xFF;
    ScriptState &s = tank->o.script;
    s.instruction = 7;
    // The pointer stands at 12 and slots 12 to 14 are filled, so the live values lie from the
    // pointer upward.
    s.stackPointer = 12;
    s.stack[12] = 0xBEEF;
    s.stack[13] = 5;
    s.stack[14] = 0xFFFF;
    s.variables[2] = 0x4001;
    s.returnValue = 0x8002;

    Unit *deviated = WorldFixture_Unit(UNIT_QUAD, 1, 14, 10);
    deviated->deviation = 50;
    deviated->deviatedHouse = HOUSE_BREVANOTH;
    // Too large for one byte: cut to eight bits, 300 would come back as 44.
    deviated->fireDelay = 300;

    Unit *carrier = WorldFixture_Unit(UNIT_CARRYALL, 1, 20, 12);
    Unit *cargo = Unit_New(0xFFFF, UNIT_HARVESTER, 1, UNIT_OFF_MAP, 0);
    // The link is kept in eight bits, so the cargo's index must be below 256 to survive the cast.
    carrier->o.linkedIndex = static_cast<uint8_t>(cargo->o.index);
    carrier->o.flags.carrying = 1;

    Unit *ordered = Unit_New(0xFFFF, UNIT_TRIKE, 0, UNIT_OFF_MAP, 0);
    player->starportOrderHead = ordered->o.index;
    player->starportCountdown = 5;

    Unit *stopped = WorldFixture_Unit(UNIT_SOLDIER, 2, 30, 30);
    stopped->o.script.instruction = SCRIPT_NO_INSTRUCTION;

    g_scenario.reinforcements[3] = Reinforcement{ordered->o.index, LOCATION_EAST, 100, 50, 1};

    Structure *yard = WorldFixture_Structure(STRUCTURE_CONSTRUCTION_YARD, 1, 40, 40);
    yard->upgradeLevel = 1;
    yard->upgradePoints = 0;
    yard->o.script.instruction = 3;
    Structure *factory = WorldFixture_Structure(STRUCTURE_LIGHT_FACTORY, 0, 44, 40);
    factory->state = -1;
    factory->objectType = UNIT_TRIKE;
    factory->countdown = 300;
    // Taken straight from the pool without a map position, so the house is set by hand for the
    // wall and the slab.
    Structure *wall = Structure_PoolAllocate(0xFFFF, STRUCTURE_WALL);
    wall->o.houseId = 0;
    Structure *slab = Structure_PoolAllocate(0xFFFF, STRUCTURE_CONCRETE);
    slab->o.houseId = 1;

    Team *staging = Team_New(1, TEAM_ACTION_STAGING, MOVEMENT_TRACKED, 2, 5);
    staging->script.instruction = 2;
    // A target holds the unit's index with 0x4000 set: index 22 would give 0x4016.
    staging->target = 0x4000 | tank->o.index;
    Unit_JoinTeam(deviated, staging);
    Team_New(2, TEAM_ACTION_GUARD, MOVEMENT_FOOT, 1, 3);

    g_tacticalPos = WorldFixture_Tile(3, 4);
    g_mapCursorPos = WorldFixture_Tile(10, 10);
    g_selectionType = 3;
    g_selectedUnit = tank;
    g_placingStructureType = 0xFFFF;
    g_placingStructure = nullptr;
    g_placingFactoryPos = WorldFixture_Tile(44, 40);
    g_targetingUnit = nullptr;
    g_targetingAction = 0xFFFF;
    g_playedRegions = 0x15;
    g_hintsSeenMessage = 0x5;
    g_hintsSeenOther = 0x80;
    g_timerGame = 5000;
    // With the game timer at 5000, the scenario has been running for 3800 ticks.
    g_scenarioStartTick = 1200;
    g_creditsOverStorage = 30;
    g_starportStock[UNIT_TRIKE] = 3;
    g_starportStock[UNIT_QUAD] = -1;
    g_missileCountdown = 0;
    g_missileUnit = nullptr;
    g_starportOrderStructure = 0xFFFF;
}

Bytes SaveFixture_Save(const char *filename, const char *description)
{
    if (!Save_GameFile(filename, description)) return {};
    FILE *stream = File_OpenStream(FILE_DIR_PERSONAL, filename, "rb");
    if (stream == nullptr) return {};
    Bytes file;
    // An int, because fgetc gives EOF as a value outside the byte range; in a narrower type a 0xFF
    // byte could end the reading early.
    int c;
    while ((c = fgetc(stream)) != EOF) file.push_back(static_cast<uint8_t>(c));
    fclose(stream);
    return file;
}

std::vector<SaveChunk> SaveFixture_Chunks(const Bytes &file)
{
    std::vector<SaveChunk> chunks;
    // Skips the form's tag, its length and its type, four bytes each.
    size_t pos = 12;
    while (pos + 8 <= file.size()) {
        SaveChunk chunk;
        chunk.tag.assign(file.begin() + static_cast<long>(pos), file.begin() + static_cast<long>(pos + 4));
        // Lengths are stored high byte first: 00 00 01 02 is 258.
        chunk.length = static_cast<uint32_t>(file[pos + 4] << 24 | file[pos + 5] << 16 | file[pos + 6] << 8 | file[pos + 7]);
        chunk.offset = pos + 8;
        // Compares with the bytes left instead of adding first, so a huge length cannot wrap
        // around. A chunk that runs past the end gets the data there is, while its length field
        // keeps the stored value.
        size_t end = chunk.length <= file.size() - chunk.offset ? chunk.offset + chunk.length : file.size();
        chunk.data.assign(file.begin() + static_cast<long>(chunk.offset), file.begin() + static_cast<long>(end));
        chunks.push_back(chunk);
        // Chunks of odd length are followed by one pad byte: data of 5 bytes at 20 ends at 25, and
        // the next chunk starts at 26.
        pos = end + (chunk.length & 1);
    }
    return chunks;
}

// Empty data can also mean that the chunk is there with nothing in it.
Bytes SaveFixture_ChunkData(const Bytes &file, const std::string &tag)
{
    for (const SaveChunk &chunk : SaveFixture_Chunks(file)) {
        if (chunk.tag == tag) return chunk.data;
    }
    return {};
}

Bytes SaveFixture_Rebuild(const Bytes &file, std::initializer_list<const char *> tags)
{
    std::vector<SaveChunk> chunks = SaveFixture_Chunks(file);
    ChunkWriter out("FORM", "SCEN");
    // The outer loop runs over the tags, so their order decides the order in the file. Chunks
    // sharing a tag are all copied, and a tag listed twice copies them twice.
    for (const char *tag : tags) {
        for (const SaveChunk &chunk : chunks) {
            if (chunk.tag == tag) out.chunk(chunk.tag, chunk.data);
        }
    }
    return out.build();
}

bool SaveFixture_Patch(Bytes *file, const std::string &tag, size_t offset, int width, uint32_t value)
{
    for (const SaveChunk &chunk : SaveFixture_Chunks(*file)) {
        if (chunk.tag != tag) continue;
        // Measured against the bytes really present, not the stored length, so a cut chunk is not
        // written past its end.
        if (offset + static_cast<size_t>(width) > chunk.data.size()) return false;
        // Writes into the file itself, since the chunk list holds copies. With width 2, 0x1234 is
        // stored as 34 12. The width may be at most 4, as a shift by 32 or more is undefined for
        // this type.
        for (int i = 0; i < width; i++) (*file)[chunk.offset + offset + static_cast<size_t>(i)] = static_cast<uint8_t>(value >> (8 * i));
        return true;
    }
    return false;
}
