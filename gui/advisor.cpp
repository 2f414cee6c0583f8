/*
 * Shows a house's advisor, animates the face and runs the screens on which the advisor speaks.
 * Advisor_DrawBackdrop loads the picture and face sprites into static state that
 * Advisor_AnimateFace reads later, so it has to come first. Advisor_SpeakText cuts its texts up in
 * place, then loops over input, text, animation and face until the speech ends.
 * Advisor_PresentText joins the two and waits for a button, and Advisor_ShowWithButtons repeats
 * that on request for the three campaign screens. Screen 0 is the display; screens 1 and 2 serve
 * both as work pictures and as animation memory.
 */
#include "gui/advisor.h"

#include "audio/driver.h"
#include "audio/sound.h"
#include "frame/file.h"
#include "frame/game.h"
#include "frame/input.h"
#include "frame/log.h"
#include "frame/mouse.h"
#include "frame/strings.h"
#include "frame/timer.h"
#include "gui/cursor.h"
#include "gui/font.h"
#include "gui/gfx.h"
#include "gui/palette.h"
#include "gui/spritedraw.h"
#include "gui/sprites.h"
#include "gui/text.h"
#include "gui/tiles.h"
#include "gui/widget.h"
#include "gui/window.h"
#include "gui/wsa.h"
#include "world/house.h"
#include "world/random.h"
#include "world/scenario.h"
#include "world/tables.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr uint16_t ADVISOR_WINDOW = 8;
constexpr uint16_t SPRITE_EYES = 387;
// Five eye frames, five mouth frames, one frame sprite and four frames of the other part make 15,
// in that order. House 2 therefore starts at 387 + 30 = 417.
constexpr uint16_t SPRITES_PER_HOUSE = 15;
constexpr uint16_t TEXT_ADVISOR_FIRST = 405;
constexpr uint16_t TEXTS_PER_HOUSE = 40;

// Eyes x, y, mouth x, y, other part x, y, frame x, y. A part at (0, 0) is
// one the house's picture does not have.
const uint8_t s_advisorFaceLayout[6][8] = {
    {32, 88, 32, 104, 0, 0, 128, 104},
    {40, 80, 40, 96, 72, 152, 128, 128},
    {16, 80, 16, 96, 88, 144, 128, 128},
    {0, 0, 0, 0, 0, 0, 0, 0},
    {0, 0, 0, 0, 0, 0, 0, 0},
    {64, 80, 56, 96, 0, 0, 0, 0},
};

struct FacePart {
    int x, y;
    bool present;
    MouseRect rect;   // frame 0's area, edges included
};

}  // namespace

// The face of the house last drawn by Advisor_DrawBackdrop.
static uint8_t s_faceHouse;
// Indexed by s_eyeState: 0 is the resting look, 1, 2 and 3 follow a pointer to the left, to the
// right and below, and 4 is the blink. State 3 is also the step on the way into and out of 4.
static const Sprite *s_eyeFrames[5];
static const Sprite *s_mouthFrames[5];
static const Sprite *s_otherFrames[5];   // four frames and the null that turns the cycle round
static const Sprite *s_frameSprite;
static FacePart s_eyes, s_mouth, s_other, s_frame;

// The face's state lives for the whole run: the next screen carries on from it.
static uint16_t s_eyeState;
// The state to enter once s_eyeTime is reached. 0 means none is waiting, so state 0 can't be
// queued here.
static uint16_t s_eyePending;
static uint32_t s_eyeTime;
static uint16_t s_mouthFrame;
static uint32_t s_mouthTime;
// The absolute value is the frame, the sign the direction. With four frames it runs 0, 1, 2, 3,
// -2, -1, 0: at 3 the next slot is null, so it becomes 1 - 3 = -2 and counts up from there.
static int16_t s_otherFrame;
static uint32_t s_otherTime;

static uint8_t Advisor_House()
{
    return g_playerHouseId < HOUSE_MAX ? static_cast<uint8_t>(g_playerHouseId) : 0;
}

static FacePart Advisor_Part(int x, int y, const Sprite *frame0)
{
    FacePart part{x, y, x != 0 || y != 0, {0, 0, 0, 0}};
    uint16_t w = frame0 != nullptr ? Sprites_QueryWidth(frame0) : 0;
    uint16_t h = frame0 != nullptr ? Sprites_QueryHeight(frame0) : 0;
    part.rect = {static_cast<uint16_t>(x), static_cast<uint16_t>(y), static_cast<uint16_t>(x + w),
                 static_cast<uint16_t>(y + h)};
    return part;
}

// Copies a rectangle of a work screen to the display, the cursor kept off it.
static void Advisor_CopyToDisplay(int x, int y, int width, int height, ScreenId from)
{
    Cursor_ShieldRect(x, y, x + width - 1, y + height - 1);
    GFX_CopyRect(x, y, x, y, width, height, from, 0);
    Cursor_UnshieldRect();
}

static void Advisor_DrawPart(const FacePart &part, const Sprite *sprite, ScreenId screen)
{
    if (!part.present || sprite == nullptr) return;
    if (screen == 0) {
        Cursor_ShieldRect(part.x, part.y, part.x + Sprites_QueryWidth(sprite) - 1,
                          part.y + Sprites_QueryHeight(sprite) - 1);
    }
    Draw_Sprite(screen, sprite, part.x, part.y, 0, 0);
    if (screen == 0) Cursor_UnshieldRect();
}

void Advisor_DrawFrameSprite(ScreenId screen)
{
    Advisor_DrawPart(s_frame, s_frameSprite, screen);
}

// Builds the picture on screen 1 and leaves the display alone; the caller copies it over. A house
// out of range becomes 0, which keeps the layout row and sprite numbers valid. The palette loaded
// for house 5 is put back by Load_ResetPaletteForHouse5.
void Advisor_DrawBackdrop(const char *animation, uint8_t house)
{
    if (house >= HOUSE_MAX) house = 0;
    char name[16];
    snprintf(name, sizeof(name), "ORAVIN%c.CPS", House_FileLetter(house));
    Sprites_LoadPicture(name, 1, g_workPalette);
    const ScreenId previous = GFX_SelectScreen(1);
    if (house == 5 && g_palette1 != nullptr) File_ReadPalette("SORN.PAL", g_palette1);

    s_faceHouse = house;
    const uint16_t base = static_cast<uint16_t>(SPRITES_PER_HOUSE * house);
    for (uint16_t i = 0; i < 5; i++) {
        s_eyeFrames[i] = Sprites_Get(static_cast<uint16_t>(SPRITE_EYES + base + i));
        s_mouthFrames[i] = Sprites_Get(static_cast<uint16_t>(SPRITE_EYES + 5 + base + i));
    }
    s_frameSprite = Sprites_Get(static_cast<uint16_t>(SPRITE_EYES + 10 + base));
    for (uint16_t i = 0; i < 4; i++) s_otherFrames[i] = Sprites_Get(static_cast<uint16_t>(SPRITE_EYES + 11 + base + i));
    s_otherFrames[4] = nullptr;
    const uint8_t *row = s_advisorFaceLayout[house];
    s_eyes = Advisor_Part(row[0], row[1], s_eyeFrames[0]);
    s_mouth = Advisor_Part(row[2], row[3], s_mouthFrames[0]);
    s_other = Advisor_Part(row[4], row[5], s_otherFrames[0]);
    s_frame = Advisor_Part(row[6], row[7], s_frameSprite);

    Window_SelectAndClear(ADVISOR_WINDOW);
    if (animation != nullptr) {
        // The animation borrows the memory of screen 2, so that screen's contents are lost. The
        // frame sprite is drawn after this because it has to lie over the animation.
        WSAObject *wsa = WSA_Open(animation, GFX_GetScreenBuffer(2), GFX_GetScreenBytes(2), GFX_GetScreenBytes(2), false);
        WSA_ShowFrame(wsa, 0, g_curWindowX * 8, g_curWindowY, 1);
        WSA_Close(wsa);
    }
    Advisor_DrawFrameSprite(1);
    GFX_SelectScreen(previous);
}

static bool Advisor_ButtonHeld()
{
    return Input_Test(KEY_MOUSE_LEFT) || Input_Test(KEY_MOUSE_RIGHT);
}

static bool Advisor_Inside(int left, int top, int right, int bottom)
{
    return g_mouseX >= left && g_mouseX <= right && g_mouseY >= top && g_mouseY <= bottom;
}

static void Advisor_AnimateOther()
{
    const uint32_t now = g_timerGUI;
    if (!s_other.present || s_otherTime >= now) return;
    // A time of 0 means the part has not been drawn yet, so its first frame is shown without a
    // step.
    if (s_otherTime != 0) {
        const int next = std::abs(s_otherFrame) + 1;
        if (next > 4 || s_otherFrames[next] == nullptr) s_otherFrame = static_cast<int16_t>(1 - s_otherFrame);
        else s_otherFrame = static_cast<int16_t>(s_otherFrame + 1);
    }
    Advisor_DrawPart(s_other, s_otherFrames[std::abs(s_otherFrame) % 5], 0);
    // Delays are in timer ticks. House 2 rests on frame 0 for 600 to 1140 ticks and then takes a
    // step every 6. The choice goes by the player's house, the sprites by the house last drawn.
    switch (g_playerHouseId) {
    case 0: s_otherTime = now + 18000; break;
    case 1: s_otherTime = now + 60u * Random_LcgRange(1, 3); break;
    case 2: s_otherTime = s_otherFrame == 0 ? now + 60u * Random_LcgRange(10, 19) : now + 6; break;
    default: break;
    }
}

static void Advisor_AnimateMouth(uint8_t mode)
{
    if (!s_mouth.present) return;
    const uint32_t now = g_timerGUI;
    if (mode == ADVISOR_FACE_SPEAKING) {
        // 0xFFFFFFFF marks a mouth held by the mouse. It has to pass this test, or speech would
        // wait for a time that never comes.
        if (s_mouthTime >= now && s_mouthTime != 0xFFFFFFFF) return;
        s_mouthFrame = Random_LcgRange(0, 4);
        Advisor_DrawPart(s_mouth, s_mouthFrames[s_mouthFrame], 0);
        uint16_t delay = s_mouthFrame == 0 ? Random_LcgRange(7, 30)
                       : s_mouthFrame == 4 ? Random_LcgRange(5, 6)
                                           : Random_LcgRange(6, 10);
        s_mouthTime = now + delay;
        return;
    }
    // Held open while a button is down over the mouth, closed once it is not.
    const MouseRect &r = s_mouth.rect;
    if (Advisor_ButtonHeld() && Advisor_Inside(r.left, r.top, r.right, r.bottom)) {
        // The marker makes one press pick one open frame; without it the mouth would change on
        // each call. The range starts at 1 because 0 is the closed frame.
        if (s_mouthTime == 0xFFFFFFFF) return;
        s_mouthTime = 0xFFFFFFFF;
        s_mouthFrame = Random_LcgRange(1, 4);
        Advisor_DrawPart(s_mouth, s_mouthFrames[s_mouthFrame], 0);
    } else if (s_mouthFrame != 0 || s_mouthTime == 0xFFFFFFFF) {
        s_mouthFrame = 0;
        s_mouthTime = 0;
        Advisor_DrawPart(s_mouth, s_mouthFrames[0], 0);
    }
}

namespace {

// The next eye state: `state` and `pending` are changed, the delay returned.
struct EyeChoice {
    uint16_t state;
    uint16_t pending;
    uint16_t delay;
};

// A look from one side to the other passes through the middle: state 1 with d = 2 gives state 0
// for 1 to 5 ticks with 2 pending. From 4 the eyes go through 3, where delay 0 lasts until the
// next call.
EyeChoice Eyes_Look(uint16_t state, uint16_t d)
{
    if ((state == 1 || state == 2) && state != d) return {0, d, Random_LcgRange(1, 5)};
    if (state == 4) return {3, d, 0};
    return {d, 0, Random_LcgRange(15, 180)};
}

// Starts with 3 and leaves 4 pending; Advisor_AnimateEyes then gives 4 its own delay of 12 to 30
// ticks.
EyeChoice Eyes_Blink(uint16_t state)
{
    if (state == 4) return {4, 0, Random_LcgRange(6, 60)};
    return {3, 4, 0};
}

// Unlike Eyes_Look, this goes from 1 or 2 to d directly. From 4 with d = 0 the pending value is 0,
// which counts as none, so the next call chooses afresh from 3.
EyeChoice Eyes_Hold(uint16_t state, uint16_t d)
{
    if (state == d) return {d, 0, Random_LcgRange(15, 180)};
    if (state == 4) return {3, d, 0};
    return {d, 0, Random_LcgRange(15, 180)};
}

EyeChoice Eyes_Idle(uint16_t state, uint16_t r)
{
    switch (r) {
    case 1: case 6: case 7: return Eyes_Look(state, 1);
    case 2: return Eyes_Look(state, 2);
    case 4: case 5: return Eyes_Blink(state);
    default: return Eyes_Hold(state, r);   // 0 and 3
    }
}

// While speaking, the eyes first return to 0 and mostly stay there: of 18 draws, 10 to 17 change
// nothing, 5 to 9 blink and 0 to 4 go to Eyes_Idle. A pause has 16 draws, of which 11 to 15 look
// towards 2.
EyeChoice Eyes_Choose(uint16_t state, uint8_t mode)
{
    if (mode == ADVISOR_FACE_SPEAKING) {
        if (state == 4) return {3, 0, 0};
        if (state != 0) return {0, 0, Random_LcgRange(15, 180)};
        uint16_t r = Random_LcgRange(0, 17);
        if (r <= 4) return Eyes_Idle(state, r);
        if (r <= 9) return Eyes_Blink(state);
        return {0, 0, Random_LcgRange(15, 180)};
    }
    if (mode == ADVISOR_FACE_PAUSING) {
        uint16_t r = Random_LcgRange(0, 15);
        if (r <= 4) return Eyes_Idle(state, r);
        if (r <= 10) return Eyes_Blink(state);
        return Eyes_Look(state, 2);
    }
    return Eyes_Idle(state, Random_LcgRange(0, 7));
}

}  // namespace

static void Advisor_DrawEyes()
{
    Advisor_DrawPart(s_eyes, s_eyeFrames[s_eyeState % 5], 0);
}

static void Advisor_AnimateEyes(uint8_t mode)
{
    if (!s_eyes.present) return;
    const uint32_t now = g_timerGUI;
    const MouseRect &r = s_eyes.rect;
    // Pressing on the eyes goes before following the pointer, and that before the timed moves. The
    // first call shows 3 and the next 4, which then stays; time 0 lets the timed moves resume at
    // once after release.
    if (Advisor_ButtonHeld() && Advisor_Inside(r.left, r.top, r.right, r.bottom)) {
        if (s_eyeState == 4) return;
        s_eyeTime = 0;
        s_eyePending = 0;
        s_eyeState = s_eyeState == 3 ? 4 : 3;
        Advisor_DrawEyes();
        return;
    }
    if (Advisor_Inside(r.left - 16, r.top - 8, r.right + 16, r.bottom + 24)) {
        uint16_t direction = 0;
        // Below is tested first, so a pointer under a corner counts as below and not as a side.
        // Over or straight above the eyes no test matches and the look is 0.
        if (Advisor_Inside(r.left - 8, r.bottom, r.right + 8, 199)) direction = 3;
        else if (Advisor_Inside(r.right, r.top - 8, r.right + 16, r.bottom + 8)) direction = 2;
        else if (Advisor_Inside(r.left - 16, r.top - 8, r.left, r.bottom + 8)) direction = 1;
        if (s_eyeState != direction) {
            s_eyeState = direction;
            s_eyePending = 0;
            s_eyeTime = now;
            Advisor_DrawEyes();
        }
        return;
    }
    if (s_eyeTime > now) return;
    if (s_eyePending != 0) {
        s_eyeState = s_eyePending;
        s_eyePending = 0;
        s_eyeTime = now + (s_eyeState == 4 ? Random_LcgRange(12, 30) : Random_LcgRange(20, 180));
        Advisor_DrawEyes();
        return;
    }
    EyeChoice c = Eyes_Choose(s_eyeState, mode);
    s_eyeState = c.state;
    s_eyePending = c.pending;
    s_eyeTime = now + c.delay;
    Advisor_DrawEyes();
}

void Advisor_AnimateFace(uint8_t mode)
{
    Advisor_AnimateOther();
    Advisor_AnimateMouth(mode);
    Advisor_AnimateEyes(mode);
}

static bool Advisor_EndsPage(char c)
{
    return c == '\r' || c == '.' || c == '!' || c == '?';
}

static bool Advisor_Skipped(char c)
{
    return c == ' ' || Advisor_EndsPage(c);
}

// Rewrites the text as pages of up to three lines, each page ended by a NUL and its lines parted
// by CR, and returns the number of pages. Speech_ShowPage steps from one page to the next by
// length plus one, so the pages must stay adjacent. A null or empty text gives 0.
uint16_t Advisor_PaginateText(char *text, uint16_t width)
{
    if (text == nullptr) return 0;
    uint16_t pages = 0;
    char *p = text;
    char *pageStart = text;
    char *lineStart = text;
    char *lastSpace = nullptr;   // in the current line
    uint16_t lineWidth = 0;
    uint16_t line = 1;
    bool overflow = false;       // a word wider than the line runs on to its end

    auto endPage = [&](char *at) {
        // at must point to a skipped character, so that q moves on at least once and q[-1] lies
        // within the run. In "Hi. Yes" the NUL replaces the space and the full stop stays; without
        // a space, the mark itself is overwritten.
        char *q = at;
        while (*q != '\0' && Advisor_Skipped(*q)) q++;
        if (*q != '\0') {
            q[-1] = '\0';
        } else {
            // At the text's end its own NUL ends the page; trailing blanks go.
            for (char *t = q; t > at && (t[-1] == ' ' || t[-1] == '\r'); t--) t[-1] = '\0';
        }
        pages++;
        p = pageStart = lineStart = q;
        lastSpace = nullptr;
        lineWidth = 0;
        line = 1;
        overflow = false;
    };
    // Scanning goes back to just after the space, so the word that did not fit is measured again
    // on its new line.
    auto endLine = [&](char *space) {
        if (line == 3) {
            endPage(space);
            return;
        }
        *space = '\r';
        line++;
        p = lineStart = space + 1;
        lastSpace = nullptr;
        lineWidth = 0;
        overflow = false;
    };

    while (*p != '\0') {
        const char c = *p;
        if (Advisor_EndsPage(c)) {
            endPage(p);
            continue;
        }
        if (c == ' ') {
            // A word too wide for the line had no earlier space to break at, so the line ends at
            // the first space after it.
            if (overflow) {
                endLine(p);
                continue;
            }
            lastSpace = p;
        }
        lineWidth = static_cast<uint16_t>(lineWidth + Font_MeasureChar(static_cast<uint8_t>(c)));
        if (lineWidth >= width) {
            if (lastSpace != nullptr && lastSpace > lineStart) {
                endLine(lastSpace);
                continue;
            }
            overflow = true;
        }
        p++;
    }
    // Counts a last page that has no closing mark; after endPage has reached the end, p equals
    // pageStart and nothing is added twice.
    if (p > pageStart) pages++;
    return pages;
}

static bool Advisor_IsPress(uint16_t code)
{
    if (code == 0 || (code & 0x8000) || (code & INPUT_RELEASE)) return false;
    return (code & 0xFF) != KEY_MOUSE_MOVE;
}

namespace {

// The states of the speaking loop.
enum : uint8_t { SPEAK_INTRO, SPEAK_HEADING, SPEAK_PREPARE, SPEAK_PAGES, SPEAK_WAITING, SPEAK_END };

// State of one Advisor_SpeakText call. result is 0 until a code has answered the speech. page
// moves through the body as pages are shown, and the end times are values of g_timerGUI.
struct Speech {
    WSAObject *wsa;
    uint16_t nextFrame;
    uint8_t loop;
    uint8_t state;
    uint8_t faceMode;
    uint16_t result;
    char *heading;
    uint16_t headingLines;
    uint16_t linesShown;
    uint32_t nextLineTime;
    char *page;
    uint16_t pages;
    uint16_t pagesShown;
    uint32_t speakEnd;
    uint32_t pauseEnd;
    int winX, winY, winW, winH;
};

}  // namespace

static void Speech_ShowWindow(const Speech &s)
{
    const char *line = s.heading;
    for (uint16_t i = 0; i < s.linesShown && line != nullptr; i++) {
        if (*line != '\0') {
            Text_Printf("%s", s.winX + 5, s.winY + 3 + 8 * i, g_windows[ADVISOR_WINDOW].fgColour, 0, 0x11, line);
        }
        // Heading lines are stored one after another, each with its NUL, so linesShown must not
        // exceed headingLines. An empty line draws nothing but keeps its 8-pixel row.
        line += strlen(line) + 1;
    }
    Advisor_DrawFrameSprite(2);
    Advisor_CopyToDisplay(s.winX, s.winY, s.winW, s.winH, 2);
}

static void Speech_HeadingDone(Speech &s)
{
    s.linesShown = s.headingLines;
    s.state = s.pages != 0 ? SPEAK_PREPARE : SPEAK_WAITING;
}

static void Speech_ShowPage(Speech &s)
{
    // Rows 160 to 199 of screen 2 keep the display's top 40 rows, saved in SPEAK_PREPARE. Copying
    // them up first wipes the previous page.
    GFX_CopyRect(0, 160, 0, 0, SCREEN_WIDTH, 40, 2, 2);
    Text_Printf("%s", 4, 1, g_windows[ADVISOR_WINDOW].fgColour, 0, 0x12, s.page);
    const uint32_t length = static_cast<uint32_t>(strlen(s.page));
    s.page += length + 1;
    s.pagesShown++;
    // Four ticks for each character: a page of 50 speaks for 200 ticks and pauses for 300 more.
    s.speakEnd = g_timerGUI + 4 * length;
    s.pauseEnd = s.speakEnd + 6 * length;   // 1.5 times the speaking time
    s.faceMode = ADVISOR_FACE_SPEAKING;
    Advisor_CopyToDisplay(0, 0, SCREEN_WIDTH, 40, 2);
}

static void Speech_EndPages(Speech &s)
{
    Cursor_ShieldRect(0, 0, SCREEN_WIDTH - 1, 39);
    GFX_CopyRect(0, 160, 0, 0, SCREEN_WIDTH, 40, 2, 0);
    Cursor_UnshieldRect();
    s.faceMode = ADVISOR_FACE_SILENT;
    s.state = SPEAK_WAITING;
}

// Shows the next page on a press or when the pause is over. pauseEnd starts at 0 with the face
// pausing, so the first page is due at once. A result already set goes straight to
// Speech_EndPages, which restores the display.
static void Speech_Pages(Speech &s, bool skip)
{
    const uint32_t now = g_timerGUI;
    if (s.result == 0) {
        if (s.faceMode == ADVISOR_FACE_SPEAKING && now >= s.speakEnd) s.faceMode = ADVISOR_FACE_PAUSING;
        const bool due = s.faceMode != ADVISOR_FACE_SPEAKING && now >= s.pauseEnd;
        if (!skip && !due) return;
        if (s.pagesShown < s.pages) {
            Speech_ShowPage(s);
            return;
        }
    }
    Speech_EndPages(s);
}

// Returns true when a new frame was drawn.
static bool Speech_Animate(Speech &s)
{
    if (s.wsa == nullptr || g_timerTimeout != 0) return false;
    g_timerTimeout = 7;
    if (WSA_ShowFrame(s.wsa, s.nextFrame, s.winX, s.winY, 2) != 0) {
        s.nextFrame++;
        if (s.state == SPEAK_INTRO && s.nextFrame >= 5) s.state = SPEAK_HEADING;
        return true;
    }
    if (s.state == SPEAK_INTRO) s.state = SPEAK_HEADING;
    // Past the last frame a loop starts over with frame 0. An animation that failed on frame 0
    // itself has nextFrame 0 and is closed instead, or it would be retried forever.
    if (s.loop && s.nextFrame != 0) {
        WSA_ShowFrame(s.wsa, 0, s.winX, s.winY, 2);
        s.nextFrame = 1;
        return true;
    }
    WSA_Close(s.wsa);
    s.wsa = nullptr;
    return false;
}

// Changes heading and body in place, so both must be writable. Without widgets a press on the last
// page, or after it, ends the speech and is returned, and 0 means it ran out by itself. With
// widgets it waits for a button code, which has bit 0x8000 set.
uint16_t Advisor_SpeakText(const char *animation, char *heading, char *body, uint8_t loop, Widget *widgets)
{
    const uint16_t oldWindow = Window_Select(ADVISOR_WINDOW);
    const ScreenId oldScreen = GFX_SelectScreen(2);
    Speech s{};
    s.winX = g_curWindowX * 8;
    s.winY = g_curWindowY;
    s.winW = g_curWindowWidth * 8;
    s.winH = g_curWindowHeight;
    s.loop = loop;
    // Screen 2 starts as a copy of what the window shows, so that an
    // animation smaller than the window leaves the picture around it.
    GFX_CopyRect(s.winX, s.winY, s.winX, s.winY, s.winW, s.winH, 0, 2);
    if (animation != nullptr) {
        // The animation uses the memory of screen 1, so a backdrop there must have reached the
        // display before this.
        s.wsa = WSA_Open(animation, GFX_GetScreenBuffer(1), GFX_GetScreenBytes(1), GFX_GetScreenBytes(1), true);
    }
    if (s.wsa != nullptr) {
        s.state = SPEAK_INTRO;
    } else {
        Window_Clear();
        s.state = SPEAK_HEADING;
    }
    s.heading = heading;
    // Selects the style Speech_ShowWindow draws with, so that the heading is measured in the font
    // it appears in. The call with 0x12 does the same for the pages.
    Text_Printf(nullptr, 0, 0, 0, 0, 0x11);
    s.headingLines = heading != nullptr ? Text_BreakLines(heading, static_cast<uint16_t>(s.winW + 10), 0) : 0;
    Text_Printf(nullptr, 0, 0, 0, 0, 0x12);
    s.pages = body != nullptr ? Advisor_PaginateText(body, 304) : 0;
    s.page = body;
    g_timerTimeout = 0;
    s.nextLineTime = g_timerGUI + 30;
    Input_Flush();
    s.faceMode = ADVISOR_FACE_PAUSING;

    while (s.state != SPEAK_END) {
        GFX_SelectScreen(0);
        const uint16_t code = Widget_ProcessInput(widgets);
        Draw_CyclePaletteColours();
        GFX_SelectScreen(2);

        bool skip = false;
        bool redraw = false;
        if ((code & 0x8000) && widgets != nullptr) {
            if (s.result == 0) {
                s.result = code;
                // While pages are up the loop can't end yet: Speech_Pages must first put back the
                // display's top rows, and it moves on to SPEAK_WAITING in the same pass.
                if (s.state != SPEAK_PAGES) s.state = SPEAK_END;
            }
        } else if (Advisor_IsPress(code)) {
            if (s.state == SPEAK_INTRO || s.state == SPEAK_HEADING) {
                Speech_HeadingDone(s);
                redraw = true;
            } else if (s.state == SPEAK_PAGES) {
                if (widgets == nullptr && s.pagesShown >= s.pages && s.result == 0) s.result = code;
                skip = true;
            } else if (s.state == SPEAK_WAITING && widgets == nullptr && s.result == 0) {
                s.result = code;
            }
        }

        if (s.state == SPEAK_HEADING) {
            // The first line comes after 30 ticks and the others 15 apart; no more lines are added
            // one by one after the thirteenth.
            if (s.linesShown < s.headingLines && s.linesShown <= 12 && g_timerGUI >= s.nextLineTime) {
                s.linesShown++;
                s.nextLineTime = g_timerGUI + 15;
                redraw = true;
            }
            if (s.linesShown >= s.headingLines || s.linesShown > 12) Speech_HeadingDone(s);
        }
        if (s.state == SPEAK_PREPARE) {
            GFX_CopyRect(0, 0, 0, 160, SCREEN_WIDTH, 40, 0, 2);
            s.state = SPEAK_PAGES;
            skip = false;
        }
        if (s.state == SPEAK_PAGES) Speech_Pages(s, skip);
        if (s.state == SPEAK_WAITING && (widgets == nullptr || s.result != 0)) s.state = SPEAK_END;

        // A new frame covers the heading and the frame sprite on screen 2, so the window is
        // redrawn after it and before the face is animated.
        if (Speech_Animate(s)) redraw = true;
        if (redraw) Speech_ShowWindow(s);
        Advisor_AnimateFace(s.faceMode);
        if (s.state != SPEAK_END) Timer_WaitForTick();
    }

    WSA_Close(s.wsa);
    Advisor_DrawFrameSprite(2);
    Advisor_CopyToDisplay(s.winX, s.winY, s.winW, s.winH, 2);
    Window_Select(oldWindow);
    GFX_SelectScreen(oldScreen);
    Input_Flush();
    return s.result;
}

// Changes text through the pagination. With a null list it returns right after the speech, without
// the palette reset and icon reload at the end.
uint16_t Advisor_PresentText(char *text, const char *animation, Widget *widgets)
{
    Sprites_InvalidateIcons();
    Advisor_DrawBackdrop(animation, Advisor_House());
    Cursor_HideLocked();
    GFX_CopyRect(0, 0, 0, 0, SCREEN_WIDTH, SCREEN_HEIGHT, 1, 0);
    Cursor_ShowLocked();
    if (g_palette1 != nullptr) Draw_FadeToPalette(g_palette1, 15);

    // The animation runs for as long as the advisor speaks.
    uint16_t result = Advisor_SpeakText(animation, nullptr, text, 1, nullptr);
    // The speech ran without widgets, so a press could cut it short. Its result matters only when
    // there are no buttons to wait for.
    if (widgets == nullptr) {
        Input_Flush();
        return result;
    }
    const ScreenId previous = GFX_SelectScreen(0);
    Widget_PaintList(widgets);
    uint16_t code = 0;
    for (;;) {
        code = Widget_ProcessInput(widgets);
        Draw_CyclePaletteColours();
        Advisor_AnimateFace(ADVISOR_FACE_SILENT);
        if (code & 0x8000) break;
        Timer_WaitForTick();
    }
    GFX_SelectScreen(previous);
    Input_Flush();
    Load_ResetPaletteForHouse5();
    Sprites_LoadIconFile();
    return code;
}

// Copies a string into the shared read buffer, cut to fit; "" for none.
static char *Advisor_CopyToReadBuffer(uint16_t id)
{
    // The text stays here while it is shown, so nothing may reuse the read buffer during the
    // speech.
    char *dest = reinterpret_cast<char *>(g_readBuffer);
    if (dest == nullptr || g_readBufferSize == 0) return nullptr;
    const char *text = String_Get(id);
    if (text == nullptr) {
        Log_Warning("Advisor: no text %u\n", static_cast<unsigned>(id));
        text = "";
    }
    snprintf(dest, g_readBufferSize, "%s", text);
    return dest;
}

static uint16_t Advisor_KeyOfString(uint16_t id)
{
    const char *text = String_Get(id);
    return text != nullptr ? Widget_KeyForChar(static_cast<uint8_t>(text[0])) : 0;
}

static void Advisor_FreeButton(Widget *w)
{
    // Forgotten before it is freed, so that the widget code does not keep a pointer to released
    // memory.
    Widget_Forget(w);
    free(w);
}

uint16_t Advisor_HouseTextId(uint8_t house, uint16_t number)
{
    // House 1 with number 4 gives 405 + 40 + 4 = 449.
    return static_cast<uint16_t>(TEXT_ADVISOR_FIRST + TEXTS_PER_HOUSE * house + number);
}

void Advisor_ShowWithButtons(uint8_t house, uint16_t number, const char *animation, uint16_t music)
{
    Widget *proceed = Widget_Create(1, Advisor_KeyOfString(175), 168, 168, 379, 0);
    Widget *repeat = Widget_Create(2, Advisor_KeyOfString(176), 240, 168, 381, 0);
    Widget *list = Widget_ListInsertSorted(Widget_ListInsertSorted(nullptr, proceed), repeat);
    Sound_PlayFeedback(-2);
    Music_PlayById(music);

    uint16_t code;
    do {
        // Copied again for each showing, because the pagination has put NULs into the last copy.
        // The loop goes on while the repeat button, widget 2, returns 0x8002.
        char *text = Advisor_CopyToReadBuffer(Advisor_HouseTextId(house, number));
        Timer_WaitForTick();
        code = Advisor_PresentText(text, animation, list);
    } while (code == 0x8002);

    Advisor_FreeButton(proceed);
    Advisor_FreeButton(repeat);
    if (music != 0xFFFF) Driver_FadeOutMusic();
}

// The three campaign screens: text number, animation and music of each.
static void Advisor_CampaignScreen(uint16_t offset, const char *animation, uint16_t HouseTypeInfo::*music)
{
    if (g_debugSkipDialogs) return;
    if (g_playerHouseId >= HOUSE_MAX) {
        Log_Warning("Advisor: no advisor for house %u\n", static_cast<unsigned>(g_playerHouseId));
        return;
    }
    const uint8_t house = static_cast<uint8_t>(g_playerHouseId);
    // Each campaign has four text numbers: with g_campaignId 2 the briefing, victory and defeat
    // texts are 12, 13 and 14.
    Advisor_ShowWithButtons(house, static_cast<uint16_t>(4 * g_campaignId + offset), animation,
                            g_houseTypeInfo[house].*music);
}

void Advisor_BriefingScreen()
{
    Advisor_CampaignScreen(4, g_scenario.pictureBriefing, &HouseTypeInfo::briefingMusic);
}

void Advisor_VictoryScreen()
{
    Advisor_CampaignScreen(5, g_scenario.pictureWin, &HouseTypeInfo::victoryMusic);
}

void Advisor_DefeatScreen()
{
    Advisor_CampaignScreen(6, g_scenario.pictureLose, &HouseTypeInfo::defeatMusic);
}

// Undoes the palette change of Advisor_DrawBackdrop, but goes by the player's house and not by the
// house that was drawn.
void Load_ResetPaletteForHouse5()
{
    if (g_playerHouseId != 5 || g_palette1 == nullptr) return;
    File_ReadPalette("IBM.PAL", g_palette1);
}
