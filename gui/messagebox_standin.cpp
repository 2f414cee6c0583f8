// Stand-in until the message box exists: nothing is shown and no key is
// waited for, so no key closed it: the answer is 0.
#include "gui/messagebox.h"

uint16_t MessageBox_Show(const char *format, uint16_t spriteId, ...)
{
    (void)format;
    (void)spriteId;
    return 0;
}

// No hint is ever shown.
uint16_t Hint_Show(uint16_t stringId, uint16_t spriteId)
{
    (void)stringId;
    (void)spriteId;
    return 0;
}
