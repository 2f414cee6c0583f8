/*
 * Checks how two objects are tied together through script variable 4, how an object is found from
 * a map tile, and how the distance to a target is measured. Links hold encoded indices made with
 * Index_Make, and the tests read both ends, since linking or clearing has to change both sides.
 * The world is shared global state, so a fixture reset comes before anything is placed.
 */
#include "tools/map_fixtures.h"
#include "tools/structure_fixture.h"
#include "tools/world_fixture.h"
#include "world/index.h"
#include "world/map.h"
#include "world/object.h"
#include "world/structure.h"
#include "world/tables.h"
#include "world/tileanimation.h"
#include "world/unit.h"

#include <gtest/gtest.h>

namespace {

// Scans the pool for the first running animation whose position packs to the tile. A null program
// marks an idle slot, so its position is not looked at; nullptr comes back when nothing plays
// there.
const uint16_t *AnimationAt(PackedTile tile)
{
    for (uint16_t i = 0; i < TILEANIMATION_POOL_SIZE; i++) {
        const TileAnimation *a = TileAnimation_Get(i);
        if (a->program != nullptr && Tile_PackedFromPos(a->position) == tile) return a->program;
    }
    return nullptr;
}

}  // namespace

TEST(ObjectPairing, ARefineryShowsItsPartner)
{
    StructureFixture_Reset();
    Structure *refinery = StructureFixture_Place(STRUCTURE_REFINERY, 0, 10, 10);
    Unit *harvester = WorldFixture_Unit(UNIT_HARVESTER, 0, 20, 20);
    ASSERT_TRUE(refinery && harvester);
    EncodedIndex r = Index_Make(refinery->o.index, INDEX_STRUCTURE);
    EncodedIndex h = Index_Make(harvester->o.index, INDEX_UNIT);
    const StructureTypeInfo &info = g_structureTypeInfo[STRUCTURE_REFINERY];

    // The first pass clears the link from the harvester's side and the second from the refinery's;
    // either way both variables must be emptied and the refinery must go from state 1 back to 0.
    for (int fromRefinery = 0; fromRefinery < 2; fromRefinery++) {
        Object_LinkPartners(h, r);
        EXPECT_EQ(refinery->state, 1);
        EXPECT_EQ(harvester->o.script.variables[4], r);
        EXPECT_EQ(refinery->o.script.variables[4], h);
        EXPECT_EQ(AnimationAt(WorldFixture_Tile(10, 10)), g_structureAnimScripts[info.animRows[1]]);

        Object_ClearPartner(fromRefinery ? &refinery->o : &harvester->o);
        EXPECT_EQ(refinery->state, 0) << fromRefinery;
        EXPECT_EQ(harvester->o.script.variables[4], 0) << fromRefinery;
        EXPECT_EQ(refinery->o.script.variables[4], 0) << fromRefinery;
        EXPECT_EQ(AnimationAt(WorldFixture_Tile(10, 10)), g_structureAnimScripts[info.animRows[0]]);
    }

    // With a unit inside, the state is left to the unit.
    refinery->o.linkedIndex = static_cast<uint8_t>(harvester->o.index);
    refinery->state = 2;
    Object_SetPartner(&refinery->o, h);
    EXPECT_EQ(refinery->state, 2);
    Object_SetPartner(nullptr, h);
}

TEST(ObjectPairing, LinkingBreaksAnOldLink)
{
    WorldFixture_Reset();
    Unit *a = WorldFixture_Unit(UNIT_QUAD, 0, 5, 5);
    Unit *b = WorldFixture_Unit(UNIT_QUAD, 0, 7, 5);
    Unit *c = WorldFixture_Unit(UNIT_QUAD, 0, 9, 5);
    ASSERT_TRUE(a && b && c);
    EncodedIndex ia = Index_Make(a->o.index, INDEX_UNIT), ib = Index_Make(b->o.index, INDEX_UNIT),
                 ic = Index_Make(c->o.index, INDEX_UNIT);
    Object_LinkPartners(ia, ib);
    // Moving a from b to c must also empty b's variable, or b would keep pointing at a unit that
    // has a new partner.
    Object_LinkPartners(ia, ic);
    EXPECT_EQ(a->o.script.variables[4], ic);
    EXPECT_EQ(c->o.script.variables[4], ia);
    EXPECT_EQ(b->o.script.variables[4], 0);

    // Equal links that are not 0 stay as they are.
    a->o.script.variables[4] = ib;
    c->o.script.variables[4] = ib;
    Object_LinkPartners(ia, ic);
    EXPECT_EQ(a->o.script.variables[4], ib);
    EXPECT_EQ(c->o.script.variables[4], ib);

    // A dead partner is not linked.
    Object_LinkPartners(ia, Index_Make(90, INDEX_UNIT));
    EXPECT_EQ(a->o.script.variables[4], ib);
}

TEST(ObjectPairing, ObjectAtTile)
{
    WorldFixture_Reset();
    PackedTile t = WorldFixture_Tile(12, 12);
    Structure *s = WorldFixture_Structure(STRUCTURE_SILO, 0, 12, 12);
    Unit *u = MapFixture_PutUnit(t, UNIT_SOLDIER, 0);
    ASSERT_TRUE(s && u);
    EXPECT_EQ(Object_AtTile(t), &u->o);
    // With bit 0x1000 added the value no longer names this tile, and the lookup has to give
    // nullptr rather than drop the bit.
    EXPECT_EQ(Object_AtTile(static_cast<PackedTile>(t | 0x1000)), nullptr);
    // The tile stores the object's index plus one, so 0 means nobody even while hasUnit is still
    // set.
    g_mapTiles[t].index = 0;
    EXPECT_EQ(Object_AtTile(t), nullptr);
    // 200 would mean unit 199, which is past the end of the unit pool.
    g_mapTiles[t].index = 200;
    EXPECT_EQ(Object_AtTile(t), nullptr);
    // With hasUnit cleared the same field is read as a structure index.
    g_mapTiles[t].hasUnit = 0;
    g_mapTiles[t].index = static_cast<uint8_t>(s->o.index + 1);
    EXPECT_EQ(Object_AtTile(t), &s->o);
}

TEST(ObjectPairing, DistanceToTheFacingFootprintTile)
{
    struct Case {
        uint8_t type;             // its layout decides the facing tiles
        int dx, dy;               // where the unit stands, from the top-left tile
        int fx, fy;               // the footprint tile measured to
    };
    const Case cases[] = {
        // 3x3 (palace)
        {STRUCTURE_PALACE, 1, -5, 1, 0}, {STRUCTURE_PALACE, 7, -5, 2, 0}, {STRUCTURE_PALACE, 7, 1, 2, 1},
        {STRUCTURE_PALACE, 7, 7, 2, 2}, {STRUCTURE_PALACE, 1, 7, 1, 2}, {STRUCTURE_PALACE, -5, 7, 0, 2},
        {STRUCTURE_PALACE, -5, 1, 0, 1}, {STRUCTURE_PALACE, -5, -5, 0, 0},
        // 2x2 (light factory)
        {STRUCTURE_LIGHT_FACTORY, 0, -5, 0, 0}, {STRUCTURE_LIGHT_FACTORY, 6, 0, 1, 0},
        {STRUCTURE_LIGHT_FACTORY, 6, 6, 1, 1}, {STRUCTURE_LIGHT_FACTORY, -5, 6, 0, 1},
    };
    // For {STRUCTURE_PALACE, 7, -5, 2, 0} the unit stands at 27,15 and the palace covers 20,20 to
    // 22,22, so the distance runs to the centre of its top-right tile 22,20.
    for (const Case &c : cases) {
        StructureFixture_Reset();
        Structure *s = StructureFixture_Place(c.type, 1, 20, 20);
        ASSERT_NE(s, nullptr);
        Unit *u = WorldFixture_Unit(UNIT_QUAD, 0, 20 + c.dx, 20 + c.dy);
        ASSERT_NE(u, nullptr);
        WorldPos target = Tile_PackedToCentre(WorldFixture_Tile(20 + c.fx, 20 + c.fy));
        EXPECT_EQ(Object_DistanceToTarget(&u->o, Index_Make(s->o.index, INDEX_STRUCTURE)), Tile_Distance(u->o.position, target))
            << static_cast<int>(c.type) << " from " << c.dx << "," << c.dy;
    }
    // Any other target: to its position.
    StructureFixture_Reset();
    Unit *u = WorldFixture_Unit(UNIT_QUAD, 0, 5, 5);
    ASSERT_NE(u, nullptr);
    // 4 tiles across at 256 each plus half of 3 tiles down: 1024 + 384 = 1408.
    EXPECT_EQ(Object_DistanceToTarget(&u->o, Index_Make(WorldFixture_Tile(9, 8), INDEX_TILE)), 4 * 256 + 3 * 128);
    EXPECT_EQ(Object_DistanceToTarget(nullptr, 0), 0);
}
