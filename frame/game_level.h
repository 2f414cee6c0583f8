// The level-end check: when a running scenario has ended, and whether it
// counts as won.
#pragma once

#include <cstdint>

// What the win and lose flags look at.
struct LevelState {
    uint16_t enemyStructures;   // of other houses, walls, turrets and concrete aside
    uint16_t ownStructures;     // of the player, likewise
    uint16_t creditsShown;      // 0xFFFF never meets a quota
    uint16_t quota;             // the player's credit quota
};

// The structure counts from the pool, the credits shown and the player's quota.
LevelState Game_LevelState();
// True when the win flags end the scenario in this state.
bool Game_LevelEnded(uint16_t winFlags, const LevelState &state);
// True when the lose flags make an ended scenario a victory.
bool Game_LevelWon(uint16_t loseFlags, const LevelState &state);
// The timed check made at the end of a playing pass: true when the scenario
// has ended. None within the first 7200 game ticks, then every 300.
bool Game_CheckLevelEnd();
// Makes the next check due 300 game ticks from now.
void Game_DelayLevelCheck();
// The next check due at once, as when the program starts with the game
// clock at 0.
void Game_StartLevelCheck();

// The campaign step after the last scenario: reaching it ends the campaign.
constexpr uint16_t CAMPAIGN_LAST_STEP = 9;

// Ends the running scenario: the victory or defeat screens, the statistics,
// the interlude and the strategic map that chooses the next scenario, which
// the next playing pass starts (game mode 2). After the last campaign step
// the finale plays and the program ends with status 0.
void Game_EndScenario();
