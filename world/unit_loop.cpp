// The unit game loop: every pass gives each unit its share of the work that
// is due on the game clock.
#include "world/unit.h"

#include "frame/game.h"
#include "frame/timer.h"
#include "gui/viewport.h"
#include "world/map.h"
#include "world/speed.h"
#include "world/tables.h"

#include <initializer_list>

// Due times on g_timerGame; not reset with the world and not saved, which is
// safe because the game clock only grows. They start with the clock.
static uint32_t s_unitMoveTick;
static uint32_t s_unitRotateTick;
static uint32_t s_unitBlinkTick;
static uint32_t s_unitTurretTick;
static uint32_t s_unitScriptTick;
static uint32_t s_unitAnimationTick;
static uint32_t s_unitDeviationTick;

void Unit_StartLoopTimers()
{
    for (uint32_t *due : {&s_unitMoveTick, &s_unitRotateTick, &s_unitBlinkTick, &s_unitTurretTick, &s_unitScriptTick,
                          &s_unitAnimationTick, &s_unitDeviationTick}) {
        *due = 0;
    }
}

static bool Due(uint32_t *dueTime, uint32_t interval)
{
    if (*dueTime > g_timerGame) return false;
    *dueTime = g_timerGame + interval;
    return true;
}

static void Redraw(Unit *unit)
{
    Unit_UpdateMapPresence(PRESENCE_REDRAW, unit);
}

static void AdvanceFrame(Unit *unit)
{
    unit->animFrame = static_cast<int8_t>((unit->animFrame & 63) + 1);
    Redraw(unit);
}

static void Animate(Unit *unit)
{
    if (unit->animTimer != 0) {
        unit->animTimer--;
        return;
    }
    const UnitTypeInfo &info = g_unitTypeInfo[unit->o.type];
    if ((info.movementType == MOVEMENT_FOOT && unit->speed != 0) || unit->o.flags.isSmoking) {
        if (unit->animFrame >= 0) AdvanceFrame(unit);
        if (unit->o.flags.isSmoking) {
            unit->animTimer = 3;
            if (unit->animFrame > 32) {
                unit->o.flags.isSmoking = 0;
                unit->animFrame = 0;
            }
        } else {
            unit->animTimer = static_cast<uint16_t>(info.frameDelay / 5);
        }
    }
    if (unit->o.type == UNIT_THOPTER && unit->o.flags.allocated && unit->animFrame >= 0) {
        AdvanceFrame(unit);
        unit->animTimer = 1;
    }
    if (unit->o.type == UNIT_HARVESTER) {
        if (unit->action == ACTION_HARVEST || unit->o.flags.isSmoking) {
            AdvanceFrame(unit);
            unit->animTimer = 4;
        } else if (unit->animFrame != 0) {
            Redraw(unit);
            unit->animFrame = 0;
        }
    }
}

static void RunScript(Unit *unit)
{
    ScriptState *script = &unit->o.script;
    if (script->delay != 0) {
        script->delay--;
        return;
    }
    if (!Script_IsActive(script)) return;
    // The budget depends on the view: scrolling is recorded input, so a
    // replay scrolls the same way and gets the same budgets.
    bool wide = (g_unitTypeInfo[unit->o.type].o.typeFlags & 0x400) || Map_WorldToViewport(unit->o.position, nullptr, nullptr);
    int budget = wide ? 52 : 3;
    script->variables[3] = static_cast<uint16_t>(g_playerHouseId);
    for (int i = 0; i < budget && script->delay == 0; i++) {
        if (!Script_Step(script)) break;
    }
}

void Unit_UpdateAll()
{
    if (g_debugScenario) return;
    bool move = Due(&s_unitMoveTick, 3);
    bool rotate = Due(&s_unitRotateTick, Speed_Scale(4, 2, 8, true));
    bool blink = Due(&s_unitBlinkTick, 3);
    bool turret = Due(&s_unitTurretTick, 20);
    bool script = Due(&s_unitScriptTick, 5);
    bool animation = Due(&s_unitAnimationTick, 5);
    bool deviation = Due(&s_unitDeviationTick, 60);

    // The find-next walk over the live list: a unit freed during its turn
    // closes the gap, so the unit after it is skipped in this pass. Replays
    // rely on that.
    PoolFilter filter = {0xFF, 0xFFFF, 0xFFFF};
    for (Unit *u = Unit_PoolFindNext(&filter); u != nullptr; u = Unit_PoolFindNext(&filter)) {
        g_scriptObject = &u->o;
        g_scriptUnit = u;
        g_scriptStructure = nullptr;
        g_scriptTeam = nullptr;
        if (u->o.flags.isNotOnMap) continue;
        const UnitTypeInfo &info = g_unitTypeInfo[u->o.type];
        bool selfAiming = info.o.typeFlags & 0x20;

        if (turret && u->attackTarget != 0 && selfAiming) {
            Unit_TurnTo(u, Tile_Bearing(u->o.position, Index_Position(u->attackTarget)), false, 1);
        }
        if (move) {
            if (u->speed != 0) Unit_MovementPass(u);
            if (!u->o.flags.used) continue;
            if (u->fireDelay != 0) {
                Unit_SteerProjectile(u);
                u->fireDelay--;
            }
        }
        if (!u->o.flags.used) continue;
        if (rotate) {
            Unit_RotateStep(u, 0);
            if (selfAiming) Unit_RotateStep(u, 1);
        }
        if (blink && u->blinkCounter != 0) {
            u->blinkCounter--;
            u->o.flags.highlighted = u->blinkCounter & 1;
            if (!u->o.flags.isNotOnMap) Redraw(u);
        }
        if (deviation) Unit_ReduceDeviation(u, 1);
        if (!u->o.flags.used) continue;

        if (info.movementType != MOVEMENT_WINGED && !u->o.flags.isNotOnMap &&
            Object_AtTile(Tile_PackedFromPos(u->o.position)) == nullptr) {
            Unit_UpdateMapPresence(PRESENCE_PLACE, u);
        }
        if (animation) Animate(u);
        if (script) RunScript(u);
        if (!u->o.flags.used) continue;

        if (u->nextAction != 0xFF && u->stepGoal == WorldPos{0, 0}) {
            uint8_t next = u->nextAction;
            Unit_ChangeAction(u, next);
            u->nextAction = 0xFF;
        }
    }
}
