// Stand-in for the house logic until it is built: the friendship rule, a
// power recount that counts nothing, the storage sum, and a radar that
// never switches.
#include "world/house.h"

#include "frame/game.h"
#include "world/structure.h"
#include "world/tables.h"

uint16_t g_missileCountdown;
House *g_playerHouse;
uint16_t g_creditsOverStorage;

bool House_AreFriends(uint8_t a, uint8_t b)
{
    if (a == 0xFF || b == 0xFF) return false;
    if (a == b) return true;
    if (a == 3 || b == 3) return a + b == 4;
    return a != g_playerHouseId && b != g_playerHouseId;
}

void House_RecountPower(uint8_t houseId) { (void)houseId; }

void House_RecountStorage(uint8_t houseId)
{
    if (houseId >= HOUSE_POOL_SIZE) return;
    uint16_t saved = g_loadInProgress;
    g_loadInProgress = 0;
    uint32_t storage = 0;
    PoolFilter filter = {houseId, 0xFFFF, 0xFFFF};
    for (Structure *s = Structure_PoolFindNext(&filter); s != nullptr; s = Structure_PoolFindNext(&filter)) {
        if (s->o.type < STRUCTURE_MAX) storage += g_structureTypeInfo[s->o.type].storage;
    }
    g_loadInProgress = saved;
    House_PoolGet(houseId)->storage = static_cast<uint16_t>(storage > 32000 ? 32000 : storage);
}

uint8_t House_SwitchRadar(uint8_t houseId)
{
    (void)houseId;
    return 0;
}
