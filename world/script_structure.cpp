// The structure program's command table and its own commands: turrets aim
// and fire, refineries turn a load into credits, factories hand out what
// they made, and a destroyed structure demolishes itself.
#include "world/script_structure.h"

#include "audio/sound.h"
#include "frame/game.h"
#include "frame/settings.h"
#include "frame/strings.h"
#include "gui/hint.h"
#include "gui/status.h"
#include "gui/tiles.h"
#include "world/house.h"
#include "world/map.h"
#include "world/random.h"
#include "world/scenario.h"
#include "world/script_general.h"
#include "world/speed.h"
#include "world/structure_internal.h"
#include "world/unit.h"

// Slots by number: the compiled scripts call them so.
const ScriptCommand g_structureCommandTable[SCRIPT_COMMAND_SLOTS] = {
    /*  0 */ ScriptGeneral_Delay,
    /*  1 */ ScriptGeneral_ReturnZero,
    /*  2 */ ScriptStructure_VerifyPartner,
    /*  3 */ ScriptStructure_RequestTransport,
    /*  4 */ ScriptStructure_SetState,
    /*  5 */ ScriptGeneral_ShowText,
    /*  6 */ ScriptStructure_DismissUnit,
    /*  7 */ ScriptStructure_EjectUnit,
    /*  8 */ ScriptStructure_FindTargetUnit,
    /*  9 */ ScriptStructure_RotateTurret,
    /* 10 */ ScriptStructure_GetDirection,
    /* 11 */ ScriptStructure_Fire,
    /* 12 */ ScriptGeneral_ReturnZero,
    /* 13 */ ScriptStructure_GetState,
    /* 14 */ ScriptStructure_PlayVoice,
    /* 15 */ ScriptStructure_UncoverAround,
    /* 16 */ ScriptGeneral_ReturnZero,
    /* 17 */ ScriptGeneral_ReturnZero,
    /* 18 */ ScriptGeneral_ReturnZero,
    /* 19 */ ScriptGeneral_ReturnZero,
    /* 20 */ ScriptGeneral_ReturnZero,
    /* 21 */ ScriptStructure_RefineSpice,
    /* 22 */ ScriptStructure_ExplodeTiles,
    /* 23 */ ScriptStructure_Demolish,
    /* 24 */ ScriptGeneral_ReturnZero,
    /* 25 */ nullptr,
    /* 26 */ nullptr,
    /* 27 */ nullptr,
    /* 28 */ nullptr,
    /* 29 */ nullptr,
    /* 30 */ nullptr,
    /* 31 */ nullptr,
    /* 32 */ nullptr,
    /* 33 */ nullptr,
    /* 34 */ nullptr,
    /* 35 */ nullptr,
    /* 36 */ nullptr,
    /* 37 */ nullptr,
    /* 38 */ nullptr,
    /* 39 */ nullptr,
    /* 40 */ nullptr,
    /* 41 */ nullptr,
    /* 42 */ nullptr,
    /* 43 */ nullptr,
    /* 44 */ nullptr,
    /* 45 */ nullptr,
    /* 46 */ nullptr,
    /* 47 */ nullptr,
    /* 48 */ nullptr,
    /* 49 */ nullptr,
    /* 50 */ nullptr,
    /* 51 */ nullptr,
    /* 52 */ nullptr,
    /* 53 */ nullptr,
    /* 54 */ nullptr,
    /* 55 */ nullptr,
    /* 56 */ nullptr,
    /* 57 */ nullptr,
    /* 58 */ nullptr,
    /* 59 */ nullptr,
    /* 60 */ nullptr,
    /* 61 */ nullptr,
    /* 62 */ nullptr,
    /* 63 */ nullptr,
};

// Partner variables and a shot's home hold a structure in this encoded form, so comparisons must
// use it and not the bare pool number.
static EncodedIndex OwnIndex(const Structure *s)
{
    return Index_Make(s->o.index, INDEX_STRUCTURE);
}

uint16_t ScriptStructure_GetState(ScriptState *state)
{
    (void)state;
    Structure *s = g_scriptStructure;
    return s != nullptr ? static_cast<uint16_t>(s->state) : 0;
}

uint16_t ScriptStructure_SetState(ScriptState *state)
{
    Structure *s = g_scriptStructure;
    if (s == nullptr) return 0;
    int16_t value = static_cast<int16_t>(Script_ArgAt(state, 1));
    // The structure's countdown is the work left on what it holds.
    if (value == -2) value = s->o.linkedIndex == 0xFF ? 0 : s->countdown == 0 ? 2 : 1;
    Structure_ChangeState(s, value);
    return 0;
}

// Variable 4 holds the partner on both sides, and the link counts only when each names the other.
// A one-sided link is cleared at both ends, and the script gets 0 instead of the partner's index.
uint16_t ScriptStructure_VerifyPartner(ScriptState *state)
{
    (void)state;
    Structure *s = g_scriptStructure;
    if (s == nullptr) return 0;
    EncodedIndex partner = s->o.script.variables[4];
    Unit *u = Index_ToUnit(partner);
    if (u != nullptr && u->o.script.variables[4] == OwnIndex(s)) return partner;
    if (u != nullptr) Object_ClearPartner(&u->o);
    Object_ClearPartner(&s->o);
    return 0;
}

uint16_t ScriptStructure_RequestTransport(ScriptState *state)
{
    Structure *s = g_scriptStructure;
    // Only a structure in state 2 that still holds a unit has something to fetch.
    if (s == nullptr || s->state != 2) return 0;
    Unit *linked = Structure_LinkedUnit(s);
    if (linked == nullptr) return 0;
    PackedTile tile = Structure_FindFreeTileAround(s, false);
    // A new harvester with room around drives out by itself.
    if (s->o.houseId == g_playerHouseId && linked->o.type == UNIT_HARVESTER && linked->prevPosition == WorldPos{0, 0} &&
        tile != 0) {
        // A zero previous position is what marks the harvester as new here; with no free tile
        // around, even a new one waits for a carrier.
        return 0;
    }
    // The search is also told whether the structure is hemmed in, with 1 when no free tile was
    // found. The unit it returns becomes the partner, the link that ScriptStructure_VerifyPartner
    // checks later.
    Unit *carrier = Unit_DispatchIdleOfType(Script_ArgAt(state, 1), s->o.houseId, OwnIndex(s), tile == 0 ? 1 : 0);
    if (carrier == nullptr) return 0;
    EncodedIndex index = Index_Make(carrier->o.index, INDEX_UNIT);
    Object_SetPartner(&s->o, index);
    return index;
}

// Acts on the unit in the argument, not on the running structure: it loses its partner and its
// move target. An index that is not a living unit is ignored.
uint16_t ScriptStructure_DismissUnit(ScriptState *state)
{
    EncodedIndex index = Script_ArgAt(state, 1);
    if (Index_Kind(index) != INDEX_UNIT || !Index_IsAlive(index)) return 0;
    Unit *u = Index_ToUnit(index);
    Object_ClearPartner(&u->o);
    u->moveTarget = 0;
    return 0;
}

// The unit has left: the chain behind it moves up and the partner goes.
static void ReleaseEjected(Structure *s, Unit *u)
{
    // The structure must take over the link before the unit's own is reset. If it holds A and A
    // links to B, it holds B afterwards and A links to nothing. State 0 comes only with an empty
    // chain, so B can leave on a later call.
    s->o.linkedIndex = u->o.linkedIndex;
    u->o.linkedIndex = 0xFF;
    if (s->o.linkedIndex == 0xFF) Structure_ChangeState(s, 0);
    Object_ClearPartner(&s->o);
}

// Returns 1 when the first unit of the chain has left. On 0 a unit that found no place stays
// linked, so the script can try again.
uint16_t ScriptStructure_EjectUnit(ScriptState *state)
{
    (void)state;
    Structure *s = g_scriptStructure;
    Unit *u = Structure_LinkedUnit(s);
    // The type indexes g_unitTypeInfo below, so it has to be in range first.
    if (u == nullptr || u->o.type >= UNIT_MAX) return 0;
    bool player = s->o.houseId == g_playerHouseId;

    // A winged unit starts from the structure's own position and needs no free tile beside it. If
    // it cannot be placed there, it goes on to the search used for ground units.
    if (g_unitTypeInfo[u->o.type].movementType == MOVEMENT_WINGED && Unit_PutOnMapAt(u, s->o.position)) {
        ReleaseEjected(s, u);
        if (player) Sound_PlayFeedback(static_cast<int16_t>(49 + s->o.houseId));
        return 1;
    }

    bool harvester = u->o.type == UNIT_HARVESTER;
    PackedTile tile = Structure_FindFreeTileAround(s, harvester);
    if (tile == 0) return 0;
    // Houses that see the structure also see the unit, and this is set before the unit appears on
    // the map.
    u->o.seenByHouses = static_cast<uint8_t>(u->o.seenByHouses | s->o.seenByHouses);
    if (!Unit_PutOnMapAt(u, Tile_PackedToCentre(tile))) return 0;
    // Taken after the placement, as only then does the unit's position lie beside the structure.
    // The mask rounds down to one of eight directions, so 0x5B becomes 0x40, and the unit faces
    // away from the building.
    uint8_t bearing = Tile_Bearing(s->o.position, u->o.position) & 0xE0;
    Unit_TurnTo(u, bearing, true, 0);
    // The second orientation copies the direction the first has just taken, so both point the same
    // way.
    Unit_TurnTo(u, static_cast<uint8_t>(u->orientation[0].currentDirection), true, 1);
    if (harvester && player) Hint_Show(366, 106);
    ReleaseEjected(s, u);
    if (player && s->o.type != STRUCTURE_REPAIR) {
        Sound_PlayFeedback(static_cast<int16_t>((harvester ? 68 : 30) + s->o.houseId));
    }
    return 1;
}

// Picks the unit to shoot at, or returns 0. The enhanced rules take the nearest unit, with the
// limit included; the others take the last one found nearer than the limit. With a range of 512
// and units at 300, 200 and 400 in pool order, the first way gives the one at 200 and the second
// the one at 400.
uint16_t ScriptStructure_FindTargetUnit(ScriptState *state)
{
    Structure *s = g_scriptStructure;
    // The house number is used as a shift count below, so it must be a real house.
    if (s == nullptr || s->o.houseId >= HOUSE_MAX) return 0;
    uint32_t range = Script_ArgAt(state, 1);
    WorldPos from = g_enhancedRules ? Tile_SnapToCentre(s->o.position) : s->o.position;

    Unit *best = nullptr;
    uint16_t bestDistance = 0xFFFF;
    PoolFilter filter = {0xFF, 0xFFFF, 0xFFFF};
    for (Unit *u = Unit_PoolFindNext(&filter); u != nullptr; u = Unit_PoolFindNext(&filter)) {
        if (House_AreFriends(Unit_CurrentHouse(u), s->o.houseId)) continue;
        bool thopter = u->o.type == UNIT_THOPTER;
        // A thopter can be chosen without having been seen by the house, and at three times the
        // range: 512 becomes 1536.
        if (!thopter && !(u->o.seenByHouses & (1 << s->o.houseId))) continue;
        uint16_t d = Tile_Distance(from, u->o.position);
        uint32_t limit = thopter ? 3 * range : range;
        if (g_enhancedRules) {
            if (d <= limit && d < bestDistance) {
                best = u;
                bestDistance = d;
            }
        } else if (d < limit) {
            best = u;
        }
    }
    return best != nullptr ? Index_Make(best->o.index, INDEX_UNIT) : 0;
}

// The 8-way direction from the structure to the target.
static uint8_t DirectionTo(const Structure *s, EncodedIndex target)
{
    // Yields 0 to 7; ScriptStructure_GetDirection multiplies by 32 to get back to the scale of a
    // full bearing.
    return Tile_OrientationTo8(Tile_Bearing(s->o.position, Index_Position(target)));
}

// Turns the turret by one eighth per call. It returns 1 while the turret is not yet in place and 0
// when it faces the target or there is nothing to aim at, so a script can repeat the call until it
// gets 0.
uint16_t ScriptStructure_RotateTurret(ScriptState *state)
{
    Structure *s = g_scriptStructure;
    EncodedIndex target = Script_ArgAt(state, 1);
    const StructureTypeInfo *info = Structure_Info(s);
    if (target == 0 || info == nullptr) return 0;
    // The turret's tile is the first of the entries its tiles are written
    // from, plus the direction 0..7 it faces.
    uint16_t base = 0;
    Sprites_TileGroupEntry(info->iconGroup, g_footprintTileCount[info->layout], &base);
    PackedTile tile = Structure_Tile(s);
    // The map has 4096 tiles, so a tile number with any of these bits set would index outside
    // g_mapTiles.
    if (tile & 0xF000) return 0;
    int current = static_cast<int>(g_mapTiles[tile].groundTileId) - base;
    // The tile shows something other than a turret picture, so it is left alone.
    if (current > 7) return 1;
    // A tile just below the range (the placement picture) turns into it.
    current &= 7;
    int wanted = DirectionTo(s, target);
    if (wanted == current) return 0;
    // Takes the shorter way round. From 6 to 1 the difference is (1 - 6 + 8) % 8 = 3, so it steps
    // up to 7; from 1 to 6 it is 5, so it steps down to 0. A target exactly opposite gives 4 and
    // turns downwards.
    int next = (wanted - current + 8) % 8 < 4 ? current + 1 : current - 1;
    next &= 7;
    g_mapTiles[tile].groundTileId = (base + next) & 0x1FF;
    // Keeps the facing in step with the tile, since ScriptStructure_GetDirection reports it from
    // here.
    s->frameOffset = static_cast<uint16_t>(next);
    Map_InvalidateTile(tile, 0, false);
    return 1;
}

uint16_t ScriptStructure_GetDirection(ScriptState *state)
{
    Structure *s = g_scriptStructure;
    if (s == nullptr) return 0;
    EncodedIndex target = Script_ArgAt(state, 1);
    // Without a living target the answer is the present facing: a frame offset of 3 gives 96.
    if (!Index_IsAlive(target)) return static_cast<uint16_t>(s->frameOffset * 32);
    return static_cast<uint16_t>(DirectionTo(s, target) * 32);
}

// Shoots at the target in variable 2 and returns how long the script should wait before the next
// shot; 0 means nothing was fired.
uint16_t ScriptStructure_Fire(ScriptState *state)
{
    (void)state;
    Structure *s = g_scriptStructure;
    if (s == nullptr) return 0;
    EncodedIndex target = s->o.script.variables[2];
    if (target == 0) return 0;
    uint8_t type = UNIT_BULLET;
    uint16_t damage = 20;
    uint16_t delay = Speed_Scale(g_unitTypeInfo[UNIT_TANK].fireDelay, 1, 0xFFFF, true);
    // A rocket turret uses its rocket only from 768 on, three tiles of 256. Nearer targets get the
    // same bullet, damage and delay as from the other turret.
    if (s->o.type == STRUCTURE_ROCKET_TURRET && Object_DistanceToTarget(&s->o, target) >= 768) {
        type = UNIT_AROCKET;
        damage = 30;
        delay = Speed_Scale(g_unitTypeInfo[UNIT_LAUNCHER].fireDelay, 1, 0xFFFF, true);
    }
    Unit *shot = Unit_LaunchProjectile(Tile_PackedToCentre(Structure_Tile(s)), type, s->o.houseId, damage, target);
    if (shot == nullptr) return 0;
    // Lets the projectile be traced back to the structure that fired it.
    shot->home = OwnIndex(s);
    return delay;
}

uint16_t ScriptStructure_PlayVoice(ScriptState *state)
{
    Structure *s = g_scriptStructure;
    // Structures of other houses stay silent.
    if (s != nullptr && s->o.houseId == g_playerHouseId) {
        Sound_PlayAtTile(Script_ArgAt(state, 1), Structure_SoundPosition(s->o.position));
    }
    return 0;
}

uint16_t ScriptStructure_UncoverAround(ScriptState *state)
{
    (void)state;
    Structure_UncoverAround(g_scriptStructure);
    return 0;
}

static uint16_t AddCapped(uint16_t counter, uint32_t amount)
{
    // Added in 32 bits, so the sum can pass 65535 before it is capped: 64000 and 2000 give 65000,
    // where a 16-bit sum would wrap to 464.
    uint32_t sum = counter + amount;
    return static_cast<uint16_t>(sum > 65000 ? 65000 : sum);
}

// Refines one portion of the linked unit's load per call. It returns 1 after a portion and 0 when
// there is no unit or its load is used up.
uint16_t ScriptStructure_RefineSpice(ScriptState *state)
{
    (void)state;
    Structure *s = g_scriptStructure;
    const StructureTypeInfo *info = Structure_Info(s);
    if (info == nullptr || s->o.houseId >= HOUSE_MAX) return 0;
    Unit *u = Structure_LinkedUnit(s);
    if (u == nullptr) {
        // The unit is gone, so the structure goes back to state 0.
        Structure_ChangeState(s, 0);
        return 0;
    }
    uint16_t load = u->load;
    if (load == 0) return 0;
    // Health is a fraction of 256, and the portion shrinks with it: full health takes 3, half
    // health 384 >> 8 = 1, and below a third the result would be 0 and is raised to 1. The load is
    // at least 1 here, so that minimum cannot exceed it.
    uint32_t health = info->o.hitpoints != 0 ? static_cast<uint32_t>(s->o.hitpoints) * 256 / info->o.hitpoints : 256;
    uint32_t take = 3 * health >> 8;
    if (take > load) take = load;
    if (take == 0) take = 1;

    // The rate follows the unit's house while the credits go to the structure's. The player gets 7
    // for each part of the load and others 6 to 9, so a portion of 3 is worth 21 or between 18 and
    // 27.
    uint32_t rate = u->o.houseId == g_playerHouseId ? 7 : 6 + (Random_ShiftByte() & 3);
    uint32_t amount = rate * take;
    Structure_Credit(House_PoolGet(s->o.houseId), amount);
    // Refined spice is scored under 4 for the player and friendly houses, and under 5 for the
    // rest.
    uint16_t &counter = g_scenario.scoreCounters[House_AreFriends(s->o.houseId, static_cast<uint8_t>(g_playerHouseId)) ? 4 : 5];
    counter = AddCapped(counter, amount);

    u->load = static_cast<uint8_t>(load - take);
    if (u->load == 0) u->o.flags.carrying = 0;
    // Written straight into the state, without the division by 5 in ScriptGeneral_Delay, so it
    // equals an argument of 30 there.
    s->o.script.delay = 6;
    return 1;
}

uint16_t ScriptStructure_ExplodeTiles(ScriptState *state)
{
    (void)state;
    Structure *s = g_scriptStructure;
    const StructureTypeInfo *info = Structure_Info(s);
    if (info == nullptr) return 0;
    PackedTile tile = Structure_Tile(s);
    for (uint8_t i = 0; i < g_footprintTileCount[info->layout]; i++) {
        PackedTile t = Structure_OffsetTile(tile, g_footprintTiles[info->layout][i]);
        // A footprint tile that falls off the map comes back as 0xFFFF and is skipped. The
        // structure itself stays; ScriptStructure_Demolish removes it.
        if (t != 0xFFFF) Map_ApplyBlast(14, Tile_PackedToCentre(t), 0, 0);
    }
    return 0;
}

uint16_t ScriptStructure_Demolish(ScriptState *state)
{
    (void)state;
    Structure *s = g_scriptStructure;
    const StructureTypeInfo *info = Structure_Info(s);
    if (info == nullptr || s->o.houseId >= HOUSE_MAX) return 0;
    // The record is freed by the removal; what follows uses these.
    uint8_t houseId = s->o.houseId;
    PackedTile tile = Structure_Tile(s);
    // Comes before the loop so that the soldiers appear on ground the structure no longer covers.
    Structure_RemoveFromMap(s);

    uint16_t soldierHp = g_unitTypeInfo[UNIT_SOLDIER].o.hitpoints;
    for (uint8_t i = 0; i < g_footprintTileCount[info->layout]; i++) {
        PackedTile t = Structure_OffsetTile(tile, g_footprintTiles[info->layout][i]);
        // Each footprint tile gets its own draw: with a chance of 63 the bytes 0 to 63 pass, a
        // quarter of them.
        if (t == 0xFFFF || Random_ShiftByte() > info->o.soldierChance) continue;
        WorldPos centre = Tile_PackedToCentre(t);
        uint8_t orientation = Random_ShiftByte();
        Unit *u = Unit_New(0xFFFF, UNIT_SOLDIER, houseId, centre, orientation);
        if (u == nullptr) continue;
        // A quarter to all of the type's hit points, never none.
        u->o.hitpoints = static_cast<uint16_t>(soldierHp * ((Random_ShiftByte() & 3) + 1) / 4);
        if (u->o.hitpoints == 0) u->o.hitpoints = 1;
        if (houseId == g_playerHouseId) {
            // The player's soldiers step to a random spot near their tile and then await orders,
            // while those of other houses go straight to attack.
            Unit_ChangeAction(u, ACTION_MOVE);
            WorldPos aim = Tile_ScatterRandom(centre, 32, true);
            Unit_SetMoveTarget(u, Index_Make(Tile_PackedFromPos(aim), INDEX_TILE));
        } else {
            Unit_ChangeAction(u, ACTION_ATTACK);
        }
    }

    // Only the loss of a player's structure is announced, and not in a debug scenario.
    if (houseId == g_playerHouseId && !g_debugScenario) {
        const char *house = g_houseTypeInfo[houseId].name;
        const char *label = Structure_String(info->o.labelStringId);
        // Language 1 puts the structure's name before the house, the others after it.
        if (g_settings.language == 1) Status_PostMessage("%s %s %s", 0, label, house, Structure_String(133));
        else Status_PostMessage("%s %s %s", 0, house, label, Structure_String(133));
    }
    return 0;
}
