// Process entry: everything the program does is reached from here.
#include "frame/game.h"
#include "frame/sys.h"

int main()
{
    Sys_Exit(Game_Main());
}
