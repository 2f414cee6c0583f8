// Sightings with their counts, flags and warnings, forgetting, the unveiling
// around a unit, and the drawing order of the unit list.
#include "tests/world/sound_fake.h"
#include "frame/game.h"
#include "frame/playing.h"
#include "gui/gui.h"
#include "tools/world_fixture.h"
#include "world/house.h"
#include "world/map.h"
#include "world/structure.h"
#include "world/tables.h"
#include "world/team.h"
#include "world/unit.h"

#include <gtest/gtest.h>

#include <cstring>
#include <utility>

static PackedTile At(int x, int y)
{
    return WorldFixture_Tile(x, y);
}

// A unit standing at the tile's centre but not yet marked on the map nor
// seen by anyone.
static Unit *Unseen(uint8_t type, uint8_t houseId, int x, int y)
{
    Unit *u = Unit_New(0, type, houseId, UNIT_OFF_MAP, 0);
    if (u == nullptr) return nullptr;
    u->o.position = Tile_PackedToCentre(At(x, y));
    u->o.flags.isNotOnMap = 0;
    u->o.seenByHouses = 0;
    return u;
}

// Each case starts from a fresh world and makes one sighting by house 0, the player. Direction is
// taken from the construction yard to the unit, with y growing southwards: a unit at 20,10 is
// north of a yard at 20,30. Without a yard, in scenario 3 or for a saboteur, the same spot gives
// another message.
TEST(UnitSighting, FirstSightingWarnsByDirectionHouseOrType) {
    struct Case {
        const char *what;
        uint8_t type, houseId;
        int ux, uy;
        int yardX, yardY;       // -1 no yard
        uint16_t scenario;
        int16_t feedback;
    };
    const Case cases[] = {
        {"north", UNIT_TANK, 2, 20, 10, 20, 30, 1, 2},
        {"east", UNIT_TANK, 2, 40, 30, 20, 30, 1, 3},
        {"south", UNIT_TANK, 2, 20, 50, 20, 30, 1, 4},
        {"west", UNIT_TANK, 2, 5, 30, 20, 30, 2, 5},
        {"no yard", UNIT_TANK, 2, 20, 10, -1, -1, 1, 1},
        {"later scenario", UNIT_TANK, 4, 20, 10, 20, 30, 3, 10},
        {"saboteur", UNIT_SABOTEUR, 2, 20, 10, 20, 30, 1, 12},
    };
    for (const Case &c : cases) {
        WorldFixture_Reset(0);
        g_scenarioId = c.scenario;
        g_musicAttackRequest = 0;
        // -1 stands for nothing spoken, so a message left by the case before cannot pass for this
        // one.
        g_soundLastFeedback = -1;
        if (c.yardX >= 0) {
            ASSERT_NE(WorldFixture_Structure(STRUCTURE_CONSTRUCTION_YARD, 0, c.yardX, c.yardY), nullptr);
        }
        Unit *u = Unseen(c.type, c.houseId, c.ux, c.uy);
        ASSERT_NE(u, nullptr) << c.what;
        Unit_MarkSeenByHouse(u, 0);
        House *player = House_PoolGet(0);
        EXPECT_EQ(g_soundLastFeedback, c.feedback) << c.what;
        // Starts the quiet time during which further enemies are counted but not announced.
        EXPECT_EQ(player->enemyWarningCountdown, 8) << c.what;
        EXPECT_EQ(player->seenEnemyUnits, 1) << c.what;
        EXPECT_TRUE(player->flags.enemySighted) << c.what;
        // The flag goes up on both sides: the house that saw and the house that was seen.
        EXPECT_TRUE(House_PoolGet(c.houseId)->flags.enemySighted) << c.what;
        EXPECT_EQ(g_musicAttackRequest, 1) << c.what;
        // One bit per house; house 0 is bit 0, and no other house has learned of the unit.
        EXPECT_EQ(u->o.seenByHouses, 1) << c.what;
    }
}

// Sightings follow one another with no loop pass between, so the countdown started by the first is
// still running at the later ones.
TEST(UnitSighting, CountdownTeamsAmbushersAndWorms) {
    WorldFixture_Reset(0);
    Unit *a = Unseen(UNIT_TANK, 2, 20, 10);
    Unit *b = Unseen(UNIT_TRIKE, 2, 22, 10);
    Team *team = Team_PoolAllocate(0xFFFF);
    ASSERT_TRUE(a && b && team);
    team->maxMembers = 4;
    Unit_JoinTeam(b, team);
    // An ambusher gives up its ambush once seen, which the check for ACTION_HUNT below relies on.
    b->action = ACTION_AMBUSH;
    Unit_MarkSeenByHouse(a, 0);
    // Clears the message spoken for the first tank, so that silence at the second sighting can be
    // told apart.
    g_soundLastFeedback = -1;
    Unit_MarkSeenByHouse(b, 0);
    EXPECT_EQ(g_soundLastFeedback, -1);   // within the countdown
    EXPECT_EQ(House_PoolGet(0)->seenEnemyUnits, 2);
    // The team learns through its script variables that a member was seen.
    EXPECT_EQ(team->script.variables[4], 1);
    EXPECT_EQ(b->action, ACTION_HUNT);

    // Seen again by a house that knows of enemies: only the bits.
    Unit_MarkSeenByHouse(a, 0);
    EXPECT_EQ(House_PoolGet(0)->seenEnemyUnits, 2);

    Unit *worm = Unseen(UNIT_SANDWORM, 5, 40, 40);
    ASSERT_NE(worm, nullptr);
    Unit_MarkSeenByHouse(worm, 0);
    // The worm is announced although the enemy countdown is still running, because worms have a
    // countdown of their own.
    EXPECT_EQ(g_soundLastFeedback, 37);
    EXPECT_EQ(House_PoolGet(0)->wormWarningCountdown, 8);

    // Out of the game (selection type 0) nothing is spoken.
    WorldFixture_Reset(0);
    g_selectionType = 0;
    g_soundLastFeedback = -1;
    Unit *c = Unseen(UNIT_TANK, 2, 20, 10);
    ASSERT_NE(c, nullptr);
    Unit_MarkSeenByHouse(c, 0);
    EXPECT_EQ(g_soundLastFeedback, -1);
    // Only the voice is held back; the house still learns of its enemy.
    EXPECT_TRUE(House_PoolGet(0)->flags.enemySighted);
}

TEST(UnitSighting, OwnUnitsAreSeenByAllAndHouseOneSeesForThree) {
    WorldFixture_Reset(0);
    Unit *own = Unseen(UNIT_TANK, 0, 10, 10);
    Unit *projectile = Unseen(UNIT_BULLET, 2, 12, 10);
    ASSERT_TRUE(own && projectile);
    Unit_MarkSeenByHouse(own, 0);
    // A unit of the player's own house gets all eight bits at once, not just the bit of the house
    // passed in.
    EXPECT_EQ(own->o.seenByHouses, 0xFF);
    EXPECT_EQ(House_PoolGet(0)->seenAlliedUnits, 1);
    EXPECT_FALSE(House_PoolGet(0)->flags.enemySighted);
    Unit_MarkSeenByHouse(projectile, 0);   // not a real unit: not counted
    EXPECT_EQ(House_PoolGet(0)->seenEnemyUnits, 0);

    // With house 1 as the player, house 3 counts as an ally: its unit gets all bits and goes into
    // the allied count.
    WorldFixture_Reset(1);
    Unit *ally = Unseen(UNIT_TANK, 3, 10, 10);
    Unit *enemy = Unseen(UNIT_TANK, 2, 12, 10);
    ASSERT_TRUE(ally && enemy);
    Unit_MarkSeenByHouse(ally, 1);
    EXPECT_EQ(ally->o.seenByHouses, 0xFF);
    Unit_MarkSeenByHouse(enemy, 1);
    // An enemy seen by house 1 is marked for house 3 too: bits 1 and 3, the value 10.
    EXPECT_EQ(enemy->o.seenByHouses, (1 << 1) | (1 << 3));
    EXPECT_EQ(House_PoolGet(1)->seenAlliedUnits, 1);
    EXPECT_EQ(House_PoolGet(1)->seenEnemyUnits, 1);

    // Placing a unit on an unveiled tile lets the player see it.
    WorldFixture_Reset(0);
    Unit *placed = WorldFixture_Unit(UNIT_TANK, 2, 30, 30);
    ASSERT_NE(placed, nullptr);
    EXPECT_TRUE(placed->o.seenByHouses & 1);
}

// Starts from 0xFF. The old rules clear the six house bits 0 to 5 and leave 0xC0, the two bits
// that belong to no house; the enhanced rules clear the whole byte.
TEST(UnitSighting, ForgettingKeepsBitsOfNoHouseWithTheOldRules) {
    for (uint8_t enhanced : {0, 1}) {
        WorldFixture_Reset(0);
        g_enhancedRules = enhanced;
        Unit *u = WorldFixture_Unit(UNIT_TANK, 0, 10, 10);
        ASSERT_NE(u, nullptr);
        ASSERT_EQ(u->o.seenByHouses, 0xFF);
        Unit_TakeOffMap(u);
        EXPECT_EQ(u->o.seenByHouses, enhanced ? 0 : 0xC0);
        EXPECT_TRUE(u->o.flags.isNotOnMap);
    }
}

TEST(UnitMapPresence, UncoverAroundFriendsOnly) {
    WorldFixture_Reset(0);
    // The whole map is veiled first, so an unveiled tile can only come from the calls below.
    for (MapTile &cell : g_mapTiles) cell.isUnveiled = 0;
    Unit *own = Unit_New(0, UNIT_TANK, 0, UNIT_OFF_MAP, 0);
    Unit *enemy = Unit_New(0, UNIT_TANK, 2, UNIT_OFF_MAP, 0);
    ASSERT_TRUE(own && enemy);
    own->o.flags.isNotOnMap = 0;
    enemy->o.flags.isNotOnMap = 0;
    own->o.position = Tile_PackedToCentre(At(10, 10));
    enemy->o.position = Tile_PackedToCentre(At(40, 40));
    Unit_UncoverAround(own);
    Unit_UncoverAround(enemy);
    // Two tiles from the unit, so more than its own tile was uncovered. For the enemy not even its
    // own tile is.
    EXPECT_TRUE(g_mapTiles[At(12, 10)].isUnveiled);
    EXPECT_FALSE(g_mapTiles[At(40, 40)].isUnveiled);
}

TEST(UnitDrawOrder, OneBubblePassAndTheRecount) {
    WorldFixture_Reset(0);
    Unit *tank = WorldFixture_Unit(UNIT_TANK, 0, 10, 10);
    Unit *soldier = WorldFixture_Unit(UNIT_SOLDIER, 2, 11, 10);
    ASSERT_TRUE(tank && soldier);
    // A wrong count on purpose: sorting has to replace it with the one enemy present, not add to
    // it.
    House_PoolGet(0)->seenEnemyUnits = 40;
    Unit_SortForDrawing();
    EXPECT_EQ(g_unitList[0], soldier);   // a soldier counts one row higher
    EXPECT_EQ(g_unitList[1], tank);
    EXPECT_EQ(House_PoolGet(0)->seenEnemyUnits, 1);
    EXPECT_EQ(House_PoolGet(0)->seenAlliedUnits, 1);

    WorldFixture_Reset(0);
    Unit *c = WorldFixture_Unit(UNIT_TANK, 0, 10, 30);
    Unit *b = WorldFixture_Unit(UNIT_TANK, 0, 10, 20);
    Unit *a = WorldFixture_Unit(UNIT_TANK, 0, 10, 10);
    ASSERT_TRUE(a && b && c);
    // The list starts as c, b, a. One pass swaps c with b and then c with a, giving b, a, c; a
    // full sort would give a, b, c. Later calls carry the order further.
    Unit_SortForDrawing();
    EXPECT_EQ(g_unitList[0], b);
    EXPECT_EQ(g_unitList[1], a);
    EXPECT_EQ(g_unitList[2], c);
}

TEST(UnitMapPresence, HarvestingHarvesterTouchesFiveByFiveAtThreePositions) {
    WorldFixture_Reset(0);
    Unit *h = WorldFixture_Unit(UNIT_HARVESTER, 0, 30, 30);
    ASSERT_NE(h, nullptr);
    // The three positions lie far enough apart that their squares share no tile, which the total
    // of 75 needs.
    h->prevPosition = Tile_PackedToCentre(At(20, 20));
    h->prevPosition2 = Tile_PackedToCentre(At(10, 40));
    h->action = ACTION_HARVEST;
    // Creating the harvester may have queued tiles already, so both the bits and their counter are
    // cleared to count this call alone.
    memset(g_minimapDirtyBits, 0, sizeof(g_minimapDirtyBits));
    g_minimapDirtyCount = 0;
    Unit_UpdateMapPresence(PRESENCE_REMOVE, h);
    // One bit per packed tile: tile 30,30 is 30 * 64 + 30 = 1950, found in byte 243 at bit 6.
    auto queued = [](PackedTile t) { return (g_minimapDirtyBits[t / 8] >> (t % 8)) & 1; };
    for (auto [x, y] : {std::pair{30, 30}, {20, 20}, {10, 40}}) {
        // Two opposite corners show the reach of 2 tiles, and the tile 3 to the right shows that
        // it goes no further.
        EXPECT_TRUE(queued(At(x - 2, y - 2)) && queued(At(x + 2, y + 2))) << x << "," << y;
        EXPECT_FALSE(queued(At(x + 3, y))) << x << "," << y;
    }
    // Three squares of 25 tiles, each tile queued once.
    EXPECT_EQ(g_minimapDirtyCount, 75);
    EXPECT_FALSE(g_mapTiles[At(30, 30)].hasUnit);
}
