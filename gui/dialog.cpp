/*
 * Runs the game's modal windows from static templates. Window_Open paints a template on screen 1,
 * copies it to the display and builds s_windowWidgets; a polling loop then waits for a widget to
 * fire and acts on its index, which is 30 plus the button's position. The windows share one set of
 * button widgets and one background buffer, so a window must be restored before another saves its
 * background, and must be opened again after another has used the widgets. Dialog_GameMenuClick
 * drives the options menu, from which the savegame, controls and yes/no windows are reached.
 */
#include "gui/dialog.h"

#include "audio/driver.h"
#include "audio/sound.h"
#include "frame/file.h"
#include "frame/file_chunk.h"
#include "frame/game.h"
#include "frame/settings.h"
#include "frame/strings.h"
#include "frame/timer.h"
#include "gui/cursor.h"
#include "gui/draw.h"
#include "gui/editbox.h"
#include "gui/gfx.h"
#include "gui/gui.h"
#include "gui/messagebox.h"
#include "gui/palette.h"
#include "gui/sprites.h"
#include "gui/status.h"
#include "gui/text.h"
#include "gui/tiles.h"
#include "gui/window.h"
#include "world/save.h"
#include "world/structure.h"
#include "world/unit.h"

#include <cstdio>
#include <cstring>

constexpr uint16_t KEY_ENTER = 43;
constexpr uint16_t KEY_ESCAPE = 110;
constexpr uint16_t BUTTON_ROW = 19;        // the window-table row a button is painted through
constexpr uint16_t SAVE_SLOT_MAX = 999;    // the last number "_save%03d.dat" keeps at its length
constexpr uint32_t QUIT_VOICE_WAIT_TICKS = 600;

// Has no title. Its two buttons answer to Enter and Escape only, because Window_Open gives this
// template no letter shortcuts.
static DialogTemplate s_dialogSaveDescription = {
    14, 100, 0, 2, {{36, 8, 38, 72, 15, 0, KEY_ENTER}, {30, 208, 38, 72, 15, 0, KEY_ESCAPE}}};
// Texts -1 to -5 stand for the rows of s_saveDescriptions, so the labels follow the list as it
// scrolls. The title is set before each use, to 98 for saving or 97 for loading.
static DialogTemplate s_dialogSaveList = {17, 97, 1, 6,
                                          {{-1, 16, 39, 256, 15, 0, 0},
                                           {-2, 16, 56, 256, 15, 0, 0},
                                           {-3, 16, 73, 256, 15, 0, 0},
                                           {-4, 16, 90, 256, 15, 0, 0},
                                           {-5, 16, 107, 256, 15, 0, 0},
                                           {30, 176, 126, 96, 15, 0, KEY_ESCAPE}}};
// Dialog_AskYesNo puts the question into titleText before opening the window.
static DialogTemplate s_dialogYesNo = {18, 101, 0, 2, {{107, 8, 30, 72, 15, 0, 0}, {108, 224, 30, 72, 15, 0, 0}}};
// Texts -10 to -14 are looked up again at each paint, so a button shows the new state of its
// option. The side label carries the option's name.
static DialogTemplate s_dialogGameControls = {16, 94, 0, 6,
                                              {{-10, 152, 22, 80, 15, 111, 0},
                                               {-11, 152, 39, 80, 15, 112, 0},
                                               {-12, 152, 56, 80, 15, 110, 0},
                                               {-13, 152, 73, 80, 15, 109, 0},
                                               {-14, 152, 90, 80, 15, 120, 0},
                                               {102, 96, 110, 136, 15, 0, KEY_ESCAPE}}};
// The order of the buttons is the row number Dialog_GameMenuRow switches on, so moving an entry
// here means changing the cases there.
static DialogTemplate s_dialogOptions = {16, 91, 0, 7,
                                         {{92, 16, 23, 208, 15, 0, 0},
                                          {93, 16, 40, 208, 15, 0, 0},
                                          {94, 16, 57, 208, 15, 0, 0},
                                          {103, 16, 74, 208, 15, 0, 0},
                                          {104, 16, 91, 208, 15, 0, 0},
                                          {96, 120, 110, 104, 15, 0, KEY_ESCAPE},
                                          {95, 16, 110, 104, 15, 0, 0}}};

// Reused by each window: Window_Open overwrites these records, so their contents describe the
// window opened last.
static Widget s_dialogButtons[7];
static Widget s_saveListArrows[2];
// Head of the widget list of the window opened last; input polling and Dialog_Fired work on this
// list.
static Widget *s_windowWidgets;

// Count of the save files numbered without a gap from 0, and so also the number a new save gets.
static uint16_t s_saveCount;
// Save number shown in the first row; row r shows s_saveListTop - r, so higher numbers stand above
// lower ones.
static uint16_t s_saveListTop;
// An empty string means that the row is absent: it gets no text and therefore no button.
static char s_saveDescriptions[5][SAVE_DESCRIPTION_LENGTH + 1];
static char s_saveFileName[32];
// The value of s_saveListTop the arrows were last set for, so that polling can tell whether they
// need a change.
static uint16_t s_saveArrowsTop;

static void Dialog_SetColours(Widget *w)
{
    w->fgNormal = w->fgSelected = w->fgPressed = 15;
    w->bgNormal = w->bgSelected = w->bgPressed = 12;
}

// The fixed parts of the static widgets; Window_Open fills in the rest.
static void Dialog_InitStaticWidgets()
{
    for (uint16_t i = 0; i < 7; i++) {
        Widget &w = s_dialogButtons[i];
        // Fixed indexes 30 to 36, from which the window loops subtract 30 to get the button's
        // position.
        w.index = static_cast<uint16_t>(30 + i);
        w.flags = 0x4443;
        Dialog_SetColours(&w);
    }
    for (uint16_t i = 0; i < 2; i++) {
        Widget &w = s_saveListArrows[i];
        // Index 37 is the upper arrow, which raises s_saveListTop; 38 is the lower one, which
        // reduces it.
        w.index = static_cast<uint16_t>(37 + i);
        w.shortcutKey = i == 0 ? 96 : 98;
        w.windowIndex = 17;
        w.x = 128;
        w.y = i == 0 ? 20 : 126;
        w.width = 25;
        w.height = 16;
        w.drawModeNormal = w.drawModeSelected = w.drawModePressed = 1;
        w.flags = 0x4487;
        Dialog_SetColours(&w);
    }
}

static const char *Dialog_OnOff(uint16_t option)
{
    return String_Get(option != 0 ? 105 : 106);
}

const char *GUI_InterfaceText(int16_t index)
{
    if (index >= -5 && index <= -1) {
        // Index -1 gives element 0 and -5 gives element 4.
        const char *text = s_saveDescriptions[-index - 1];
        return text[0] != '\0' ? text : nullptr;
    }
    switch (index) {
        case -10: return Dialog_OnOff(g_gameOptions.musicOn);
        case -11: return Dialog_OnOff(g_gameOptions.soundsOn);
        case -12:
            // Speeds have consecutive strings starting at 113, so speed 2 shows string 115. A
            // speed above the maximum gives no label instead of an unrelated string.
            return g_gameOptions.gameSpeed <= GAME_SPEED_MAX ? String_Get(static_cast<uint16_t>(113 + g_gameOptions.gameSpeed))
                                                            : nullptr;
        case -13: return Dialog_OnOff(g_gameOptions.hintsOn);
        case -14: return Dialog_OnOff(g_gameOptions.autoScroll);
        default: return String_Get(static_cast<uint16_t>(index));
    }
}

// There is one buffer for all windows, so a second save replaces the first. The cursor is hidden
// during the copy to keep its picture out of the saved area.
void Window_SaveBackground(uint16_t row)
{
    Window_Select(row);
    uint8_t *buffer = GFX_GetScreenBuffer(2);
    if (buffer == nullptr) return;
    Cursor_HideLocked();
    GFX_CopyDisplayToBuffer(g_curWindowX * 8, g_curWindowY, g_curWindowWidth * 8, g_curWindowHeight, buffer);
    Cursor_ShowLocked();
}

// The row must be the one saved last, with its position and size unchanged, since the buffer holds
// pixels only and no record of where they belong.
void Window_RestoreBackground(uint16_t row)
{
    Window_Select(row);
    const uint8_t *buffer = GFX_GetScreenBuffer(2);
    if (buffer == nullptr) return;
    Cursor_HideLocked();
    GFX_CopyBufferToDisplay(g_curWindowX * 8, g_curWindowY, g_curWindowWidth * 8, g_curWindowHeight, buffer);
    Cursor_ShowLocked();
}

void Window_PaintFrame(uint16_t row, uint16_t innerStyle, uint8_t highlighted)
{
    if (row >= WINDOW_COUNT) return;
    static const struct {
        // Indexed by innerStyle: the border style of the inner box and its distance from the outer
        // edge. Entry 0 is a placeholder, as style 0 draws no inner box.
        uint16_t style, inset;
    } inner[4] = {{0, 0}, {2, 4}, {1, 1}, {2, 1}};
    const Window &w = g_windows[row];
    const int x = w.x * 8, y = w.y, width = w.width * 8, height = w.height;
    const bool onDisplay = GFX_IsSelectedScreen(0);
    // The cursor needs shielding only when the frame goes straight to the display; on a work
    // screen it cannot be overdrawn.
    if (onDisplay) Cursor_ShieldRect(x, y, x + width, y + height);
    Draw_BevelBox(x, y, width, height, highlighted != 0 ? 3 : 1, true);
    if (innerStyle != 0 && innerStyle < 4) {
        // Highlighting moves the inner box two border styles up. With innerStyle 2 that is 1 + 2 =
        // 3, drawn 1 pixel inside; the largest result is 4, the last row of g_borderStyles.
        const uint16_t style = static_cast<uint16_t>(inner[innerStyle].style + (highlighted != 0 ? 2 : 0));
        const int inset = inner[innerStyle].inset;
        Draw_BevelBox(x + inset, y + inset, width - 2 * inset, height - 2 * inset, style, false);
    }
    if (onDisplay) Cursor_UnshieldRect();
}

// Composes the button on screen 1 and copies it to the display in one step, if the display was
// selected on entry. Otherwise the button stays on screen 1 for the caller to copy, as Window_Open
// does.
void Window_PaintButton(Widget *w)
{
    if (w == nullptr) return;
    const bool toDisplay = GFX_IsSelectedScreen(0);
    ScreenId oldScreen = GFX_SelectScreen(1);
    const Window &win = g_windows[w->windowIndex < WINDOW_COUNT ? w->windowIndex : 0];
    const int x = win.x * 8 + w->x, y = win.y + w->y;
    Window &row = g_windows[BUTTON_ROW];
    // Window positions and widths count 8-pixel columns, so the division drops a remainder: a
    // button's x and width must be multiples of 8 for frame and label to agree.
    row.x = static_cast<uint16_t>(x / 8);
    row.y = static_cast<uint16_t>(y);
    row.width = static_cast<uint16_t>(w->width / 8);
    row.height = w->height;

    // A selected button loses its inner bevel, which sets it apart from the others.
    Window_PaintFrame(BUTTON_ROW, (w->state & WIDGET_STATE_SELECTED) != 0 ? 0 : 2, 1);

    const uint8_t colour = (w->state & WIDGET_STATE_PRESSED) != 0 ? 231 : 232;
    const char *label = GUI_InterfaceText(static_cast<int16_t>(w->stringId));
    if (label != nullptr) {
        const uint16_t id = w->stringId;
        // These are string indexes, not widget indexes. Their labels are placed from the middle of
        // the button; the others start 3 pixels from its left edge.
        if (id == 30 || id == 102 || id == 107 || id == 108) {
            Text_Printf("%s", x + w->width / 2, y + 2, colour, 0, 0x122, label);
        } else {
            Text_Printf("%s", x + 3, y + 2, colour, 0, 0x22, label);
        }
    }

    if (toDisplay) {
        Cursor_ShieldRect(x, y, x + w->width, y + w->height);
        Draw_CopyScreenRegion(row.x, row.y, row.x, row.y, row.width, row.height, 1, 0);
        Cursor_UnshieldRect();
    }
    GFX_SelectScreen(oldScreen);
}

// Paints over the widget with 233, the fill colour of a highlighted frame, so that the place looks
// like bare window.
void Dialog_EraseWidget(Widget *w)
{
    if (w == nullptr) return;
    const Window &win = g_windows[w->windowIndex < WINDOW_COUNT ? w->windowIndex : 0];
    const int x = win.x * 8 + w->x, y = win.y + w->y;
    const bool onDisplay = GFX_IsSelectedScreen(0);
    if (onDisplay) Cursor_ShieldRect(x, y, x + w->width, y + w->height);
    Draw_FillRect(x, y, x + w->width, y + w->height, 233);
    if (onDisplay) Cursor_UnshieldRect();
}

// Expects the background to be saved already and leaves screen 0 selected. Opening the same window
// again without saving is how the savegame list scrolls.
void Window_Open(DialogTemplate *descriptor)
{
    Dialog_InitStaticWidgets();
    s_windowWidgets = nullptr;
    GFX_SelectScreen(1);
    Window_Select(descriptor->windowIndex);
    Window_PaintFrame(descriptor->windowIndex, 2, 1);
    const int winX = g_curWindowX * 8, winY = g_curWindowY;

    const char *title = GUI_InterfaceText(descriptor->titleText);
    if (title != nullptr) {
        // The question of the yes/no window sits 2 pixels lower than other titles.
        const int y = winY + 6 + (descriptor == &s_dialogYesNo ? 2 : 0);
        Text_Printf("%s", winX + g_curWindowWidth * 4, y, 238, 0, 0x122, title);
    }
    // A first button without text means an empty savegame list, and string 337 is shown in place
    // of the rows.
    if (GUI_InterfaceText(descriptor->buttons[0].text) == nullptr) {
        const char *none = String_Get(337);
        if (none != nullptr) Text_Printf("%s", winX + 16, winY + 42, 232, 0, 0x22, none);
    }

    const uint8_t count = descriptor->buttonCount < 7 ? descriptor->buttonCount : 7;
    for (uint8_t i = 0; i < count; i++) {
        const DialogButtonTemplate &b = descriptor->buttons[i];
        const char *text = GUI_InterfaceText(b.text);
        // A button without text is skipped, but the later ones keep their position and index. With
        // two saves to load, rows 2 to 4 are absent and the last button still fires as 35.
        if (text == nullptr) continue;
        const char *side = b.sideLabel != 0 ? GUI_InterfaceText(b.sideLabel) : nullptr;
        Widget *w = &s_dialogButtons[i];
        // The record is remade for this window: the handler forgets it.
        Widget_Forget(w);
        w->next = nullptr;
        w->x = b.x;
        w->y = b.y;
        w->width = b.width;
        w->height = b.height;
        w->shortcutKey = 0;
        // Letters typed in the description window belong to the edit box, so its buttons get no
        // letter shortcut.
        if (descriptor != &s_dialogSaveDescription) {
            // Where there is a side label its first letter is the shortcut, because the button's
            // own text changes with the option's state.
            const char *keyText = b.sideLabel != 0 ? side : text;
            if (keyText != nullptr) w->shortcutKey = Widget_KeyForChar(static_cast<uint8_t>(keyText[0]));
        }
        w->shortcutKey2 = w->shortcutKey == 27 ? 19 : b.shortcutKey2;
        // Negative texts survive the unsigned field: -1 is stored as 65535, and Window_PaintButton
        // casts it back to -1.
        w->stringId = static_cast<uint16_t>(b.text);
        // The draw mode has to match the drawParam member that is filled: 4 goes with proc here, 1
        // with sprite for the arrows.
        w->drawModeNormal = w->drawModeSelected = w->drawModePressed = 4;
        w->drawParamNormal.proc = w->drawParamSelected.proc = w->drawParamPressed.proc = Window_PaintButton;
        w->windowIndex = descriptor->windowIndex;
        w->state = 0;
        s_windowWidgets = Widget_ListAppend(s_windowWidgets, w);
        Widget_Show(w);
        Widget_SetNormal(w, false);
        // Screen 1 is selected here, so the button is painted there and reaches the display with
        // the whole window.
        Widget_Paint(w);
        if (side != nullptr) {
            const int y = winY + b.y + 3;
            // French side labels start at a fixed 40 pixels from the window's edge; the others are
            // placed from a point 10 pixels left of the button.
            if (g_settings.language == LANGUAGE_FRENCH) Text_Printf("%s", winX + 40, y, 232, 0, 0x22, side);
            else Text_Printf("%s", winX + b.x - 10, y, 232, 0, 0x222, side);
        }
    }

    // Five rows fit, so the arrows join the list from the fifth save file on.
    if (descriptor->hasSaveArrows != 0 && s_saveCount > 4) {
        for (uint16_t i = 0; i < 2; i++) {
            Widget *w = &s_saveListArrows[i];
            Widget_Forget(w);
            w->drawParamNormal.sprite = Sprites_Get(static_cast<uint16_t>(59 + 2 * i));
            w->drawParamSelected.sprite = w->drawParamPressed.sprite = Sprites_Get(static_cast<uint16_t>(60 + 2 * i));
            w->next = nullptr;
            w->windowIndex = descriptor->windowIndex;
            Widget_SetNormal(w, false);
            // Both arrows start hidden and erased; Dialog_RefreshSaveListArrows must follow with
            // force set to show the usable ones.
            Widget_Hide(w);
            Dialog_EraseWidget(w);
            s_windowWidgets = Widget_ListAppend(s_windowWidgets, w);
        }
    }

    const Window &win = g_windows[descriptor->windowIndex];
    Cursor_HideLocked();
    // The finished window is copied in one go, so the display does not show it being built.
    Draw_CopyScreenRegion(win.x, win.y, win.x, win.y, win.width, win.height, 1, 0);
    Cursor_ShowLocked();
    GFX_SelectScreen(0);
}

// A widget fired by its shortcut stays captured by the handler until a
// pointer button is let go, which would keep every other key from the
// window's other buttons: the handler lets go of it once it has fired.
static uint16_t Dialog_Fired(uint16_t key)
{
    // The top bit marks a fired widget and the rest is its index: 0x801E gives 30.
    const uint16_t index = static_cast<uint16_t>(key & 0x7FFF);
    Widget_Forget(Widget_FindByIndex(s_windowWidgets, index));
    return index;
}

// Waits, cycling the palette, until a widget of the open window fires; its index.
static uint16_t Dialog_WaitForWidget()
{
    for (;;) {
        uint16_t key = Widget_ProcessInput(s_windowWidgets);
        // Keys that fire no widget are dropped and the wait goes on.
        if ((key & 0x8000) != 0) return Dialog_Fired(key);
        Draw_CyclePaletteColours();
        Timer_WaitForTick();
    }
}

static void Dialog_CycleAndWait()
{
    Draw_CyclePaletteColours();
    Timer_WaitForTick();
}

// Leaves its own buttons in the shared widget records, so a caller with a window of its own has to
// open that again afterwards.
bool Dialog_AskYesNo(uint16_t stringId)
{
    s_dialogYesNo.titleText = static_cast<int16_t>(stringId);
    Window_SaveBackground(s_dialogYesNo.windowIndex);
    Window_Open(&s_dialogYesNo);
    const uint16_t fired = Dialog_WaitForWidget();
    Dialog_CycleAndWait();
    Window_RestoreBackground(s_dialogYesNo.windowIndex);
    return fired == 30;
}

static const char *Dialog_SaveFileName(int n)
{
    // Number 7 gives "_save007.dat". The result lies in one static buffer and holds until the next
    // call.
    std::snprintf(s_saveFileName, sizeof(s_saveFileName), "_save%03d.dat", n);
    return s_saveFileName;
}

// Fills the five rows from s_saveListTop downwards. When saving with three files the top is 3: row
// 0 offers the free slot, rows 1 to 3 show files 2, 1 and 0, and row 4 stays empty.
void Dialog_ReadSaveNames(uint8_t saving)
{
    for (int r = 0; r < 5; r++) {
        char *description = s_saveDescriptions[r];
        std::memset(description, 0, SAVE_DESCRIPTION_LENGTH + 1);
        const int n = s_saveListTop - r;
        if (n < 0) continue;
        // The number after the last file has no name to read; it is offered as the free slot when
        // saving and left empty when loading.
        if (n == s_saveCount) {
            if (saving == 0) continue;
            const char *free = String_Get(99);
            if (free != nullptr) std::snprintf(description, SAVE_DESCRIPTION_LENGTH + 1, "%s", free);
            continue;
        }
        const uint8_t handle = File_OpenChunkFile(FILE_DIR_PERSONAL, Dialog_SaveFileName(n));
        // A file that cannot be opened leaves its row empty, and so without a button.
        if (handle == 255) continue;
        File_ReadChunk(handle, "NAME", description, SAVE_DESCRIPTION_LENGTH);
        File_CloseChunkFile(handle);
        // The chunk may fill all 50 characters, so the terminator is set in the extra byte.
        description[SAVE_DESCRIPTION_LENGTH] = '\0';
    }
}

void Dialog_RefreshSaveListArrows(uint8_t saving, uint8_t force)
{
    // The savegame loop calls this on each poll; without a change of the top there is nothing to
    // redraw.
    if (force == 0 && s_saveListTop == s_saveArrowsTop) return;
    s_saveArrowsTop = s_saveListTop;
    Widget *up = &s_saveListArrows[0];
    Widget *down = &s_saveListArrows[1];
    // The last row shows s_saveListTop - 4, so lower numbers remain out of view only when the top
    // exceeds 4.
    if (s_saveListTop > 4) {
        Widget_Show(down);
    } else {
        Widget_Hide(down);
        Dialog_EraseWidget(down);
    }
    // Saving can scroll up to the free slot, loading only to the last file. Without any file this
    // is -1 when loading, which keeps the upper arrow hidden.
    const int highest = saving != 0 ? s_saveCount : s_saveCount - 1;
    if (highest > s_saveListTop) {
        Widget_Show(up);
    } else {
        Widget_Hide(up);
        Dialog_EraseWidget(up);
    }
}

static void Dialog_OpenSaveList(uint8_t saving)
{
    Window_SaveBackground(s_dialogSaveList.windowIndex);
    Window_Open(&s_dialogSaveList);
    // Forced, because Window_Open has just hidden both arrows although the top may be unchanged.
    Dialog_RefreshSaveListArrows(saving, 1);
}

// The description entry for list row r; true when the game was saved, false
// when the player went back to the list (or the save failed: the failure
// was printed and the list is shown again).
static bool Dialog_EnterDescriptionAndSave(uint8_t saving, int r)
{
    char *description = s_saveDescriptions[r];
    // A description starting with a bracket is emptied so that entry begins blank; other text is
    // kept for editing.
    if (description[0] == '[') description[0] = '\0';

    Window_SaveBackground(s_dialogSaveDescription.windowIndex);
    Window_Open(&s_dialogSaveDescription);
    GFX_SelectScreen(0);
    // Window row 15 is the edit field. The bevel is drawn 1 pixel outside it and unfilled, so the
    // field's content is untouched.
    const Window &field = g_windows[15];
    Draw_BevelBox(field.x * 8 - 1, field.y - 1, field.width * 8 + 2, field.height + 2, 4, false);

    // Set for the first EditBox_Run only; later calls go on with the same text.
    uint8_t clear = 1;
    for (;;) {
        uint16_t fired;
        for (;;) {
            Text_Printf(nullptr, 0, 0, 0, 0, 0x22);
            const uint16_t key = EditBox_Run(description, SAVE_DESCRIPTION_LENGTH, 15, s_windowWidgets, nullptr, clear);
            clear = 0;
            if ((key & 0x8000) != 0) {
                fired = Dialog_Fired(key);
                break;
            }
            Timer_WaitForTick();
        }
        if (fired >= 30 && fired <= 31) Widget_SetNormal(&s_dialogButtons[fired - 30], false);

        if (fired == 30) {
            // An empty description is refused and entry continues, since an empty row would count
            // as absent in the list.
            if (description[0] == '\0') continue;
            // The file number follows from the row: with top 3, row 1 overwrites "_save002.dat".
            const bool saved = Save_GameFile(Dialog_SaveFileName(s_saveListTop - r), description);
            Timer_WaitForTick();
            Window_RestoreBackground(s_dialogSaveDescription.windowIndex);
            if (saved) return true;
            // The cause went to the error stream; the player learns that the
            // game was not saved before the list comes back.
            MessageBox_Show("Error while writing savegame.", 0xFFFF);
        } else if (fired == 31) {
            Timer_WaitForTick();
            Window_RestoreBackground(s_dialogSaveDescription.windowIndex);
        } else {
            continue;
        }
        // The text was edited in place in s_saveDescriptions, so the names are read again to drop
        // what was typed. The list must be open on return, because the caller goes on polling it.
        Dialog_ReadSaveNames(saving);
        Dialog_OpenSaveList(saving);
        Widget_SetNormal(&s_dialogButtons[r], false);
        return false;
    }
}

bool Dialog_SavegameWindow(uint8_t saving)
{
    // Counting stops at the first gap: with files 0, 1 and 3 the count is 2, file 3 is not listed
    // and a new save takes number 2.
    uint16_t n = 0;
    while (n <= SAVE_SLOT_MAX && File_Exists(FILE_DIR_PERSONAL, Dialog_SaveFileName(n))) n++;
    // Past the last number that keeps the name's length there is no free slot.
    if (n > SAVE_SLOT_MAX) n = SAVE_SLOT_MAX;
    s_saveCount = n;
    // With three files, saving starts at the free slot 3 and loading at file 2.
    s_saveListTop = saving != 0 ? n : static_cast<uint16_t>(n > 0 ? n - 1 : 0);
    Dialog_ReadSaveNames(saving);
    s_dialogSaveList.titleText = saving != 0 ? 98 : 97;
    Dialog_OpenSaveList(saving);

    for (;;) {
        const uint16_t key = Widget_ProcessInput(s_windowWidgets);
        Dialog_RefreshSaveListArrows(saving, 0);
        if ((key & 0x8000) == 0) {
            Dialog_CycleAndWait();
            continue;
        }
        const uint16_t fired = Dialog_Fired(key);
        if (fired == 37 || fired == 38) {
            const int highest = saving != 0 ? s_saveCount : s_saveCount - 1;
            // Worked out as a signed int, because a step below 0 would wrap in the unsigned
            // s_saveListTop. The upper limit is applied first, so a limit of -1 still ends at 0.
            int top = s_saveListTop + (fired == 37 ? 1 : -1);
            if (top > highest) top = highest;
            if (top < 0) top = 0;
            s_saveListTop = static_cast<uint16_t>(top);
            // The window is opened again without saving the background: the display now shows the
            // window itself, and saving would lose the screen behind it.
            Dialog_ReadSaveNames(saving);
            // A row whose text appears or goes needs its widget refilled.
            Window_Open(&s_dialogSaveList);
            Dialog_RefreshSaveListArrows(saving, 1);
            continue;
        }
        if (fired == 35) {
            Widget_SetNormal(&s_dialogButtons[5], false);
            Dialog_CycleAndWait();
            Window_RestoreBackground(s_dialogSaveList.windowIndex);
            return false;
        }
        if (fired < 30 || fired > 34) continue;
        const int r = fired - 30;
        if (s_saveListTop - r < 0) continue;
        // Must come before the description window opens, because that saves its own background
        // into the same buffer.
        Window_RestoreBackground(s_dialogSaveList.windowIndex);
        // Loading ends the window whatever the loader returns.
        if (saving == 0) return Load_GameFile(Dialog_SaveFileName(s_saveListTop - r));
        // On false the list has already been opened again, so the loop simply continues.
        if (Dialog_EnterDescriptionAndSave(saving, r)) return true;
    }
}

// The game-controls window; returns when its Escape row is chosen.
static void Dialog_GameControls()
{
    Window_SaveBackground(s_dialogGameControls.windowIndex);
    Window_Open(&s_dialogGameControls);
    for (;;) {
        const uint16_t fired = Dialog_WaitForWidget();
        if (fired < 30 || fired > 35) continue;
        switch (fired - 30) {
            case 0:
                g_gameOptions.musicOn = g_gameOptions.musicOn != 0 ? 0 : 1;
                // Switching music off also stops what is playing now; the effects below are
                // handled alike.
                if (g_gameOptions.musicOn == 0) Driver_HaltMusic();
                break;
            case 1:
                g_gameOptions.soundsOn = g_gameOptions.soundsOn != 0 ? 0 : 1;
                if (g_gameOptions.soundsOn == 0) Driver_HaltEffectsIfOpen();
                break;
            case 2:
                // Steps through the speeds and returns to 0 after GAME_SPEED_MAX.
                g_gameOptions.gameSpeed = g_gameOptions.gameSpeed < GAME_SPEED_MAX ? g_gameOptions.gameSpeed + 1 : 0;
                break;
            case 3: g_gameOptions.hintsOn = g_gameOptions.hintsOn != 0 ? 0 : 1; break;
            case 4: g_gameOptions.autoScroll = g_gameOptions.autoScroll != 0 ? 0 : 1; break;
            default: break;
        }
        Widget *w = &s_dialogButtons[fired - 30];
        Widget_SetNormal(w, false);
        // Repainting looks the label up again and so shows the option's new value.
        Widget_Paint(w);
        if (fired == 35) {
            Dialog_CycleAndWait();
            Window_RestoreBackground(s_dialogGameControls.windowIndex);
            return;
        }
    }
}

// Acts on a row of the options menu; true when the menu closes.
static bool Dialog_GameMenuRow(uint16_t row)
{
    // False makes Dialog_GameMenuClick show the menu again, so a cancelled savegame window or a
    // refused question leads back to it.
    switch (row) {
        case 0: return Dialog_SavegameWindow(0);
        case 1: return Dialog_SavegameWindow(1);
        case 2: Dialog_GameControls(); return false;
        case 3:
            if (!Dialog_AskYesNo(118)) return false;
            g_gameMode = 2;
            return true;
        case 4:
            if (!Dialog_AskYesNo(119)) return false;
            Driver_FadeOutMusic();
            g_gameMode = 3;
            return true;
        case 5: return true;
        case 6: {
            const bool quit = Dialog_AskYesNo(101);
            g_running = quit ? 0 : 1;
            // The feedback sounds after either answer, and the wait below applies to both.
            Sound_PlayFeedback(-2);
            // A voice output that never reports the end must not hold the game.
            for (uint32_t i = 0; i < QUIT_VOICE_WAIT_TICKS && Driver_IsVoiceActive(); i++) Timer_WaitForTick();
            return quit;
        }
        default: return false;
    }
}

bool Dialog_GameMenuClick(Widget *w)
{
    (void)w;
    // Kept to give the pointer its former shape back when the menu closes.
    const uint16_t cursorSprite = g_cursorSpriteId;
    g_cursorSpriteId = 0;
    Sprites_SetPointerShape(0, 0, Sprites_Get(0));
    Sprites_InvalidateIcons();
    Driver_PlayVoice(nullptr, 0, 255);
    Timer_SetTimer(2, 0);
    Text_Printf(nullptr, 0, 0, 0, 0, 0x22);

    // The windows keep their own colours; the game screen behind them dims
    // with the first palette cycle.
    if (g_palette1 != nullptr && g_workPalette != nullptr) {
        // g_workPalette keeps the undimmed colours for the way out, so nothing may overwrite it
        // while the menu is open.
        std::memcpy(g_workPalette, g_palette1, 768);
        for (int i = 0; i < 768; i++) {
            // Three bytes make one colour: byte 692 belongs to colour 230 and is halved, byte 693
            // to colour 231 and is kept.
            const int colour = i / 3;
            if (colour < 231 || colour > 238) g_palette1[i] = static_cast<uint8_t>(g_palette1[i] / 2);
        }
        GFX_SetPalette(g_workPalette);
    }

    bool closing = false;
    while (!closing) {
        // Each turn opens the menu afresh, since a window opened from it has taken over the shared
        // widgets and the background buffer.
        Window_SaveBackground(s_dialogOptions.windowIndex);
        Window_Open(&s_dialogOptions);
        const uint16_t fired = Dialog_WaitForWidget();
        // Restored before the row is acted on, so that the next window saves the game screen
        // without the menu.
        Window_RestoreBackground(s_dialogOptions.windowIndex);
        if (fired >= 30 && fired <= 36) closing = Dialog_GameMenuRow(static_cast<uint16_t>(fired - 30));
        if (g_running == 0) closing = true;
    }

    Dialog_CycleAndWait();
    g_statusRedraw = 1;
    // The icons were invalidated on entry, so they are loaded again before the interface is
    // painted.
    Sprites_LoadIconFile();
    GUI_PaintInterface(0);
    if (g_palette1 != nullptr && g_workPalette != nullptr) {
        // Undoes the halving. The test matches the one on entry, so the copy runs only when
        // g_workPalette was filled there.
        std::memcpy(g_palette1, g_workPalette, 768);
        GFX_SetPalette(g_palette1);
    }
    Timer_SetTimer(2, 1);
    // The controls window changes g_gameOptions in memory only; the options are saved here,
    // however the menu was left.
    Settings_SaveOptions();
    Structure_PoolRelist();
    Unit_PoolRelist();
    g_cursorSpriteId = cursorSprite;
    Sprites_SetPointerShape(0, 0, Sprites_Get(cursorSprite));
    return false;
}
