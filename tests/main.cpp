// The main of every test program.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char **argv)
{
    // SDL's own handlers would turn SIGINT and SIGTERM into a quit event that
    // a test caught in a loop never reads; without them a signal ends the run.
    // The environment outlives the hints that every SDL_Quit clears.
    setenv(SDL_HINT_NO_SIGNAL_HANDLERS, "1", 1);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
