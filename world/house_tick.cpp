// The house tick: credits within storage, upkeep, harvester and starport
// deliveries, scenario reinforcements, the palace missile countdown and the
// starport's stock.
#include "world/house.h"

#include "audio/sound.h"
#include "frame/game.h"
#include "frame/strings.h"
#include "frame/timer.h"
#include "gui/status.h"
#include "world/map.h"
#include "world/random.h"
#include "world/scenario.h"
#include "world/structure.h"
#include "world/tables.h"
#include "world/unit.h"

#include <algorithm>
#include <initializer_list>

uint32_t g_houseUpkeepTime;
uint16_t g_creditsOverStorage;

static uint32_t s_houseCreditsTick;
static uint32_t s_houseStarportTick;
static uint32_t s_houseReinforcementTick;
static uint32_t s_houseMissileTick;
static uint32_t s_houseStockTick;

void House_StartTickTimers()
{
    // With all due times at 0, the first tick finds every job due.
    for (uint32_t *due : {&g_houseUpkeepTime, &s_houseCreditsTick, &s_houseStarportTick, &s_houseReinforcementTick,
                          &s_houseMissileTick, &s_houseStockTick}) {
        *due = 0;
    }
}

// Tells whether a job is due and books its next run from the present clock, not from the old due
// time. With 900 due, an interval of 900 and the clock at 950, the next run is at 1850, so a late
// tick does not lead to a burst of runs.
static bool Fire(uint32_t *due, uint32_t interval)
{
    if (g_timerGame < *due) return false;
    *due = g_timerGame + interval;
    return true;
}

static void PostString(uint16_t id, int16_t importance)
{
    Status_PostMessage("%s", importance, String_Get(id));
}

// The unit at the head of an object's link, or none for the end mark 0xFF, a number outside the
// pool or a slot no longer in use.
static Unit *LinkedUnit(const Object *o)
{
    if (o->linkedIndex == 0xFF || o->linkedIndex >= UNIT_POOL_SIZE) return nullptr;
    Unit *u = Unit_PoolGet(o->linkedIndex);
    return u->o.flags.used ? u : nullptr;
}

// Warns when the credits pass 200/256 of the storage, about 78 percent. With a storage of 1000,
// 785 credits give 200 and stay silent, while 786 give 201. A storage of 0 has to return early, as
// it is the divisor.
static void StorageWarning(const House *h)
{
    if (g_campaignId < 2 || h->storage == 0 || h->credits == 0) return;
    if (h->credits * 256u / h->storage > 200) PostString(322, 0);
}

void House_CheckCredits(House *h)
{
    if (h->index != g_playerHouseId) {
        h->credits = std::min(h->credits, h->storage);
        return;
    }
    // The player may hold the larger of the two: with a storage of 1000 and an allowance of 1500,
    // 1800 credits drop to 1500.
    uint16_t limit = std::max(g_creditsOverStorage, h->storage);
    if (h->credits > limit) {
        h->credits = limit;
        PostString(145, 1);
    }
    if (g_creditsOverStorage < h->storage) {
        // Once the storage exceeds the allowance, the allowance is given up; losing storage later
        // does not bring it back here.
        g_creditsOverStorage = 0;
        StorageWarning(h);
    } else if (g_creditsOverStorage == 0) {
        StorageWarning(h);
    } else if (h->credits <= 99) {
        PostString(331, 0);
    }
}

// Looks at the unit linked to each structure, then to each carryall, and last asks for any
// harvester of the house. Which structure type is passed over depends on the rules in force.
static bool HasHarvester(const House *h)
{
    PoolFilter filter = {h->index, 0xFFFF, 0xFFFF};
    for (Structure *s = Structure_PoolFindNext(&filter); s != nullptr; s = Structure_PoolFindNext(&filter)) {
        if (!g_enhancedRules && s->o.type == STRUCTURE_HEAVY_FACTORY) continue;
        if (g_enhancedRules && s->o.type == STRUCTURE_CONSTRUCTION_YARD) continue;
        Unit *u = LinkedUnit(&s->o);
        if (u != nullptr && u->o.type == UNIT_HARVESTER) return true;
    }
    PoolFilter carriers = {h->index, UNIT_CARRYALL, 0xFFFF};
    for (Unit *c = Unit_PoolFindNext(&carriers); c != nullptr; c = Unit_PoolFindNext(&carriers)) {
        Unit *u = LinkedUnit(&c->o);
        if (u != nullptr && u->o.type == UNIT_HARVESTER) return true;
    }
    return Unit_AnyOfType(h->index, UNIT_HARVESTER);
}

static Structure *FirstOfType(uint8_t houseId, uint8_t type, bool empty)
{
    PoolFilter filter = {houseId, type, 0xFFFF};
    for (Structure *s = Structure_PoolFindNext(&filter); s != nullptr; s = Structure_PoolFindNext(&filter)) {
        if (!empty || s->o.linkedIndex == 0xFF) return s;
    }
    return nullptr;
}

// Sends a harvester only to a house that has a refinery, which is also its destination. If the
// delivery fails, the next credits run tries again.
static void CheckHarvester(House *h)
{
    if (HasHarvester(h)) return;
    Structure *refinery = FirstOfType(h->index, STRUCTURE_REFINERY, false);
    if (refinery == nullptr) return;
    Unit *u = Unit_DeliverToHouse(h->index, UNIT_HARVESTER, Index_Make(refinery->o.index, INDEX_STRUCTURE));
    if (u != nullptr && h->index == g_playerHouseId) PostString(50, 0);
}

static void DeliverStarportOrder(House *h)
{
    Structure *starport = nullptr;
    if (g_starportOrderStructure < STRUCTURE_POOL_SIZE) {
        Structure *s = Structure_PoolGet(g_starportOrderStructure);
        // The recorded starport may be gone or belong to another house by now, so the slot is
        // checked before use. Unlike the fallback, it need not be empty.
        if (s->o.flags.used && s->o.type == STRUCTURE_STARPORT && s->o.houseId == h->index) starport = s;
    }
    if (starport == nullptr) starport = FirstOfType(h->index, STRUCTURE_STARPORT, true);
    if (starport == nullptr) {
        // A countdown of 1 reaches 0 at the next starport run, so the delivery is tried again
        // then, with the order intact.
        h->starportCountdown = 1;
        return;
    }
    Unit *frigate = Unit_DeliverToHouse(h->index, UNIT_FRIGATE, Index_Make(starport->o.index, INDEX_STRUCTURE));
    if (frigate == nullptr) {
        h->starportCountdown = 1;
        return;
    }
    // The frigate takes over the whole chain of ordered units, so the house's head is cleared only
    // once a frigate exists.
    frigate->o.linkedIndex = static_cast<uint8_t>(h->starportOrderHead);
    h->starportOrderHead = 0xFFFF;
    frigate->o.flags.carrying = 1;
    Sound_PlayFeedback(38);
    h->starportCountdown = h->index < HOUSE_MAX ? g_houseTypeInfo[h->index].starportDelay : 1;
}

static void LowerCountdown(uint16_t *countdown)
{
    // Stops at 0; one more step would wrap to 65535.
    if (*countdown != 0) (*countdown)--;
}

static void RefillStock()
{
    uint16_t t = Random_LcgRange(0, 26);
    int16_t &s = g_starportStock[t];
    if (s == 0 || s >= 10) return;
    // A stock of -1 goes straight to 1, because a stock of 0 is left alone above and would not
    // grow here again.
    s = s == -1 ? 1 : static_cast<int16_t>(s + 1);
}

static Unit *SlotUnit(const Reinforcement &r)
{
    if (r.unitIndex >= UNIT_POOL_SIZE) return nullptr;
    Unit *u = Unit_PoolGet(r.unitIndex);
    return u->o.flags.used ? u : nullptr;
}

// Gives a repeating entry a new unit of the same type and house, kept off the map until its time
// comes. If none can be made, timeLeft stays at 0 and the entry does not run again.
static void RenewSlot(Reinforcement &r, const Unit *delivered)
{
    if (r.repeat == 0) return;
    g_loadInProgress++;
    Unit *u = Unit_New(0xFFFF, delivered->o.type, delivered->o.houseId, UNIT_OFF_MAP, 0);
    g_loadInProgress--;
    if (u == nullptr) return;
    r.unitIndex = u->o.index;
    r.timeLeft = r.timeBetween;
}

static void DeliverReinforcements()
{
    Unit *carrier = nullptr;
    for (Reinforcement &r : g_scenario.reinforcements) {
        if (r.unitIndex == 0xFFFF || r.timeLeft == 0) continue;
        if (--r.timeLeft != 0) continue;
        Unit *u = SlotUnit(r);
        if (u == nullptr) continue;
        uint8_t houseId = u->o.houseId;

        if (r.location < 4) {
            // An entry that finds no place is dropped for good; its unit
            // stays off the map.
            PackedTile tile = Map_PickLocationTile(r.location, houseId);
            if (tile == 0 || !Unit_PutOnMapAt(u, Tile_PackedToCentre(tile))) continue;
        } else if (r.location < 8) {
            // One carryall serves all the airborne entries of a run; it is made for the first of
            // them and sent to that entry's location.
            if (carrier == nullptr) {
                WorldPos start = Tile_PackedToCentre(Map_PickLocationTile(Random_ShiftByte() & 3, houseId));
                carrier = Unit_New(0xFFFF, UNIT_CARRYALL, houseId, start, 100);
                if (carrier == nullptr) {
                    r.timeLeft = 1;
                    continue;
                }
                carrier->o.flags.byScenario = 1;
                Unit_SetMoveTarget(carrier, Index_Make(Map_PickLocationTile(r.location, houseId), INDEX_TILE));
            }
            // The unit goes to the head of the carrier's chain, so its own link must take the old
            // head first. After units 30 and 31 an empty carrier's chain is 31, 30, 0xFF.
            u->o.linkedIndex = carrier->o.linkedIndex;
            carrier->o.linkedIndex = static_cast<uint8_t>(u->o.index);
            carrier->o.flags.carrying = 1;
            r.unitIndex = 0xFFFF;
        } else {
            continue;
        }
        RenewSlot(r, u);
    }
}

void House_Tick()
{
    if (g_debugScenario) return;
    // All the timers are asked before any work is done, so each is booked once per tick and one
    // answer holds for every house.
    bool credits = Fire(&s_houseCreditsTick, 900);
    bool upkeep = Fire(&g_houseUpkeepTime, 10800);
    bool starport = Fire(&s_houseStarportTick, 180);
    bool reinforcements = Fire(&s_houseReinforcementTick, g_debugGame ? 60 : 600);
    bool missile = Fire(&s_houseMissileTick, 60);
    bool stock = Fire(&s_houseStockTick, 1800);

    if (missile && g_missileCountdown != 0) {
        // The sound follows the count before it is lowered: a countdown of 3 plays 43, 42 and 41
        // on successive runs, and the missile leaves with the last.
        uint16_t n = g_missileCountdown--;
        Sound_PlayFeedback(static_cast<int16_t>(40 + n));
        if (g_missileCountdown == 0) Unit_LaunchPendingMissile(Map_PickLocationTile(4, static_cast<uint8_t>(g_playerHouseId)));
    }
    if (stock) RefillStock();
    if (reinforcements) DeliverReinforcements();

    PoolFilter filter = {0xFF, 0xFFFF, 0xFFFF};
    for (House *h = House_PoolFindNext(&filter); h != nullptr; h = House_PoolFindNext(&filter)) {
        if (credits) {
            House_CheckCredits(h);
            CheckHarvester(h);
        }
        if (starport && h->starportOrderHead != 0xFFFF) {
            LowerCountdown(&h->starportCountdown);
            if (h->starportCountdown == 0) DeliverStarportOrder(h);
        }
        if (credits) {
            House_RecountPower(h->index);
            Structure_ApplyPowerBalance(h->index);
            LowerCountdown(&h->enemyWarningCountdown);
            LowerCountdown(&h->wormWarningCountdown);
            LowerCountdown(&h->attackWarningCountdown);
            // At most one harvester per house is sent in a run, and the number pending shrinks
            // only when a delivery succeeds.
            if (h->harvesterPending != 0 && Unit_DeliverToHouse(h->index, UNIT_HARVESTER, 0) != nullptr) {
                h->harvesterPending--;
            }
        }
        // The charge is one credit plus one for each full 32 of power usage, so a usage of 100
        // costs 4. It is held to the credits at hand: 3 credits go to 0 instead of wrapping.
        if (upkeep) h->credits = static_cast<uint16_t>(h->credits - std::min<uint16_t>(h->credits, h->powerUsage / 32 + 1));
    }
}
