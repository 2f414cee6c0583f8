/*
 * Checks the tables that describe structures, units, houses, actions, terrain, movement and
 * footprints against literal numbers. Three tests add up whole columns, one reads chosen cells,
 * and the rest test rules that tie tables together: slot ranges, references from one table into
 * another, and footprint geometry worked out again from width and height. A cell changed on
 * purpose therefore has to be carried into its column total and into any spot check that names it,
 * while a new footprint has to satisfy the geometry rules without new literals.
 */
#include "tools/world_fixture.h"
#include "world/tables.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <string>

// Column sums catch a slipped or mistyped cell anywhere in a column; the spot
// rows below catch cells swapped between columns of one row.
template <typename Row, size_t N, typename Get>
static long Sum(const Row (&rows)[N], Get get)
{
    // A long holds the totals because marker values such as 0xFFFF carry them far past 16 bits:
    // the turret sprite column alone comes to 1377046.
    long total = 0;
    for (const Row &r : rows) total += get(r);
    return total;
}
// The expression must call the row r, the parameter name of the lambda. Several cells of one row
// are joined with plus signs, since a bare comma would split the macro's arguments. The cast comes
// after the expression, so signed cells keep their sign in the total.
#define COLUMN(rows, expr) Sum(rows, [](const auto &r) { return static_cast<long>(expr); })

TEST(TypeTables, StructureColumnSums) {
    WorldFixture_Reset(0);   // the offer bytes as a new world finds them: a factory's query writes them
    const auto &s = g_structureTypeInfo;
    EXPECT_EQ(COLUMN(s, r.o.nameStringId), 4750);
    EXPECT_EQ(COLUMN(s, r.o.labelStringId), 4769);
    EXPECT_EQ(COLUMN(s, r.o.hitpoints), 5940);
    EXPECT_EQ(COLUMN(s, r.o.fogRadius), 62);
    EXPECT_EQ(COLUMN(s, r.o.iconSpriteId), 1406);
    // A total moves by exactly the change made to a cell: raising one structure's cost by 50 makes
    // this 7049.
    EXPECT_EQ(COLUMN(s, r.o.cost), 6999);
    EXPECT_EQ(COLUMN(s, r.o.buildTime), 1554);
    EXPECT_EQ(COLUMN(s, r.o.campaign), 164);
    EXPECT_EQ(COLUMN(s, r.o.sortPriority), 311);
    EXPECT_EQ(COLUMN(s, r.o.upgradeLevelNeeded), 3);
    EXPECT_EQ(COLUMN(s, r.o.buildPriority), 175);
    EXPECT_EQ(COLUMN(s, r.o.targetPriority), 4220);
    EXPECT_EQ(COLUMN(s, r.o.typeFlags), 746);
    EXPECT_EQ(COLUMN(s, r.o.soldierChance), 1536);
    EXPECT_EQ(COLUMN(s, r.o.hintStringId), 6632);
    EXPECT_EQ(COLUMN(s, r.o.actions[0] + r.o.actions[1] + r.o.actions[2] + r.o.actions[3]), 0);
    EXPECT_EQ(COLUMN(s, r.o.available), 0);
    EXPECT_EQ(COLUMN(s, r.storage), 2005);
    // A net figure, because the Windtrap's cell is -100 and counts against the positive ones. The
    // column has to stay signed: -100 read as a 16-bit unsigned number is 65436, and the total
    // would come out as 65846.
    EXPECT_EQ(COLUMN(s, r.power), 310);
    EXPECT_EQ(COLUMN(s, r.layout), 59);
    EXPECT_EQ(COLUMN(s, r.iconGroup), 318);
    // The expectation keeps the 0xFF cells apart from the ordinary ones: nine of them make 2295,
    // and with 717 the total is 3012.
    EXPECT_EQ(COLUMN(s, r.animRows[0] + r.animRows[1] + r.animRows[2]), 717 + 3 * 3 * 0xFF);
    EXPECT_EQ(COLUMN(s, r.upgradeCampaign[0] + r.upgradeCampaign[1] + r.upgradeCampaign[2]), 43);
    // Counts set bits instead of adding masks, so the total reads as houses per structure:
    // seventeen rows open to six houses and two open to five, 112 in all. STRUCTURE_WOR with 0x3D,
    // five bits set, is one of the two.
    EXPECT_EQ(COLUMN(s, __builtin_popcount(r.o.houseMask)), 17 * 6 + 2 * 5);
}

TEST(TypeTables, UnitColumnSums) {
    const auto &u = g_unitTypeInfo;
    EXPECT_EQ(COLUMN(u, r.o.nameStringId), 3866);
    EXPECT_EQ(COLUMN(u, r.o.labelStringId), 3884);
    EXPECT_EQ(COLUMN(u, r.o.hitpoints), 3652);
    EXPECT_EQ(COLUMN(u, r.o.fogRadius), 45);
    EXPECT_EQ(COLUMN(u, r.o.iconSpriteId), 1786);
    EXPECT_EQ(COLUMN(u, r.o.cost), 7180);
    EXPECT_EQ(COLUMN(u, r.o.buildTime), 1176);
    EXPECT_EQ(COLUMN(u, r.o.campaign), 0);
    EXPECT_EQ(COLUMN(u, r.o.sortPriority), 306);
    EXPECT_EQ(COLUMN(u, r.o.upgradeLevelNeeded), 10);
    EXPECT_EQ(COLUMN(u, r.o.actions[0] + r.o.actions[1] + r.o.actions[2] + r.o.actions[3]), 425);
    EXPECT_EQ(COLUMN(u, r.o.buildPriority), 995);
    EXPECT_EQ(COLUMN(u, r.o.targetPriority), 2191);
    EXPECT_EQ(COLUMN(u, r.o.hintStringId), 0);
    EXPECT_EQ(COLUMN(u, r.o.typeFlags), 113891);
    EXPECT_EQ(COLUMN(u, r.o.soldierChance), 768);
    EXPECT_EQ(COLUMN(u, r.slotFirst), 461);
    EXPECT_EQ(COLUMN(u, r.slotLast), 1689);
    EXPECT_EQ(COLUMN(u, r.unitFlags), 89628);
    EXPECT_EQ(COLUMN(u, r.size), 520);
    EXPECT_EQ(COLUMN(u, r.movementType), 63);
    EXPECT_EQ(COLUMN(u, r.frameDelay), 103);
    EXPECT_EQ(COLUMN(u, r.speed), 2363);
    EXPECT_EQ(COLUMN(u, r.turnSpeed), 58);
    EXPECT_EQ(COLUMN(u, r.spriteId), 6208);
    // Dominated by the marker 0xFFFF, which the Carryall's row holds, for example: 1377046 is 21
    // times 65535 plus 811. A row that gains or loses the marker shifts the total by tens of
    // thousands.
    EXPECT_EQ(COLUMN(u, r.turretSpriteId), 1377046);
    EXPECT_EQ(COLUMN(u, r.aiAction), 2477);
    EXPECT_EQ(COLUMN(u, r.drawMode), 46);
    EXPECT_EQ(COLUMN(u, r.altSpriteId), 1140);
    EXPECT_EQ(COLUMN(u, r.fireDelay), 1105);
    EXPECT_EQ(COLUMN(u, r.range), 216);
    EXPECT_EQ(COLUMN(u, r.damage), 965);
    EXPECT_EQ(COLUMN(u, r.explosionType), 58);
    EXPECT_EQ(COLUMN(u, r.bulletType), 3169);
    EXPECT_EQ(COLUMN(u, r.fireSound), 1057);
    // Prerequisites are a mask with one bit per structure type, so the total is written as four
    // times a single bit and not as a bare number.
    EXPECT_EQ(COLUMN(u, r.o.prerequisites), 4 * (1 << STRUCTURE_QZ));
}

TEST(TypeTables, ReadOnlyColumnSums) {
    const auto &h = g_houseTypeInfo;
    EXPECT_EQ(COLUMN(h, r.unitChance), 425);
    EXPECT_EQ(COLUMN(h, r.unitFlagChance), 95);
    EXPECT_EQ(COLUMN(h, r.degradeDamage), 9);
    EXPECT_EQ(COLUMN(h, r.colourBase), 1104);
    EXPECT_EQ(COLUMN(h, r.palaceReload), 2400);
    EXPECT_EQ(COLUMN(h, r.starportDelay), 30);
    EXPECT_EQ(COLUMN(h, r.voiceLetter), 444);
    EXPECT_EQ(COLUMN(h, r.specialWeapon), 12);
    // Three times the marker 0xFFFF plus 129 for the remaining cells. Sulari's briefingMusic,
    // checked in SpotRows, is one of the cells with the marker.
    EXPECT_EQ(COLUMN(h, r.victoryMusic + r.defeatMusic + r.briefingMusic), 196734);

    const auto &a = g_actionTypeInfo;
    EXPECT_EQ(COLUMN(a, r.stringId), 291);
    EXPECT_EQ(COLUMN(a, r.switchType), 2);
    EXPECT_EQ(COLUMN(a, r.selectionType), 36);
    // Includes the -1 of ACTION_DIE, so this column must be signed as well.
    EXPECT_EQ(COLUMN(a, r.soundId), 266);

    const auto &t = g_terrainTypeInfo;
    EXPECT_EQ(COLUMN(t, r.speeds[0] + r.speeds[1] + r.speeds[2] + r.speeds[3] + r.speeds[4] + r.speeds[5]), 11757);
    EXPECT_EQ(COLUMN(t, r.flagA), 7);
    EXPECT_EQ(COLUMN(t, r.buildable), 4);
    EXPECT_EQ(COLUMN(t, r.sandLike), 6);
    EXPECT_EQ(COLUMN(t, r.slabAllowed), 3);
    EXPECT_EQ(COLUMN(t, r.spiceAllowed), 6);
    EXPECT_EQ(COLUMN(t, r.craterKind), 15);
    // Twice 0xFFFF, which is 131070, plus 1144. The wall's cell is one of the two markers.
    EXPECT_EQ(COLUMN(t, r.minimapColour), 132214);
    EXPECT_EQ(COLUMN(t, r.minimapSprite), 675);
}

TEST(TypeTables, SpotRows) {
    const StructureTypeInfo &yard = g_structureTypeInfo[STRUCTURE_CONSTRUCTION_YARD];
    EXPECT_STREQ(yard.o.name, "Const Yard");
    EXPECT_STREQ(yard.o.wsaName, "construc.wsa");
    EXPECT_EQ(yard.o.nameStringId, 248);
    EXPECT_EQ(yard.o.labelStringId, 249);
    EXPECT_EQ(yard.o.cost, 400);
    EXPECT_EQ(yard.o.buildTime, 80);
    EXPECT_EQ(yard.o.campaign, 99);              // no yard ever offers another one
    // All 32 bits are set, so this mask asks for every structure type at once, where the
    // refinery's below asks for the Windtrap alone.
    EXPECT_EQ(yard.o.prerequisites, 0xFFFFFFFFu);
    EXPECT_EQ(yard.o.typeFlags, 0x46);
    EXPECT_EQ(yard.o.targetPriority, 300);
    EXPECT_EQ(yard.o.hintStringId, 348);
    EXPECT_EQ(yard.layout, LAYOUT_2x2);
    EXPECT_EQ(yard.iconGroup, 17);
    EXPECT_EQ(yard.upgradeCampaign[0], 4);
    EXPECT_EQ(yard.upgradeCampaign[1], 6);
    EXPECT_EQ(yard.upgradeCampaign[2], 0);

    const StructureTypeInfo &refinery = g_structureTypeInfo[STRUCTURE_REFINERY];
    // Bit n of enterMask stands for unit type n, so the masks depend on the order of the unit
    // enum: renumbering units changes which of them may enter.
    EXPECT_EQ(refinery.enterMask, 1u << UNIT_HARVESTER);
    EXPECT_EQ(refinery.storage, 1005);
    EXPECT_EQ(refinery.power, 30);
    EXPECT_EQ(refinery.o.prerequisites, 1u << STRUCTURE_WINDTRAP);
    EXPECT_EQ(g_structureTypeInfo[STRUCTURE_REPAIR].enterMask, 0x1FF80u);   // the ten vehicles 7..16
    EXPECT_EQ(g_structureTypeInfo[STRUCTURE_WINDTRAP].power, -100);
    EXPECT_EQ(g_structureTypeInfo[STRUCTURE_WOR].o.houseMask, 0x3D);

    const StructureTypeInfo &heavy = g_structureTypeInfo[STRUCTURE_HEAVY_FACTORY];
    const uint8_t heavyUnits[8] = {UNIT_SIEGE_TANK, UNIT_LAUNCHER, UNIT_HARVESTER, UNIT_TANK, UNIT_DEVASTATOR, UNIT_DEVIATOR, UNIT_MCV, UNIT_SONIC_TANK};
    // Compared slot by slot, so the order of the list is pinned too. A set comparison would let
    // two swapped units pass.
    for (int i = 0; i < 8; i++) EXPECT_EQ(heavy.buildableUnits[i], heavyUnits[i]) << i;
    EXPECT_EQ(heavy.animRows[0], 11);
    EXPECT_EQ(heavy.animRows[2], 13);
    EXPECT_EQ(g_structureTypeInfo[STRUCTURE_WALL].animRows[1], 0xFF);

    const StructureTypeInfo &rturret = g_structureTypeInfo[STRUCTURE_ROCKET_TURRET];
    EXPECT_EQ(rturret.o.campaign, 0);            // offered only after the yard's second upgrade
    EXPECT_EQ(rturret.o.upgradeLevelNeeded, 2);
    EXPECT_EQ(rturret.o.buildPriority, 100);

    const UnitTypeInfo &siege = g_unitTypeInfo[UNIT_SIEGE_TANK];
    EXPECT_STREQ(siege.o.name, "Siege Tank");
    EXPECT_STREQ(siege.o.wsaName, "htank.wsa");
    EXPECT_EQ(siege.o.hitpoints, 300);
    EXPECT_EQ(siege.o.upgradeLevelNeeded, 3);
    EXPECT_EQ(siege.o.typeFlags, 0x12A0);
    EXPECT_EQ(siege.unitFlags, 0x10B2);
    EXPECT_EQ(siege.size, 24);
    EXPECT_EQ(siege.spriteId, 121);
    EXPECT_EQ(siege.turretSpriteId, 126);
    EXPECT_EQ(siege.fireDelay, 90);
    EXPECT_EQ(siege.range, 5);
    EXPECT_EQ(siege.damage, 30);
    EXPECT_EQ(siege.bulletType, UNIT_BULLET);
    EXPECT_EQ(siege.fireSound, 57);

    const UnitTypeInfo &worm = g_unitTypeInfo[UNIT_SANDWORM];
    EXPECT_EQ(worm.o.wsaName, nullptr);
    // One bit per house number, so this mask names a single house.
    EXPECT_EQ(worm.o.houseMask, 1 << HOUSE_SULARI);
    EXPECT_EQ(worm.movementType, MOVEMENT_SLITHER);
    EXPECT_EQ(worm.aiAction, 0xFF);
    // The worm names itself as its bullet. CrossReferencesStayInRange has an exception for just
    // this row, as the other bullet types must be projectiles or 0xFF.
    EXPECT_EQ(worm.bulletType, UNIT_SANDWORM);
    EXPECT_EQ(worm.explosionType, 13);
    EXPECT_EQ(worm.damage, 300);
    EXPECT_EQ(g_unitTypeInfo[UNIT_THOPTER].bulletType, UNIT_MINI_ROCKET);
    EXPECT_EQ(g_unitTypeInfo[UNIT_CARRYALL].turretSpriteId, 0xFFFF);
    EXPECT_EQ(g_unitTypeInfo[UNIT_SABOTEUR].o.nameStringId, 44);
    EXPECT_EQ(g_unitTypeInfo[UNIT_HARVESTER].o.actions[0], ACTION_HARVEST);
    EXPECT_EQ(g_unitTypeInfo[UNIT_DEVASTATOR].o.actions[2], ACTION_DESTRUCT);

    const HouseTypeInfo &sulari = g_houseTypeInfo[HOUSE_SULARI];
    EXPECT_STREQ(sulari.name, "Sulari");
    EXPECT_EQ(sulari.colourBase, 0xC0);
    EXPECT_EQ(sulari.voiceLetter, 'O');
    EXPECT_EQ(sulari.victoryMusic, 5);
    EXPECT_EQ(sulari.briefingMusic, 0xFFFF);
    EXPECT_STREQ(sulari.voiceFile, "asulari.voc");
    EXPECT_EQ(g_houseTypeInfo[HOUSE_BREVANOTH].unitFlagChance, 85);

    EXPECT_STREQ(g_actionTypeInfo[ACTION_DIE].name, "Die");
    EXPECT_EQ(g_actionTypeInfo[ACTION_DIE].switchType, 1);
    EXPECT_EQ(g_actionTypeInfo[ACTION_DIE].soundId, -1);
    EXPECT_EQ(g_actionTypeInfo[ACTION_STOP].stringId, 37);

    const TerrainTypeInfo &thick = g_terrainTypeInfo[TERRAIN_THICK_SPICE];
    EXPECT_EQ(thick.speeds[MOVEMENT_FOOT], 112);
    EXPECT_EQ(thick.speeds[MOVEMENT_SLITHER], 192);
    EXPECT_EQ(thick.flagA, 1);
    EXPECT_EQ(thick.minimapColour, 216);
    EXPECT_EQ(g_terrainTypeInfo[TERRAIN_WALL].minimapColour, 0xFFFF);
    EXPECT_EQ(g_terrainTypeInfo[1].speeds[MOVEMENT_WHEELED], 64);

    EXPECT_STREQ(g_movementNames[MOVEMENT_WINGED], "Winged");
    EXPECT_STREQ(g_teamActionNameList[TEAM_ACTION_KAMIKAZE], "Kamikaze");
}

// Both ends of a slot range are inclusive, and types that share a range compete for its slots. The
// figures agree with UnitColumnSums: fifteen types starting at 22, seven projectiles at 12, and
// 11, 16 and 20 for the Frigate, the worm and the Saboteur add up to 461. Slots 18 and 19 belong
// to no type.
TEST(TypeTables, UnitSlotRangesMatchThePools) {
    for (int t = 0; t < UNIT_MAX; t++) {
        const UnitTypeInfo &u = g_unitTypeInfo[t];
        int first = 22, last = 101;
        // The comma joins both assignments into one statement. Written with a semicolon, the
        // second would fall outside the if, and the else below would no longer compile.
        if (t == UNIT_CARRYALL || t == UNIT_THOPTER) first = 0, last = 10;
        else if (t == UNIT_FRIGATE) first = last = 11;
        else if (t >= UNIT_DEATH_HAND && t <= UNIT_SONIC_BLAST) first = 12, last = 15;
        else if (t == UNIT_SANDWORM) first = 16, last = 17;
        else if (t == UNIT_SABOTEUR) first = 20, last = 21;
        EXPECT_EQ(u.slotFirst, first) << t;
        EXPECT_EQ(u.slotLast, last) << t;
    }
}

TEST(TypeTables, CrossReferencesStayInRange) {
    // Filled from all structures before the unit loop starts, because that loop asks whether any
    // factory lists a given type.
    std::set<int> buildable;
    for (const StructureTypeInfo &s : g_structureTypeInfo) {
        for (uint8_t u : s.buildableUnits) {
            // 0xFF marks an empty slot. Any other value is used as a row number in the unit table
            // and must lie inside it.
            EXPECT_TRUE(u == 0xFF || u < UNIT_MAX) << s.o.name;
            if (u != 0xFF) buildable.insert(u);
        }
        // The layout picks a row in the footprint tables, which the Footprints test walks up to
        // the same limit.
        EXPECT_LT(s.layout, LAYOUT_MAX) << s.o.name;
    }
    for (int t = 0; t < UNIT_MAX; t++) {
        const UnitTypeInfo &u = g_unitTypeInfo[t];
        uint8_t b = u.bulletType;
        // A bullet is itself a unit type, so the cell holds 0xFF for none or a type from the
        // projectile block. The check relies on that block being contiguous in the enum, from the
        // Death Hand to the Sonic Blast.
        EXPECT_TRUE(b == 0xFF || (b >= UNIT_DEATH_HAND && b <= UNIT_SONIC_BLAST) || (t == UNIT_SANDWORM && b == UNIT_SANDWORM)) << t;
        EXPECT_LT(u.movementType, MOVEMENT_MAX) << t;
        // These cells have no marker for "none": each must be a real action number, unlike
        // aiAction below, where 0xFF is allowed.
        for (uint16_t a : u.o.actions) EXPECT_LT(a, ACTION_MAX) << t;
        EXPECT_TRUE(u.aiAction == 0xFF || u.aiAction < ACTION_MAX) << t;
        if (t >= UNIT_DEATH_HAND) {
            // Projectiles, the worm and the Frigate cost nothing, need nothing and no factory lists them.
            EXPECT_EQ(u.o.cost, 0) << t;
            EXPECT_EQ(u.o.prerequisites, 0u) << t;
            EXPECT_EQ(buildable.count(t), 0u) << t;
        }
    }
}

TEST(Footprints, GeometryFollowsTheSize) {
    for (int l = 0; l < LAYOUT_MAX; l++) {
        int w = g_footprintSize[l][0], h = g_footprintSize[l][1];
        ASSERT_EQ(g_footprintTileCount[l], w * h) << l;
        std::set<int> tiles;
        for (int i = 0; i < w * h; i++) {
            // Tiles run row by row, and a step down adds 64 to the packed offset. In a footprint 3
            // wide, tile 4 lies in row 1, column 1, giving 64 + 1 = 65.
            EXPECT_EQ(g_footprintTiles[l][i], (i / w) * 64 + i % w) << l << " tile " << i;
            tiles.insert(g_footprintTiles[l][i]);
        }
        // A tile is 256 position units across, so half the width is w * 128: a 3x2 footprint has
        // its centre at 384, 256.
        EXPECT_EQ(g_footprintCentre[l], (WorldPos{static_cast<uint16_t>(w * 128), static_cast<uint16_t>(h * 128)})) << l;
        // Works on the set filled just above, so a facing tile has to be one of the footprint's
        // own tiles.
        for (uint16_t f : g_footprintFacingTiles[l]) EXPECT_EQ(tiles.count(f), 1u) << l;

        // The ring: 2(w + h) + 4 distinct neighbours outside the footprint,
        // clockwise from the tile north of the top-left one, each step one tile.
        int n = 2 * (w + h) + 4;
        // An offset of -64 is one row up in the same column. The ring holds 12 entries for a 2x2
        // footprint and fills all 16 for a 3x3 one.
        EXPECT_EQ(g_footprintRing[l][0], -64) << l;
        std::set<int> ring;
        for (int i = 0; i < 16; i++) {
            int o = g_footprintRing[l][i];
            // Unused entries are 0. That cannot be mistaken for a neighbour, since offset 0 is the
            // footprint's own top-left tile.
            if (i >= n) { EXPECT_EQ(o, 0) << l; continue; }
            ASSERT_NE(o, 0) << l << " entry " << i;
            // Splits an offset back into column and row when the column may be -1. The remainder
            // of a negative number is negative in C++, hence the added 64; the 32 shifts the
            // result into -32..31. For offset 63 the column is 31 - 32 = -1 and the row (63 + 1) /
            // 64 = 1, the tile west of the second row.
            int x = ((o % 64) + 64 + 32) % 64 - 32, y = (o - x) / 64;
            EXPECT_TRUE(x >= -1 && x <= w && y >= -1 && y <= h) << l << " entry " << i;
            // With the line above, this leaves the band one tile wide around the footprint,
            // corners included. It has (w + 2)(h + 2) - wh tiles, which is exactly n.
            EXPECT_FALSE(x >= 0 && x < w && y >= 0 && y < h) << l << " entry " << i;
            ring.insert(o);
            if (i > 0) {
                int p = g_footprintRing[l][i - 1];
                int px = ((p % 64) + 64 + 32) % 64 - 32, py = (p - px) / 64;
                // The two distances add up to 1, so a diagonal step fails and the ring has to pass
                // through its corner tiles.
                EXPECT_EQ(std::abs(x - px) + std::abs(y - py), 1) << l << " entry " << i;
                // Clockwise: the step turns right around the footprint (east on top, south on the right...).
                if (py == -1 && px < w) {
                    // Checking the direction along the top is enough. The band is a closed loop,
                    // steps go to an adjacent tile and no tile may repeat, so once the walk has
                    // set off east the rest of its course is forced.
                    EXPECT_EQ(x - px, 1) << l << " entry " << i;
                }
            }
        }
        // A repeated offset would shrink the set. As the band has n tiles, n distinct ones mean
        // that none is left out.
        EXPECT_EQ(static_cast<int>(ring.size()), n) << l;
    }
}
