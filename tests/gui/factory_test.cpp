/*
 * Opens the factory window on lists the tests put together and checks its return code,
 * g_factoryItems and the house's credits. The fixture takes every unit and structure off offer; a
 * test offers a few of its own, queues keys and arrow clicks, and only then calls
 * Factory_RunWindow, which comes back when one of them closes it. The code is 1 after Build or
 * Send, 2 after Upgrade and 0 after leaving. The item array keeps its contents after the return,
 * so the checks read the orders from there.
 */
#include "frame/file.h"
#include "frame/game.h"
#include "frame/input.h"
#include "frame/mouse.h"
#include "frame/strings.h"
#include "frame/timer.h"
#include "gui/factory.h"
#include "gui/font.h"
#include "gui/gfx.h"
#include "gui/palette.h"
#include "gui/sprites.h"
#include "gui/widget.h"
#include "tools/codec_writer.h"
#include "tools/gamescreen_fixture.h"
#include "tools/gamescreen_sprites.h"
#include "tools/gfx_fixtures.h"
#include "tools/input_script.h"
#include "tools/stringfile.h"
#include "tools/test_screens.h"
#include "tools/world_fixture.h"
#include "world/house.h"
#include "world/scenario.h"
#include "world/structure.h"
#include "world/tables.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr uint16_t ESC = 110, MORE = 13, LESS = 12, LEFT = 65;

std::vector<std::string> Texts()
{
    std::vector<std::string> t(340);
    for (size_t i = 0; i < t.size(); i++) t[i] = "s" + std::to_string(i);
    t[177] = "$%d";
    t[178] = "$999";
    t[179] = "x%d";
    t[180] = "x99";
    // The buttons answer to the first letters of these words: L, U, S, B and I.
    t[188] = "Leave";
    t[189] = "Upgrade";
    t[190] = "Send";
    t[191] = "Build";
    t[192] = "Invoice";
    return t;
}

struct FactoryWindow : testing::Test {
    GameScreenFiles *files = nullptr;
    Font *font = nullptr;
    uint32_t tick = 10;
    void SetUp() override
    {
        ASSERT_TRUE(TestScreens_Init());
        files = new GameScreenFiles();
        files->tree.write("data/KAVEX.CPS", Cps_Write(Bytes(64000, 3), 0));
        // Each of the 256 entries is 9, so any colour drawn through this table comes out as 9.
        files->tree.write("data/GRAYRMAP.TBL", Bytes(256, 9));
        File_Uninit();   // the file layer lists the data files when it starts
        File_Init();
        WorldFixture_Reset(0);
        g_factoryWindowOverride = nullptr;
        GameScreenSprites_Install();
        String_Uninit();
        String_LoadTable(StringFile_Build(Texts()), false, 0, -1);
        font = Fnt_UseSolid(8, 4);
        ASSERT_NE(font, nullptr);
        g_palette1 = static_cast<uint8_t *>(std::calloc(768, 1));
        for (UnitTypeInfo &u : g_unitTypeInfo) u.o.available = 0;
        for (StructureTypeInfo &s : g_structureTypeInfo) s.o.available = 0;
        for (UnitTypeInfo &u : g_unitTypeInfo) u.o.wsaName = nullptr;
        for (StructureTypeInfo &s : g_structureTypeInfo) s.o.wsaName = nullptr;
        House_PoolGet(0)->credits = 1000;
        House_PoolGet(0)->unitCountMax = 100;
        g_starportUnitCap = 0;
        g_cursorDisabled = 0;   // the arrows are clicked
        Input_ClearKeyMap();
        InputScript_Start({}, 20000);
        Timer_SetTimer(2, 0);   // the structure logic stops the game clock around the window
    }
    void TearDown() override
    {
        InputScript_Stop();
        g_cursorDisabled = 1;
        Input_Flush();
        std::free(g_palette1);
        g_palette1 = nullptr;
        g_mainFont = nullptr;
        Font_Free(font);
        Sprites_FreeAll();
        String_Uninit();
        delete files;
    }
    void Press(uint16_t key)
    {
        tick += 12;
        InputScript_Press(tick, key);
    }
    // A click on a list arrow: 0 up, 1 down; the steps take their time.
    void Arrow(int down)
    {
        // Press and release come one tick apart at x 80, on the upper or lower arrow. The 60 ticks
        // added afterwards hold back the next input while the list moves: from tick 10 the click
        // falls on 22 and the next one on 94.
        tick += 12;
        uint16_t y = down ? 190 : 174;
        InputScript_Add({{tick, LEFT, 80, y}, {tick + 1, static_cast<uint16_t>(LEFT | 0x800), 80, y}});
        tick += 60;
    }
    // `available` 0 leaves the unit out and 0xFF lists it without letting it be ordered; for a
    // starport other values are the stock. A higher `sortPriority` comes earlier in the list.
    static void Offer(UnitType type, uint8_t available, uint8_t sortPriority, uint16_t cost)
    {
        g_unitTypeInfo[type].o.available = available;
        g_unitTypeInfo[type].o.sortPriority = sortPriority;
        g_unitTypeInfo[type].o.cost = cost;
    }
};

}  // namespace

TEST_F(FactoryWindow, FactoryListIsSortedAndBuildsTheSelectedItem)
{
    Offer(UNIT_TRIKE, 1, 10, 150);
    Offer(UNIT_QUAD, 1, 30, 200);
    Offer(UNIT_TANK, 1, 20, 300);
    // The window opens with the first item selected, so Build takes the quad, whose priority 30 is
    // the highest.
    Press(InputScript_Key('B'));
    EXPECT_EQ(Factory_RunWindow(0, 0, 0), 1);
    EXPECT_EQ(g_factoryItems[0].type, UNIT_QUAD);
    EXPECT_EQ(g_factoryItems[1].type, UNIT_TANK);
    EXPECT_EQ(g_factoryItems[2].type, UNIT_TRIKE);
    EXPECT_EQ(g_factoryItems[3].info, nullptr);
    EXPECT_EQ(g_factoryItems[0].price, 200);
    EXPECT_EQ(g_factoryItems[0].ordered, 1);
    EXPECT_EQ(g_factoryItems[1].ordered, 0);
    EXPECT_EQ(House_PoolGet(0)->credits, 1000);   // a factory charges while it builds

    // Down twice to the last item (the frame moves), a third bounces, then build.
    Arrow(1);
    Arrow(1);
    Arrow(1);
    Press(InputScript_Key('B'));
    EXPECT_EQ(Factory_RunWindow(0, 0, 0), 1);
    EXPECT_EQ(g_factoryItems[2].type, UNIT_TRIKE);
    EXPECT_EQ(g_factoryItems[2].ordered, 1);
    EXPECT_EQ(g_factoryItems[0].ordered, 0);
}

TEST_F(FactoryWindow, StepsBelowTheFourthRowScrollTheList)
{
    const UnitType types[] = {UNIT_TRIKE, UNIT_QUAD, UNIT_TANK, UNIT_HARVESTER, UNIT_MCV, UNIT_LAUNCHER};
    for (int i = 0; i < 6; i++) Offer(types[i], 1, static_cast<uint8_t>(60 - i), 100);
    // Three steps move the frame to row 3, two more scroll the list under it, and the selection
    // lands on item 5.
    for (int i = 0; i < 5; i++) Arrow(1);
    Press(InputScript_Key('B'));
    EXPECT_EQ(Factory_RunWindow(0, 0, 0), 1);
    EXPECT_EQ(g_factoryItems[5].type, UNIT_LAUNCHER);
    EXPECT_EQ(g_factoryItems[5].ordered, 1);

    // Row 3 with the list at its end: stepping on bounces; up once moves the frame.
    for (int i = 0; i < 6; i++) Arrow(1);
    Arrow(0);
    Press(InputScript_Key('B'));
    EXPECT_EQ(Factory_RunWindow(0, 0, 0), 1);
    EXPECT_EQ(g_factoryItems[4].ordered, 1);
}

TEST_F(FactoryWindow, GreyItemsCannotBeBuiltAndTheOtherButtonsAnswer)
{
    Offer(UNIT_TANK, 0xFF, 20, 300);
    Press(InputScript_Key('B'));
    // Build does nothing on a grey item, so the window is still open and needs the Escape.
    Press(ESC);
    // The third argument is the cost of an upgrade; above 0 it brings the upgrade button.
    EXPECT_EQ(Factory_RunWindow(0, 0, 500), 0);
    EXPECT_EQ(g_factoryItems[0].ordered, 0);

    Press(InputScript_Key('U'));
    EXPECT_EQ(Factory_RunWindow(0, 0, 500), 2);
    // Without an upgrade cost there is no upgrade button.
    Press(InputScript_Key('U'));
    Press(InputScript_Key('L'));
    EXPECT_EQ(Factory_RunWindow(0, 0, 0), 0);
}

// An item offered only after the next upgrade has a grey icon, in the list
// and in the scroll buffer the list slides from; the others keep their colours.
TEST_F(FactoryWindow, UpgradeOnlyIconsAreGreyInTheListAndTheScrollBuffer)
{
    const UnitType types[] = {UNIT_TRIKE, UNIT_QUAD, UNIT_TANK, UNIT_HARVESTER, UNIT_MCV};
    const uint8_t available[] = {1, 0xFF, 1, 1, 0xFF};
    uint16_t savedIcons[5];
    for (int i = 0; i < 5; i++) {
        Offer(types[i], available[i], static_cast<uint8_t>(60 - i), 100);
        // The type table is global, so the icon numbers are kept here and put back after the
        // window has run.
        savedIcons[i] = g_unitTypeInfo[types[i]].o.iconSpriteId;
        g_unitTypeInfo[types[i]].o.iconSpriteId = static_cast<uint16_t>(30 + i);   // 8 by 8 of colour 130 + i
    }
    Press(ESC);
    EXPECT_EQ(Factory_RunWindow(0, 0, 0), 0);
    for (int i = 0; i < 5; i++) g_unitTypeInfo[types[i]].o.iconSpriteId = savedIcons[i];

    const uint8_t grey = 9;   // every entry of the test's grey table
    const uint8_t *display = GFX_GetScreenBuffer(0), *buffer = GFX_GetScreenBuffer(1);
    for (int row = 0; row < 4; row++) {
        const uint8_t expected = available[row] == 0xFF ? grey : static_cast<uint8_t>(130 + row);
        // Rows are 32 lines apart, and the scroll buffer holds them 16 lines lower than the
        // display: row 1 is sampled at 60 and at 76. Row 4, checked after the loop, falls on 172
        // in the buffer.
        EXPECT_EQ(display[(28 + 32 * row) * 320 + 75], expected) << row;
        EXPECT_EQ(buffer[(44 + 32 * row) * 320 + 75], expected) << row;
    }
    EXPECT_EQ(buffer[172 * 320 + 75], grey);   // the item below the last visible row
}

TEST_F(FactoryWindow, ConstructionYardListsStructuresWithSlabsFirst)
{
    g_structureTypeInfo[STRUCTURE_CONCRETE].o.available = 1;
    g_structureTypeInfo[STRUCTURE_CONCRETE4].o.available = 1;
    g_structureTypeInfo[STRUCTURE_WINDTRAP].o.available = 1;
    g_structureTypeInfo[STRUCTURE_WINDTRAP].o.sortPriority = 90;
    Press(ESC);
    // The first argument, 1, asks for structures instead of units. The slabs get keys that put
    // them above the windtrap's 90, the first one 100.
    EXPECT_EQ(Factory_RunWindow(1, 0, 0), 0);
    EXPECT_EQ(g_factoryItems[0].type, STRUCTURE_CONCRETE);
    EXPECT_EQ(g_factoryItems[1].type, STRUCTURE_CONCRETE4);
    EXPECT_EQ(g_factoryItems[2].type, STRUCTURE_WINDTRAP);
    EXPECT_EQ(g_factoryItems[0].sortKey, 100);
}

TEST_F(FactoryWindow, StarportPricesFollowTheGameMinute)
{
    for (int t = 0; t < UNIT_MAX; t++) {
        if (g_unitTypeInfo[t].o.cost != 0) g_unitTypeInfo[t].o.available = 5;
    }
    g_unitTypeInfo[UNIT_TANK].o.cost = 3000;
    // The game minute is counted from here, so the first two price lists fall in minute 0 and the
    // third, 3600 ticks on at 60 a second, in minute 1.
    g_scenarioStartTick = g_timerGame;
    auto prices = [&] {
        Press(ESC);
        EXPECT_EQ(Factory_RunWindow(0, 1, 0), 0);
        std::vector<int> p;
        for (const FactoryItem &item : g_factoryItems) {
            if (item.info == nullptr) break;
            EXPECT_LE(item.price, 999);
            // Type and price in one number: with 999 as the highest price, the price fills the
            // last three digits and does not run into the type.
            p.push_back(item.type * 1000 + item.price);
        }
        return p;
    };
    std::vector<int> first = prices();
    ASSERT_FALSE(first.empty());
    EXPECT_EQ(prices(), first);
    g_timerGame += 3600;
    EXPECT_NE(prices(), first);
}

TEST_F(FactoryWindow, StarportOrdersPayAtOnceAndLeavingRefunds)
{
    Offer(UNIT_QUAD, 3, 30, 1000);
    Offer(UNIT_TANK, 0xFF, 20, 1000);   // sold out
    House *h = House_PoolGet(0);
    h->credits = 5000;
    for (int i = 0; i < 4; i++) Press(MORE);   // the fourth is beyond the stock
    Press(ESC);
    EXPECT_EQ(Factory_RunWindow(0, 1, 0), 0);
    // The price is taken from this first run because a starport does not ask the plain cost: 1000
    // is above the 999 limit. It holds for the cases below while the game minute stays the same.
    uint16_t price = g_factoryItems[0].price;
    EXPECT_EQ(h->credits, 5000);
    EXPECT_EQ(g_factoryItems[0].ordered, 0);

    struct Case {
        const char *what;
        uint16_t credits;
        int arrows;        // steps down before ordering
        int more, less;
        uint8_t result;
        int ordered;       // of the item stepped to
    };
    // With credits for two and one over, the third order is refused; at a price of 400 that is 801
    // credits, 2 ordered and 1 left.
    const Case cases[] = {
        {"stock", 5000, 0, 4, 0, 1, 3},
        {"credits", static_cast<uint16_t>(price * 2 + 1), 0, 3, 0, 1, 2},
        {"less", 5000, 0, 3, 1, 1, 2},
        {"sold out", 5000, 1, 2, 0, 0, 0},
    };
    for (const Case &c : cases) {
        h->credits = c.credits;
        for (int i = 0; i < c.arrows; i++) Arrow(1);
        for (int i = 0; i < c.more; i++) Press(MORE);
        for (int i = 0; i < c.less; i++) Press(LESS);
        // Send with nothing ordered only opens the invoice, so the sold-out case has to leave by
        // Escape.
        if (c.result == 1) Press(InputScript_Key('S'));
        else Press(ESC);
        EXPECT_EQ(Factory_RunWindow(0, 1, 0), c.result) << c.what;
        const FactoryItem &item = g_factoryItems[c.arrows];
        EXPECT_EQ(item.ordered, c.ordered) << c.what;
        EXPECT_EQ(h->credits, c.credits - c.ordered * item.price) << c.what;
    }
}

TEST_F(FactoryWindow, StarportUnitCapAndEmptyInvoice)
{
    Offer(UNIT_QUAD, 3, 30, 1000);
    House *h = House_PoolGet(0);
    h->credits = 5000;
    g_starportUnitCap = 1;
    // The house is at its maximum: with the cap on, MORE orders nothing, and Send therefore shows
    // the invoice instead of closing.
    h->unitCountMax = h->unitCount;
    Press(MORE);
    Press(InputScript_Key('S'));   // nothing ordered: the invoice
    Press(ESC);        // closes the invoice
    Press(ESC);
    EXPECT_EQ(Factory_RunWindow(0, 1, 0), 0);
    EXPECT_EQ(h->credits, 5000);

    g_starportUnitCap = 0;
    // Two of the same unit share one invoice line. Both are paid at once, so leaving has to give
    // back twice the price.
    Press(MORE);
    Press(MORE);
    Press(InputScript_Key('I'));   // the invoice with one line
    Press(ESC);        // closes it
    Press(ESC);        // leaves with a refund
    EXPECT_EQ(Factory_RunWindow(0, 1, 0), 0);
    EXPECT_EQ(h->credits, 5000);
    EXPECT_EQ(g_factoryItems[0].ordered, 0);
}

TEST_F(FactoryWindow, EmptyListEndsTheProgramInOrder)
{
    // A starport whose stock is all gone lists nothing.
    tick += 200;   // after the message box's pause
    Press(InputScript_Key('L'));
    // The test library runs this call in a child process, so the exit ends only the child and the
    // fixture's TearDown still runs here.
    EXPECT_EXIT(Factory_RunWindow(0, 1, 0), testing::ExitedWithCode(0), "");
}
