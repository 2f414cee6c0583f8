/*
 * Drives the tile animation pool by starting scripts and ticking the interface clock, then
 * compares the map tiles with known entries of the fixture's tile groups. A start claims a slot
 * and marks the tile, but the picture appears only when a tick finds the slot due and runs its
 * next command. Pool, map and clocks are global, so each test begins with a fixture reset. Waits
 * carry a small random extra, so times are checked as ranges or read from the slot's due time.
 */
#include "frame/timer.h"
#include "gui/tiles.h"
#include "tests/world/sound_fake.h"
#include "tools/map_fixtures.h"
#include "tools/structure_fixture.h"
#include "tools/world_fixture.h"
#include "world/map.h"
#include "world/structure.h"
#include "world/tables.h"
#include "world/tileanimation.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// One frame of the interface clock.
void Frame()
{
    // The clock moves before the tick, so a first call after a tick at 1000 runs its commands at
    // 1001.
    g_timerGUI++;
    TileAnimation_Tick();
}

int ActiveSlots()
{
    // A slot without a program is free, so this also shows whether a finished script gave its slot
    // back.
    int n = 0;
    for (uint16_t i = 0; i < TILEANIMATION_POOL_SIZE; i++) n += TileAnimation_Get(i)->program != nullptr;
    return n;
}

// The frames on which the ground of the tile changed, with the new ground.
std::vector<std::pair<uint32_t, uint16_t>> GroundChanges(PackedTile tile, uint32_t frames)
{
    std::vector<std::pair<uint32_t, uint16_t>> changes;
    uint16_t last = g_mapTiles[tile].groundTileId;
    uint32_t start = g_timerGUI;
    for (uint32_t f = 0; f < frames; f++) {
        Frame();
        // Only changes are noted: a command that writes the ground already there leaves no entry,
        // and the gap to the next entry grows.
        if (g_mapTiles[tile].groundTileId != last) {
            last = g_mapTiles[tile].groundTileId;
            changes.push_back({g_timerGUI - start, last});
        }
    }
    return changes;
}

}  // namespace

TEST(TileAnimation, TrackShowsBothEntriesThenClearsTheOverlay)
{
    WorldFixture_Reset();
    g_timerGUI = 1000;
    g_timerGame = 77;   // the game clock stands still throughout
    PackedTile t = WorldFixture_Tile(20, 20);
    TileAnimation_Start(g_unitAnimScripts[24 + 2], Tile_PackedToCentre(t), 0, 3, 5);
    EXPECT_TRUE(g_mapTiles[t].hasAnimation);
    EXPECT_EQ(g_mapTiles[t].houseId, 3u);

    TileAnimation_Tick();   // due at once
    EXPECT_EQ(g_mapTiles[t].overlayTileId, kFixtureTrackBase + 2u);
    Frame();                // the wait: 600 + 0..3
    uint32_t first = 0, second = 0;
    // The cap turns a script that doesn't end into a failed test. Two waits of about 600 frames
    // fit well inside 2000.
    for (int f = 0; f < 2000 && g_mapTiles[t].hasAnimation; f++) {
        Frame();
        if (first == 0 && g_mapTiles[t].overlayTileId == kFixtureTrackBase + 6u) first = g_timerGUI;
        if (first != 0 && second == 0 && g_mapTiles[t].overlayTileId == 0) second = g_timerGUI;
    }
    EXPECT_GE(first - 1001, 600u);
    EXPECT_LE(first - 1001, 603u);
    // The second wait command runs one frame after its entry is shown, so measured from that frame
    // the least time is 1 + 600.
    EXPECT_GE(second - first, 601u);
    EXPECT_LE(second - first, 605u);
    EXPECT_FALSE(g_mapTiles[t].hasAnimation);
    EXPECT_EQ(ActiveSlots(), 0);
    EXPECT_EQ(g_timerGame, 77u);
}

TEST(TileAnimation, EveryUnitRowEnds)
{
    for (uint16_t row = 0; row < 32; row++) {
        WorldFixture_Reset();
        PackedTile t = WorldFixture_Tile(20, 20);
        TileAnimation_Start(g_unitAnimScripts[row], Tile_PackedToCentre(t), 0, 0, 5);
        // No row may loop: one that did would still hold its slot after 2500 frames and fail
        // below.
        for (int f = 0; f < 2500 && ActiveSlots() != 0; f++) Frame();
        EXPECT_EQ(ActiveSlots(), 0) << row;
        EXPECT_FALSE(g_mapTiles[t].hasAnimation) << row;
        EXPECT_EQ(g_mapTiles[t].overlayTileId, 0u) << row;
    }
}

TEST(TileAnimation, ATickBeforeTheDueTimeChangesNothing)
{
    WorldFixture_Reset();
    g_timerGUI = 50;
    PackedTile t = WorldFixture_Tile(5, 5);
    TileAnimation_Start(g_unitAnimScripts[2], Tile_PackedToCentre(t), 0, 0, 3);
    TileAnimation_Tick();
    TileAnimation_Tick();   // the same frame: the wait is one command, nothing runs twice
    // This points at the live slot, so the later checks see what each tick changes. After the
    // reset the first start takes slot 0.
    const TileAnimation *a = TileAnimation_Get(0);
    ASSERT_NE(a->program, nullptr);
    EXPECT_EQ(a->commandIndex, 2);
    EXPECT_GE(a->dueTime, 650u);
    // The due time is inclusive: one frame earlier the command index stays at 2, and at the due
    // time itself the script ends. The wait began at 50, so it cannot be due before 650.
    g_timerGUI = a->dueTime - 1;
    TileAnimation_Tick();
    EXPECT_EQ(a->commandIndex, 2);
    g_timerGUI = a->dueTime;
    TileAnimation_Tick();
    EXPECT_EQ(a->program, nullptr);
}

TEST(TileAnimation, StructureRowsLoopAndJump)
{
    struct Case {
        const char *what;
        uint8_t row;
        std::vector<uint16_t> rows;   // footprint rows shown, in order
        uint32_t minWait, maxWait;
    };
    // Showing and waiting are separate commands, so frames sit on even indices. In the second case
    // 7, 6, 5, 4 are commands 0, 2, 4, 6, and the jump of -4 at command 8 returns to the frame
    // showing 5.
    const Case cases[] = {
        {"4:0 restarts", 4, {2, 3, 2, 3, 2}, 30, 34},
        {"7:-4 at command 8 goes on at command 4", 9, {7, 6, 5, 4, 5, 4, 5}, 30, 34},
        {"60-tick frames", 24, {2, 3, 2, 3}, 60, 64},
    };
    for (const Case &c : cases) {
        StructureFixture_Reset();
        g_timerGUI = 0;
        PackedTile t = WorldFixture_Tile(10, 10);
        // A 1x2 footprint (two tiles) of group 11: row r is entries 2r, 2r + 1.
        TileAnimation_Start(g_structureAnimScripts[c.row], Tile_PackedToCentre(t), LAYOUT_1x2, 1, 11);
        // 70 frames for each expected row exceed the longest allowed wait of 64, so every listed
        // change falls within the run.
        auto changes = GroundChanges(t, 70 * static_cast<uint32_t>(c.rows.size()));
        ASSERT_GE(changes.size(), c.rows.size()) << c.what;
        EXPECT_EQ(g_mapTiles[t].houseId, 1u);
        for (size_t i = 0; i < c.rows.size(); i++) {
            EXPECT_EQ(changes[i].second, kFixtureStructureBase + 2 * c.rows[i]) << c.what << " frame " << i;
            if (i == 0) continue;
            uint32_t wait = changes[i].first - changes[i - 1].first;
            EXPECT_GE(wait, c.minWait) << c.what;
            EXPECT_LE(wait, c.maxWait) << c.what;
        }
        // The second tile lies one map row down and takes the next entry. This holds at whatever
        // frame the loop stopped, because both tiles belong to the same shown row.
        EXPECT_EQ(g_mapTiles[t + 64].groundTileId, g_mapTiles[t].groundTileId + 1u) << c.what;
    }
}

TEST(TileAnimation, ASecondStartRestoresTheFirstFootprint)
{
    StructureFixture_Reset();
    g_timerGUI = 0;
    PackedTile t = WorldFixture_Tile(30, 30);
    for (PackedTile f : {t, static_cast<PackedTile>(t + 1), static_cast<PackedTile>(t + 64), static_cast<PackedTile>(t + 65)}) {
        // The terrain copy is where the ground comes from when a footprint is taken away, so it
        // needs a value that differs from the structure's tiles.
        g_terrainCopy[f] = kFixtureRock;
        g_mapTiles[f].overlayTileId = 7;
    }
    TileAnimation_Start(g_structureAnimScripts[4], Tile_PackedToCentre(t), LAYOUT_2x2, 0, 11);
    TileAnimation_Tick();
    // Row 2 of a four-tile footprint starts at entry 8, and t + 65 is its fourth tile. Writing the
    // ground also clears the overlay of 7.
    EXPECT_EQ(g_mapTiles[t + 65].groundTileId, kFixtureStructureBase + 8u + 3u);
    EXPECT_EQ(g_mapTiles[t + 65].overlayTileId, 0u);

    // A fresh overlay on a neighbouring tile proves that the restart cleans the whole old
    // footprint, not just the tile that is started again.
    g_mapTiles[t + 1].overlayTileId = 9;
    TileAnimation_Start(g_unitAnimScripts[2], Tile_PackedToCentre(t), 0, 0, 3);
    EXPECT_EQ(ActiveSlots(), 1);
    EXPECT_EQ(TileAnimation_Get(0)->program, g_unitAnimScripts[2]);
    for (PackedTile f : {t, static_cast<PackedTile>(t + 1), static_cast<PackedTile>(t + 64), static_cast<PackedTile>(t + 65)}) {
        EXPECT_EQ(g_mapTiles[f].groundTileId, kFixtureRock);
        EXPECT_EQ(g_mapTiles[f].overlayTileId, 0u);
    }
    EXPECT_TRUE(g_mapTiles[t].hasAnimation);
}

TEST(TileAnimation, SoundAtTheSlotsPosition)
{
    WorldFixture_Reset();
    WorldPos p = Tile_PackedToCentre(WorldFixture_Tile(12, 40));
    g_soundLastAtTile = -1;
    TileAnimation_Start(g_unitAnimScripts[18], p, 0, 0, 3);
    TileAnimation_Tick();
    EXPECT_EQ(g_mapTiles[WorldFixture_Tile(12, 40)].overlayTileId, kFixtureMarkBase + 4u);
    // The mark and the sound are separate commands, so the sound comes one frame later; -1 shows
    // that nothing has played yet.
    EXPECT_EQ(g_soundLastAtTile, -1);
    Frame();
    EXPECT_EQ(g_soundLastAtTile, 35);
    EXPECT_EQ(g_soundLastAtTilePosition, static_cast<uint32_t>(p.x) | static_cast<uint32_t>(p.y) << 16);
}

TEST(TileAnimation, The113thStartIsDropped)
{
    WorldFixture_Reset();
    // The bound is inclusive, which makes one start more than there are slots. Each goes to its
    // own tile, since a second start on a tile would replace the first and free its slot.
    for (uint16_t i = 0; i <= TILEANIMATION_POOL_SIZE; i++) {
        TileAnimation_Start(g_unitAnimScripts[2], Tile_PackedToCentre(static_cast<PackedTile>(64 + i)), 0, 0, 3);
    }
    EXPECT_EQ(ActiveSlots(), TILEANIMATION_POOL_SIZE);
    EXPECT_TRUE(g_mapTiles[64 + TILEANIMATION_POOL_SIZE - 1].hasAnimation);
    EXPECT_FALSE(g_mapTiles[64 + TILEANIMATION_POOL_SIZE].hasAnimation);
}

TEST(TileAnimation, EdgesOfTheMapAndMissingTurrets)
{
    StructureFixture_Reset();
    // A 3x3 footprint from the next-to-last tile: only its first row is on the map.
    TileAnimation_Start(g_structureAnimScripts[0], Tile_PackedToCentre(4094), LAYOUT_3x3, 0, 11);
    TileAnimation_Tick();
    // This script begins with row 1, and a 3x3 row has nine entries, so the first tile shows entry
    // 9. The third would be tile 4096, past the end of the map.
    EXPECT_EQ(g_mapTiles[4094].groundTileId, kFixtureStructureBase + 9u);
    EXPECT_EQ(g_mapTiles[4095].groundTileId, kFixtureStructureBase + 10u);
    TileAnimation_StopAtTile(4094);
    EXPECT_FALSE(g_mapTiles[4094].hasAnimation);

    // A turret row with no structure on the tile shows nothing.
    PackedTile t = WorldFixture_Tile(8, 8);
    uint16_t ground = g_mapTiles[t].groundTileId;
    TileAnimation_Start(g_structureAnimScripts[24], Tile_PackedToCentre(t), 0, 0, 23);
    TileAnimation_Tick();
    EXPECT_EQ(g_mapTiles[t].groundTileId, ground);
    // The script keeps its slot and goes on even though it had nothing to draw.
    EXPECT_NE(TileAnimation_Get(0)->program, nullptr);
}

// A turret's frame counts its aim on from the group's first tile id; the
// group's later entries need not follow one another.
TEST(TileAnimation, TurretFramesCountOnFromTheFirstTileOfTheirGroup)
{
    struct Case {
        uint8_t type, group;
        uint16_t direction;
    };
    for (const Case &c : {Case{STRUCTURE_TURRET, 23, 0}, Case{STRUCTURE_TURRET, 23, 5}, Case{STRUCTURE_ROCKET_TURRET, 24, 7}}) {
        StructureFixture_Reset();
        // The table starts with one offset per group, and the group's tile ids lie at that offset
        // in the same array.
        uint16_t *group = g_tileGroupMap + g_tileGroupMap[c.group];
        // Spacing the later ids by 3 separates the two ways of counting: for aim 5 the frame must
        // be group[0] + 7, whereas entry 7 now holds 471.
        for (uint16_t k = 1; k < 20; k++) group[k] = static_cast<uint16_t>(450 + 3 * k);
        PackedTile t = WorldFixture_Tile(12, 12);
        Structure *s = MapFixture_PutStructure(t, c.type, 0);
        ASSERT_NE(s, nullptr);
        s->frameOffset = c.direction;
        TileAnimation_Start(g_structureAnimScripts[24], Tile_PackedToCentre(t), 0, 0, c.group);
        TileAnimation_Tick();   // 6:2, the turret's own frame
        EXPECT_EQ(g_mapTiles[t].groundTileId, group[0] + c.direction + 2u) << "group " << int(c.group) << ", aim " << c.direction;
    }
}
