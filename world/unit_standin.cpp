// Stand-in for the fighting of units until it is built: damage lowers the hit
// points and never kills, no unit deviates and deviation never wears off, and
// a projectile ends at its aim point without a blast or steering. A launched
// projectile is a unit of its type at the start, heading for the target, with the damage as
// its hit points; the palace missile is launched from its house's base.
// No target is ever found, and an attack target is only stored.
#include "world/unit.h"

#include "world/house.h"
#include "world/tables.h"

Unit *g_missileUnit;

bool Unit_TakeDamage(Unit *unit, uint16_t damage, uint16_t blast)
{
    (void)blast;
    if (unit == nullptr) return false;
    unit->o.hitpoints = unit->o.hitpoints > damage ? static_cast<uint16_t>(unit->o.hitpoints - damage) : 0;
    return false;
}

// No unit changes sides.
bool Unit_TryDeviate(Unit *unit, uint16_t chance, uint8_t houseId)
{
    (void)unit;
    (void)chance;
    (void)houseId;
    return false;
}

bool Unit_ReduceDeviation(Unit *unit, uint16_t amount)
{
    (void)unit;
    (void)amount;
    return false;
}

int Unit_ProjectileMoved(Unit *unit, WorldPos next)
{
    (void)unit;
    (void)next;
    return -1;
}

bool Unit_ProjectileArrived(Unit *unit, WorldPos next)
{
    (void)next;
    Unit_Delete(unit);
    return true;
}

void Unit_SteerProjectile(Unit *unit) { (void)unit; }

Unit *Unit_LaunchProjectile(WorldPos start, uint8_t type, uint8_t houseId, uint16_t damage, EncodedIndex target)
{
    Unit *u = Unit_New(0xFFFF, type, houseId, start, 0);
    if (u == nullptr) return nullptr;
    u->o.hitpoints = damage;
    u->moveTarget = target;
    return u;
}

void Unit_LaunchPendingMissile(PackedTile aim)
{
    if (g_missileUnit == nullptr) return;
    uint8_t type = g_missileUnit->o.type;
    uint8_t house = g_missileUnit->o.houseId;
    Unit_PoolFree(g_missileUnit);
    g_missileUnit = nullptr;
    g_missileCountdown = 0;
    WorldPos base = house < HOUSE_MAX ? House_PoolGet(house)->basePosition : WorldPos{};
    Unit_LaunchProjectile(base, type, house, 500, Index_Make(aim, INDEX_TILE));
}

// No unit ever finds a target.
EncodedIndex Unit_FindBestTarget(Unit *unit, uint16_t mode)
{
    (void)unit;
    (void)mode;
    return 0;
}

// The target is only stored.
void Unit_SetAttackTarget(Unit *unit, EncodedIndex target)
{
    if (unit != nullptr && Index_IsAlive(target)) unit->attackTarget = target;
}
