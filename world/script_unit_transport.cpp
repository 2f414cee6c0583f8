// Unit commands that carry units by air, harvest spice, deploy a yard and
// send units to the structures of their house.
#include "world/script_unit.h"

#include "audio/sound.h"
#include "frame/game.h"
#include "frame/settings.h"
#include "frame/strings.h"
#include "gui/status.h"
#include "world/house.h"
#include "world/index.h"
#include "world/map.h"
#include "world/random.h"
#include "world/structure.h"
#include "world/tables.h"
#include "world/unit.h"

// A carrier (or structure) carries something exactly when its link names a
// unit record in use; the carrying flag is kept in step but never trusted,
// so a stale or hostile link can never index past the pool.
static Unit *Cargo(const Object *o)
{
    if (o->linkedIndex == 0xFF || o->linkedIndex >= UNIT_POOL_SIZE) return nullptr;
    Unit *u = Unit_PoolGet(o->linkedIndex);
    return u->o.flags.used ? u : nullptr;
}

// Script variable 4 holds the encoded index of the other side of a pairing, and 0 means unpaired.
static EncodedIndex Partner(const Object *o)
{
    return o->script.variables[4];
}

static EncodedIndex OwnIndex(const Unit *u)
{
    return Index_Make(u->o.index, INDEX_UNIT);
}

static EncodedIndex OwnIndex(const Structure *s)
{
    return Index_Make(s->o.index, INDEX_STRUCTURE);
}

// Packs x into the low half and y into the high half: x 1 and y 2 give 0x00020001.
static uint32_t PositionWord(WorldPos pos)
{
    return static_cast<uint32_t>(pos.x) | static_cast<uint32_t>(pos.y) << 16;
}

static void Redraw(Unit *u)
{
    Unit_UpdateMapPresence(PRESENCE_REDRAW, u);
}

// Free means idle and not promised to a partner; a unit may still be linked to it, which IsVacant
// rules out as well.
static bool IsFree(const Structure *s)
{
    return s->state == 0 && Partner(&s->o) == 0;
}

static bool IsVacant(const Structure *s)
{
    return IsFree(s) && s->o.linkedIndex == 0xFF;
}

// The first structure of the type and house that passes the test.
template <typename Test>
static Structure *FirstStructure(uint8_t houseId, uint16_t type, Test test)
{
    // The filter keeps the search position between calls, so each search needs a fresh one.
    PoolFilter filter = {houseId, type, 0xFFFF};
    for (Structure *s = Structure_PoolFindNext(&filter); s != nullptr; s = Structure_PoolFindNext(&filter)) {
        if (test(s)) return s;
    }
    return nullptr;
}

// The nearest that passes the test; a kept distance of 0 counts as no
// candidate yet and a tie keeps the first.
template <typename Test>
static Structure *NearestStructure(uint8_t houseId, uint16_t type, WorldPos from, Test test)
{
    Structure *best = nullptr;
    uint16_t bestDistance = 0;
    PoolFilter filter = {houseId, type, 0xFFFF};
    for (Structure *s = Structure_PoolFindNext(&filter); s != nullptr; s = Structure_PoolFindNext(&filter)) {
        if (!test(s)) continue;
        uint16_t distance = Tile_DistanceRounded(s->o.position, from);
        if (bestDistance != 0 && distance >= bestDistance) continue;
        best = s;
        bestDistance = distance;
    }
    return best;
}

static void ClearPartnerAndTarget(Unit *carrier)
{
    Object_ClearPartner(&carrier->o);
    carrier->moveTarget = 0;
}

// Returns 0 on success too, so a script has to learn the outcome from the carrying flag, as
// through ScriptUnit_IsCarrying.
static uint16_t PickUpFromMap(Unit *carrier, Unit *cargo)
{
    if (!cargo->o.flags.allocated) return 0;
    uint8_t houseId = Unit_CurrentHouse(carrier);
    Structure *dest;
    // The destination is found before anything changes, so without a free structure both units
    // stay as they were. A harvester takes the first free refinery, other cargo the nearest free
    // repair structure.
    if (cargo->o.type == UNIT_HARVESTER) {
        dest = FirstStructure(houseId, STRUCTURE_REFINERY, IsFree);
    } else {
        dest = NearestStructure(houseId, STRUCTURE_REPAIR, carrier->o.position, IsFree);
    }
    if (dest == nullptr) return 0;

    if (g_selectedUnit == cargo) Unit_SetSelected(nullptr);
    carrier->o.linkedIndex = static_cast<uint8_t>(cargo->o.index);
    carrier->o.flags.carrying = 1;
    Unit_UpdateMapPresence(PRESENCE_REMOVE, cargo);
    // Taking the cargo off the map clears every reference to it, the
    // carrier's move target among them; the structure is set after.
    Unit_TakeOffMap(cargo);
    Object_LinkPartners(OwnIndex(carrier), OwnIndex(dest));
    carrier->moveTarget = Partner(&carrier->o);
    Redraw(carrier);
    if (cargo->o.type == UNIT_HARVESTER && Map_FindNearestSpice(Tile_PackedFromPos(cargo->o.position), 2) == 0) {
        // A zero previous position means no place to return to. PickUpFromStructure tests it later
        // and, for a harvester outside the player's house, looks for spice instead.
        cargo->prevPosition = WorldPos{};
        cargo->prevPosition2 = WorldPos{};
    }
    return 0;
}

static uint16_t PickUpFromStructure(Unit *carrier, Structure *s)
{
    Unit *cargo = Structure_LinkedUnit(s);
    // Without a unit ready for collection the trip is pointless, so the carrier gives up both
    // pairing and target.
    if (s->state != 2 || cargo == nullptr || !cargo->o.flags.used) {
        ClearPartnerAndTarget(carrier);
        return 0;
    }
    carrier->o.flags.carrying = 1;
    // Must come before the new target is chosen below, as it zeroes the move target; if neither
    // branch applies, the carrier is left with none.
    ClearPartnerAndTarget(carrier);
    carrier->o.linkedIndex = static_cast<uint8_t>(cargo->o.index);
    // Linked units form a chain and the first is taken off. If the structure links 5 and 5 links
    // 9, the carrier gets 5, the structure keeps 9 and unit 5 ends with 0xFF.
    s->o.linkedIndex = cargo->o.linkedIndex;
    cargo->o.linkedIndex = 0xFF;
    // The structure goes idle only when the chain is empty; otherwise it stays ready for the next
    // carrier.
    if (s->o.linkedIndex == 0xFF) Structure_ChangeState(s, 0);

    if (cargo->prevPosition != WorldPos{}) {
        carrier->moveTarget = Index_Make(Tile_PackedFromPos(cargo->prevPosition), INDEX_TILE);
    } else if (cargo->o.type == UNIT_HARVESTER && Unit_CurrentHouse(cargo) != g_playerHouseId) {
        PackedTile spice = Map_FindNearestSpice(Tile_PackedFromPos(carrier->o.position), 20);
        // A search result of 0 means no spice was found, and it must not be encoded as a tile.
        carrier->moveTarget = spice == 0 ? 0 : Index_Make(spice, INDEX_TILE);
    }
    Redraw(carrier);
    return 1;
}

uint16_t ScriptUnit_PickUpCargo(ScriptState *state)
{
    (void)state;
    Unit *u = g_scriptUnit;
    // A carrier with cargo aboard refuses, since a second pickup would overwrite its only link.
    if (u == nullptr || Cargo(&u->o) != nullptr) return 0;
    switch (Index_Kind(u->moveTarget)) {
    case INDEX_UNIT: {
        Unit *cargo = Index_ToUnit(u->moveTarget);
        return cargo == nullptr || cargo == u ? 0 : PickUpFromMap(u, cargo);
    }
    case INDEX_STRUCTURE: {
        Structure *s = Index_ToStructure(u->moveTarget);
        return s == nullptr ? 0 : PickUpFromStructure(u, s);
    }
    default: return 0;
    }
}

static void DropCargoLink(Unit *carrier)
{
    carrier->load = 0;
    carrier->o.linkedIndex = 0xFF;
    carrier->o.flags.carrying = 0;
    Redraw(carrier);
}

// An occupied structure refuses. State 1 is accepted only for types flagged ready on entry, and
// the type is checked before it indexes the table.
static bool StructureAccepts(const Structure *s)
{
    if (s->o.linkedIndex != 0xFF) return false;
    if (s->state == 0) return true;
    return s->state == 1 && s->o.type < STRUCTURE_MAX &&
           (g_structureTypeInfo[s->o.type].o.typeFlags & STRUCTUREFLAG_READY_ON_ENTRY);
}

static uint16_t UnloadOnTile(Unit *carrier, Unit *cargo)
{
    WorldPos centre = Tile_SnapToCentre(carrier->o.position);
    if (!Map_IsPlayableTile(Tile_PackedFromPos(centre))) return 0;
    // If the cargo cannot be placed, its link is untouched and it stays aboard for another
    // attempt.
    if (!Unit_PutOnMapAt(cargo, centre)) return 0;
    if (Unit_CurrentHouse(cargo) == g_playerHouseId) Sound_PlayAtTile(24, PositionWord(carrier->o.position));
    uint8_t direction = static_cast<uint8_t>(carrier->orientation[0].currentDirection);
    // The cargo takes over the carrier's heading for body and turret alike.
    Unit_TurnTo(cargo, direction, true, 0);
    Unit_TurnTo(cargo, direction, true, 1);
    Unit_SetSpeedPercent(cargo, 0);
    // The next unit of the chain moves up to be the cargo. One call sets down one unit, and the
    // carrier keeps its target until the chain has run out.
    carrier->o.linkedIndex = cargo->o.linkedIndex;
    cargo->o.linkedIndex = 0xFF;
    if (Cargo(&carrier->o) == nullptr) {
        carrier->o.linkedIndex = 0xFF;
        carrier->o.flags.carrying = 0;
        ClearPartnerAndTarget(carrier);
    }
    return 1;
}

uint16_t ScriptUnit_UnloadCargo(ScriptState *state)
{
    (void)state;
    Unit *u = g_scriptUnit;
    if (u == nullptr) return 0;
    Unit *cargo = Cargo(&u->o);
    // A unit as move target is something to fetch, not a place to unload.
    if (cargo == nullptr || Index_Kind(u->moveTarget) == INDEX_UNIT) return 0;

    if (Index_Kind(u->moveTarget) != INDEX_STRUCTURE) return UnloadOnTile(u, cargo);
    Structure *s = Index_ToStructure(u->moveTarget);
    uint16_t result = 0;
    if (s != nullptr && s->o.type == STRUCTURE_STARPORT) {
        if (s->state == 1) {
            // The starport takes over the whole chain by its first link, so every unit aboard is
            // delivered at once.
            s->o.linkedIndex = u->o.linkedIndex;
            DropCargoLink(u);
            Sound_PlayAtTile(24, PositionWord(u->o.position));
            Structure_ChangeState(s, 2);
            result = 1;
        }
    } else if (s != nullptr && StructureAccepts(s)) {
        Sound_PlayAtTile(24, PositionWord(u->o.position));
        Unit_MoveIntoStructure(cargo, s);
        Object_ClearPartner(&u->o);
        DropCargoLink(u);
        u->moveTarget = 0;
        return 1;
    }
    // Also reached when the structure is gone or refuses: pairing and target are dropped, but the
    // cargo stays linked to the carrier.
    ClearPartnerAndTarget(u);
    return result;
}

// For a tile, 0 means the cargo could stand there and 1 that it could not. An argument that is
// neither tile nor structure gives 1.
uint16_t ScriptUnit_CheckDropPoint(ScriptState *state)
{
    Unit *u = g_scriptUnit;
    if (u == nullptr) return 1;
    EncodedIndex v = Script_ArgAt(state, 1);
    Unit *cargo = Cargo(&u->o);
    switch (Index_Kind(v)) {
    case INDEX_TILE: {
        PackedTile tile = Index_TileToPacked(v);
        if (!Map_IsPlayableTile(tile) || cargo == nullptr) return 1;
        // The test works on the cargo's own position, so the tile is written there first. A
        // blocked tile puts the off-map position back; a usable one leaves the tile's position in
        // place.
        cargo->o.position = Index_Position(v);
        if (!Unit_IsPositionBlocked(cargo)) return 0;
        cargo->o.position = UNIT_OFF_MAP;
        return 1;
    }
    case INDEX_STRUCTURE: {
        Structure *s = Index_ToStructure(v);
        if (s == nullptr) return 1;
        // A structure of the carrier's own house is accepted without a look at the cargo, even
        // when there is none.
        if (s->o.houseId == Unit_CurrentHouse(u)) return 0;
        if (cargo == nullptr) return 1;
        return Unit_CanEnterStructure(cargo, s) != 0 ? 1 : 0;
    }
    default: return 1;
    }
}

uint16_t ScriptUnit_RequestTransport(ScriptState *state)
{
    Unit *u = g_scriptUnit;
    if (u == nullptr) return 0;
    // An existing pairing is returned as it is, so repeated calls do not send for a second
    // transport.
    if (Partner(&u->o) != 0) return Partner(&u->o);
    if (!(g_unitTypeInfo[u->o.type].o.typeFlags & 0x80) || u->deviation != 0) return 0;
    Unit *c = Unit_DispatchIdleOfType(Script_ArgAt(state, 1), Unit_CurrentHouse(u), OwnIndex(u), 0);
    if (c == nullptr) return 0;
    // The pairing is made from both sides and the transport is sent here; ScriptUnit_VerifyPartner
    // later relies on the two sides agreeing.
    Object_LinkPartners(OwnIndex(u), OwnIndex(c));
    c->moveTarget = OwnIndex(u);
    return OwnIndex(c);
}

uint16_t ScriptUnit_CancelTransport(ScriptState *state)
{
    (void)state;
    Unit *u = g_scriptUnit;
    if (u == nullptr || Index_Kind(Partner(&u->o)) != INDEX_UNIT) return 0;
    Unit *c = Index_ToUnit(Partner(&u->o));
    if (c == nullptr || c->o.type != UNIT_CARRYALL) return 0;
    // The transport was looked up beforehand because the pairing that names it is gone after this.
    // Clearing its target stops it from still coming.
    Object_ClearPartner(&u->o);
    c->moveTarget = 0;
    return 0;
}

// Returns 1 while harvesting can go on. A result of 0 means a load of 100, no spice below, the
// wrong unit, or the occasional call that thins the spice.
uint16_t ScriptUnit_HarvestSpice(ScriptState *state)
{
    (void)state;
    Unit *u = g_scriptUnit;
    if (u == nullptr || u->o.type != UNIT_HARVESTER || u->load > 99) return 0;
    PackedTile tile = Tile_PackedFromPos(u->o.position);
    uint8_t terrain = Map_TerrainTypeAt(tile);
    if (terrain != TERRAIN_SPICE && terrain != TERRAIN_THICK_SPICE) return 0;

    u->o.flags.carrying = 1;
    // Adds 0 or 1 at random, so filling up takes about two calls per point of load.
    u->load = static_cast<uint8_t>(u->load + (Random_ShiftByte() & 1));
    Redraw(u);
    if (u->load > 100) u->load = 100;
    // One call in 32 on average lowers the spice; returning 0 then lets the script look at the
    // tile again.
    if ((Random_ShiftByte() & 31) != 0) return 1;
    Map_AdjustSpiceAt(tile, -1);
    return 0;
}

uint16_t ScriptUnit_GetLoad(ScriptState *state)
{
    (void)state;
    Unit *u = g_scriptUnit;
    if (u == nullptr) return 0;
    Unit *cargo = Cargo(&u->o);
    // A carrier answers with the load of its first cargo, any other unit with its own.
    return cargo != nullptr ? cargo->load : u->load;
}

uint16_t ScriptUnit_IsCarrying(ScriptState *state)
{
    (void)state;
    return g_scriptUnit != nullptr && g_scriptUnit->o.flags.carrying ? 1 : 0;
}

uint16_t ScriptUnit_DeployAsYard(ScriptState *state)
{
    (void)state;
    Unit *u = g_scriptUnit;
    if (u == nullptr) return 0;
    // The unit is lifted from the map first so that it does not stand in the way of its own yard;
    // if every position fails it is placed again below.
    Unit_UpdateMapPresence(PRESENCE_REMOVE, u);
    PackedTile tile = Tile_PackedFromPos(u->o.position);
    // The map is 64 tiles wide, so the low six bits are the column: tile 130 is column 2, row 2.
    int x = tile & 63;
    int y = tile >> 6;
    // West, north and north-west only where they stay on the map: a packed
    // tile minus one at the west edge would be the end of the row above.
    const struct { int dx, dy; } offsets[] = {{0, 0}, {-1, 0}, {0, -1}, {-1, -1}};
    for (const auto &off : offsets) {
        if (x + off.dx < 0 || y + off.dy < 0) continue;
        PackedTile at = static_cast<PackedTile>((y + off.dy) * 64 + x + off.dx);
        if (Structure_New(0xFFFF, STRUCTURE_CONSTRUCTION_YARD, Unit_CurrentHouse(u), at) == nullptr) continue;
        // Deleted only once the yard exists, and the unit must not be touched afterwards.
        Unit_Delete(u);
        return 1;
    }
    if (Unit_CurrentHouse(u) == g_playerHouseId) Status_PostMessage("%s", 0, String_Get(20));
    Unit_UpdateMapPresence(PRESENCE_PLACE, u);
    return 0;
}

// Pairing at once makes IsFree fail for this structure, so the next search passes over it.
static uint16_t Claim(Unit *u, Structure *s)
{
    Object_LinkPartners(OwnIndex(u), OwnIndex(s));
    u->moveTarget = Partner(&u->o);
    return u->moveTarget;
}

uint16_t ScriptUnit_ClaimFreeStructure(ScriptState *state)
{
    Unit *u = g_scriptUnit;
    if (u == nullptr) return 0;
    Unit *cargo = Cargo(&u->o);
    // The cargo's own home comes first if it is free, whatever structure type the script asked
    // for.
    if (cargo != nullptr && Index_Kind(cargo->home) == INDEX_STRUCTURE) {
        Structure *home = Index_ToStructure(cargo->home);
        if (home != nullptr && IsFree(home)) return Claim(u, home);
    }
    Structure *s = FirstStructure(Unit_CurrentHouse(u), Script_ArgAt(state, 1), IsFree);
    return s == nullptr ? 0 : Claim(u, s);
}

// Only reports a structure and reserves nothing, so another unit may claim it before the script
// acts.
uint16_t ScriptUnit_FindVacantStructure(ScriptState *state)
{
    Unit *u = g_scriptUnit;
    if (u == nullptr) return 0;
    Structure *s = FirstStructure(Unit_CurrentHouse(u), Script_ArgAt(state, 1), IsVacant);
    return s == nullptr ? 0 : OwnIndex(s);
}

uint16_t ScriptUnit_GoToFreeStructure(ScriptState *state)
{
    Unit *u = g_scriptUnit;
    if (u == nullptr) return 0;
    Structure *s = NearestStructure(Unit_CurrentHouse(u), Script_ArgAt(state, 1), u->o.position, IsVacant);
    if (s == nullptr) return 0;
    Unit_ChangeAction(u, ACTION_MOVE);
    Unit_SetMoveTarget(u, OwnIndex(s));
    return 1;
}

// A pairing holds only if the other side names this unit back and both have the same owner.
// Otherwise this side is cleared, and a unit on the other side also loses its move target.
uint16_t ScriptUnit_VerifyPartner(ScriptState *state)
{
    (void)state;
    Unit *u = g_scriptUnit;
    if (u == nullptr) return 0;
    EncodedIndex p = Partner(&u->o);
    if (Index_Kind(p) == INDEX_UNIT) {
        Unit *v = Index_ToUnit(p);
        if (v != nullptr && Partner(&v->o) == OwnIndex(u) && v->o.houseId == u->o.houseId) return 1;
        if (v != nullptr) v->moveTarget = 0;
    } else if (Index_Kind(p) == INDEX_STRUCTURE) {
        Structure *s = Index_ToStructure(p);
        if (s != nullptr && Partner(&s->o) == OwnIndex(u) && s->o.houseId == u->o.houseId) return 1;
    }
    Object_ClearPartner(&u->o);
    return 0;
}

uint16_t ScriptUnit_ReportMessage(ScriptState *state)
{
    (void)state;
    Unit *u = g_scriptUnit;
    if (u == nullptr) return 0;
    uint8_t houseId = Unit_CurrentHouse(u);
    const char *house = houseId < HOUSE_MAX ? g_houseTypeInfo[houseId].name : "";
    const char *type = String_Get(g_unitTypeInfo[u->o.type].o.nameStringId);
    // The format comes from the string file: the checked formatter gives an
    // extra conversion nothing to read.
    char text[128];
    // Language 1 puts the unit type before the house name, so the arguments are swapped to suit
    // its format.
    if (g_settings.language == 1) {
        String_Format(text, sizeof text, String_Get(19), {type, house});
    } else {
        String_Format(text, sizeof text, String_Get(19), {house, type});
    }
    // The finished text goes in as an argument, so a percent sign in it is not read as a format
    // again.
    Status_PostMessage("%s", 0, text);
    return 0;
}

uint16_t ScriptUnit_UncoverAround(ScriptState *state)
{
    (void)state;
    if (g_scriptUnit != nullptr) Unit_UncoverAround(g_scriptUnit);
    return 0;
}
