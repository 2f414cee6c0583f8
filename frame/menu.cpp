/*
 * Draws the main menu, turns keys and pointer into a choice and carries it out. Each Menu_Step
 * runs the command left by the previous call, redraws if s_menuRedraw asks for it, then lets
 * Menu_Select handle at most one event and set the next command. Menu_Draw must run before
 * Menu_Select, since it fills the item texts and the layout row that the hit test and the
 * highlighting use. Menu_Leave clears the menu away before a game starts.
 */
#include "frame/menu.h"

#include "audio/sound.h"
#include "frame/file.h"
#include "frame/game.h"
#include "frame/input.h"
#include "frame/inputlog.h"
#include "frame/mouse.h"
#include "frame/strings.h"
#include "frame/timer.h"
#include "gui/cursor.h"
#include "gui/cutscene.h"
#include "gui/dialog.h"
#include "gui/draw.h"
#include "gui/palette.h"
#include "gui/font.h"
#include "gui/text.h"
#include "gui/gfx.h"
#include "gui/halloffame.h"
#include "gui/sprites.h"
#include "gui/window.h"

#include <cctype>

static constexpr uint16_t MENU_NONE = 0xFFFF;
static constexpr uint16_t MENU_WINDOW = 13;

// Row number: bit 0 for a saved game, bit 1 for a hall of fame file. A 0 ends each row; row 3
// offers all five commands.
static constexpr uint16_t s_mainMenuCommands[4][MENU_MAX_ITEMS] = {
    {MENU_NEW_GAME, MENU_INTRO, MENU_EXIT, 0},
    {MENU_NEW_GAME, MENU_INTRO, MENU_LOAD, MENU_EXIT, 0},
    {MENU_NEW_GAME, MENU_INTRO, MENU_EXIT, MENU_HALL_OF_FAME, 0},
    {MENU_NEW_GAME, MENU_INTRO, MENU_LOAD, MENU_EXIT, MENU_HALL_OF_FAME, 0},
};

// Starting with the intro makes the first Menu_Step play it before the menu appears.
static uint16_t s_menuCommand = MENU_INTRO;
static uint16_t s_menuId = MENU_NONE;
static uint8_t s_menuRedraw = 1;
static uint8_t s_saveGameExists;
static const char *s_menuItemTexts[MENU_MAX_ITEMS];

// The layout lives in the last row of the window table, read with its own
// meaning: x and y offsets of the items, width of the item column, number of
// items, highlighted item, item colour, highlight colour.
static Window &s_mainMenuLayout = g_windows[21];

const uint16_t *Menu_Commands(uint16_t menuId)
{
    return s_mainMenuCommands[menuId & 3];
}

static bool Menu_Inside(const MenuArea &area, int x, int y)
{
    return x >= area.left && x <= area.right && y >= area.top && y <= area.bottom;
}

// With a top of 140 and a line height of 8, y 157 gives row 2. Without a font the height is 0, and
// so is the row.
static int Menu_Row(const MenuArea &area, int y)
{
    return area.lineHeight > 0 ? (y - area.top) / area.lineHeight : 0;
}

// Returns the chosen index or -1, and writes the new highlight back even when nothing is chosen.
// With no items the highlight is left alone.
int Menu_Choose(uint16_t key, const MenuArea &area, const char *const *texts, int count, uint8_t *highlight,
                bool cursorEnabled)
{
    if (count <= 0) return -1;
    int h = *highlight % count;
    // The pointer's row goes first, so Enter takes the item under the pointer and the arrows move
    // on from it.
    if (cursorEnabled && Menu_Inside(area, g_mouseX, g_mouseY)) h = Menu_Row(area, g_mouseY);

    int chosen = -1;
    switch (key) {
        case 43: case 61: case 97:
            chosen = h;
            break;
        case KEY_MOUSE_LEFT: case KEY_MOUSE_RIGHT:
            // The click position belongs to the event; the pointer may have moved on since.
            if (Menu_Inside(area, g_mouseClickX, g_mouseClickY)) {
                h = Menu_Row(area, g_mouseClickY);
                chosen = h;
            }
            break;
        case 96:
            h = h == 0 ? count - 1 : h - 1;
            break;
        case 98:
            h = h == count - 1 ? 0 : h + 1;
            break;
        case 91: case 101:
            h = 0;
            break;
        case 93: case 103:
            h = count - 1;
            break;
        default: {
            // A first letter both highlights and chooses, the first match winning. Releases
            // convert to 0 and do nothing here.
            int c = std::toupper(Input_KeyToAscii(key) & 0xFF);
            if (c == 0) break;
            for (int i = 0; i < count; i++) {
                const char *text = texts[i];
                if (text != nullptr && text[0] != '\0' && std::toupper(static_cast<unsigned char>(text[0])) == c) {
                    h = i;
                    chosen = i;
                    break;
                }
            }
            break;
        }
    }
    // Just the highlight is clamped: the area must not cover more than count rows, or the returned
    // index would lie past the last text.
    if (h >= count) h = count - 1;
    if (h < 0) h = 0;
    *highlight = static_cast<uint8_t>(h);
    return chosen;
}

static const char *Menu_Text(int i)
{
    return s_menuItemTexts[i] != nullptr ? s_menuItemTexts[i] : "";
}

static int Menu_LineHeight()
{
    return g_activeFont != nullptr ? g_activeFont->height : 0;
}

static void Menu_DrawItem(int i, uint8_t colour)
{
    const Window &w = g_windows[MENU_WINDOW];
    int x0 = (w.x + s_mainMenuLayout.x) * 8;
    int y0 = w.y + s_mainMenuLayout.y;
    Text_Printf("%s", x0, y0 + i * Menu_LineHeight(), colour, 0, 0x22,
                Menu_Text(i));
}

static void Menu_Draw()
{
    const uint16_t *commands = Menu_Commands(s_menuId);
    int count = 0;
    while (count < MENU_MAX_ITEMS && commands[count] != 0) {
        s_menuItemTexts[count] = String_Get(commands[count]);
        count++;
    }
    s_mainMenuLayout.height = static_cast<uint16_t>(count);

    Text_Printf(nullptr, 0, 0, 0, 0, 0x22);
    int widest = 0;
    for (int i = 0; i < count; i++) {
        int width = Font_MeasureString(s_menuItemTexts[i]);
        if (width > widest) widest = width;
    }
    int lineHeight = Menu_LineHeight();
    // Rounded up to whole 8-pixel columns: 83 pixels take 11.
    s_mainMenuLayout.width = static_cast<uint16_t>((widest + 7) / 8);
    Window &menu = g_windows[MENU_WINDOW];
    // Roughly centred on the 40-column screen: for 83 pixels, x is 14 and the window 13 columns
    // wide.
    menu.x = static_cast<uint16_t>(19 - (widest + 7) / 16);
    menu.y = static_cast<uint16_t>(160 - (lineHeight * count) / 2);
    menu.width = static_cast<uint16_t>(s_mainMenuLayout.width + 2);
    menu.height = static_cast<uint16_t>(lineHeight * count + 11);

    Sprites_LoadPicture(String_GenerateFilename("TITLE"), 1, nullptr);
    Cursor_HideLocked();
    GFX_ZeroScreen(0);
    Draw_CopyScreenRegion(0, 0, 0, 0, 40, 200, 1, 0);
    Draw_FadeToPalette(g_palette1, 30);

    Text_Printf("V1.07", 319, 192, 133, 0, 0x231);
    Text_Printf(nullptr, 0, 0, 0, 0, 0x22);

    Window_Select(MENU_WINDOW);
    Window_PaintFrame(MENU_WINDOW, 2, 1);

    Cursor_HideLocked();
    for (int i = 0; i < count; i++) {
        Menu_DrawItem(i, i == s_mainMenuLayout.fgColour ? s_mainMenuLayout.extraColour : s_mainMenuLayout.bgColour);
    }
    Cursor_ShowLocked();
    // Input that arrived during the load and fade must not choose an item.
    Input_Flush();
    // Balances the first hide, which covered the screen change; the item drawing has its own pair.
    Cursor_ShowLocked();
    s_menuRedraw = 0;
}

static MenuArea Menu_Area()
{
    const Window &w = g_windows[MENU_WINDOW];
    int charWidth = g_activeFont != nullptr ? g_activeFont->maxWidth : 0;
    int lineHeight = Menu_LineHeight();
    MenuArea area;
    area.left = w.x * 8 + s_mainMenuLayout.x * charWidth;
    // The - 1 makes right and bottom inclusive, as Menu_Inside expects.
    area.right = area.left + s_mainMenuLayout.width * charWidth - 1;
    area.top = w.y + s_mainMenuLayout.y;
    area.bottom = area.top + s_mainMenuLayout.height * lineHeight - 1;
    area.lineHeight = lineHeight;
    return area;
}

static void Menu_Select()
{
    uint16_t key = 0;
    // Drops the modifier bits but keeps INPUT_RELEASE, so a button release does not count as a
    // click in Menu_Choose: 0x141 becomes 0x41, while 0x841 stays.
    if (Input_IsInputAvailable()) key = Input_Wait() & 0x8FF;
    int count = s_mainMenuLayout.height;
    uint8_t old = count > 0 ? static_cast<uint8_t>(s_mainMenuLayout.fgColour % count) : 0;
    uint8_t highlight = s_mainMenuLayout.fgColour;
    int chosen = Menu_Choose(key, Menu_Area(), s_menuItemTexts, count, &highlight, g_cursorDisabled == 0);

    if (count > 0 && highlight != old) {
        Cursor_HideLocked();
        Menu_DrawItem(old, s_mainMenuLayout.bgColour);
        Menu_DrawItem(highlight, s_mainMenuLayout.extraColour);
        Cursor_ShowLocked();
    }
    s_mainMenuLayout.fgColour = highlight;

    // Without a choice the next Menu_Step has no command to run.
    s_menuCommand = MENU_NONE;
    if (chosen >= 0) {
        for (int flash = 0; flash < 3; flash++) {
            Menu_DrawItem(chosen, s_mainMenuLayout.extraColour);
            Timer_Sleep(2);
            Menu_DrawItem(chosen, s_mainMenuLayout.bgColour);
            Timer_Sleep(2);
        }
        s_menuCommand = Menu_Commands(s_menuId)[chosen];
    }
    Draw_CyclePaletteColours();
}

static void Menu_PlayIntro()
{
    Music_PlayById(0);
    Game_AllocReadBuffer(g_voiceEnabled ? 28000 : 12000);
    Cursor_HideLocked();
    Driver_FadeOutMusic();
    Cutscene_PlayIntro();
    Sound_PlayFeedback(-2);
    File_ReadPalette("IBM.PAL", g_palette1);
    if (!g_canSkipIntro) {
        File_Create("ONETIME.DAT");
        g_canSkipIntro = 1;
    }
    Music_PlayById(0);
    Game_AllocReadBuffer(g_voiceEnabled ? 20000 : 12000);
    Cursor_ShowLocked();
    Music_PlayById(28);
    s_menuRedraw = 1;
}

static void Menu_Leave()
{
    const Window &w = g_windows[MENU_WINDOW];
    Cursor_HideLocked();
    Draw_FillRect(w.x * 8, w.y, (w.x + w.width) * 8, w.y + w.height, 12);
    // Emptied before logging starts, so waiting menu input reaches neither the record nor the
    // game.
    Input_Flush();
    if (g_debugLogGame != 0) Input_SetLogMode(g_debugLogGame, "TOLM.LOG");
    GFX_SetPalette(g_palette1);
    Cursor_ShowLocked();
}

// Returns true when a game is to start; false means stay in the menu or, with g_running 0, quit.
bool Menu_Step()
{
    if (s_menuId == MENU_NONE) {
        s_saveGameExists = File_Exists(FILE_DIR_PERSONAL, "_save000.dat") ? 1 : 0;
        // A save without a hall of fame file gives 1, both files give 3. Looked up once, as
        // s_menuId then leaves MENU_NONE.
        s_menuId = static_cast<uint16_t>(s_saveGameExists + (File_Exists(FILE_DIR_PERSONAL, "SAVEFAME.DAT") ? 2 : 0));
    }
    if (!g_canSkipIntro && s_saveGameExists) g_canSkipIntro = 1;

    // Runs what the previous call chose. A new game is not among the cases, since the end of this
    // function handles it in the call that chose it.
    switch (s_menuCommand) {
        case MENU_INTRO:
            Menu_PlayIntro();
            break;
        case MENU_EXIT:
            g_running = 0;
            return false;
        case MENU_HALL_OF_FAME:
            HallOfFame_Present(0xFFFF);
            GFX_SetPalette(g_palette2);
            s_menuRedraw = 1;
            break;
        case MENU_LOAD:
            Cursor_HideLocked();
            Draw_FadeToPalette(g_palette2, 30);
            GFX_ZeroScreen(0);
            Cursor_ShowLocked();
            GFX_SetPalette(g_palette1);
            if (!Dialog_SavegameWindow(0)) {
                GFX_SetPalette(g_palette2);
                s_menuRedraw = 1;
                break;
            }
            if (g_gameMode != 2) g_gameMode = 1;
            if (s_menuRedraw) Menu_Draw();
            Menu_Leave();
            return true;
        default:
            break;
    }

    if (s_menuRedraw) Menu_Draw();
    Menu_Select();
    if (s_menuCommand == MENU_NEW_GAME && g_running) g_gameMode = 3;
    if (g_gameMode == 0) return false;
    Menu_Leave();
    return true;
}
