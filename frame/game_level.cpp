/*
 * Decides when a running scenario is over, whether it was won, and what follows.
 * Game_CheckLevelEnd is the timed gate: when a check is due and the grace period is past, it takes
 * a LevelState snapshot and tests it against the win flags. Game_EndScenario takes a fresh
 * snapshot, tests it against the lose flags and follows the victory or the defeat branch. Both
 * branches leave the next scenario in g_scenarioId and game mode 2 for the loop, unless the
 * campaign ends there.
 */
#include "frame/game_level.h"

#include "audio/sound.h"
#include "frame/file.h"
#include "frame/game.h"
#include "frame/strings.h"
#include "frame/sys.h"
#include "frame/timer.h"
#include "gui/advisor.h"
#include "gui/cursor.h"
#include "gui/cutscene.h"
#include "gui/gfx.h"
#include "gui/gui.h"
#include "gui/messagebox.h"
#include "gui/palette.h"
#include "gui/sprites.h"
#include "gui/statistics.h"
#include "gui/strategicmap.h"
#include "gui/tiles.h"
#include "world/house.h"
#include "world/scenario.h"
#include "world/structure.h"
#include "world/tables.h"

static uint32_t s_nextLevelCheckTick;

// The grace period in game ticks before a scenario may end.
constexpr uint32_t kLevelGraceTicks = 7199;
constexpr uint32_t kLevelCheckInterval = 300;

static bool Game_CountsForLevel(uint8_t type)
{
    return type != STRUCTURE_CONCRETE && type != STRUCTURE_CONCRETE4 && type != STRUCTURE_WALL &&
           type != STRUCTURE_TURRET && type != STRUCTURE_ROCKET_TURRET;
}

LevelState Game_LevelState()
{
    // Without a used player house the quota stays 0, which any credits figure except 0xFFFF meets.
    LevelState state = {0, 0, g_creditsShown, 0};
    House *player = g_playerHouseId < HOUSE_POOL_SIZE ? House_PoolGet(static_cast<uint8_t>(g_playerHouseId)) : nullptr;
    if (player != nullptr && player->flags.used) state.quota = player->creditsQuota;
    PoolFilter filter = {0xFF, 0xFFFF, 0xFFFF};
    for (Structure *s = Structure_PoolFindNext(&filter); s != nullptr; s = Structure_PoolFindNext(&filter)) {
        if (!Game_CountsForLevel(s->o.type)) continue;
        if (s->o.houseId == g_playerHouseId) {
            // The count stops at 0xFFFF; wrapping to 0 would read as having no structures left.
            if (state.ownStructures < 0xFFFF) state.ownStructures++;
        } else if (state.enemyStructures < 0xFFFF) {
            state.enemyStructures++;
        }
    }
    return state;
}

static bool Game_QuotaMet(const LevelState &state)
{
    return state.creditsShown != 0xFFFF && state.creditsShown >= state.quota;
}

// Each set flag is enough by itself to end the scenario, and with none of the four set it never
// ends this way.
bool Game_LevelEnded(uint16_t winFlags, const LevelState &state)
{
    if ((winFlags & 1) && state.enemyStructures == 0) return true;
    if ((winFlags & 2) && state.ownStructures == 0) return true;
    if ((winFlags & 4) && Game_QuotaMet(state)) return true;
    // Bit 3 belongs beside the time-out, which nothing compares: the scenario
    // ends at the first check after the grace period.
    return (winFlags & 8) != 0;
}

bool Game_LevelWon(uint16_t loseFlags, const LevelState &state)
{
    // Bits 0 and 1 must hold together when both are set, while the quota in bit 2 is a separate
    // way to win. With flags 7, two enemy structures left and 1200 credits shown against a quota
    // of 1000, the first test fails but the quota still wins.
    if (loseFlags & 3) {
        bool won = true;
        if ((loseFlags & 1) && state.enemyStructures != 0) won = false;
        if ((loseFlags & 2) && state.ownStructures == 0) won = false;
        if (won) return true;
    }
    return (loseFlags & 4) && Game_QuotaMet(state);
}

void Game_DelayLevelCheck()
{
    s_nextLevelCheckTick = g_timerGame + kLevelCheckInterval;
}

void Game_StartLevelCheck()
{
    s_nextLevelCheckTick = 0;
}

bool Game_CheckLevelEnd()
{
    // The clock has to pass the due tick, not just reach it: a check at tick 8000 makes 8300 due,
    // and the next one runs at 8301.
    if (s_nextLevelCheckTick >= g_timerGame) return false;
    // A check inside the grace period moves the next one on all the same.
    bool graceOver = g_timerGame - g_scenarioStartTick > kLevelGraceTicks;
    // The structure pool is only walked once the grace period is over.
    if (graceOver && Game_LevelEnded(g_scenario.winFlags, Game_LevelState())) return true;
    Game_DelayLevelCheck();
    return false;
}

static void Game_ShowLevelMessage(uint16_t stringId)
{
    const char *text = String_Get(stringId);
    // The text goes through "%s" so that a percent sign in it is not taken as a format.
    MessageBox_Show("%s", 0xFFFF, text != nullptr ? text : "");
}

// The finale after the last campaign step; the program ends here.
[[noreturn]] static void Game_EndCampaign()
{
    Cursor_HideLocked();
    Draw_FadeToPalette(g_palette2, 15);
    GFX_ZeroScreen(0);
    Cutscene_PlayFinale();
    Game_Shutdown();
    Sys_Exit(0);
}

void Game_EndScenario()
{
    Music_PlayById(0);
    g_cursorSpriteId = 0;
    Sprites_SetPointerShape(0, 0, Sprites_Get(0));
    Sound_PlayFeedback(-2);
    GUI_SetSelectionMode(0);

    // The fallback 0 only serves as a valid index for the statistics; the range is tested again
    // below so that house 0 is not changed in the player's place.
    const uint8_t house = g_playerHouseId < HOUSE_POOL_SIZE ? static_cast<uint8_t>(g_playerHouseId) : 0;
    if (Game_LevelWon(g_scenario.loseFlags, Game_LevelState())) {
        Sound_PlayFeedback(40);
        Game_ShowLevelMessage(82);
        Advisor_VictoryScreen();
        Sprites_InvalidateIcons();
        // Counted before the test below, so winning at step 8 reaches 9 and ends the campaign.
        g_campaignId++;
        const uint16_t *counters = g_scenario.scoreCounters;
        Stats_ShowMissionResults(counters[0], counters[1], counters[2], counters[3], counters[4], counters[5],
                                 static_cast<int16_t>(g_scenario.score), house);
        // A saved game may carry a step beyond the last: it ends the campaign too.
        if (g_campaignId >= CAMPAIGN_LAST_STEP) Game_EndCampaign();
        Cursor_HideLocked();
        Cutscene_PlayInterlude();
        Cursor_ShowLocked();
        File_ReadPalette("IBM.PAL", g_palette1);
        g_scenarioId = StrategicMap_Present(g_campaignId, 1);
        Draw_FadeToPalette(g_palette2, 15);
    } else {
        Sound_PlayFeedback(41);
        Game_ShowLevelMessage(83);
        Advisor_DefeatScreen();
        Sprites_InvalidateIcons();
        // The strategic map knows no step beyond the last.
        if (g_campaignId >= CAMPAIGN_LAST_STEP) Game_EndCampaign();
        // After a defeat g_campaignId is unchanged, so the map is shown for the same step.
        g_scenarioId = StrategicMap_Present(g_campaignId, 0);
    }

    if (g_playerHouseId < HOUSE_POOL_SIZE) House_PoolGet(house)->flags.isAttacked = 0;
    Sprites_LoadIconFile();
    g_gameMode = 2;
    Game_DelayLevelCheck();
}
