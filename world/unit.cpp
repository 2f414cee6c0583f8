/*
 * Keeps the fixed array of unit records with a dense list of the live ones, and carries a unit
 * from creation through placement, removal and deletion. Creation claims a record, fills it in and
 * gives it up again if its position is blocked; deletion cuts references and map presence before
 * the record goes back to the pool. The live list, its count and the unit counts of the houses
 * must agree, so records are claimed and released through the pool functions. While
 * g_loadInProgress is nonzero, the house cap is lifted and walks also return units that are off
 * the map. The remaining functions tie units to homes and teams and look them up by tile, type or
 * name.
 */
#include "world/unit.h"

#include "frame/game.h"
#include "world/house.h"
#include "world/map.h"
#include "world/random.h"
#include "world/structure.h"
#include "world/tables.h"
#include "world/team.h"

#include <cassert>
#include <strings.h>

// A unit keeps its address and index for as long as it lives; g_unitList holds pointers into this
// array, so removals move pointers and not records.
static Unit s_units[UNIT_POOL_SIZE];
Unit *g_unitList[UNIT_POOL_SIZE];
uint16_t g_unitCount;

// Returns the record whether or not it is in use, so a caller with an unchecked index must test
// o.flags.used itself.
Unit *Unit_PoolGet(uint16_t index)
{
    assert(index < UNIT_POOL_SIZE);
    return &s_units[index];
}

// The side a unit fights for now, as opposed to o.houseId, which stays the owner and is what the
// unit counts use. Without g_enhancedRules a deviated unit counts as HOUSE_VINTA, whatever
// deviatedHouse holds.
uint8_t Unit_CurrentHouse(const Unit *unit)
{
    if (unit == nullptr) return HOUSE_INVALID;
    if (unit->deviation == 0) return unit->o.houseId;
    uint8_t deviating = g_enhancedRules ? unit->deviatedHouse : static_cast<uint8_t>(HOUSE_VINTA);
    // A deviating house from a damaged saved game must not reach the house pool.
    return deviating < HOUSE_MAX ? deviating : unit->o.houseId;
}

// Start with position 0xFFFF: the increment wraps it to 0, the first entry. House 0xFF and type
// 0xFFFF match anything. The house is compared with the current one, so a deviated unit is found
// under the house that turned it.
Unit *Unit_PoolFindNext(PoolFilter *filter)
{
    // A finished walk leaves position at g_unitCount. Calling again returns null here without
    // counting further, which would in the end wrap round and start over.
    if (filter->position != 0xFFFF && filter->position >= g_unitCount) return nullptr;
    for (filter->position++; filter->position < g_unitCount; filter->position++) {
        Unit *u = g_unitList[filter->position];
        if (u->o.flags.isNotOnMap && g_loadInProgress == 0) continue;
        if (filter->houseId != 0xFF && filter->houseId != Unit_CurrentHouse(u)) continue;
        if (filter->type != 0xFFFF && filter->type != u->o.type) continue;
        return u;
    }
    return nullptr;
}

// Index 0 and 0xFFFF both ask for the first free slot in the type's range, so slot 0 cannot be
// asked for by number. A null result leaves the pool and the house count untouched.
Unit *Unit_PoolAllocate(uint16_t index, uint8_t type, uint8_t houseId)
{
    // Out-of-range types, houses and indices (from scenario or saved-game
    // data) fail like a full pool instead of reaching past the tables.
    if (type >= UNIT_MAX || houseId >= HOUSE_MAX) return nullptr;
    const UnitTypeInfo &info = g_unitTypeInfo[type];
    House *house = House_PoolGet(houseId);

    // Winged and slithering units pass a full cap but are still counted below, so they use up room
    // for the units that do obey it.
    bool ignoresCap = info.movementType == MOVEMENT_WINGED || info.movementType == MOVEMENT_SLITHER || g_loadInProgress != 0;
    if (!ignoresCap && house->unitCount >= house->unitCountMax) return nullptr;

    Unit *u = nullptr;
    if (index != 0 && index != 0xFFFF) {
        // A requested slot that is taken or out of bounds fails; there is no fallback to another
        // one, so a caller that names an index gets that index or nothing.
        if (index < UNIT_POOL_SIZE && !s_units[index].o.flags.used) u = &s_units[index];
    } else {
        for (uint16_t i = info.slotFirst; i <= info.slotLast && i < UNIT_POOL_SIZE; i++) {
            if (!s_units[i].o.flags.used) {
                u = &s_units[i];
                break;
            }
        }
    }
    if (u == nullptr || g_unitCount >= UNIT_POOL_SIZE) return nullptr;

    house->unitCount++;
    uint16_t own = static_cast<uint16_t>(u - s_units);
    *u = Unit{};
    // The reset has wiped what the slot's last unit left behind, its index and flags included, so
    // the identity is written afresh after it.
    u->o.index = own;
    u->o.type = type;
    u->o.linkedIndex = 0xFF;
    u->o.flags.used = 1;
    u->o.flags.allocated = 1;
    u->o.flags.isUnit = 1;
    u->o.houseId = houseId;
    u->route[0] = 0xFF;
    if (type == UNIT_SANDWORM) u->load = 3;
    g_unitList[g_unitCount++] = u;
    return u;
}

// Counts never wrap below zero: a record whose owner changed behind the
// pool's back would otherwise leave its house at 65535 units, unable to build.
static void UncountUnit(uint8_t houseId)
{
    if (houseId >= HOUSE_MAX) return;
    House *h = House_PoolGet(houseId);
    if (h->unitCount > 0) h->unitCount--;
}

// Releases the record only: references and map presence are left alone, which is why Unit_Delete
// clears those first. The owner's house number outlives the flag reset and is used for the count.
void Unit_PoolFree(Unit *unit)
{
    if (unit == nullptr) return;
    unit->o.flags = ObjectFlags{};
    Script_InitEngine(&unit->o.script, g_unitScript);
    Object_ListRemove(g_unitList, &g_unitCount, unit);
    UncountUnit(unit->o.houseId);
}

// Leaves the unit counts of the houses as they are; Unit_PoolRelist is what rebuilds them.
void Unit_PoolClear()
{
    for (Unit &u : s_units) u = Unit{};
    for (Unit *&entry : g_unitList) entry = nullptr;
    g_unitCount = 0;
}

// Rebuilds the list and the house counts from the used flags alone. The list comes out in slot
// order, which can differ from the allocation order it had before.
void Unit_PoolRelist()
{
    PoolFilter houses = {0xFF, 0xFFFF, 0xFFFF};
    for (House *h = House_PoolFindNext(&houses); h != nullptr; h = House_PoolFindNext(&houses)) h->unitCount = 0;

    g_unitCount = 0;
    for (Unit &u : s_units) {
        if (!u.o.flags.used) continue;
        g_unitList[g_unitCount++] = &u;
        if (u.o.houseId < HOUSE_MAX) House_PoolGet(u.o.houseId)->unitCount++;
    }
    for (uint16_t i = g_unitCount; i < UNIT_POOL_SIZE; i++) g_unitList[i] = nullptr;
}

static bool IsOffMap(WorldPos pos)
{
    return pos == UNIT_OFF_MAP;
}

// The default order of a unit entering play: the player's fourth panel action
// or the computer's own.
static uint8_t DefaultAction(const Unit *unit, bool playerAction)
{
    const UnitTypeInfo &info = g_unitTypeInfo[unit->o.type];
    return static_cast<uint8_t>(playerAction ? info.o.actions[3] : info.aiAction);
}

// Null means a bad type or house, no slot, or a blocked position; in the last case the slot has
// already been given back. UNIT_OFF_MAP as position makes a unit that waits for Unit_PutOnMapAt.
Unit *Unit_New(uint16_t index, uint8_t type, uint8_t houseId, WorldPos pos, uint8_t orientation)
{
    if (houseId >= HOUSE_MAX || type >= UNIT_MAX) return nullptr;
    Unit *u = Unit_PoolAllocate(index, type, houseId);
    if (u == nullptr) return nullptr;
    const UnitTypeInfo &info = g_unitTypeInfo[type];

    // Target and current direction start equal with no turn speed, so no turn is under way.
    // Directions are bytes kept as signed values: 192 is stored as -64.
    for (Orientation &o : u->orientation) {
        o.turnSpeed = 0;
        o.targetDirection = static_cast<int8_t>(orientation);
        o.currentDirection = static_cast<int8_t>(orientation);
    }
    u->o.houseId = houseId;
    Unit_SetSpeedPercent(u, 0);
    u->o.position = pos;
    u->o.hitpoints = info.o.hitpoints;
    u->stepGoal = WorldPos{0, 0};
    u->route[0] = 0xFF;
    u->home = 0;
    // An off-map position has no tile to serve as home, so home stays 0 and Unit_PutOnMapAt picks
    // one later.
    if (!IsOffMap(pos)) {
        Unit_ChooseHome(u);
        u->prevPosition = pos;
        u->prevPosition2 = pos;
    }
    u->o.linkedIndex = 0xFF;
    u->o.script.delay = 0;
    u->animTimer = 0;
    u->drawOffset = 0;
    u->animFrame = 0;
    u->fireDelay = 0;
    u->moveTarget = 0;
    u->blinkCounter = 0;
    u->action = ACTION_GUARD;
    u->nextAction = 0xFF;
    u->stepDistance = 0x7FFF;
    Script_InitEngine(&u->o.script, g_unitScript);
    u->o.flags.allocated = 1;

    // Drawn before the blocking test: a refused unit still moves the
    // generator on, which recordings rely on.
    if (info.movementType == MOVEMENT_TRACKED && Random_ShiftByte() < g_houseTypeInfo[houseId].unitFlagChance) {
        // Only tracked units draw a random byte, as the movement test comes first. A chance of 64
        // is met by the values 0 to 63.
        u->o.flags.degrades = 1;
    }
    if (info.movementType == MOVEMENT_WINGED) Unit_SetSpeedPercent(u, 255);
    // An off-map unit keeps Guard and a script that has not started: it gets
    // its order when it is put onto the map.
    if (IsOffMap(pos)) {
        u->o.flags.isNotOnMap = 1;
        return u;
    }
    // The test reads the position stored above. A refused unit has not been placed on the map yet,
    // so Unit_PoolFree is enough here.
    if (info.movementType != MOVEMENT_WINGED && Unit_IsPositionBlocked(u)) {
        Unit_PoolFree(u);
        return nullptr;
    }
    if (u->o.flags.used && !u->o.flags.isNotOnMap) Unit_UpdateMapPresence(PRESENCE_PLACE, u);
    Unit_ChangeAction(u, DefaultAction(u, houseId == g_playerHouseId));
    return u;
}

// The off-map flag is cleared for the blocking test and set again on refusal. A refused unit keeps
// its attack and move targets, but its position, home and script variable 4 may have changed.
bool Unit_PutOnMapAt(Unit *unit, WorldPos pos)
{
    if (unit == nullptr) return false;
    unit->o.flags.isNotOnMap = 0;
    unit->o.position = Tile_SnapToCentre(pos);
    if (unit->home == 0) Unit_ChooseHome(unit);
    unit->o.script.variables[4] = 0;
    if (Unit_IsPositionBlocked(unit)) {
        unit->o.flags.isNotOnMap = 1;
        return false;
    }
    unit->stepGoal = WorldPos{0, 0};
    unit->attackTarget = 0;
    unit->moveTarget = 0;

    PackedTile tile = Tile_PackedFromPos(unit->o.position);
    // On the 64 by 64 map a packed tile fits in 12 bits. Higher bits mean outside, and testing
    // them first keeps the lookup inside g_mapTiles.
    if (!(tile & 0xF000) && g_mapTiles[tile].isUnveiled && unit->o.houseId < HOUSE_MAX) {
        // The owner's bit is dropped first, so Unit_MarkSeenByHouse starts from a unit its own
        // house has not seen. For house 2 this clears the bit of value 4.
        unit->o.seenByHouses = static_cast<uint8_t>(unit->o.seenByHouses & ~(1 << unit->o.houseId));
        Unit_MarkSeenByHouse(unit, unit->o.houseId);
    }
    uint8_t type = unit->o.type;
    // The player's saboteurs and harvesters take the computer's default action here, unlike in
    // Unit_New, where ownership alone decides.
    bool playerAction = unit->o.houseId == g_playerHouseId && type != UNIT_SABOTEUR && type != UNIT_HARVESTER;
    Unit_ChangeAction(unit, DefaultAction(unit, playerAction));
    unit->animFrame = 0;
    if (unit->o.flags.used && !unit->o.flags.isNotOnMap) Unit_UpdateMapPresence(PRESENCE_PLACE, unit);
    return true;
}

// A removal with bulletBig set clears every tile of the unit, the one it is
// stepping into included.
static void RemoveFromMapForGood(Unit *unit)
{
    unit->o.flags.bulletBig = 1;
    if (unit->o.flags.used && !unit->o.flags.isNotOnMap) Unit_UpdateMapPresence(PRESENCE_REMOVE, unit);
}

// The unit keeps its slot and its place in the house count. Map presence has to go before
// isNotOnMap is set, because the removal skips units already marked as off the map.
void Unit_TakeOffMap(Unit *unit)
{
    if (unit == nullptr) return;
    RemoveFromMapForGood(unit);
    unit->o.flags.bulletBig = 0;
    Script_InitEngine(&unit->o.script, g_unitScript);
    Unit_ClearReferences(unit);
    unit->o.flags.isNotOnMap = 1;
    if (unit->o.seenByHouses != 0) Unit_ForgetSeen(unit);
}

void Unit_Delete(Unit *unit)
{
    if (unit == nullptr) return;
    // Set again so that Index_Make can still name a dying unit while the
    // references to it are cleared.
    unit->o.flags.allocated = 1;
    Unit_ClearReferences(unit);
    if (unit == g_selectedUnit) Unit_SetSelected(nullptr);
    // Must come before Unit_PoolFree: the removal acts only on a unit still flagged as used, and
    // freeing clears the flags.
    RemoveFromMapForGood(unit);
    if (unit->o.seenByHouses != 0) Unit_ForgetSeen(unit);
    Script_InitEngine(&unit->o.script, g_unitScript);
    Unit_PoolFree(unit);
}

// Makes units, turrets and teams forget this unit as target or partner, and takes it out of its
// own team. It is also used when a unit changes sides, so it must not assume the unit is dying.
void Unit_ClearReferences(Unit *unit)
{
    if (unit == nullptr) return;
    EncodedIndex v = Index_Make(unit->o.index, INDEX_UNIT);
    Object_ClearPartner(&unit->o);

    PoolFilter units = {0xFF, 0xFFFF, 0xFFFF};
    for (Unit *u = Unit_PoolFindNext(&units); u != nullptr; u = Unit_PoolFindNext(&units)) {
        if (u->moveTarget == v) u->moveTarget = 0;
        if (u->attackTarget == v) u->attackTarget = 0;
        if (u->o.script.variables[4] == v) Object_ClearPartner(&u->o);
    }
    PoolFilter structures = {0xFF, 0xFFFF, 0xFFFF};
    for (Structure *s = Structure_PoolFindNext(&structures); s != nullptr; s = Structure_PoolFindNext(&structures)) {
        // Script variable 2 is treated as a target for the two turret types alone; in other
        // structures a matching number is left in place.
        bool turret = s->o.type == STRUCTURE_TURRET || s->o.type == STRUCTURE_ROCKET_TURRET;
        if (turret && s->o.script.variables[2] == v) s->o.script.variables[2] = 0;
    }
    Unit_LeaveTeam(unit);
    PoolFilter teams = {0xFF, 0xFFFF, 0xFFFF};
    for (Team *t = Team_PoolFindNext(&teams); t != nullptr; t = Team_PoolFindNext(&teams)) {
        if (t->target == v) t->target = 0;
    }
}

// Made with the house's unit cap lifted, as the scenario loader's units are.
static Unit *NewWithoutCap(uint8_t type, uint8_t houseId, WorldPos pos, uint8_t orientation)
{
    // A counter and not a flag, so that a call made during a load does not end the load's own
    // exemption. The decrement must be reached on each path.
    g_loadInProgress++;
    Unit *u = Unit_New(0xFFFF, type, houseId, pos, orientation);
    g_loadInProgress--;
    return u;
}

// Returns the delivered unit, not the carrier. A winged type flies in by itself; other types are
// made off the map and linked to a new carryall, which receives the destination in their place.
Unit *Unit_DeliverToHouse(uint8_t houseId, uint8_t type, EncodedIndex destination)
{
    if (houseId >= HOUSE_MAX || type >= UNIT_MAX) return nullptr;
    uint16_t location = Random_ShiftByte() & 3;
    PackedTile tile = Map_PickLocationTile(location, houseId);
    Unit *carrier = nullptr;
    Unit *cargo = nullptr;
    // No free edge tile: nothing arrives, as when the carrier cannot be made.
    if (tile != 0) {
        WorldPos pos = Tile_PackedToCentre(tile);
        // 0x2000 is 32 tiles of 256 units, the middle of the map, so arrivals face inward from the
        // edge.
        uint8_t orientation = Tile_Bearing(pos, WorldPos{0x2000, 0x2000});
        if (g_unitTypeInfo[type].movementType == MOVEMENT_WINGED) {
            Unit *u = NewWithoutCap(type, houseId, pos, orientation);
            if (u != nullptr) {
                u->o.flags.byScenario = 1;
                if (destination != 0) Unit_SetMoveTarget(u, destination);
                return u;
            }
        } else {
            carrier = NewWithoutCap(UNIT_CARRYALL, houseId, pos, orientation);
            if (carrier != nullptr) {
                carrier->o.flags.byScenario = 1;
                cargo = NewWithoutCap(type, houseId, UNIT_OFF_MAP, 0);
                if (cargo == nullptr) {
                    // The carrier already stands on the map, so it needs the full deletion and not
                    // just Unit_PoolFree.
                    Unit_Delete(carrier);
                } else {
                    carrier->o.flags.carrying = 1;
                    // A byte is enough, as indices stay below 102, and 0xFF remains free to mean
                    // no link.
                    carrier->o.linkedIndex = static_cast<uint8_t>(cargo->o.index);
                    if (type == UNIT_HARVESTER) cargo->load = 1;
                    if (destination != 0) Unit_SetMoveTarget(carrier, destination);
                    return cargo;
                }
            }
        }
    }
    House *house = House_PoolGet(houseId);
    // Reached when there was no tile, carrier or cargo. A harvester is noted as owed to the house,
    // but a count already above zero is not raised.
    if (type == UNIT_HARVESTER && house->harvesterPending == 0) house->harvesterPending = 1;
    return nullptr;
}

// The nearest refinery of the house by distance to its top-left corner,
// among those in the state wanted (-1 any); the first found wins ties.
static Structure *NearestRefinery(const Unit *unit, int16_t state)
{
    PoolFilter filter = {Unit_CurrentHouse(unit), STRUCTURE_REFINERY, 0xFFFF};
    Structure *best = nullptr;
    uint16_t bestDistance = 0xFFFF;
    for (Structure *s = Structure_PoolFindNext(&filter); s != nullptr; s = Structure_PoolFindNext(&filter)) {
        if (state >= 0 && s->state != state) continue;
        uint16_t d = Tile_Distance(unit->o.position, s->o.position);
        if (best == nullptr || d < bestDistance) {
            best = s;
            bestDistance = d;
        }
    }
    return best;
}

// The result tells whether the unit had a home before the call, not whether one was found. A
// harvester whose house has no refinery keeps its old home, which may be 0.
bool Unit_ChooseHome(Unit *unit)
{
    if (unit == nullptr) return false;
    bool had = unit->home != 0;
    if (unit->o.type != UNIT_HARVESTER) {
        unit->home = Index_Make(Tile_PackedFromPos(unit->o.position), INDEX_TILE);
        return had;
    }
    // State comes before distance: a refinery in state 1 twenty tiles away is taken over a nearer
    // one in another state.
    Structure *s = NearestRefinery(unit, 1);
    if (s == nullptr) s = NearestRefinery(unit, -1);
    if (s != nullptr) unit->home = Index_Make(s->o.index, INDEX_STRUCTURE);
    return had;
}

// Returns the places left in the team. The unit should have left its former team first, since that
// team's count is not lowered here.
int Unit_JoinTeam(Unit *unit, Team *team)
{
    if (unit == nullptr || team == nullptr) return 0;
    unit->teamIndex = static_cast<uint8_t>(team->index + 1);
    team->memberCount++;
    return team->maxMembers - team->memberCount;
}

// With five places and three members, leaving gives two members and returns 3. A result of 0 can
// also mean that the unit had no team.
int Unit_LeaveTeam(Unit *unit)
{
    Team *team = Unit_TeamOf(unit);
    if (team == nullptr) return 0;
    if (team->memberCount > 0) team->memberCount--;
    unit->teamIndex = 0;
    return team->maxMembers - team->memberCount;
}

Team *Unit_TeamOf(const Unit *unit)
{
    // The team number comes from saved games as it stands.
    if (unit == nullptr || unit->teamIndex == 0 || unit->teamIndex > TEAM_POOL_SIZE) return nullptr;
    Team *team = Team_PoolGet(static_cast<uint16_t>(unit->teamIndex - 1));
    return team->flags.used ? team : nullptr;
}

// The tile stores the unit index plus one, so that 0 can mean none: a stored 5 is unit 4.
Unit *Unit_AtPackedTile(PackedTile tile)
{
    if (tile & 0xF000) return nullptr;
    const MapTile &cell = g_mapTiles[tile];
    // The index byte comes from saved games as it stands.
    if (!cell.hasUnit || cell.index == 0 || cell.index > UNIT_POOL_SIZE) return nullptr;
    return Unit_PoolGet(static_cast<uint16_t>(cell.index - 1));
}

// Here 0xFF stands for any house or any type. Units off the map count only during a load, the same
// rule as in Unit_PoolFindNext.
bool Unit_AnyOfType(uint8_t houseId, uint8_t type)
{
    for (uint16_t i = 0; i < g_unitCount; i++) {
        const Unit *u = g_unitList[i];
        if (houseId != 0xFF && Unit_CurrentHouse(u) != houseId) continue;
        if (type != 0xFF && u->o.type != type) continue;
        if (g_loadInProgress == 0 && u->o.flags.isNotOnMap) continue;
        return true;
    }
    return false;
}

// The caller passes a function that yields the name for an index, so one search serves three
// tables of different types. Null names are skipped, and the first match wins.
template <typename Name>
static int8_t IndexOfName(const char *name, int count, Name nameAt)
{
    if (name == nullptr) return -1;
    for (int i = 0; i < count; i++) {
        const char *candidate = nameAt(i);
        if (candidate != nullptr && strcasecmp(candidate, name) == 0) return static_cast<int8_t>(i);
    }
    return -1;
}

int8_t Unit_TypeFromName(const char *name)
{
    return IndexOfName(name, UNIT_MAX, [](int i) { return g_unitTypeInfo[i].o.name; });
}

int8_t Unit_ActionFromName(const char *name)
{
    return IndexOfName(name, ACTION_MAX, [](int i) { return g_actionTypeInfo[i].name; });
}

int8_t Unit_MovementFromName(const char *name)
{
    return IndexOfName(name, MOVEMENT_MAX, [](int i) { return g_movementNames[i]; });
}
