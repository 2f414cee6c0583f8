// The structure loop: palace countdowns, wear, upgrades, repairs, production
// and the scripts on four timers of its own, and the power cap.
#include "world/structure_internal.h"

#include "audio/sound.h"
#include "frame/game.h"
#include "frame/strings.h"
#include "frame/timer.h"
#include "gui/gui.h"
#include "gui/status.h"
#include "world/house.h"
#include "world/speed.h"
#include "world/unit.h"

#include <initializer_list>

// Due times on the game clock; neither saved nor reset by a scenario start.
static uint32_t s_structureDegradeTick;
static uint32_t s_structureWorkTick;
static uint32_t s_structureScriptTick;
static uint32_t s_structurePalaceTick;

// A due time of 0 has already come, so the timers fire on the next pass instead of waiting out an
// interval; the wear timer still needs a g_campaignId above 1.
void Structure_StartLoopTimers()
{
    for (uint32_t *due : {&s_structureDegradeTick, &s_structureWorkTick, &s_structureScriptTick, &s_structurePalaceTick}) {
        *due = 0;
    }
}

// Puts x in the low 16 bits and y in the high 16: x 0x0100 and y 0x0200 give 0x02000100.
uint32_t Structure_SoundPosition(WorldPos pos)
{
    return static_cast<uint32_t>(pos.x) | static_cast<uint32_t>(pos.y) << 16;
}

void Structure_RestartScript(Structure *s)
{
    Script_InitEngine(&s->o.script, g_structureScript);
    Script_StartEntry(&s->o.script, s->o.type);
}

// A timer whose due time has come moves on and reports true.
static bool TimerFires(uint32_t *due, uint16_t interval)
{
    // The next due time counts from now, not from the old one, so a late pass fires once and does
    // not catch up on missed intervals.
    if (*due > g_timerGame) return false;
    *due = g_timerGame + interval;
    return true;
}

// Production speed in 1/256: the factory's health, capped for computers.
static uint16_t WorkRate(const Structure *s, const StructureTypeInfo &info)
{
    uint32_t rate = 256;
    // Damage slows work in proportion: 100 of 400 hit points give a rate of 64, a quarter of full
    // speed.
    if (s->o.hitpoints < info.o.hitpoints) rate = static_cast<uint32_t>(s->o.hitpoints) * 256 / info.o.hitpoints;
    return static_cast<uint16_t>(rate);
}

// Pays for one step of an upgrade and takes 5 points off. From 100 points, 19 steps leave 5 and
// the twentieth raises the level. When credits run short the upgrade stops, but the points stay,
// so it can resume from there.
static void UpgradeStep(Structure *s, House *h, const StructureTypeInfo &info)
{
    uint16_t step = info.o.cost / 40;
    if (h->credits < step) {
        s->o.flags.upgrading = 0;
        return;
    }
    h->credits = static_cast<uint16_t>(h->credits - step);
    if (s->upgradePoints >= 6) {
        s->upgradePoints = static_cast<uint8_t>(s->upgradePoints - 5);
        return;
    }
    s->o.flags.upgrading = 0;
    s->upgradeLevel++;
    if (s->o.houseId == HOUSE_VINTA && s->o.type == STRUCTURE_HEAVY_FACTORY && s->upgradeLevel == 2) s->upgradeLevel = 3;
    // Judged after the level has gone up, so this asks about the following upgrade; 0 points keep
    // Structure_SetUpgrading from starting one.
    s->upgradePoints = Structure_CanUpgrade(s) ? 100 : 0;
}

static void RepairStep(Structure *s, House *h, const StructureTypeInfo &info)
{
    uint16_t hp = info.o.hitpoints != 0 ? info.o.hitpoints : 1;
    // The two rules round at different places. For cost 600 and 200 hit points the enhanced rule
    // gives 1200 / 200 = 6, while the other cuts 512 / 200 to 2 first and ends at 1328 >> 8 = 5.
    uint32_t price = g_enhancedRules ? 2u * info.o.cost / hp : ((512u / hp) * info.o.cost + 128) >> 8;
    if (h->credits < price) {
        s->o.flags.repairing = 0;
        return;
    }
    h->credits = static_cast<uint16_t>(h->credits - price);
    // Computer houses mend 3 points a step instead of 5 up to g_campaignId 2, for the same price.
    bool slow = s->o.houseId != g_playerHouseId && g_campaignId <= 2;
    uint32_t repaired = s->o.hitpoints + (slow ? 3u : 5u);
    if (repaired > info.o.hitpoints) {
        repaired = info.o.hitpoints;
        s->o.flags.repairing = 0;
        s->o.flags.onHold = 0;
    }
    s->o.hitpoints = static_cast<uint16_t>(repaired);
}

// A computer's finished structure goes to the first rebuild slot that takes
// it; with none its cost comes back.
static void PlaceIntoRebuildSlot(Structure *yard, House *h)
{
    if (yard->o.linkedIndex >= STRUCTURE_INDEX_WALL) return;
    Structure *built = Structure_PoolGet(yard->o.linkedIndex);
    // The yard is unlinked and idle before the placing is tried, so it is free for new work
    // whether or not a slot takes the structure.
    yard->o.linkedIndex = 0xFF;
    Structure_ChangeState(yard, 0);
    for (RebuildSlot &slot : h->rebuildSlots) {
        if (slot.type != built->o.type || slot.packedTile == 0xFFFF) continue;
        if (!Structure_PutOnMap(built, slot.packedTile)) continue;
        // Emptied so that the yard does not build the same structure again.
        slot = RebuildSlot{0, 0};
        return;
    }
    if (built->o.type < STRUCTURE_MAX) Structure_Credit(h, g_structureTypeInfo[built->o.type].o.cost);
    Structure_PoolFree(built);
}

static void ProductionStep(Structure *s, House *h, const StructureTypeInfo &info)
{
    bool yard = s->o.type == STRUCTURE_CONSTRUCTION_YARD;
    if (s->objectType >= (yard ? uint16_t{STRUCTURE_MAX} : uint16_t{UNIT_MAX})) return;
    const ObjectTypeInfo &product = yard ? g_structureTypeInfo[s->objectType].o : g_unitTypeInfo[s->objectType].o;
    bool player = s->o.houseId == g_playerHouseId;

    uint16_t rate = WorkRate(s, info);
    uint16_t cap = static_cast<uint16_t>(g_campaignId * 20 + 95);
    // The computer's cap grows with the campaign: 95 at 0, 195 at 5, and from 9 on it lies above
    // the full rate of 256 and no longer binds.
    if (!player && rate > cap) rate = cap;

    // The product is 32 bits wide; the quotient fits the 16-bit step.
    uint32_t buildTime = product.buildTime != 0 ? product.buildTime : 1;
    // Credits per step in 1/256, so the cost spreads evenly over the build time. Cost 300 over 48
    // is 1600, or 6.25 credits: 6 are paid and 64 stays in fraction, and four steps take 25. A
    // lower rate cuts the payment as it cuts the progress.
    uint32_t wide = static_cast<uint32_t>(product.cost) * 256 / buildTime;
    if (rate < 256) wide = wide * rate >> 8;
    uint16_t step = static_cast<uint16_t>(wide + s->fraction);
    uint16_t need = step >> 8;

    // Nothing has been changed yet, so no progress is lost. The player's factory goes on hold,
    // while a computer's tries again at the next step.
    if (need > h->credits) {
        if (player) {
            s->o.flags.onHold = 1;
            Structure_PostString(132, 0);
        }
        return;
    }
    s->fraction = step & 0xFF;
    h->credits = static_cast<uint16_t>(h->credits - need);
    if (s->countdown > rate) {
        s->countdown = static_cast<uint16_t>(s->countdown - rate);
        return;
    }
    s->countdown = 0;
    s->fraction = 0;
    Structure_ChangeState(s, 2);

    if (player) {
        // Infantry from these two comes without a message or sound.
        if (s->o.type == STRUCTURE_BARRACKS || s->o.type == STRUCTURE_WOR) return;
        uint16_t done = s->o.type == STRUCTURE_HIGH_TECH ? 129 : yard ? 130 : 131;
        Status_PostMessage("%s %s", 0, Structure_String(product.labelStringId), Structure_String(done));
        Sound_PlayFeedback(0);
    } else if (yard) {
        PlaceIntoRebuildSlot(s, h);
    }
}

static void RepairFacilityStep(Structure *s, House *h, const StructureTypeInfo &info)
{
    Unit *u = Structure_LinkedUnit(s);
    if (s->o.flags.onHold || s->countdown == 0 || u == nullptr || u->o.type >= UNIT_MAX) {
        if (h->credits != 0) s->o.flags.onHold = 0;
        return;
    }
    uint16_t rate = WorkRate(s, info);
    // A step costs 1/128 of the unit's price, so 600 gives 4. The house must hold more than that,
    // not just as much.
    uint16_t price = g_unitTypeInfo[u->o.type].o.cost >> 7;
    if (h->credits <= price) return;
    h->credits = static_cast<uint16_t>(h->credits - price);
    if (s->countdown > rate) {
        s->countdown = static_cast<uint16_t>(s->countdown - rate);
        return;
    }
    s->countdown = 0;
    Structure_ChangeState(s, 2);
    if (s->o.houseId == g_playerHouseId) Sound_PlayFeedback(static_cast<int16_t>(55 + s->o.houseId));
}

// An upgrade goes before a repair, and a repair before production, with one of them served per
// step. The computer's own decisions follow only when neither an upgrade nor a repair took the
// step.
static void WorkStep(Structure *s, House *h, const StructureTypeInfo &info)
{
    if (s->o.flags.upgrading) {
        UpgradeStep(s, h, info);
        return;
    }
    if (s->o.flags.repairing) {
        RepairStep(s, h, info);
        return;
    }
    bool factory = (info.o.typeFlags & STRUCTUREFLAG_FACTORY) != 0;
    if (!s->o.flags.onHold && s->countdown > 0 && s->o.linkedIndex != 0xFF && s->state == 1 && factory) {
        ProductionStep(s, h, info);
    } else if (s->o.type == STRUCTURE_REPAIR) {
        RepairFacilityStep(s, h, info);
    }

    if (!h->flags.enemySighted || !s->o.flags.allocated || s->o.houseId == g_playerHouseId || h->credits == 0) return;
    if (s->o.hitpoints < info.o.hitpoints / 2) Structure_SetRepairing(s, 1, nullptr);
    // PlaceIntoRebuildSlot empties the yard's link, so a computer yard can start its next
    // structure in the same step that finished the last.
    if (factory && s->countdown == 0 && s->o.linkedIndex == 0xFF) {
        int16_t t = Structure_ChooseNextBuild(s);
        if (t != -1) Structure_StartProduction(s, static_cast<uint16_t>(t));
    }
}

// False when a failing step ends the whole pass.
static bool ScriptSteps(Structure *s)
{
    ScriptState *script = &s->o.script;
    if (script->delay != 0) {
        script->delay--;
        return true;
    }
    if (!Script_IsActive(script)) {
        Structure_RestartScript(s);
        return true;
    }
    // Runs up to three script instructions a pass, so that a long script cannot hold up the
    // others.
    for (int i = 0; i < 3; i++) {
        if (!Script_Step(script)) return g_enhancedRules != 0;
    }
    return true;
}

void Structure_UpdateAll()
{
    // The timers move on before the debug check, so time spent in a debug scenario does not pile
    // up. The wear timer is not even read until g_campaignId is above 1.
    bool degrade = g_campaignId > 1 && TimerFires(&s_structureDegradeTick, Speed_Scale(10800, 5400, 21600, true));
    bool work = TimerFires(&s_structureWorkTick, Speed_Scale(30, 15, 60, true));
    bool script = TimerFires(&s_structureScriptTick, 5);
    bool palace = TimerFires(&s_structurePalaceTick, 60);
    if (g_debugScenario) return;

    PoolFilter filter = {0xFF, 0xFFFF, 0xFFFF};
    for (Structure *s = Structure_PoolFindNext(&filter); s != nullptr; s = Structure_PoolFindNext(&filter)) {
        const StructureTypeInfo *info = Structure_Info(s);
        if (info == nullptr || s->o.houseId >= HOUSE_MAX) continue;
        if (s->o.type == STRUCTURE_CONCRETE || s->o.type == STRUCTURE_CONCRETE4 || s->o.type == STRUCTURE_WALL) continue;
        House *h = House_PoolGet(s->o.houseId);

        // The script functions work on these globals, so they must name this structure before its
        // script runs.
        g_scriptObject = &s->o;
        g_scriptStructure = s;
        g_scriptUnit = nullptr;
        g_scriptTeam = nullptr;

        bool computerRun = h->flags.enemySighted && !h->flags.human;
        if (palace && s->o.type == STRUCTURE_PALACE) {
            if (s->countdown == 0) {
                if (computerRun) Structure_FirePalaceWeapon(s);
            } else {
                s->countdown--;
                if (s->o.houseId == g_playerHouseId) GUI_PaintSelectionPanel(1);
                // Fires in the same tick that reaches 0. The branch above serves a palace that was
                // already loaded when its house became active.
                if (s->countdown == 0 && computerRun) Structure_FirePalaceWeapon(s);
            }
        }
        // Wear stops once a structure is at half its hit points or below.
        if (degrade && s->o.flags.degrades && s->o.hitpoints > info->o.hitpoints / 2) {
            Structure_TakeDamage(s, g_houseTypeInfo[s->o.houseId].degradeDamage, 0);
        }
        if (work) WorkStep(s, h, *info);
        if (script && !ScriptSteps(s)) return;
    }
}

void Structure_ApplyPowerBalance(uint8_t houseId)
{
    if (houseId >= HOUSE_MAX) return;
    if (houseId == g_playerHouseId) House_SwitchRadar(houseId);
    const House *h = House_PoolGet(houseId);
    uint32_t ratio = 256;
    // No usage counts as full supply, which also avoids dividing by 0.
    if (h->powerUsage != 0) {
        ratio = static_cast<uint32_t>(h->powerOutput) * 256 / h->powerUsage;
        if (ratio > 256) ratio = 256;
    }
    PoolFilter filter = {houseId, 0xFFFF, 0xFFFF};
    for (Structure *s = Structure_PoolFindNext(&filter); s != nullptr; s = Structure_PoolFindNext(&filter)) {
        const StructureTypeInfo *info = Structure_Info(s);
        if (info == nullptr) continue;
        if (s->o.type == STRUCTURE_CONCRETE || s->o.type == STRUCTURE_CONCRETE4 || s->o.type == STRUCTURE_WALL) continue;
        uint16_t hp = info->o.hitpoints;
        uint16_t cap = static_cast<uint16_t>(hp * ratio >> 8);
        // Output 300 against usage 400 gives ratio 192, so 400 hit points are capped at 300.
        // However weak the supply, the cap does not fall below half.
        s->hitpointCap = cap > hp / 2 ? cap : static_cast<uint16_t>(hp / 2);
        // Takes 1 point per call, so a structure above its cap sinks to it gradually.
        if (s->o.hitpoints > s->hitpointCap && s->o.script.variables[0] != 1) Structure_TakeDamageUnchecked(s, 1, 0);
    }
}
