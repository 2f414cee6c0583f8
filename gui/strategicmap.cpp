/*
 * Runs the campaign map screen from fade-in to fade-out and turns the region the player clicks
 * into a scenario number. StrategicMap_Present drives the stages in order: frame, region data,
 * owners, conquests, arrows, choice. Pieces, arrows and text lines are prepared on screen 1 and
 * then copied to the display; screen 2 holds first the frame, then the region data. g_houseRemap
 * is shared and keeps the last house built, so the stages that draw for the player build it again.
 */
#include "gui/strategicmap.h"

#include "audio/driver.h"
#include "audio/sound.h"
#include "frame/bytereader.h"
#include "frame/game.h"
#include "frame/ini.h"
#include "frame/input.h"
#include "frame/log.h"
#include "frame/mouse.h"
#include "frame/settings.h"
#include "frame/strings.h"
#include "frame/timer.h"
#include "gui/cursor.h"
#include "gui/dissolve.h"
#include "gui/draw.h"
#include "gui/gfx.h"
#include "gui/palette.h"
#include "gui/spritedraw.h"
#include "gui/sprites.h"
#include "gui/text.h"
#include "world/house.h"
#include "world/tables.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

uint32_t g_playedRegions;

namespace {

constexpr uint16_t SPRITE_PIECE_BASE = 477;
constexpr uint16_t SPRITE_ARROW_BASE = 505;
constexpr uint16_t MUSIC_STRATEGIC_MAP = 29;
constexpr int MAP_LEFT = 8, MAP_TOP = 24, MAP_WIDTH = 304, MAP_HEIGHT = 120;
constexpr int ARROW_SIZE = 16;
constexpr uint8_t ARROW_FIRST_COLOUR = 251;
// The blink keeps the piece with its arrows at (16, 16) of screen 1 and the
// background under it at (176, 16): each copy is at most this big.
constexpr int BLINK_MAX_WIDTH = 160, BLINK_MAX_HEIGHT = SCREEN_HEIGHT - 16;
constexpr uint16_t LIST_MAX = 128;
constexpr uint16_t VALUE_SIZE = 240;

const char *const s_languageCodes[LANGUAGE_COUNT] = {"ENG", "FRE", "GER", "ITA", "SPA"};
// The player's emblem in "MAPMACH.CPS": column and row of houses 0..2.
constexpr int s_emblemSource[3][2] = {{0, 152}, {33, 152}, {1, 24}};
const uint8_t s_blackPalette[768] = {};

bool s_mapFastForward;
uint32_t s_stripNextTime;

struct ArrowCycle {
    // Doubled so that 12 bytes from offset 3 * index need no wrap: index 3 reads bytes 9 to 20.
    uint8_t source[24];   // the house band's first four colours, twice
    uint8_t index;        // 0..3
    uint32_t nextTime;
} s_arrowCycle;

}  // namespace

static uint8_t StrategicMap_PlayerHouse()
{
    return g_playerHouseId < HOUSE_MAX ? static_cast<uint8_t>(g_playerHouseId) : 0;
}

static const char *StrategicMap_Ini()
{
    return g_regionIniText != nullptr ? g_regionIniText : "";
}

// Word 0 of the table is the region count and word n the owner of region n. Without a table the
// count is 0, so StrategicMap_IsRegion refuses every number and no list leads to a write into the
// table.
static uint16_t StrategicMap_RegionCount()
{
    return g_regionTable != nullptr ? Read_LE16(g_regionTable) : 0;
}

static bool StrategicMap_IsRegion(int region)
{
    return region >= 1 && region <= StrategicMap_RegionCount();
}

static const char *StrategicMap_String(uint16_t id)
{
    const char *text = String_Get(id);
    return text != nullptr ? text : "";
}

static void StrategicMap_Section(uint16_t step, char (&section)[16])
{
    snprintf(section, sizeof(section), "GROUP%u", static_cast<unsigned>(step));
}

// The region numbers of the house's key of the step, in list order; only
// regions of the table are kept.
static int StrategicMap_ListedRegions(uint8_t house, uint16_t step, uint16_t (&regions)[LIST_MAX])
{
    if (house >= HOUSE_MAX) return 0;
    char section[16], key[4], value[VALUE_SIZE];
    StrategicMap_Section(step, section);
    snprintf(key, sizeof(key), "%.3s", g_houseTypeInfo[house].name);
    if (Ini_GetString(section, key, nullptr, value, sizeof(value), StrategicMap_Ini()) == nullptr) return 0;

    int count = 0;
    for (const char *p = value; *p != '\0' && count < LIST_MAX;) {
        char *end;
        long region = strtol(p, &end, 10);
        // The clamp comes before the casts, so a huge number ends up out of range instead of
        // wrapping into a valid region. An entry without a number is skipped: "3,x,5" gives 3 and
        // 5.
        if (end != p && StrategicMap_IsRegion(static_cast<int>(std::clamp(region, -1L, 0x10000L)))) {
            regions[count++] = static_cast<uint16_t>(region);
        }
        const char *comma = strchr(end, ',');
        if (comma == nullptr) break;
        p = comma + 1;
    }
    return count;
}

// "n,n,...": true when all `count` numbers are there, each held to the
// 16-bit range (a scan into a short would leave an overflow undefined).
static bool StrategicMap_ParseNumbers(const char *value, int16_t *out, int count)
{
    const char *p = value;
    for (int i = 0; i < count; i++) {
        // The comma must follow the number directly: "10, 20" passes, "10 ,20" fails. Text after
        // the last number is ignored, and a failure may leave `out` partly filled.
        if (i > 0 && *p++ != ',') return false;
        char *end;
        long n = strtol(p, &end, 10);
        if (end == p) return false;
        out[i] = static_cast<int16_t>(std::clamp(n, -32768L, 32767L));
        p = end;
    }
    return true;
}

// The "PIECES" position of a region, relative to the map area.
static bool StrategicMap_PiecePosition(uint16_t region, int16_t *x, int16_t *y)
{
    char key[8], value[VALUE_SIZE];
    snprintf(key, sizeof(key), "%u", static_cast<unsigned>(region));
    if (Ini_GetString("PIECES", key, nullptr, value, sizeof(value), StrategicMap_Ini()) == nullptr) return false;
    int16_t position[2];
    if (!StrategicMap_ParseNumbers(value, position, 2)) return false;
    *x = position[0];
    *y = position[1];
    return true;
}

static const Sprite *StrategicMap_PieceSprite(uint16_t region)
{
    // Region 1 is sprite 478; the bound keeps the sum from wrapping in 16 bits to some other
    // sprite.
    return region <= 0xFFFF - SPRITE_PIECE_BASE ? Sprites_Get(static_cast<uint16_t>(SPRITE_PIECE_BASE + region)) : nullptr;
}

static const Sprite *StrategicMap_ArrowSprite(int16_t arrow)
{
    return arrow >= 0 ? Sprites_Get(static_cast<uint16_t>(SPRITE_ARROW_BASE + arrow)) : nullptr;
}

static void StrategicMap_DrawInHouseColours(ScreenId screen, const Sprite *sprite, int x, int y)
{
    Draw_Sprite(screen, sprite, x, y, 0, DRAWSPRITE_TABLE, g_houseRemap, 1);
}

// A copy onto the display with the cursor out of the way.
static void StrategicMap_CopyToDisplay(int xSrc, int ySrc, int xDst, int yDst, int width, int height, ScreenId src)
{
    Cursor_HideLocked();
    GFX_BlitRect(xSrc, ySrc, xDst, yDst, width, height, src, 0, false);
    Cursor_ShowLocked();
}

static uint8_t StrategicMap_TakeChar()
{
    if (!Input_IsInputAvailable()) return 0;
    return static_cast<uint8_t>(Input_KeyToAscii(Input_Wait()));
}

static void StrategicMap_WaitTimeout(uint16_t ticks)
{
    g_timerTimeout = ticks;
    while (g_timerTimeout != 0) Timer_WaitForTick();
}

// Waits up to `ticks`; fast-forwarding ends the wait.
static void StrategicMap_Pause(uint32_t ticks)
{
    uint32_t end = g_timerSleep + ticks;
    while (g_timerSleep < end && !StrategicMap_PollFastForward()) Timer_WaitForTick();
}

// Escape (27) flips the switch, so a second press restores the normal pace. Each call takes one
// waiting key, and any other key is lost.
bool StrategicMap_PollFastForward()
{
    if (StrategicMap_TakeChar() == 27) {
        s_mapFastForward = !s_mapFastForward;
        Input_Flush();
    }
    return s_mapFastForward;
}

// Moves colours 251 to 254 of g_palette1 on by one place among the house's four, which animates
// the arrows without redrawing them. The next turn is set 7 ticks ahead even when there is no
// palette.
void StrategicMap_CycleArrowColours()
{
    s_arrowCycle.nextTime = g_timerGUI + 7;
    s_arrowCycle.index = static_cast<uint8_t>((s_arrowCycle.index + 1) & 3);
    if (g_palette1 == nullptr) return;
    memcpy(g_palette1 + 3 * ARROW_FIRST_COLOUR, s_arrowCycle.source + 3 * s_arrowCycle.index, 12);
    GFX_SetPalette(g_palette1);
}

void StrategicMap_ScrollInText(const char *text)
{
    ScreenId previous = GFX_SelectScreen(1);
    // Rows 186..199 of screen 1 take the line shown now, rows 172..185 the
    // new one: the strip then slides over both.
    Draw_CopyScreenRegion(8, 165, 8, 186, 24, 14, 0, 1);
    // Columns in the region copies are 8 pixels wide, so column 8 and width 24 span pixels 64 to
    // 255. The fill takes its colour from the corner of the line just copied, so that copy must
    // come first.
    Draw_FillRect(64, 172, 255, 185, GFX_ReadPixel(64, 186));
    Text_Printf("%s", 64, 175, 12, 0, 0x12, text != nullptr ? text : "");

    while (g_timerGUI < s_stripNextTime) {
        StrategicMap_PollFastForward();
        Timer_WaitForTick();
    }
    // Row 185 puts the last row of the new line above 13 of the old one, and each lower row pushes
    // the old line further down. At 173 the new text, drawn at 175, sits at display row 167.
    // Fast-forwarding drops the 3-tick waits, not the copies.
    for (int row = 185; row >= 173; row--) {
        Draw_CopyScreenRegion(8, row, 8, 165, 24, 14, 1, 0);
        if (!StrategicMap_PollFastForward()) StrategicMap_WaitTimeout(3);
    }
    s_stripNextTime = g_timerGUI + 90;
    GFX_SelectScreen(previous);
}

void StrategicMap_FetchRegionOwners(uint8_t house, uint16_t step)
{
    uint16_t regions[LIST_MAX];
    int count = StrategicMap_ListedRegions(house, step, regions);
    // A later step overwrites the owner set by an earlier one, so steps must be fetched in
    // ascending order.
    for (int i = 0; i < count; i++) Write_LE16(g_regionTable + 2 * regions[i], house);
}

void StrategicMap_PaintPiece(uint8_t house, uint16_t region, bool dissolve)
{
    Draw_BuildHouseRemap(house);
    int16_t x, y;
    if (!StrategicMap_PiecePosition(region, &x, &y)) return;
    const Sprite *piece = StrategicMap_PieceSprite(region);
    if (piece == nullptr) return;
    int left = x + MAP_LEFT, top = y + MAP_TOP;
    StrategicMap_DrawInHouseColours(1, piece, left, top);
    if (!dissolve) return;
    Draw_DissolvePixels(left, top, Sprites_QueryWidth(piece), Sprites_QueryHeight(piece), 1, 0,
                        s_mapFastForward ? 0 : 1, false);
}

void StrategicMap_ShowOwners(uint16_t shownSteps)
{
    static const uint8_t houses[] = {0, 1, 2, 4};
    // The 32-bit counter can pass 65535, so the loop ends even for the highest 16-bit limit; the
    // region loop below counts the same way.
    for (uint32_t step = 1; step <= shownSteps; step++) {
        for (uint8_t house : houses) StrategicMap_FetchRegionOwners(house, static_cast<uint16_t>(step));
    }
    uint16_t count = StrategicMap_RegionCount();
    for (uint32_t region = 1; region <= count; region++) {
        uint16_t owner = Read_LE16(g_regionTable + 2 * region);
        if (owner < HOUSE_MAX) StrategicMap_PaintPiece(static_cast<uint8_t>(owner), static_cast<uint16_t>(region), false);
    }
    if (StrategicMap_PollFastForward()) {
        StrategicMap_CopyToDisplay(MAP_LEFT, MAP_TOP, MAP_LEFT, MAP_TOP, MAP_WIDTH, MAP_HEIGHT, 1);
    } else {
        Draw_DissolvePixels(MAP_LEFT, MAP_TOP, MAP_WIDTH, MAP_HEIGHT, 1, 0, 0, false);
    }
    // Screen 1 becomes a full copy of the display, from which StrategicMap_OfferEntries later
    // takes the ground under the arrows.
    GFX_CopyRect(0, 0, 0, 0, SCREEN_WIDTH, SCREEN_HEIGHT, 0, 1);
}

void StrategicMap_ShowConquests(uint16_t step)
{
    char section[16], key[24], text[VALUE_SIZE];
    StrategicMap_Section(step, section);
    uint8_t language = g_settings.language < LANGUAGE_COUNT ? g_settings.language : uint8_t{LANGUAGE_ENGLISH};
    uint8_t player = StrategicMap_PlayerHouse();
    for (int k = 0; k < HOUSE_MAX; k++) {
        uint8_t house = static_cast<uint8_t>((player + k) % HOUSE_MAX);
        uint16_t regions[LIST_MAX];
        int count = StrategicMap_ListedRegions(house, step, regions);
        for (int i = 0; i < count; i++) {
            // Region 5 with the code GER is looked up as GERTXT5. A region without a text line is
            // painted all the same.
            snprintf(key, sizeof(key), "%sTXT%u", s_languageCodes[language], static_cast<unsigned>(regions[i]));
            if (Ini_GetString(section, key, nullptr, text, sizeof(text), StrategicMap_Ini()) != nullptr) {
                StrategicMap_ScrollInText(text);
            }
            StrategicMap_PollFastForward();
            StrategicMap_PaintPiece(house, regions[i], true);
        }
    }
    StrategicMap_ScrollInText("");
}

// Goes over the list twice, because whether a played region is offered depends on all the others.
// Entries that are not offered keep their place, since StrategicMap_ScenarioOf counts by position.
int StrategicMap_OfferEntries(uint16_t step, StrategicMapEntry entries[STRATEGICMAP_ENTRY_MAX])
{
    // A region counts as selectable only when the click map holds it:
    // otherwise no click could ever choose it.
    bool onMap[256] = {};
    if (g_regionClickMap != nullptr) {
        for (int i = 0; i < MAP_WIDTH * MAP_HEIGHT; i++) onMap[g_regionClickMap[i]] = true;
    }

    char section[16], key[8], value[VALUE_SIZE];
    StrategicMap_Section(step, section);
    Draw_BuildHouseRemap(StrategicMap_PlayerHouse());
    int count = 0;
    bool anyNew = false;
    for (; count < STRATEGICMAP_ENTRY_MAX; count++) {
        snprintf(key, sizeof(key), "REG%d", count + 1);
        if (Ini_GetString(section, key, nullptr, value, sizeof(value), StrategicMap_Ini()) == nullptr) break;
        int16_t fields[4] = {};
        bool whole = StrategicMap_ParseNumbers(value, fields, 4);
        StrategicMapEntry &e = entries[count];
        e = {fields[0], fields[1], fields[2], fields[3]};
        // The order of the tests matters: only a region from 1 to 255 may index onMap.
        if (!whole || !StrategicMap_IsRegion(e.region) || e.region > 255 || !onMap[e.region]) e.region = 0;
        int j = ARROW_SIZE * count;
        // Each entry gets two copies of the ground: the one at row 152 takes the arrow, the one at
        // row 0 stays bare so that StrategicMap_ShowChoice can wipe the arrow with it. Twenty
        // entries of 16 pixels take up 320 columns.
        GFX_BlitRect(e.x, e.y, j, 152, ARROW_SIZE, ARROW_SIZE, 1, 1, false);
        GFX_BlitRect(e.x, e.y, j, 0, ARROW_SIZE, ARROW_SIZE, 1, 1, false);
        StrategicMap_DrawInHouseColours(1, StrategicMap_ArrowSprite(e.arrow), j, 152);
        if (e.region != 0 && (g_playedRegions & (1u << (e.region % 32))) == 0) anyNew = true;
    }

    for (int j = 0; j < count; j++) {
        StrategicMapEntry &e = entries[j];
        if (e.region == 0) continue;
        uint32_t bit = 1u << (e.region % 32);
        // With regions 5, 6 and 7 listed and 5 played, only 6 and 7 are offered. With all three
        // played, their bits are cleared and all three are offered again.
        if (anyNew && (g_playedRegions & bit) != 0) {
            e.region = 0;
            continue;
        }
        if (!anyNew) g_playedRegions &= ~bit;
    }
    for (int j = 0; j < count; j++) {
        if (entries[j].region != 0) StrategicMap_CopyToDisplay(ARROW_SIZE * j, 152, entries[j].x, entries[j].y, ARROW_SIZE, ARROW_SIZE, 1);
    }
    // Clicks made before the arrows appeared must not count as a choice.
    Input_Flush();
    return count;
}

int StrategicMap_EntryAt(const StrategicMapEntry *entries, int count, int x, int y)
{
    x -= MAP_LEFT;
    y -= MAP_TOP;
    if (g_regionClickMap == nullptr || x < 0 || x >= MAP_WIDTH || y < 0 || y >= MAP_HEIGHT) return -1;
    uint8_t region = g_regionClickMap[y * MAP_WIDTH + x];
    // Entries not offered have region 0 too, so without this test a click on empty ground would
    // match one of them.
    if (region == 0) return -1;
    for (int j = 0; j < count; j++) {
        if (entries[j].region == region) return j;
    }
    return -1;
}

void StrategicMap_ShowChoice(const StrategicMapEntry *entries, int count, int chosen)
{
    if (chosen < 0 || chosen >= count) return;
    uint16_t region = static_cast<uint16_t>(entries[chosen].region);
    // Marked before anything is drawn, so a missing piece or position costs only the blinking.
    g_playedRegions |= 1u << (region % 32);
    StrategicMap_ScrollInText("");
    Draw_BuildHouseRemap(StrategicMap_PlayerHouse());
    // Wipes the other arrows before the display is copied below, or those over the piece would
    // return with the blinking.
    for (int j = 0; j < count; j++) {
        if (j != chosen && entries[j].region != 0) {
            StrategicMap_CopyToDisplay(ARROW_SIZE * j, 0, entries[j].x, entries[j].y, ARROW_SIZE, ARROW_SIZE, 1);
        }
    }

    int16_t x, y;
    const Sprite *piece = StrategicMap_PieceSprite(region);
    if (!StrategicMap_PiecePosition(region, &x, &y) || piece == nullptr) return;
    int left = x + MAP_LEFT, top = y + MAP_TOP;
    int width = std::min<int>(Sprites_QueryWidth(piece), BLINK_MAX_WIDTH);
    int height = std::min<int>(Sprites_QueryHeight(piece), BLINK_MAX_HEIGHT);
    Cursor_HideLocked();
    GFX_BlitRect(left, top, 16, 16, width, height, 0, 1, false);
    GFX_BlitRect(left, top, 176, 16, width, height, 0, 1, false);
    Cursor_ShowLocked();
    StrategicMap_DrawInHouseColours(1, piece, 16, 16);
    for (int j = 0; j < count; j++) {
        if (entries[j].region != region) continue;
        // Shifts display positions into the copy: with the piece at x 100, an arrow at 110 goes to
        // 26.
        StrategicMap_DrawInHouseColours(1, StrategicMap_ArrowSprite(entries[j].arrow), 16 + entries[j].x - left,
                                        16 + entries[j].y - top);
    }
    // Even passes show the piece in the player's colours, odd ones its former look, so after 80
    // ticks the map is left as it was.
    for (int blink = 0; blink < 4; blink++) {
        StrategicMap_CopyToDisplay((blink & 1) ? 176 : 16, 16, left, top, width, height, 1);
        Timer_Sleep(20);
    }
}

uint16_t StrategicMap_ScenarioOf(uint16_t step, int j)
{
    // The first entry gives 2 for step 1, 5 for step 2 and 20 for step 7, then 22 for step 8 and
    // 24 for step 9; each place further down the list adds 1.
    int result = j + 3 * (step - 1);
    if (step <= 7) result += 2;
    else if (step == 8) result += 1;
    return static_cast<uint16_t>(result);
}

// Colours, emblem and title on screen 2, then onto the display.
static void StrategicMap_ShowFrame(uint8_t player)
{
    Sprites_LoadPicture("MAPMACH.CPS", 2, g_workPalette);
    Draw_BuildHouseRemap(player);
    Draw_RemapRect(0, 0, SCREEN_WIDTH, SCREEN_HEIGHT, 2, g_houseRemap);
    if (g_palette1 != nullptr) {
        // Each house has its colours at 144 + 16 * house, 3 bytes a colour: player 1 starts at
        // colour 160, byte 480.
        memcpy(s_arrowCycle.source, g_palette1 + 3 * (144 + 16 * player), 12);
        memcpy(s_arrowCycle.source + 12, s_arrowCycle.source, 12);
    }

    if (player < 3) {
        const int *from = s_emblemSource[player];
        Draw_CopyScreenRegion(from[0], from[1], 0, 152, 7, 40, 2, 2);
        Draw_CopyScreenRegion(from[0], from[1], 33, 152, 7, 40, 2, 2);
    }
    if (g_settings.language == LANGUAGE_FRENCH) Draw_CopyScreenRegion(1, 96, 1, 0, 38, 24, 2, 2);
    if (g_settings.language == LANGUAGE_GERMAN) Draw_CopyScreenRegion(1, 120, 1, 0, 38, 24, 2, 2);

    // The French and German titles are taken from rows 96 to 143, which this fill covers, so it
    // has to come after them. It draws on the selected screen, which StrategicMap_Present has set
    // to 2.
    Draw_FillRect(MAP_LEFT, MAP_TOP, MAP_LEFT + MAP_WIDTH - 1, MAP_TOP + MAP_HEIGHT - 1, 12);
    StrategicMap_CopyToDisplay(0, 0, 0, 0, SCREEN_WIDTH, SCREEN_HEIGHT, 2);
    Draw_FadeToPalette(g_palette1, 15);
}

static void StrategicMap_ShowIntroduction()
{
    Sprites_LoadPicture("PLANET.CPS", 1, nullptr);
    StrategicMap_ScrollInText(StrategicMap_String(283));
    Draw_DissolvePixels(MAP_LEFT, MAP_TOP, MAP_WIDTH, MAP_HEIGHT, 1, 0, 0, false);
    Input_Flush();
    // StrategicMap_Present leaves this call to the introduction, which makes it while the planet
    // is on show.
    Sprites_PrepareRegionData();
    StrategicMap_Pause(120);
    Sprites_LoadPicture("TOLMMAP.CPS", 1, nullptr);
    StrategicMap_ScrollInText(StrategicMap_String(284));
    Draw_DissolvePixels(MAP_LEFT, MAP_TOP, MAP_WIDTH, MAP_HEIGHT, 1, 0, StrategicMap_PollFastForward() ? 0 : 1, false);
    StrategicMap_Pause(60);
    StrategicMap_ScrollInText(StrategicMap_String(285));
}

// The player's choice among the offered entries; the position in the list.
static int StrategicMap_AwaitChoice(const StrategicMapEntry *entries, int count)
{
    int offered = 0;
    for (int j = 0; j < count; j++) offered += entries[j].region != 0;
    // Without an offered entry no click could end the loop below.
    if (offered == 0) {
        Log_Error("The strategic map offers no region to choose\n");
        return -1;
    }
    for (;;) {
        if (g_timerGUI > s_arrowCycle.nextTime) StrategicMap_CycleArrowColours();
        uint8_t c = StrategicMap_TakeChar();
        // Only these two codes lead to a look at the click position; other keys are dropped, and
        // after a click that hits no offered region the wait goes on.
        if (c == 198 || c == 199) {
            int j = StrategicMap_EntryAt(entries, count, g_mouseClickX, g_mouseClickY);
            if (j >= 0) return j;
        }
        Timer_WaitForTick();
    }
}

uint16_t StrategicMap_Present(uint16_t step, uint8_t won)
{
    if (step == 0) return 1;

    uint8_t player = StrategicMap_PlayerHouse();
    Timer_Sleep(10);
    Music_PlayById(MUSIC_STRATEGIC_MAP);
    // After a win the step's own conquests are animated, so step 3 won paints steps 1 and 2 first,
    // while step 3 lost paints 1 to 3 at once.
    uint16_t shownSteps = won ? static_cast<uint16_t>(step - 1) : step;
    ScreenId previous = GFX_SelectScreen(2);
    Draw_FadeToPalette(s_blackPalette, 15);
    Mouse_SetRegion(MAP_LEFT, MAP_TOP, MAP_LEFT + MAP_WIDTH - 1, MAP_TOP + MAP_HEIGHT - 1);
    Cursor_MoveTo(160, 84);

    uint8_t savedColours[12] = {};
    // The arrow cycle overwrites these four colours in g_palette1; the end of the method puts them
    // back.
    if (g_palette1 != nullptr) memcpy(savedColours, g_palette1 + 3 * ARROW_FIRST_COLOUR, sizeof(savedColours));
    StrategicMap_ShowFrame(player);
    s_mapFastForward = false;

    // The region data lives in screen 2, so nothing draws there after this.
    if (step == 1 && won) {
        StrategicMap_ShowIntroduction();
    } else {
        Sprites_PrepareRegionData();
    }

    Sprites_LoadPicture("TOLMRGN.CPS", 1, nullptr);
    GFX_SelectScreen(1);
    StrategicMap_ShowOwners(shownSteps);
    if (won) StrategicMap_ShowConquests(step);
    Cursor_Show();

    uint16_t result = 0;
    // With a step beyond the region count, or no table, no choice is offered and the result stays
    // 0.
    if (StrategicMap_RegionCount() >= step) {
        StrategicMap_ScrollInText(StrategicMap_String(286));
        StrategicMapEntry entries[STRATEGICMAP_ENTRY_MAX];
        int count = StrategicMap_OfferEntries(step, entries);
        int chosen = StrategicMap_AwaitChoice(entries, count);
        StrategicMap_ShowChoice(entries, count, chosen);
        // With nothing to offer the step's first scenario follows.
        result = StrategicMap_ScenarioOf(step, std::max(chosen, 0));
    }

    Driver_FadeOutMusic();
    GFX_SelectScreen(previous);
    Mouse_SetRegion(0, 0, SCREEN_WIDTH - 1, SCREEN_HEIGHT - 1);
    Input_Flush();
    // Restored before g_palette1 is set again at the end. That comes only after the fade to black
    // and the wipe, or the map would flash up once more.
    if (g_palette1 != nullptr) memcpy(g_palette1 + 3 * ARROW_FIRST_COLOUR, savedColours, sizeof(savedColours));
    Draw_FadeToPalette(s_blackPalette, 15);
    Cursor_HideLocked();
    GFX_ZeroScreen(0);
    Cursor_ShowLocked();
    GFX_SetPalette(g_palette1);
    return result;
}
