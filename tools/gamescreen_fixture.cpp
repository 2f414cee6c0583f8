#include "tools/gamescreen_fixture.h"

#include "frame/file.h"
#include "tools/gfx_fixtures.h"

GameScreenFiles::GameScreenFiles(uint8_t fill)
{
    tree.write("data/SCREEN.CPS", Cps_Write(Bytes(64000, fill), 0));
    File_Init();
}

GameScreenFiles::~GameScreenFiles()
{
    File_Uninit();
}
