// A unit's marks on the map (the occupancy of its tile, the tiles to redraw
// around it), the unveiling around it, the houses' sightings of it with the
// warnings they raise, and the order of the unit list for drawing.
#include "world/unit.h"

#include "audio/sound.h"
#include "frame/game.h"
#include "frame/playing.h"
#include "frame/settings.h"
#include "gui/gui.h"
#include "gui/hint.h"
#include "gui/viewport.h"
#include "world/house.h"
#include "world/map.h"
#include "world/structure.h"
#include "world/tables.h"
#include "world/team.h"

// The area actions of Map_VisitAreaTiles by mode, for winged and ground units.
static const uint8_t s_wingedAction[3] = {0, 1, 0};
static const uint8_t s_groundAction[3] = {2, 3, 0};

// Ground units go through four steps: sightings, the claim on the tile, the draw request and the
// visit of the area around them. Winged units return early, so they claim no tile and change no
// sightings here.
void Unit_UpdateMapPresence(uint8_t mode, Unit *unit)
{
    if (unit == nullptr || mode > PRESENCE_REDRAW || !unit->o.flags.used || unit->o.flags.isNotOnMap) return;
    const UnitTypeInfo &info = g_unitTypeInfo[unit->o.type];
    if (info.movementType == MOVEMENT_WINGED) {
        if (mode != PRESENCE_REMOVE) {
            unit->o.flags.redrawAir = 1;
            // The counter rises on each such call, even if the flag was already set, so it counts
            // requests and not units.
            g_airUnitsToDraw++;
        }
        Map_VisitAreaTiles(info.size, unit->o.position, unit, s_wingedAction[mode]);
        return;
    }
    PackedTile tile = Tile_PackedFromPos(unit->o.position);
    // A packed tile with one of its top four bits set is no index into g_mapTiles. The test comes
    // first to keep the array from being read, and such a tile counts as veiled.
    bool unveiled = !(tile & 0xF000) && g_mapTiles[tile].isUnveiled;
    // Under the veil a unit of another house is forgotten by the houses that saw it. The player's
    // own units are marked as seen wherever they stand.
    if (!unveiled && unit->o.houseId != g_playerHouseId) {
        if (unit->o.seenByHouses != 0) Unit_ForgetSeen(unit);
    } else {
        Unit_MarkSeenByHouse(unit, static_cast<uint8_t>(g_playerHouseId));
    }
    if (mode == PRESENCE_PLACE) {
        if (House_AreFriends(Unit_CurrentHouse(unit), static_cast<uint8_t>(g_playerHouseId)) && !Map_IsTileShown(tile) &&
            unit->o.type != UNIT_SANDWORM) {
            Tile_RevealRadius(unit->o.position, 1);
        }
        // A tile that already holds an object keeps its claim. The index is stored plus one, so
        // unit 21 is written as 22, and Unit_ClearTileOccupancy compares with the same offset.
        if (!(tile & 0xF000) && Object_AtTile(tile) == nullptr) {
            g_mapTiles[tile].hasUnit = 1;
            g_mapTiles[tile].index = static_cast<uint8_t>(unit->o.index + 1);
        }
    }
    if (mode != PRESENCE_REMOVE) {
        unit->o.flags.redrawAir = 1;
        g_groundUnitsToDraw++;
    }
    bool wide = unit->o.flags.isSmoking || unit->o.flags.bulletBig ||
                (unit->o.type == UNIT_HARVESTER && unit->action == ACTION_HARVEST);
    uint16_t size = wide ? 33 : static_cast<uint16_t>(info.size + 3);
    Map_VisitAreaTiles(size, unit->o.position, unit, s_groundAction[mode]);
    // A harvester also has the areas around its last two positions visited; Unit_MoveForward
    // shifts those positions at each arrival.
    if (unit->o.type == UNIT_HARVESTER) {
        Map_VisitAreaTiles(size, unit->prevPosition2, unit, s_groundAction[mode]);
        Map_VisitAreaTiles(size, unit->prevPosition, unit, s_groundAction[mode]);
    }
}

void Unit_ClearTileOccupancy(Unit *unit, PackedTile tile)
{
    if (unit == nullptr || (tile & 0xF000)) return;
    MapTile &cell = g_mapTiles[tile];
    // The tile being stepped into stays claimed, unless the unit leaves the
    // map for good.
    bool stepping = Tile_PackedFromPos(unit->stepGoal) == tile && !unit->o.flags.bulletBig;
    // The claim is dropped if it names this unit, so another unit that holds the tile by now keeps
    // it. The tile is redrawn in either case.
    if (cell.hasUnit && cell.index == unit->o.index + 1 && !stepping) cell.hasUnit = 0;
    Map_QueueMinimapTile(tile);
    Map_InvalidateTile(tile, 0, false);
}

void Unit_RevealTile(Unit *unit, PackedTile tile)
{
    if (unit == nullptr) return;
    Map_RevealTile(tile, Unit_CurrentHouse(unit));
    Map_QueueMinimapTile(tile);
    Map_InvalidateTile(tile, 1, false);
}

void Unit_UncoverAround(Unit *unit)
{
    if (unit == nullptr || !unit->o.flags.used || unit->o.flags.isNotOnMap) return;
    WorldPos p = unit->o.position;
    // Both corner values stand for a unit without a real position, around which nothing may be
    // unveiled.
    if (p == WorldPos{0, 0} || p == WorldPos{0xFFFF, 0xFFFF}) return;
    if (!House_AreFriends(Unit_CurrentHouse(unit), static_cast<uint8_t>(g_playerHouseId))) return;
    uint16_t radius = g_unitTypeInfo[unit->o.type].o.fogRadius;
    if (radius != 0) Tile_RevealRadius(p, radius);
}

// The record of a house number that may come from a saved game.
static House *HouseOf(uint8_t houseId)
{
    // Numbers from HOUSE_MAX up give a null pointer, so each caller has to test the result before
    // using it.
    return houseId < HOUSE_MAX ? House_PoolGet(houseId) : nullptr;
}

// The warning feedback for an enemy unit: the direction from the player's
// first Construction Yard in the first scenarios, the house later on.
static int16_t EnemyFeedback(const Unit *unit)
{
    if (unit->o.type == UNIT_SABOTEUR) return 12;
    if (g_scenarioId >= 3) return static_cast<int16_t>(6 + unit->o.houseId);
    PoolFilter filter = {static_cast<uint8_t>(g_playerHouseId), STRUCTURE_CONSTRUCTION_YARD, 0xFFFF};
    Structure *yard = Structure_PoolFindNext(&filter);
    if (yard == nullptr) return 1;
    uint8_t sector = Tile_OrientationTo8(Tile_Bearing(yard->o.position, unit->o.position));
    // Eight sectors are folded into four sides, numbered 2 to 5: sectors 7 and 0 give 2, 1 and 2
    // give 3, 3 and 4 give 4, 5 and 6 give 5.
    return static_cast<int16_t>(2 + ((sector + 1) / 2) % 4);
}

static void RequestAttackMusic()
{
    if (g_musicAttackRequest == 0) g_musicAttackRequest = 1;
}

static void WarnPlayer(Unit *unit, House *player)
{
    // The sandworm has a countdown of its own and is handled before the friendship test, so it
    // raises a warning whatever its house.
    if (unit->o.type == UNIT_SANDWORM) {
        if (player->wormWarningCountdown != 0) return;
        RequestAttackMusic();
        Sound_PlayFeedback(37);
        if (g_settings.language == LANGUAGE_ENGLISH) Hint_Show(367, 105);
        player->wormWarningCountdown = 8;
        return;
    }
    if (House_AreFriends(Unit_CurrentHouse(unit), static_cast<uint8_t>(g_playerHouseId))) return;
    if (player->enemyWarningCountdown == 0) {
        RequestAttackMusic();
        Sound_PlayFeedback(EnemyFeedback(unit));
        player->enemyWarningCountdown = 8;
    }
    // This stands outside the countdown test: the unit's team gets the mark even while the spoken
    // warning is being held back.
    if (Team *team = Unit_TeamOf(unit)) team->script.variables[4] = 1;
}

// The first sighting changes the house's counters. Later ones skip the counting and can raise the
// alarm again, until enemySighted is set for the house; from then on they just add the bits.
void Unit_MarkSeenByHouse(Unit *unit, uint8_t houseId)
{
    if (unit == nullptr) return;
    House *h = HouseOf(houseId);
    if (h == nullptr) return;
    const UnitTypeInfo &info = g_unitTypeInfo[unit->o.type];
    bool counted = (info.unitFlags & 0x1000) || unit->o.type == UNIT_SANDWORM;
    uint8_t bits = static_cast<uint8_t>(1 << houseId);
    // A sighting by house 1 also sets the bit of house 3, giving the mask 10. The test below then
    // takes either bit as already seen.
    if (houseId == 1 && unit->o.type != UNIT_SANDWORM) bits = static_cast<uint8_t>((1 << 1) | (1 << 3));
    uint8_t current = Unit_CurrentHouse(unit);

    if ((unit->o.seenByHouses & bits) == 0) {
        if (!counted) return;
        if (House_AreFriends(houseId, current)) h->seenAlliedUnits++;
        else h->seenEnemyUnits++;
    } else {
        if (h->flags.enemySighted) {
            unit->o.seenByHouses |= bits;
            return;
        }
        if (!counted) return;
    }
    if (info.movementType != MOVEMENT_WINGED && !House_AreFriends(houseId, current)) {
        h->flags.enemySighted = 1;
        // The alarm works both ways: the house of the sighted unit is put on alert together with
        // the house that saw it.
        if (House *other = HouseOf(current)) other->flags.enemySighted = 1;
    }
    if (houseId == g_playerHouseId && g_selectionType != 0) WarnPlayer(unit, h);
    if (!House_AreFriends(houseId, unit->o.houseId) && unit->action == ACTION_AMBUSH) Unit_ChangeAction(unit, ACTION_HUNT);

    if (unit->o.houseId == g_playerHouseId || (unit->o.houseId == 3 && g_playerHouseId == 1)) {
        // With every bit set, later calls take the branch for known units, so these units are not
        // counted a second time.
        unit->o.seenByHouses = 0xFF;
    } else {
        unit->o.seenByHouses |= bits;
    }
}

void Unit_ForgetSeen(Unit *unit)
{
    if (unit == nullptr || unit->o.seenByHouses == 0) return;
    uint8_t current = Unit_CurrentHouse(unit);
    PoolFilter filter = {0xFF, 0xFFFF, 0xFFFF};
    // Each set bit of a house in the pool takes back one count, chosen by friendship with the
    // unit's current house. Bits of houses that the walk does not find stay set unless the
    // enhanced rules clear them below.
    for (House *h = House_PoolFindNext(&filter); h != nullptr; h = House_PoolFindNext(&filter)) {
        uint8_t bit = static_cast<uint8_t>(1 << h->index);
        if (!(unit->o.seenByHouses & bit)) continue;
        if (House_AreFriends(h->index, current)) h->seenAlliedUnits--;
        else h->seenEnemyUnits--;
        unit->o.seenByHouses = static_cast<uint8_t>(unit->o.seenByHouses & ~bit);
    }
    if (g_enhancedRules) unit->o.seenByHouses = 0;
}

static int16_t DrawKey(const Unit *unit)
{
    int key = unit->o.position.y;
    // Soldiers sort as if they stood 256 position units higher up: one at y 1000 gets the key 744
    // and comes before a vehicle at y 800.
    if (g_unitTypeInfo[unit->o.type].movementType == MOVEMENT_FOOT) key -= 256;
    return static_cast<int16_t>(key);
}

// A single pass carries the largest key to the end, but moves a small key forward by just one
// place, so the list may need several calls to settle. Equal keys keep their order.
void Unit_SortForDrawing()
{
    // One bubble pass per frame, in place: the unit loop then walks the list
    // in this order, so a replay must sort exactly where the drawer does.
    for (int i = 0; i + 1 < g_unitCount; i++) {
        if (DrawKey(g_unitList[i + 1]) < DrawKey(g_unitList[i])) {
            Unit *swap = g_unitList[i];
            g_unitList[i] = g_unitList[i + 1];
            g_unitList[i + 1] = swap;
        }
    }
    House *player = HouseOf(static_cast<uint8_t>(g_playerHouseId));
    if (player == nullptr) return;
    // The player's two counters are rebuilt here from the seen bits, replacing what the sighting
    // functions added and took away since the last call.
    player->seenEnemyUnits = 0;
    player->seenAlliedUnits = 0;
    uint8_t bit = static_cast<uint8_t>(1 << g_playerHouseId);
    for (int i = 0; i < g_unitCount; i++) {
        const Unit *u = g_unitList[i];
        if (u->o.flags.isNotOnMap || !(u->o.seenByHouses & bit)) continue;
        if (House_AreFriends(u->o.houseId, static_cast<uint8_t>(g_playerHouseId))) player->seenAlliedUnits++;
        else player->seenEnemyUnits++;
    }
}
