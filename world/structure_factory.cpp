// What a factory may build, its production orders, and the upgrade and
// repair switches.
#include "world/structure_internal.h"

#include "frame/game.h"
#include "frame/strings.h"
#include "frame/timer.h"
#include "gui/factory.h"
#include "gui/gui.h"
#include "gui/hint.h"
#include "gui/palette.h"
#include "gui/status.h"
#include "gui/tiles.h"
#include "gui/widget.h"
#include "world/house.h"
#include "world/map.h"
#include "world/random.h"
#include "world/unit.h"

#include <cstring>

// Works out what a factory may build, lets the player choose in a window, and starts or cancels
// the work. The buildable mask comes first, because computing it also rewrites the `available`
// marks in the shared type tables. Structure_StartProduction then takes a type from its caller or
// the window, creates the product's record and links it to the factory, and the structure loop
// runs the countdown. Cancelling frees that record and refunds the share of work done. A starport
// links nothing to itself: its orders are chained on the house until delivery.
int16_t g_starportStock[UNIT_MAX];
// Index of the starport that took the latest order; a further order overwrites it.
uint16_t g_starportOrderStructure;
uint8_t g_factoryConstructionYard;

void Structure_Credit(House *h, uint32_t amount)
{
    // The sum is formed in 32 bits before the clamp, so 60000 credits plus 10000 are stored as
    // 65535 instead of wrapping to 4464.
    uint32_t credits = h->credits + amount;
    h->credits = static_cast<uint16_t>(credits > 0xFFFF ? 0xFFFF : credits);
}

const char *Structure_String(uint16_t stringId)
{
    const char *text = String_Get(stringId);
    return text != nullptr ? text : "";
}

void Structure_PostString(uint16_t stringId, int16_t importance)
{
    // The text goes in as an argument, not as the format, so a percent sign in it is printed as it
    // stands.
    Status_PostMessage("%s", importance, Structure_String(stringId));
}

static bool HasAll(uint32_t owned, uint32_t needed)
{
    return (owned & needed) == needed;
}

static uint32_t UnitFactoryTypes(Structure *s, const StructureTypeInfo &info, uint32_t owned)
{
    // The marks live in the global table, not in the factory, so they are cleared first and
    // describe only the factory asked about last.
    for (UnitTypeInfo &row : g_unitTypeInfo) row.o.available = 0;
    uint32_t result = 0;
    // The creating house decides the range of units, so a factory that changes hands keeps it;
    // prerequisites are checked against the present owner's structures.
    uint16_t creator = s->creatorHouseId;
    for (uint8_t entry : info.buildableUnits) {
        if (entry >= UNIT_MAX) continue;
        uint8_t t = entry;
        if (t == UNIT_TRIKE && creator == HOUSE_VINTA) t = UNIT_RAIDER_TRIKE;
        UnitTypeInfo &unit = g_unitTypeInfo[t];
        int needed = unit.o.upgradeLevelNeeded;
        if (t == UNIT_SIEGE_TANK && creator == HOUSE_VINTA) needed--;
        // The range test on the creator must come before the shift, since houseMask has 16 bits
        // and an invalid id of 0xFF would shift past them.
        if (!HasAll(owned, unit.o.prerequisites) || creator >= 16 || !(unit.o.houseMask >> creator & 1)) continue;
        if (s->upgradeLevel >= needed) {
            unit.o.available = 1;
            result |= 1u << t;
        } else if (s->upgradePoints != 0 && s->upgradeLevel + 1 >= needed) {
            // Marked for the list but left out of the mask: at level 1 a unit that needs level 2
            // gets 0xFF, while one that needs level 3 stays 0.
            unit.o.available = 0xFF;
        }
    }
    return result;
}

// Computer yards skip prerequisites and upgrade levels; the campaign step and the house mask bind
// them as they do the player.
static uint32_t YardTypes(Structure *s, const House *h)
{
    uint32_t result = 0;
    int c = g_campaignId;
    bool player = s->o.houseId == g_playerHouseId;
    for (uint8_t i = 0; i < STRUCTURE_MAX; i++) {
        StructureTypeInfo &row = g_structureTypeInfo[i];
        row.o.available = 0;
        uint32_t prerequisites = row.o.prerequisites;
        int campaign = row.o.campaign;
        // After the first campaign step this house needs no barracks for the WOR, and the 2 set
        // here opens it from g_campaignId 1.
        if (i == STRUCTURE_WOR && s->o.houseId == HOUSE_BREVANOTH && c != 0) {
            prerequisites &= ~(1u << STRUCTURE_BARRACKS);
            campaign = 2;
        }
        // The table counts campaign steps from 1, so a value of 4 is met from g_campaignId 3.
        // Outside HOUSE_BREVANOTH the light factory ignores its row and opens at 1.
        bool campaignOk = i == STRUCTURE_LIGHT_FACTORY && s->o.houseId != HOUSE_BREVANOTH ? c >= 1 : c >= campaign - 1;
        if (player && !HasAll(h->ownedTypes, prerequisites)) continue;
        if (!campaignOk || !(row.o.houseMask >> s->o.houseId & 1)) continue;
        if (s->upgradeLevel >= row.o.upgradeLevelNeeded || !player) {
            row.o.available = 1;
            result |= 1u << i;
        } else if (s->upgradePoints != 0 && s->upgradeLevel + 1 >= row.o.upgradeLevelNeeded) {
            row.o.available = 0xFF;
        }
    }
    return result;
}

// The bits are structure types for a yard and unit types for other factories. The starport's full
// mask names no real offer: it only tells Structure_StartProduction that the list is not empty,
// and StarportFill finds the stock. Asking about another factory of the same kind rewrites the
// marks, so the mask must be fetched just before the window opens.
uint32_t Structure_GetBuildableTypes(Structure *s)
{
    const StructureTypeInfo *info = Structure_Info(s);
    if (info == nullptr || s->o.houseId >= HOUSE_MAX) return 0;
    const House *h = House_PoolGet(s->o.houseId);
    switch (s->o.type) {
    case STRUCTURE_LIGHT_FACTORY:
    case STRUCTURE_HEAVY_FACTORY:
    case STRUCTURE_HIGH_TECH:
    case STRUCTURE_WOR:
    case STRUCTURE_BARRACKS:
        return UnitFactoryTypes(s, *info, h->ownedTypes);
    case STRUCTURE_CONSTRUCTION_YARD:
        return YardTypes(s, h);
    case STRUCTURE_STARPORT:
        return 0xFFFFFFFFu;
    default:
        return 0;
    }
}

bool Structure_CanUpgrade(Structure *s)
{
    const StructureTypeInfo *info = Structure_Info(s);
    if (info == nullptr) return false;
    uint8_t level = s->upgradeLevel;
    // Only three levels have a next one.
    if (level >= 3) return false;
    // With 5 in the table the upgrade opens at g_campaignId 4; 0 means the table offers none from
    // this level.
    int n = info->upgradeCampaign[level];
    int c = g_campaignId;
    if (s->o.houseId == HOUSE_BREVANOTH) {
        if (s->o.type == STRUCTURE_HIGH_TECH) return false;
        // The WOR's first upgrade is the exception: it opens from g_campaignId 4 even when the
        // table has no step for it or a later one.
        if (n == 0 || c + 1 < n) return s->o.type == STRUCTURE_WOR && level == 0 && c > 3;
    } else {
        // UpgradeStep lifts this factory from level 2 straight to 3, so the purchase of level 2
        // waits for the campaign value that belongs to level 3.
        if (s->o.houseId == HOUSE_VINTA && s->o.type == STRUCTURE_HEAVY_FACTORY && level == 1 &&
            c < g_structureTypeInfo[STRUCTURE_HEAVY_FACTORY].upgradeCampaign[2]) {
            return false;
        }
        if (n == 0 || c + 1 < n) return false;
    }
    // The yard's second upgrade also waits until the house owns what a rocket turret requires.
    if (s->o.type == STRUCTURE_CONSTRUCTION_YARD && level == 1 && s->o.houseId < HOUSE_MAX) {
        return HasAll(House_PoolGet(s->o.houseId)->ownedTypes, g_structureTypeInfo[STRUCTURE_ROCKET_TURRET].o.prerequisites);
    }
    return true;
}

// Picks the default product, the lowest type number on offer. An empty mask also gives 0, which is
// a real type, so Structure_StartProduction turns away an empty mask first.
static uint16_t LowestBit(uint32_t mask)
{
    for (uint16_t i = 0; i < 32; i++) {
        if (mask >> i & 1) return i;
    }
    return 0;
}

// The starport's offer: how many of each type could still be delivered,
// found by reserving records and giving them back.
static void StarportFill(uint8_t houseId)
{
    uint16_t counts[UNIT_MAX] = {};
    Unit *reserved[UNIT_POOL_SIZE];
    uint16_t reservedCount = 0;
    g_loadInProgress++;
    // A pass reserves at most one record per type, so when free records run short the types share
    // them instead of the first one taking the lot. The passes end when none could be added.
    for (bool progress = true; progress;) {
        progress = false;
        for (uint8_t t = 0; t < UNIT_MAX; t++) {
            if (g_starportStock[t] <= 0 || counts[t] >= g_starportStock[t]) continue;
            Unit *u = reservedCount < UNIT_POOL_SIZE ? Unit_PoolAllocate(0xFFFF, t, houseId) : nullptr;
            if (u == nullptr) continue;
            reserved[reservedCount++] = u;
            counts[t]++;
            progress = true;
        }
    }
    g_loadInProgress--;
    // Stock 0 takes a type off the list. Negative stock, or stock for which no record was free,
    // shows as sold out; otherwise the mark is the number that can be delivered.
    for (uint8_t t = 0; t < UNIT_MAX; t++) {
        uint8_t &available = g_unitTypeInfo[t].o.available;
        if (g_starportStock[t] == 0) available = 0;
        else if (g_starportStock[t] < 0 || counts[t] == 0) available = 0xFF;
        else available = static_cast<uint8_t>(counts[t]);
    }
    // Freed in reverse, so that the live list ends as it was.
    while (reservedCount > 0) Unit_PoolFree(reserved[--reservedCount]);
}

// A place whose footprint lies wholly on the house's slabs.
static bool SlabSiteExists(uint8_t houseId, uint8_t type)
{
    uint16_t layout = g_structureTypeInfo[type].layout;
    if (layout >= LAYOUT_MAX) return false;
    // Tries the 64 by 64 tile numbers as the footprint's origin; an offset that leaves the map
    // gives 0xFFFF and rules the place out.
    for (PackedTile tile = 0; tile < 4096; tile++) {
        bool fits = true;
        for (uint8_t i = 0; i < g_footprintTileCount[layout] && fits; i++) {
            PackedTile t = Structure_OffsetTile(tile, g_footprintTiles[layout][i]);
            fits = t != 0xFFFF && Map_TerrainTypeAt(t) == TERRAIN_SLAB && g_mapTiles[t].houseId == houseId;
        }
        if (fits) return true;
    }
    return false;
}

// Only the player's structures report their orders and switches; what a
// computer house builds stays off the status line.
static void PostForPlayer(const Structure *s, uint16_t stringId)
{
    if (s->o.houseId == g_playerHouseId) Structure_PostString(stringId, 2);
}

static bool StarportOrder(Structure *s, House *h)
{
    for (FactoryItem &item : g_factoryItems) {
        if (item.type >= UNIT_MAX) continue;
        while (item.ordered > 0) {
            g_loadInProgress++;
            Unit *u = Unit_New(0xFFFF, static_cast<uint8_t>(item.type), h->index, UNIT_OFF_MAP, 0);
            g_loadInProgress--;
            if (u == nullptr) {
                // The window charged its price for the unit that cannot come.
                Structure_Credit(h, item.price);
                PostForPlayer(s, 136);
                break;
            }
            g_starportOrderStructure = s->o.index;
            // The delay is set only when no delivery is pending, so a later order joins the one
            // under way without putting it off.
            if (h->starportCountdown == 0) h->starportCountdown = g_houseTypeInfo[h->index].starportDelay;
            // The new unit goes to the head of the chain and links to the former head: ordering 20
            // and then 21 leaves 21, 20, 0xFF. The link has 8 bits and 0xFF ends the chain.
            u->o.linkedIndex = h->starportOrderHead == 0xFFFF ? 0xFF : static_cast<uint8_t>(h->starportOrderHead);
            h->starportOrderHead = u->o.index;
            int16_t &stock = g_starportStock[item.type];
            stock = static_cast<int16_t>(stock - 1);
            // A stock that runs out becomes -1 rather than 0, so StarportFill still lists the type
            // as sold out.
            if (stock == 0) stock = -1;
            item.ordered--;
        }
    }
    return true;
}

// Runs the factory window; the type to build, or 0xFFFF when nothing more is
// to be done (*result then holds the answer).
static uint16_t FactoryWindow(Structure *s, House *h, uint16_t upgradeCost, bool *result)
{
    bool starport = s->o.type == STRUCTURE_STARPORT;
    // Kept so that the displayed 256 colours, three bytes each, can be put back once the window
    // closes.
    if (g_palette1 != nullptr) memcpy(g_palette1, g_displayedPalette, 768);
    GUI_SetSelectionMode(0);
    Timer_SetTimer(2, 0);
    uint8_t answer = Factory_RunWindow(g_factoryConstructionYard, starport ? 1 : 0, upgradeCost);
    Timer_SetTimer(2, 1);
    Sprites_LoadIconFile();
    if (g_palette1 != nullptr) GFX_SetPalette(g_palette1);
    GUI_SetSelectionMode(4);

    *result = false;
    if (answer == 0) return 0xFFFF;
    if (answer == 2) {
        Structure_SetUpgrading(s, 1, nullptr);
        return 0xFFFF;
    }
    if (starport) {
        *result = StarportOrder(s, h);
        return 0xFFFF;
    }
    uint16_t chosen = 0xFFFF;
    for (const FactoryItem &item : g_factoryItems) {
        if (item.ordered <= 0) continue;
        // Earlier work is refunded before the new type is noted. Structure_StartProduction then
        // finds objectType already equal to the choice and the link empty, and goes on to create
        // the product.
        Structure_CancelProduction(s);
        s->objectType = item.type;
        // Types 0 and 1 are the concrete slabs themselves, so they need no slab site. Declining at
        // the hint builds nothing, and the work cancelled above stays cancelled.
        if (s->o.type == STRUCTURE_CONSTRUCTION_YARD && item.type > 1 && item.type < STRUCTURE_MAX &&
            !SlabSiteExists(h->index, static_cast<uint8_t>(item.type)) &&
            Hint_Show(359, g_structureTypeInfo[item.type].o.iconSpriteId) != 0) {
            return 0xFFFF;
        }
        chosen = item.type;
    }
    return chosen;
}

// True means that work began, that the starport took its orders, or that PRODUCTION_CHOOSE was
// asked of a starport. For other factories PRODUCTION_CHOOSE only stores a default in objectType
// and returns false.
bool Structure_StartProduction(Structure *s, uint16_t typeOrCode)
{
    const StructureTypeInfo *info = Structure_Info(s);
    if (info == nullptr || !(info->o.typeFlags & STRUCTUREFLAG_FACTORY) || s->o.houseId >= HOUSE_MAX) return false;
    House *h = House_PoolGet(s->o.houseId);
    bool yard = s->o.type == STRUCTURE_CONSTRUCTION_YARD;

    Structure_SetRepairing(s, 0, nullptr);
    if (typeOrCode == PRODUCTION_UPGRADE) {
        Structure_SetUpgrading(s, 1, nullptr);
        return false;
    }

    uint16_t type = typeOrCode;
    if (typeOrCode == PRODUCTION_CHOOSE || typeOrCode == PRODUCTION_WINDOW) {
        uint16_t upgradeCost = 0;
        // Upgrades are offered at full hit points only. The price shown matches what UpgradeStep
        // takes: 100 points at 5 a step make 20 payments of cost / 40, so a cost of 400 gives 20
        // times 10, or 200.
        if (Structure_CanUpgrade(s) && s->o.hitpoints == info->o.hitpoints) upgradeCost = info->o.cost / 2;
        if (s->o.type == STRUCTURE_STARPORT || (s->o.houseId == HOUSE_BREVANOTH && s->o.type == STRUCTURE_HIGH_TECH)) {
            upgradeCost = 0;
        }

        uint32_t mask = Structure_GetBuildableTypes(s);
        if (mask == 0) {
            s->objectType = 0;
            return false;
        }
        if (yard) {
            g_factoryConstructionYard = 1;
            for (uint8_t i = 0; i < STRUCTURE_MAX; i++) {
                if (mask >> i & 1) g_structureTypeInfo[i].o.available = 1;
            }
            if (typeOrCode == PRODUCTION_CHOOSE) {
                s->objectType = LowestBit(mask);
                return false;
            }
        } else {
            g_factoryConstructionYard = 0;
            if (s->o.type == STRUCTURE_STARPORT) {
                StarportFill(s->o.houseId);
            } else {
                for (uint8_t i = 0; i < UNIT_MAX; i++) {
                    if (mask >> i & 1) g_unitTypeInfo[i].o.available = 1;
                }
                if (typeOrCode == PRODUCTION_CHOOSE) {
                    s->objectType = LowestBit(mask);
                    return false;
                }
            }
        }
        if (typeOrCode == PRODUCTION_CHOOSE) {
            // No unit has this number, so the range check in ProductionStep turns it away.
            s->objectType = 0xFFFE;
            return true;
        }
        bool result;
        type = FactoryWindow(s, h, upgradeCost, &result);
        if (type == 0xFFFF) return result;
    }

    if (type >= (yard ? uint16_t{STRUCTURE_MAX} : uint16_t{UNIT_MAX})) return false;
    // A different type cancels and refunds the present work. If the same type is still linked, the
    // next test leaves it as it is.
    if (s->objectType != type) Structure_CancelProduction(s);
    if (s->o.linkedIndex != 0xFF) return false;

    const ObjectTypeInfo *product;
    uint16_t index;
    if (yard) {
        // The product's record is taken now, not on completion, so a full pool shows at once,
        // before credits are spent.
        Structure *made = Structure_New(0xFFFF, static_cast<uint8_t>(type), s->o.houseId, 0xFFFF);
        product = &g_structureTypeInfo[type].o;
        index = made != nullptr ? made->o.index : 0xFFFF;
    } else {
        Unit *made = Unit_New(0xFFFF, static_cast<uint8_t>(type), s->o.houseId, UNIT_OFF_MAP, 0);
        product = &g_unitTypeInfo[type].o;
        index = made != nullptr ? made->o.index : 0xFFFF;
    }
    s->o.flags.onHold = 0;
    if (index == 0xFFFF) {
        PostForPlayer(s, 136);
        return false;
    }
    s->objectType = type;
    s->o.linkedIndex = static_cast<uint8_t>(index);
    // The countdown is in 1/256 of a build time unit: 48 gives 12288. From a build time of 256 up,
    // the 16-bit field holds at 65535.
    uint32_t work = static_cast<uint32_t>(product->buildTime) * 256;
    s->countdown = static_cast<uint16_t>(work > 0xFFFF ? 0xFFFF : work);
    s->state = 1;
    Structure_RefreshAnimation(s);

    if (s->o.houseId == g_playerHouseId) {
        char text[160];
        String_Format(text, sizeof(text), Structure_String(137), {Structure_String(product->labelStringId)});
        Status_PostMessage("%s", 2, text);
    }
    return true;
}

// Frees the linked product and pays back the worked-off share of its cost. With build time 64 and
// countdown 8192, 32 units are left and 32 done; 32 * 256 / 64 is 128, and a cost of 600 returns
// 300. The type comes from the linked record, not from objectType, so it is read before the record
// is freed.
void Structure_CancelProduction(Structure *s)
{
    if (s == nullptr || s->o.linkedIndex == 0xFF || s->o.houseId >= HOUSE_MAX) return;
    const ObjectTypeInfo *info = nullptr;
    if (s->o.type == STRUCTURE_CONSTRUCTION_YARD) {
        if (s->o.linkedIndex < STRUCTURE_INDEX_WALL) {
            Structure *linked = Structure_PoolGet(s->o.linkedIndex);
            if (linked->o.type < STRUCTURE_MAX) info = &g_structureTypeInfo[linked->o.type].o;
            Structure_PoolFree(linked);
        }
    } else if (s->o.linkedIndex < UNIT_POOL_SIZE) {
        Unit *linked = Unit_PoolGet(s->o.linkedIndex);
        if (linked->o.type < UNIT_MAX) info = &g_unitTypeInfo[linked->o.type].o;
        Unit_PoolFree(linked);
    }
    if (info != nullptr) {
        uint32_t buildTime = info->buildTime != 0 ? info->buildTime : 1;
        uint32_t left = s->countdown >> 8;
        uint32_t done = left < buildTime ? buildTime - left : 0;
        Structure_Credit(House_PoolGet(s->o.houseId), (done * 256 / buildTime) * info->cost >> 8);
    }
    s->countdown = 0;
    s->o.linkedIndex = 0xFF;
    s->o.flags.onHold = 0;
}

// Takes 1 for on, 0 for off and -1 to toggle, and returns true only when the switch changed.
bool Structure_SetUpgrading(Structure *s, int8_t on, Widget *widget)
{
    if (s == nullptr) return false;
    if (on == -1) on = s->o.flags.upgrading ? 0 : 1;
    if (on == 0) {
        if (!s->o.flags.upgrading) return false;
        PostForPlayer(s, 140);
        s->o.flags.upgrading = 0;
        s->o.flags.onHold = 0;
        Widget_SetNormal(widget, false);
        return true;
    }
    // Upgrade points of 0 mean that no further upgrade is open, so there is nothing to start.
    if (s->o.flags.upgrading || s->upgradePoints == 0) return false;
    PostForPlayer(s, 141);
    s->o.flags.repairing = 0;
    s->o.flags.upgrading = 1;
    // Holds production back during the upgrade; switching off by hand releases it.
    s->o.flags.onHold = 1;
    Widget_SetSelected(widget, false);
    return true;
}

bool Structure_SetRepairing(Structure *s, int8_t on, Widget *widget)
{
    const StructureTypeInfo *info = Structure_Info(s);
    if (info == nullptr) return false;
    if (g_enhancedRules && s->o.flags.upgrading) return false;
    // A record that is not allocated skips the on branch, so a repair can be ended there but not
    // begun.
    if (s->o.flags.allocated) {
        if (on == -1) on = s->o.flags.repairing ? 0 : 1;
        if (on == 1) {
            if (s->o.flags.repairing || s->o.hitpoints >= info->o.hitpoints) return false;
            PostForPlayer(s, 139);
            s->o.flags.repairing = 1;
            s->o.flags.onHold = 1;
            Widget_SetSelected(widget, false);
            return true;
        }
    }
    if (!s->o.flags.repairing) return false;
    PostForPlayer(s, 138);
    s->o.flags.repairing = 0;
    s->o.flags.onHold = 0;
    Widget_SetNormal(widget, false);
    return true;
}

static bool HouseHasCarryall(uint8_t houseId)
{
    PoolFilter filter = {houseId, UNIT_CARRYALL, 0xFFFF};
    return Unit_PoolFindNext(&filter) != nullptr;
}

int16_t Structure_ChooseNextBuild(Structure *s)
{
    if (Structure_Info(s) == nullptr || s->o.houseId >= HOUSE_MAX) return -1;
    // Only types 0 to 15 are considered, which for units ends at the quad.
    uint32_t mask = Structure_GetBuildableTypes(s) & 0xFFFF;
    if (s->o.type == STRUCTURE_CONSTRUCTION_YARD) {
        // Slots are read in order, so the first one the yard can build now wins. Type 0 marks an
        // empty slot.
        for (const RebuildSlot &slot : House_PoolGet(s->o.houseId)->rebuildSlots) {
            if (slot.type != 0 && slot.type < 16 && (mask >> slot.type & 1)) return static_cast<int16_t>(slot.type);
        }
        return -1;
    }
    if (s->o.type == STRUCTURE_HIGH_TECH && HouseHasCarryall(s->o.houseId)) mask &= ~(1u << UNIT_CARRYALL);
    int16_t best = -1;
    for (uint8_t t = 0; t < 16; t++) {
        if (!(mask >> t & 1)) continue;
        uint8_t r = Random_ShiftByte();
        // The first candidate is taken, and a higher priority replaces it. One time in four, when
        // the low two bits are 0, a candidate wins whatever its priority, so the choice varies.
        if ((r & 3) == 0 || best == -1 || g_unitTypeInfo[t].o.buildPriority > g_unitTypeInfo[best].o.buildPriority) best = t;
    }
    return best;
}
