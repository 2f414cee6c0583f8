/*
 * Runs unit script commands one at a time and checks what they leave behind in the world: picking
 * up, unloading and checking cargo, harvesting, deploying, claiming structures and calling
 * carriers. Call points the script globals at a unit, runs a command by its number and hands back
 * the answer, which is often less telling than the fields it changed. The links to follow are
 * linkedIndex for cargo, moveTarget for the goal and script variable 4 for the partner. Pools, map
 * and texts are global, so a test first resets the world, directly or through CarryWorld, before
 * it places anything.
 */
#include "frame/game.h"
#include "frame/settings.h"
#include "frame/strings.h"
#include "gui/status.h"
#include "tools/scriptasm.h"
#include "tools/stringfile.h"
#include "tools/structure_fixture.h"
#include "world/index.h"
#include "world/map.h"
#include "world/random.h"
#include "world/script_unit.h"
#include "world/structure.h"
#include "world/tables.h"
#include "world/unit.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// The values are positions in g_unitCommandTable, so they have to follow that table: if its
// entries move, Call runs a different command under the same name.
enum Slot {
    SLOT_DEPLOY = 9, SLOT_UNLOAD = 20, SLOT_CLAIM = 30, SLOT_GET_LOAD = 32, SLOT_PICK_UP = 34,
    SLOT_HARVEST = 42, SLOT_CHECK_DROP = 47, SLOT_GO_TO_FREE = 51, SLOT_VERIFY_PARTNER = 55, SLOT_REPORT = 39,
};

// A command that gives the unit a new action restarts its script: the
// stack is then not the caller's any more.
static uint16_t Call(Unit *u, int slot, std::initializer_list<uint16_t> args = {}, bool restarts = false)
{
    // Both globals must name the same unit. They are set again on every call because the tests
    // switch between several units in one world.
    g_scriptUnit = u;
    g_scriptObject = &u->o;
    bool balanced = false;
    uint16_t result = ScriptAsm_CallCommand(g_unitCommandTable, slot, &u->o.script, args, &balanced);
    if (!restarts) {
        EXPECT_TRUE(balanced);
    }
    return result;
}

static EncodedIndex IndexOf(const Unit *u)
{
    return Index_Make(u->o.index, INDEX_UNIT);
}

static EncodedIndex IndexOf(const Structure *s)
{
    return Index_Make(s->o.index, INDEX_STRUCTURE);
}

// Variable 4 holds the encoded index of the other side of a link, and 0 when there is none.
static EncodedIndex Partner(const Object &o)
{
    return o.script.variables[4];
}

// A carrier of house 0 on rock, with two refineries and two repair
// facilities: the nearer of each placed second in structure order.
struct CarryWorld {
    Structure *farRefinery, *nearRefinery, *farRepair, *nearRepair;
    Unit *carrier;

    CarryWorld()
    {
        StructureFixture_Reset();
        farRefinery = StructureFixture_Place(STRUCTURE_REFINERY, 0, 40, 40);
        nearRefinery = StructureFixture_Place(STRUCTURE_REFINERY, 0, 12, 10);
        farRepair = StructureFixture_Place(STRUCTURE_REPAIR, 0, 40, 20);
        nearRepair = StructureFixture_Place(STRUCTURE_REPAIR, 0, 15, 12);
        carrier = WorldFixture_Unit(UNIT_CARRYALL, 0, 10, 10);
        // The tests use three states: 0 is idle and free, 1 is busy, and 2 is ready with a unit to
        // fetch. Starting all four at 0 makes them free to be chosen.
        for (Structure *s : {farRefinery, nearRefinery, farRepair, nearRepair}) s->state = 0;
    }
};

TEST(UnitPickUpCargo, FromTheMapToARefineryOrTheNearestRepair) {
    struct Case {
        uint8_t type;
        // A pointer to member, because the world is built anew for each case and the structure has
        // no address yet when the table is written.
        Structure *CarryWorld::*dest;
    } cases[] = {
        {UNIT_HARVESTER, &CarryWorld::farRefinery},   // the first in structure order, not the nearest
        {UNIT_TANK, &CarryWorld::nearRepair},
    };
    for (const Case &c : cases) {
        CarryWorld w;
        Unit *cargo = WorldFixture_Unit(c.type, 0, 20, 20);
        ASSERT_TRUE(w.carrier && cargo);
        w.carrier->moveTarget = IndexOf(cargo);

        EXPECT_EQ(Call(w.carrier, SLOT_PICK_UP), 0) << "the answer is 0 although the unit is now carried";
        Structure *dest = w.*c.dest;
        EXPECT_EQ(w.carrier->o.linkedIndex, cargo->o.index);
        EXPECT_TRUE(w.carrier->o.flags.carrying);
        EXPECT_TRUE(cargo->o.flags.isNotOnMap);
        EXPECT_EQ(w.carrier->moveTarget, IndexOf(dest));
        // The link is set on the destination too, which keeps it reserved for this carrier while
        // it is on its way.
        EXPECT_EQ(Partner(dest->o), IndexOf(w.carrier));
        // A carrier that already carries takes nothing more.
        Unit *other = WorldFixture_Unit(UNIT_TANK, 0, 22, 22);
        // The goal is redirected by hand so that only the existing cargo can stop the pick-up.
        // Overwriting linkedIndex here would lose the unit already on board.
        w.carrier->moveTarget = IndexOf(other);
        EXPECT_EQ(Call(w.carrier, SLOT_PICK_UP), 0);
        EXPECT_EQ(w.carrier->o.linkedIndex, cargo->o.index);
        EXPECT_FALSE(other->o.flags.isNotOnMap);
    }
}

TEST(UnitPickUpCargo, FromAReadyStructure) {
    CarryWorld w;
    Structure *s = w.nearRepair;
    Unit *a = Unit_New(0xFFFF, UNIT_TANK, 0, UNIT_OFF_MAP, 0);
    Unit *b = Unit_New(0xFFFF, UNIT_QUAD, 0, UNIT_OFF_MAP, 0);
    ASSERT_TRUE(a && b);
    // Units inside a structure form a chain through linkedIndex, a single byte in which 0xFF ends
    // the chain. Here it runs from s to a, then b, then 0xFF.
    s->o.linkedIndex = static_cast<uint8_t>(a->o.index);
    a->o.linkedIndex = static_cast<uint8_t>(b->o.index);
    // A unit fetched from the repair facility is taken back to where it came from: this earlier
    // position, tile (30, 31), becomes the carrier's goal below.
    a->prevPosition = Tile_PackedToCentre(WorldFixture_Tile(30, 31));
    s->state = 2;

    w.carrier->moveTarget = IndexOf(s);
    EXPECT_EQ(Call(w.carrier, SLOT_PICK_UP), 1);
    EXPECT_EQ(w.carrier->o.linkedIndex, a->o.index);
    // The first unit has to be cut from the chain when it leaves. Otherwise b would hang both from
    // the structure and from the carrier's cargo.
    EXPECT_EQ(a->o.linkedIndex, 0xFF);
    EXPECT_EQ(s->o.linkedIndex, b->o.index);
    EXPECT_EQ(s->state, 2) << "another unit still waits inside";
    EXPECT_EQ(w.carrier->moveTarget, Index_Make(WorldFixture_Tile(30, 31), INDEX_TILE));

    Unit *second = WorldFixture_Unit(UNIT_CARRYALL, 0, 14, 14);
    second->moveTarget = IndexOf(s);
    EXPECT_EQ(Call(second, SLOT_PICK_UP), 1);
    EXPECT_EQ(s->o.linkedIndex, 0xFF);
    EXPECT_EQ(s->state, 0) << "empty: idle again";

    // Ready but holding nothing (a saved game, another carrier first):
    // nothing is carried, and the carrier gives up its goal.
    Unit *third = WorldFixture_Unit(UNIT_CARRYALL, 0, 16, 14);
    s->state = 2;
    third->moveTarget = IndexOf(s);
    EXPECT_EQ(Call(third, SLOT_PICK_UP), 0);
    EXPECT_EQ(third->o.linkedIndex, 0xFF);
    EXPECT_FALSE(third->o.flags.carrying);
    EXPECT_EQ(third->moveTarget, 0);
    // With no cargo linked, the command must answer with the carrier's own load and not look up
    // 0xFF as a unit.
    EXPECT_EQ(Call(third, SLOT_GET_LOAD), third->load);
}

TEST(UnitPickUpCargo, ComputerHarvesterWithoutSpiceGetsNoGoal) {
    CarryWorld w;
    Structure *s = w.nearRefinery;
    Unit *h = Unit_New(0xFFFF, UNIT_HARVESTER, 1, UNIT_OFF_MAP, 0);
    Unit *carrier = WorldFixture_Unit(UNIT_CARRYALL, 1, 12, 12);
    ASSERT_TRUE(h && carrier);
    // The refinery is handed to house 1 so that structure, harvester and carrier agree on their
    // owner.
    s->o.houseId = 1;
    s->o.linkedIndex = static_cast<uint8_t>(h->o.index);
    s->state = 2;
    carrier->moveTarget = IndexOf(s);
    EXPECT_EQ(Call(carrier, SLOT_PICK_UP), 1);
    // The pick-up itself succeeds and answers 1. No spice was painted in this world, so there is
    // no field to fly to and the goal stays 0.
    EXPECT_EQ(carrier->moveTarget, 0);
}

TEST(UnitUnloadCargo, OntoTheTileBelow) {
    CarryWorld w;
    Unit *cargo = Unit_New(0xFFFF, UNIT_TANK, 0, UNIT_OFF_MAP, 0);
    ASSERT_TRUE(cargo);
    w.carrier->o.linkedIndex = static_cast<uint8_t>(cargo->o.index);
    w.carrier->o.flags.carrying = 1;
    w.carrier->orientation[0].currentDirection = 64;

    // Over the unplayable edge the cargo stays on board.
    Unit_UpdateMapPresence(PRESENCE_REMOVE, w.carrier);
    // Keeps the valid position, since the carrier is put over the corner by hand and must come
    // back for the second attempt.
    WorldPos flying = w.carrier->o.position;
    w.carrier->o.position = Tile_PackedToCentre(WorldFixture_Tile(0, 0));
    EXPECT_EQ(Call(w.carrier, SLOT_UNLOAD), 0);
    EXPECT_EQ(w.carrier->o.linkedIndex, cargo->o.index);

    w.carrier->o.position = flying;
    EXPECT_EQ(Call(w.carrier, SLOT_UNLOAD), 1);
    // The cargo lands on the centre of the tile, not at the carrier's exact position, and takes
    // over its direction of 64 in both orientation entries.
    EXPECT_EQ(cargo->o.position, Tile_SnapToCentre(flying));
    EXPECT_EQ(cargo->orientation[0].currentDirection, 64);
    EXPECT_EQ(cargo->orientation[1].currentDirection, 64);
    EXPECT_EQ(cargo->speed, 0);
    EXPECT_EQ(w.carrier->o.linkedIndex, 0xFF);
    EXPECT_FALSE(w.carrier->o.flags.carrying);
    EXPECT_EQ(Call(w.carrier, SLOT_UNLOAD), 0) << "nothing left to unload";
}

// The answer reads the other way round from most commands here: 0 means the cargo can be set down,
// 1 means it cannot or there is none.
TEST(UnitCheckDropPoint, TilesAndStructures) {
    CarryWorld w;
    EncodedIndex freeTile = Index_Make(WorldFixture_Tile(30, 30), INDEX_TILE);
    EXPECT_EQ(Call(w.carrier, SLOT_CHECK_DROP, {freeTile}), 1) << "carrying nothing";
    Unit *cargo = Unit_New(0xFFFF, UNIT_TANK, 0, UNIT_OFF_MAP, 0);
    w.carrier->o.linkedIndex = static_cast<uint8_t>(cargo->o.index);
    w.carrier->o.flags.carrying = 1;
    EXPECT_EQ(Call(w.carrier, SLOT_CHECK_DROP, {freeTile}), 0);
    // The check has a side effect: it moves the cargo to the tested position although it is still
    // on board.
    EXPECT_EQ(cargo->o.position, Index_Position(freeTile));
    EXPECT_EQ(Call(w.carrier, SLOT_CHECK_DROP, {Index_Make(WorldFixture_Tile(0, 0), INDEX_TILE)}), 1);
    EXPECT_EQ(Call(w.carrier, SLOT_CHECK_DROP, {IndexOf(w.nearRepair)}), 0) << "own house";
    // Index 0 names no place at all and is refused like the map edge.
    EXPECT_EQ(Call(w.carrier, SLOT_CHECK_DROP, {0}), 1);
}

TEST(UnitHarvestSpice, LoadAndSpiceStepFollowTheShiftRegister) {
    StructureFixture_Reset();
    WorldFixture_Paint(20, 20, {"s"});
    Unit *h = WorldFixture_Unit(UNIT_HARVESTER, 0, 20, 20);
    ASSERT_TRUE(h);

    // A load of 100 is full, so the command answers 0 and adds nothing even on spice.
    h->load = 100;
    EXPECT_EQ(Call(h, SLOT_HARVEST), 0);
    EXPECT_EQ(h->load, 100);

    bool sawStep = false, sawHarvest = false;
    // A spice step comes only when the low five bits of the second byte are 0, one value in 32, so
    // many seeds are tried to meet both outcomes.
    for (uint32_t seed = 1; seed < 200; seed++) {
        WorldFixture_Paint(20, 20, {"S"});   // a spice step thins it
        Random_SeedShift(seed);
        uint8_t first = Random_ShiftByte();
        uint8_t second = Random_ShiftByte();
        // Seeding again makes the command draw the same two bytes that were just read. Without it
        // the command would get the third and fourth.
        Random_SeedShift(seed);
        WorldFixture_Paint(20, 20, {"s"});   // a spice step may have turned the tile to sand
        // Odd seeds start one short of full and even ones at 40, so growth is seen both at the
        // limit and well below it.
        h->load = static_cast<uint8_t>(seed % 2 ? 99 : 40);
        uint8_t before = h->load;
        uint16_t result = Call(h, SLOT_HARVEST);
        // The low bit of the first byte is the gain: a byte of 5 takes 40 to 41, a byte of 6
        // leaves it at 40.
        EXPECT_EQ(h->load, std::min(100, before + (first & 1)));
        // A second byte of 64 has its low five bits clear, so the answer is 0 and the spice
        // changes; 65 gives 1.
        EXPECT_EQ(result, (second & 31) != 0 ? 1 : 0);
        EXPECT_TRUE(h->o.flags.carrying);
        (result ? sawHarvest : sawStep) = true;
        if (!result) {
            EXPECT_NE(Map_TerrainTypeAt(WorldFixture_Tile(20, 20)), TERRAIN_THICK_SPICE);
        }
    }
    EXPECT_TRUE(sawStep && sawHarvest);

    Unit *off = WorldFixture_Unit(UNIT_HARVESTER, 0, 22, 20);   // rock
    EXPECT_EQ(Call(off, SLOT_HARVEST), 0);
}

TEST(UnitDeployAsYard, CornerAndNoRoom) {
    // Only text 20 differs from the filler, so finding it in the status line proves which message
    // was posted.
    std::vector<std::string> texts(30, "-");
    texts[20] = "no room";
    StringFile_Install(texts);

    StructureFixture_Reset();
    Unit *mcv = WorldFixture_Unit(UNIT_MCV, 0, 30, 30);
    ASSERT_TRUE(mcv);
    EXPECT_EQ(Call(mcv, SLOT_DEPLOY), 1);
    // The vehicle is used up by the yard that takes its place.
    EXPECT_FALSE(mcv->o.flags.used);
    Structure *yard = Structure_AtPackedTile(WorldFixture_Tile(30, 30));
    ASSERT_NE(yard, nullptr);
    EXPECT_EQ(yard->o.type, STRUCTURE_CONSTRUCTION_YARD);

    // At the map corner no offset may wrap to the row above or leave the
    // map: nothing fits there, the unit stays and the player is told.
    Status_PostMessage(nullptr, -1);
    Unit *corner = Unit_New(0xFFFF, UNIT_MCV, 0, Tile_PackedToCentre(0), 0);
    ASSERT_TRUE(corner);
    EXPECT_EQ(Call(corner, SLOT_DEPLOY), 0);
    EXPECT_TRUE(corner->o.flags.used);
    EXPECT_STREQ(Status_Peek()->slots[SLOT_NEXT].text, "no room");
    // An offset of 63, one row down and one column left, would turn corner tile 0 into tile 63 at
    // the far end of the top row.
    EXPECT_EQ(Structure_AtPackedTile(63), nullptr);
    String_Uninit();
}

TEST(UnitStructures, ClaimFindAndGoToFree) {
    CarryWorld w;
    w.farRepair->state = 1;   // busy: not free
    Unit *tank = WorldFixture_Unit(UNIT_TANK, 0, 24, 5);
    // The tank receives a new move action, which restarts its script, so the stack check has to be
    // left out.
    EXPECT_EQ(Call(tank, SLOT_GO_TO_FREE, {STRUCTURE_REPAIR}, true), 1);
    EXPECT_EQ(tank->moveTarget, IndexOf(w.nearRepair));
    EXPECT_EQ(tank->action, ACTION_MOVE);

    // Claims go by structure order, not distance, and skip a refinery that has a partner. Three
    // carriers asking for two refineries therefore get the far one, the near one and 0.
    EXPECT_EQ(Call(w.carrier, SLOT_CLAIM, {STRUCTURE_REFINERY}), IndexOf(w.farRefinery));
    EXPECT_EQ(Partner(w.farRefinery->o), IndexOf(w.carrier));
    Unit *other = WorldFixture_Unit(UNIT_CARRYALL, 0, 20, 5);
    EXPECT_EQ(Call(other, SLOT_CLAIM, {STRUCTURE_REFINERY}), IndexOf(w.nearRefinery)) << "the first is taken";
    Unit *third = WorldFixture_Unit(UNIT_CARRYALL, 0, 22, 5);
    EXPECT_EQ(Call(third, SLOT_CLAIM, {STRUCTURE_REFINERY}), 0);
}

TEST(UnitVerifyPartner, AnotherHouseBreaksTheLink) {
    CarryWorld w;
    Structure *s = w.nearRepair;
    Object_LinkPartners(IndexOf(w.carrier), IndexOf(s));
    EXPECT_EQ(Call(w.carrier, SLOT_VERIFY_PARTNER), 1);
    // Only the owner changes; the links stay as they were. The command has to notice this and
    // clear both sides, or the structure would stay reserved for a carrier that no longer comes.
    s->o.houseId = 1;
    EXPECT_EQ(Call(w.carrier, SLOT_VERIFY_PARTNER), 0);
    EXPECT_EQ(Partner(w.carrier->o), 0);
    EXPECT_EQ(Partner(s->o), 0);
}

TEST(UnitReportMessage, LanguageOrderAndAnExtraConversion) {
    // The list must reach past the tank's name id, since the text is written at that index below.
    std::vector<std::string> texts(240, "-");
    texts[19] = "%s %s.";
    texts[g_unitTypeInfo[UNIT_TANK].o.nameStringId] = "Tank";
    StringFile_Install(texts);
    StructureFixture_Reset();
    Unit *tank = WorldFixture_Unit(UNIT_TANK, 2, 20, 20);
    ASSERT_TRUE(tank);

    std::string house = g_houseTypeInfo[2].name;
    Status_PostMessage(nullptr, -1);
    Call(tank, SLOT_REPORT);
    EXPECT_EQ(std::string(Status_Peek()->slots[SLOT_NEXT].text), house + " Tank.");
    // French puts the unit before the house with the same format text. The language is global and
    // is set back to English below, which is reached even after a failed EXPECT.
    g_settings.language = LANGUAGE_FRENCH;
    Status_PostMessage(nullptr, -1);
    Call(tank, SLOT_REPORT);
    EXPECT_EQ(std::string(Status_Peek()->slots[SLOT_NEXT].text), "Tank " + house + ".");
    g_settings.language = LANGUAGE_ENGLISH;

    texts[19] = "%s %s %d";   // an argument the text asks for that is not there
    StringFile_Install(texts);
    // The last report left "Tank" in a slot. The slots must be emptied first, or the search below
    // would find the old text.
    Status_PostMessage(nullptr, -1);
    Call(tank, SLOT_REPORT);
    for (const StatusSlot &slot : Status_Peek()->slots) EXPECT_EQ(std::string(slot.text).find("Tank"), std::string::npos);
    String_Uninit();
}

TEST(UnitTransport, RequestAndCancelACarrier) {
    CarryWorld w;
    Unit *h = WorldFixture_Unit(UNIT_HARVESTER, 0, 25, 25);
    ASSERT_TRUE(h);
    ASSERT_TRUE(g_unitTypeInfo[UNIT_HARVESTER].o.typeFlags & 0x80);
    enum { SLOT_REQUEST = 35, SLOT_CANCEL = 36 };

    h->deviation = 3;
    EXPECT_EQ(Call(h, SLOT_REQUEST, {UNIT_CARRYALL}), 0) << "a deviated unit calls no carrier";
    h->deviation = 0;
    // A request links both sides and makes the harvester the carrier's goal. The answer is the
    // carrier's encoded index, as it is when the request is repeated.
    EXPECT_EQ(Call(h, SLOT_REQUEST, {UNIT_CARRYALL}), IndexOf(w.carrier));
    EXPECT_EQ(w.carrier->moveTarget, IndexOf(h));
    EXPECT_EQ(Partner(h->o), IndexOf(w.carrier));
    EXPECT_EQ(Partner(w.carrier->o), IndexOf(h));
    EXPECT_EQ(Call(h, SLOT_REQUEST, {UNIT_CARRYALL}), IndexOf(w.carrier)) << "the partner it has";

    // The carrier fetches the harvester to the first free refinery.
    EXPECT_EQ(Call(w.carrier, SLOT_PICK_UP), 0);
    EXPECT_EQ(w.carrier->o.linkedIndex, h->o.index);
    EXPECT_EQ(w.carrier->moveTarget, IndexOf(w.farRefinery));

    Unit *other = WorldFixture_Unit(UNIT_HARVESTER, 0, 27, 25);
    Unit *second = WorldFixture_Unit(UNIT_CARRYALL, 0, 28, 28);
    ASSERT_TRUE(other && second);
    // The first carrier is already occupied with its own harvester, so the request goes to the
    // second one.
    EXPECT_EQ(Call(other, SLOT_REQUEST, {UNIT_CARRYALL}), IndexOf(second));
    EXPECT_EQ(Call(other, SLOT_CANCEL), 0);
    EXPECT_EQ(Partner(other->o), 0);
    EXPECT_EQ(Partner(second->o), 0);
    // Cancelling must clear the goal as well as the partners, or the carrier would still fly to
    // the harvester.
    EXPECT_EQ(second->moveTarget, 0);
}
