// Saved games: the byte layout our writer produces, save and load as a fixed
// point, chunks in any order, the older layout, and damaged or hostile files
// that must leave the running game as it was.
#include "frame/file.h"
#include "frame/game.h"
#include "frame/timer.h"
#include "gui/gui.h"
#include "gui/hint.h"
#include "gui/strategicmap.h"
#include "tools/capture.h"
#include "tools/chunk.h"
#include "tools/input_script.h"
#include "tools/save_fixture.h"
#include "tools/temptree.h"
#include "tools/world_fixture.h"
#include "world/house.h"
#include "world/map.h"
#include "world/random.h"
#include "world/save.h"
#include "world/scenario.h"
#include "world/structure.h"
#include "world/tables.h"
#include "world/team.h"
#include "world/unit.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// Gives each test its own file tree and a freshly built world. The tree is a member, so it exists
// before SetUp opens the file system in it and is removed only after TearDown has closed it. Most
// tests save a world, alter the bytes, feed them back through Load and compare Digest before and
// after, so a refused file shows up as an unchanged digest.
struct SaveGame : testing::Test {
    TempTree tree;
    void SetUp() override
    {
        ASSERT_TRUE(File_Init());
        SaveFixture_BuildWorld();
    }
    void TearDown() override { File_Uninit(); }

    // Writes straight into the personal folder, past the game's own save code. Load puts the file
    // there in upper case and asks for it in lower case, so it also relies on the lookup ignoring
    // case.
    void Put(const char *name, const Bytes &file) const { tree.write(tree.personal + "/" + name, file); }
    Bytes Slot(const char *name) const { return tree.read(tree.personal + "/" + name); }
    // The random generators are not part of a saved game.
    static uint64_t Digest()
    {
        // Fixed seeds take the generators' state out of the comparison. The call has a side
        // effect: whatever draws random numbers after a Digest starts again from these seeds.
        Random_SeedShift(1);
        Random_SeedLcg(1);
        return WorldFixture_Digest();
    }
    // Loads the file from slot 9 and reports whether it loaded and what was printed.
    bool Load(const Bytes &file, std::string *err = nullptr)
    {
        Put("_SAVE009.DAT", file);
        // The capture must begin before the load, and its text is read while it is still in scope;
        // only the load's own output lands in err.
        StderrCapture capture;
        bool loaded = Load_GameFile("_save009.dat");
        std::string text = capture.text();
        if (err != nullptr) *err = text;
        return loaded;
    }
};

// Low byte first: the bytes 90 02 read as 0x0290. There is no bounds check, so the caller makes
// sure that at + 1 is inside the data.
uint16_t LE16(const Bytes &b, size_t at)
{
    return static_cast<uint16_t>(b[at] | b[at + 1] << 8);
}

// Low byte first as well, as the fields inside chunks are stored. The length in the FORM header
// runs the other way, high byte first, and is put together by hand where it is checked.
uint32_t LE32(const Bytes &b, size_t at)
{
    return static_cast<uint32_t>(b[at] | b[at + 1] << 8 | b[at + 2] << 16 | b[at + 3] << 24);
}

// The line a refused load prints last. It holds the slot name that Load uses, so the two have to
// change together.
const char kLoadError[] = "Error while loading savegame '_save009.dat'.\n";

}  // namespace

TEST_F(SaveGame, LayoutOfTheWorkedCase)
{
    // 2 houses, 10 units, 5 structures with a fixed record, 3 teams and 40 kept cells.
    House_PoolClear();
    for (uint8_t h = 0; h < 2; h++) House_PoolAllocate(h)->unitCountMax = 25;
    House_PoolGet(0)->flags.human = 1;
    Unit_PoolClear();
    Structure_PoolClear();
    Team_PoolClear();
    Map_GenerateTerrain(99);
    // A cell is kept in the file when it is unveiled or holds a unit or structure. Covering them
    // all first leaves the number of kept cells under the test's control.
    for (MapTile &cell : g_mapTiles) cell.isUnveiled = 0;
    Unit *units[10];
    for (int i = 0; i < 10; i++) units[i] = WorldFixture_Unit(UNIT_TANK, 1, 5 + 3 * i, 50);
    for (Unit *u : units) ASSERT_NE(u, nullptr);
    // Set on purpose so that the save has something to drop: bit 15 must be 0 in the stored flags
    // and still 0 after the load.
    units[0]->o.flags.unused15 = 1;
    // Two different states, a script at its first code word and one that does not run, which both
    // reach the file as position 0.
    units[0]->o.script.instruction = 0;
    units[1]->o.script.instruction = SCRIPT_NO_INSTRUCTION;
    units[2]->orientation[0].currentDirection = -5;
    for (int i = 0; i < 4; i++) ASSERT_NE(WorldFixture_Structure(STRUCTURE_WINDTRAP, 1, 5 + 3 * i, 30), nullptr);
    // Concrete has one fixed record instead of one from the free range. It is the fifth structure,
    // and its record must come after the four windtraps, at 4 * 88 = 352.
    Structure *slab = Structure_PoolAllocate(0xFFFF, STRUCTURE_CONCRETE);
    ASSERT_NE(slab, nullptr);
    Structure *placed = Structure_PoolGet(0);
    placed->state = -1;
    for (int i = 0; i < 3; i++) ASSERT_NE(Team_New(1, TEAM_ACTION_NORMAL, MOVEMENT_TRACKED, 1, 2), nullptr);
    // Counts the cells already occupied, then unveils tiles along row 2 until 40 are kept. With 26
    // occupied cells, x would run from 0 to 13. Row 2 is clear of the tanks in row 50 and the
    // windtraps from row 30, so no cell is counted twice.
    int kept = 0;
    for (const MapTile &cell : g_mapTiles) kept += cell.hasUnit || cell.hasStructure;
    for (int x = 0; kept < 40; x++, kept++) g_mapTiles[WorldFixture_Tile(x, 2)].isUnveiled = 1;
    g_placingStructureType = 0xFFFF;
    g_selectedUnit = nullptr;

    Bytes file = SaveFixture_Save("_save000.dat", "worked");
    ASSERT_FALSE(file.empty());
    EXPECT_EQ(Bytes(file.begin(), file.begin() + 4), Bytes_Of("FORM"));
    // The form's length is stored high byte first and leaves out the eight bytes of the FORM tag
    // and the length itself.
    EXPECT_EQ(static_cast<size_t>(file[4] << 24 | file[5] << 16 | file[6] << 8 | file[7]), file.size() - 8);
    EXPECT_EQ(Bytes(file.begin() + 8, file.begin() + 12), Bytes_Of("SCEN"));

    std::vector<SaveChunk> chunks = SaveFixture_Chunks(file);
    const char *tags[] = {"NAME", "INFO", "PLYR", "UNIT", "BLDG", "MAP ", "TEAM", "TARM"};
    // Each length is a record size times a count: "worked" and its terminator 7, INFO 2 + 328,
    // PLYR 2 * 66, UNIT 10 * 128, BLDG 5 * 88, MAP 40 * 6, TEAM 3 * 83 and TARM 10 * 18. A field
    // added to a record, or a compiler's padding written out with it, would show here.
    const uint32_t lengths[] = {7, 330, 132, 1280, 440, 240, 249, 180};
    ASSERT_EQ(chunks.size(), 8u);
    for (size_t i = 0; i < 8; i++) {
        EXPECT_EQ(chunks[i].tag, tags[i]);
        EXPECT_EQ(chunks[i].length, lengths[i]) << tags[i];
    }
    // The odd TEAM chunk is padded: TARM starts on an even offset.
    EXPECT_EQ(chunks[7].offset - 8, chunks[6].offset + 250);

    // INFO opens with the version word 0x0290, low byte first. The other fields are counted from
    // behind it, which is why their offsets are written as 2 + n.
    const Bytes &info = chunks[1].data;
    EXPECT_EQ(info[0], 0x90);
    EXPECT_EQ(info[1], 0x02);
    EXPECT_EQ(info[2 + 235], 0xFF) << "no placing structure type: one byte";
    EXPECT_EQ(LE16(info, 2 + 238), 0xFFFF);

    const Bytes &unit = chunks[3].data;
    EXPECT_EQ(LE32(unit, 4) & 0x8000, 0u) << "bit 15 of the flags is not kept";
    // A neighbouring bit that is kept shows that the flags were written and not just zeroed.
    EXPECT_NE(LE32(unit, 4) & 1, 0u);
    EXPECT_EQ(LE32(unit, 16 + 2), 0u) << "the first code word";
    EXPECT_EQ(LE32(unit, 128 + 16 + 2), 0u) << "a script that does not run";
    EXPECT_EQ(LE32(unit, 16 + 6), 0u) << "no program pointer";
    // Unit records are 128 bytes, so this is the third unit, with its first orientation at byte
    // 98. The direction is one signed byte: -5 is stored as 0xFB, and without the cast it would
    // read as 251.
    EXPECT_EQ(static_cast<int8_t>(unit[2 * 128 + 98 + 2]), -5);

    const Bytes &bldg = chunks[4].data;
    EXPECT_EQ(LE16(bldg, 84), 0xFFFF) << "state -1";
    EXPECT_EQ(LE16(bldg, 4 * 88), STRUCTURE_INDEX_CONCRETE) << "the fixed record comes last";

    ASSERT_TRUE(Load(file));
    EXPECT_EQ(g_placingStructureType, 0xFFFF);
    EXPECT_EQ(Structure_PoolGet(0)->state, -1);
    // The units' old pointers serve only to give the index; the record is looked up again in the
    // pool that the load filled.
    EXPECT_EQ(Unit_PoolGet(units[2]->o.index)->orientation[0].currentDirection, -5);
    EXPECT_EQ(Unit_PoolGet(units[0]->o.index)->o.flags.unused15, 0u);
}

TEST_F(SaveGame, DescriptionsAreCutTo255Bytes)
{
    struct Case {
        size_t length;
        uint32_t stored;
        bool terminated;
    };
    // The stored length is the text plus its terminator, capped at 255. 254 characters just fit
    // with the terminator; 300 are cut to 255 and leave no room for one. 9 and 10 characters give
    // an even and an odd chunk, so both padding cases are met.
    for (const Case &c : {Case{9, 10, true}, Case{10, 11, true}, Case{254, 255, true}, Case{300, 255, false}}) {
        std::string text(c.length, 'd');
        Bytes file = SaveFixture_Save("_save001.dat", text.c_str());
        ASSERT_FALSE(file.empty());
        const SaveChunk name = SaveFixture_Chunks(file)[0];
        EXPECT_EQ(name.length, c.stored) << c.length;
        EXPECT_EQ(name.data.back() == 0, c.terminated) << c.length;
        EXPECT_EQ(file[name.offset + name.length + (name.length & 1)], 'I') << "INFO follows, after a pad byte if odd";
    }
}

TEST_F(SaveGame, SaveLoadSaveIsAFixedPoint)
{
    Bytes first = SaveFixture_Save("_save000.dat", "busy");
    ASSERT_FALSE(first.empty());
    ASSERT_TRUE(Load_GameFile("_save000.dat"));
    const uint64_t loaded = Digest();
    Bytes second = SaveFixture_Save("_save001.dat", "busy");
    ASSERT_TRUE(Load_GameFile("_save001.dat"));
    EXPECT_EQ(Digest(), loaded);
    Bytes third = SaveFixture_Save("_save002.dat", "busy");
    // The first load may normalise values the built world had, such as timers that restart at 0,
    // so the first file is held only to the same size. From the second save on, the bytes must no
    // longer change.
    EXPECT_EQ(second, third);
    EXPECT_EQ(first.size(), second.size());
}

TEST_F(SaveGame, LoadRestoresTheGlobalsAndAppliesTheFixUps)
{
    Unit *tank = g_selectedUnit;
    // Taken before the load, which refills the unit pool; the selection is then expected at the
    // record with this index.
    const uint16_t tankIndex = tank->o.index;
    Bytes file = SaveFixture_Save("_save000.dat", "busy");
    g_timerGame = 9000;
    ASSERT_TRUE(Load(file));

    EXPECT_EQ(g_selectedUnit, Unit_PoolGet(tankIndex));
    EXPECT_EQ(g_selectionTypeNext, 3);
    // The start tick is rebased on the running timer so that the time already played is kept: with
    // 3800 ticks played and the timer at 9000, the scenario counts as started at 5200.
    EXPECT_EQ(g_scenarioStartTick, 9000u - 3800u);
    EXPECT_EQ(g_campaignId, 5);
    EXPECT_EQ(g_scenarioId, 7);
    EXPECT_EQ(g_playedRegions, 0x15u);
    EXPECT_EQ(g_hintsSeenOther, 0x80u);
    EXPECT_EQ(g_creditsOverStorage, 30);
    EXPECT_EQ(g_starportStock[UNIT_QUAD], -1);
    EXPECT_EQ(g_playerHouseId, 0u);
    EXPECT_EQ(g_playerHouse, House_PoolGet(0));
    EXPECT_STREQ(g_scenario.pictureLose, "LOST.WSA");
    EXPECT_EQ(g_scenario.reinforcements[3].location, LOCATION_EAST);

    const Unit *loaded = Unit_PoolGet(tankIndex);
    EXPECT_EQ(loaded->o.script.instruction, 7u);
    // The file holds 0 in place of the program pointer, so the load has to set it again for each
    // unit before a script can run.
    EXPECT_EQ(loaded->o.script.program, g_unitScript);
    EXPECT_EQ(loaded->o.script.stack[12], 0xBEEF);
    EXPECT_EQ(loaded->orientation[1].currentDirection, -100);
    EXPECT_EQ(loaded->o.script.delay, 0);
    EXPECT_EQ(loaded->animTimer, 0);

    // The checks below sit inside loops that skip most records. These flags make the test fail if
    // no deviated unit or no construction yard turned up at all, when the loops would otherwise
    // pass without checking anything.
    bool sawDeviated = false, sawYard = false;
    for (uint16_t i = 0; i < g_unitCount; i++) {
        const Unit *u = g_unitList[i];
        EXPECT_NE(u->o.seenByHouses & (1 << u->o.houseId), 0) << "a unit is seen by its own house";
        if (u->deviation == 0) continue;
        sawDeviated = true;
        // 300 does not fit in a byte: cut to eight bits it would come back as 300 - 256 = 44.
        EXPECT_EQ(u->fireDelay, 300) << "TARM keeps all 16 bits";
        EXPECT_EQ(u->deviatedHouse, HOUSE_BREVANOTH);
    }
    for (uint16_t i = 0; i < STRUCTURE_POOL_SIZE; i++) {
        const Structure *s = Structure_PoolGet(i);
        // This loop walks the whole pool, not a list of live structures, so unused records have to
        // be skipped by their flag.
        if (s->o.type != STRUCTURE_CONSTRUCTION_YARD || !s->o.flags.used) continue;
        sawYard = true;
        EXPECT_EQ(s->upgradePoints, 100) << "an upgrade is still possible";
    }
    EXPECT_TRUE(sawDeviated && sawYard);
    EXPECT_EQ(House_PoolGet(0)->starportCountdown, 5);
    EXPECT_EQ(g_loadInProgress, 0);
}

TEST_F(SaveGame, ChunksInAnotherOrderGiveTheSameWorld)
{
    Bytes file = SaveFixture_Save("_save000.dat", "busy");
    ASSERT_TRUE(Load(file));
    const uint64_t inOrder = Digest();
    // Saved while the world from the in-order load is still in place; the rebuild below replaces
    // it.
    Bytes again = SaveFixture_Save("_save001.dat", "busy");

    // Starts the second load from a different world, so that it cannot pass on what the first one
    // left behind.
    SaveFixture_BuildWorld();
    // TARM comes ahead of the units it adds to, BLDG ahead of INFO and PLYR, and MAP ahead of
    // UNIT. A loader that applied each chunk as it met it would use records that are not there
    // yet.
    Bytes reordered = SaveFixture_Rebuild(file, {"NAME", "TARM", "BLDG", "INFO", "TEAM", "MAP ", "UNIT", "PLYR"});
    ASSERT_TRUE(Load(reordered));
    EXPECT_EQ(Digest(), inOrder);
    EXPECT_EQ(SaveFixture_Save("_save002.dat", "busy"), again) << "upgrade points and TARM fields included";
}

TEST_F(SaveGame, UnknownChunksAreNamedAndSkipped)
{
    Bytes file = SaveFixture_Save("_save000.dat", "busy");
    ASSERT_TRUE(Load(file));
    const uint64_t plain = Digest();

    std::vector<SaveChunk> chunks = SaveFixture_Chunks(file);
    ChunkWriter out("FORM", "SCEN");
    for (const SaveChunk &c : chunks) {
        out.chunk(c.tag, c.data);
        // Five bytes make an odd chunk, so skipping it must include the pad byte or the next tag
        // is misread. The second tag begins with an escape character, which has to be printed as
        // '?' so that a tag cannot send control codes to the terminal.
        if (c.tag == "PLYR") out.chunk("ZQXJ", Bytes(5, 7)).chunk(std::string("\x1b[2J", 4), Bytes(2, 0));
    }
    std::string err;
    ASSERT_TRUE(Load(out.build(), &err));
    EXPECT_NE(err.find("Unknown chunk in savegame: ZQXJ (length: 5). Skipped.\n"), std::string::npos) << err;
    EXPECT_NE(err.find("Unknown chunk in savegame: ?[2J (length: 2). Skipped.\n"), std::string::npos) << err;
    EXPECT_EQ(err.find('\x1b'), std::string::npos);
    EXPECT_EQ(Digest(), plain);
}

// Each chunk of the world is needed: without one (or with its tag damaged) the
// load would go on with every unit, structure or team gone.
TEST_F(SaveGame, AFileLackingAPartOfTheWorldIsRefused)
{
    Bytes file = SaveFixture_Save("_save000.dat", "busy");
    const char *all[] = {"PLYR", "UNIT", "BLDG", "MAP ", "TEAM", "TARM"};
    const uint64_t before = Digest();
    for (const char *lacking : all) {
        ChunkWriter dropped("FORM", "SCEN");
        ChunkWriter damaged("FORM", "SCEN");
        for (const SaveChunk &c : SaveFixture_Chunks(file)) {
            std::string tag = c.tag;
            // The whole tag is compared before the next line changes its last character. UNIT
            // becomes UNIU and "MAP " becomes "MAP!"; none of the results is the tag of another
            // chunk, so the damaged file lacks exactly one part as well.
            if (tag != lacking) dropped.chunk(tag, c.data);
            if (tag == lacking) tag[3] = static_cast<char>(tag[3] + 1);   // BLDG reads BLDH
            damaged.chunk(tag, c.data);
        }
        for (const Bytes &bad : {dropped.build(), damaged.build()}) {
            std::string err;
            EXPECT_FALSE(Load(bad, &err)) << lacking;
            // Searched for inside the output, not compared with all of it, because the file with
            // the damaged tag may also report an unknown chunk. The reason must stand directly
            // before the closing error line.
            EXPECT_NE(err.find(std::string("Saved game: no \"") + lacking + "\" chunk.\n" + kLoadError), std::string::npos)
                << err;
            EXPECT_EQ(Digest(), before) << lacking;
        }
    }
}

// Only the current version and the older layout's are read; any other
// version word is refused, not taken for the older layout.
TEST_F(SaveGame, UnknownVersionWordsAreRefused)
{
    // A marker: restarting a scenario from the older layout sets the mode to 2, so a 1 afterwards
    // shows that no restart took place.
    g_gameMode = 1;
    Bytes file = SaveFixture_Save("_save000.dat", "busy");
    const uint64_t before = Digest();
    // The two versions that are read are 0x0290 and 0x0100. The list has close neighbours of both,
    // 0x0290 with its bytes swapped, and the two extremes.
    for (uint16_t version : {0x0000, 0x0001, 0x0190, 0x0280, 0x0291, 0x0300, 0x9002, 0xFFFF}) {
        Bytes bad = file;
        ASSERT_TRUE(SaveFixture_Patch(&bad, "INFO", 0, 2, version));
        std::string err;
        EXPECT_FALSE(Load(bad, &err)) << std::hex << version;
        EXPECT_NE(err.find("is not one this program reads.\n"), std::string::npos) << err;
        EXPECT_EQ(g_gameMode, 1u) << "no scenario restarts";
        EXPECT_EQ(Digest(), before) << std::hex << version;
    }
}

TEST_F(SaveGame, TheOlderLayoutRestartsItsScenario)
{
    tree.write("data/SCENA004.INI", "[BASIC]\n");
    // The file system is closed and opened again so that the scenario file just written into the
    // data folder is found.
    File_Uninit();
    ASSERT_TRUE(File_Init());
    Bytes info(2 + 254, 0);
    info[0] = 0x00;
    info[1] = 0x01;               // version 0x0100
    info[2 + 250] = 4;            // scenario
    info[2 + 252] = 3;            // campaign step
    Bytes house(66, 0);
    house[0] = 1;
    house[4] = 2;                 // human
    Bytes other(66, 0);
    other[0] = 4;
    // The house that is not human comes first, so the player's house must be found by its flag
    // (bit 1 of byte 4), not by its place in the chunk.
    Bytes players = other;
    players.insert(players.end(), house.begin(), house.end());
    Bytes older = ChunkWriter("FORM", "SCEN").chunk("NAME", Bytes_Of("old")).chunk("INFO", info).chunk("PLYR", players).build();

    g_gameMode = 1;
    // The input has to be scripted before the load, because the load itself stops at a message
    // until a key arrives.
    InputScript_Start({{40, 31, 0, 0}, {41, 31 | 0x800, 0, 0}});
    EXPECT_TRUE(Load(older));
    EXPECT_GE(InputScript_Ticks(), 30u) << "the message waited for a key";
    InputScript_Stop();
    EXPECT_EQ(g_gameMode, 2u);
    EXPECT_EQ(g_scenarioId, 4);
    EXPECT_EQ(g_campaignId, 3);
    EXPECT_EQ(g_playerHouseId, 1u);

    // No scenario file for it, a house that is not playable, a short INFO: refused.
    g_gameMode = 1;
    info[2 + 250] = 5;
    EXPECT_FALSE(Load(ChunkWriter("FORM", "SCEN").chunk("INFO", info).chunk("PLYR", players).build()));
    // Puts back the scenario that exists, so that the next refusal can come only from the house.
    // The players chunk holds a copy made earlier and still names house 1 after house[0] changes.
    info[2 + 250] = 4;
    house[0] = 4;
    EXPECT_FALSE(Load(ChunkWriter("FORM", "SCEN").chunk("INFO", info).chunk("PLYR", house).build()));
    EXPECT_FALSE(Load(ChunkWriter("FORM", "SCEN").chunk("INFO", Bytes(info.begin(), info.begin() + 200)).chunk("PLYR", players).build()));
    EXPECT_EQ(g_gameMode, 1u);
}

TEST_F(SaveGame, MalformedFilesLeaveTheGameAsItWas)
{
    Bytes file = SaveFixture_Save("_save000.dat", "busy");
    ASSERT_TRUE(Load(file));
    const uint64_t before = Digest();
    const uint16_t scenarioId = g_scenarioId;

    Bytes shortMap = file;
    Bytes mapData = SaveFixture_ChunkData(file, "MAP ");
    // MAP records are 6 bytes, so 601 is a hundred records and one byte over.
    mapData.resize(601);
    Bytes info = SaveFixture_ChunkData(file, "INFO");
    Bytes versionZero = info;
    versionZero[0] = versionZero[1] = 0;
    Bytes plyr = SaveFixture_ChunkData(file, "PLYR");
    Bytes unit = SaveFixture_ChunkData(file, "UNIT");
    Bytes twice = plyr;
    twice.insert(twice.end(), plyr.begin(), plyr.begin() + 66);
    Bytes noHuman = plyr;
    // Clears bit 1, the human flag, in every 66-byte house record and leaves the other flags
    // alone.
    for (size_t at = 4; at < noHuman.size(); at += 66) noHuman[at] &= static_cast<uint8_t>(~2);
    // Two units linking each other.
    Bytes cycle = unit;
    // Byte 3 of a unit record is its linkedIndex. The first unit gets the second one's index and
    // the second the first one's, each of them valid alone; only following the chain reveals the
    // loop.
    cycle[3] = static_cast<uint8_t>(LE16(unit, 128));
    cycle[128 + 3] = static_cast<uint8_t>(LE16(unit, 0));

    // Rebuilds the file with one chunk's data replaced. Order and tags stay the same and the
    // writer works out the lengths anew, so the data is the only thing wrong with it.
    auto with = [&](const char *tag, const Bytes &data) {
        ChunkWriter out("FORM", "SCEN");
        for (const SaveChunk &c : SaveFixture_Chunks(file)) out.chunk(c.tag, c.tag == tag ? data : c.data);
        return out.build();
    };
    Bytes notForm = file;
    notForm[0] = 'X';
    Bytes wrongType = file;
    wrongType[11] = 'X';
    Bytes formTooLong = file;
    // The right value is the file size less 8; one more claims a byte beyond the end.
    const uint32_t longer = static_cast<uint32_t>(file.size() - 8 + 1);
    for (int i = 0; i < 4; i++) formTooLong[4 + i] = static_cast<uint8_t>(longer >> (24 - 8 * i));
    Bytes hugeLength = ChunkWriter("FORM", "SCEN").chunk("INFO", info, 0xFFFFFFFFu).build();

    struct Case {
        const char *what;
        Bytes bytes;
    };
    // The INFO sizes named here leave out the two version bytes: 330 bytes less one is 329,
    // described as 327. Each entry is refused for its own reason, and the digest is checked after
    // each, so a partly applied load is pinned to the entry that caused it.
    const Case cases[] = {
        {"a MAP chunk of 601 bytes", with("MAP ", mapData)},
        {"no INFO", SaveFixture_Rebuild(file, {"NAME", "PLYR", "UNIT", "BLDG", "MAP ", "TEAM", "TARM"})},
        {"version 0", with("INFO", versionZero)},
        {"an INFO of 327 bytes", with("INFO", Bytes(info.begin(), info.end() - 1))},
        {"an INFO of 329 bytes", [&] { Bytes b = info; b.push_back(0); return with("INFO", b); }()},
        {"not a form", notForm},
        {"another form type", wrongType},
        {"a form longer than the file", formTooLong},
        {"a chunk length of 0xFFFFFFFF", hugeLength},
        {"a PLYR chunk of 130 bytes", with("PLYR", Bytes(plyr.begin(), plyr.begin() + 130))},
        {"a house twice", with("PLYR", twice)},
        {"no human house", with("PLYR", noHuman)},
        {"a linkedIndex cycle", with("UNIT", cycle)},
        {"an empty file", Bytes{}},
    };
    for (const Case &c : cases) {
        std::string err;
        EXPECT_FALSE(Load(c.bytes, &err)) << c.what;
        EXPECT_NE(err.find(kLoadError), std::string::npos) << c.what << ": " << err;
        EXPECT_EQ(Digest(), before) << c.what;
        EXPECT_EQ(g_scenarioId, scenarioId) << c.what;
    }
    std::string err;
    EXPECT_FALSE(Load(notForm, &err));
    // rfind from position 0 matches only at the start, so this message must be the first thing
    // printed.
    EXPECT_EQ(err.rfind("Invalid magic header in savegame. Not an Tarmisol / Tolm2 savegame.", 0), 0u) << err;

    // A slot that does not exist fails when it is opened, with this one line and without the usual
    // closing error. Load would create the file, so the game's function is called directly.
    StderrCapture capture;
    EXPECT_FALSE(Load_GameFile("_save042.dat"));
    EXPECT_EQ(capture.text(), "Failed to open file '_save042.dat' for reading.\n");
    EXPECT_EQ(Digest(), before);
}

TEST_F(SaveGame, OutOfRangeFieldsAreRefusedNamingTheField)
{
    Bytes file = SaveFixture_Save("_save000.dat", "busy");
    ASSERT_TRUE(Load(file));
    const uint64_t before = Digest();
    // The first unit is on the map, the first structure is the yard, the
    // first house has a rebuild slot in use.
    struct Case {
        const char *tag;
        size_t offset;
        int width;
        uint32_t value;
        // Text that must appear in the error, next to the chunk's quoted tag.
        const char *field;
    };
    // Offsets count from the start of the chunk, so they hit its first record. Many values are the
    // first one past a limit: 102 for units, 82 for structures, 6 for houses, 0x1000 for the 64 *
    // 64 tiles. Others are in range alone but wrong in context: 50 is column 50 of row 0 and 55 *
    // 64 is row 55, both on the map yet refused for g_tacticalPos, and structure index 79 does not
    // go with the record's type.
    const Case cases[] = {
        {"INFO", 2 + 10, 2, 3, "mapScale"},
        {"INFO", 2 + 68, 2, 102, "reinforcement unitIndex"},
        {"INFO", 2 + 68 + 3 * 10 + 2, 2, 8, "reinforcement location"},
        {"INFO", 2 + 230, 2, 0x1000, "g_tacticalPos"},
        {"INFO", 2 + 230, 2, 50, "g_tacticalPos"},
        {"INFO", 2 + 230, 2, 55 * 64, "g_tacticalPos"},
        {"INFO", 2 + 232, 2, 0x1000, "g_mapCursorPos"},
        {"INFO", 2 + 234, 1, 5, "g_selectionType"},
        {"INFO", 2 + 234, 1, 0xFF, "g_selectionType"},
        {"INFO", 2 + 235, 1, 19, "g_placingStructureType"},
        {"INFO", 2 + 235, 1, 0x80, "g_placingStructureType"},
        {"INFO", 2 + 238, 2, 82, "g_placingStructure"},
        {"INFO", 2 + 244, 2, 14, "g_targetingAction"},
        {"INFO", 2 + 252, 2, 9, "g_campaignId"},
        {"INFO", 2 + 322, 2, 8, "g_missileCountdown"},
        {"INFO", 2 + 326, 2, 82, "g_starportOrderStructure"},
        {"PLYR", 0, 2, 6, "index"},
        {"PLYR", 44, 2, 102, "starportOrderHead"},
        {"PLYR", 46, 2, 19, "rebuild slot type"},
        {"PLYR", 48, 2, 0x1000, "rebuild slot tile"},
        {"UNIT", 0, 2, 102, "index"},
        {"UNIT", 2, 1, 27, "type"},
        {"UNIT", 3, 1, 102, "linkedIndex"},
        {"UNIT", 8, 1, 6, "houseId"},
        {"UNIT", 10, 2, 0x4000, "position x"},
        {"UNIT", 12, 2, 0x4000, "position y"},
        {"UNIT", 16 + 2, 4, 40, "script position"},
        {"UNIT", 16 + 12, 1, 18, "script framePointer"},
        {"UNIT", 16 + 13, 1, 16, "script stackPointer"},
        {"UNIT", 79, 1, 14, "action"},
        {"UNIT", 80, 1, 14, "nextAction"},
        {"UNIT", 108, 1, 8, "drawOffset"},
        {"UNIT", 111, 1, 17, "teamIndex"},
        {"UNIT", 114, 1, 8, "route entry"},
        {"BLDG", 0, 2, 82, "index"},
        {"BLDG", 0, 2, 79, "type at its index"},
        {"BLDG", 2, 1, 19, "type"},
        {"BLDG", 2, 1, 14, "type at its index"},
        {"BLDG", 3, 1, 82, "linkedIndex"},
        {"BLDG", 8, 1, 6, "houseId"},
        {"BLDG", 71, 2, 6, "creatorHouseId"},
        {"BLDG", 76, 2, 19, "objectType"},
        {"BLDG", 78, 1, 4, "upgradeLevel"},
        {"BLDG", 16 + 13, 1, 16, "script stackPointer"},
        {"TEAM", 0, 2, 16, "index"},
        {"TEAM", 10, 2, 6, "movementType"},
        {"TEAM", 12, 2, 5, "action"},
        {"TEAM", 14, 2, 5, "initialAction"},
        {"TEAM", 16, 1, 6, "houseId"},
        {"TEAM", 28 + 2, 4, 40, "script position"},
        {"MAP ", 0, 2, 0x1000, "tile"},
        {"MAP ", 4, 2, 0x0010, "unit index"},
        {"MAP ", 4, 2, 0x5320, "structure index"},
        {"TARM", 0, 2, 102, "unit index"},
        {"TARM", 4, 1, 6, "deviatedHouse"},
    };
    for (const Case &c : cases) {
        // A fresh copy for each entry, so exactly one field is out of range at a time.
        Bytes patched = file;
        ASSERT_TRUE(SaveFixture_Patch(&patched, c.tag, c.offset, c.width, c.value)) << c.tag << " " << c.offset;
        std::string err;
        EXPECT_FALSE(Load(patched, &err)) << c.tag << " " << c.field;
        EXPECT_NE(err.find(std::string("\"") + c.tag + "\""), std::string::npos) << err;
        EXPECT_NE(err.find(c.field), std::string::npos) << c.tag << " " << c.field << ": " << err;
        EXPECT_NE(err.find(kLoadError), std::string::npos) << err;
        EXPECT_EQ(Digest(), before) << c.tag << " " << c.field;
    }
}

TEST_F(SaveGame, PictureNamesAreTerminatedAndNoneIndicesMeanNone)
{
    // Becomes the lowest unused unit record, a valid index that names no unit. The search has no
    // upper bound and counts on the built world leaving a record free.
    uint16_t freeSlot = 0;
    while (Unit_PoolGet(freeSlot)->o.flags.used) freeSlot++;
    Bytes file = SaveFixture_Save("_save000.dat", "busy");
    // Fills all 14 bytes of the name and leaves no terminator. The load has to end the string
    // itself, which leaves 13 characters.
    for (size_t i = 0; i < 14; i++) ASSERT_TRUE(SaveFixture_Patch(&file, "INFO", 2 + 28 + i, 1, 'W'));
    ASSERT_TRUE(SaveFixture_Patch(&file, "INFO", 2 + 232, 2, WorldFixture_Tile(60, 60)));   // the cursor on nothing
    ASSERT_TRUE(SaveFixture_Patch(&file, "INFO", 2 + 242, 2, freeSlot));   // targeting a unit the file lacks
    // One past the last unit, and a value just below 0xFFFF. Unlike a bad index inside a unit
    // record, these do not refuse the file; the selection is simply empty.
    for (uint16_t selected : {102, 0xFFFE}) {
        ASSERT_TRUE(SaveFixture_Patch(&file, "INFO", 2 + 240, 2, selected));
        ASSERT_TRUE(Load(file));
        EXPECT_EQ(strlen(g_scenario.pictureWin), 13u);
        EXPECT_EQ(g_selectedUnit, nullptr) << selected;
        EXPECT_EQ(g_targetingUnit, nullptr);
    }
}

TEST_F(SaveGame, EveryCutOffFileIsRefused)
{
    // A small world: one house, one unit, no kept cells but the unit's.
    House_PoolClear();
    House_PoolAllocate(0)->flags.human = 1;
    House_PoolGet(0)->unitCountMax = 5;
    Unit_PoolClear();
    Structure_PoolClear();
    Team_PoolClear();
    Map_GenerateTerrain(3);
    for (MapTile &cell : g_mapTiles) cell.isUnveiled = 0;
    ASSERT_NE(WorldFixture_Unit(UNIT_TRIKE, 0, 8, 8), nullptr);
    // Covered a second time, because placing the player's unit may have unveiled tiles around it.
    // Only the unit's own cell should be kept.
    for (MapTile &cell : g_mapTiles) cell.isUnveiled = 0;
    g_selectedUnit = nullptr;
    Bytes file = SaveFixture_Save("_save000.dat", "small");
    ASSERT_FALSE(file.empty());
    // The loop below loads the file once for every possible length, so the time it takes grows
    // with the square of the size.
    ASSERT_LT(file.size(), 1200u);
    // The game that runs during the refused loads is deliberately not the saved one, so anything
    // taken over from a cut file changes the digest.
    SaveFixture_BuildWorld();
    const uint64_t before = Digest();
    for (size_t n = 0; n < file.size(); n++) {
        std::string err;
        ASSERT_FALSE(Load(Bytes(file.begin(), file.begin() + static_cast<long>(n)), &err)) << n;
        ASSERT_NE(err.find(kLoadError), std::string::npos) << n;
        ASSERT_EQ(Digest(), before) << n;
    }
    // The whole file does load, so the refusals above came from the cutting alone.
    EXPECT_TRUE(Load(file));
}

TEST_F(SaveGame, AFailedSaveLeavesTheOldSlot)
{
    Bytes old = SaveFixture_Save("_save000.dat", "old");
    ASSERT_FALSE(old.empty());
    Unit_PoolGet(g_selectedUnit->o.index)->o.hitpoints = 1;   // the next save differs

    // No temporary file can be made; the slot itself cannot be replaced.
    tree.mkdir(tree.personal + "/_SAVE000.DAT.TMP");
    tree.mkdir(tree.personal + "/_SAVE001.DAT");
    struct Case {
        const char *slot;
        const char *message;
    };
    // The two slots fail at different stages. In the first, the temporary name is taken by a
    // directory, so nothing is written; in the second, the data is written and only the final
    // replacement fails, which is why a temporary file is left to clean up.
    for (const Case &c : {Case{"_save000.dat", "Unable to open file '_save000.dat'.\nFile '_save000.dat': Is a directory\n"
                                               "Failed to open file '_save000.dat' for writing.\n"},
                          Case{"_save001.dat", "Write error\nFile '_save001.dat': Is a directory\nError while writing savegame.\n"}}) {
        StderrCapture capture;
        EXPECT_FALSE(Save_GameFile(c.slot, "new")) << c.slot;
        EXPECT_EQ(capture.text(), c.message);
    }
    EXPECT_EQ(Slot("_SAVE000.DAT"), old);
    EXPECT_FALSE(tree.exists(tree.personal + "/_SAVE001.DAT.TMP")) << "the temporary file is removed";

    // An existing lower-case slot keeps its name.
    tree.remove(tree.personal + "/_SAVE000.DAT.TMP");
    // A one-byte file that is clearly no saved game: a size above 1 afterwards shows that this
    // very file was replaced, and no upper-case twin may appear beside it.
    tree.write(tree.personal + "/_save002.dat", Bytes{1});
    ASSERT_TRUE(Save_GameFile("_save002.dat", "lower"));
    EXPECT_FALSE(tree.exists(tree.personal + "/_SAVE002.DAT"));
    EXPECT_GT(Slot("_save002.dat").size(), 1u);
}

TEST_F(SaveGame, DebugScenarioSavesTheFogThePlayerUncovered)
{
    // Every tile shown while playing; the file holds the fog the player's objects lift.
    g_debugScenario = 1;
    g_scenario.mapScale = 0;
    for (MapTile &cell : g_mapTiles) cell.isUnveiled = 1;
    Bytes file = SaveFixture_Save("_save000.dat", "fog");
    bool stored[4096] = {};
    Bytes map = SaveFixture_ChunkData(file, "MAP ");
    // Each record is 6 bytes: the tile's number, then its cell, where bit 3 of byte 4 is the
    // unveiled flag. Tiles without a record were not kept and stay false.
    for (size_t at = 0; at + 6 <= map.size(); at += 6) stored[LE16(map, at)] = (map[at + 4] & 8) != 0;
    int differ = 0;
    for (uint16_t t = 0; t < 4096; t++) differ += stored[t] != g_mapTiles[t].isUnveiled;
    EXPECT_EQ(differ, 0) << "the running game gets the real fog too";
    EXPECT_TRUE(stored[WorldFixture_Tile(11, 12)]) << "near the player's tank";
    EXPECT_FALSE(stored[WorldFixture_Tile(60, 60)]);
    EXPECT_FALSE(stored[WorldFixture_Tile(20, 12)]) << "a rival's carrier lifts none";

    g_debugScenario = 0;
    // Uncovers everything again, so that the fog seen after the load can only come from the file.
    for (MapTile &cell : g_mapTiles) cell.isUnveiled = 1;
    ASSERT_TRUE(Load(file));
    int lost = 0;
    // Counts one direction only: a tile uncovered in the file must be uncovered in the game. That
    // fog comes back at all is checked on one far tile below.
    for (uint16_t t = 0; t < 4096; t++) lost += stored[t] && !g_mapTiles[t].isUnveiled;
    EXPECT_EQ(lost, 0);
    EXPECT_FALSE(g_mapTiles[WorldFixture_Tile(60, 60)].isUnveiled);
}
