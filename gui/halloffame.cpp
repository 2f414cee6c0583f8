// The hall-of-fame table and its file. The file is outside input: the
// scrambling is obfuscation and no integrity check, so every field that is
// used as a size or an index is checked as it is decoded.
#include "gui/halloffame.h"

#include "frame/file.h"
#include "frame/game.h"
#include "frame/input.h"
#include "frame/log.h"
#include "frame/settings.h"
#include "frame/strings.h"
#include "frame/timer.h"
#include "gui/cursor.h"
#include "gui/dialog.h"
#include "gui/dissolve.h"
#include "gui/draw.h"
#include "gui/editbox.h"
#include "gui/font.h"
#include "gui/gfx.h"
#include "gui/palette.h"
#include "gui/sprites.h"
#include "gui/statistics.h"
#include "gui/text.h"
#include "gui/widget.h"
#include "gui/window.h"
#include "world/tables.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// A row covers the scores from the threshold of the row before it up to one below its own.
struct RankTitle {
    uint16_t stringId;
    uint16_t threshold;
};

// The thresholds must rise, because the lookup stops at the first one above the score. A score of
// 120 passes 25, 50 and 100, stops at 150 and so takes row 3, string 274.
constexpr RankTitle s_rankTitles[HALLOFFAME_RANK_COUNT] = {
    {271, 25},  {272, 50},  {273, 100}, {274, 150}, {275, 200},  {276, 300},
    {277, 400}, {278, 500}, {279, 700}, {280, 1000}, {281, 1400}, {282, 1800},
};

// The window belongs to a shared table, so the name entry changes it only for its own time and
// puts it back.
constexpr uint16_t s_nameWindow = 19;
// Columns are 8 pixels wide: column 4 is pixel 32, where the table prints its names, and 40
// columns span the screen.
constexpr int s_nameColumn = 4;
constexpr int s_nameMinColumns = 6;        // five characters and the caret
constexpr int s_nameMaxColumns = 40 - s_nameColumn;

// The border styles of the screen's buttons and of its yes/no question.
constexpr uint16_t s_buttonStyles[5][4] = {
    {226, 228, 228, 228}, {116, 226, 105, 116}, {116, 105, 226, 116}, {233, 235, 232, 233}, {233, 232, 235, 233},
};

// Points into g_palette1 at one component of colour 255 and owns nothing; null means that no
// colour pulses.
uint8_t *s_pulseComponent = nullptr;
uint32_t s_pulseNextTime = 0;
// Kept between steps, since it turns only at the two ends of the range.
int16_t s_pulseDirection = 1;
// Set by the button handlers and polled by the loop that runs the buttons.
bool s_hallOfFameDone = false;
// The table the screen shows; its buttons point at it.
HallOfFameTable s_table;

}  // namespace

// The offset depends on the position, so the span must start at the first byte of the file. At
// index 2, 0x41 becomes 0x43 and then 0x19.
void HallOfFame_Scramble(std::span<uint8_t> bytes) {
    for (size_t i = 0; i < bytes.size(); i++) {
        bytes[i] = static_cast<uint8_t>((bytes[i] + i) ^ HALLOFFAME_SCRAMBLE_KEY);
    }
}

// The key comes off first and the offset second, the reverse of scrambling; the cast wraps both
// modulo 256. At index 2, 0x19 becomes 0x43 and then 0x41.
void HallOfFame_Unscramble(std::span<uint8_t> bytes) {
    for (size_t i = 0; i < bytes.size(); i++) {
        bytes[i] = static_cast<uint8_t>((bytes[i] ^ HALLOFFAME_SCRAMBLE_KEY) - i);
    }
}

uint16_t HallOfFame_RankIndex(uint16_t score) {
    // Scores of 1400 and more take the last row, below its own threshold.
    for (uint16_t i = 0; i < HALLOFFAME_RANK_COUNT - 1; i++) {
        // A score equal to a threshold belongs to the next row: 24 gives row 0, 25 gives row 1.
        if (s_rankTitles[i].threshold > score) return i;
    }
    return HALLOFFAME_RANK_COUNT - 1;
}

uint16_t HallOfFame_RankStringId(uint16_t rankIndex) {
    if (rankIndex >= HALLOFFAME_RANK_COUNT) rankIndex = HALLOFFAME_RANK_COUNT - 1;
    return s_rankTitles[rankIndex].stringId;
}

// Low byte first on any host: 0x1234 is stored as 34 12.
static void PutLE16(uint8_t *p, uint16_t value) {
    p[0] = static_cast<uint8_t>(value);
    p[1] = static_cast<uint8_t>(value >> 8);
}

static uint16_t GetLE16(const uint8_t *p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

// The fixed offsets keep the file independent of the padding of the struct. An entry fills bytes 0
// to 12 of its 16; bytes 13 to 15 stay 0 from the clearing.
void HallOfFame_Encode(const HallOfFameTable &table, std::span<uint8_t, HALLOFFAME_FILE_SIZE> out) {
    std::memset(out.data(), 0, out.size());
    for (int i = 0; i < HALLOFFAME_ENTRIES; i++) {
        const HallOfFameEntry &e = table.entries[i];
        uint8_t *p = out.data() + i * HALLOFFAME_ENTRY_SIZE;
        std::memcpy(p, e.name, HALLOFFAME_NAME_SIZE);
        p[HALLOFFAME_NAME_SIZE - 1] = 0;
        PutLE16(p + 6, e.score);
        PutLE16(p + 8, e.rankIndex);
        PutLE16(p + 10, e.campaignStep);
        p[12] = e.houseId;
    }
}

void HallOfFame_Decode(std::span<const uint8_t> bytes, HallOfFameTable *table) {
    uint8_t raw[HALLOFFAME_FILE_SIZE] = {};
    // Bytes beyond the 128 of the table are ignored.
    std::memcpy(raw, bytes.data(), bytes.size() < sizeof(raw) ? bytes.size() : sizeof(raw));
    for (int i = 0; i < HALLOFFAME_ENTRIES; i++) {
        HallOfFameEntry &e = table->entries[i];
        const uint8_t *p = raw + i * HALLOFFAME_ENTRY_SIZE;
        std::memcpy(e.name, p, HALLOFFAME_NAME_SIZE);
        e.name[HALLOFFAME_NAME_SIZE - 1] = '\0';
        e.score = GetLE16(p + 6);
        e.rankIndex = GetLE16(p + 8);
        // This needs the score, so the score has to be decoded first. The house is kept as read,
        // and its range is checked where its name is looked up.
        if (e.rankIndex >= HALLOFFAME_RANK_COUNT) e.rankIndex = HallOfFame_RankIndex(e.score);
        e.campaignStep = GetLE16(p + 10);
        e.houseId = p[12];
    }
}

int HallOfFame_Count(const HallOfFameTable &table) {
    int n = 0;
    while (n < HALLOFFAME_ENTRIES && table.entries[n].score != 0) n++;
    return n;
}

// Relies on the entries being in falling order. An equal score goes below the older one: 500 put
// into 900, 500, 0 lands at position 2.
int HallOfFame_Insert(HallOfFameTable *table, uint16_t score, uint8_t houseId, uint16_t campaignStep) {
    // Score 0 marks the end of the used entries, so it cannot be stored as a result.
    if (score == 0) return -1;
    int pos = 0;
    while (pos < HALLOFFAME_ENTRIES && table->entries[pos].score >= score) pos++;
    if (pos == HALLOFFAME_ENTRIES) return -1;
    // Runs from the bottom up, so that each entry is copied before it is overwritten; the last one
    // drops out of the table.
    for (int i = HALLOFFAME_ENTRIES - 1; i > pos; i--) table->entries[i] = table->entries[i - 1];
    HallOfFameEntry &e = table->entries[pos];
    // The name stays empty, which is how the table drawing finds the row that waits for a name.
    e = HallOfFameEntry{};
    e.score = score;
    e.rankIndex = HallOfFame_RankIndex(score);
    e.campaignStep = campaignStep;
    e.houseId = houseId;
    return pos;
}

// The flag separates the two failures: with a missing file the caller may create one, with an
// unreadable file it must not. The table is empty after either.
bool HallOfFame_Load(HallOfFameTable *table, bool *unreadable) {
    *table = HallOfFameTable{};
    if (unreadable != nullptr) *unreadable = false;
    if (!File_PersonalNameTaken(HALLOFFAME_FILE_NAME)) return false;
    uint8_t raw[HALLOFFAME_FILE_SIZE] = {};
    uint8_t h = File_OpenSlot(FILE_DIR_PERSONAL, HALLOFFAME_FILE_NAME, FILE_MODE_READ);
    uint32_t size = File_GetSize(h);
    uint32_t got = File_Read(h, raw, sizeof(raw));
    File_Close(h);
    // A table that is there but cannot be had must never give way to an empty one.
    if (h == FILE_HANDLE_NONE || (size != 0 && got == 0)) {
        Log_Error("%s cannot be read; the hall of fame is left as it is.\n", HALLOFFAME_FILE_NAME);
        if (unreadable != nullptr) *unreadable = true;
        return false;
    }
    // A file of length 0 passes the test above and loads as an empty table, with true returned.
    if (got < sizeof(raw)) Log_Warning("%s: %u of %u bytes, the rest reads as empty\n", HALLOFFAME_FILE_NAME,
                                       static_cast<unsigned>(got), static_cast<unsigned>(sizeof(raw)));
    // Only the bytes read are restored; the zeroed rest decodes as empty entries.
    HallOfFame_Unscramble(std::span<uint8_t>(raw, got));
    HallOfFame_Decode(std::span<const uint8_t>(raw, got), table);
    return true;
}

// Only a local buffer is scrambled, so the caller can go on showing its table.
bool HallOfFame_Save(const HallOfFameTable &table) {
    uint8_t raw[HALLOFFAME_FILE_SIZE];
    HallOfFame_Encode(table, raw);
    HallOfFame_Scramble(raw);
    bool done = File_WritePersonal(HALLOFFAME_FILE_NAME, raw, sizeof(raw));
    if (!done) Log_Error("%s: the table could not be written\n", HALLOFFAME_FILE_NAME);
    return done;
}

void HallOfFame_PulseStep() {
    // The next time is set even when nothing pulses, so callers that test it do not come back on
    // every tick.
    s_pulseNextTime = g_timerGUI + 2;
    if (s_pulseComponent == nullptr) return;
    uint8_t v = *s_pulseComponent;
    // Inside the range the old direction holds, so the component swings between 35 and 63: at 63
    // it turns down, at 35 it turns up again.
    if (v > 62) s_pulseDirection = -1;
    if (v <= 35) s_pulseDirection = 1;
    *s_pulseComponent = static_cast<uint8_t>(v + s_pulseDirection);
    GFX_SetPalette(g_palette1);
}

void HallOfFame_ReleasePalette() {
    s_pulseComponent = nullptr;
}

uint16_t HallOfFame_NameEntryTick() {
    if (g_timerGUI >= s_pulseNextTime) HallOfFame_PulseStep();
    return 0;
}


void HallOfFame_WaitPulsing(uint32_t ticks) {
    // Nothing in the loop lowers this counter; it relies on the timer running it down to 0. With 0
    // ticks the function returns at once.
    g_timerTimeout = ticks;
    while (g_timerTimeout != 0) {
        if (g_timerGUI >= s_pulseNextTime) HallOfFame_PulseStep();
        Timer_WaitForTick();
    }
}

// A missing string becomes an empty text, so the formatting and measuring code needs no null check
// of its own.
static const char *HallOfFame_Text(uint16_t id) {
    const char *text = String_Get(id);
    return text != nullptr ? text : "";
}

void HallOfFame_ShowTitleForScore(uint16_t score, bool dissolve) {
    ScreenId previous = GFX_SelectScreen(1);
    Text_Printf("%s", 160, 49, 6, 0, 0x122, HallOfFame_Text(HallOfFame_RankStringId(HallOfFame_RankIndex(score))));
    if (dissolve) Draw_DissolveBlocks(10, 49, 10, 49, 20, 12, 1, 0);
    GFX_SelectScreen(previous);
}

// The empty hours part of a play time under an hour goes: from the first '0'
// up to and with the next blank. A text with no blank after it is kept
// whole, since cutting to its end would take the minutes as well.
void HallOfFame_FormatPlayTime(char *out, size_t size, uint32_t minutes) {
    // 125 minutes are passed as 2 and 5.
    String_Format(out, size, HallOfFame_Text(22), {minutes / 60, minutes % 60});
    if (minutes >= 60) return;
    char *zero = std::strchr(out, '0');
    if (zero == nullptr) return;
    // If the string gives "0h 45m" for 45 minutes, the cut leaves "45m".
    char *blank = std::strchr(zero, ' ');
    if (blank == nullptr) return;
    // The ranges overlap, which calls for memmove, and the extra byte takes the terminator along.
    std::memmove(zero, blank + 1, std::strlen(blank + 1) + 1);
}

void HallOfFame_EntryText(const HallOfFameEntry &e, char *out, size_t size) {
    // The house is a byte from the file: one out of range has no name.
    const char *house = e.houseId < HOUSE_MAX ? g_houseTypeInfo[e.houseId].name : "";
    // The title follows the stored row and not the score, so a valid row from the file is shown
    // even where the two disagree.
    const char *title = HallOfFame_Text(HallOfFame_RankStringId(e.rankIndex));
    if (g_settings.language == LANGUAGE_FRENCH) std::snprintf(out, size, "%s, %s %s", e.name, title, house);
    else std::snprintf(out, size, "%s, %s %s", e.name, house, title);
}

// Colour 255 takes a house colour whose one component then pulses.
static void HallOfFame_SetPulseColour(uint32_t houseId) {
    // Cleared first, so that without a palette the pulse is off and does not keep an older
    // pointer.
    s_pulseComponent = nullptr;
    if (g_palette1 == nullptr) return;
    // These values serve house 1 and every house other than 0 and 2.
    uint16_t entry = 165, component = 2;
    if (houseId == 0) entry = 149, component = 0;
    if (houseId == 2) entry = 181, component = 1;
    // The colour is copied so that the pulse leaves the house's own entry unchanged. For house 2,
    // entry 181 goes to bytes 765 to 767 and byte 766 pulses.
    std::memcpy(g_palette1 + 255 * 3, g_palette1 + entry * 3, 3);
    s_pulseComponent = g_palette1 + 255 * 3 + component;
}

void HallOfFame_PaintBackdrop(uint16_t score, bool table) {
    ScreenId previous = GFX_SelectScreen(1);
    Sprites_LoadPicture("FAME.CPS", 1, g_workPalette);

    uint32_t h = g_playerHouseId;
    // The picture holds three panels side by side, each 7 columns wide, at columns 1, 8 and 15 for
    // houses 0, 1 and 2. Those houses get the same panel on both sides; any other house gets the
    // first on the left and the second on the right.
    int left = h <= 2 ? static_cast<int>(7 * h + 1) : 1;
    int right = h <= 2 ? static_cast<int>(7 * h + 1) : 8;
    Draw_CopyScreenRegion(left, 136, 0, 8, 7, 56, 1, 1);
    Draw_CopyScreenRegion(right, 136, 33, 8, 7, 56, 1, 1);
    // Covers the three source panels, columns 1 to 21, so it must come after both copies.
    Draw_FillRect(8, 136, 175, 191, 116);

    if (table) {
        Draw_FillRect(8, 80, 311, 191, 116);
    } else {
        // The strip of 36 rows at 80 is repeated at 116 and, except in scenario 1, once more at
        // 152.
        GFX_CopyRect(8, 80, 8, 116, 304, 36, 1, 1);
        if (g_scenarioId != 1) GFX_CopyRect(8, 80, 8, 152, 304, 36, 1, 1);
    }

    if (score == HALLOFFAME_VIEW_ONLY) {
        Text_Printf("%s", 160, 15, 15, 0, 0x122, HallOfFame_Text(336));
    } else {
        // Without the table the title is left out here, so that it can be dissolved in later.
        if (table) HallOfFame_ShowTitleForScore(score, false);
        char time[64];
        HallOfFame_FormatPlayTime(time, sizeof(time), s_playMinutes);
        char line[64];
        String_Format(line, sizeof(line), HallOfFame_Text(21), {score});
        Text_Printf("%s", 72, 15, 15, 0, 0x22, line);
        Text_Printf("%s", 248, 15, 15, 0, 0x222, time);
        Text_Printf("%s", 160, 38, 15, 0, 0x122, HallOfFame_Text(23));
    }

    HallOfFame_SetPulseColour(h);
    // A step sends the palette to the display. With the table it is left to the tick of the name
    // entry.
    if (!table && g_timerGUI >= s_pulseNextTime) HallOfFame_PulseStep();
    GFX_SelectScreen(previous);
}

int16_t HallOfFame_DrawTable(const HallOfFameTable *table, bool show) {
    ScreenId previous = GFX_SelectScreen(1);
    Draw_FillRect(8, 80, 311, 178, 116);
    Text_Printf(nullptr, 0, 0, 0, 0, 0x22);

    const char *scoreHeading = HallOfFame_Text(325);
    const char *stepHeading = HallOfFame_Text(324);
    // Both values are column centres. The score heading ends at pixel 308 and the step heading
    // ends 8 pixels before it. With headings 40 and 60 pixels wide the centres are 288 and 230.
    int c325 = 308 - Font_MeasureString(scoreHeading) / 2;
    int c324 = c325 - Font_MeasureString(scoreHeading) / 2 - Font_MeasureString(stepHeading) / 2 - 8;
    Text_Printf("%s", 32, 80, 8, 0, 0x22, HallOfFame_Text(323));
    Text_Printf("%s", c324, 80, 8, 0, 0x122, stepHeading);
    Text_Printf("%s", c325, 80, 8, 0, 0x122, scoreHeading);

    int16_t widthLeft = 0;
    for (int i = 1; i <= HallOfFame_Count(*table); i++) {
        const HallOfFameEntry &e = table->entries[i - 1];
        // Rows are 11 pixels high: the first starts at 90 and the eighth at 167, which still ends
        // inside the cleared area.
        int y = 11 * i + 79;
        char text[160];
        HallOfFame_EntryText(e, text, sizeof(text));
        // An entry without a name is not printed, only measured, with its text starting at the
        // comma. With a step centre of 230 and a text of 100 pixels, 94 remain for the name. If
        // several names are empty, the last one decides.
        if (e.name[0] != '\0') Text_Printf("%s", 32, y, 15, 0, 0x22, text);
        else widthLeft = static_cast<int16_t>(c324 - Font_MeasureString(text) - 36);
        Text_Printf("%u.", 24, y, 15, 0, 0x222, static_cast<unsigned>(i));
        Text_Printf("%u", c324, y, 15, 0, 0x122, static_cast<unsigned>(e.campaignStep));
        Text_Printf("%u", c325, y, 15, 0, 0x122, static_cast<unsigned>(e.score));
    }

    if (show) {
        // The pointer is hidden during the copy, so that it neither is painted over nor leaves a
        // stale background behind.
        Cursor_HideLocked();
        Draw_CopyScreenRegion(1, 80, 1, 80, 38, 100, 1, 0);
        Cursor_ShowLocked();
    }
    GFX_SelectScreen(previous);
    return widthLeft;
}

void HallOfFame_EnterName(HallOfFameEntry *entry, int position, int16_t widthLeft) {
    Window saved = g_windows[s_nameWindow];
    Window &w = g_windows[s_nameWindow];
    // The width left comes from data texts and may be tiny, negative or
    // wider than the screen: the box always takes a whole name and the caret,
    // or the entry could never end, and never reaches past the right edge.
    int charWidth = g_activeFont != nullptr ? g_activeFont->maxWidth + g_glyphSpacing : 8;
    // Room for five of the widest characters and a W, rounded up to columns. With 8-pixel
    // characters this is 49 / 8 + 1 = 7 columns, so a width left of -20 still gives 7, while 94
    // gives 11.
    int needed = (5 * charWidth + Font_MeasureChar('W') + 1) / 8 + 1;
    int columns = widthLeft / 8;
    if (columns < s_nameMinColumns) columns = s_nameMinColumns;
    if (columns < needed) columns = needed;
    if (columns > s_nameMaxColumns) columns = s_nameMaxColumns;
    w.x = s_nameColumn;
    // The same row formula as in the table, for a position counted from 0: position 0 gives 90.
    w.y = static_cast<uint16_t>(11 * (position + 1) + 79);
    w.width = static_cast<uint16_t>(columns);
    w.height = 11;
    w.fgColour = 6;
    w.bgColour = 116;
    entry->name[0] = '\0';
    // A name of blanks alone is trimmed to nothing, and the question is asked again.
    while (entry->name[0] == '\0') {
        uint16_t previous = Window_SelectAndClear(s_nameWindow);
        EditBox_Run(entry->name, HALLOFFAME_NAME_SIZE - 1, s_nameWindow, nullptr, HallOfFame_NameEntryTick, 0);
        Window_Select(previous);
        entry->name[HALLOFFAME_NAME_SIZE - 1] = '\0';
        // The unsigned comparison keeps characters above 127, which a signed char would turn
        // negative and the trimming would then remove.
        size_t n = std::strlen(entry->name);
        while (n > 0 && static_cast<uint8_t>(entry->name[n - 1]) <= 32) entry->name[--n] = '\0';
    }
    g_windows[s_nameWindow] = saved;
}

// Only a yes clears the table, deletes the file and ends the screen; after a no the button returns
// to normal and the loop goes on.
bool HallOfFame_EraseTableClick(Widget *w) {
    if (Dialog_AskYesNo(328)) {
        auto *table = static_cast<HallOfFameTable *>(w->data);
        *table = HallOfFameTable{};
        if (File_Exists(FILE_DIR_PERSONAL, HALLOFFAME_FILE_NAME)) File_Delete(HALLOFFAME_FILE_NAME);
        HallOfFame_DrawTable(table, true);
        s_hallOfFameDone = true;
    }
    Widget_SetNormal(w, false);
    return true;
}

bool HallOfFame_CloseClick(Widget *) {
    s_hallOfFameDone = true;
    return true;
}

// The shortcut is the first character of the label, so it follows the language; without a label it
// is 0. The caller owns the widget and must free it.
static Widget *HallOfFame_Button(uint16_t index, uint16_t stringId, int16_t x, uint16_t width, WidgetClickProc click) {
    const char *text = String_Get(stringId);
    uint16_t key = text != nullptr ? Widget_KeyForChar(static_cast<uint8_t>(text[0])) : 0;
    Widget *w = Widget_Create(index, key, x, 180, -2, stringId);
    w->width = width;
    w->height = 10;
    w->data = &s_table;
    w->flags = 0x44C5;
    w->clickProc = click;
    return w;
}

// The table and its buttons until one of them ends the screen.
static void HallOfFame_RunButtons() {
    // The border styles are global, and the erase question uses them too, so they stay replaced
    // until the loop has ended.
    uint16_t savedStyles[5][4];
    std::memcpy(savedStyles, g_borderStyles, sizeof(savedStyles));
    std::memcpy(g_borderStyles, s_buttonStyles, sizeof(savedStyles));

    // Both buttons take the width of the wider label plus 6 and lie evenly around pixel 160: the
    // erase button ends at 142, the close button starts at 178.
    uint16_t width = static_cast<uint16_t>(
        std::max(Font_MeasureString(HallOfFame_Text(326)), Font_MeasureString(HallOfFame_Text(327))) + 6);
    Widget *erase = HallOfFame_Button(100, 327, static_cast<int16_t>(142 - width), width, HallOfFame_EraseTableClick);
    Widget *close = HallOfFame_Button(101, 326, 178, width, HallOfFame_CloseClick);
    Widget *list = Widget_ListAppend(erase, close);

    // Keys left over from the name entry must not press a button.
    Input_Flush();
    GFX_SelectScreen(0);
    Widget_PaintList(list);
    // Still true from an earlier visit, so it has to be cleared before the loop.
    s_hallOfFameDone = false;
    while (!s_hallOfFameDone) {
        Widget_ProcessInput(list);
        Timer_WaitForTick();
    }

    for (Widget *w : {erase, close}) {
        // The widget code has to let go of the widget while its memory still exists.
        Widget_Forget(w);
        std::free(w);
    }
    std::memcpy(g_borderStyles, savedStyles, sizeof(savedStyles));
    Input_Flush();
}

void HallOfFame_Present(uint16_t score) {
    bool viewOnly = score == HALLOFFAME_VIEW_ONLY;
    // Each way out of this function shows the pointer again, including the early returns, so the
    // hiding stays balanced.
    Cursor_HideLocked();
    if (viewOnly) {
        // Viewing never creates the file.
        if (!HallOfFame_Load(&s_table)) {
            Cursor_ShowLocked();
            return;
        }
        s_playMinutes = 0;
    } else if (bool unreadable; !HallOfFame_Load(&s_table, &unreadable) && (unreadable || !HallOfFame_Save(s_table))) {
        // A score needs a table file; one that cannot be created, or one that
        // is there but cannot be read, ends the screen.
        Cursor_ShowLocked();
        return;
    }

    HallOfFame_PaintBackdrop(score, true);
    // The new entry exists only in memory until the name has been typed. Position -1 skips both
    // the name entry and the save.
    int position = viewOnly ? -1
                            : HallOfFame_Insert(&s_table, score, static_cast<uint8_t>(g_playerHouseId), g_campaignId);
    // The table has to be drawn before the name is asked for, since the drawing yields the width
    // left for the box.
    int16_t widthLeft = HallOfFame_DrawTable(&s_table, false);
    Draw_CopyScreenRegion(0, 0, 0, 0, 40, 200, 1, 0);
    if (position >= 0) {
        ScreenId previous = GFX_SelectScreen(0);
        Text_Printf(nullptr, 0, 0, 0, 0, 0x22);
        HallOfFame_EnterName(&s_table.entries[position], position, widthLeft);
        GFX_SelectScreen(previous);
        // Now that the name is known, its row is printed in full with house and title.
        HallOfFame_DrawTable(&s_table, true);
        HallOfFame_Save(s_table);
    }

    Cursor_ShowLocked();
    HallOfFame_RunButtons();
    if (!viewOnly && g_palette1 != nullptr) std::memset(g_palette1 + 255 * 3, 0, 3);
}
