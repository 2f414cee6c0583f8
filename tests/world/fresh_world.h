// The fixture of tests that need the world as a new scenario finds it: each
// test starts from the program's own world reset. A suite takes it by name,
// `using MapReveal = FreshWorld;`, and its tests are TEST_F.
#pragma once

#include "frame/game.h"
#include "frame/game_scenario.h"

#include <gtest/gtest.h>

struct FreshWorld : testing::Test {
    void SetUp() override
    {
        Game_ResetWorld();
        g_enhancedRules = 1;   // the configuration's default, whatever an earlier test chose
    }
};
