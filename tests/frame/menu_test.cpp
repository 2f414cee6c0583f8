#include "frame/input.h"
#include "frame/menu.h"
#include "frame/mouse.h"

#include <gtest/gtest.h>

TEST(MenuChoose, KeysClicksLettersAndHover)
{
    const MenuArea area = {100, 50, 199, 79, 10};
    const char *const texts[] = {"New game", "intro", "Exit"};
    struct Case {
        uint16_t key;
        uint8_t highlightBefore;
        uint16_t clickX, clickY, mouseX, mouseY;
        bool cursorEnabled;
        int chosen;
        uint8_t highlightAfter;
    };
    const Case cases[] = {
        {96, 0, 0, 0, 0, 0, true, -1, 2},         // keypad 8 on the first item wraps to the last
        {98, 2, 0, 0, 0, 0, true, -1, 0},         // keypad 2 on the last wraps to the first
        {96, 2, 0, 0, 0, 0, true, -1, 1},
        {91, 2, 0, 0, 0, 0, true, -1, 0},         // keypad 7 and 9: the first item
        {101, 1, 0, 0, 0, 0, true, -1, 0},
        {93, 0, 0, 0, 0, 0, true, -1, 2},         // keypad 1 and 3: the last item
        {103, 1, 0, 0, 0, 0, true, -1, 2},
        {43, 1, 0, 0, 0, 0, true, 1, 1},          // Enter, Space and keypad 5 choose
        {61, 2, 0, 0, 0, 0, true, 2, 2},
        {97, 0, 0, 0, 0, 0, true, 0, 0},
        {4, 5, 0, 0, 0, 0, true, -1, 2},          // the highlight is taken modulo the items
        {19, 0, 0, 0, 0, 0, true, 2, 2},          // 'e' chooses "Exit"
        {0x100 | 24, 0, 0, 0, 0, 0, true, 1, 1},  // 'I' chooses "intro": upper case both sides
        {65, 0, 150, 65, 0, 0, true, 1, 1},       // a click inside chooses the clicked item
        {66, 0, 150, 79, 0, 0, true, 2, 2},
        {65, 1, 99, 65, 0, 0, true, -1, 1},       // a click outside chooses nothing
        {65, 1, 150, 80, 0, 0, true, -1, 1},
        {0x841, 0, 150, 65, 0, 0, true, -1, 0},   // a release chooses nothing
        {0, 0, 0, 0, 150, 75, true, -1, 2},       // hovering moves the highlight
        {0, 0, 0, 0, 150, 75, false, -1, 0},      // not while the cursor is disabled
        {43, 0, 0, 0, 150, 55, true, 0, 0},
        {43, 0, 0, 0, 150, 65, true, 1, 1},       // Enter chooses the item under the pointer
    };
    for (const Case &c : cases) {
        g_mouseClickX = c.clickX;
        g_mouseClickY = c.clickY;
        g_mouseX = c.mouseX;
        g_mouseY = c.mouseY;
        uint8_t highlight = c.highlightBefore;
        EXPECT_EQ(Menu_Choose(c.key, area, texts, 3, &highlight, c.cursorEnabled), c.chosen) << std::hex << c.key;
        EXPECT_EQ(highlight, c.highlightAfter) << std::hex << c.key;
    }
}

TEST(MenuChoose, EmptyTextsAndKeysWithoutCharactersNeverMatch)
{
    const MenuArea area = {100, 50, 199, 79, 10};
    const char *const texts[] = {"", nullptr, "Exit"};
    g_mouseX = 0;
    for (uint16_t key : {44, 58, 57, 0x800 | 18, 127}) {
        uint8_t highlight = 2;
        EXPECT_EQ(Menu_Choose(key, area, texts, 3, &highlight, true), -1) << key;
    }
    uint8_t highlight = 0;
    EXPECT_EQ(Menu_Choose(43, area, texts, 0, &highlight, true), -1);  // a menu without items
}

TEST(MenuCommands, OneMenuPerFilePresence)
{
    struct Case {
        uint16_t menuId;
        std::vector<uint16_t> commands;
    };
    const Case cases[] = {
        {0, {27, 28, 29}},
        {1, {27, 28, 339, 29}},
        {2, {27, 28, 29, 334}},
        {3, {27, 28, 339, 29, 334}},
    };
    for (const Case &c : cases) {
        std::vector<uint16_t> got;
        for (const uint16_t *p = Menu_Commands(c.menuId); *p != 0; p++) got.push_back(*p);
        EXPECT_EQ(got, c.commands) << c.menuId;
    }
}
