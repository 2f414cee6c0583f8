/*
 * Checks what changes the map once it is laid out: blasts that hurt units, provoke them and break
 * walls, and spice that grows, shrinks, spreads, is searched for and bursts from a bloom. A
 * typical test resets the fixture world, paints terrain from characters, makes one call and reads
 * back the cells, the units or the explosion pool. The reset must come before anything is placed,
 * since the tables run many cases through the same global state. Where the wall test depends on
 * chance, it picks a seed whose first byte is known.
 */
#include "frame/game.h"
#include "tests/world/sound_fake.h"
#include "tools/map_fixtures.h"
#include "tools/world_fixture.h"
#include "world/explosion.h"
#include "world/house.h"
#include "world/index.h"
#include "world/map.h"
#include "world/object.h"
#include "world/random.h"
#include "world/structure.h"
#include "world/tables.h"
#include "world/team.h"
#include "world/unit.h"

#include <gtest/gtest.h>

namespace {

int ActiveExplosions()
{
    int n = 0;
    for (uint16_t i = 0; i < EXPLOSION_POOL_SIZE; i++) n += Explosion_Get(i)->program != nullptr;
    return n;
}

EncodedIndex IndexOf(const Unit *u)
{
    return Index_Make(u->o.index, INDEX_UNIT);
}

}  // namespace

// Damage is halved for each full quarter tile (64 units) of distance: 127 is one quarter and
// leaves 20 of 40, 128 is two and leaves 10. Type 11 at 384 is six quarters, 128 / 64 = 2. At 256,
// halving alone would leave 2 for type 3, so the expected 0 shows that its reach has ended.
TEST(MapBlast, DamageByDistance)
{
    struct Case {
        const char *what;
        uint8_t type;
        uint16_t explosion;
        uint16_t offset;        // from the blast, 1/256 tile east
        uint16_t damage;
        uint16_t lost;
    };
    // A sandworm ignores type 3 but not type 13, and a frigate ignores even that.
    const Case cases[] = {
        {"at the centre", UNIT_QUAD, 3, 0, 40, 40},
        {"a quarter tile away", UNIT_QUAD, 3, 64, 40, 20},
        {"just short of half a tile", UNIT_QUAD, 3, 127, 40, 20},
        {"half a tile", UNIT_QUAD, 3, 128, 40, 10},
        {"a tile away", UNIT_QUAD, 3, 256, 40, 0},
        {"type 11 a tile and a half away", UNIT_QUAD, 11, 384, 128, 2},
        {"type 11 two tiles away", UNIT_QUAD, 11, 512, 128, 0},
        {"a sandworm by type 3", UNIT_SANDWORM, 3, 0, 40, 0},
        {"a sandworm by type 13", UNIT_SANDWORM, 13, 0, 40, 40},
        {"a frigate", UNIT_FRIGATE, 13, 0, 40, 0},
        {"damage 0", UNIT_QUAD, 3, 0, 0, 0},
    };
    for (const Case &c : cases) {
        WorldFixture_Reset();
        Unit *u = WorldFixture_Unit(c.type, 0, 20, 20);
        ASSERT_NE(u, nullptr) << c.what;
        // More than the largest damage in the table, so the unit survives and the loss is a plain
        // difference.
        u->o.hitpoints = 500;
        WorldPos p = u->o.position;
        p.x = static_cast<uint16_t>(p.x - c.offset);
        Map_ApplyBlast(c.explosion, p, c.damage, 0);
        EXPECT_EQ(500 - u->o.hitpoints, c.lost) << c.what;
        // The explosion is started even where no damage is done, and the world reset makes it take
        // slot 0.
        EXPECT_EQ(ActiveExplosions(), 1) << c.what;
        EXPECT_EQ(Explosion_Get(0)->program, g_explosionScripts[c.explosion]) << c.what;
    }
}

TEST(MapBlast, Reactions)
{
    enum Setup { PLAYER_UNIT, COMPUTER_UNIT, COMPUTER_BUSY, HUNTER, STAGING_MEMBER, HARVESTER, GUARD_BY_SCENARIO, GUARD_BUSY };
    struct Case {
        const char *what;
        Setup setup;
        uint8_t attackerType;
    };
    // Compare the rows that differ in one thing: a computer unit on attack keeps its far target
    // while a hunter with the same target turns, and a guard keeps it unless the scenario placed
    // it.
    const Case cases[] = {
        {"a player unit keeps its target", PLAYER_UNIT, UNIT_QUAD},
        {"a computer unit without a target turns on the attacker", COMPUTER_UNIT, UNIT_QUAD},
        {"a computer unit with a target keeps it", COMPUTER_BUSY, UNIT_QUAD},
        {"a hunter with a target out of range turns", HUNTER, UNIT_QUAD},
        {"a staging member leaves and hunts", STAGING_MEMBER, UNIT_QUAD},
        {"a harvester moves to a foot attacker", HARVESTER, UNIT_SOLDIER},
        {"a guard by scenario hunts", GUARD_BY_SCENARIO, UNIT_QUAD},
        {"a guard with a target keeps it", GUARD_BUSY, UNIT_QUAD},
    };
    for (const Case &c : cases) {
        WorldFixture_Reset(0);
        // Twenty tiles off on both axes, this unit is the old target that is out of the hunter's
        // range, while the attacker stands five tiles east of the victim.
        Unit *other = WorldFixture_Unit(UNIT_TANK, 0, 40, 40);
        // House 0 strikes a victim of house 1, except that the player's own unit is struck by
        // house 1.
        Unit *attacker = WorldFixture_Unit(c.attackerType, c.setup == PLAYER_UNIT ? 1 : 0, 25, 20);
        uint8_t victimHouse = c.setup == PLAYER_UNIT ? 0 : 1;
        Unit *victim = WorldFixture_Unit(c.setup == HARVESTER ? UNIT_HARVESTER : UNIT_QUAD, victimHouse, 20, 20);
        ASSERT_TRUE(other && attacker && victim) << c.what;
        victim->o.hitpoints = 500;
        EncodedIndex old = IndexOf(other);
        victim->attackTarget = old;
        victim->action = ACTION_ATTACK;
        Team *team = nullptr;
        if (c.setup == STAGING_MEMBER) {
            team = Team_PoolAllocate(0);
            team->houseId = 1;
            team->action = TEAM_ACTION_STAGING;
            team->maxMembers = 5;
            Unit_JoinTeam(victim, team);
        }
        if (c.setup == HARVESTER) victim->moveTarget = 0;
        if (c.setup == COMPUTER_UNIT) victim->attackTarget = 0;
        if (c.setup == HUNTER) victim->action = ACTION_HUNT;
        if (c.setup == GUARD_BY_SCENARIO || c.setup == GUARD_BUSY) victim->action = ACTION_GUARD;
        if (c.setup == GUARD_BY_SCENARIO) victim->o.flags.byScenario = 1;

        // Centred on the victim, the blast doesn't reach the attacker five tiles away; the last
        // argument tells the victim whom to react to.
        Map_ApplyBlast(3, victim->o.position, 5, IndexOf(attacker));

        switch (c.setup) {
        case PLAYER_UNIT: EXPECT_EQ(victim->attackTarget, old) << c.what; break;
        case COMPUTER_UNIT:
        case HUNTER: EXPECT_EQ(victim->attackTarget, IndexOf(attacker)) << c.what; break;
        case COMPUTER_BUSY: EXPECT_EQ(victim->attackTarget, old) << c.what; break;
        case STAGING_MEMBER:
            // The link has to go on both sides: 0 in the unit means no team, and the team's count
            // drops back.
            EXPECT_EQ(victim->teamIndex, 0) << c.what;
            EXPECT_EQ(team->memberCount, 0) << c.what;
            EXPECT_EQ(victim->action, ACTION_HUNT) << c.what;
            break;
        case HARVESTER:
            EXPECT_EQ(victim->action, ACTION_MOVE) << c.what;
            // The attacker's encoded index becomes the goal of the move, so a unit's index serves
            // as a destination here.
            EXPECT_EQ(victim->moveTarget, IndexOf(attacker)) << c.what;
            break;
        case GUARD_BY_SCENARIO:
            EXPECT_EQ(victim->action, ACTION_HUNT) << c.what;
            EXPECT_EQ(victim->attackTarget, IndexOf(attacker)) << c.what;
            break;
        case GUARD_BUSY:
            EXPECT_EQ(victim->action, ACTION_GUARD) << c.what;
            EXPECT_EQ(victim->attackTarget, old) << c.what;
            break;
        }
    }
}

// A wall hit below its hit points breaks by chance: damage * 256 / hit points is the share, and it
// is compared with one random byte. Damage equal to the hit points breaks it whatever that byte
// is.
TEST(MapBlast, Walls)
{
    const uint16_t hp = g_structureTypeInfo[STRUCTURE_WALL].o.hitpoints;
    ASSERT_GT(hp, 1);
    struct Case {
        const char *what;
        bool below;             // damage below the hit points, against the byte
        bool breaks;
    };
    const Case cases[] = {
        {"at the hit points it always breaks", false, true},
        {"a share of at least the byte breaks", true, true},
        {"a share below the byte holds", true, false},
    };
    for (const Case &c : cases) {
        WorldFixture_Reset();
        PackedTile t = WorldFixture_Tile(20, 20);
        WorldFixture_Paint(19, 20, {"###"});
        // This is the ground that must come back once the wall is gone.
        g_terrainCopy[t] = kFixtureTerrainBase + 16;
        uint16_t damage = hp;
        uint32_t seed = 1;
        if (c.below) {
            // A seed whose first byte lets some damage below the hit points
            // land on either side of it.
            uint8_t byte = 0;
            for (seed = 1; seed < 1000; seed++) {
                Random_SeedShift(seed);
                byte = Random_ShiftByte();
                if (byte > 2 && byte < 250) break;
            }
            // Rounds byte * hp / 256 up to the least damage whose share reaches the byte. With
            // byte 100 and 50 hit points that is 20, share 102; one less, 19, has share 97 and the
            // wall holds.
            uint16_t exact = static_cast<uint16_t>((byte * hp + 255) / 256);   // share >= byte
            damage = c.breaks ? exact : static_cast<uint16_t>(exact - 1);
            // Damage at the hit points would leave nothing to chance, so it is capped one below;
            // the assertion then makes sure the cap left the share on the wanted side of the byte.
            if (damage >= hp) damage = static_cast<uint16_t>(hp - 1);
            ASSERT_EQ(static_cast<uint32_t>(damage) * 256 / hp >= byte, c.breaks) << c.what;
        }
        // The search used up the byte, so the same seed is set again to make the blast draw it.
        Random_SeedShift(seed);
        Map_ApplyBlast(3, Tile_PackedToCentre(t), damage, 0);
        if (c.breaks) {
            EXPECT_EQ(g_mapTiles[t].groundTileId, kFixtureTerrainBase + 16u) << c.what;
            EXPECT_EQ(g_mapTiles[t].overlayTileId, kFixtureWallBase) << c.what;
            EXPECT_EQ(Map_TerrainTypeAt(t), TERRAIN_WALL_REMNANT) << c.what;
            // The neighbours are joined again and stay walls.
            EXPECT_EQ(Map_TerrainTypeAt(t - 1), TERRAIN_WALL) << c.what;
            EXPECT_EQ(Map_TerrainTypeAt(t + 1), TERRAIN_WALL) << c.what;
        } else {
            EXPECT_EQ(Map_TerrainTypeAt(t), TERRAIN_WALL) << c.what;
        }
    }
}

TEST(MapBlast, ABrokenWallUnderFogShowsNoRemnant)
{
    WorldFixture_Reset();
    PackedTile t = WorldFixture_Tile(20, 20);
    WorldFixture_Paint(19, 20, {"###"});
    g_terrainCopy[t] = kFixtureTerrainBase;
    // A veiled cell gets its ground back but no remnant overlay, so it reads as terrain 0, the
    // type of the first terrain tile, while the neighbour stays a wall.
    g_mapTiles[t].isUnveiled = 0;
    Map_ApplyBlast(3, Tile_PackedToCentre(t), g_structureTypeInfo[STRUCTURE_WALL].o.hitpoints, 0);
    EXPECT_EQ(g_mapTiles[t].groundTileId, kFixtureTerrainBase);
    EXPECT_EQ(g_mapTiles[t].overlayTileId, 0u);
    EXPECT_EQ(Map_TerrainTypeAt(t), 0);
    EXPECT_EQ(Map_TerrainTypeAt(t - 1), TERRAIN_WALL);
}

// Steps run from sand to thin to thick. They stop at both ends, so sand down stays sand and thick
// up stays thick, and rock takes no spice.
TEST(MapSpice, Steps)
{
    struct Case {
        const char *what;
        char ground;
        int16_t step;
        uint8_t terrain;
    };
    const Case cases[] = {
        {"thin up", 's', 1, TERRAIN_THICK_SPICE}, {"sand up", '.', 1, TERRAIN_SPICE},
        {"rock up", 'r', 1, 4},
        {"thick up", 'S', 1, TERRAIN_THICK_SPICE}, {"thin down", 's', -1, 0},
        {"thick down", 'S', -1, TERRAIN_SPICE},   {"sand down", '.', -1, 0},
    };
    for (const Case &c : cases) {
        WorldFixture_Reset();
        char row[2] = {c.ground, '\0'};
        WorldFixture_Paint(10, 10, {row});
        PackedTile t = WorldFixture_Tile(10, 10);
        Map_StepSpice(t, c.step);
        EXPECT_EQ(Map_TerrainTypeAt(t), c.terrain) << c.what;
    }
}

// The tile drawn is a base plus a mask of matching neighbours: 1 above, 2 right, 4 below, 8 left.
// Thin spice starts at 49 and thick at 65, which leaves room for the sixteen masks of thin.
TEST(MapSpice, EdgeMasks)
{
    WorldFixture_Reset();
    WorldFixture_Paint(10, 10, {".S.", "sss", ".S."});
    PackedTile centre = WorldFixture_Tile(11, 11);
    Map_RetileSpice(centre);
    // Thin: every spice neighbour counts (all four).
    EXPECT_EQ(g_mapTiles[centre].groundTileId, kFixtureTerrainBase + 49u + 15u);
    Map_RetileSpice(WorldFixture_Tile(10, 11));
    // The left end: spice on its right only (bit 1).
    EXPECT_EQ(g_mapTiles[WorldFixture_Tile(10, 11)].groundTileId, kFixtureTerrainBase + 49u + 2u);
    Map_RetileSpice(WorldFixture_Tile(11, 10));
    // Thick counts only thick: the thin tile below is no match.
    EXPECT_EQ(g_mapTiles[WorldFixture_Tile(11, 10)].groundTileId, kFixtureTerrainBase + 65u);
    // Off the map counts as matching: the top-left corner has bits 0 and 3.
    WorldFixture_Paint(0, 0, {"s"});
    Map_RetileSpice(0);
    EXPECT_EQ(g_mapTiles[0].groundTileId, kFixtureTerrainBase + 49u + 1u + 8u);
    // The terrain copy receives the new tile too, with its top bit set.
    EXPECT_EQ(g_terrainCopy[0], 0x8000 | (kFixtureTerrainBase + 49u + 9u));
}

TEST(MapSpice, Spread)
{
    WorldFixture_Reset();
    WorldFixture_Paint(20, 20, {"rrr"});
    PackedTile centre = WorldFixture_Tile(30, 30);
    Random_SeedShift(5);
    Map_SpreadSpice(centre, 3);
    EXPECT_EQ(Map_TerrainTypeAt(centre), TERRAIN_THICK_SPICE);
    EXPECT_EQ(Map_TerrainTypeAt(WorldFixture_Tile(31, 31)), TERRAIN_SPICE);
    EXPECT_EQ(Map_TerrainTypeAt(WorldFixture_Tile(34, 30)), 0);   // beyond the radius
    Map_SpreadSpice(WorldFixture_Tile(21, 20), 1);
    EXPECT_EQ(Map_TerrainTypeAt(WorldFixture_Tile(21, 20)), 4);   // rock stays rock
    // At the corner of the map the square is cut, nothing is written outside.
    Map_SpreadSpice(0, 2);
    EXPECT_EQ(Map_TerrainTypeAt(0), TERRAIN_THICK_SPICE);
    // A radius far beyond the map covers it and ends.
    Map_SpillSpice(WorldFixture_Tile(40, 40), 0xFFFF);
    EXPECT_EQ(Map_TerrainTypeAt(WorldFixture_Tile(63, 63)), TERRAIN_SPICE);
}

// Thick spice at 3 tiles wins even over thin spice beside the start. Farther out it loses: at 5 to
// thin at 2, and at 8 it isn't taken even alone, though the search radius is 10.
TEST(MapSpice, NearestSpice)
{
    struct Case {
        const char *what;
        int thickAt, thinAt;      // tiles east of the start; 0 none
        bool blockThin;
        int expect;               // tiles east; -1 none (0), 0 the start
    };
    const Case cases[] = {
        {"thick 3 beats thin 1", 3, 1, false, 3},
        {"thin 2 beats thick 5", 5, 2, false, 2},
        {"an occupied tile is skipped", 0, 2, true, -1},
        {"thick 8 alone is too far", 8, 0, false, -1},
        {"no candidate", 0, 0, false, -1},
    };
    for (const Case &c : cases) {
        WorldFixture_Reset();
        PackedTile start = WorldFixture_Tile(20, 20);
        if (c.thickAt) WorldFixture_Paint(20 + c.thickAt, 20, {"S"});
        if (c.thinAt) WorldFixture_Paint(20 + c.thinAt, 20, {"s"});
        if (c.blockThin) g_mapTiles[start + c.thinAt].hasStructure = 1;
        PackedTile found = Map_FindNearestSpice(start, 10);
        EXPECT_EQ(found, c.expect < 0 ? 0 : start + c.expect) << c.what;
    }
    // Thick spice nearer than 4 but beyond a small radius (at the corner of
    // its square): the thin one, or the start.
    WorldFixture_Reset();
    WorldFixture_Paint(22, 22, {"S"});
    // Two columns and two rows off counts as more than 2. The result is the start itself rather
    // than the 0 of an empty search.
    EXPECT_EQ(Map_FindNearestSpice(WorldFixture_Tile(20, 20), 2), WorldFixture_Tile(20, 20));
}

// Thick spice two tiles east, thin two tiles west, or both: the radius
// decides, up to the largest a script can pass (-1).
TEST(MapSpice, NearestSpiceOverEveryRadius)
{
    enum Kinds { THICK = 1, THIN = 2, BOTH = 3 };
    struct Case {
        uint16_t radius;
        int kinds;
        int expect;   // tiles east of the start; 0 none
    };
    // At radius 2 both kinds lie equally far off and thick wins. The two largest radii must give
    // the same answers, so the edges of the search must not wrap round in 16 bits.
    const Case cases[] = {
        {0, THICK, 0}, {0, THIN, 0}, {0, BOTH, 0},
        {1, THICK, 0}, {1, THIN, 0}, {1, BOTH, 0},
        {2, THICK, 2}, {2, THIN, -2}, {2, BOTH, 2},
        {0xFFFE, THICK, 2}, {0xFFFE, THIN, -2}, {0xFFFE, BOTH, 2},
        {0xFFFF, THICK, 2}, {0xFFFF, THIN, -2}, {0xFFFF, BOTH, 2},
    };
    for (const Case &c : cases) {
        WorldFixture_Reset();
        PackedTile start = WorldFixture_Tile(20, 20);
        if (c.kinds & THICK) WorldFixture_Paint(22, 20, {"S"});
        if (c.kinds & THIN) WorldFixture_Paint(18, 20, {"s"});
        PackedTile found = Map_FindNearestSpice(start, c.radius);
        // Here 0 in the table stands for no spice found, not for the start as in the test before.
        EXPECT_EQ(found, c.expect == 0 ? 0 : start + c.expect) << "radius " << c.radius << ", kinds " << c.kinds;
    }
}

// During a load the bloom still spreads its spice and is announced, but it starts no explosion and
// leaves the unit on its tile in use; otherwise that unit is lost.
TEST(MapSpice, BloomBurst)
{
    for (uint16_t loading : {0, 1}) {
        WorldFixture_Reset(0);
        PackedTile t = WorldFixture_Tile(30, 30);
        WorldFixture_Paint(30, 30, {"B"});
        g_terrainCopy[t] = kFixtureTerrainBase;
        Unit *u = WorldFixture_Unit(UNIT_QUAD, 0, 30, 30);
        ASSERT_NE(u, nullptr);
        // The value -1 stands for no feedback yet, so a change shows that something was announced.
        g_soundLastFeedback = -1;
        g_loadInProgress = loading;
        Map_BurstSpiceBloom(t, 0);
        // Cleared before the checks. The one assertion that can leave the test early stands before
        // the flag is set, so such an exit can't leave it on.
        g_loadInProgress = 0;
        EXPECT_EQ(g_soundLastFeedback, 36) << loading;
        EXPECT_EQ(Map_TerrainTypeAt(WorldFixture_Tile(32, 30)), TERRAIN_SPICE) << loading;
        if (loading) {
            EXPECT_TRUE(u->o.flags.used);
            EXPECT_EQ(ActiveExplosions(), 0);
        } else {
            EXPECT_FALSE(u->o.flags.used);
            EXPECT_EQ(Map_TerrainTypeAt(t), TERRAIN_THICK_SPICE);
            EXPECT_EQ(Explosion_Get(0)->program, g_explosionScripts[19]);
        }
    }
    // Another house's bloom is not announced.
    WorldFixture_Reset(0);
    g_soundLastFeedback = -1;
    Map_BurstSpiceBloom(WorldFixture_Tile(10, 10), 1);
    EXPECT_EQ(g_soundLastFeedback, -1);
}
