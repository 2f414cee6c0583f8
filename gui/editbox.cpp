/*
 * Edits a caller's string in place in a modal loop on screen 0, and restores the screen and window
 * selection when it ends. Each round asks the tick procedure first, then reads one key through the
 * widget list and repaints just the new character or the caret. The caret is a filled box one 'W'
 * wide at the end of the text. Its flag and blink time outlive a call, so the next one goes on
 * from them.
 */
#include "gui/editbox.h"

#include "frame/input.h"
#include "frame/timer.h"
#include "gui/cursor.h"
#include "gui/draw.h"
#include "gui/font.h"
#include "gui/gfx.h"
#include "gui/text.h"
#include "gui/window.h"

static uint8_t s_caretVisible;
static uint32_t s_caretBlinkTime;

// Set while no text is being typed; nothing reads it.
static constexpr uint16_t INPUT_FLAG_NOT_TYPING = 0x2000;

void EditBox_BlinkCursor(uint16_t x, uint8_t noRearm)
{
    // A call that does not re-arm leaves the deadline alone, so erasing the caret while typing
    // does not shift the blink rhythm.
    if (!noRearm) s_caretBlinkTime = g_timerGUI + 20;
    s_caretVisible ^= 1;
    Cursor_HideLocked();
    Draw_FillRect(x, g_curWindowY, x + Font_MeasureChar('W'), g_curWindowY + g_curWindowHeight - 1,
                  s_caretVisible ? g_curWindowFg : g_curWindowBg);
    Cursor_ShowLocked();
}

static void EditBox_BlinkWhenDue(int x)
{
    if (s_caretBlinkTime <= g_timerGUI) EditBox_BlinkCursor(static_cast<uint16_t>(x), 0);
}

// Draws the caret bar in the background colour without moving the blink time.
static void EditBox_EraseCaret(int x)
{
    s_caretVisible = 1;
    EditBox_BlinkCursor(static_cast<uint16_t>(x), 1);
}

uint16_t EditBox_Run(char *text, uint16_t maxLength, uint16_t windowRow, Widget *widgets, EditBoxTickProc tickProc,
                     uint8_t clear)
{
    Input_SetFlags(INPUT_FLAG_NO_ALIASES);
    Input_ClearFlags(INPUT_FLAG_NOT_TYPING);
    ScreenId oldScreen = GFX_SelectScreen(0);
    uint16_t oldWindow = Window_Select(windowRow);

    // Room for the caret is kept free: with 20 columns and a 'W' of 8 pixels the limit is 160 - 1
    // - 8 = 151, so the text may be 150 pixels wide.
    const int limit = g_curWindowWidth * 8 - 1 - Font_MeasureChar('W');
    const int left = g_curWindowX * 8;

    // The initial text is cut where it would reach the width or the length.
    int width = 0;
    uint16_t length = 0;
    while (text[length] != '\0') {
        int advance = Font_MeasureChar(static_cast<uint8_t>(text[length]));
        if (width + advance >= limit || length >= maxLength) break;
        width += advance;
        length++;
    }
    text[length] = '\0';

    Cursor_HideLocked();
    if (clear) Window_Clear();
    Text_DrawPlain(text, left, g_curWindowY, g_curWindowFg, g_curWindowBg);
    EditBox_BlinkWhenDue(left + width);
    Cursor_ShowLocked();

    uint16_t result = 0;
    // The wait is in the loop header, so each `continue` below still passes through it.
    for (;; Timer_WaitForTick()) {
        if (tickProc != nullptr) {
            result = tickProc();
            if (result != 0) break;
        }
        uint16_t key = Widget_ProcessInput(widgets);
        EditBox_BlinkWhenDue(left + width);

        // Whole codes: a queued release of Enter or Backspace is another code.
        if ((key & 0x8000) || key == 43) {
            result = key;
            break;
        }
        if (key == 110) {
            result = 107;
            break;
        }
        if (key == 0) continue;
        if (key == 15) {
            if (length == 0) continue;
            // The caret goes first, while `width` still gives its position.
            EditBox_EraseCaret(left + width);
            length--;
            width -= Font_MeasureChar(static_cast<uint8_t>(text[length]));
            text[length] = '\0';
            EditBox_BlinkWhenDue(left + width);
            continue;
        }

        // The character is the low byte; modifiers stay in the high one.
        uint8_t c = static_cast<uint8_t>(Input_KeyToAscii(key) & 0xFF);
        if (c == ' ' && length == 0) continue;
        if (c < 0x20 || c > 0x7E) continue;
        int advance = Font_MeasureChar(c);
        if (width + advance >= limit || length >= maxLength) continue;
        // The length check above keeps the terminator at or below text[maxLength].
        text[length] = static_cast<char>(c);
        text[length + 1] = '\0';
        Cursor_HideLocked();
        EditBox_EraseCaret(left + width);
        // The terminator set above makes this print the new character alone.
        Text_Printf("%s", left + width, g_curWindowY, g_curWindowFg, g_curWindowBg, 0x20, text + length);
        Cursor_ShowLocked();
        length++;
        width += advance;
        EditBox_BlinkWhenDue(left + width);
    }

    // Every exit from the loop is a break, so the flags, window and screen are put back on each
    // path.
    Input_ClearFlags(INPUT_FLAG_NO_ALIASES);
    Input_SetFlags(INPUT_FLAG_NOT_TYPING);
    Window_Select(oldWindow);
    GFX_SelectScreen(oldScreen);
    return result;
}
