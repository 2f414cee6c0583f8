// Stand-in until the status line exists: nothing scrolls; the last text
// offered is kept, which is all that shows what was offered.
#include "gui/status.h"

#include <cstdarg>
#include <cstdio>

char g_statusLastText[256];
int16_t g_statusLastImportance;

void Status_PostMessage(const char *format, int16_t importance, ...)
{
    g_statusLastImportance = importance;
    g_statusLastText[0] = '\0';
    if (format == nullptr) return;
    va_list args;
    va_start(args, importance);
    vsnprintf(g_statusLastText, sizeof(g_statusLastText), format, args);
    va_end(args);
}
