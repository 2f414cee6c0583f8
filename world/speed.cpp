/*
 * Scales a normal value by the game speed option, with bounds held to half and double that value;
 * speed 2 changes nothing.
 */
#include "world/speed.h"

#include "frame/settings.h"

uint16_t Speed_Scale(uint16_t normal, uint16_t minimum, uint16_t maximum, bool inverse)
{
    int speed = g_gameOptions.gameSpeed;
    if (speed == 2 || speed > 4) return normal;

    int n = normal, lo = minimum, hi = maximum;
    if (hi > 2 * n) hi = 2 * n;
    if (n / 2 >= lo) lo = n / 2;
    if (inverse) speed = 4 - speed;

    int result;
    switch (speed) {
    case 0: result = lo; break;
    // Normal 10 and minimum 2 give 8.
    case 1: result = n - (n - lo) / 2; break;
    case 3: result = n + (hi - n) / 2; break;
    default: result = hi; break;
    }
    return static_cast<uint16_t>(result);
}
