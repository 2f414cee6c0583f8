// The game screen: its widget list and the selection modes that show and
// hide them, the full repaint, the credits counter in the top bar, and the
// structure placement state of the sidebar.
#pragma once

#include "gui/panel.h"
#include "gui/widget.h"

#include <cstdint>

struct Structure;

constexpr uint16_t SELECTION_MODE_COUNT = 8;

extern uint16_t g_selectionType;    // 0 none, 1 target, 2 placing a structure, 3 unit selected, 4 normal
extern int16_t g_placementValid;    // < 0, 0 or > 0 while placing a structure
extern uint8_t g_selectionModeChanged;
extern uint16_t g_selectionCursorSprite;  // pointer sprite of the map area in this mode
extern uint8_t g_viewportDissolveIn;
extern uint16_t g_cursorSpriteId;         // sprite of the pointer's shape

extern uint16_t g_placingStructureType;   // 0xFFFF none
extern Structure *g_placingStructure;
extern uint16_t g_placingFactoryPos;      // the tile to return to

extern uint16_t g_creditsShown;           // 0xFFFF: not drawn yet

struct SelectionTypeInfo {
    uint8_t visibleWidgets[20];   // 0xFF ends
    uint8_t leaveFlag;            // leaving may call for a full repaint
    uint8_t enterFlag;            // entering after such a mode repaints everything
    uint16_t windowIndex;
};

extern const WidgetTemplate g_gameWidgetTemplates[];
extern const SelectionTypeInfo g_selectionTypeInfo[SELECTION_MODE_COUNT];
extern Widget *g_gameWidgets;

void GUI_SetSelectionMode(uint16_t mode);
// 0 shows the result on the display with a fade; 1 leaves it on screen 1.
void GUI_PaintInterface(int16_t screen);
// Mode 0 a paced step, 1 a step drawn at once, 2 a jump to the credits.
void GUI_CreditsCounterTick(uint8_t houseId, uint16_t mode);

bool GUI_ObjectTitleClick(Widget *w);
bool GUI_AbortModeClick(Widget *w);
