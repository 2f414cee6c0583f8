// The advisor's help: the topic list of the house's help file in window 8 of
// the advisor screen, its scroll bar, arrows and keys, and the topics spoken
// through the speaking loop.
#include "gui/advisor.h"

#include "audio/driver.h"
#include "audio/sound.h"
#include "frame/bytereader.h"
#include "frame/file.h"
#include "frame/file_chunk.h"
#include "frame/game.h"
#include "frame/input.h"
#include "frame/log.h"
#include "frame/strings.h"
#include "frame/timer.h"
#include "gui/cursor.h"
#include "gui/gfx.h"
#include "gui/gui.h"
#include "gui/palette.h"
#include "gui/scrollbar.h"
#include "gui/sprites.h"
#include "gui/status.h"
#include "gui/text.h"
#include "gui/tiles.h"
#include "gui/widget.h"
#include "gui/window.h"
#include "world/house.h"
#include "world/random.h"
#include "world/scenario.h"
#include "world/tables.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

namespace {

// Runs the help screen of the player's house: it reads a topic list from the house's help file,
// shows eleven rows of it and speaks the chosen topic. Advisor_HelpButtonClick sets the screen up
// and loops until the exit button ends it. Clicks and keys both end in Advisor_TopicRowClick,
// which first selects a row and, on a further press, speaks it. The list bytes sit in screen 1's
// buffer, which reading a topic overwrites, so after each topic the list is loaded, its controls
// rebuilt and the rows drawn again, in that order. The scroll position and selection are kept in
// statics and survive that reload.
constexpr uint16_t HELP_WINDOW = 8;
constexpr uint16_t HELP_ROW_COUNT = 13;     // widgets 2..14; 2 and 14 stay hidden
constexpr uint16_t HELP_VISIBLE_ROWS = 11;  // widgets 3..13
constexpr uint16_t ROW_KIND_HEADER = 0x30;
constexpr uint16_t ROW_KIND_TOPIC = 0x31;
constexpr uint8_t COLOUR_SELECTED = 8;
constexpr uint8_t COLOUR_TOPIC = 15;
constexpr uint8_t COLOUR_HEADER = 11;

}  // namespace

// Counts the entries Advisor_FilterTopics kept, headers included, not the entries in the file.
static uint16_t s_helpTopicCount;
// Counted from the top of the window, 0 to 10, not from the start of the list: after a scroll the
// same row is highlighted but holds another topic.
static uint16_t s_helpSelectedRow;
// Index, among the kept entries, of the topic in the top row. It must move together with
// s_helpFirstEntry, which points at that same entry.
static uint16_t s_helpFirstRow;
static char s_helpFileName[14];
static const uint8_t *s_helpFirstEntry;
// Nonzero only while Help_HandleKey runs, so that Advisor_TopicRowClick takes its call as a press
// although the widget saw no mouse event.
static uint8_t s_helpKeyBusy;
// The s_helpFirstRow of the last drawing; an unforced Advisor_DrawTopicList returns early while
// the two are equal.
static uint16_t s_helpListDrawnFirst;
static uint8_t *s_helpTopicBuffer;
static const uint8_t *s_helpListEnd;       // the end of the bytes the walk checked

// The rows live here rather than in a work screen: the speaking loop draws
// over the screens while the widget handler still holds the list.
static Widget s_helpRows[HELP_ROW_COUNT];
static Widget *s_helpScrollbar;
static Widget *s_helpArrowDown;
static Widget *s_helpArrowUp;
static Widget *s_helpExit;

static uint8_t Help_House()
{
    // A player house outside the table falls back to house 0, so the result can index
    // g_houseTypeInfo.
    return g_playerHouseId < HOUSE_MAX ? static_cast<uint8_t>(g_playerHouseId) : 0;
}

const char *Advisor_HelpFileName()
{
    char base[16];
    snprintf(base, sizeof(base), "ORAVIN%c", House_FileLetter(Help_House()));
    snprintf(s_helpFileName, sizeof(s_helpFileName), "%s", String_GenerateFilename(base));
    // The result points to a static buffer that the next call rewrites.
    return s_helpFileName;
}

// Run this once per read: it replaces the step in an entry's last byte with the entry's length, so
// a second pass would compare lengths with the campaign step.
uint16_t Advisor_FilterTopics(uint8_t *list, uint32_t length, uint16_t campaignId)
{
    uint16_t kept = 0;
    uint32_t pos = 0;
    while (pos < length) {
        const uint32_t entryLength = list[pos];
        // A length of 0 would never advance the walk. At the minimum of 9 the title starts at byte
        // 7, its NUL is also byte 7 and the step is byte 8. Comparing with length - pos cannot
        // wrap, since pos is below length here.
        if (entryLength < ADVISOR_TOPIC_MIN_LENGTH || entryLength > length - pos) {
            Log_Warning("Advisor: help topic list damaged at byte %u\n", static_cast<unsigned>(pos));
            // The rest is zeroed like a dropped entry, while entries accepted before the damage
            // stay usable.
            memset(list + pos, 0, length - pos);
            break;
        }
        uint8_t *entry = list + pos;
        uint8_t &last = entry[entryLength - 1];
        // Entries up to one step ahead are kept: with campaignId 2, steps 0 to 3 stay and 4 goes.
        // The step has to be tested before the byte is reused for the length.
        if (last > campaignId + 1u) {
            memset(entry, 0, entryLength);
        } else {
            entry[entryLength - 2] = 0;   // the title ends inside its entry
            // Fits without loss, because entryLength was itself read from one byte.
            last = static_cast<uint8_t>(entryLength);
            kept++;
        }
        pos += entryLength;
    }
    return kept;
}

bool Advisor_SplitTopic(char *text, AdvisorTopic *topic)
{
    // The first of either mark ends the animation name, so "A*B\fC" gives animation "A", heading
    // "B", body "C" and loop 1. Without a mark the text and the topic are left untouched.
    char *separator = strpbrk(text, "*?");
    if (separator == nullptr) return false;
    topic->loop = *separator == '*' ? 1 : 0;
    *separator = '\0';
    topic->animation = text;
    topic->heading = separator + 1;
    char *formFeed = strchr(topic->heading, '\f');
    if (formFeed != nullptr) {
        *formFeed = '\0';
        topic->body = formFeed + 1;
    } else {
        // With no form feed the body points at the heading's closing NUL: it is an empty string,
        // never null.
        topic->body = topic->heading + strlen(topic->heading);
    }
    return true;
}

uint16_t Advisor_CampaignTextId(uint8_t house, uint16_t campaignId, char c)
{
    // The character code itself is added below, so each step takes four consecutive ids. House 1,
    // step 2 and '3' give 361 + 40 + 8 + 51 = 460; '0' of step 3 gives 361 + 40 + 12 + 48 = 461.
    if (c < '0' || c > '3') return 0;
    // '0' is the step's briefing: 361 + '0' is text 4 of the step.
    return static_cast<uint16_t>(361 + 40 * house + 4 * campaignId + static_cast<uint8_t>(c));
}

uint16_t Advisor_ReadTopicText(uint32_t offset, char *dest, uint32_t destSize)
{
    if (dest == nullptr || destSize == 0) return 0;
    // Leaves an empty string in dest for the failure returns that follow.
    dest[0] = '\0';
    // The name is built on demand, so this also works before Advisor_LoadTopics has run.
    const char *name = s_helpFileName[0] != '\0' ? s_helpFileName : Advisor_HelpFileName();
    uint8_t handle = File_OpenChunkFile(FILE_DIR_DATA, name);
    if (handle == FILE_HANDLE_NONE) return 0;
    uint8_t info[12];
    if (File_ReadChunk(handle, "INFO", info, sizeof(info)) != sizeof(info)) {
        Log_Warning("Advisor: %s has no topic size\n", name);
        File_CloseChunkFile(handle);
        return 0;
    }
    // Screen 1 serves as scratch space for the compressed bytes. This destroys a topic list held
    // there, so callers must take what they need from an entry first.
    uint8_t *source = GFX_GetScreenBuffer(1);
    // One byte is held back for the NUL written after the data below.
    const uint32_t room = GFX_GetScreenBytes(1) - 1u;
    // The size comes from the last four of the 12 INFO bytes, high byte first, and is capped so
    // that a large value cannot overrun the screen buffer.
    const uint32_t wanted = std::min(Read_BE32(info + 8), room);
    uint32_t got = 0;
    // A seek that lands elsewhere leaves got at 0 and is reported as a missing text; a short read
    // is accepted and only the bytes received are decompressed.
    if (File_Seek(handle, offset, 0) == offset) got = File_Read(handle, source, wanted);
    File_CloseChunkFile(handle);
    if (got == 0) {
        Log_Warning("Advisor: no topic text at %u in %s\n", static_cast<unsigned>(offset), name);
        return 0;
    }
    source[got] = 0;
    // Capped before narrowing: a 65536-byte destination would otherwise become a limit of 0.
    const uint16_t limit = static_cast<uint16_t>(std::min<uint32_t>(destSize, 0xFFFF));
    uint16_t written = String_Decompress(std::string_view(reinterpret_cast<const char *>(source), got), dest, limit);
    String_TranslateSpecial(dest);
    // This is the count from decompression, taken before the special characters are translated.
    return written;
}

// Topics from the first visible one on, up to the rows on show.
static uint16_t Help_VisibleCount()
{
    // Keeps the subtraction from going negative. With 20 topics and first row 9 the result is 11;
    // with 7 topics and first row 0 it is 7.
    if (s_helpTopicCount <= s_helpFirstRow) return 0;
    return static_cast<uint16_t>(std::min<int>(s_helpTopicCount - s_helpFirstRow, HELP_VISIBLE_ROWS));
}

static const uint8_t *Help_StepForward(const uint8_t *entry, uint16_t count)
{
    // Stops at the end of the checked bytes, so callers must compare the result with s_helpListEnd
    // before reading an entry.
    for (uint16_t i = 0; i < count && entry < s_helpListEnd; i++) entry = String_NextEntry(entry, s_helpListEnd);
    return entry;
}

// A nonzero init starts at the top of the list and sets the buffer and file name; it has to come
// first. With 0 the list is read again at the old position, as after a spoken topic.
void Advisor_LoadTopics(uint8_t init)
{
    if (init) {
        s_helpTopicBuffer = GFX_GetScreenBuffer(1);
        s_helpFirstRow = 0;
        s_helpSelectedRow = 0;
        Advisor_HelpFileName();
    }
    const uint32_t capacity = GFX_GetScreenBytes(1);
    // Cleared first: whatever the read leaves out must not look like entries.
    memset(s_helpTopicBuffer, 0, capacity);
    // An empty list is set up before the file is opened, so the early return leaves state that
    // draws as blank rows.
    s_helpListEnd = s_helpTopicBuffer;
    s_helpFirstEntry = s_helpTopicBuffer;
    s_helpTopicCount = 0;

    uint8_t handle = File_OpenChunkFile(FILE_DIR_DATA, s_helpFileName);
    if (handle == FILE_HANDLE_NONE) {
        LogSource source(s_helpFileName);
        Log_Warning("Help file does not begin with FORM\n");
        return;
    }
    const uint32_t declared = File_FindChunk(handle, "NAME");
    const uint32_t got = File_ReadChunk(handle, "NAME", s_helpTopicBuffer, capacity);
    File_CloseChunkFile(handle);
    if (declared == 0) {
        LogSource source(s_helpFileName);
        Log_Warning("Help file holds no topic list\n");
    }
    if (got < std::min(declared, capacity)) Log_Warning("Advisor: the topic list of %s is cut short\n", s_helpFileName);

    // Only the bytes actually read are walked, and the same count then sets the end of the list.
    s_helpTopicCount = Advisor_FilterTopics(s_helpTopicBuffer, got, g_campaignId);
    s_helpListEnd = s_helpTopicBuffer + got;
    // Dropped entries at the front are zero bytes; skipping them puts row 0 on a kept entry.
    const uint8_t *first = s_helpTopicBuffer;
    while (first < s_helpListEnd && *first == 0) first++;
    // Highest first row that still fills the window: 20 topics give 9, and 11 or fewer give 0. The
    // old position is clamped to it in case the list came back shorter.
    const uint16_t lastFirst = s_helpTopicCount > HELP_VISIBLE_ROWS ? s_helpTopicCount - HELP_VISIBLE_ROWS : 0;
    s_helpFirstRow = std::min(s_helpFirstRow, lastFirst);
    s_helpFirstEntry = Help_StepForward(first, s_helpFirstRow);
    const uint16_t visible = Help_VisibleCount();
    if (s_helpSelectedRow >= visible) s_helpSelectedRow = visible > 0 ? visible - 1 : 0;
}

static Widget *Help_Row(uint16_t visibleRow)
{
    // Row 0 is s_helpRows[1], widget 3, because the first widget is a hidden one; valid rows are 0
    // to 10.
    return &s_helpRows[visibleRow + 1];
}

static void Help_Colour(Widget *w, uint8_t colour)
{
    // One colour for all three states, so the highlight depends on s_helpSelectedRow and not on
    // the widget's state.
    w->fgNormal = w->fgSelected = w->fgPressed = colour;
}

void Advisor_DrawTopicList(uint8_t force)
{
    // A change of selection alone does not redraw the list; Advisor_TopicRowClick repaints the two
    // rows concerned itself.
    if (!force && s_helpFirstRow == s_helpListDrawnFirst) return;
    // Recorded before the scroll bar is configured: its painting calls back here.
    s_helpListDrawnFirst = s_helpFirstRow;
    // The window is composed on screen 1 and copied to screen 0 in one step at the end.
    const ScreenId previous = GFX_SelectScreen(1);
    const uint16_t oldWindow = Window_SelectAndClear(HELP_WINDOW);
    const int winX = g_curWindowX * 8, winY = g_curWindowY;
    Advisor_DrawFrameSprite(1);
    const char *title = String_Get(48);
    Text_Printf("%s", winX + 16, winY + 2, 12, 0, 0x12, title != nullptr ? title : "");
    Text_Printf(nullptr, 0, 0, 0, 0, 0x11);

    const uint8_t *entry = s_helpFirstEntry;
    const uint16_t visible = Help_VisibleCount();
    for (uint16_t i = 0; i < HELP_VISIBLE_ROWS; i++) {
        Widget *w = Help_Row(i);
        if (i < visible && entry < s_helpListEnd) {
            // The title is not copied: the row points into the list buffer, so rows must be
            // refilled whenever the list is read again.
            const char *text = reinterpret_cast<const char *>(entry + 7);
            w->drawParamNormal.text = w->drawParamSelected.text = w->drawParamPressed.text = text;
            // Byte 6 of an entry separates headers from topics. Headers stand 8 pixels further
            // left and never take the selected colour, even when the selection is on them.
            if (entry[6] == '0') {
                w->x = 16;
                Help_Colour(w, COLOUR_HEADER);
                w->stringId = ROW_KIND_HEADER;
            } else {
                w->x = 24;
                Help_Colour(w, i == s_helpSelectedRow ? COLOUR_SELECTED : COLOUR_TOPIC);
                w->stringId = ROW_KIND_TOPIC;
            }
            entry = String_NextEntry(entry, s_helpListEnd);
        } else {
            // Rows past the end of the list lose their text and kind, so that nothing from an
            // earlier drawing remains.
            w->drawParamNormal.text = w->drawParamSelected.text = w->drawParamPressed.text = nullptr;
            w->stringId = 0;
        }
        Widget_SetNormal(w, false);
    }

    // If painting the bar calls Advisor_TopicScrollbarMoved with the position unchanged, the
    // scroll is 0 and the unforced redraw returns at once.
    Widget_ScrollbarConfigure(s_helpScrollbar, static_cast<int16_t>(s_helpTopicCount), HELP_VISIBLE_ROWS,
                              static_cast<int16_t>(s_helpFirstRow));
    Widget_Paint(s_helpArrowDown);
    Widget_Paint(s_helpArrowUp);
    Cursor_HideLocked();
    GFX_CopyRect(winX, winY, winX, winY, g_curWindowWidth * 8, g_curWindowHeight, 1, 0);
    Cursor_ShowLocked();
    Window_Select(oldWindow);
    GFX_SelectScreen(previous);
}

void Advisor_ScrollTopics(int16_t count)
{
    if (count > 0) {
        const int last = std::max(s_helpTopicCount - HELP_VISIBLE_ROWS, 0);
        // The upper bound never lies below the current row, so a positive count cannot move the
        // list back. With 20 topics, first row 7 and count 5, the target is 9 and two entries are
        // stepped over.
        const int target = std::clamp(s_helpFirstRow + count, 0, std::max(last, static_cast<int>(s_helpFirstRow)));
        const uint16_t moved = static_cast<uint16_t>(std::max(target - s_helpFirstRow, 0));
        s_helpFirstEntry = Help_StepForward(s_helpFirstEntry, moved);
        s_helpFirstRow = static_cast<uint16_t>(s_helpFirstRow + moved);
    } else if (count < 0) {
        const uint16_t moved = static_cast<uint16_t>(std::min<int>(-count, s_helpFirstRow));
        // Walking back relies on the length Advisor_FilterTopics stored in each entry's last byte.
        // The move is limited to s_helpFirstRow, so it stops at the first kept entry.
        for (uint16_t i = 0; i < moved; i++) s_helpFirstEntry = String_PrevEntry(s_helpFirstEntry, s_helpTopicBuffer);
        s_helpFirstRow = static_cast<uint16_t>(s_helpFirstRow - moved);
    }
}

void Advisor_TopicScrollbarMoved(Widget *w)
{
    // The bar reports an absolute position, while Advisor_ScrollTopics expects a distance from the
    // current first row.
    Advisor_ScrollTopics(static_cast<int16_t>(Widget_ScrollbarGetPosition(w) - s_helpFirstRow));
    Advisor_DrawTopicList(0);
}

static void Help_FreeControls()
{
    Widget_FreeScrollbar(s_helpScrollbar);
    for (Widget *arrow : {s_helpArrowDown, s_helpArrowUp}) {
        if (arrow == nullptr) continue;
        // The widget is forgotten before its memory is released. The rows below are static and are
        // only forgotten; the exit button is left alone because it outlives a rebuild.
        Widget_Forget(arrow);
        free(arrow);
    }
    s_helpScrollbar = s_helpArrowDown = s_helpArrowUp = nullptr;
    for (const Widget &row : s_helpRows) Widget_Forget(&row);
}

// May be called repeatedly, since it drops the previous controls first. The exit button must
// already exist, because it is joined to the list and painted here.
void Advisor_BuildHelpControls()
{
    Help_FreeControls();
    memset(s_helpRows, 0, sizeof(s_helpRows));
    for (uint16_t i = 0; i < HELP_ROW_COUNT; i++) {
        Widget &w = s_helpRows[i];
        w.index = static_cast<uint16_t>(i + 2);
        w.windowIndex = HELP_WINDOW;
        w.x = 24;
        // Visible rows run from y 16 (widget 3) to y 96 (widget 13), 8 pixels apart.
        w.y = static_cast<int16_t>(8 * (w.index - 1));
        w.width = 136;
        w.height = 8;
        w.drawModeNormal = w.drawModeSelected = w.drawModePressed = 2;
        w.flags = 0x1900;
        w.clickProc = Advisor_TopicRowClick;
        w.next = i + 1 < HELP_ROW_COUNT ? &s_helpRows[i + 1] : nullptr;
    }
    s_helpRows[0].flags |= WIDGET_HIDDEN;
    s_helpRows[HELP_ROW_COUNT - 1].flags |= WIDGET_HIDDEN;

    s_helpScrollbar = Widget_CreateScrollbar(15, HELP_WINDOW, 168, 24, 8, 72, Advisor_TopicScrollbarMoved);
    s_helpArrowDown = Widget_CreateScrollArrow(16, HELP_WINDOW, 168, 96, Sprites_Get(385), Sprites_Get(386),
                                               s_helpScrollbar, true);
    s_helpArrowUp = Widget_CreateScrollArrow(17, HELP_WINDOW, 168, 16, Sprites_Get(383), Sprites_Get(384),
                                             s_helpScrollbar, false);
    // The other controls are chained behind the rows, so passing s_helpRows[0] to
    // Widget_ProcessInput covers the whole screen.
    Widget *list = &s_helpRows[0];
    for (Widget *w : {s_helpScrollbar, s_helpArrowDown, s_helpArrowUp, s_helpExit}) {
        if (w != nullptr) list = Widget_ListAppend(list, w);
    }
    Widget_Paint(s_helpExit);
}

// The topic of the selected row spoken by the advisor.
static void Help_SpeakSelected()
{
    const uint8_t *entry = Help_StepForward(s_helpFirstEntry, s_helpSelectedRow);
    if (entry >= s_helpListEnd) return;
    // Offset and kind are copied out now, because entry points into screen 1, which
    // Advisor_ReadTopicText overwrites.
    const uint32_t offset = Read_BE32(entry + 1);
    const char kind = static_cast<char>(entry[5]);
    char *text = reinterpret_cast<char *>(g_readBuffer);
    if (text == nullptr) return;
    // The list in screen 1 is gone from here on, and read again below.
    uint16_t length = Advisor_ReadTopicText(offset, text, g_readBufferSize);
    AdvisorTopic topic{};
    if (length == 0 || !Advisor_SplitTopic(text, &topic)) {
        if (length != 0) Log_Warning("Advisor: a topic of %s names no animation\n", s_helpFileName);
    } else {
        const char *animation = topic.animation;
        char *heading = topic.heading;
        char *body = topic.body;
        bool speak = true;
        if (kind == '0') {
            // For kind '0' the file's text is only a selector: its first character picks the
            // campaign string. It must be read before the string is written over the same buffer.
            const uint16_t id = Advisor_CampaignTextId(Help_House(), g_campaignId, text[0]);
            if (id == 0) {
                Log_Warning("Advisor: a topic of %s names no campaign text\n", s_helpFileName);
                speak = false;
            } else {
                const char *campaignText = String_Get(id);
                snprintf(text, g_readBufferSize, "%s", campaignText != nullptr ? campaignText : "");
            }
            // The split pointers lead into the buffer just overwritten, so animation, heading and
            // body are all replaced.
            animation = g_scenario.pictureBriefing;
            heading = nullptr;
            body = text;
        }
        // The name comes from the help file: a missing animation is left out
        // rather than ending the program as a missing data file would.
        if (animation[0] == '\0') {
            animation = nullptr;
        } else if (!File_Exists(FILE_DIR_DATA, animation)) {
            Log_Warning("Advisor: no animation '%s'\n", animation);
            animation = nullptr;
        }
        if (speak) Advisor_SpeakText(animation, heading, body, topic.loop, s_helpExit);
    }
    // Reached after failures too, since even an unsuccessful read may have overwritten the list.
    Widget_SetNormal(s_helpExit, false);
    Advisor_LoadTopics(0);
    // Rebuilding clears the rows, texts included, so the drawing has to follow it.
    Advisor_BuildHelpControls();
    Advisor_DrawTopicList(1);
    Advisor_DrawTopicList(1);
    Input_HandleInput(0x841);
    Input_HandleInput(0x842);
}

bool Advisor_TopicRowClick(Widget *w)
{
    if (w == nullptr || w->index < 3) return false;
    const uint16_t row = static_cast<uint16_t>(w->index - 3);
    // Turns away blank rows and the hidden widget 14, which would be row 11; widget 2 was refused
    // above.
    if (row >= Help_VisibleCount()) return false;
    // The rows also fire while the pointer rests on them: that selects, and
    // lets the rest of the list see the event.
    const bool pressed = s_helpKeyBusy != 0 || (w->lastEvent & 0x11) != 0;
    // The first event on a row only moves the selection to it. Speaking takes another event on the
    // row that is already selected.
    if (row != s_helpSelectedRow) {
        Widget *old = Help_Row(s_helpSelectedRow);
        Widget_SetNormal(old, false);
        Widget_SetNormal(w, false);
        if (old->stringId == ROW_KIND_TOPIC) {
            Help_Colour(old, COLOUR_TOPIC);
            Widget_Paint(old);
        }
        if (w->stringId == ROW_KIND_TOPIC) {
            Help_Colour(w, COLOUR_SELECTED);
            Widget_Paint(w);
        }
        s_helpSelectedRow = row;
        return pressed;
    }
    // Headers can be selected but not spoken, and merely resting the pointer on the selected row
    // does not start it.
    if (!((w->state & WIDGET_STATE_SELECTED) || s_helpKeyBusy) || w->stringId != ROW_KIND_TOPIC) return pressed;
    Help_SpeakSelected();
    return false;
}

static void Help_ScrollLine(int16_t delta)
{
    if (s_helpScrollbar != nullptr) Widget_ScrollbarScrollBy(static_cast<ScrollBar *>(s_helpScrollbar->data), delta);
}

static void Help_HandleKey(uint8_t key)
{
    switch (key) {
    case 43: case 61:
        // The row is already selected and s_helpKeyBusy is set, so this call goes straight to
        // speaking.
        Advisor_TopicRowClick(Help_Row(s_helpSelectedRow));
        break;
    case 83: case 96:
        // The selection moves inside the window first; only at the top row does the list itself
        // scroll.
        if (s_helpSelectedRow == 0) Help_ScrollLine(-1);
        else Advisor_TopicRowClick(Help_Row(static_cast<uint16_t>(s_helpSelectedRow - 1)));
        break;
    case 84: case 98:
        // On a list shorter than the window the selection stops at the last topic, because the
        // next row must hold one.
        if (s_helpSelectedRow == HELP_VISIBLE_ROWS - 1) Help_ScrollLine(1);
        else if (s_helpSelectedRow + 1 < Help_VisibleCount()) Advisor_TopicRowClick(Help_Row(static_cast<uint16_t>(s_helpSelectedRow + 1)));
        break;
    case 85: case 101:
        // A page is eleven single-line steps.
        for (int i = 0; i < HELP_VISIBLE_ROWS; i++) Help_ScrollLine(-1);
        break;
    case 86: case 103:
        for (int i = 0; i < HELP_VISIBLE_ROWS; i++) Help_ScrollLine(1);
        break;
    default: break;
    }
}

bool Advisor_HelpButtonClick(Widget *)
{
    const uint8_t house = Help_House();
    g_cursorSpriteId = 0;
    Sprites_SetPointerShape(0, 0, Sprites_Get(0));
    Sound_PlayFeedback(-2);
    Music_PlayById(g_houseTypeInfo[house].briefingMusic);
    Sprites_InvalidateIcons();
    Timer_SetTimer(2, 0);
    const ScreenId previous = GFX_SelectScreen(1);
    // Remembered once, so that the flag is cleared on leaving exactly when it was set on entering.
    const bool keepRepeats = !g_enhancedRules;
    if (keepRepeats) Input_SetFlags(INPUT_FLAG_KEEP_REPEATS);

    Input_Flush();
    Advisor_DrawBackdrop(nullptr, house);
    // The exit button's shortcut follows the first letter of its label, so it changes with the
    // language; without a label there is none.
    const char *exitLabel = String_Get(193);
    s_helpExit = Widget_Create(1, exitLabel != nullptr ? Widget_KeyForChar(static_cast<uint8_t>(exitLabel[0])) : 0,
                               200, 168, 377, 5);
    s_helpExit->shortcutKey2 = 110;
    Advisor_BuildHelpControls();
    Cursor_HideLocked();
    // The finished picture must reach screen 0 before the topics are loaded, because loading
    // clears screen 1's buffer.
    GFX_CopyRect(0, 0, 0, 0, SCREEN_WIDTH, SCREEN_HEIGHT, 1, 0);
    Cursor_ShowLocked();
    Advisor_LoadTopics(1);
    Advisor_DrawTopicList(1);

    for (;;) {
        GFX_SelectScreen(0);
        Advisor_AnimateFace(ADVISOR_FACE_SILENT);
        const uint16_t code = Widget_ProcessInput(&s_helpRows[0]);
        Draw_CyclePaletteColours();
        // Widget 1 is the exit button; its code is the only way out of the loop.
        if (code == 0x8001) break;
        // Key releases are skipped, so a key does not act a second time when it is let go.
        if (code != 0 && !(code & INPUT_RELEASE)) {
            s_helpKeyBusy = 1;
            Help_HandleKey(static_cast<uint8_t>(code & 0xFF));
            s_helpKeyBusy = 0;
        }
        Timer_WaitForTick();
    }

    Widget_Forget(s_helpExit);
    free(s_helpExit);
    // Cleared so that later code cannot reach the freed button through the static.
    s_helpExit = nullptr;
    Load_ResetPaletteForHouse5();
    Help_FreeControls();
    if (keepRepeats) Input_ClearFlags(INPUT_FLAG_KEEP_REPEATS);
    GFX_SelectScreen(previous);
    Timer_SetTimer(2, 1);
    Driver_PlayEffect(1, 255);
    Sprites_LoadIconFile();
    g_statusRedraw = 1;
    GUI_PaintInterface(0);
    Music_PlayById(static_cast<uint16_t>(8 + Random_LcgRange(0, 5)));
    return true;
}
