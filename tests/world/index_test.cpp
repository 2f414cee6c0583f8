/*
 * Checks the 16-bit index that names a tile, a unit or a structure by a kind in its top two bits
 * and a number below. The tests go from number to index and back, then compare what the lookups
 * return for records that are live, no longer in use, freed or past the end of their pool. The
 * object test fills the pools first and then walks a table, so its rows hold just for that setup.
 */
#include "frame/game_scenario.h"
#include "world/house.h"
#include "world/index.h"
#include "world/structure.h"
#include "world/tables.h"
#include "world/unit.h"

#include <gtest/gtest.h>

TEST(EncodedIndex, TilesRoundTrip) {
    // 0xC081 and 0xFFFF differ in twelve bits, enough for 4096 tiles; the other four stay set for
    // a tile.
    EXPECT_EQ(Index_Make(0, INDEX_TILE), 0xC081);
    EXPECT_EQ(Index_Make(4095, INDEX_TILE), 0xFFFF);           // a valid tile, not "none"
    EXPECT_EQ(Index_Make(64 * 70 + 3, INDEX_TILE), Index_Make(64 * 6 + 3, INDEX_TILE));   // rows wrap, kind bits stay
    for (PackedTile t : {0, 1, 63, 64, 2080, 4032, 4095}) {
        EncodedIndex v = Index_Make(t, INDEX_TILE);
        EXPECT_EQ(Index_Kind(v), INDEX_TILE) << t;
        EXPECT_EQ(Index_TileToPacked(v), t);
        EXPECT_EQ(Index_Value(v), t);
        EXPECT_EQ(Index_PackedTile(v), t);
        EXPECT_EQ(Index_Position(v), Tile_PackedToCentre(t));
        EXPECT_TRUE(Index_IsAlive(v));
        EXPECT_EQ(Index_ToObject(v), nullptr);
    }
    // Kinds that name no tile, unit or structure yield 0 whatever the number.
    EXPECT_EQ(Index_Make(5, static_cast<IndexKind>(0)), 0);
    EXPECT_EQ(Index_Make(5, static_cast<IndexKind>(7)), 0);
}

TEST(EncodedIndex, ObjectsByState) {
    Game_ResetWorld();
    House_PoolAllocate(HOUSE_BREVANOTH)->unitCountMax = 20;
    Unit *live = Unit_PoolAllocate(30, UNIT_TANK, HOUSE_BREVANOTH);
    live->o.position = WorldPos{0x1280, 0x0A40};
    Unit *dying = Unit_PoolAllocate(31, UNIT_TANK, HOUSE_BREVANOTH);
    dying->o.flags.used = 0;                    // allocated but no longer in use
    Unit *freed = Unit_PoolAllocate(32, UNIT_TANK, HOUSE_BREVANOTH);
    Unit_PoolFree(freed);
    Unit *last = Unit_PoolAllocate(101, UNIT_TANK, HOUSE_BREVANOTH);

    Structure *trap = Structure_PoolAllocate(3, STRUCTURE_WINDTRAP);      // 2 by 2
    trap->o.position = WorldPos{0x0A00, 0x1400};
    // The wall asks for no slot of its own and lands in 79, as the table below expects.
    Structure *wall = Structure_PoolAllocate(0xFFFF, STRUCTURE_WALL);
    wall->o.position = WorldPos{0x0100, 0x0200};

    struct Case { uint16_t number; IndexKind kind; EncodedIndex made; bool alive; void *record; PackedTile tile; WorldPos pos; };
    // Unit 30 makes 0x4000 | 30 = 0x401E, and its position 0x1280, 0x0A40 lies in column 0x12 of
    // row 10. A freed unit gets no index, but structure 10, which was not allocated, still gets
    // 0x800A and merely counts as not alive.
    const Case cases[] = {
        {30, INDEX_UNIT, 0x401E, true, live, 10 * 64 + 0x12, WorldPos{0x1280, 0x0A40}},
        {31, INDEX_UNIT, 0x401F, false, dying, 0, WorldPos{0, 0}},
        {32, INDEX_UNIT, 0, false, freed, 0, WorldPos{0, 0}},        // freed: no index, but the record is still there
        {101, INDEX_UNIT, 0x4065, true, last, 0, WorldPos{0, 0}},
        {102, INDEX_UNIT, 0, false, nullptr, 0, WorldPos{0, 0}},
        {3, INDEX_STRUCTURE, 0x8003, true, trap, 20 * 64 + 10, WorldPos{0x0B00, 0x1500}},   // top-left tile, footprint centre
        {10, INDEX_STRUCTURE, 0x800A, false, Structure_PoolGet(10), 0, WorldPos{0x80, 0x80}},
        {79, INDEX_STRUCTURE, 0x804F, true, wall, 2 * 64 + 1, WorldPos{0x0180, 0x0280}},
        {82, INDEX_STRUCTURE, 0x8052, false, nullptr, 0, WorldPos{0, 0}},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(Index_Make(c.number, c.kind), c.made) << c.number;
        // Built by hand, because Index_Make returns 0 for some rows and the decoders must still be
        // tried on those numbers.
        EncodedIndex v = static_cast<EncodedIndex>((c.kind == INDEX_UNIT ? 0x4000 : 0x8000) | c.number);
        EXPECT_EQ(Index_Kind(v), c.kind);
        EXPECT_EQ(Index_Value(v), c.number);
        EXPECT_EQ(Index_IsAlive(v), c.alive) << c.number;
        void *record = c.kind == INDEX_UNIT ? static_cast<void *>(Index_ToUnit(v)) : static_cast<void *>(Index_ToStructure(v));
        EXPECT_EQ(record, c.record) << c.number;
        EXPECT_EQ(Index_ToObject(v) != nullptr, c.record != nullptr) << c.number;
        if (c.kind == INDEX_UNIT) EXPECT_EQ(Index_ToStructure(v), nullptr);
        else EXPECT_EQ(Index_ToUnit(v), nullptr);
        // Tile 0 in a row means that its place isn't compared.
        if (c.record != nullptr && c.tile != 0) {
            EXPECT_EQ(Index_PackedTile(v), c.tile) << c.number;
            EXPECT_EQ(Index_Position(v), c.pos) << c.number;
        }
        if (c.record == nullptr) {
            EXPECT_EQ(Index_PackedTile(v), 0) << c.number;
            EXPECT_EQ(Index_Position(v), (WorldPos{0, 0})) << c.number;
        }
    }
    // The structure number is masked to 14 bits.
    EXPECT_EQ(Index_Make(0x4005, INDEX_STRUCTURE), 0x8005);
}

TEST(EncodedIndex, NoneAndStrayValues) {
    // Values below 0x4000 have both kind bits clear, so even 0x3FFF, with its number bits full,
    // names nothing.
    for (EncodedIndex v : {0x0000, 0x0005, 0x3FFF}) {
        EXPECT_EQ(Index_Kind(v), INDEX_NONE) << v;
        EXPECT_FALSE(Index_IsAlive(v)) << v;
        EXPECT_EQ(Index_PackedTile(v), 0) << v;
        EXPECT_EQ(Index_Position(v), (WorldPos{0, 0})) << v;
        EXPECT_EQ(Index_ToObject(v), nullptr) << v;
    }
}
