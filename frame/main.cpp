// Process entry: everything the program does is reached from here.
#include "frame/game.h"

int main()
{
    return Game_Main();
}
