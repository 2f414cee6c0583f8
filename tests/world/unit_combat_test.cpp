// Target scores and choice, projectiles in flight, the damage a unit takes
// and deviation, on small fixture worlds.
#include "frame/game.h"
#include "gui/gui.h"
#include "tests/world/sound_fake.h"
#include "tests/world/unit_call.h"
#include "tools/world_fixture.h"
#include "world/house.h"
#include "world/index.h"
#include "world/map.h"
#include "world/random.h"
#include "world/structure.h"
#include "world/tables.h"
#include "world/unit.h"

#include <gtest/gtest.h>

namespace {

// A rules-table field changed for one test and put back after it.
template <typename T>
struct Override {
    T *field;
    T saved;
    // The old value is saved before the body overwrites it. The destructor restores it even when
    // an ASSERT leaves the test early, so a changed rule doesn't leak into the next test.
    Override(T *f, T value) : field(f), saved(*f) { *f = value; }
    ~Override() { *field = saved; }
};

// Targets a house hasn't seen score 0, so tests set the bits of all houses. A null unit passes
// through and is caught by the ASSERT that follows the setup.
Unit *Seen(Unit *u)
{
    if (u != nullptr) u->o.seenByHouses = 0xFF;
    return u;
}

Structure *Seen(Structure *s)
{
    if (s != nullptr) s->o.seenByHouses = 0xFF;
    return s;
}

// The sum is returned in 32 bits because two 16-bit priorities can exceed 65535. Scores are this
// sum divided by the distance in tiles.
uint32_t PrioritySum(uint8_t type)
{
    return g_unitTypeInfo[type].o.buildPriority + g_unitTypeInfo[type].o.targetPriority;
}

uint32_t StructurePrioritySum(uint8_t type)
{
    return g_structureTypeInfo[type].o.buildPriority + g_structureTypeInfo[type].o.targetPriority;
}

} // namespace

TEST(UnitScoreTarget, UnitTable) {
    WorldFixture_Reset(0);
    Unit *tank = Seen(WorldFixture_Unit(UNIT_TANK, 0, 20, 20));
    Unit *far = Seen(WorldFixture_Unit(UNIT_TANK, 1, 23, 20));
    Unit *here = Seen(WorldFixture_Unit(UNIT_TANK, 1, 40, 40));
    Unit *unseen = WorldFixture_Unit(UNIT_TANK, 1, 22, 20);
    Unit *friendly = Seen(WorldFixture_Unit(UNIT_TANK, 0, 21, 20));
    Unit *thopter = Seen(WorldFixture_Unit(UNIT_THOPTER, 1, 24, 20));
    ASSERT_TRUE(tank && far && here && unseen && friendly && thopter);
    uint32_t sum = PrioritySum(UNIT_TANK);
    // With a sum above 3 the division by three tiles leaves at least 1, so the expected score is
    // not just the added 1.
    ASSERT_GT(sum, 3u);
    // Sharing the shooter's position gives distance 0, the case that must not divide.
    here->o.position = tank->o.position;
    unseen->o.seenByHouses = 0;

    EXPECT_EQ(Unit_ScoreUnitTarget(tank, far), sum / 3 + 1);
    EXPECT_EQ(Unit_ScoreUnitTarget(tank, here), sum) << "distance 0: the sum itself, no +1";
    EXPECT_EQ(Unit_ScoreUnitTarget(tank, unseen), 0);
    EXPECT_EQ(Unit_ScoreUnitTarget(tank, friendly), 0);
    EXPECT_EQ(Unit_ScoreUnitTarget(tank, tank), 0);
    EXPECT_EQ(Unit_ScoreUnitTarget(tank, nullptr), 0);
    {
        // Bit 0x1000 of the type flags marks a type that can be targeted. The block ends the
        // override, so the later checks see the normal rules again.
        Override<uint16_t> noTarget(&g_unitTypeInfo[UNIT_TANK].o.typeFlags, g_unitTypeInfo[UNIT_TANK].o.typeFlags & ~0x1000);
        EXPECT_EQ(Unit_ScoreUnitTarget(tank, far), 0) << "not targetable";
    }
    // Winged targets only for shooters with the air bit.
    {
        // Bit 0x800 belongs to the shooter's type, not to the aircraft: the same thopter scores 0
        // or a quarter of its sum plus 1, depending on the tank's flag.
        Override<uint16_t> ground(&g_unitTypeInfo[UNIT_TANK].o.typeFlags, g_unitTypeInfo[UNIT_TANK].o.typeFlags & ~0x800);
        EXPECT_EQ(Unit_ScoreUnitTarget(tank, thopter), 0);
    }
    {
        Override<uint16_t> air(&g_unitTypeInfo[UNIT_TANK].o.typeFlags, g_unitTypeInfo[UNIT_TANK].o.typeFlags | 0x800);
        EXPECT_EQ(Unit_ScoreUnitTarget(tank, thopter), PrioritySum(UNIT_THOPTER) / 4 + 1);
        // The player's own aircraft on a hidden tile is no target of the enemy.
        Unit *enemy = Seen(WorldFixture_Unit(UNIT_TANK, 1, 30, 30));
        Unit *mine = Seen(WorldFixture_Unit(UNIT_THOPTER, 0, 32, 30));
        ASSERT_TRUE(enemy && mine);
        // The score is nonzero while the tile is unveiled, so the 0 after hiding it can come only
        // from the veil.
        EXPECT_NE(Unit_ScoreUnitTarget(enemy, mine), 0);
        g_mapTiles[WorldFixture_Tile(32, 30)].isUnveiled = 0;
        EXPECT_EQ(Unit_ScoreUnitTarget(enemy, mine), 0);
    }
    // The cap, with priorities a rules file can raise to 65535.
    {
        // The two priorities add up to 131070, which 16 bits would cut to 65534. The target at
        // distance 0 keeps the sum undivided, so the cap alone decides the result.
        Override<uint16_t> a(&g_unitTypeInfo[UNIT_TANK].o.buildPriority, 65535);
        Override<uint16_t> b(&g_unitTypeInfo[UNIT_TANK].o.targetPriority, 65535);
        EXPECT_EQ(Unit_ScoreUnitTarget(tank, here), 32000);
    }
}

TEST(UnitScoreTarget, ShooterOutsideThePlayableAreaNeedsDistanceBeyondTheTargetsRange) {
    WorldFixture_Reset(0);
    // The range that counts here is the target's. At distance 3 the trike is not beyond its range
    // of 3 and scores 0; at distance 4 it is scored normally.
    Override<uint16_t> range(&g_unitTypeInfo[UNIT_TRIKE].range, 3);
    Unit *outside = Seen(WorldFixture_Unit(UNIT_TANK, 0, 0, 20));
    Unit *near = Seen(WorldFixture_Unit(UNIT_TRIKE, 1, 3, 20));
    Unit *far = Seen(WorldFixture_Unit(UNIT_TRIKE, 1, 4, 20));
    ASSERT_TRUE(outside && near && far);
    ASSERT_FALSE(Map_IsPlayableTile(WorldFixture_Tile(0, 20)));
    EXPECT_EQ(Unit_ScoreUnitTarget(outside, near), 0);
    EXPECT_EQ(Unit_ScoreUnitTarget(outside, far), PrioritySum(UNIT_TRIKE) / 4 + 1);
    // And a target outside is never scored.
    EXPECT_EQ(Unit_ScoreUnitTarget(far, outside), 0);
}

TEST(UnitScoreTarget, StructuresHaveNoPlusOne) {
    WorldFixture_Reset(0);
    Unit *tank = Seen(WorldFixture_Unit(UNIT_TANK, 0, 20, 20));
    Structure *silo = Seen(WorldFixture_Structure(STRUCTURE_SILO, 1, 24, 20));
    Structure *mine = Seen(WorldFixture_Structure(STRUCTURE_SILO, 0, 26, 20));
    Structure *unseen = WorldFixture_Structure(STRUCTURE_SILO, 1, 28, 20);
    ASSERT_TRUE(tank && silo && mine && unseen);
    // A structure's position is its top-left corner, not a tile centre, so the distance is
    // computed: 3.5 tiles across plus half of 0.5 down is 3.75, which rounds to 4.
    uint16_t d = Tile_DistanceRounded(tank->o.position, silo->o.position);
    ASSERT_NE(d, 0);
    EXPECT_EQ(Unit_ScoreStructureTarget(tank, silo), StructurePrioritySum(STRUCTURE_SILO) / d);
    EXPECT_EQ(Unit_ScoreStructureTarget(tank, mine), 0);
    EXPECT_EQ(Unit_ScoreStructureTarget(tank, unseen), 0);
}

TEST(UnitFindBestTarget, TiesAndModes) {
    WorldFixture_Reset(0);
    Unit *tank = Seen(WorldFixture_Unit(UNIT_TANK, 0, 20, 20));
    Unit *first = Seen(WorldFixture_Unit(UNIT_TRIKE, 1, 23, 20));
    Unit *second = Seen(WorldFixture_Unit(UNIT_TRIKE, 1, 17, 20));
    ASSERT_TRUE(tank && first && second);
    EXPECT_EQ(Unit_FindBestTarget(tank, 0), IndexOf(first)) << "equal units: the earlier";

    // Mode 1 only looks within the range; mode 2 around home, set first.
    {
        // Both trikes are 3 tiles away, so a range of 2 leaves mode 1 without a target. Mode 2
        // searches twice the range around home.
        Override<uint16_t> range(&g_unitTypeInfo[UNIT_TANK].range, 2);
        tank->home = 0;
        EXPECT_EQ(Unit_FindBestTarget(tank, 1), 0);
        // The search fills in an empty home with the unit's own tile, even when it finds no
        // target.
        EXPECT_EQ(tank->home, TileAt(20, 20));
        // From this home the second trike at x = 17 is 2 tiles away and the first at x = 23 is 8,
        // so the unit that loses the tie above wins here.
        tank->home = TileAt(15, 20);
        EXPECT_EQ(Unit_FindBestTarget(tank, 2), IndexOf(second)) << "within 4 tiles of home";
    }

    Structure *a = Seen(WorldFixture_Structure(STRUCTURE_SILO, 1, 30, 20));
    Structure *b = Seen(WorldFixture_Structure(STRUCTURE_SILO, 1, 11, 20));
    ASSERT_TRUE(a && b);
    // The trikes have to go so that the next searches compare structures alone.
    Unit_Delete(first);
    Unit_Delete(second);
    // Both top-left corners 9.5 tiles from the tank's centre.
    ASSERT_EQ(Unit_ScoreStructureTarget(tank, a), Unit_ScoreStructureTarget(tank, b));
    EXPECT_EQ(Unit_FindBestTarget(tank, 0), IndexOf(b)) << "equal structures: the later";
    EXPECT_EQ(Unit_FindBestTarget(tank, 3), 0) << "mode 3 finds no structure";

    // A unit scoring as much as the structure loses to it; one more wins.
    Unit *rival = Seen(WorldFixture_Unit(UNIT_TRIKE, 1, 22, 20));
    ASSERT_NE(rival, nullptr);
    uint16_t s = Unit_ScoreStructureTarget(tank, b);
    uint16_t d = Tile_DistanceRounded(tank->o.position, rival->o.position);
    Override<uint16_t> build(&g_unitTypeInfo[UNIT_TRIKE].o.buildPriority, 0);
    // A unit's score has 1 added, so (s - 1) * d divided by d, plus 1, equals the structure's
    // score s exactly.
    Override<uint16_t> target(&g_unitTypeInfo[UNIT_TRIKE].o.targetPriority, static_cast<uint16_t>((s - 1) * d));
    ASSERT_EQ(Unit_ScoreUnitTarget(tank, rival), s);
    EXPECT_EQ(Unit_FindBestTarget(tank, 0), IndexOf(b));
    // Now the score is s + 1, the least that beats the structure. The override above still
    // restores the original priority at the end of the test.
    g_unitTypeInfo[UNIT_TRIKE].o.targetPriority = static_cast<uint16_t>(s * d);
    EXPECT_EQ(Unit_FindBestTarget(tank, 0), IndexOf(rival));
    EXPECT_EQ(Unit_FindBestTarget(tank, 4), IndexOf(b)) << "mode 4: structures first";

    // A Deviator takes no structure in the unit-first modes; mode 4 asks
    // for structures before anything else.
    Unit *deviator = Seen(WorldFixture_Unit(UNIT_DEVIATOR, 0, 12, 20));
    ASSERT_NE(deviator, nullptr);
    Unit_Delete(rival);
    // Home is the deviator's own tile and a silo stands at x = 11, so distance is not what makes
    // mode 2 return 0.
    deviator->home = TileAt(12, 20);
    for (uint16_t mode : {0, 1, 2}) EXPECT_EQ(Unit_FindBestTarget(deviator, mode), 0) << mode;
    EXPECT_EQ(Unit_FindBestTarget(deviator, 4), IndexOf(b));
}

TEST(UnitSetAttackTarget, TilesBecomeWhatStandsOnThem) {
    WorldFixture_Reset(0);
    Unit *trike = WorldFixture_Unit(UNIT_TRIKE, 0, 20, 20);   // no turret
    Unit *tank = WorldFixture_Unit(UNIT_TANK, 0, 24, 20);     // a turret
    Unit *enemy = WorldFixture_Unit(UNIT_QUAD, 1, 22, 22);
    Structure *silo = WorldFixture_Structure(STRUCTURE_SILO, 1, 30, 30);
    ASSERT_TRUE(trike && tank && enemy && silo);
    // Bit 0x20 marks a turret. Both halves of the test depend on it, so a changed rules table
    // fails here rather than in the checks below.
    ASSERT_FALSE(g_unitTypeInfo[UNIT_TRIKE].o.typeFlags & 0x20);
    ASSERT_TRUE(g_unitTypeInfo[UNIT_TANK].o.typeFlags & 0x20);

    // A leftover route step. It has to be dropped when the move target changes, or the unit would
    // go on along the old path; 0xFF marks an empty route.
    trike->route[0] = 2;
    Unit_SetAttackTarget(trike, TileAt(22, 22));
    EXPECT_EQ(trike->attackTarget, IndexOf(enemy));
    EXPECT_EQ(trike->moveTarget, IndexOf(enemy));
    EXPECT_EQ(trike->route[0], 0xFF);
    Unit_SetAttackTarget(trike, TileAt(30, 30));
    EXPECT_EQ(trike->attackTarget, IndexOf(silo));
    // A unit told to attack itself gets its own tile as the target instead.
    Unit_SetAttackTarget(trike, IndexOf(trike));
    EXPECT_EQ(trike->attackTarget, TileAt(20, 20));

    tank->moveTarget = 0;
    Unit_SetAttackTarget(tank, TileAt(40, 40));
    EXPECT_EQ(tank->attackTarget, TileAt(40, 40));
    EXPECT_EQ(tank->moveTarget, 0) << "a turret aims by itself";
    // The index is taken before the delete, while the unit can still be read. An index whose unit
    // is gone is ignored, and the earlier target stays.
    EncodedIndex gone = IndexOf(enemy);
    Unit_Delete(enemy);
    Unit_SetAttackTarget(tank, gone);
    EXPECT_EQ(tank->attackTarget, TileAt(40, 40));
}

TEST(UnitFindWormPrey, WeightsMovementAndDistance) {
    WorldFixture_Reset(0);
    Unit *worm = WorldFixture_Unit(UNIT_SANDWORM, 5, 20, 20);
    Unit *soldier = WorldFixture_Unit(UNIT_SOLDIER, 0, 21, 20);   // 100 / 1, doubled: 200
    Unit *trike = WorldFixture_Unit(UNIT_TRIKE, 0, 30, 20);       // 5000 / 10: 500
    ASSERT_TRUE(worm && soldier && trike);
    EXPECT_EQ(Unit_FindWormPrey(worm), trike);
    // Any speed above 0 multiplies the weight by four: 200 becomes 800 and passes the trike's 500.
    soldier->speed = 1;   // 800
    EXPECT_EQ(Unit_FindWormPrey(worm), soldier);
    WorldFixture_Paint(21, 20, {"r"});
    EXPECT_EQ(Unit_FindWormPrey(worm), trike) << "no prey on rock";
    // The soldier is still on rock, so hiding the trike removes the last candidate and the search
    // returns null.
    g_mapTiles[WorldFixture_Tile(30, 20)].isUnveiled = 0;
    EXPECT_EQ(Unit_FindWormPrey(worm), nullptr);
}

TEST(UnitLaunchProjectile, TypesTable) {
    WorldFixture_Reset(0);
    Unit *ground = WorldFixture_Unit(UNIT_TANK, 1, 30, 20);
    Unit *air = WorldFixture_Unit(UNIT_THOPTER, 1, 30, 25);
    ASSERT_TRUE(ground && air);
    WorldPos from = Tile_PackedToCentre(WorldFixture_Tile(20, 20));

    Unit *r1 = Unit_LaunchProjectile(from, UNIT_ROCKET, 0, 100, IndexOf(ground));
    Unit *r2 = Unit_LaunchProjectile(from, UNIT_ROCKET, 0, 100, IndexOf(air));
    ASSERT_TRUE(r1 && r2);
    // Only the low byte of the range counts as flight time. The test takes it from the table, so
    // it holds for other rules too.
    uint16_t flight = g_unitTypeInfo[UNIT_ROCKET].range & 0xFF;
    EXPECT_EQ(r1->fireDelay, flight);
    EXPECT_EQ(r2->fireDelay, 2 * flight) << "twice the flight at a winged unit";
    EXPECT_EQ(r1->attackTarget, IndexOf(ground));
    EXPECT_EQ(r1->o.hitpoints, 100);
    EXPECT_EQ(r1->o.position, from);

    Unit *bullet = Unit_LaunchProjectile(from, UNIT_BULLET, 0, 15, IndexOf(ground));
    ASSERT_NE(bullet, nullptr);
    EXPECT_EQ(bullet->stepGoal, ground->o.position);
    // A bullet doesn't start at the given position: it is moved 32 units north, then 128 along its
    // own bearing. The rocket above starts exactly where it was told.
    EXPECT_EQ(bullet->o.position, Tile_StepByBearing(Tile_StepByBearing(from, 0, 32), bullet->orientation[0].currentDirection, 128));
    EXPECT_EQ(bullet->fireDelay, 0);
    EXPECT_FALSE(bullet->o.flags.bulletBig);
    // Strength 16 is the first that makes a bullet big; 15 just above stays small.
    Unit *big = Unit_LaunchProjectile(from, UNIT_BULLET, 0, 16, IndexOf(ground));
    ASSERT_NE(big, nullptr);
    EXPECT_TRUE(big->o.flags.bulletBig);
    Unit_Delete(bullet);
    Unit_Delete(big);
    Unit *sonic = Unit_LaunchProjectile(from, UNIT_SONIC_BLAST, 0, 25, IndexOf(ground));
    ASSERT_NE(sonic, nullptr);
    EXPECT_EQ(sonic->fireDelay, g_unitTypeInfo[UNIT_SONIC_BLAST].range & 0xFF);

    EXPECT_EQ(Unit_LaunchProjectile(from, UNIT_TANK, 0, 10, IndexOf(ground)), nullptr);
    // The encoded index outlives the unit, and a launch at a target that no longer exists makes no
    // projectile.
    EncodedIndex gone = IndexOf(ground);
    Unit_Delete(ground);
    EXPECT_EQ(Unit_LaunchProjectile(from, UNIT_ROCKET, 0, 10, gone), nullptr);
}

// Projectiles are never seen on the map, so even an enemy's shot shows the
// player where it came from; the Death Hand does not.
TEST(UnitLaunchProjectile, ShotsUnveilTheirStart) {
    WorldFixture_Reset(0);
    // The tiles are hidden first, so a tile that is open later was opened by the launch.
    for (MapTile &cell : g_mapTiles) cell.isUnveiled = 0;
    EncodedIndex aim = TileAt(40, 40);
    ASSERT_NE(Unit_LaunchProjectile(Tile_PackedToCentre(WorldFixture_Tile(10, 10)), UNIT_DEATH_HAND, 1, 500, aim), nullptr);
    EXPECT_FALSE(g_mapTiles[WorldFixture_Tile(10, 10)].isUnveiled);
    ASSERT_NE(Unit_LaunchProjectile(Tile_PackedToCentre(WorldFixture_Tile(20, 20)), UNIT_ROCKET, 1, 100, aim), nullptr);
    EXPECT_TRUE(g_mapTiles[WorldFixture_Tile(20, 20)].isUnveiled);
    // The area opened by the rocket reaches at least two tiles, not just the starting one.
    EXPECT_TRUE(g_mapTiles[WorldFixture_Tile(22, 20)].isUnveiled);
}

namespace {

// Aims the projectile 64 ahead of itself and moves it there.
void MoveOntoAim(Unit *p)
{
    // Bearings are 0 to 255, so the cast turns a negative direction such as -64 into 192.
    p->stepGoal = Tile_StepByBearing(p->o.position, static_cast<uint8_t>(p->orientation[0].currentDirection), 64);
    // Set by hand, so that arrival doesn't depend on the value the launch left behind.
    p->stepDistance = 200;
    Unit_MoveForward(p, 64);
}

} // namespace

TEST(UnitProjectileFlight, ARocketHitsAtItsAimAndARocketOnlyAtTheEndOfItsFlight) {
    WorldFixture_Reset(0);
    Unit *target = WorldFixture_Unit(UNIT_TANK, 1, 30, 20);
    ASSERT_NE(target, nullptr);
    WorldPos from = Tile_PackedToCentre(WorldFixture_Tile(20, 20));
    for (uint8_t type : {UNIT_ROCKET, UNIT_AROCKET}) {
        Unit *p = Unit_LaunchProjectile(from, type, 0, 100, IndexOf(target));
        ASSERT_NE(p, nullptr);
        // Flight time must remain, otherwise both types would end at once and the difference would
        // not show.
        ASSERT_NE(p->fireDelay, 0);
        MoveOntoAim(p);
        // UNIT_AROCKET is spent on reaching its aim, while UNIT_ROCKET flies on as long as
        // fireDelay is not 0.
        EXPECT_EQ(p->o.flags.used, type == UNIT_ROCKET) << int(type);
        // The freed slot must not be moved again, so the second half runs for UNIT_ROCKET alone.
        if (!p->o.flags.used) continue;
        p->fireDelay = 0;
        MoveOntoAim(p);
        EXPECT_FALSE(p->o.flags.used);
    }
}

TEST(UnitProjectileFlight, SonicBlastHurtsWhatItPassesAndWeakens) {
    WorldFixture_Reset(0);
    Unit *victim = WorldFixture_Unit(UNIT_TRIKE, 1, 22, 20);
    ASSERT_NE(victim, nullptr);
    uint16_t hp = victim->o.hitpoints;
    Unit *blast = Unit_LaunchProjectile(Tile_PackedToCentre(WorldFixture_Tile(20, 20)), UNIT_SONIC_BLAST, 0, 25, TileAt(30, 20));
    ASSERT_NE(blast, nullptr);
    // One tile west of the victim and heading east, a move of 256 ends on the centre of the
    // victim's tile.
    blast->o.position = Tile_PackedToCentre(WorldFixture_Tile(21, 20));
    blast->orientation[0].currentDirection = 64;
    // Cleared so that the check below sees the value the move itself sets.
    blast->o.flags.bulletBig = 0;
    Unit_MoveForward(blast, 256);
    EXPECT_EQ(victim->o.hitpoints, hp - 7) << "strength 25 / 4 + 1";
    // The blast's hitpoints are its strength. Each move costs one point, and both the damage and
    // the size flag are worked out from the 25 before the loss.
    EXPECT_EQ(blast->o.hitpoints, 24);
    EXPECT_TRUE(blast->o.flags.used);
    EXPECT_EQ(blast->o.flags.bulletBig, 25 < g_unitTypeInfo[UNIT_SONIC_BLAST].damage / 2);

    blast->o.hitpoints = 1;
    Unit_MoveForward(blast, 64);
    EXPECT_FALSE(blast->o.flags.used) << "spent";
}

TEST(UnitProjectileFlight, BulletsHitWallsUnlessFiredByTheWallsOwnStructures) {
    WorldFixture_Reset(0);
    WorldFixture_Paint(22, 20, {"#"});
    g_mapTiles[WorldFixture_Tile(22, 20)].houseId = 1;
    ASSERT_EQ(Map_TerrainTypeAt(WorldFixture_Tile(22, 20)), TERRAIN_WALL);
    Structure *turret = WorldFixture_Structure(STRUCTURE_TURRET, 1, 10, 10);
    ASSERT_NE(turret, nullptr);
    // A wall lets a bullet through only if the house matches and a structure fired it; the other
    // three combinations show that neither condition is enough alone.
    struct {
        uint8_t house;
        bool fromStructure;
        bool hits;
    } cases[] = {{0, false, true}, {1, false, true}, {0, true, true}, {1, true, false}};
    for (const auto &c : cases) {
        WorldFixture_Paint(22, 20, {"#"});   // the blast of a hit may have worn the wall down
        g_mapTiles[WorldFixture_Tile(22, 20)].houseId = 1;
        Unit *b = Unit_LaunchProjectile(Tile_PackedToCentre(WorldFixture_Tile(21, 20)), UNIT_BULLET, c.house, 30, TileAt(30, 20));
        ASSERT_NE(b, nullptr);
        // For a bullet, home holds the index of whoever fired it, and the wall rule reads the
        // structure from there.
        b->home = c.fromStructure ? IndexOf(turret) : 0;
        // The launch moved the bullet ahead of its start, so it is put back on the tile centre.
        // Then 256 units east end exactly on the wall, well short of the aim at x = 30.
        b->o.position = Tile_PackedToCentre(WorldFixture_Tile(21, 20));
        b->orientation[0].currentDirection = 64;
        b->stepDistance = 0xFFFF;
        Unit_MoveForward(b, 256);
        EXPECT_EQ(!b->o.flags.used, c.hits) << int(c.house) << " " << c.fromStructure;
        // A bullet that passed the wall is removed so that it is not left over in the next case.
        if (b->o.flags.used) Unit_Delete(b);
    }
}

TEST(UnitTakeDamage, Table) {
    WorldFixture_Reset(0);
    Unit *infantry = WorldFixture_Unit(UNIT_INFANTRY, 0, 20, 20);
    Unit *troopers = WorldFixture_Unit(UNIT_TROOPERS, 0, 22, 20);
    Unit *tank = WorldFixture_Unit(UNIT_TANK, 0, 24, 20);
    ASSERT_TRUE(infantry && troopers && tank);
    infantry->o.hitpoints = 50;
    EXPECT_FALSE(Unit_TakeDamage(infantry, 30, 0));
    EXPECT_EQ(infantry->o.type, UNIT_SOLDIER);
    // The survivor gets the full hitpoints of its new type, not the 20 left over from 50 - 30.
    EXPECT_EQ(infantry->o.hitpoints, g_unitTypeInfo[UNIT_SOLDIER].o.hitpoints);
    troopers->o.hitpoints = 10;
    EXPECT_FALSE(Unit_TakeDamage(troopers, 5, 0));
    EXPECT_EQ(troopers->o.type, UNIT_TROOPER);
    EXPECT_EQ(troopers->o.hitpoints, g_unitTypeInfo[UNIT_TROOPER].o.hitpoints);

    uint16_t full = tank->o.hitpoints;
    // Exactly half is not yet smoking: with 200 hitpoints this hit leaves 100, and 100 < 100 is
    // false. One more point, tried next from full strength, leaves 99.
    EXPECT_FALSE(Unit_TakeDamage(tank, static_cast<uint16_t>(full / 2), 0));
    EXPECT_EQ(tank->o.flags.isSmoking, (full - full / 2) < full / 2);
    tank->o.hitpoints = full;
    EXPECT_FALSE(Unit_TakeDamage(tank, static_cast<uint16_t>(full / 2 + 1), 0));
    EXPECT_TRUE(tank->o.flags.isSmoking) << "below half a vehicle smokes";

    // A call without a unit returns false, the same answer as for a unit that survives.
    EXPECT_FALSE(Unit_TakeDamage(nullptr, 5, 0));
    EXPECT_FALSE(Unit_TakeDamage(WorldFixture_Unit(UNIT_BULLET, 0, 30, 30), 5, 0)) << "projectiles take none";
}

TEST(UnitTakeDamage, ComputerUnitsInAmbushWake) {
    WorldFixture_Reset(0);
    Unit *quad = WorldFixture_Unit(UNIT_QUAD, 1, 20, 20);
    Unit *mine = WorldFixture_Unit(UNIT_QUAD, 0, 22, 20);
    Unit *harvester = WorldFixture_Unit(UNIT_HARVESTER, 1, 24, 20);
    ASSERT_TRUE(quad && mine && harvester);
    // All three start from the same action, so owner and type alone explain the different results.
    for (Unit *u : {quad, mine, harvester}) Unit_ChangeAction(u, ACTION_AMBUSH);
    Unit_TakeDamage(quad, 1, 0);
    Unit_TakeDamage(mine, 1, 0);
    EXPECT_EQ(quad->action, ACTION_ATTACK);
    EXPECT_EQ(mine->action, ACTION_AMBUSH);
    uint16_t full = harvester->o.hitpoints;
    EXPECT_FALSE(Unit_TakeDamage(harvester, 1, 0));
    EXPECT_FALSE(harvester->o.flags.isSmoking);
    // Together with the first point this is half plus one, enough to make the harvester smoke.
    // Damage adds up over hits, yet the ambush action stays.
    EXPECT_FALSE(Unit_TakeDamage(harvester, static_cast<uint16_t>(full / 2), 0));
    EXPECT_EQ(harvester->action, ACTION_AMBUSH) << "a harvester stays hidden";
    EXPECT_TRUE(harvester->o.flags.isSmoking);
}

TEST(UnitTakeDamage, DeathFeedbackByHouseAndCampaign) {
    struct {
        uint8_t house;
        uint16_t campaign;
        uint8_t type;
        int16_t feedback;
    } cases[] = {
        {0, 1, UNIT_TANK, 14}, {1, 1, UNIT_TANK, 13}, {1, 4, UNIT_TANK, 15}, {2, 3, UNIT_TANK, 13},
        {1, 1, UNIT_SABOTEUR, 20},
    };
    for (const auto &c : cases) {
        WorldFixture_Reset(0);
        // Set after the reset, so the case's campaign is the one in force when the unit dies.
        g_campaignId = c.campaign;
        g_soundLastFeedback = -1;
        Unit *u = WorldFixture_Unit(c.type, c.house, 20, 20);
        ASSERT_NE(u, nullptr);
        // The return value true means the unit was destroyed. It is still readable afterwards
        // because it first goes into its dying action.
        EXPECT_TRUE(Unit_TakeDamage(u, 60000, 0));
        EXPECT_EQ(u->action, ACTION_DIE);
        EXPECT_EQ(g_soundLastFeedback, c.feedback) << int(c.house) << " " << c.campaign;
    }
    // The campaign is global and would otherwise carry over into later tests.
    g_campaignId = 0;
}

TEST(UnitDeviation, SidesByRulesAndItsEnd) {
    struct {
        uint8_t by;
        uint8_t enhanced;
        uint8_t fightsFor;
    } cases[] = {{2, 1, 2}, {2, 0, 2}, {1, 1, 1}, {1, 0, 2}};
    for (const auto &c : cases) {
        WorldFixture_Reset(0);
        g_enhancedRules = c.enhanced;
        Unit *u = WorldFixture_Unit(UNIT_TANK, 0, 20, 20);
        ASSERT_NE(u, nullptr);
        u->attackTarget = TileAt(30, 30);
        ASSERT_TRUE(Unit_TryDeviate(u, 256, c.by));
        EXPECT_EQ(u->deviation, 120);
        EXPECT_EQ(Unit_CurrentHouse(u), c.fightsFor);
        // The old target was chosen for the former side, so it is cleared with the change.
        EXPECT_EQ(u->attackTarget, 0);
        EXPECT_FALSE(Unit_TryDeviate(u, 256, c.by)) << "already deviated";
    }
    WorldFixture_Reset(0);
    Unit *u = WorldFixture_Unit(UNIT_TANK, 1, 20, 20);
    ASSERT_NE(u, nullptr);
    // A computer unit's chance is c - c/8: it deviates when the next shift
    // byte is below that.
    Random_SeedShift(0x777);
    // Reads the byte in advance; seeding again before each try makes the deviation draw the same
    // one.
    uint8_t next = Random_ShiftByte();
    for (int bonus : {0, 1}) {
        // Looks for the smallest chance that gives the wanted threshold. c - c / 8 rises by 0 or 1
        // at a time, so no value is skipped: 7 and 8 both give 7, and 9 gives 8.
        uint16_t c = 0;
        while (c - c / 8 < next + bonus) c++;
        ASSERT_EQ(c - c / 8, next + bonus);
        Random_SeedShift(0x777);
        // With bonus 0 the threshold equals the drawn byte and the strict comparison fails; one
        // more succeeds.
        EXPECT_EQ(Unit_TryDeviate(u, c, 0), bonus == 1) << c;
    }
    u->deviation = 0;
    // Even 256 is not certain for a computer unit: 256 - 32 is 224, so success here rests on the
    // next byte of the seeded sequence.
    ASSERT_TRUE(Unit_TryDeviate(u, 256, 0));
    // Damage 0 still wears the deviation down by the house's rate.
    uint16_t rate = g_houseTypeInfo[1].unitChance;
    ASSERT_LT(rate, 120);
    EXPECT_FALSE(Unit_TakeDamage(u, 0, 0));
    EXPECT_EQ(u->deviation, 120 - rate);
    // 120 - rate less 119 - rate leaves 1, the last value at which the unit is still deviated.
    // False means the deviation goes on, and true that it has just ended.
    EXPECT_FALSE(Unit_ReduceDeviation(u, static_cast<uint16_t>(119 - rate)));
    EXPECT_EQ(u->deviation, 1);
    EXPECT_TRUE(Unit_ReduceDeviation(u, 1));
    EXPECT_EQ(u->deviation, 0);
    EXPECT_EQ(Unit_CurrentHouse(u), 1);
    EXPECT_FALSE(u->o.flags.bulletBig);
}

TEST(UnitLaunchPendingMissile, FliesFromTheBaseAndTellsWhoseItWas) {
    for (uint8_t house : {0, 1}) {
        WorldFixture_Reset(0);
        House_PoolGet(house)->basePosition = Tile_PackedToCentre(WorldFixture_Tile(10, 10));
        g_missileUnit = Unit_PoolAllocate(0xFFFF, UNIT_DEATH_HAND, house);
        ASSERT_NE(g_missileUnit, nullptr);
        g_missileCountdown = 3;
        g_soundLastFeedback = -1;
        // A start value other than 4, so the check below sees whether the launch changed the
        // selection.
        g_selectionType = 1;
        Unit_LaunchPendingMissile(WorldFixture_Tile(40, 40));
        EXPECT_EQ(g_missileUnit, nullptr);
        EXPECT_EQ(g_missileCountdown, 0);
        // The launch clears the pending pointer, so the flying missile has to be looked up in the
        // pool by its type.
        PoolFilter filter = {0xFF, UNIT_DEATH_HAND, 0xFFFF};
        Unit *hand = Unit_PoolFindNext(&filter);
        ASSERT_NE(hand, nullptr);
        EXPECT_EQ(hand->o.houseId, house);
        EXPECT_EQ(hand->o.hitpoints, 500);
        EXPECT_EQ(hand->o.position, House_PoolGet(house)->basePosition);
        // Scattered twice: round the tile, then by the Death Hand's own spread.
        EXPECT_LE(Tile_Distance(hand->stepGoal, Tile_PackedToCentre(WorldFixture_Tile(40, 40))), 8 * 256);
        // A launch by the player's house changes the selection type; one by another house gives
        // feedback 39 instead.
        if (house == 0) EXPECT_EQ(g_selectionType, 4);
        else EXPECT_EQ(g_soundLastFeedback, 39);
    }
}
