// Creation, placement, removal, delivery, homes, teams and lookups of units.
#include "frame/game.h"
#include "tools/world_fixture.h"
#include "world/house.h"
#include "world/map.h"
#include "world/random.h"
#include "world/structure.h"
#include "world/tables.h"
#include "world/team.h"
#include "world/unit.h"

#include <gtest/gtest.h>

// Follows a unit from the pool to the map and back. Unit_New takes a slot and, given a place on
// the map, claims the tile; an off-map unit waits for Unit_PutOnMapAt, and Unit_Delete undoes the
// links. Other records refer to a unit by encoded index, by slot number or by pointer, so the
// tests check the unit list, house counts, map tiles, teams and script variables along with the
// unit. Each test resets the world before it allocates.
static PackedTile At(int x, int y)
{
    return WorldFixture_Tile(x, y);
}

TEST(UnitNew, CreationRulesByTypeAndTile) {
    WorldFixture_Reset();
    Unit *tank = WorldFixture_Unit(UNIT_TANK, 1, 10, 10);
    ASSERT_NE(tank, nullptr);
    // The type decides the range of slots: a tank gets 22 or above, while a Carryall gets one of 0
    // to 10.
    EXPECT_GE(tank->o.index, 22);
    EXPECT_TRUE(g_mapTiles[At(10, 10)].hasUnit);
    EXPECT_EQ(tank->prevPosition, tank->o.position);
    // With no structure to return to, the unit's home is the tile it was made on.
    EXPECT_EQ(tank->home, Index_Make(At(10, 10), INDEX_TILE));
    EXPECT_EQ(tank->action, g_unitTypeInfo[UNIT_TANK].aiAction);

    // A winged unit is never blocked; a second tank on the tile is refused
    // and leaves the pool and its house's count as they were.
    Unit *carryall = WorldFixture_Unit(UNIT_CARRYALL, 1, 10, 10);
    ASSERT_NE(carryall, nullptr);
    EXPECT_LE(carryall->o.index, 10);
    uint16_t count = g_unitCount, houseCount = House_PoolGet(1)->unitCount;
    EXPECT_EQ(WorldFixture_Unit(UNIT_TANK, 1, 10, 10), nullptr);
    EXPECT_EQ(g_unitCount, count);
    EXPECT_EQ(House_PoolGet(1)->unitCount, houseCount);

    Unit *worm = WorldFixture_Unit(UNIT_SANDWORM, 5, 20, 20);
    ASSERT_NE(worm, nullptr);
    // The starting load depends on the type: 3 for the Sandworm, 0 for the tank.
    EXPECT_EQ(worm->load, 3);
    EXPECT_EQ(tank->load, 0);

    // UNIT_MAX and HOUSE_MAX are one past the last valid number, so both must be refused before
    // they index a table.
    EXPECT_EQ(Unit_New(0xFFFF, UNIT_MAX, 1, WorldPos{0x1080, 0x1080}, 0), nullptr);
    EXPECT_EQ(Unit_New(0xFFFF, UNIT_TANK, HOUSE_MAX, WorldPos{0x1080, 0x1080}, 0), nullptr);
}

TEST(UnitNew, OffMapUnitKeepsGuardWithoutScript) {
    WorldFixture_Reset();
    Unit *u = Unit_New(0, UNIT_TANK, 0, UNIT_OFF_MAP, 64);
    ASSERT_NE(u, nullptr);
    // An off-map unit has no tile, so its previous position and home stay zero and its script is
    // not started.
    EXPECT_TRUE(u->o.flags.isNotOnMap);
    EXPECT_EQ(u->prevPosition, (WorldPos{0, 0}));
    EXPECT_EQ(u->home, 0);
    EXPECT_EQ(u->action, ACTION_GUARD);
    EXPECT_FALSE(Script_IsActive(&u->o.script));
    // The given direction goes to the second orientation too, so both parts of the tank face the
    // same way.
    EXPECT_EQ(u->orientation[1].currentDirection, 64);
}

TEST(UnitNew, CapsAndSlotRanges) {
    WorldFixture_Reset();
    // The cap is compared with the units the house has already: the first tank fits and the second
    // is refused.
    House_PoolGet(2)->unitCountMax = 1;
    ASSERT_NE(WorldFixture_Unit(UNIT_TANK, 2, 5, 5), nullptr);
    EXPECT_EQ(WorldFixture_Unit(UNIT_TANK, 2, 6, 5), nullptr);
    // Winged units and projectiles ignore the cap.
    EXPECT_NE(WorldFixture_Unit(UNIT_CARRYALL, 2, 7, 5), nullptr);
    EXPECT_NE(WorldFixture_Unit(UNIT_BULLET, 2, 8, 5), nullptr);
    // The Saboteur's two slots fill up whatever the cap.
    EXPECT_NE(WorldFixture_Unit(UNIT_SABOTEUR, 3, 9, 5), nullptr);
    EXPECT_NE(WorldFixture_Unit(UNIT_SABOTEUR, 3, 10, 5), nullptr);
    // Two saboteurs fill the slots open to the type, so the third fails for want of a slot.
    EXPECT_EQ(WorldFixture_Unit(UNIT_SABOTEUR, 3, 11, 5), nullptr);
}

TEST(UnitNew, TrackedUnitsDegradeByTheHousesChanceAndDrawEvenWhenRefused) {
    for (uint32_t seed : {1u, 7u, 99u, 1234u}) {
        WorldFixture_Reset();
        Random_SeedShift(seed);
        // Reads the byte the generator will give and then seeds it again, so Unit_New draws the
        // same one. This holds only while the degrade draw is the first in Unit_New.
        uint8_t byte = Random_ShiftByte();
        Random_SeedShift(seed);
        Unit *u = WorldFixture_Unit(UNIT_TANK, 0, 12, 12);
        ASSERT_NE(u, nullptr);
        EXPECT_EQ(u->o.flags.degrades, byte < g_houseTypeInfo[0].unitFlagChance ? 1u : 0u);

        uint32_t before = Random_ShiftState();
        EXPECT_EQ(WorldFixture_Unit(UNIT_TANK, 0, 12, 12), nullptr);
        // The draw comes before the tile check, so a refused tank still moves the generator on.
        // Swapping the two would change all later random results.
        EXPECT_NE(Random_ShiftState(), before);
        before = Random_ShiftState();
        EXPECT_NE(WorldFixture_Unit(UNIT_TRIKE, 0, 13, 12), nullptr);
        // A Trike is not tracked, so making one draws nothing.
        EXPECT_EQ(Random_ShiftState(), before);
    }
}

TEST(UnitPutOnMap, BlockedTileAndDefaultActions) {
    WorldFixture_Reset(0);
    WorldFixture_Paint(30, 30, {"m"});
    Unit *harvester = Unit_New(0, UNIT_HARVESTER, 0, UNIT_OFF_MAP, 0);
    Unit *tank = Unit_New(0, UNIT_TANK, 0, UNIT_OFF_MAP, 0);
    Unit *enemy = Unit_New(0, UNIT_HARVESTER, 2, UNIT_OFF_MAP, 0);
    ASSERT_TRUE(harvester && tank && enemy);

    // A leftover partner link, which is dropped even though the placement that follows is refused.
    harvester->o.script.variables[4] = 0x8001;
    EXPECT_FALSE(Unit_PutOnMapAt(harvester, Tile_PackedToCentre(At(30, 30))));
    EXPECT_TRUE(harvester->o.flags.isNotOnMap);
    EXPECT_EQ(harvester->o.script.variables[4], 0);

    EXPECT_TRUE(Unit_PutOnMapAt(harvester, WorldPos{0x1510, 0x1520}));
    // The unit is put at the centre of its tile: 0x1510 and 0x1520 both become 0x1580.
    EXPECT_EQ(harvester->o.position, (WorldPos{0x1580, 0x1580}));
    EXPECT_EQ(harvester->action, ACTION_HARVEST);   // aiAction even for the player
    EXPECT_TRUE(g_mapTiles[At(0x15, 0x15)].hasUnit);
    EXPECT_TRUE(Unit_PutOnMapAt(tank, Tile_PackedToCentre(At(22, 22))));
    // The player's tank starts with the fourth action of its type and not with aiAction.
    EXPECT_EQ(tank->action, g_unitTypeInfo[UNIT_TANK].o.actions[3]);
    EXPECT_TRUE(Unit_PutOnMapAt(enemy, Tile_PackedToCentre(At(24, 22))));
    EXPECT_EQ(enemy->action, ACTION_HARVEST);
    EXPECT_EQ(tank->o.seenByHouses, 0xFF);
}

TEST(UnitDelete, ClearsEveryReferenceAndKeepsTheListOrder) {
    WorldFixture_Reset(0);
    Unit *a = WorldFixture_Unit(UNIT_TANK, 0, 10, 10);
    Unit *victim = WorldFixture_Unit(UNIT_TANK, 2, 12, 10);
    Unit *b = WorldFixture_Unit(UNIT_TRIKE, 0, 14, 10);
    ASSERT_TRUE(a && victim && b);
    Structure *turret = WorldFixture_Structure(STRUCTURE_TURRET, 0, 20, 20);
    Team *team = Team_PoolAllocate(0xFFFF);
    ASSERT_TRUE(turret && team);
    team->maxMembers = 5;
    // The references below are made in as many different places as a unit can be named from here:
    // orders, a partner link, a turret's variable, a team's target and the selection.
    EncodedIndex v = Index_Make(victim->o.index, INDEX_UNIT);
    a->attackTarget = v;
    b->moveTarget = v;
    Object_LinkPartners(Index_Make(a->o.index, INDEX_UNIT), v);
    turret->o.script.variables[2] = v;
    team->target = v;
    Unit_JoinTeam(victim, team);
    g_selectedUnit = victim;

    // Deletion has to do all its work even when this flag is already cleared.
    victim->o.flags.allocated = 0;   // already dying
    Unit_Delete(victim);
    EXPECT_EQ(a->attackTarget, 0);
    EXPECT_EQ(b->moveTarget, 0);
    EXPECT_EQ(a->o.script.variables[4], 0);
    EXPECT_EQ(turret->o.script.variables[2], 0);
    EXPECT_EQ(team->target, 0);
    // The victim also leaves the team it belonged to, so the member count returns to 0.
    EXPECT_EQ(team->memberCount, 0);
    EXPECT_EQ(g_selectedUnit, nullptr);
    EXPECT_FALSE(victim->o.flags.used);
    EXPECT_FALSE(g_mapTiles[At(12, 10)].hasUnit);
    ASSERT_EQ(g_unitCount, 2);
    // The list closes the gap by moving later units down: b goes from place 2 to place 1, and the
    // order stays.
    EXPECT_EQ(g_unitList[0], a);
    EXPECT_EQ(g_unitList[1], b);
}

TEST(UnitDeliver, CarryallsAndCargo) {
    WorldFixture_Reset(0);
    // A winged type flies in itself.
    Unit *thopter = Unit_DeliverToHouse(1, UNIT_THOPTER, 0);
    ASSERT_NE(thopter, nullptr);
    EXPECT_TRUE(thopter->o.flags.byScenario);
    EXPECT_FALSE(thopter->o.flags.isNotOnMap);

    // A Harvester comes in a Carryall, with a load of 1.
    Unit *harvester = Unit_DeliverToHouse(1, UNIT_HARVESTER, Index_Make(At(30, 30), INDEX_TILE));
    ASSERT_NE(harvester, nullptr);
    EXPECT_TRUE(harvester->o.flags.isNotOnMap);
    EXPECT_EQ(harvester->load, 1);
    Unit *carrier = nullptr;
    for (uint16_t i = 0; i < g_unitCount; i++) {
        if (g_unitList[i]->o.type == UNIT_CARRYALL) carrier = g_unitList[i];
    }
    ASSERT_NE(carrier, nullptr);
    EXPECT_TRUE(carrier->o.flags.carrying);
    EXPECT_TRUE(carrier->o.flags.byScenario);
    // The carrier names its cargo by slot number and takes over the destination, while the
    // Harvester itself stays off the map.
    EXPECT_EQ(carrier->o.linkedIndex, harvester->o.index);
    EXPECT_EQ(carrier->moveTarget, Index_Make(At(30, 30), INDEX_TILE));

    // With every Carryall slot taken nothing comes, and the house waits for
    // its Harvester.
    WorldFixture_Reset(0);
    // Uses up slots 0 to 10, the whole range for Carryalls.
    for (int i = 0; i <= 10; i++) ASSERT_NE(Unit_New(0, UNIT_CARRYALL, 2, UNIT_OFF_MAP, 0), nullptr);
    uint16_t count = g_unitCount;
    EXPECT_EQ(Unit_DeliverToHouse(2, UNIT_HARVESTER, 0), nullptr);
    EXPECT_EQ(House_PoolGet(2)->harvesterPending, 1);
    // No Harvester is left behind without a carrier: the count is as it was before the call.
    EXPECT_EQ(g_unitCount, count);
}

TEST(UnitHome, HarvesterPrefersABusyRefineryThenTheNearest) {
    WorldFixture_Reset(0);
    Structure *far = WorldFixture_Structure(STRUCTURE_REFINERY, 0, 40, 10);
    Structure *nearIdle = WorldFixture_Structure(STRUCTURE_REFINERY, 0, 12, 10);
    Structure *busyA = WorldFixture_Structure(STRUCTURE_REFINERY, 0, 30, 10);
    // The same tile as busyA, so the two are equally far away and only the search order can
    // decide.
    Structure *busyB = WorldFixture_Structure(STRUCTURE_REFINERY, 0, 30, 10 + 0);
    // The nearest refinery of all, but it belongs to another house and must not be chosen.
    Structure *enemy = WorldFixture_Structure(STRUCTURE_REFINERY, 2, 11, 10);
    ASSERT_TRUE(far && nearIdle && busyA && busyB && enemy);
    Unit *h = WorldFixture_Unit(UNIT_HARVESTER, 0, 10, 10);
    ASSERT_NE(h, nullptr);
    // Making the Harvester already picks a home. No refinery is busy yet, so the one 2 tiles away
    // wins over those at 20 and 30.
    EXPECT_EQ(h->home, Index_Make(nearIdle->o.index, INDEX_STRUCTURE));

    // State 1 marks a refinery as busy, which outweighs distance: 20 tiles away now beats the idle
    // one at 2.
    busyA->state = 1;
    busyB->state = 1;
    // The home is cleared because a unit that has one keeps it. The call returns false when it had
    // to choose and true when a home was already set.
    h->home = 0;
    EXPECT_FALSE(Unit_ChooseHome(h));
    EXPECT_EQ(h->home, Index_Make(busyA->o.index, INDEX_STRUCTURE));   // first found wins the tie
    EXPECT_TRUE(Unit_ChooseHome(h));
}

TEST(UnitTeam, MembershipAndDamagedIndices) {
    WorldFixture_Reset(0);
    Unit *u = WorldFixture_Unit(UNIT_TANK, 1, 10, 10);
    Team *t = Team_PoolAllocate(0xFFFF);
    ASSERT_TRUE(u && t);
    t->maxMembers = 3;
    // Joining and leaving return the free places: 3 - 1 = 2 after joining and 3 after leaving.
    // Leaving without a team returns 0.
    EXPECT_EQ(Unit_JoinTeam(u, t), 2);
    EXPECT_EQ(Unit_TeamOf(u), t);
    EXPECT_EQ(Unit_LeaveTeam(u), 3);
    EXPECT_EQ(Unit_LeaveTeam(u), 0);
    // Team numbers outside the pool give no team, so the lookup does not read past its end.
    for (uint8_t bad : {17, 200, 255}) {
        u->teamIndex = bad;
        EXPECT_EQ(Unit_TeamOf(u), nullptr);
    }
}

TEST(UnitLookup, TilesTypesAndNames) {
    WorldFixture_Reset(0);
    Unit *u = WorldFixture_Unit(UNIT_TANK, 1, 10, 10);
    ASSERT_NE(u, nullptr);
    EXPECT_EQ(Unit_AtPackedTile(At(10, 10)), u);
    // A tile number with a bit above 4095 is refused, not cut down to the valid tile below it.
    EXPECT_EQ(Unit_AtPackedTile(0x1000 | At(10, 10)), nullptr);
    EXPECT_EQ(Unit_AtPackedTile(At(11, 10)), nullptr);
    // Index bytes of a damaged saved game name nothing.
    for (uint8_t bad : {0, 103, 255}) {
        // The tile claims to hold a unit, but the index must also be in range before it is used to
        // find one.
        g_mapTiles[At(11, 10)].hasUnit = 1;
        g_mapTiles[At(11, 10)].index = bad;
        EXPECT_EQ(Unit_AtPackedTile(At(11, 10)), nullptr);
    }

    EXPECT_TRUE(Unit_AnyOfType(1, UNIT_TANK));
    // 0xFF matches any house and any type.
    EXPECT_TRUE(Unit_AnyOfType(0xFF, 0xFF));
    EXPECT_FALSE(Unit_AnyOfType(2, UNIT_TANK));
    Unit *off = Unit_New(0, UNIT_MCV, 3, UNIT_OFF_MAP, 0);
    ASSERT_NE(off, nullptr);
    EXPECT_FALSE(Unit_AnyOfType(3, UNIT_MCV));
    // Off-map units count only while a load is in progress. This is a counter, so each increase
    // needs its matching decrease.
    g_loadInProgress++;
    EXPECT_TRUE(Unit_AnyOfType(3, UNIT_MCV));
    g_loadInProgress--;

    // Names match whatever the case of their letters. Null and empty names give -1, so the result
    // has to be checked before it is used as a type.
    EXPECT_EQ(Unit_TypeFromName("siege tank"), UNIT_SIEGE_TANK);
    EXPECT_EQ(Unit_TypeFromName(""), -1);
    EXPECT_EQ(Unit_TypeFromName(nullptr), -1);
    EXPECT_EQ(Unit_ActionFromName("AREA GUARD"), ACTION_AREA_GUARD);
    EXPECT_EQ(Unit_MovementFromName("winged"), MOVEMENT_WINGED);
    EXPECT_EQ(Unit_MovementFromName(""), -1);
}
