#include "frame/playing.h"

#include "audio/driver.h"
#include "audio/sound.h"
#include "frame/game.h"
#include "frame/game_level.h"
#include "frame/game_scenario.h"
#include "frame/input.h"
#include "frame/settings.h"
#include "frame/timer.h"
#include "gui/gfx.h"
#include "gui/gui.h"
#include "gui/palette.h"
#include "gui/panel.h"
#include "gui/status.h"
#include "gui/viewport.h"
#include "gui/widget.h"
#include "world/house.h"
#include "world/random.h"
#include "world/structure.h"
#include "world/team.h"
#include "world/tile.h"
#include "world/unit.h"

int16_t g_musicAttackRequest;

static int16_t s_lastPlacementValid = -2;
static uint32_t s_nextMusicTick;
static uint32_t s_nextUnitStatusTick;

constexpr uint32_t kMusicInterval = 300;
constexpr uint32_t kUnitStatusInterval = 300;
constexpr uint16_t kMusicSilence = 2;
constexpr uint16_t kMusicBackgroundFirst = 8;     // 8 .. 16
constexpr uint16_t kMusicAttackFirst = 17;        // 17 .. 22

void Playing_DelayMusic()
{
    s_nextMusicTick = g_timerGUI + kMusicInterval;
}

void Playing_StartStatusTimer()
{
    s_nextUnitStatusTick = 0;
}

uint16_t Playing_ChooseMusic(bool musicPlaying)
{
    if (g_gameOptions.musicOn == 0) {
        g_musicAttackRequest = 0;
        return kMusicSilence;
    }
    if (g_musicAttackRequest > 0) {
        uint16_t music = static_cast<uint16_t>(kMusicAttackFirst + Random_LcgRange(0, 5));
        g_musicAttackRequest = -1;
        Playing_DelayMusic();
        return music;
    }
    g_musicAttackRequest = 0;
    if (g_midiEnabled == 0 || g_timerGUI <= s_nextMusicTick || musicPlaying) return PLAYING_NO_MUSIC;
    uint16_t music = static_cast<uint16_t>(kMusicBackgroundFirst + Random_LcgRange(0, 8));
    Playing_DelayMusic();
    return music;
}

// The scroll direction of a keypad key (0 up, then clockwise by eighths),
// taken bare, with Alt or with Shift+Alt; -1 for anything else.
static int Playing_ScrollDirection(uint16_t key)
{
    const uint16_t modifiers = key & 0xFF00;
    if (modifiers != 0 && modifiers != INPUT_ALT && modifiers != (INPUT_ALT | INPUT_SHIFT)) return -1;
    switch (key & 0xFF) {
        case 96: return 0;    // keypad 8
        case 101: return 1;   // keypad 9
        case 102: return 2;   // keypad 6
        case 103: return 3;   // keypad 3
        case 98: return 4;    // keypad 2
        case 93: return 5;    // keypad 1
        case 92: return 6;    // keypad 4
        case 91: return 7;    // keypad 7
        default: return -1;
    }
}

void Playing_HandleKey(uint16_t key)
{
    constexpr uint16_t kTab = 16;
    if (key == 0) return;
    if (key == kTab) {
        Map_CycleSelection(1);
        return;
    }
    if (key == (kTab | INPUT_SHIFT)) {
        Map_CycleSelection(0);
        return;
    }
    int direction = Playing_ScrollDirection(key);
    if (direction >= 0) Map_ScrollViewport(static_cast<uint8_t>(direction));
}

// The status line of the selected unit now and then, and the map cursor on
// its tile unless a target is being chosen.
static void Playing_FollowSelectedUnit()
{
    Unit *unit = g_selectedUnit;
    if (unit == nullptr) return;
    if (s_nextUnitStatusTick < g_timerGame) {
        Unit_ShowStatus(unit);
        s_nextUnitStatusTick = g_timerGame + kUnitStatusInterval;
    }
    if (g_selectionType != 1) g_mapCursorPosNext = Tile_PackedFromPos(unit->o.position);
}

// The steps of one pass are in the order the game's timing depends on: the
// mode change and colour cycling come before a scenario starts, the world
// loops run team, unit, structure, house, and the level end is looked at
// only after the test for the end of the program.
void Playing_Pass()
{
    if (g_selectionTypeNext != g_selectionType) GUI_SetSelectionMode(g_selectionTypeNext);
    Draw_CyclePaletteColours();
    if (g_gameMode == 2) Game_StartScenario();

    if (g_placementValid != s_lastPlacementValid) {
        Map_MoveSelectionMarker(0xFFFF);
        Map_MoveSelectionMarker(g_mapCursorPos);
        s_lastPlacementValid = g_placementValid;
    }

    // The speech queue is pumped a second time here (colour cycling did it
    // once): music waits for a voice it starts.
    if (!Driver_IsVoiceActive() && !Sound_PumpSpeechQueue()) {
        uint16_t music = Playing_ChooseMusic(Driver_IsMusicActive());
        if (music != PLAYING_NO_MUSIC) Music_PlayById(music);
    }

    GFX_SelectScreen(0);
    uint16_t key = Widget_ProcessInput(g_gameWidgets);

    if (g_selectionType >= 1 && g_selectionType <= 4) {
        Playing_FollowSelectedUnit();
        GUI_PaintSelectionPanel(0);
        Playing_HandleKey(key);
        if (g_playerHouseId < HOUSE_POOL_SIZE) GUI_CreditsCounterTick(static_cast<uint8_t>(g_playerHouseId), 0);
        Team_UpdateAll();
        Unit_UpdateAll();
        Structure_UpdateAll();
        House_Tick();
        GUI_FrameUpdate(0);
    }

    Status_PostMessage(nullptr, 0);
    if (g_running == 0) return;   // the mode loop ends and takes the orderly exit
    if (g_debugScenario == 0 && Game_CheckLevelEnd()) Game_EndScenario();
    Timer_WaitForTick();
}
