// Stand-in for the hints until they exist: no hint is shown.
#include "gui/hint.h"

void Hint_Show(uint16_t stringId, uint16_t spriteId)
{
    (void)stringId;
    (void)spriteId;
}
