// Stand-in for the fighting of units until it is built: damage lowers the hit
// points and never kills, deviation never wears off, and a projectile ends
// at its aim point without a blast or steering.
#include "world/unit.h"

bool Unit_TakeDamage(Unit *unit, uint16_t damage, uint16_t blast)
{
    (void)blast;
    if (unit == nullptr) return false;
    unit->o.hitpoints = unit->o.hitpoints > damage ? static_cast<uint16_t>(unit->o.hitpoints - damage) : 0;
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
