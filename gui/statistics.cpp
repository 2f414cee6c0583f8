// The mission statistics screen. It draws on screen 1 and copies to the
// display, with the hall of fame's backdrop and its pulsing colour 255 as the
// player's bar colour.
#include "gui/statistics.h"

#include "audio/driver.h"
#include "audio/sound.h"
#include "frame/game.h"
#include "frame/input.h"
#include "frame/strings.h"
#include "frame/timer.h"
#include "gui/cursor.h"
#include "gui/draw.h"
#include "gui/font.h"
#include "gui/gfx.h"
#include "gui/gui.h"
#include "gui/halloffame.h"
#include "gui/palette.h"
#include "gui/text.h"
#include "world/house.h"
#include "world/object.h"
#include "world/random.h"
#include "world/scenario.h"
#include "world/structure.h"
#include "world/tables.h"
#include "world/unit.h"

#include <algorithm>
#include <cstring>

// Set by Stats_ComputeScore as full minutes plus one, at 3600 ticks a minute: 7199 ticks give 2.
uint32_t s_playMinutes = 0;

namespace {

constexpr uint32_t s_valueCap = 65000;
// The hall of fame reads 0xFFFF as "only view the table".
constexpr uint32_t s_scoreCap = HALLOFFAME_VIEW_ONLY - 1;
// The number box covers columns 271 to 303, centred on 287.
constexpr int s_numberLeft = 271, s_numberRight = 303, s_numberCentre = 287;

struct StatsRow {
    uint16_t bannerId;
    int bannerY;
};

// In the order of `values` in Stats_ShowMissionResults. The 36-pixel spacing must match the label
// and bar positions there.
constexpr StatsRow s_rows[3] = {{26, 83}, {24, 119}, {25, 155}};

}  // namespace

// Adds structures, credits and a bonus for speed to the scenario's score. The two harvest totals
// are read and then written back with the harvesters' loads added, so calling this twice on the
// same variables counts the loads twice.
uint16_t Stats_ComputeScore(int16_t scenarioScore, uint8_t houseId, uint16_t *harvestedPlayer,
                            uint16_t *harvestedOthers) {
    // Sums in 32 bits: loads and build costs patched by the rules file can
    // pass 16 bits long before their caps apply.
    s_playMinutes = (g_timerGame - g_scenarioStartTick) / 3600 + 1;
    // A negative score counts as zero.
    uint32_t total = scenarioScore < 0 ? 0 : static_cast<uint32_t>(scenarioScore);

    PoolFilter filter = {houseId, 0xFFFF, 0xFFFF};
    for (Structure *s = Structure_PoolFindNext(&filter); s != nullptr; s = Structure_PoolFindNext(&filter)) {
        uint8_t type = s->o.type;
        // Slabs and walls earn nothing.
        if (type == STRUCTURE_CONCRETE || type == STRUCTURE_CONCRETE4 || type == STRUCTURE_WALL) continue;
        if (type >= STRUCTURE_MAX) continue;
        // Rounded down for each structure: a cost of 400 gives 4 points, 150 gives 1.
        total += g_structureTypeInfo[type].o.cost / 4 / 25;
    }

    // Harvesters waiting off the map carry spice too.
    uint32_t player = *harvestedPlayer, others = *harvestedOthers;
    // Raised just for this walk; an early return before the matching decrement would leave it
    // raised.
    g_loadInProgress++;
    filter = {0xFF, UNIT_HARVESTER, 0xFFFF};
    for (Unit *u = Unit_PoolFindNext(&filter); u != nullptr; u = Unit_PoolFindNext(&filter)) {
        // A load of 100 counts as 700. Allied harvesters count for the player.
        uint32_t load = 7u * u->load;
        if (House_AreFriends(houseId, Unit_CurrentHouse(u))) player += load;
        else others += load;
    }
    g_loadInProgress--;
    *harvestedPlayer = static_cast<uint16_t>(std::min(player, s_valueCap));
    *harvestedOthers = static_cast<uint16_t>(std::min(others, s_valueCap));

    const House *house = House_PoolGet(houseId);
    // Credits earn at the same rate: 1234 give 12 points.
    if (house != nullptr) total += house->credits / 4 / 25;

    uint32_t fastWin = 45u * g_campaignId;
    // In campaign 4 the limit is 180 minutes, so a win at 50 earns 130. The test keeps the
    // unsigned subtraction from wrapping.
    if (fastWin > s_playMinutes) total += fastWin - s_playMinutes;
    return static_cast<uint16_t>(std::min(total, s_scoreCap));
}

// The strip of a bar row, its number box included, from screen 1 to the display.
static void Stats_ShowStrip(int barLeft, int y) {
    // Long labels can push the bar beyond the number box, so the copy starts at whichever is
    // further left.
    int left = std::min(barLeft, s_numberLeft);
    // Seven rows: six of the bar and one for its shadow.
    GFX_CopyRect(left, y, left, y, SCREEN_WIDTH - left, 7, 1, 0);
}

static void Stats_DrawNumber(uint32_t value, int y, uint8_t colour) {
    // Clears the previous number first, as the count is redrawn at each step.
    Draw_FillRect(s_numberLeft, y, s_numberRight, y + 5, 226);
    Text_Printf("%u", s_numberCentre, y - 1, colour, 0, 0x121, static_cast<unsigned>(value));
}

// One bar growing a column per step up to the value, counting as it goes.
static void Stats_AnimateBar(int barLeft, int y, uint32_t value, uint32_t step, uint8_t colour) {
    int x = barLeft;
    // A value of 500 with step 4 draws 125 columns. A value of 0 draws none and goes straight to
    // the final number.
    for (uint32_t i = 0; i < value; i += step) {
        Stats_DrawNumber(i, y, 20);
        // Set before the drawing; what it holds afterwards is the time waited below.
        g_timerTimeout = 1;
        Draw_Line(x, y, x, y + 5, colour);
        Draw_Line(x + 1, y + 1, x + 1, y + 6, 12);
        x++;
        Stats_ShowStrip(barLeft, y);
        Driver_PlayEffect(52, 255);
        HallOfFame_WaitPulsing(g_timerTimeout);
    }
    // The loop stops short of the value (496 in that example), so the exact figure is written
    // here.
    Stats_DrawNumber(value, y, 15);
    Stats_ShowStrip(barLeft, y);
    Driver_PlayEffect(38, 255);
    HallOfFame_WaitPulsing(12);
}

void Stats_ShowMissionResults(uint16_t unitsLost, uint16_t unitsDestroyed, uint16_t structuresLost,
                              uint16_t structuresDestroyed, uint16_t harvestedPlayer, uint16_t harvestedOthers,
                              int16_t scenarioScore, uint8_t houseId) {
    // Must come before `values` is built, because it adds the harvesters' loads to both harvest
    // parameters.
    uint16_t total = Stats_ComputeScore(scenarioScore, houseId, &harvestedPlayer, &harvestedOthers);
    const uint16_t values[3][2] = {
        {harvestedPlayer, harvestedOthers}, {unitsDestroyed, unitsLost}, {structuresDestroyed, structuresLost}};
    // Scenario 1 leaves out the structures row.
    int rows = g_scenarioId == 1 ? 2 : 3;

    Cursor_HideLocked();
    GUI_SetSelectionMode(0);
    ScreenId previous = GFX_SelectScreen(1);
    HallOfFame_PaintBackdrop(total, false);
    for (int r = 0; r < rows; r++) Text_DrawBanner(String_Get(s_rows[r].bannerId), s_rows[r].bannerY);

    Text_Printf(nullptr, 0, 0, 0, 0, 0x221);
    const char *player = String_Get(329);
    const char *others = String_Get(330);
    int w = std::max(Font_MeasureString(player), Font_MeasureString(others));
    for (int r = 0; r < rows; r++) {
        Text_Printf("%s", w + 15, 92 + 36 * r, 15, 0, 0x221, player != nullptr ? player : "");
        Text_Printf("%s", w + 15, 101 + 36 * r, 15, 0, 0x221, others != nullptr ? others : "");
    }
    // Long labels leave no room for the bars: each still gets one column.
    int barLeft = w + 19;
    // The longest bar ends at column 261 whatever the label width, short of the number box: w 60
    // gives a left edge of 79 and 182 columns.
    uint32_t length = static_cast<uint32_t>(std::max(242 - w, 1));

    Music_PlayById(static_cast<uint16_t>(17 + Random_LcgRange(0, 5)));
    Draw_CopyScreenRegion(0, 0, 0, 0, 40, 200, 1, 0);
    Input_Flush();

    HallOfFame_WaitPulsing(45);
    HallOfFame_ShowTitleForScore(total, true);
    HallOfFame_WaitPulsing(45);

    for (int r = 0; r < rows; r++) {
        uint32_t mine = std::min<uint32_t>(values[r][0], s_valueCap);
        uint32_t theirs = std::min<uint32_t>(values[r][1], s_valueCap);
        // Both bars share one step, so their lengths compare. For 1000 against 300 over 182
        // columns the step is 6, giving 167 and 50 columns. The + 1 keeps the step above zero and
        // the bar within its length.
        uint32_t step = std::max(mine, theirs) / length + 1;
        int y = 93 + 36 * r;
        Stats_AnimateBar(barLeft, y, mine, step, 255);
        Stats_AnimateBar(barLeft, y + 9, theirs, step, 209);
        HallOfFame_WaitPulsing(60);
    }

    Cursor_ShowLocked();
    // Drops keys pressed during the animation, so the wait needs a new one; the flush after it
    // drops that key too.
    Input_Flush();
    while (Input_PeekChar() == 0) HallOfFame_WaitPulsing(1);
    Input_Flush();

    HallOfFame_Present(total);

    // Sets colour 255, the pulsing one, back to black in the palette.
    if (g_palette1 != nullptr) std::memset(g_palette1 + 255 * 3, 0, 3);
    GFX_SelectScreen(previous);
    Driver_FadeOutMusic();
}
