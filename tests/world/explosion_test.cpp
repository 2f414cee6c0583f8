/*
 * Runs the explosion programs through Explosion_Tick with the GUI timer stepped by hand, and
 * checks what they leave behind: sprites, movement, screen shakes, craters, tile animations and
 * pool slots. The tests start from a world reset, because the map, the explosion pool and the
 * timer are shared globals. A first tick without a timer step runs the command due at once, and
 * Frame then carries a program on. Notes such as 1:154 beside a start list the program's commands
 * as number and parameter.
 */
#include "frame/game.h"
#include "frame/timer.h"
#include "tests/world/sound_fake.h"
#include "tools/map_fixtures.h"
#include "tools/virtual_timer.h"
#include "tools/world_fixture.h"
#include "world/explosion.h"
#include "world/map.h"
#include "world/random.h"
#include "world/tables.h"
#include "world/tileanimation.h"
#include "world/unit.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// The timer moves before the tick, so a pause that ends at the new time is over within this same
// frame.
void Frame()
{
    g_timerGUI++;
    Explosion_Tick();
}

// A slot is in use as long as its program is not null.
int ActiveSlots()
{
    int n = 0;
    for (uint16_t i = 0; i < EXPLOSION_POOL_SIZE; i++) n += Explosion_Get(i)->program != nullptr;
    return n;
}

uint32_t s_waits;
void CountWait() { s_waits++; }

// Runs the explosions to their end, at most the given frames; the timer waits
// of the screen shakes are counted, and the highest point slot 0 reached
// above its start (1/256 tile, negative up) is kept.
uint32_t RunToEnd(uint32_t frames, int *lowest = nullptr)
{
    // The count starts from zero on each run, since s_waits outlives the call.
    s_waits = 0;
    VirtualTimer_InstallPeriodic();
    Timer_Add(CountWait, 0, 0);
    Timer_Init();
    const Explosion *e = Explosion_Get(0);
    uint16_t startY = e->position.y;
    // Runs the commands due at the start time, before the timer moves.
    Explosion_Tick();
    // The frame limit keeps a program that does not stop from hanging the test; the caller then
    // still finds its slot active.
    for (uint32_t f = 0; f < frames && ActiveSlots() != 0; f++) {
        // Both y values are 16 bits wide but are subtracted as int, so a climb comes out negative,
        // such as -80. A slot whose program has ended is left out.
        if (lowest != nullptr && e->program != nullptr) *lowest = std::min(*lowest, e->position.y - startY);
        Frame();
    }
    Timer_Uninit();
    // Takes the counter off again, so that a later run does not count its waits twice.
    Timer_Remove(CountWait);
    return s_waits;
}

}  // namespace

TEST(Explosion, Programs)
{
    struct Case {
        uint16_t type;
        uint32_t waits;       // timer waits of the screen shakes
        int climb;            // change of y before the end, 1/256 tile
    };
    // Types 14 and 19 shake the screen and stay in place, while 9 and 15 climb 80/256 of a tile
    // without a shake.
    const Case cases[] = {
        {0, 0, 0}, {9, 0, -80}, {14, 8, 0}, {15, 0, -80}, {19, 40, 0},
    };
    for (const Case &c : cases) {
        WorldFixture_Reset();
        g_timerGUI = 100;
        WorldPos p = Tile_PackedToCentre(WorldFixture_Tile(20, 20));
        Explosion_Start(c.type, p);
        ASSERT_EQ(ActiveSlots(), 1) << c.type;
        const Explosion *e = Explosion_Get(0);
        int lowest = 0;
        EXPECT_EQ(RunToEnd(2000, &lowest), c.waits) << c.type;
        EXPECT_EQ(e->program, nullptr) << c.type;
        EXPECT_EQ(lowest, c.climb) << c.type;
        EXPECT_FALSE(e->isShown);
        // The stop clears the bit under the position it ended at.
        if (c.climb == 0) {
            EXPECT_FALSE(g_mapTiles[WorldFixture_Tile(20, 20)].hasExplosion) << c.type;
        }
    }
}

TEST(Explosion, EveryProgramEnds)
{
    for (uint16_t type = 0; type < EXPLOSION_TYPE_COUNT; type++) {
        WorldFixture_Reset();
        Explosion_Start(type, Tile_PackedToCentre(WorldFixture_Tile(20, 20)));
        RunToEnd(3000);
        EXPECT_EQ(ActiveSlots(), 0) << type;
    }
}

// One command runs per tick. The sprite appears at 10, the bloom check runs at 11, and the pause
// of 3 starts at 12 and ends at 15. The tick at 15 must also run the next command, or sprite 153
// would come a frame late.
TEST(Explosion, APauseShowsTheNextSpriteOnTheFrameItEnds)
{
    WorldFixture_Reset();
    g_timerGUI = 10;
    Explosion_Start(1, Tile_PackedToCentre(WorldFixture_Tile(3, 3)));   // 1:154 9:0 2:3 1:153
    const Explosion *e = Explosion_Get(0);
    Explosion_Tick();
    EXPECT_TRUE(e->isShown);
    EXPECT_EQ(e->spriteId, 154);
    Frame();   // 11: bloom check
    Frame();   // 12: pause until 15
    Frame();
    Frame();
    EXPECT_EQ(e->spriteId, 154);
    Frame();   // 15
    EXPECT_EQ(e->spriteId, 153);
}

TEST(Explosion, Pool)
{
    WorldFixture_Reset();
    WorldPos p = Tile_PackedToCentre(WorldFixture_Tile(6, 6));
    Explosion_Start(20, p);
    EXPECT_EQ(ActiveSlots(), 0);
    Explosion_Start(3, p);
    // A second explosion on the same tile replaces the first instead of taking another slot.
    Explosion_Start(7, p);
    EXPECT_EQ(ActiveSlots(), 1);
    EXPECT_EQ(Explosion_Get(0)->program, g_explosionScripts[7]);
    EXPECT_TRUE(g_mapTiles[WorldFixture_Tile(6, 6)].hasExplosion);

    // Type 7 still holds a slot, so one start fewer than the pool size succeeds. The last one
    // finds no room and must leave its tile unmarked.
    for (uint16_t i = 0; i < EXPLOSION_POOL_SIZE; i++) Explosion_Start(2, Tile_PackedToCentre(static_cast<PackedTile>(1000 + i)));
    EXPECT_EQ(ActiveSlots(), EXPLOSION_POOL_SIZE);
    EXPECT_FALSE(g_mapTiles[1000 + EXPLOSION_POOL_SIZE - 1].hasExplosion);
    // 32 lies past the last slot, and such an index gives null.
    EXPECT_EQ(Explosion_Get(32), nullptr);
}

TEST(Explosion, Craters)
{
    struct Case {
        const char *what;
        char ground;
        uint16_t overlay;         // before
        uint16_t expectOverlayMin, expectOverlayMax;
        uint8_t terrainAfter;
    };
    const uint16_t c1 = kFixtureCrater1Base, c2 = kFixtureCrater2Base;
    // A fresh mark is one of two variants picked at random, hence the range. A deeper mark adds 2
    // and so keeps its variant: c2 + 1 becomes c2 + 3. At c2 + 5 the mark is as deep as it gets
    // and stays.
    const Case cases[] = {
        // Crater kind 1 (sand, spice) draws from group 2, kind 2 (rock) from group 1.
        {"fresh on sand", '.', 0, c2, c2 + 1, 0},
        {"thick spice thins", 'S', 0, c2, c2 + 1, TERRAIN_SPICE},
        {"fresh on rock", 'r', 0, c1, c1 + 1, 4},
        {"a deeper mark", '.', static_cast<uint16_t>(c2 + 1), c2 + 3, c2 + 3, 0},
        {"the deepest stays", '.', static_cast<uint16_t>(c2 + 5), c2 + 5, c2 + 5, 0},
        {"fog gets none", '.', kFixtureFogBase + 3, kFixtureFogBase + 3, kFixtureFogBase + 3, 0},
    };
    for (const Case &c : cases) {
        WorldFixture_Reset();
        PackedTile t = WorldFixture_Tile(20, 20);
        char row[2] = {c.ground, '\0'};
        WorldFixture_Paint(20, 20, {row});
        g_mapTiles[t].overlayTileId = c.overlay;
        g_debugScenario = 1;   // the fogged tile counts as shown
        Explosion_Start(3, Tile_PackedToCentre(t));   // 1:183 6:49 9:0 5:0
        Explosion_Tick();
        // With one command per tick, the tick above and these three frames get through all four
        // commands.
        for (int f = 0; f < 3; f++) Frame();
        EXPECT_GE(g_mapTiles[t].overlayTileId, c.expectOverlayMin) << c.what;
        EXPECT_LE(g_mapTiles[t].overlayTileId, c.expectOverlayMax) << c.what;
        EXPECT_EQ(Map_TerrainTypeAt(t), c.terrainAfter) << c.what;
    }
}

TEST(Explosion, ASlabIsRemovedAndMarkedAsASlab)
{
    WorldFixture_Reset();
    PackedTile t = WorldFixture_Tile(9, 9);
    g_mapTiles[t].groundTileId = kFixtureSlab;
    // The terrain copy holds the ground that comes back once the slab is gone.
    g_terrainCopy[t] = kFixtureTerrainBase;   // sand under the slab
    Explosion_Start(3, Tile_PackedToCentre(t));
    Explosion_Tick();
    for (int f = 0; f < 3; f++) Frame();
    EXPECT_EQ(g_mapTiles[t].groundTileId, kFixtureTerrainBase);
    // The crater kind of the slab (2), not that of the sand under it.
    EXPECT_GE(g_mapTiles[t].overlayTileId, kFixtureCrater1Base);
    EXPECT_LE(g_mapTiles[t].overlayTileId, kFixtureCrater1Base + 1u);
}

TEST(Explosion, TileMarksByTerrain)
{
    WorldFixture_Reset();
    PackedTile sand = WorldFixture_Tile(4, 4), rock = WorldFixture_Tile(6, 4);
    WorldFixture_Paint(6, 4, {"r"});
    Explosion_Start(16, Tile_PackedToCentre(sand));   // 8:0: rows 0 or 1 on sand
    Explosion_Start(17, Tile_PackedToCentre(rock));   // 8:4: rows 6 or 7 off sand
    Explosion_Tick();
    for (int f = 0; f < 3; f++) Frame();
    ASSERT_TRUE(g_mapTiles[sand].hasAnimation);
    ASSERT_TRUE(g_mapTiles[rock].hasAnimation);
    // Animation slots are handed out in the order of the starts, so slot 0 belongs to the sand
    // tile and slot 1 to the rock.
    const TileAnimation *a = TileAnimation_Get(0);
    const TileAnimation *b = TileAnimation_Get(1);
    EXPECT_TRUE(a->program == g_unitAnimScripts[0] || a->program == g_unitAnimScripts[1]);
    EXPECT_TRUE(b->program == g_unitAnimScripts[6] || b->program == g_unitAnimScripts[7]);
    EXPECT_EQ(a->tileGroup, 3);
}

TEST(Explosion, ABloomBurstInsideTheTickTakesOverTheSlot)
{
    WorldFixture_Reset(0);
    PackedTile t = WorldFixture_Tile(30, 30);
    WorldFixture_Paint(30, 30, {"B"});
    g_terrainCopy[t] = kFixtureTerrainBase;
    // Cleared so that the 36 checked below can come only from this burst.
    g_soundLastFeedback = -1;
    Explosion_Start(2, Tile_PackedToCentre(WorldFixture_Tile(40, 40)));   // slot 0, goes on meanwhile
    Explosion_Start(0, Tile_PackedToCentre(t));                           // 1:153 2:3 9:0
    Explosion_Tick();
    Frame();
    // Skips the pause of 3 in one step; the next tick is the one that runs 9:0.
    g_timerGUI += 3;
    Explosion_Tick();   // 9:0 bursts the bloom, which starts type 19 on the tile
    EXPECT_EQ(g_soundLastFeedback, 36);
    EXPECT_NE(Map_TerrainTypeAt(t), TERRAIN_BLOOM);
    EXPECT_EQ(ActiveSlots(), 2);
    EXPECT_EQ(Explosion_Get(1)->program, g_explosionScripts[19]);
    // The burst starts type 19 while the tick is still working on this slot. The new program must
    // stand at its first command, not be moved on or stopped by what is left of the old one's
    // turn.
    EXPECT_EQ(Explosion_Get(1)->commandIndex, 0);
    EXPECT_TRUE(g_mapTiles[t].hasExplosion);
    // 40 waits are what type 19 gives alone, so its program ran whole and once, and type 2 in slot
    // 0 added none.
    EXPECT_EQ(RunToEnd(400), 40u);
}
