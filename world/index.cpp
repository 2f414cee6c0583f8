/*
 * Packs and unpacks the 16-bit references and resolves them to records, tiles or positions. The
 * top two bits give the kind, and the record lookups test it first, so they return none for a
 * reference of the wrong kind. They also check that the slot lies in its pool, but not that it is
 * in use; Index_IsAlive answers that.
 */
#include "world/index.h"

#include "world/structure.h"
#include "world/tables.h"
#include "world/unit.h"

IndexKind Index_Kind(EncodedIndex value)
{
    static const IndexKind kindByBits[4] = {INDEX_NONE, INDEX_UNIT, INDEX_STRUCTURE, INDEX_TILE};
    return kindByBits[value >> 14];
}

// Drops the low bit that each coordinate carries: 0xC38B holds x = 5 in bits 1-6 and y = 3 in bits
// 8-13, which gives tile 3 * 64 + 5 = 197.
PackedTile Index_TileToPacked(EncodedIndex value)
{
    return static_cast<PackedTile>((((value >> 8) & 0x3F) << 6) | ((value >> 1) & 0x3F));
}

uint16_t Index_Value(EncodedIndex value)
{
    if (Index_Kind(value) == INDEX_TILE) return Index_TileToPacked(value);
    return value & 0x3FFF;
}

EncodedIndex Index_Make(uint16_t value, IndexKind kind)
{
    switch (kind) {
    case INDEX_TILE: {
        // Both coordinates masked: a row above 63 must not reach the kind bits.
        unsigned x = value % 64, y = (value / 64) % 64;
        return static_cast<EncodedIndex>(0xC000 | ((2 * y + 1) << 7) | (2 * x + 1));
    }
    case INDEX_UNIT:
        // A unit must be allocated before a reference to it can be made; otherwise the result is
        // 0, the reference to none.
        if (value < UNIT_POOL_SIZE && Unit_PoolGet(value)->o.flags.allocated) return static_cast<EncodedIndex>(0x4000 | value);
        return 0;
    case INDEX_STRUCTURE:
        return static_cast<EncodedIndex>(0x8000 | (value & 0x3FFF));
    default:
        return 0;
    }
}

Unit *Index_ToUnit(EncodedIndex value)
{
    if (Index_Kind(value) != INDEX_UNIT) return nullptr;
    uint16_t n = value & 0x3FFF;
    return n < UNIT_POOL_SIZE ? Unit_PoolGet(n) : nullptr;
}

Structure *Index_ToStructure(EncodedIndex value)
{
    if (Index_Kind(value) != INDEX_STRUCTURE) return nullptr;
    uint16_t n = value & 0x3FFF;
    return n < STRUCTURE_POOL_SIZE ? Structure_PoolGet(n) : nullptr;
}

Object *Index_ToObject(EncodedIndex value)
{
    if (Unit *u = Index_ToUnit(value)) return &u->o;
    if (Structure *s = Index_ToStructure(value)) return &s->o;
    return nullptr;
}

bool Index_IsAlive(EncodedIndex value)
{
    switch (Index_Kind(value)) {
    case INDEX_TILE:
        // Ground cannot be destroyed, so a reference to a tile stays valid.
        return true;
    case INDEX_UNIT: {
        Unit *u = Index_ToUnit(value);
        return u != nullptr && u->o.flags.used && u->o.flags.allocated;
    }
    case INDEX_STRUCTURE: {
        Structure *s = Index_ToStructure(value);
        return s != nullptr && s->o.flags.used;
    }
    default:
        return false;
    }
}

PackedTile Index_PackedTile(EncodedIndex value)
{
    if (Index_Kind(value) == INDEX_TILE) return Index_TileToPacked(value);
    Object *o = Index_ToObject(value);
    return o != nullptr ? Tile_PackedFromPos(o->position) : 0;
}

WorldPos Index_Position(EncodedIndex value)
{
    if (Index_Kind(value) == INDEX_TILE) return Tile_PackedToCentre(Index_TileToPacked(value));
    if (Unit *u = Index_ToUnit(value)) return u->o.position;
    Structure *s = Index_ToStructure(value);
    if (s == nullptr) return WorldPos{0, 0};
    // A record's type comes from saved data; a bad one gets no centre offset.
    if (s->o.type >= STRUCTURE_MAX || g_structureTypeInfo[s->o.type].layout >= LAYOUT_MAX) return s->o.position;
    // The result is moved from the structure's stored position by its layout's centre offset;
    // Index_PackedTile uses the stored position as it is.
    return Tile_AddOffset(s->o.position, g_footprintCentre[g_structureTypeInfo[s->o.type].layout]);
}
