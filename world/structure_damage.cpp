// How a structure takes damage, dies and leaves the map, how every reference
// to it is dropped, the attack warning, and the palace's special weapons.
#include "world/structure_internal.h"

#include "audio/sound.h"
#include "frame/game.h"
#include "gui/gui.h"
#include "world/house.h"
#include "world/map.h"
#include "world/random.h"
#include "world/scenario.h"
#include "world/team.h"
#include "world/tileanimation.h"
#include "world/unit.h"

// Variable 0 is set to 1 when destruction begins, so later hits on a dying building cannot destroy
// and score it a second time.
bool Structure_TakeDamage(Structure *s, uint16_t damage, uint16_t smoke)
{
    if (s == nullptr || damage == 0 || s->o.script.variables[0] == 1) return false;
    return Structure_TakeDamageUnchecked(s, damage, smoke);
}

bool Structure_TakeDamageUnchecked(Structure *s, uint16_t damage, uint16_t smoke)
{
    const StructureTypeInfo *info = Structure_Info(s);
    if (info == nullptr) return false;
    // Stops at 0, since 50 hitpoints less 80 would wrap round to 65506 in an unsigned field.
    s->o.hitpoints = s->o.hitpoints > damage ? static_cast<uint16_t>(s->o.hitpoints - damage) : 0;
    if (s->o.hitpoints != 0) {
        if (smoke) Map_ApplyBlast(2, Tile_AddOffset(s->o.position, g_footprintCentre[info->layout]), 0, 0);
        return false;
    }

    // One point per 100 of cost and at least one: a cost of 400 gives 4, a cost of 50 gives 1.
    int16_t score = static_cast<int16_t>(info->o.cost / 100 > 1 ? info->o.cost / 100 : 1);
    if (House_AreFriends(s->o.houseId, static_cast<uint8_t>(g_playerHouseId))) {
        g_scenario.scoreCounters[2]++;
        score = static_cast<int16_t>(-score);
    } else {
        g_scenario.scoreCounters[3]++;
    }
    // The field is unsigned but holds a signed score: 2 with a loss of 4 becomes -2, stored as
    // 65534.
    g_scenario.score = static_cast<uint16_t>(static_cast<int16_t>(g_scenario.score) + score);

    // Taken beforehand because in a debug scenario the next call already frees the record.
    uint8_t houseId = s->o.houseId;
    Structure_BeginDestruction(s);
    if (houseId != g_playerHouseId) Sound_PlayFeedback(21);
    else if (houseId <= HOUSE_VINTA) Sound_PlayFeedback(static_cast<int16_t>(22 + houseId));
    Structure_ClearReferences(s);
    return true;
}

// Starts the death of a building: its script is restarted, linked units or the linked structure go
// with it, and the owner's credits are settled. Outside debug scenarios the record and its map
// cells stay until Structure_RemoveFromMap.
void Structure_BeginDestruction(Structure *s)
{
    const StructureTypeInfo *info = Structure_Info(s);
    if (info == nullptr) return;
    if (g_debugScenario) {
        Structure_RemoveFromMap(s);
        return;
    }
    s->o.flags.allocated = 0;
    s->o.flags.repairing = 0;
    Structure_RestartScript(s);
    // Set after the restart so the mark that blocks further damage stands when the script runs.
    s->o.script.variables[0] = 1;
    s->o.script.delay = 0;
    Sound_PlayAtTile(44, Structure_SoundPosition(s->o.position));

    if (s->o.type == STRUCTURE_CONSTRUCTION_YARD) {
        // A yard's link is a structure index, and that structure goes through the same steps,
        // credits included. The value 0xFF for no link fails this test.
        if (s->o.linkedIndex < STRUCTURE_INDEX_WALL) Structure_BeginDestruction(Structure_PoolGet(s->o.linkedIndex));
    } else {
        // A chain from a damaged saved game may loop: no chain is longer
        // than the pool.
        uint8_t next = s->o.linkedIndex;
        for (uint16_t steps = 0; next < UNIT_POOL_SIZE && steps < UNIT_POOL_SIZE; steps++) {
            Unit *u = Unit_PoolGet(next);
            // The next link is read before the unit that holds it is deleted.
            next = u->o.linkedIndex;
            Unit_Delete(u);
        }
    }
    s->o.linkedIndex = 0xFF;

    if (s->o.houseId >= HOUSE_MAX) return;
    House *h = House_PoolGet(s->o.houseId);
    if (h->storage != 0) {
        // The house loses the share of credits that this building's storage represents. With 1000
        // credits, 2000 storage and 1000 of it here, 1000 * 256 / 2000 = 128, and 128 * 1000 >> 8
        // = 500.
        uint32_t loss = (static_cast<uint32_t>(h->credits) * 256 / h->storage) * info->storage >> 8;
        h->credits = static_cast<uint16_t>(h->credits - (loss < h->credits ? loss : h->credits));
    }
    if (s->o.houseId != g_playerHouseId) {
        uint32_t refund = info->o.cost;
        // From campaign 8 on the refund is half as large again, so a cost of 400 returns 600.
        if (g_campaignId >= 8) refund += info->o.cost / 2;
        Structure_Credit(h, refund);
    }
    if (s->o.type == STRUCTURE_WINDTRAP && h->windtrapCount != 0) h->windtrapCount--;
}

// Clears the footprint, frees the record and then brings the owner's totals up to date. The totals
// come last because they are counted from the buildings still in the pool.
void Structure_RemoveFromMap(Structure *s)
{
    const StructureTypeInfo *info = Structure_Info(s);
    if (info == nullptr) return;
    // Read before the record is freed.
    uint8_t type = s->o.type;
    uint8_t houseId = s->o.houseId;
    uint16_t layout = info->layout;
    PackedTile tile = Structure_Tile(s);

    for (uint8_t i = 0; i < g_footprintTileCount[layout]; i++) {
        PackedTile t = Structure_OffsetTile(tile, g_footprintTiles[layout][i]);
        if (t == 0xFFFF) continue;
        TileAnimation_StopAtTile(t);
        g_mapTiles[t].hasStructure = 0;
        // The copy's top bit is the changed mark, so only the nine sprite bits are restored.
        if (g_debugScenario) g_mapTiles[t].groundTileId = g_terrainCopy[t] & 0x1FF;
        Map_InvalidateTile(t, 0, false);
    }
    if (!g_debugScenario) {
        // Started only after the loop has stopped the old animations, which would otherwise stop
        // this one too.
        TileAnimation_Start(g_structureAnimScripts[0], s->o.position, layout, houseId, info->iconGroup);
    }
    if (houseId >= HOUSE_MAX) {
        Structure_PoolFree(s);
        Structure_ClearReferences(s);
        return;
    }
    House *h = House_PoolGet(houseId);
    for (RebuildSlot &slot : h->rebuildSlots) {
        // Type 0 marks an empty slot. When all are taken, the lost building is simply not
        // recorded.
        if (slot.type != 0) continue;
        slot = RebuildSlot{type, tile};
        break;
    }

    Structure_PoolFree(s);
    // Works on the freed record because freeing leaves its index in place.
    Structure_ClearReferences(s);
    h->ownedTypes = Structure_HouseOwnedTypes(houseId);
    House_RecountStorage(houseId);
    if (g_debugScenario) return;
    // Follows the recount of owned types, which has just renewed the windtrap count.
    if (type == STRUCTURE_WINDTRAP) House_RecountPower(houseId);
    if (type == STRUCTURE_OUTPOST) House_SwitchRadar(houseId);
}

// Goes through all used units and teams by index and sets any target naming this structure to 0.
// Otherwise they would aim at whatever building next takes the same index.
void Structure_ClearReferences(Structure *s)
{
    if (s == nullptr) return;
    EncodedIndex e = Index_Make(s->o.index, INDEX_STRUCTURE);
    Object_ClearPartner(&s->o);
    for (uint16_t i = 0; i < UNIT_POOL_SIZE; i++) {
        Unit *u = Unit_PoolGet(i);
        if (!u->o.flags.used) continue;
        if (u->moveTarget == e) u->moveTarget = 0;
        if (u->attackTarget == e) u->attackTarget = 0;
        if (u->o.script.variables[4] == e) Object_ClearPartner(&u->o);
    }
    for (uint16_t i = 0; i < TEAM_POOL_SIZE; i++) {
        Team *t = Team_PoolGet(i);
        if (t->flags.used && t->target == e) t->target = 0;
    }
}

void Structure_AlertOwnerAttacked(uint8_t houseId)
{
    if (houseId >= HOUSE_MAX) return;
    House *h = House_PoolGet(houseId);
    // Other houses react only while the flag is clear. The player's house passes each time, and
    // the countdown below limits its warnings.
    if (houseId != g_playerHouseId && h->flags.isAttacked) return;
    h->flags.isAttacked = 1;
    if (h->flags.human) {
        if (h->attackWarningCountdown == 0) {
            Sound_PlayFeedback(48);
            h->attackWarningCountdown = 8;
        }
        return;
    }
    if (!g_enhancedRules) return;
    PoolFilter filter = {houseId, 0xFFFF, 0xFFFF};
    for (Unit *u = Unit_PoolFindNext(&filter); u != nullptr; u = Unit_PoolFindNext(&filter)) {
        // Only units with a weapon are sent hunting, and only from area guard, so other orders
        // stand.
        if (u->o.type >= UNIT_MAX || g_unitTypeInfo[u->o.type].bulletType == UNIT_INVALID) continue;
        if (u->action == ACTION_AREA_GUARD) Unit_ChangeAction(u, ACTION_HUNT);
    }
}

void Structure_FirePalaceWeapon(Structure *s)
{
    if (s != nullptr && s->o.type == STRUCTURE_PALACE) Structure_FirePalaceWeaponUnchecked(s);
}

// Raises the load counter around the creation so that the unit is made as during a load. It is a
// counter, so a load already in progress stays in force afterwards.
static Unit *NewAsLoad(uint8_t type, uint8_t houseId, WorldPos position, uint8_t orientation)
{
    g_loadInProgress++;
    Unit *u = Unit_New(0xFFFF, type, houseId, position, orientation);
    g_loadInProgress--;
    return u;
}

// The first enemy structure in pool order a missile may aim at.
static Structure *MissileTarget(uint8_t houseId)
{
    PoolFilter filter = {0xFF, 0xFFFF, 0xFFFF};
    for (Structure *t = Structure_PoolFindNext(&filter); t != nullptr; t = Structure_PoolFindNext(&filter)) {
        // Depends on the order of the type numbers: everything below the palace is passed over.
        if (t->o.type < STRUCTURE_PALACE || t->o.type >= STRUCTURE_MAX || t->o.type == STRUCTURE_WALL) continue;
        if (!House_AreFriends(t->o.houseId, houseId)) return t;
    }
    return nullptr;
}

// The player's missile is left waiting for a target to be picked, while another house's is
// launched at once.
static void FireMissile(Structure *s, uint8_t houseId, const HouseTypeInfo &type)
{
    bool player = houseId == g_playerHouseId;
    // The player's missile may be waiting for its target: a computer's
    // launch leaves it, its countdown and the target mode alone.
    Unit *pending = g_missileUnit;
    uint16_t pendingCountdown = g_missileCountdown;

    uint8_t orientation = Random_ShiftByte();
    Unit *missile = NewAsLoad(UNIT_DEATH_HAND, houseId, UNIT_OFF_MAP, orientation);
    if (missile == nullptr) return;
    // Set only once the missile exists, so a failed creation does not start the reload.
    s->countdown = type.palaceReload;
    if (player) {
        g_missileUnit = missile;
        g_missileCountdown = 7;
        GUI_SetSelectionMode(1);
        return;
    }
    if (Structure *target = MissileTarget(houseId)) {
        // The launch works on the pending missile, so this one takes that place until the player's
        // is put back below.
        g_missileUnit = missile;
        Unit_LaunchPendingMissile(Structure_Tile(target));
    } else {
        // Without a target the record is given back, but the reload has already started.
        Unit_PoolFree(missile);
    }
    g_missileUnit = pending;
    g_missileCountdown = pendingCountdown;
}

static void FireWarriors(Structure *s, const HouseTypeInfo &type)
{
    PackedTile tile = Map_PickLocationTile(4, 0xFF);
    for (int i = 0; i < 5; i++) {
        // The result is dropped, but the draw still moves the random sequence on.
        Random_ShiftByte();
        WorldPos pos = Tile_ScatterRandom(Tile_PackedToCentre(tile), 32, true);
        uint16_t r = Random_LcgRange(0, 3);
        // One number chooses both the unit type and its orientation. The house is fixed, whichever
        // house owns the palace.
        Unit *u = NewAsLoad(r == 1 ? UNIT_TROOPER : UNIT_TROOPERS, HOUSE_SULARI, pos, static_cast<uint8_t>(r));
        if (u != nullptr) Unit_ChangeAction(u, ACTION_HUNT);
    }
    s->countdown = type.palaceReload;
}

static void FireSaboteur(Structure *s, uint8_t houseId, const HouseTypeInfo &type)
{
    PackedTile tile = Structure_FindFreeTileAround(s, false);
    if (tile == 0) {
        // With no free tile around the palace only the shortest countdown is set, not the full
        // reload.
        s->countdown = 1;
        return;
    }
    uint8_t orientation = Random_ShiftByte();
    Unit *u = NewAsLoad(UNIT_SABOTEUR, houseId, Tile_PackedToCentre(tile), orientation);
    if (u == nullptr) return;
    Unit_ChangeAction(u, ACTION_SABOTAGE);
    s->countdown = type.palaceReload;
}

// The caller must make sure that this is a palace. The weapon is chosen by the owner's house type,
// and an unknown weapon number fires nothing.
void Structure_FirePalaceWeaponUnchecked(Structure *s)
{
    if (s == nullptr || s->o.houseId >= HOUSE_MAX || !House_PoolGet(s->o.houseId)->flags.used) return;
    uint8_t houseId = s->o.houseId;
    const HouseTypeInfo &type = g_houseTypeInfo[houseId];
    switch (type.specialWeapon) {
    case 1:
        FireMissile(s, houseId, type);
        break;
    case 2:
        FireWarriors(s, type);
        break;
    case 3:
        FireSaboteur(s, houseId, type);
        break;
    default:
        break;
    }
    if (houseId == g_playerHouseId) GUI_PaintSelectionPanel(1);
}
