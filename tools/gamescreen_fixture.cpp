/*
 * Sets up the files and global state that game screen tests need, and takes them down again.
 * GameScreenSession holds a GameScreenFiles member, so the file layer is up before the session's
 * constructor body runs and goes down only after its destructor body has finished. In between, the
 * session installs sprites, strings, a palette, widgets and the input script as globals, so two
 * sessions must not overlap.
 */
#include "tools/gamescreen_fixture.h"

#include "frame/file.h"
#include "frame/game.h"
#include "frame/input.h"
#include "frame/mouse.h"
#include "frame/strings.h"
#include "frame/timer.h"
#include "gui/gui.h"
#include "gui/palette.h"
#include "gui/sprites.h"
#include "gui/tiles.h"
#include "tools/gamescreen_sprites.h"
#include "tools/gfx_fixtures.h"
#include "tools/input_script.h"
#include "tools/scriptasm.h"
#include "tools/stringfile.h"
#include "tools/structure_fixture.h"
#include "tools/test_screens.h"

#include <cstdlib>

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
        // Tile numbers tell their group and place: group 3 holds 300 to 319.
        for (uint16_t k = 0; k < 20; k++) groups[g].push_back(static_cast<uint16_t>(100 * g + k));
    }
    tree.write("data/ICON.MAP", IconMap_Write(groups));
    ScriptSource source;
    source.entries = {0};
    source.code = {0};
    tree.write("data/UNIT.EMC", ScriptFile_Build(source));
    File_Init();
}

void GameScreen_BuildWidgets()
{
    g_gameWidgets = Widget_BuildList(g_gameWidgetTemplates);
}

void GameScreen_FreeWidgets()
{
    while (g_gameWidgets != nullptr) {
        // The link is read before the widget is freed, and the list head moves along, ending as
        // null.
        Widget *next = g_gameWidgets->next;
        Widget_Forget(g_gameWidgets);
        std::free(g_gameWidgets);
        g_gameWidgets = next;
    }
}

GameScreenSession::GameScreenSession(const std::vector<std::string> &texts)
{
    TestScreens_Init();
    StructureFixture_Reset();
    GameScreenSprites_Install();
    String_Uninit();
    String_LoadTable(StringFile_Build(texts), false, 0, -1);
    g_palette1 = static_cast<uint8_t *>(std::calloc(768, 1));
    GameScreen_BuildWidgets();
    g_cursorDisabled = 0;
    Input_ClearKeyMap();
    InputScript_Start({}, 5000);
    Timer_SetTimer(2, 1);
    // With both values equal, no change of selection mode is left waiting when the test starts.
    g_selectionTypeNext = g_selectionType;
}

GameScreenSession::~GameScreenSession()
{
    // The script stops first, so no tick feeds input while the widgets and sprites are being
    // freed.
    InputScript_Stop();
    g_cursorDisabled = 1;
    Input_Flush();
    GameScreen_FreeWidgets();
    std::free(g_palette1);
    g_palette1 = nullptr;
    Sprites_FreeAll();
    String_Uninit();
}
