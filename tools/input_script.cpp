/*
 * Feeds scripted pointer moves and key codes to the program from a timer callback on the virtual
 * clock. InputScript_Start resets the tick count and installs the timers, and InputScript_Stop
 * removes them and drops the rows; rows may be added in between.
 */
#include "tools/input_script.h"

#include "frame/input.h"
#include "frame/mouse.h"
#include "frame/timer.h"
#include "gui/widget.h"
#include "tools/virtual_timer.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

static std::vector<InputScriptRow> s_rows;
static uint32_t s_ticks;
static uint32_t s_tickLimit;

static void InputScript_Tick()
{
    s_ticks++;
    // The whole list is searched on every tick, so rows need no order. The count rises first and
    // must match exactly: a row for tick 0, or for one already past, never fires.
    for (const InputScriptRow &row : s_rows) {
        if (row.tick != s_ticks) continue;
        // The pointer moves before the code is handled, so a click lands at its own row's
        // position.
        g_mouseX = row.x;
        g_mouseY = row.y;
        if (row.code != 0) Input_HandleInput(row.code);
    }
    if (s_ticks > s_tickLimit) {
        fprintf(stderr, "InputScript: still waiting after %u ticks\n", static_cast<unsigned>(s_tickLimit));
        std::abort();
    }
}

void InputScript_Start(std::initializer_list<InputScriptRow> rows, uint32_t tickLimit)
{
    s_rows.assign(rows.begin(), rows.end());
    s_ticks = 0;
    s_tickLimit = tickLimit;
    // The scripted keyboard starts with no key held, as at start-up.
    Input_ClearKeyMap();
    VirtualTimer_InstallPeriodic();
    Timer_Init();
    Timer_Add(Timer_Tick, 16666, 0);
    Timer_Add(InputScript_Tick, 16666, 0);
    Timer_SetTimer(1, 1);
}

void InputScript_ResetInput()
{
    Input_ClearFlags(0xFFFF);
    Input_ClearKeyMap();
    Input_Flush();
}

void InputScript_Add(std::initializer_list<InputScriptRow> rows)
{
    s_rows.insert(s_rows.end(), rows.begin(), rows.end());
}

void InputScript_Stop()
{
    Timer_Remove(InputScript_Tick);
    Timer_Remove(Timer_Tick);
    Timer_Uninit();
    s_rows.clear();
}

uint32_t InputScript_Ticks()
{
    return s_ticks;
}

void InputScript_Press(uint32_t tick, uint16_t code, uint16_t x, uint16_t y)
{
    InputScript_Add({{tick, code, x, y}, {tick + 1, static_cast<uint16_t>(code | INPUT_RELEASE), x, y}});
}

uint16_t InputScript_Key(char c)
{
    return Widget_KeyForChar(static_cast<uint8_t>(c));
}
