// Stand-in for the house logic until it is built: the friendship rule, and
// a power recount that counts nothing.
#include "world/house.h"

#include "frame/game.h"

bool House_AreFriends(uint8_t a, uint8_t b)
{
    if (a == 0xFF || b == 0xFF) return false;
    if (a == b) return true;
    if (a == 3 || b == 3) return a + b == 4;
    return a != g_playerHouseId && b != g_playerHouseId;
}

void House_RecountPower(uint8_t houseId) { (void)houseId; }
