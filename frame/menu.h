// The main menu of the game-mode loop: the title screen with its items, the
// commands they start (intro, new game, load, hall of fame, exit) and the
// choice of an item by keys, letters and mouse.
#pragma once

#include <cstdint>

// Menu commands, which are also the string numbers of the items' texts.
constexpr uint16_t MENU_NEW_GAME = 27;
constexpr uint16_t MENU_INTRO = 28;
constexpr uint16_t MENU_EXIT = 29;
constexpr uint16_t MENU_HALL_OF_FAME = 334;
constexpr uint16_t MENU_LOAD = 339;
constexpr int MENU_MAX_ITEMS = 6;

// The items' area on screen, bounds included, and the height of one item.
struct MenuArea {
    int left, top, right, bottom;
    int lineHeight;
};

// The commands of menu 0..3 (bit 0: a saved game exists, bit 1: a hall of
// fame exists), ending with a 0.
const uint16_t *Menu_Commands(uint16_t menuId);

// One selection step on an event (key number and release bit): moves
// *highlight and returns the chosen item, or -1. A text that is none counts
// as empty; character 0 never matches.
int Menu_Choose(uint16_t key, const MenuArea &area, const char *const *texts, int count, uint8_t *highlight,
                bool cursorEnabled);

// One turn of mode 0; true when the menu was left in this turn (g_gameMode
// says where to go on).
bool Menu_Step();
