// The factory and starport windows. The window composes on work screen 1,
// copies it to the display once, then turns screen 1's list column into the
// scroll buffer the slide and bounce animations copy from.
#include "gui/factory.h"

#include "frame/config.h"
#include "frame/file.h"
#include "frame/game.h"
#include "frame/mouse.h"
#include "frame/input.h"
#include "frame/strings.h"
#include "frame/sys.h"
#include "frame/timer.h"
#include "gui/cursor.h"
#include "gui/draw.h"
#include "gui/font.h"
#include "gui/gfx.h"
#include "gui/gui.h"
#include "gui/messagebox.h"
#include "gui/palette.h"
#include "gui/spritedraw.h"
#include "gui/sprites.h"
#include "gui/text.h"
#include "gui/widget.h"
#include "gui/wsa.h"
#include "world/house.h"
#include "world/random.h"
#include "world/scenario.h"
#include "world/structure.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <cstdio>

// The first s_factoryItemCount entries are in use. Their `ordered` counts stay readable after the
// window closes, until CollectItems clears the table for the next run.
FactoryItem g_factoryItems[FACTORY_ITEM_MAX];
// When set, it takes over the whole call in Factory_RunWindow, and none of the state below is
// touched.
FactoryWindowOverride g_factoryWindowOverride;

static uint16_t s_factoryItemCount;
// Index of the item in the top row. The selected item is this plus s_factoryRow (0 to 3): top 2
// and row 3 select item 5.
static uint16_t s_factoryListTop;
static uint16_t s_factoryRow;
// In a starport, the sum of all `ordered` counts. The order handlers must change both together,
// since confirming tests only this sum.
static uint16_t s_factoryOrderCount;
// Holds FACTORY_RESULT_RUNNING while the window is open; a click handler ends the loop by storing
// 0 (left), 1 (ordered) or 2 (upgrade wanted).
static uint32_t s_factoryResult;
static uint8_t s_factoryIsStarport;
static uint16_t s_factoryUpgradeCost;
static Widget s_factoryWidgets[13];
static Widget *s_factoryList;
static uint8_t s_grayRemap[256];
// Allocated for the run of one window. DrawPicture draws nothing while it is null, so a failed
// allocation costs only the pictures.
static uint8_t *s_factoryAnimBuffer;
static ScreenId s_factoryScreen;

// Brightness of palette colour 255, in which the selection frame is drawn. `level` stays within 0
// to 63, and `step` changes sign at either end.
static struct {
    int16_t level;
    int16_t step;
    uint32_t nextTick;
} s_pulse;

constexpr uint32_t FACTORY_ANIM_BUFFER_SIZE = 64000;
constexpr uint16_t FACTORY_RESULT_RUNNING = 0xFFFF;

struct FactoryButtonTemplate {
    WidgetClickProc clickProc;
    int16_t shortcut;     // negative: the key number -value; positive: a string whose first letter is the key
    uint16_t flags;
    int16_t spriteId;
    int16_t x, y, width, height;
};

// The order is fixed: entry n becomes widget 46 + n. Factory_RowClick subtracts 46 to get a row,
// Factory_PresentBill looks up 56 for the bill button, and BuildWidgets picks entries by position.
// The last two share one place, and a window gets one of them.
static const FactoryButtonTemplate s_factoryButtonTemplates[13] = {
    {Factory_RowClick, -2, 0x11C0, -1, 72, 24, 32, 24},
    {Factory_RowClick, -3, 0x11C0, -1, 72, 56, 32, 24},
    {Factory_RowClick, -4, 0x11C0, -1, 72, 88, 32, 24},
    {Factory_RowClick, -5, 0x11C0, -1, 72, 120, 32, 24},
    {Factory_PreviousItemClick, 0, 0x11C4, 355, 64, 168, 48, 16},
    {Factory_NextItemClick, 0, 0x11C4, 357, 64, 184, 48, 16},
    {Factory_LeaveClick, 188, 0x44C7, 365, 160, 184, 120, 16},
    {Factory_RequestUpgradeClick, 189, 0x44C7, 359, 112, 1, 88, 16},
    {Factory_OrderMoreClick, -13, 0x44C7, 367, 8, 80, 40, 16},
    {Factory_OrderLessClick, -12, 0x44C7, 369, 8, 104, 40, 16},
    {Factory_ShowBillClick, 192, 0x44C7, 371, 112, 1, 88, 16},
    {Factory_ConfirmClick, 191, 0x44C7, 363, 160, 168, 120, 16},
    {Factory_ConfirmClick, 190, 0x44C7, 361, 160, 168, 120, 16},
};

static uint8_t PlayerHouse()
{
    return static_cast<uint8_t>(g_playerHouseId);
}

// Null when the player's house id is out of range, so callers test the result before touching
// credits or unit counts.
static House *PlayerHouseRecord()
{
    return g_playerHouseId < HOUSE_MAX ? House_PoolGet(PlayerHouse()) : nullptr;
}

// Gives an empty string for a missing one, so callers can format it or read its first character
// without a test.
static const char *Text(uint16_t id)
{
    const char *s = String_Get(id);
    return s != nullptr ? s : "";
}

static FactoryItem *SelectedItem()
{
    return Factory_ItemAt(static_cast<int16_t>(s_factoryRow));
}

// Rows count from the top of the visible list, so -1 and 4 are the neighbours just outside the
// four rows. Null means the list has no such item, which is how scrolling finds its ends.
FactoryItem *Factory_ItemAt(int16_t row)
{
    int index = s_factoryListTop + row;
    if (index < 0 || index >= s_factoryItemCount) return nullptr;
    return &g_factoryItems[index];
}

// Larger keys come first: for keys 20 and 100 the result is 80, which puts the second item ahead.
int Factory_CompareItems(const FactoryItem *a, const FactoryItem *b)
{
    return b->sortKey - a->sortKey;
}

static Widget *FactoryWidget(uint16_t index)
{
    return Widget_FindByIndex(s_factoryList, index);
}

// Null is accepted because the window loop calls Factory_LeaveClick without a widget.
static void SetNormal(Widget *w)
{
    if (w != nullptr) Widget_SetNormal(w, false);
}

// A sold-out starport type is listed with `available` 0xFF and has no stock.
static bool StockLeft(const FactoryItem *item)
{
    return item->info->available != 0xFF && item->ordered < item->info->available;
}

// Movement types 4 and 5 are exempt from the cap, and without a house record no cap applies.
static bool UnitCapReached(const FactoryItem *item)
{
    if (!g_starportUnitCap || item->type >= UNIT_MAX) return false;
    uint16_t movement = g_unitTypeInfo[item->type].movementType;
    if (movement == 4 || movement == 5) return false;
    const House *h = PlayerHouseRecord();
    return h != nullptr && h->unitCount >= h->unitCountMax;
}

static void DrawIcon(const FactoryItem *item, int x, int y)
{
    const Sprite *sprite = Sprites_Get(item->info->iconSpriteId);
    if (item->info->available == 0xFF) {
        Draw_Sprite(1, sprite, x, y, 0, DRAWSPRITE_REMAP | DRAWSPRITE_CALLER_REMAP, s_grayRemap);
    } else {
        Draw_Sprite(1, sprite, x, y, 0, 0);
    }
}

// Frame 0 of the item's animation; a type without one shows nothing.
static void DrawPicture(const FactoryItem *item)
{
    const char *name = item->info->wsaName;
    if (name == nullptr || name[0] == '\0' || s_factoryAnimBuffer == nullptr) return;
    // All items share one buffer, so the animation is closed before another can be opened in it.
    WSAObject *wsa = WSA_Open(name, s_factoryAnimBuffer, FACTORY_ANIM_BUFFER_SIZE, FACTORY_ANIM_BUFFER_SIZE, false);
    if (wsa == nullptr) return;
    WSA_ShowFrame(wsa, 0, 128, 48, 1);
    WSA_Close(wsa);
}

static void CentredText(const char *text, int x, int y, uint8_t colour)
{
    Text_Printf("%s", x, y, colour, 0, 0x132, text);
}

// A non-empty `text` replaces the description of the selected item. The line is composed on screen
// 1 and reaches the display only if screen 0 was selected on entry. The copied 183 by 15 pixels
// match the filled box, whose edges are inclusive: 128 to 310 and 21 to 35.
void Factory_DrawHeaderLine(const char *text)
{
    ScreenId old = GFX_SelectScreen(1);
    Draw_FillRect(128, 21, 310, 35, 116);
    if (text != nullptr && text[0] != '\0') {
        Text_Printf("%s", 128, 23, 12, 0, 0x12, text);
    } else if (const FactoryItem *item = SelectedItem(); item != nullptr) {
        Text_Printf("%s", 128, 23, 12, 0, 0x12, Text(item->info->labelStringId));
        char line[80];
        Text_Printf(nullptr, 0, 0, 0, 0, 0x12);
        // The start comes from the width of string 178, not of the formatted price, so the column
        // does not move with the number of digits.
        int x = 310 - Font_MeasureString(Text(178));
        String_Format(line, sizeof(line), Text(177), {static_cast<int>(item->price)});
        Text_Printf("%s", x, 23, 12, 0, 0x12, line);
        if (s_factoryIsStarport) {
            x -= Font_MeasureString(Text(180)) + 2;
            String_Format(line, sizeof(line), Text(179), {static_cast<int>(item->ordered)});
            Text_Printf("%s", x, 23, 12, 0, 0x12, line);
        }
    }
    GFX_SelectScreen(old);
    if (old == 0) {
        Cursor_Hide();
        GFX_CopyRect(128, 21, 128, 21, 183, 15, 1, 0);
        Cursor_Show();
    }
}

// Copies one of three strips that Factory_ShowItemInfo left on screen 1 for this item: the bare
// picture at row 160, the sold-out text at 169, the unit cap text at 178. Sold out wins over the
// cap. An item with `available` 0xFF has no strips, as its notice is already part of the picture.
void Factory_ShowStockBanner(const FactoryItem *item)
{
    if (item == nullptr || item->info->available == 0xFF) return;
    int row = 160;
    if (item->ordered >= item->info->available) row = 169;
    else if (UnitCapReached(item)) row = 178;
    Cursor_Hide();
    GFX_CopyRect(128, row, 128, 99, 184, 9, 1, 0);
    Cursor_Show();
}

// Composes the picture area on screen 1 and copies it to the display in one go, then adds the
// banner and header. It must run whenever the selected item changes, because the banner strips
// belong to the item shown last.
void Factory_ShowItemInfo()
{
    const FactoryItem *item = SelectedItem();
    if (item == nullptr) return;
    ScreenId old = GFX_SelectScreen(1);
    DrawPicture(item);

    if (g_factoryConstructionYard && item->type < STRUCTURE_MAX) {
        Draw_Sprite(1, Sprites_Get(64), 288, 136, 0, 0);
        uint16_t layout = g_structureTypeInfo[item->type].layout;
        const Sprite *cell = Sprites_Get(24);
        // One pixel is added between cells: a sprite 7 wide gives a step of 8, so a cell at x = 2
        // is drawn at 289 + 16 = 305.
        int step = (cell != nullptr ? Sprites_QueryWidth(cell) : 0) + 1;
        if (layout < LAYOUT_MAX) {
            for (int y = 0; y < g_footprintSize[layout][1]; y++) {
                for (int x = 0; x < g_footprintSize[layout][0]; x++) {
                    Draw_Sprite(1, cell, 289 + x * step, 137 + y * step, 0, 0);
                }
            }
        }
    }

    if (item->info->available == 0xFF) {
        Draw_RemapRect(128, 48, 184, 112, 1, s_grayRemap);
        if (s_factoryIsStarport) {
            Text_Printf("%s", 220, 99, 6, 0, 0x132, Text(185));
        } else {
            Text_Printf("%s", 220, 94, 6, 0, 0x132, Text(186));
            char line[80];
            if (s_factoryUpgradeCost != 0) {
                String_Format(line, sizeof(line), Text(187), {static_cast<int>(s_factoryUpgradeCost)});
            } else {
                snprintf(line, sizeof(line), "%s", Text(333));
            }
            Text_Printf("%s", 220, 104, 6, 0, 0x132, line);
        }
    } else if (s_factoryIsStarport) {
        // Row 99 is copied three times before anything is written over it. The strips start at
        // 160, just below the picture (48 + 112), so the copy to the display leaves them out.
        GFX_CopyRect(128, 99, 128, 160, 184, 9, 1, 1);
        GFX_CopyRect(128, 99, 128, 169, 184, 9, 1, 1);
        CentredText(Text(185), 220, 169, 6);
        GFX_CopyRect(128, 99, 128, 178, 184, 9, 1, 1);
        CentredText(Text(136), 220, 178, 6);
    }
    // This has to precede Factory_DrawHeaderLine, which looks at the selected screen to decide
    // whether to update the display.
    GFX_SelectScreen(old);

    Cursor_Hide();
    GFX_CopyRect(128, 48, 128, 48, 184, 112, 1, s_factoryScreen);
    Cursor_Show();
    if (s_factoryIsStarport) Factory_ShowStockBanner(item);
    Factory_DrawHeaderLine(nullptr);
}

// Rebuilds the scroll buffer from the display, 16 rows lower: the four visible icons land at 40,
// 72, 104 and 136, with the hidden neighbours at 8 and 168. The display must already show the list
// at rest, or the buffer takes over a half-moved picture.
void Factory_DrawListEdges()
{
    GFX_CopyRect(72, 24, 72, 40, 32, 128, 0, 1);
    ScreenId old = GFX_SelectScreen(1);
    if (const FactoryItem *above = Factory_ItemAt(-1); above != nullptr) {
        DrawIcon(above, 72, 8);
    } else {
        // With no neighbour, 8 blank rows are enough: a bounce reads at most 6 rows past the
        // resting position, down to row 26 here and up to row 173 at the other end.
        GFX_CopyRect(72, 32, 72, 24, 32, 8, 1, 1);
    }
    if (const FactoryItem *below = Factory_ItemAt(4); below != nullptr) {
        DrawIcon(below, 72, 168);
    } else {
        GFX_CopyRect(72, 0, 72, 168, 32, 8, 1, 1);
    }
    GFX_SelectScreen(old);
}

// Changes the palette in memory only; the display follows at the next GFX_SetPalette in
// Factory_PulseSelection.
static void SetFrameColour(uint8_t r, uint8_t g, uint8_t b)
{
    if (g_palette1 == nullptr) return;
    g_palette1[255 * 3] = r;
    g_palette1[255 * 3 + 1] = g;
    g_palette1[255 * 3 + 2] = b;
}

// A non-zero `start` draws the frame around the selected row and restarts the pulse; zero just
// advances it, and is meant to be called on every round of a waiting loop. Since a restart sets
// nextTick to 0, the first step is taken at once.
void Factory_PulseSelection(uint8_t start)
{
    if (start) {
        s_pulse = {0, 8, 0};
        SetFrameColour(63, 63, 63);
        int row = s_factoryRow;
        Cursor_Hide();
        ScreenId old = GFX_SelectScreen(0);
        Draw_RectOutline(71, 23 + 32 * row, 104, 48 + 32 * row, 255);
        Draw_RectOutline(72, 24 + 32 * row, 103, 47 + 32 * row, 255);
        GFX_SelectScreen(old);
        Cursor_Show();
    }
    if (g_timerGUI < s_pulse.nextTick) return;
    s_pulse.nextTick = g_timerGUI + 3;
    int level = s_pulse.level + s_pulse.step;
    // The turning step changes no colour: from 56, adding 8 gives 64, so the sign flips and the
    // next step goes to 48.
    if (level < 0 || level > 63) {
        s_pulse.step = static_cast<int16_t>(-s_pulse.step);
        return;
    }
    s_pulse.level = static_cast<int16_t>(level);
    if (g_palette1 == nullptr) return;
    uint8_t *c = &g_palette1[255 * 3];
    // One component stays at 63 while the other two follow the level, so house 0 swings between
    // pure red and near white. Houses from 3 up keep a steady white frame.
    switch (PlayerHouse()) {
    case 0: c[1] = c[2] = static_cast<uint8_t>(level); break;
    case 1: c[0] = c[2] = static_cast<uint8_t>(level); break;
    case 2: c[0] = c[1] = static_cast<uint8_t>(level); break;
    default: break;
    }
    GFX_SetPalette(g_palette1);
}

// Restores from the scroll buffer, hence the 16 rows between source and target. Row 0 clears x 69
// to 106 and y 21 to 50, which covers the frame at 71 to 104 and 23 to 48. It reads s_factoryRow,
// so call it before that changes.
void Factory_EraseSelectionFrame()
{
    Cursor_Hide();
    GFX_CopyRect(69, 37 + 32 * s_factoryRow, 69, 21 + 32 * s_factoryRow, 38, 30, 1, 0);
    Cursor_Show();
}

// Shows the list moved by k pixels and waits one tick. At k = 0 the source row 32 is the resting
// position, 16 below the target.
static void ScrollCopy(int k, int16_t step)
{
    Cursor_Hide();
    GFX_CopyRect(72, 32 + k * step, 72, 16, 32, 136, 1, 0);
    Cursor_Show();
    Timer_WaitForTick();
}

// The caller has already moved s_factoryListTop, while the buffer still holds the old view plus
// its neighbours. After 32 steps down, source row 64 puts the old second icon (buffer row 72) at
// display row 24. Only then can Factory_DrawListEdges fetch the new neighbours.
void Factory_SlideList(int16_t step)
{
    Factory_EraseSelectionFrame();
    for (int k = 1; k <= 32; k++) ScrollCopy(k, step);
    Factory_DrawListEdges();
    Factory_PulseSelection(1);
}

// Moves 6 pixels out and back to k = 0, so the display ends as it began and the buffer needs no
// rebuild.
void Factory_BounceList(int16_t step)
{
    Factory_EraseSelectionFrame();
    for (int k = 1; k <= 6; k++) ScrollCopy(k, step);
    for (int k = 5; k >= 0; k--) ScrollCopy(k, step);
    Factory_PulseSelection(1);
}

bool Factory_RowClick(Widget *w)
{
    Factory_EraseSelectionFrame();
    s_factoryRow = static_cast<uint16_t>(w->index - 46);
    Factory_ShowItemInfo();
    Factory_PulseSelection(1);
    return true;
}

// Moves the selection inside the four rows if it can, scrolls the list when the selection is at
// the edge row, and bounces when there is no further item. With six items, top 0 and row 3, a step
// down keeps row 3 and makes the top 1.
static void StepItem(Widget *w, int16_t step)
{
    bool moved = false;
    int16_t edgeRow = step > 0 ? 3 : 0;
    if (s_factoryRow != edgeRow && Factory_ItemAt(static_cast<int16_t>(s_factoryRow + step)) != nullptr) {
        g_timerTimeout = 10;
        Factory_EraseSelectionFrame();
        s_factoryRow = static_cast<uint16_t>(s_factoryRow + step);
        Factory_PulseSelection(1);
        moved = true;
    } else if (s_factoryRow == edgeRow && Factory_ItemAt(static_cast<int16_t>(s_factoryRow + step)) != nullptr) {
        // Set before the slide, so the ticks the animation takes count towards the wait below.
        g_timerTimeout = 10;
        s_factoryListTop = static_cast<uint16_t>(s_factoryListTop + step);
        Factory_SlideList(step);
        moved = true;
    }
    if (moved) {
        while (g_timerTimeout != 0) {
            Factory_PulseSelection(0);
            Timer_WaitForTick();
        }
        Factory_ShowItemInfo();
    } else {
        Factory_ShowItemInfo();
        Factory_BounceList(step);
    }
    SetNormal(w);
}

bool Factory_NextItemClick(Widget *w)
{
    StepItem(w, 1);
    return true;
}

bool Factory_PreviousItemClick(Widget *w)
{
    StepItem(w, -1);
    return true;
}

// Starport orders were paid for when added, so leaving refunds them: 3 ordered at 200 give back
// 600. The counts are cleared as well, so no order outlives a cancelled window.
bool Factory_LeaveClick(Widget *w)
{
    s_factoryResult = 0;
    if (s_factoryIsStarport) {
        House *h = PlayerHouseRecord();
        for (uint16_t i = 0; i < s_factoryItemCount; i++) {
            FactoryItem &item = g_factoryItems[i];
            if (h != nullptr && item.ordered > 0) {
                h->credits = static_cast<uint16_t>(h->credits + item.ordered * item.price);
            }
            item.ordered = 0;
            GUI_CreditsCounterTick(PlayerHouse(), 1);
        }
        s_factoryOrderCount = 0;
    }
    SetNormal(w);
    return true;
}

bool Factory_RequestUpgradeClick(Widget *w)
{
    SetNormal(w);
    s_factoryResult = 2;
    return true;
}

// In a starport with nothing ordered this shows the empty bill instead of closing. In a factory it
// marks one of the selected item and closes, unless the item is unavailable; no credits are taken
// here.
bool Factory_ConfirmClick(Widget *w)
{
    if (s_factoryIsStarport) {
        if (s_factoryOrderCount != 0) {
            s_factoryResult = 1;
        } else {
            // The button is hidden because the bill processes the same widget list, where another
            // click on it would open a bill inside the bill.
            Widget_Hide(w);
            Factory_PresentBill();
            Widget_Show(w);
        }
    } else if (FactoryItem *item = SelectedItem(); item != nullptr) {
        if (item->info->available != 0 && item->info->available != 0xFF) {
            item->ordered = 1;
            s_factoryResult = 1;
        }
    }
    SetNormal(w);
    return true;
}

bool Factory_OrderMoreClick(Widget *w)
{
    SetNormal(w);
    FactoryItem *item = SelectedItem();
    House *h = PlayerHouseRecord();
    if (item == nullptr || h == nullptr) return true;
    // The price test also keeps the 16-bit subtraction below from wrapping under zero.
    if (StockLeft(item) && item->price <= h->credits && !UnitCapReached(item)) {
        item->ordered++;
        h->credits = static_cast<uint16_t>(h->credits - item->price);
        s_factoryOrderCount++;
        Factory_ShowStockBanner(item);
        Factory_DrawHeaderLine(nullptr);
    }
    return true;
}

// The reverse of Factory_OrderMoreClick: the price is refunded at once and both counts drop by
// one. With none ordered nothing happens.
bool Factory_OrderLessClick(Widget *w)
{
    SetNormal(w);
    FactoryItem *item = SelectedItem();
    House *h = PlayerHouseRecord();
    if (item == nullptr || h == nullptr || item->ordered <= 0) return true;
    item->ordered--;
    h->credits = static_cast<uint16_t>(h->credits + item->price);
    s_factoryOrderCount--;
    Factory_ShowStockBanner(item);
    Factory_DrawHeaderLine(nullptr);
    return true;
}

bool Factory_ShowBillClick(Widget *w)
{
    Widget_Hide(w);
    Factory_PresentBill();
    Widget_Show(w);
    SetNormal(w);
    return true;
}

// Numbers of a fixed advance, ending at x 311.
static void RightFixed(const char *text, int y, uint8_t colour)
{
    // Four digits take 24 pixels and so start at 287.
    int x = 311 - static_cast<int>(strlen(text)) * 6;
    Text_DrawFixedPitch(text, x, y, colour, 0, 6);
}

// Draws the bill over the picture area and waits in a loop of its own until the widget list
// reports something. Other buttons stay live meanwhile, so a handler may set s_factoryResult from
// in here.
void Factory_PresentBill()
{
    ScreenId old = GFX_SelectScreen(1);
    Draw_FillRect(128, 48, 311, 159, 20);
    Text_Printf("%s", 128, 48, 12, 0, 0x11, Text(182));
    Draw_Line(129, 55, 310, 55, 12);

    int total = 0;
    if (s_factoryOrderCount != 0) {
        int y = 57;
        for (uint16_t i = 0; i < s_factoryItemCount; i++) {
            const FactoryItem &item = g_factoryItems[i];
            if (item.ordered == 0) continue;
            int line = item.ordered * item.price;
            // Added before the row test, so items without a line still count in the total. Lines
            // at 57, 65 and so on up to 137 leave room for eleven items.
            total += line;
            // Lines below this would run into the total.
            if (y > 140) continue;
            Text_Printf("%s", 128, y, 8, 0, 0x11, Text(item.info->labelStringId));
            char numbers[24];
            snprintf(numbers, sizeof(numbers), "%02d %5d", item.ordered, line);
            RightFixed(numbers, y, 15);
            y += 8;
        }
    } else {
        Text_Printf("%s", 220, 99, 6, 0, 0x131, Text(181));
    }
    Draw_Line(129, 148, 310, 148, 12);
    Draw_Line(129, 150, 310, 150, 12);
    char sum[16];
    snprintf(sum, sizeof(sum), "%d", total);
    RightFixed(sum, 152, 11);
    int sumX = 311 - static_cast<int>(strlen(sum)) * 6;
    Text_Printf("%s", sumX - 3, 152, 11, 0, 0x211, Text(184));
    GFX_SelectScreen(old);

    Cursor_Hide();
    GFX_CopyRect(128, 48, 128, 48, 184, 112, 1, 0);
    Cursor_Show();
    Factory_DrawHeaderLine(Text(183));
    // The wait below ends at the first input, so keys or clicks left from opening the bill must go
    // first.
    Input_Flush();

    while (Widget_ProcessInput(s_factoryList) == 0) {
        GUI_CreditsCounterTick(PlayerHouse(), 0);
        Factory_PulseSelection(0);
        Draw_CyclePaletteColours();
        Timer_WaitForTick();
    }

    // Widget 56 is the button that opens the bill. If the mouse is over it, the press is waited
    // out and dropped, as the caller shows the button again and the same click could reopen the
    // bill.
    Widget *billButton = FactoryWidget(56);
    if (billButton != nullptr) {
        WidgetRect r = Widget_GetRect(billButton);
        if (g_mouseX >= r.left && g_mouseX <= r.right && g_mouseY >= r.top && g_mouseY <= r.bottom) {
            while (Mouse_GetButtons() != 0) Timer_WaitForTick();
            Input_Flush();
        }
    }
    // Once a handler has ended the window, redrawing the item would be wasted.
    if (s_factoryResult == FACTORY_RESULT_RUNNING) Factory_ShowItemInfo();
}

static void BuildWidgets()
{
    s_factoryList = nullptr;
    for (uint16_t row = 0; row < 13; row++) {
        const FactoryButtonTemplate &t = s_factoryButtonTemplates[row];
        // The first seven are built for every window, the upgrade button only with a cost, the
        // three order buttons only for a starport, and the confirm button in the version that
        // fits.
        bool built = row < 7 || (row == 7 && s_factoryUpgradeCost != 0) ||
                     (row >= 8 && row <= 10 && s_factoryIsStarport) ||
                     (row == 11 && !s_factoryIsStarport) || (row == 12 && s_factoryIsStarport);
        if (!built) continue;
        Widget *w = &s_factoryWidgets[row];
        *w = Widget{};
        w->index = static_cast<uint16_t>(46 + row);
        if (t.shortcut < 0) {
            // A template value of -13 becomes key 13, while 188 takes the key of the first letter
            // of string 188.
            w->shortcutKey = static_cast<uint16_t>(-t.shortcut);
        } else if (t.shortcut > 0) {
            w->shortcutKey = Widget_KeyForChar(static_cast<uint8_t>(Text(static_cast<uint16_t>(t.shortcut))[0]));
        }
        w->x = t.x;
        w->y = t.y;
        w->width = t.width;
        w->height = t.height;
        w->flags = t.flags;
        w->clickProc = t.clickProc;
        w->fgNormal = 15;
        w->bgNormal = 12;
        w->fgSelected = 11;
        w->bgSelected = 12;
        if (t.spriteId >= 0) {
            w->drawModeNormal = w->drawModeSelected = w->drawModePressed = 1;
            w->drawParamNormal.sprite = Sprites_Get(static_cast<uint16_t>(t.spriteId));
            // The selected and pressed pictures are taken from the sprite right after the normal
            // one.
            w->drawParamSelected.sprite = w->drawParamPressed.sprite = Sprites_Get(static_cast<uint16_t>(t.spriteId + 1));
        }
        s_factoryList = Widget_ListAppend(s_factoryList, w);
    }
}

static void ForgetWidgets()
{
    for (const Widget &w : s_factoryWidgets) Widget_Forget(&w);
    s_factoryList = nullptr;
}

// Leaves screen 1 selected, and the drawing that follows in Factory_RunWindow relies on that. The
// house remap covers the whole screen, so it must come before buttons and icons are drawn.
static void ComposeBackground()
{
    GFX_SelectScreen(1);
    Sprites_LoadPicture("KAVEX.CPS", 1, nullptr);
    Draw_Sprite(1, Sprites_Get(11), 192, 0, 0, 0);
    Draw_RemapRect(0, 0, SCREEN_WIDTH, SCREEN_HEIGHT, 1, g_houseRemap);
    int column = 0, row = 0;
    switch (PlayerHouse()) {
    case 0: row = 8; break;
    case 1: row = 152; break;
    case 2: column = 16; row = 48; break;
    default: break;
    }
    // Units are columns of 8 pixels: column 16 is x = 128, and 7 columns are 56 pixels.
    Draw_CopyScreenRegion(column, row, 0, 8, 7, 40, 1, 1);
    Draw_CopyScreenRegion(column, row, 0, 152, 7, 40, 1, 1);
}

// Fills the table in type order. Types with `available` 0 are left out, while 0xFF is kept and
// shown as sold out. `info` points into the type tables, so later stock checks read the current
// values there.
static void CollectItems()
{
    memset(g_factoryItems, 0, sizeof(g_factoryItems));
    s_factoryItemCount = 0;
    s_factoryListTop = 0;
    s_factoryRow = 0;
    if (s_factoryIsStarport) {
        // The seed changes once per game minute, so reopening the starport within the same minute
        // gives the same prices as long as the same types are on offer.
        uint16_t seconds = static_cast<uint16_t>((g_timerGame - g_scenarioStartTick) / 60);
        uint16_t minutes = seconds / 60;
        uint16_t seed = static_cast<uint16_t>(minutes + g_scenarioId + g_playerHouseId);
        Random_SeedLcg(static_cast<uint16_t>(seed * seed));
    }
    if (g_factoryConstructionYard) {
        for (uint16_t type = 0; type < STRUCTURE_MAX && s_factoryItemCount < FACTORY_ITEM_MAX; type++) {
            ObjectTypeInfo *o = &g_structureTypeInfo[type].o;
            if (o->available == 0) continue;
            // The first two structure types get a fixed key of 100 in place of their own priority.
            g_factoryItems[s_factoryItemCount++] =
                FactoryItem{type, 0, o->cost, static_cast<uint16_t>(type <= 1 ? 100 : o->sortPriority), o};
        }
        return;
    }
    for (uint16_t type = 0; type < UNIT_MAX && s_factoryItemCount < FACTORY_ITEM_MAX; type++) {
        ObjectTypeInfo *o = &g_unitTypeInfo[type].o;
        if (o->available == 0) continue;
        uint16_t price = o->cost;
        if (s_factoryIsStarport) {
            uint16_t r1 = Random_LcgRange(0, 6);
            uint16_t r2 = Random_LcgRange(0, 6);
            // A tenth of the cost, rounded down, times the draws plus 4, capped at 999. For a cost
            // of 405, draws of 3 and 3 give 40 * 10 = 400, and draws of 0 and 0 give 160.
            price = static_cast<uint16_t>(std::min<uint32_t>((o->cost / 10u) * (r1 + r2 + 4u), 999));
        }
        g_factoryItems[s_factoryItemCount++] = FactoryItem{type, 0, price, o->sortPriority, o};
    }
}

// Runs the window from composing to clean-up and returns 0 when left, 1 when something was ordered
// or 2 for an upgrade. What was ordered is read from g_factoryItems.
uint8_t Factory_RunWindow(uint8_t constructionYard, uint8_t starport, uint16_t upgradeCost)
{
    if (g_factoryWindowOverride != nullptr) return g_factoryWindowOverride(constructionYard, starport, upgradeCost);

    // Selecting a screen returns the previous one, so this pair just finds out which screen to
    // restore at the end.
    ScreenId oldScreen = GFX_SelectScreen(0);
    GFX_SelectScreen(oldScreen);
    g_factoryConstructionYard = constructionYard;
    s_factoryIsStarport = starport;
    s_factoryUpgradeCost = upgradeCost;
    s_factoryOrderCount = 0;
    uint8_t frameColour[3] = {63, 63, 63};
    // The pulse overwrites colour 255, so its old value is kept for the way out.
    if (g_palette1 != nullptr) memcpy(frameColour, &g_palette1[255 * 3], 3);

    ComposeBackground();
    BuildWidgets();
    Widget_PaintList(s_factoryList);

    memset(s_grayRemap, 0, sizeof(s_grayRemap));
    File_ReadFile("GRAYRMAP.TBL", s_grayRemap, sizeof(s_grayRemap));

    CollectItems();
    if (s_factoryItemCount == 0) {
        GFX_SelectScreen(oldScreen);
        MessageBox_Show("%s", -1, "ERROR: No items in construction list!");
        ForgetWidgets();
        Game_Shutdown();
        Sys_Exit(0);
    }
    // The sort is stable, so items with equal keys stay in type order.
    std::stable_sort(g_factoryItems, g_factoryItems + s_factoryItemCount,
                     [](const FactoryItem &a, const FactoryItem &b) { return Factory_CompareItems(&a, &b) < 0; });

    // Rows without an item lose their widget, so they cannot be selected: with two items, widgets
    // 48 and 49 are hidden.
    for (uint16_t i = s_factoryItemCount; i < 4; i++) Widget_Hide(FactoryWidget(static_cast<uint16_t>(46 + i)));
    for (int16_t row = 0; row < 4; row++) {
        if (const FactoryItem *item = Factory_ItemAt(row); item != nullptr) DrawIcon(item, 72, 24 + 32 * row);
    }

    s_factoryAnimBuffer = static_cast<uint8_t *>(calloc(1, FACTORY_ANIM_BUFFER_SIZE));
    DrawPicture(&g_factoryItems[0]);
    Cursor_Hide();
    // The finished window must be on the display before the next step, which wipes the list column
    // on screen 1 for use as the scroll buffer.
    GFX_CopyRect(0, 0, 0, 0, SCREEN_WIDTH, SCREEN_HEIGHT, 1, 0);
    Cursor_Show();

    GFX_SelectScreen(1);
    Draw_FillRect(64, 0, 112, 199, GFX_ReadPixel(72, 23));
    Factory_DrawListEdges();
    // Screen 0 stays selected from here on, as the header line is copied to the display only then.
    GFX_SelectScreen(0);
    s_factoryScreen = 0;
    Factory_ShowItemInfo();
    GUI_CreditsCounterTick(PlayerHouse(), 1);
    Factory_PulseSelection(1);

    s_factoryResult = FACTORY_RESULT_RUNNING;
    while (s_factoryResult == FACTORY_RESULT_RUNNING) {
        GUI_CreditsCounterTick(PlayerHouse(), 0);
        Factory_PulseSelection(0);
        // Click handlers run inside this call and store the result that ends the loop.
        uint16_t key = Widget_ProcessInput(s_factoryList);
        if (key == 110) Factory_LeaveClick(nullptr);
        Draw_CyclePaletteColours();
        Timer_WaitForTick();
    }

    GUI_CreditsCounterTick(PlayerHouse(), 1);
    GFX_SelectScreen(oldScreen);
    // The frame is drawn in colour 255, so it is removed before that colour gets its old value
    // back. The scroll buffer on screen 1 must still be intact here.
    Factory_EraseSelectionFrame();
    if (g_palette1 != nullptr) {
        memcpy(&g_palette1[255 * 3], frameColour, 3);
        GFX_SetPalette(g_palette1);
    }
    g_creditsShown = 0xFFFF;
    free(s_factoryAnimBuffer);
    s_factoryAnimBuffer = nullptr;
    ForgetWidgets();
    return static_cast<uint8_t>(s_factoryResult);
}
