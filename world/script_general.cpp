/*
 * Answers questions and carries out small actions for running scripts; Script_Step calls these
 * commands for opcode 14 and keeps the word they return as the script's return value. Arguments
 * stay on the script's stack while a command reads them. Questions about the running object give a
 * fixed answer when g_scriptObject is null, and indices handed in by a script are checked before
 * use, since the object behind one may be gone.
 */
#include "world/script_general.h"

#include "audio/sound.h"
#include "gui/messagebox.h"
#include "gui/status.h"
#include "world/index.h"
#include "world/map.h"
#include "world/object.h"
#include "world/random.h"
#include "world/structure.h"
#include "world/unit.h"

// The interpreter compares signed, so scripts see this as -1. It stands for no valid answer,
// except in ScriptGeneral_GetSide, where it marks another house.
constexpr uint16_t SCRIPT_MINUS_ONE = 0xFFFF;

uint16_t ScriptGeneral_Delay(ScriptState *state)
{
    // An argument of 12 gives a delay of 2, and anything below 5 gives none.
    state->delay = Script_ArgAt(state, 1) / 5;
    return state->delay;
}

uint16_t ScriptGeneral_DelayRandom(ScriptState *state)
{
    uint32_t r = Random_ShiftByte();
    // Scales the argument by a random fraction of 256 before the division: an argument of 60 with
    // r = 128 gives 30, then a delay of 6.
    state->delay = static_cast<uint16_t>(((r * Script_ArgAt(state, 1)) >> 8) / 5);
    return state->delay;
}

uint16_t ScriptGeneral_ShowText(ScriptState *state)
{
    // Four arguments are read whatever the text uses, so the script must have pushed four words;
    // with fewer, Script_ArgAt stops it.
    uint16_t n = Script_ArgAt(state, 1);
    uint16_t a = Script_ArgAt(state, 2), b = Script_ArgAt(state, 3), c = Script_ArgAt(state, 4);
    const FormatArg values[] = {a, b, c};
    char text[80];
    if (Script_FormatText(state->program, n, text, sizeof(text), values)) Status_PostMessage("%s", 0, text);
    return 0;
}

uint16_t ScriptGeneral_ShowModalText(ScriptState *state)
{
    char text[256];
    // Without such a text no box opens and the script gets 0; otherwise it gets the box's own
    // answer.
    if (!Script_FormatText(state->program, Script_ArgAt(state, 1), text, sizeof(text), {})) return 0;
    return MessageBox_Show("%s", 0xFFFF, text);
}

uint16_t ScriptGeneral_RandomRange(ScriptState *state)
{
    return Random_LcgRange(Script_ArgAt(state, 1), Script_ArgAt(state, 2));
}

uint16_t ScriptGeneral_DistanceTo(ScriptState *state)
{
    EncodedIndex target = Script_ArgAt(state, 1);
    if (!Index_IsAlive(target) || g_scriptObject == nullptr) return SCRIPT_MINUS_ONE;
    return Tile_Distance(g_scriptObject->position, Index_Position(target));
}

uint16_t ScriptGeneral_DistanceToEdge(ScriptState *state)
{
    EncodedIndex target = Script_ArgAt(state, 1);
    if (!Index_IsAlive(target) || g_scriptObject == nullptr) return SCRIPT_MINUS_ONE;
    return Object_DistanceToTarget(g_scriptObject, target);
}

// Returns 1 for bad and 0 for usable. For a structure, the number stored in the record must also
// match the low 14 bits of the index.
uint16_t ScriptGeneral_IsBadIndex(ScriptState *state)
{
    EncodedIndex value = Script_ArgAt(state, 1);
    if (Index_Kind(value) == INDEX_STRUCTURE) {
        // Looked up range-checked: a number above the pool is bad, not read.
        Structure *s = Index_ToStructure(value);
        if (s == nullptr || s->o.index != (value & 0x3FFF)) return 1;
    }
    return Index_ToObject(value) == nullptr ? 1 : 0;
}

uint16_t ScriptGeneral_DecodeIndex(ScriptState *state)
{
    EncodedIndex value = Script_ArgAt(state, 1);
    return Index_IsAlive(value) ? Index_Value(value) : SCRIPT_MINUS_ONE;
}

uint16_t ScriptGeneral_GetIndexKind(ScriptState *state)
{
    EncodedIndex value = Script_ArgAt(state, 1);
    return Index_IsAlive(value) ? static_cast<uint16_t>(Index_Kind(value)) : SCRIPT_MINUS_ONE;
}

uint16_t ScriptGeneral_GetUnitOrientation(ScriptState *state)
{
    Unit *u = Index_ToUnit(Script_ArgAt(state, 1));
    if (u == nullptr) return 128;
    // The cast through int16_t keeps the sign, so a direction of -64 comes back as 0xFFC0.
    return static_cast<uint16_t>(static_cast<int16_t>(u->orientation[0].currentDirection));
}

uint16_t ScriptGeneral_GetLinkedUnitType(ScriptState *state)
{
    (void)state;
    // The link comes from saved records: a number beyond the pool is none.
    if (g_scriptObject == nullptr || g_scriptObject->linkedIndex >= UNIT_POOL_SIZE) return SCRIPT_MINUS_ONE;
    return Unit_PoolGet(g_scriptObject->linkedIndex)->o.type;
}

uint16_t ScriptGeneral_CountUnitsOfType(ScriptState *state)
{
    if (g_scriptObject == nullptr) return 0;
    // The same filter is passed on each round, because the search keeps its place in it.
    PoolFilter filter = {g_scriptObject->houseId, Script_ArgAt(state, 1), 0xFFFF};
    uint16_t count = 0;
    while (Unit_PoolFindNext(&filter) != nullptr) count++;
    return count;
}

// 1 when the object of the index fights for another house than the running
// object: a unit by its current house, a structure by its plain house.
static uint16_t ScriptGeneral_OtherHouseOf(EncodedIndex value)
{
    // A 0 does not prove the same house: dead indices, tiles and a missing running object give it
    // too. ScriptGeneral_GetSide therefore rules out unused and off-map objects before it reads 0
    // as the own side.
    if (!Index_IsAlive(value)) return 0;
    uint8_t own;
    if (g_scriptUnit != nullptr) own = Unit_CurrentHouse(g_scriptUnit);
    else if (g_scriptObject != nullptr) own = g_scriptObject->houseId;
    else return 0;
    if (Unit *u = Index_ToUnit(value)) return Unit_CurrentHouse(u) != own ? 1 : 0;
    if (Structure *s = Index_ToStructure(value)) return s->o.houseId != own ? 1 : 0;
    return 0;
}

uint16_t ScriptGeneral_IsOtherHouse(ScriptState *state)
{
    return ScriptGeneral_OtherHouseOf(Script_ArgAt(state, 1));
}

uint16_t ScriptGeneral_GetSide(ScriptState *state)
{
    EncodedIndex value = Script_ArgAt(state, 1);
    Object *o = Index_ToObject(value);
    if (o == nullptr || !o->flags.used || o->flags.isNotOnMap) return 0;
    return ScriptGeneral_OtherHouseOf(value) == 0 ? 1 : SCRIPT_MINUS_ONE;
}

uint16_t ScriptGeneral_FindIdleStructure(ScriptState *state)
{
    uint16_t value = Script_ArgAt(state, 1);
    if (g_scriptObject == nullptr) return 0;
    uint8_t house = g_scriptObject->houseId;
    // The argument has two meanings. An encoded structure is only checked, giving 1 when it is
    // idle and of the own house; a value of no kind is taken as a structure type, and the first
    // idle one found is returned as an encoded index.
    switch (Index_Kind(value)) {
    case INDEX_UNIT:
    case INDEX_TILE:
        return 0;
    case INDEX_STRUCTURE: {
        Structure *s = Index_ToStructure(value);
        return s != nullptr && s->o.houseId == house && s->state == 0 ? 1 : 0;
    }
    default:
        break;
    }
    PoolFilter filter = {house, value, 0xFFFF};
    while (Structure *s = Structure_PoolFindNext(&filter)) {
        if (s->state == 0) return Index_Make(s->o.index, INDEX_STRUCTURE);
    }
    return 0;
}

uint16_t ScriptGeneral_FindSpice(ScriptState *state)
{
    if (g_scriptObject == nullptr) return 0;
    WorldPos pos = g_scriptObject->position;
    // The high byte of a coordinate is the tile: x = 0x1234 and y = 0x0580 give column 18 and row
    // 5, tile 5 * 64 + 18 = 338. The modulo keeps both within the 64 by 64 map.
    PackedTile tile = static_cast<PackedTile>(((pos.y >> 8) % 64) * 64 + (pos.x >> 8) % 64);
    PackedTile found = Map_FindNearestSpice(tile, Script_ArgAt(state, 1));
    // Tile 0 doubles as nothing found.
    return found != 0 ? Index_Make(found, INDEX_TILE) : 0;
}

uint16_t ScriptGeneral_PlaySound(ScriptState *state)
{
    uint16_t sound = Script_ArgAt(state, 1);
    if (g_scriptObject == nullptr) return 0;
    WorldPos pos = g_scriptObject->position;
    // Packs x into the low half and y into the high half of one word.
    Sound_PlayAtTile(sound, static_cast<uint32_t>(pos.x) | static_cast<uint32_t>(pos.y) << 16);
    return 0;
}

// Keeps a table slot callable: a null slot makes Script_Step report an unknown function, while
// this one just answers 0.
uint16_t ScriptGeneral_ReturnZero(ScriptState *state)
{
    (void)state;
    return 0;
}
