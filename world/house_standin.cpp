// Stand-in for the house logic until it is built: friendship as the rules
// have it, the storage and power sums without their messages, and a radar
// that never switches.
#include "world/house.h"

#include "frame/game.h"
#include "world/structure.h"
#include "world/tables.h"

uint16_t g_missileCountdown;

bool House_AreFriends(uint8_t a, uint8_t b)
{
    if (a == HOUSE_INVALID || b == HOUSE_INVALID) return false;
    if (a == b) return true;
    if (a == HOUSE_SULARI || b == HOUSE_SULARI) return a + b == HOUSE_SULARI + HOUSE_CALDARIS;
    return a != g_playerHouseId && b != g_playerHouseId;
}

void House_RecountStorage(uint8_t houseId)
{
    if (houseId >= HOUSE_MAX) return;
    House *h = House_PoolGet(houseId);
    uint16_t saved = g_loadInProgress;
    g_loadInProgress = 0;
    uint32_t storage = 0;
    PoolFilter filter = {houseId, 0xFFFF, 0xFFFF};
    for (Structure *s = Structure_PoolFindNext(&filter); s != nullptr; s = Structure_PoolFindNext(&filter)) {
        storage += g_structureTypeInfo[s->o.type].storage;
    }
    g_loadInProgress = saved;
    h->storage = static_cast<uint16_t>(storage > 32000 ? 32000 : storage);
}

void House_RecountPower(uint8_t houseId)
{
    if (houseId >= HOUSE_MAX) return;
    House *h = House_PoolGet(houseId);
    uint32_t storage = 0, output = 0, usage = 0;
    PoolFilter filter = {houseId, 0xFFFF, 0xFFFF};
    for (Structure *s = Structure_PoolFindNext(&filter); s != nullptr; s = Structure_PoolFindNext(&filter)) {
        if (g_enhancedRules && s->o.flags.isNotOnMap) continue;
        const StructureTypeInfo &info = g_structureTypeInfo[s->o.type];
        storage += info.storage;
        if (info.power >= 0) {
            usage += static_cast<uint32_t>(info.power);
        } else {
            uint32_t p = static_cast<uint32_t>(-info.power);
            if (s->o.hitpoints >= info.o.hitpoints) output += p;
            else if (!g_enhancedRules && s->o.hitpoints <= info.o.hitpoints / 2) output += p / 2;
            else if (info.o.hitpoints != 0) output += p * s->o.hitpoints / info.o.hitpoints;
        }
    }
    h->storage = static_cast<uint16_t>(storage > 32000 ? 32000 : storage);
    h->powerOutput = static_cast<uint16_t>(output);
    h->powerUsage = static_cast<uint16_t>(usage);
}

uint8_t House_SwitchRadar(uint8_t houseId)
{
    (void)houseId;
    return 0;
}
