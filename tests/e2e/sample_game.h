// The whole program on the sample data set, as the end-to-end runs share
// it: a tree with the set as its data directory, and the directors' steps
// from the menu into a new game. The stage counter is each file's own.
#pragma once

#include "frame/game.h"
#include "gui/gfx.h"
#include "tests/e2e/sample_tree.h"
#include "tools/game_run.h"

#include <cstdint>
#include <map>
#include <string>
#include <sys/stat.h>

namespace {

// A tree with the sample set as its data directory and a configuration at
// the window's own size.
struct SampleTree : TempTree {
    explicit SampleTree(const std::map<std::string, std::string> &replaced = {})
    {
        SampleData_Link(*this, replaced);
        write("tarmisol.ini", "[tarmisol]\r\nscalefactor=1\r\n");
        ::mkdir(SHOT_DIR, 0755);
        GameRun_SetShotDirectory(SHOT_DIR);
    }
    static constexpr const char *SHOT_DIR = TARMISOL_SHOT_DIR;
};

inline uint8_t ScreenPixel(int x, int y)
{
    return GFX_GetScreenBuffer(0)[y * 320 + x];
}

// The title picture stands behind the main menu: its plain background
// inside a frame across the whole screen (the intro's pictures have black
// backgrounds, its scenes are smaller).
inline bool MenuShown()
{
    return g_gameMode == 0 && g_canSkipIntro != 0 && ScreenPixel(20, 100) == 12 && ScreenPixel(4, 100) == 7 &&
           ScreenPixel(315, 100) == 7;
}

// Later runs may skip the intro: a key during its logos.
inline void SkipTheIntro(uint32_t tick)
{
    if (tick == 100 && g_canSkipIntro != 0) GameRun_Key(SCANCODE_SPACE);
}

int s_stage;
uint32_t s_stageTick;

inline void NextStage(uint32_t tick)
{
    s_stage++;
    s_stageTick = tick;
}

// From the menu into a new game: stages 0 to 2, stage 3 once playing. The
// house choice shows the emblems (the right one is house 0), then the
// advisor presents the house and asks; the briefing waits for "Proceed".
inline void StartNewGame(uint32_t tick)
{
    SkipTheIntro(tick);
    if (s_stage == 0 && MenuShown()) {
        NextStage(tick);
    } else if (s_stage == 1 && tick == s_stageTick + 60) {
        GameRun_Char('S');
        NextStage(tick);
    } else if (s_stage == 2) {
        if (g_gameMode == 1) {
            NextStage(tick);
        } else if (tick % 60 == 0 && !GameRun_EventsPending()) {
            if (g_gameMode == 3 && ScreenPixel(256, 100) == 146) GameRun_Click(256, 100);
            else if (g_gameMode == 3 && ScreenPixel(210, 12) == 146) GameRun_Char('Y');
            else if (g_gameMode == 2) GameRun_Char('P');
        }
    }
}

// True once `done` holds; when it has not after `limit` ticks of the stage,
// the run gives up with the note `failure`.
inline bool Await(bool done, uint32_t tick, uint32_t limit, const std::string &failure)
{
    if (done) return true;
    if (tick > s_stageTick + limit) {
        GameRun_Note(failure);
        GameRun_Close();
        s_stage = 99;
    }
    return false;
}

// The view shows tiles (16, 16) to (30, 25) from the screen's (0, 40).
inline uint16_t ViewX(int tileX)
{
    return static_cast<uint16_t>((tileX - 16) * 16 + 8);
}

inline uint16_t ViewY(int tileY)
{
    return static_cast<uint16_t>(40 + (tileY - 16) * 16 + 8);
}

// A later run (the intro seen before) under the director.
inline GameRunResult RunAgain(const SampleTree &tree, void (*director)(uint32_t), uint32_t tickLimit = 30000)
{
    tree.write(tree.personal + "/ONETIME.DAT", Bytes{});
    s_stage = 0;
    GameRunOptions options;
    options.director = director;
    options.tickLimit = tickLimit;
    return GameRun_Run(tree, options);
}

}  // namespace
