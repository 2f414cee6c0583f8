// Stand-in until the status line exists: texts are offered to nothing and
// nothing scrolls.
#include "gui/status.h"

void Status_PostMessage(const char *format, int16_t importance, ...)
{
    (void)format;
    (void)importance;
}
