// Modal dialog windows of the game (options menu, game controls, savegame
// list and description entry, yes/no question) drawn from static window
// descriptors with static buttons, and the window frame and button painters
// other screens use.
#pragma once

#include "gui/widget.h"

#include <cstdint>

struct DialogButtonTemplate {
    int16_t text;          // interface text index
    int16_t x, y;          // relative to the window
    uint16_t width, height;
    int16_t sideLabel;     // interface text drawn left of the button, 0 none
    uint16_t shortcutKey2;
};

struct DialogTemplate {
    uint16_t windowIndex;
    int16_t titleText;     // interface text index
    uint8_t hasSaveArrows;
    uint8_t buttonCount;   // at most 7
    DialogButtonTemplate buttons[7];
};

constexpr uint16_t SAVE_DESCRIPTION_LENGTH = 50;

// Draws the window and builds its widget list; the caller saved the
// background before.
void Window_Open(DialogTemplate *descriptor);
// The display area under the window, kept at the start of work screen 2.
void Window_SaveBackground(uint16_t row);
void Window_RestoreBackground(uint16_t row);
void Window_PaintFrame(uint16_t row, uint16_t innerStyle, uint8_t highlighted);
void Window_PaintButton(Widget *w);
void Dialog_EraseWidget(Widget *w);

// The text of an interface index: savegame rows (-1..-5), option states
// (-10..-14), else the string of the index read as unsigned; NULL for none.
const char *GUI_InterfaceText(int16_t index);

// True when the first button (yes) was chosen.
bool Dialog_AskYesNo(uint16_t stringId);
// True when a game was saved; when loading, the loader's result; false when
// cancelled.
bool Dialog_SavegameWindow(uint8_t saving);
void Dialog_ReadSaveNames(uint8_t saving);
void Dialog_RefreshSaveListArrows(uint8_t saving, uint8_t force);
// The options menu of the game screen's options button.
bool Dialog_GameMenuClick(Widget *w);
