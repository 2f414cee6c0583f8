#include "tools/gamescreen_fixture.h"

#include "frame/file.h"
#include "gui/tiles.h"
#include "tools/gfx_fixtures.h"
#include "tools/scriptasm.h"

GameScreenFiles::GameScreenFiles(uint8_t fill)
{
    tree.write("data/SCREEN.CPS", Cps_Write(Bytes(64000, fill), 0));
    File_Init();
}

GameScreenFiles::~GameScreenFiles()
{
    File_Uninit();
}

void GameScreenFiles::AddTileFiles()
{
    tree.write("data/ICON.ICN", Icn_Write(2, 2, {Bytes(256, 1)}, Bytes{0}, {Bytes(16, 0x40)}));
    std::vector<std::vector<uint16_t>> groups(11);
    for (uint16_t g = 0; g < 11; g++) {
        for (uint16_t k = 0; k < 20; k++) groups[g].push_back(static_cast<uint16_t>(100 * g + k));
    }
    tree.write("data/ICON.MAP", IconMap_Write(groups));
    ScriptSource source;
    source.entries = {0};
    source.code = {0};
    tree.write("data/UNIT.EMC", ScriptFile_Build(source));
    File_Init();
}
