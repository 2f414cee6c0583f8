/*
 * Lets the player pick one of three houses from a picture, then has the advisor present it and ask
 * for a yes, starting over after a no. The picking and the asking each build a widget list of
 * their own and free it before they return. The chosen house travels only as a return value; at
 * the end the colour remap is built for it and the display is left black for the caller to fade
 * in.
 */
#include "gui/housechoice.h"

#include "audio/driver.h"
#include "audio/sound.h"
#include "frame/game.h"
#include "frame/input.h"
#include "frame/strings.h"
#include "frame/timer.h"
#include "gui/advisor.h"
#include "gui/cursor.h"
#include "gui/draw.h"
#include "gui/gfx.h"
#include "gui/palette.h"
#include "gui/sprites.h"
#include "gui/tiles.h"
#include "gui/widget.h"
#include "world/house.h"

#include <cstdio>
#include <cstdlib>

namespace {

struct HouseButton {
    uint16_t index;
    int16_t x;
    uint16_t key;
    uint8_t house;
};

// The button index is not the house: the third button stands for house 0. The buttons are 96
// pixels wide and touch each other.
constexpr HouseButton s_houseButtons[3] = {
    {1, 16, 31, 1},
    {2, 112, 25, 2},
    {3, 208, 36, 0},
};

// 256 colours of three components, all 0, as the target of the fades to black.
const uint8_t s_blackPalette[768] = {};

}  // namespace

static Widget *HouseChoice_FreeList(Widget *list)
{
    while (list != nullptr) {
        // The link has to be read before the widget is freed.
        Widget *next = list->next;
        Widget_Forget(list);
        free(list);
        list = next;
    }
    return nullptr;
}

static uint16_t HouseChoice_Key(uint16_t stringId)
{
    const char *text = String_Get(stringId);
    return text != nullptr ? Widget_KeyForChar(static_cast<uint8_t>(text[0])) : 0;
}

static uint8_t HouseChoice_Pick()
{
    Widget *list = nullptr;
    for (const HouseButton &b : s_houseButtons) {
        Widget *w = Widget_Create(b.index, b.key, b.x, 56, -1, 0);
        w->width = 96;
        w->height = 104;
        w->flags = 0x1140;
        list = Widget_ListInsertSorted(list, w);
    }
    Sprites_LoadPicture(String_GenerateFilename("HERALD"), 1, nullptr);
    Cursor_HideLocked();
    GFX_CopyRect(0, 0, 0, 0, SCREEN_WIDTH, SCREEN_HEIGHT, 1, 0);
    Draw_FadeToPalette(g_palette1, 15);
    Cursor_ShowLocked();

    // 0xFF stands for no choice yet, as no button carries it.
    uint8_t house = 0xFF;
    while (house == 0xFF) {
        const uint16_t code = Widget_ProcessInput(list);
        Draw_CyclePaletteColours();
        if (!(code & INPUT_RELEASE)) {
            for (const HouseButton &b : s_houseButtons) {
                // A pressed button reports its index with the top bit set: 0x8002 is button 2.
                if (code == (0x8000 | b.index)) house = b.house;
            }
        }
        Timer_WaitForTick();
    }

    Cursor_HideLocked();
    if (g_voiceEnabled) {
        // The house selects the line, 62 to 64, and the wait lets it finish before the fade.
        Sound_PlayFeedback(static_cast<int16_t>(62 + house));
        while (Sound_PumpSpeechQueue()) Timer_WaitForTick();
    }
    HouseChoice_FreeList(list);
    Draw_FadeToPalette(s_blackPalette, 15);
    return house;
}

// The advisor presents the house and asks; true for yes.
static bool HouseChoice_Confirm(uint8_t house)
{
    Widget *list = Widget_Create(1, HouseChoice_Key(107), 168, 168, 373, 0);
    list = Widget_ListInsertSorted(list, Widget_Create(2, HouseChoice_Key(108), 240, 168, 375, 0));
    // House 5 is set for the advisor's part and is not put back here.
    g_playerHouseId = 5;
    const ScreenId previous = GFX_SelectScreen(0);
    Cursor_ShowLocked();
    char *text = reinterpret_cast<char *>(g_readBuffer);
    // The text is copied into the shared read buffer and cut to its size.
    if (text != nullptr && g_readBufferSize != 0) {
        const char *presentation = String_Get(Advisor_HouseTextId(house, 0));
        snprintf(text, g_readBufferSize, "%s", presentation != nullptr ? presentation : "");
    }
    const char *animation = House_EmblemAnimName(house);
    Advisor_PresentText(text, animation, nullptr);

    Sprites_LoadPicture(String_GenerateFilename("MISC"), 1, g_palette1);
    Cursor_HideLocked();
    Draw_CopyScreenRegion(0, 0, 0, 0, 26, 24, 1, 0);
    // The picture stacks one strip of 24 rows per house below the first: house 1 starts at row 48.
    Draw_CopyScreenRegion(0, 24 + 24 * house, 26, 0, 13, 24, 1, 0);
    Widget_PaintList(list);
    Cursor_ShowLocked();

    // The emblem goes on moving while the question waits.
    uint16_t code = 0;
    while (!(code & 0x8000)) {
        code = Advisor_SpeakText(animation, nullptr, nullptr, 1, list);
        if (!(code & 0x8000)) Timer_WaitForTick();
    }
    // Widget 1 is the yes button; any other button counts as a no.
    const bool yes = code == 0x8001;
    if (yes) Driver_FadeOutMusic();
    else Draw_FadeToPalette(s_blackPalette, 15);
    HouseChoice_FreeList(list);
    Load_ResetPaletteForHouse5();
    Sprites_LoadIconFile();
    GFX_SelectScreen(previous);
    while (Driver_IsVoiceActive()) Timer_WaitForTick();
    return yes;
}

uint8_t HouseChoice_Run()
{
    Driver_PlayVoice(nullptr, 0, 255);
    Sound_LoadVoiceSet(5);
    uint8_t house;
    for (;;) {
        house = HouseChoice_Pick();
        // Either debug flag accepts the first pick without the advisor.
        if (g_debugSkipDialogs || g_debugScenario) break;
        if (HouseChoice_Confirm(house)) break;
        Timer_WaitForTick();
    }
    Music_PlayById(0);
    Draw_BuildHouseRemap(house);
    Input_Flush();
    Cursor_ShowLocked();
    Draw_FadeToPalette(s_blackPalette, 15);
    return house;
}
