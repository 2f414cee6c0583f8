/*
 * Shows a text in a message box the first time its id is asked for, and remembers that in one of
 * two 32-bit masks.
 */
#include "gui/hint.h"

#include "frame/game.h"
#include "frame/settings.h"
#include "frame/strings.h"
#include "gui/gui.h"
#include "gui/messagebox.h"

uint32_t g_hintsSeenMessage;
uint32_t g_hintsSeenOther;

uint16_t Hint_Show(uint16_t stringId, uint16_t spriteId)
{
    // A hint held back here is not marked, so it can still appear later.
    if (g_debugGame || stringId == 0 || !g_gameOptions.hintsOn || g_selectionType == 0) return 0;
    // Modular: ids below 340 wrap into the same 32 bits.
    uint32_t bit = 1u << (static_cast<uint16_t>(stringId - 340) & 31);
    uint32_t &mask = (stringId >= 340 && stringId <= 371) ? g_hintsSeenMessage : g_hintsSeenOther;
    if (mask & bit) return 0;
    mask |= bit;
    const char *text = String_Get(stringId);
    return MessageBox_Show("%s", spriteId, text != nullptr ? text : "");
}
