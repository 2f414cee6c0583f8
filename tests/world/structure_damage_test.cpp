/*
 * Checks how a structure is damaged, destroyed and taken off the map, and how palace weapons and
 * attack warnings behave. The stages are called directly: damage down to zero settles the score,
 * the start of destruction settles credits and units inside, and removal clears the map and the
 * references to the structure. Score, houses, units and the waiting missile are global, so the
 * fixture is reset before each test or table case, and counts such as LiveUnits refer to that
 * fresh world.
 */
#include "frame/game.h"
#include "gui/gui.h"
#include "tools/structure_fixture.h"
#include "world/house.h"
#include "world/index.h"
#include "world/map.h"
#include "world/scenario.h"
#include "world/structure.h"
#include "world/tables.h"
#include "world/team.h"
#include "world/unit.h"

#include <gtest/gtest.h>

// Missiles and other projectiles take a place in the unit pool too, so they are counted along with
// vehicles and soldiers.
static int LiveUnits()
{
    int n = 0;
    for (uint16_t i = 0; i < UNIT_POOL_SIZE; i++) n += Unit_PoolGet(i)->o.flags.used;
    return n;
}

TEST(StructureDamage, HitPointsAndScore) {
    struct Case {
        const char *what;
        uint8_t type, houseId;
        // For enemy structures the score is the cost in whole hundreds: 125 gives 1 and 999 gives
        // 9. Losing one's own counts as negative.
        int score;
        // Index into the scenario's counters: 3 for destroyed enemy structures, 2 for the player's
        // own.
        int counter;
    };
    const Case cases[] = {
        {"enemy turret (cost 125)", STRUCTURE_TURRET, 1, 1, 3},
        {"enemy palace (cost 999)", STRUCTURE_PALACE, 1, 9, 3},
        {"own turret", STRUCTURE_TURRET, 0, -1, 2},
        {"own spice silo", STRUCTURE_SILO, 0, -1, 2},
    };
    for (const Case &c : cases) {
        StructureFixture_Reset();
        Structure *s = StructureFixture_Place(c.type, c.houseId, 10, 10);
        EXPECT_FALSE(Structure_TakeDamage(s, 1, false)) << c.what;
        // The damage is far beyond the points left, so hit points must stop at 0 and not wrap
        // round. True is returned only for the hit that destroys.
        EXPECT_TRUE(Structure_TakeDamage(s, 60000, false)) << c.what;
        EXPECT_EQ(s->o.hitpoints, 0);
        EXPECT_FALSE(s->o.flags.allocated);
        EXPECT_EQ(s->o.script.variables[0], 1);
        // The cast lets a score held as the 16-bit pattern 65535 compare as -1.
        EXPECT_EQ(static_cast<int16_t>(g_scenario.score), c.score) << c.what;
        EXPECT_EQ(g_scenario.scoreCounters[c.counter], 1) << c.what;
        // In its destruction nothing more counts.
        EXPECT_FALSE(Structure_TakeDamage(s, 10, false));
        EXPECT_EQ(static_cast<int16_t>(g_scenario.score), c.score) << c.what;
        EXPECT_EQ(g_scenario.scoreCounters[c.counter], 1) << c.what;
    }
    EXPECT_FALSE(Structure_TakeDamage(nullptr, 5, false));
}

TEST(StructureDamage, DestructionCostsStoredCreditsAndRefundsComputers) {
    struct Case {
        const char *what;
        uint8_t type, houseId;
        uint16_t campaign, storage, credits, after;
    };
    // In the first row 900 x 256 / 3000 is 76, and 76 x 1000 >> 8 is 296, so 604 credits remain;
    // an exact share would be 300. Storage 0 must not be divided by, and in the refund rows it
    // also keeps this loss out of the result.
    const Case cases[] = {
        // ((900 x 256) / 3000) x 1000 >> 8: a third, rounded down.
        {"silo with a third of the storage", STRUCTURE_SILO, 0, 0, 3000, 900, 900 - 296},
        {"no storage at all", STRUCTURE_SILO, 0, 0, 0, 900, 900},
        {"computer refund before step 8", STRUCTURE_WINDTRAP, 1, 7, 0, 100, 100 + 300},
        {"computer refund from step 8", STRUCTURE_WINDTRAP, 1, 8, 0, 100, 100 + 450},
    };
    for (const Case &c : cases) {
        StructureFixture_Reset();
        g_campaignId = c.campaign;
        Structure *s = StructureFixture_Place(c.type, c.houseId, 10, 10);
        House *h = House_PoolGet(c.houseId);
        h->storage = c.storage;
        h->credits = c.credits;
        // Read after the structure is placed, so the count already includes the windtrap about to
        // be lost.
        uint16_t windtraps = h->windtrapCount;
        Structure_BeginDestruction(s);
        EXPECT_EQ(h->credits, c.after) << c.what;
        if (c.type == STRUCTURE_WINDTRAP) {
            EXPECT_EQ(h->windtrapCount, windtraps - 1);
        }
    }
}

TEST(StructureDamage, DestructionDeletesTheLinkedChain) {
    StructureFixture_Reset();
    Structure *port = StructureFixture_Place(STRUCTURE_STARPORT, 1, 10, 10);
    Unit *a = Unit_New(0xFFFF, UNIT_QUAD, 1, UNIT_OFF_MAP, 0);
    Unit *b = Unit_New(0xFFFF, UNIT_QUAD, 1, UNIT_OFF_MAP, 0);
    port->o.linkedIndex = static_cast<uint8_t>(a->o.index);
    a->o.linkedIndex = static_cast<uint8_t>(b->o.index);
    // The walk along the chain must end although 0xFF never comes up, and must not delete a unit
    // twice.
    b->o.linkedIndex = static_cast<uint8_t>(a->o.index);     // a loop from a damaged save
    Structure_BeginDestruction(port);
    EXPECT_EQ(LiveUnits(), 0);
    EXPECT_EQ(port->o.linkedIndex, 0xFF);
}

TEST(StructureDamage, RemovalNotesRebuildSlotsAndForgetsTheStructure) {
    StructureFixture_Reset();
    House *h = House_PoolGet(1);
    // Six windtraps for five rebuild slots: those at x = 4 to 16 are noted in order, and the sixth
    // at 19 must neither overwrite a slot nor write past the last.
    for (int i = 0; i < 6; i++) {
        Structure *s = StructureFixture_Place(STRUCTURE_WINDTRAP, 1, 4 + 3 * i, 10);
        Structure_RemoveFromMap(s);
        EXPECT_FALSE(s->o.flags.used);
        EXPECT_FALSE(g_mapTiles[WorldFixture_Tile(4 + 3 * i, 10)].hasStructure);
    }
    for (int i = 0; i < 5; i++) {
        EXPECT_EQ(h->rebuildSlots[i].type, STRUCTURE_WINDTRAP);
        EXPECT_EQ(h->rebuildSlots[i].packedTile, WorldFixture_Tile(4 + 3 * i, 10));
    }
    // The set of owned types is empty again once the last windtrap is gone.
    EXPECT_EQ(h->ownedTypes, 0u);

    Structure *refinery = StructureFixture_Place(STRUCTURE_REFINERY, 1, 40, 40);
    EncodedIndex e = Index_Make(refinery->o.index, INDEX_STRUCTURE);
    Unit *harvester = MapFixture_PutUnit(WorldFixture_Tile(45, 45), UNIT_HARVESTER, 1);
    Unit *tank = MapFixture_PutUnit(WorldFixture_Tile(46, 45), UNIT_TANK, 0);
    // The refinery is now named as move target, attack target, partner and team target. Removal
    // must clear them all, since an index left behind would point to a structure that is gone.
    harvester->moveTarget = e;
    tank->attackTarget = e;
    Object_SetPartner(&harvester->o, e);
    Object_SetPartner(&refinery->o, Index_Make(harvester->o.index, INDEX_UNIT));
    Team *team = Team_PoolAllocate(0xFFFF);
    ASSERT_NE(team, nullptr);
    team->target = e;

    Structure_RemoveFromMap(refinery);
    EXPECT_EQ(harvester->moveTarget, 0);
    EXPECT_EQ(tank->attackTarget, 0);
    EXPECT_EQ(harvester->o.script.variables[4], 0);
    EXPECT_EQ(refinery->o.script.variables[4], 0);
    EXPECT_EQ(team->target, 0);
    int marked = 0;
    // Counting over the whole map shows that the full footprint was cleared, not just the tile the
    // refinery was placed on.
    for (const MapTile &cell : g_mapTiles) marked += cell.hasStructure;
    EXPECT_EQ(marked, 0);
}

TEST(StructureDamage, ComputerDeathHandWithoutTargetIsFreed) {
    StructureFixture_Reset();
    Structure *palace = StructureFixture_Place(STRUCTURE_PALACE, 4, 10, 10);
    Structure_FirePalaceWeapon(palace);
    EXPECT_EQ(LiveUnits(), 0);
    EXPECT_EQ(g_missileUnit, nullptr);
    // The reload starts even though the missile found no target and was given back to the pool.
    EXPECT_EQ(palace->countdown, g_houseTypeInfo[4].palaceReload);
}

TEST(StructureDamage, ComputerLaunchLeavesThePlayersMissileWaiting) {
    StructureFixture_Reset();
    Structure *own = StructureFixture_Place(STRUCTURE_PALACE, 0, 40, 40);
    Structure_FirePalaceWeapon(own);
    Unit *mine = g_missileUnit;
    ASSERT_NE(mine, nullptr);
    EXPECT_EQ(g_missileCountdown, 7);
    EXPECT_EQ(g_selectionType, 1);
    // Changed from the starting value of 7 so that a launch which restarts the countdown would
    // show.
    g_missileCountdown = 5;

    Structure *enemy = StructureFixture_Place(STRUCTURE_PALACE, 4, 10, 10);
    Structure_FirePalaceWeapon(enemy);
    // The player's missile waits in a single global. A computer launch must leave it alone, or the
    // player would lose the missile while still choosing a target.
    EXPECT_EQ(g_missileUnit, mine);
    EXPECT_TRUE(mine->o.flags.used);
    EXPECT_EQ(g_missileCountdown, 5);
    EXPECT_EQ(g_selectionType, 1);
    // The computer's missile flew: one projectile besides the waiting one.
    EXPECT_EQ(LiveUnits(), 2);
}

TEST(StructureDamage, WarriorsAndSaboteur) {
    StructureFixture_Reset();
    Structure *palace = StructureFixture_Place(STRUCTURE_PALACE, 1, 10, 10);
    Structure_FirePalaceWeapon(palace);
    int warriors = 0;
    for (uint16_t i = 0; i < UNIT_POOL_SIZE; i++) {
        Unit *u = Unit_PoolGet(i);
        if (!u->o.flags.used) continue;
        warriors++;
        EXPECT_EQ(u->o.houseId, HOUSE_SULARI);
        EXPECT_TRUE(u->o.type == UNIT_TROOPER || u->o.type == UNIT_TROOPERS);
        EXPECT_EQ(u->action, ACTION_HUNT);
    }
    EXPECT_EQ(warriors, 5);
    EXPECT_EQ(palace->countdown, g_houseTypeInfo[1].palaceReload);

    StructureFixture_Reset();
    palace = StructureFixture_Place(STRUCTURE_PALACE, 2, 30, 30);
    // A 3x3 footprint is ringed by 25 - 9 = 16 tiles. All are painted with terrain that leaves no
    // room for the saboteur.
    for (int k = 0; k < 16; k++) {
        StructureFixture_Paint(static_cast<PackedTile>(WorldFixture_Tile(30, 30) + g_footprintRing[LAYOUT_3x3][k]),
                           kFixtureTerrainBase + 48);
    }
    Structure_FirePalaceWeapon(palace);
    // With no room the weapon is not spent: the countdown becomes 1 for an early retry, not the
    // full reload.
    EXPECT_EQ(palace->countdown, 1);
    EXPECT_EQ(LiveUnits(), 0);
    // A single ring tile turned back to rock is enough for the second attempt to succeed.
    StructureFixture_Paint(static_cast<PackedTile>(WorldFixture_Tile(30, 30) + g_footprintRing[LAYOUT_3x3][3]), kFixtureRock);
    Structure_FirePalaceWeapon(palace);
    EXPECT_EQ(LiveUnits(), 1);
    EXPECT_EQ(palace->countdown, g_houseTypeInfo[2].palaceReload);

    // Only a palace fires.
    Structure *windtrap = StructureFixture_Place(STRUCTURE_WINDTRAP, 2, 50, 50);
    Structure_FirePalaceWeapon(windtrap);
    // Still the saboteur from before, as the world was not reset.
    EXPECT_EQ(LiveUnits(), 1);
}

TEST(StructureDamage, AttackWarning) {
    StructureFixture_Reset();
    House *player = House_PoolGet(0);
    Structure_AlertOwnerAttacked(0);
    EXPECT_TRUE(player->flags.isAttacked);
    EXPECT_EQ(player->attackWarningCountdown, 8);

    Unit *guard = MapFixture_PutUnit(WorldFixture_Tile(20, 20), UNIT_TANK, 1);
    guard->action = ACTION_AREA_GUARD;
    Unit *harvester = MapFixture_PutUnit(WorldFixture_Tile(21, 20), UNIT_HARVESTER, 1);
    harvester->action = ACTION_AREA_GUARD;
    Structure_AlertOwnerAttacked(1);
    // For a computer house the alarm turns units on area guard into hunters.
    EXPECT_EQ(guard->action, ACTION_HUNT);
    EXPECT_EQ(harvester->action, ACTION_AREA_GUARD);     // no weapon
    // Set back by hand so that a second alarm, if it acted, would be seen to change it again.
    guard->action = ACTION_AREA_GUARD;
    Structure_AlertOwnerAttacked(1);                      // already warned
    EXPECT_EQ(guard->action, ACTION_AREA_GUARD);
}
