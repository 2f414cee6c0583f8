#include "frame/game_level.h"

#include "frame/game.h"
#include "frame/timer.h"
#include "gui/gui.h"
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
    LevelState state = {0, 0, g_creditsShown, 0};
    House *player = g_playerHouseId < HOUSE_POOL_SIZE ? House_PoolGet(static_cast<uint8_t>(g_playerHouseId)) : nullptr;
    if (player != nullptr && player->flags.used) state.quota = player->creditsQuota;
    PoolFilter filter = {0xFF, 0xFFFF, 0xFFFF};
    for (Structure *s = Structure_PoolFindNext(&filter); s != nullptr; s = Structure_PoolFindNext(&filter)) {
        if (!Game_CountsForLevel(s->o.type)) continue;
        if (s->o.houseId == g_playerHouseId) {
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

bool Game_CheckLevelEnd()
{
    if (s_nextLevelCheckTick >= g_timerGame) return false;
    if (g_timerGame - g_scenarioStartTick <= kLevelGraceTicks) return false;
    if (Game_LevelEnded(g_scenario.winFlags, Game_LevelState())) return true;
    Game_DelayLevelCheck();
    return false;
}
