/*
 * Takes the program from configuration to exit. Game_Main reads the configuration and settings,
 * brings the subsystems up in a fixed order, and runs the mode loop until g_running drops to 0.
 * g_gameMode is the state the loop and its helpers share: the menu and the house choice change it,
 * and the loop reads it again after each step. Game_Shutdown releases the buffers and subsystems
 * but does not end the process; its callers do that.
 */
#include "frame/game.h"

#include "audio/sound.h"
#include "frame/config.h"
#include "frame/file.h"
#include "frame/game_scenario.h"
#include "frame/input.h"
#include "frame/inputlog.h"
#include "frame/log.h"
#include "frame/menu.h"
#include "frame/mouse.h"
#include "frame/playing.h"
#include "frame/profile.h"
#include "frame/settings.h"
#include "frame/strings.h"
#include "frame/sys.h"
#include "frame/timer.h"
#include "gui/cursor.h"
#include "gui/dissolve.h"
#include "gui/gui.h"
#include "gui/palette.h"
#include "gui/font.h"
#include "gui/gfx.h"
#include "gui/halloffame.h"
#include "gui/housechoice.h"
#include "gui/strategicmap.h"
#include "gui/sprites.h"
#include "gui/tiles.h"
#include "gui/window.h"
#include "video/video.h"
#include "world/house.h"
#include "world/random.h"
#include "world/script.h"
#include "world/structure.h"
#include "world/team.h"
#include "world/unit.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>

// g_readBuffer stays null until Game_AllocReadBuffer has run, even though start-up has already set
// g_readBufferSize, so a nonzero size does not prove that there is a buffer.
const char *const g_windowTitle = "Tarmisol - v0.9";

uint8_t g_enhancedRules = 1;
uint8_t g_debugGame;
uint8_t g_debugScenario;
uint8_t g_debugSkipDialogs;
uint8_t g_debugLogGame;
uint8_t g_starportUnitCap;

uint8_t *g_readBuffer;
uint32_t g_readBufferSize;
uint8_t *g_shadeRemap;
uint8_t *g_lightRemap;
uint8_t g_canSkipIntro;

uint16_t g_campaignId;
uint16_t g_scenarioId = 1;
uint32_t g_playerHouseId = 0xFF;
uint16_t g_selectionTypeNext;

uint32_t g_gameMode;
uint8_t g_running = 1;

int g_scaleFactor = 2;
int g_scaleFilter;
uint32_t g_displayIntervalUs = 1000000 / 60;

// 256 colours of three bytes each.
static constexpr uint32_t PALETTE_SIZE = 768;

static const char s_dataFileError[] =
    "--------------------------\nERROR LOADING DATA FILE\n\n"
    "Did you copy the Tolm2 1.07eu data files into the data directory ?\n\n";

static void Game_ReadConfigKeys()
{
    // The comparison comes before the narrowing to uint8_t: a configured 256 is stored as 1, where
    // a plain assignment would cut it to 0.
    g_enhancedRules = Config_GetInteger("tolm2_enhanced", 1) != 0;
    g_debugGame = Config_GetInteger("debug_game", 0) != 0;
    g_debugScenario = Config_GetInteger("debug_scenario", 0) != 0;
    g_debugSkipDialogs = Config_GetInteger("debug_skip_dialogs", 0) != 0;
    g_debugLogGame = Config_GetLogMode();
    g_starportUnitCap = Config_GetInteger("startport_unit_cap", 0) != 0;
}

// A settings file that cannot be loaded is replaced by the defaults and written back at once. If
// that write fails too, Game_Main returns 1 before any subsystem has been started.
static bool Game_ReadSettings()
{
    if (Settings_Load("tolm.cfg", &g_settings)) {
        Config_ReadLanguage(&g_settings);
        return true;
    }
    Settings_SetDefaults(&g_settings);
    Config_ReadLanguage(&g_settings);
    if (Settings_Save("tolm.cfg", &g_settings)) return true;
    Log_Error("Error writing to tolm.cfg file.\n");
    return false;
}

static void Game_ReadDisplayKeys()
{
    g_scaleFactor = Config_GetInteger("scalefactor", 2);
    g_scaleFilter = Config_GetScaleFilter();
    // The rate must not be 0 here. A rate of 60 gives 16666 microseconds.
    g_displayIntervalUs = 1000000u / static_cast<uint32_t>(Config_GetFramerate());
}

static uint8_t *Game_AllocPalette(uint8_t *existing, const char *name)
{
    // A palette that already exists is kept with its contents, and only its name is logged; a new
    // one starts out zeroed.
    if (existing != nullptr) {
        Log_Warning("%s\n", name);
        return existing;
    }
    return static_cast<uint8_t *>(std::calloc(PALETTE_SIZE, 1));
}

// The read buffer is allocated by the intro command, the first command the
// menu ever carries out; start-up only sets its size.
void Game_AllocReadBuffer(uint32_t size)
{
    // Any pointer into the old buffer is dead after this. The first call passes null, which free
    // accepts.
    std::free(g_readBuffer);
    g_readBufferSize = size;
    g_readBuffer = static_cast<uint8_t *>(std::calloc(size, 1));
}

static void Game_BuildRemaps()
{
    g_shadeRemap = static_cast<uint8_t *>(std::calloc(256, 1));
    g_lightRemap = static_cast<uint8_t *>(std::calloc(256, 1));
    Draw_BuildBlendRemap(g_palette1, g_shadeRemap, 12, 85);
    Draw_BuildBlendRemap(g_palette1, g_lightRemap, 15, 85);
    for (uint8_t *remap : {g_shadeRemap, g_lightRemap}) {
        if (remap == nullptr) continue;
        // The blend has just written the whole table, so these three entries are set back
        // afterwards: colours 223, 239 and 255 map to themselves.
        for (uint8_t keep : {0xFF, 0xDF, 0xEF}) remap[keep] = keep;
    }
}

// Shows the cursor until it is drawn. The bound keeps a cursor that will not
// come down (disabled, or a hide count out of step) from hanging start-up.
static void Game_ShowCursorFully()
{
    for (int i = 0; i < 256 && g_cursorHideCount > 1; i++) Cursor_ShowLocked();
}

// The order matters: the display keys are read before Video_Open and Timer_Add use them, and the
// pools are cleared before the world timers start.
static void Game_StartUp()
{
    Input_ClearKeyMap();
    Sound_Init();
    Driver_OpenAll();
    Game_ReadDisplayKeys();

    // The fonts are loaded before the display opens, so missing data files end the program with a
    // printed message and no window.
    if (!Font_LoadAll()) {
        Log_Error("%s", s_dataFileError);
        Sys_Exit(1);
    }
    Timer_Init();
    if (!Video_Open(g_scaleFactor, g_scaleFilter)) Sys_Exit(1);
    Mouse_Init();
    // The tick period is fixed at about 60 a second; only the presenting timer follows the
    // configured frame rate.
    Timer_Add(Timer_Tick, 16666, 0);
    Timer_Add(Video_PollAndPresent, g_displayIntervalUs, 1);

    g_cursorDisabled = 0xFF;
    // Without the screens nothing can be drawn; the message is printed.
    if (!GFX_InitScreens()) Sys_Exit(1);
    GFX_ZeroScreen(-1);
    Font_SetCurrent(g_mainFont);
    g_workPalette = static_cast<uint8_t *>(std::calloc(PALETTE_SIZE, 1));
    if (g_workPalette != nullptr) {
        // Bytes 45 to 47 are the components of colour 15. The other entries stay zero, so this is
        // the only colour that shows.
        for (int c = 0; c < 3; c++) g_workPalette[15 * 3 + c] = 63;
    }
    GFX_SetPalette(g_workPalette);
    Random_SeedLcg(static_cast<uint16_t>(std::time(nullptr)));
    Window_Select(0);
    g_cursorDisabled = 0;

    String_Init();
    Sprites_LoadAll();
    if (Config_GetInteger("mt32midi", 1) != 0) Music_PlayStartupJingle();

    Input_SetFlags(INPUT_FLAG_KEEP_REPEATS);
    Input_ClearFlags(INPUT_FLAG_NO_ALIASES | INPUT_FLAG_QUEUE_RELEASES);
    Timer_SetTimer(2, 1);
    Timer_SetTimer(1, 1);

    g_gameMode = 0;
    g_running = 1;
    g_campaignId = 0;
    g_scenarioId = 1;
    g_playerHouseId = 0xFF;
    g_selectionType = 0;
    g_selectionTypeNext = 0;

    g_palette1 = Game_AllocPalette(g_palette1, "g_palette1");
    g_palette2 = Game_AllocPalette(g_palette2, "g_palette2");
    g_readBufferSize = 12000;
    Profile_Load();

    // g_palette1 has to be allocated and read before Game_BuildRemaps, which blends from it.
    File_ReadPalette("IBM.PAL", g_palette1);
    GFX_ZeroScreen(0);
    Video_LoadPaletteRange(g_palette1, 0, 256);
    GFX_SetPalette(g_palette1);
    GFX_SetPalette(g_palette2);
    Game_BuildRemaps();
    Script_LoadProgram("TEAM.EMC", g_teamScript, g_teamCommandTable);
    Script_LoadProgram("BUILD.EMC", g_structureScript, g_structureCommandTable);

    Draw_BuildHouseRemap(5);
    g_cursorSpriteId = 0;
    Sprites_SetPointerShape(0, 0, Sprites_Get(0));
    Game_ShowCursorFully();
    g_gameWidgets = Widget_BuildList(g_gameWidgetTemplates);

    Settings_LoadOptions();
    Unit_PoolClear();
    Team_PoolClear();
    House_PoolClear();
    Structure_PoolClear();
    Game_StartWorldTimers();
    Cursor_ShowLocked();
    g_canSkipIntro = File_Exists(FILE_DIR_PERSONAL, "ONETIME.DAT") ? 1 : 0;
}

// The house choice, then straight on into the first scenario in this turn.
static void Game_ChooseHouse()
{
    Music_PlayById(28);
    // The 5 only holds while the choice runs; the result replaces it before the remap and the
    // voices are loaded for the chosen house.
    g_playerHouseId = 5;
    g_playerHouseId = HouseChoice_Run();
    Cursor_HideLocked();
    GFX_ZeroScreenBuffer(0);
    Sprites_LoadIconFile();
    Draw_BuildHouseRemap(static_cast<uint8_t>(g_playerHouseId));
    Sound_LoadVoiceSet(static_cast<uint16_t>(g_playerHouseId));
    Cursor_ShowLocked();
    g_gameMode = 2;
    g_scenarioId = 1;
    g_campaignId = 0;
    g_playedRegions = 0;
}

static void Game_RunModes()
{
    // The tests are separate ifs, not an else chain, so one turn can pass through several modes: a
    // menu step that sets mode 3 leads to Game_ChooseHouse, which sets mode 2, and Playing_Pass
    // then runs in the same turn.
    while (g_running) {
        if (g_gameMode == 0) {
            if (!Menu_Step()) {
                // An idle menu waits for the tick instead of spinning; once g_running is 0 the
                // loop ends without that wait.
                if (g_running) Timer_WaitForTick();
                continue;
            }
        }
        if (g_gameMode == 3) Game_ChooseHouse();
        if (g_gameMode == 1 || g_gameMode == 2) Playing_Pass();
    }
}

static void Game_OrderlyExit()
{
    Cursor_HideLocked();
    if (g_debugLogGame != 0) Input_SetLogMode(0, "TOLM.LOG");
    Cursor_HideLocked();
    Window_Select(0);
    GFX_SelectScreen(1);
    GFX_ZeroScreen(1);
    const Window &w = g_windows[0];
    Draw_DissolveBlocks(w.x, w.y, w.x, w.y, w.width, w.height, 1, 0);
    // An empty slot in the string tables prints just the newline.
    const char *farewell = String_Get(321);
    // Printed before Game_Shutdown, because that call takes the string tables down.
    std::printf("%s\n", farewell != nullptr ? farewell : "");
    Game_Shutdown();
    Config_Free();
}

int Game_Main()
{
    Config_Load();
    Game_ReadConfigKeys();
    if (!File_Init()) return 1;
    if (!Game_ReadSettings()) return 1;
    Game_StartUp();
    Game_RunModes();
    Game_OrderlyExit();
    return 0;
}

void Game_FreeBuffers()
{
    while (g_gameWidgets != nullptr) {
        // The link is read before the widget that holds it is freed.
        Widget *next = g_gameWidgets->next;
        Widget_Forget(g_gameWidgets);
        std::free(g_gameWidgets);
        g_gameWidgets = next;
    }
    std::free(g_readBuffer);
    g_readBuffer = nullptr;
    HallOfFame_ReleasePalette();   // its pulse points into g_palette1
    std::free(g_palette1);
    g_palette1 = nullptr;
    std::free(g_palette2);
    g_palette2 = nullptr;
    std::free(g_shadeRemap);
    g_shadeRemap = nullptr;
    std::free(g_lightRemap);
    g_lightRemap = nullptr;
    Script_FreeProgram(g_teamScript);
    Script_FreeProgram(g_structureScript);
}

void Game_Shutdown()
{
    std::free(g_workPalette);
    g_workPalette = nullptr;
    Game_FreeBuffers();
    String_Uninit();
    Sprites_FreeAll();
    Font_FreeAll();
    Sound_FreeVoices();
    Driver_CloseAll();
    Input_SetLogMode(0, "TOLM.LOG");
    File_Uninit();
    // Video_PollAndPresent runs from a timer, so the timers stop before the screens and the
    // display it works with go away.
    Timer_Uninit();
    GFX_FreeScreens();
    Video_Close();
}
