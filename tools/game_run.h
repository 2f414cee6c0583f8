// Whole runs of the program for end-to-end tests: Game_Main in a forked
// child on the virtual clock, with a director called on every 60 Hz tick
// that looks at the program's state and sends window-system events (keys,
// pointer, window close) the way a player would, takes PNG pictures of
// screen 0 and writes notes for the test to check afterwards. The exit
// status and both output streams are read back. The tree's data directory
// holds whatever the test put there (normally the sample data set).
#pragma once

#include "tools/display_script.h"
#include "tools/temptree.h"

#include <cstdint>
#include <string>
#include <vector>

struct GameRunOptions {
    void (*director)(uint32_t tick) = nullptr;   // runs in the child on every tick
    uint32_t tickLimit = 30000;                  // the child ends with GAME_RUN_TOO_LONG past it
};

struct GameRunResult {
    int status = -1;
    std::string out;
    std::vector<std::string> errors;   // stderr lines, without the lines every run prints
    std::vector<std::string> notes;    // what the director noted, in order
};

constexpr int GAME_RUN_TOO_LONG = 99;

GameRunResult GameRun_Run(const TempTree &tree, const GameRunOptions &options);

// For the director, in the child. Events go out `delay` ticks from now, one
// after the other; a key is pressed and released, a click moves the pointer
// there and presses and releases the button.
void GameRun_Key(uint8_t scancode, uint32_t delay = 0);
void GameRun_Char(char c, uint32_t delay = 0);
void GameRun_Click(uint16_t x, uint16_t y, bool right = false, uint32_t delay = 0);
void GameRun_Close(uint32_t delay = 0);
bool GameRun_EventsPending();
// A PNG of screen 0 into the directory of pictures, named `name`.png.
void GameRun_Shot(const std::string &name);
void GameRun_Note(const std::string &note);
// Where the pictures go (the working directory until set).
void GameRun_SetShotDirectory(const std::string &dir);

constexpr uint8_t SCANCODE_ESCAPE = 0x01, SCANCODE_ENTER = 0x1C, SCANCODE_SPACE = 0x39;
