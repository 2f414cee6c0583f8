/*
 * Plays a table of scenes, each an animation or a plain wait, with subtitles, voices and sound
 * effects timed by frame steps. Cutscene_Begin must come first: it resets s_player, which holds
 * the place in the subtitle and cue tables across scenes. Cutscene_PlayScenes then takes each
 * scene through entry, frame steps and exit, calling Cutscene_RunCues once per step and
 * Cutscene_FadeStep while it waits. Subtitles are drawn once in palette colours of their own and
 * fade by changing those colours, so the glyphs need no redrawing. Cutscene_End closes the
 * sequence.
 */
#include "gui/cutscene.h"

#include "audio/driver.h"
#include "audio/sound.h"
#include "frame/file.h"
#include "frame/game.h"
#include "frame/input.h"
#include "frame/settings.h"
#include "frame/strings.h"
#include "frame/timer.h"
#include "gui/dissolve.h"
#include "gui/draw.h"
#include "gui/font.h"
#include "gui/palette.h"
#include "gui/text.h"
#include "gui/wsa.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

// Subtitles own palette entries 215 to 220. The s_subtitleGlyphColours table must name the same
// entries, or the text would not follow the fade.
constexpr int SUBTITLE_FIRST_COLOUR = 215;
constexpr int SUBTITLE_COLOURS = 6;
constexpr int SUBTITLE_COMPONENTS = 3 * SUBTITLE_COLOURS;
constexpr uint32_t FADE_STEP_TICKS = 7;
// Delays and holds reach the counter as 8-bit values, so this mark cannot be mistaken for a real
// count.
constexpr uint16_t COUNTER_NOT_STARTED = 0xFFFF;
// A subtitle on this row clears the screen from the top; any other clears only from its own y
// down.
constexpr uint8_t CLEAR_WHOLE_PICTURE_Y = 85;
constexpr int NOTICE_SUBTITLE = 2;
constexpr int SUBTITLE_TEXT_MAX = 256;

enum : uint8_t { FADE_NONE = 0, FADE_IN = 1, FADE_OUT = 2 };

// Shown under the third subtitle of the intro, in the program's own words.
static const char s_introNotice[] = "An independent engine, playing the story from your own game files";

static const uint8_t s_subtitleGlyphColours[7] = {0, 215, 216, 217, 218, 219, 220};

// The two tables are kept as pointers, not copied, so they must stay valid until the last scene
// has played. frameSteps restarts with each scene, while nextCue and nextSubtitle run on.
static struct {
    const CutsceneSubtitle *subtitles;
    const CutsceneSoundCue *cues;
    uint16_t voiceBase;
    uint16_t nextCue;
    uint16_t nextSubtitle;
    uint16_t frameSteps;
    uint16_t counter;          // delay or hold of the current subtitle
    uint8_t shown;
    uint8_t fadeMode;
    uint16_t fadeSteps;
    uint32_t fadeNextTime;
    uint8_t target[SUBTITLE_COMPONENTS];
    uint8_t current[SUBTITLE_COMPONENTS];
    uint8_t step[SUBTITLE_COMPONENTS];
} s_player;

// Banks past the palette's end take the last colours there are.
static void Cutscene_BankColours(uint16_t bank, uint8_t *out)
{
    // Bank 2 starts at colour 176. Bank 7 would start at 256, so it is held to 250, the last place
    // where six colours fit.
    int first = std::min(144 + 16 * static_cast<int>(bank), 256 - SUBTITLE_COLOURS);
    if (g_palette1 == nullptr) {
        memset(out, 0, SUBTITLE_COMPONENTS);
        return;
    }
    memcpy(out, g_palette1 + 3 * first, SUBTITLE_COMPONENTS);
}

static void Cutscene_SetGlyphColours()
{
    Font_SetCurrent(g_cutsceneFont);
    g_glyphSpacing = 0;
    Text_SetGlyphColours(s_subtitleGlyphColours, 0, 6);
}

static void Cutscene_PutSubtitleColours(uint8_t *palette)
{
    if (palette != nullptr) memcpy(palette + 3 * SUBTITLE_FIRST_COLOUR, s_player.current, SUBTITLE_COMPONENTS);
}

// The work palette with the current subtitle colours, sent only when the
// display does not show it already.
static void Cutscene_SendSubtitleColours()
{
    // The subtitle colours go into the work palette even when nothing is sent, so it stays in step
    // with the fade.
    if (g_workPalette == nullptr) return;
    Cutscene_PutSubtitleColours(g_workPalette);
    if (memcmp(g_workPalette, g_displayedPalette, sizeof(g_displayedPalette)) != 0) GFX_SetPalette(g_workPalette);
}

static void Cutscene_StartFade(uint8_t mode, uint8_t steps)
{
    s_player.fadeMode = mode;
    s_player.fadeSteps = steps;
    s_player.fadeNextTime = g_timerGUI + FADE_STEP_TICKS;
    // A fade of no steps jumps to its end here, which also keeps the division below from dividing
    // by zero.
    if (steps == 0) {
        if (mode == FADE_IN) memcpy(s_player.current, s_player.target, SUBTITLE_COMPONENTS);
        else memset(s_player.current, 0, SUBTITLE_COMPONENTS);
        s_player.fadeMode = FADE_NONE;
        Cutscene_SendSubtitleColours();
        return;
    }
    // The step comes from the target for both directions, so a fade-out relies on target still
    // holding the colours of the subtitle being removed. At least 1 is used, or a dark component
    // would not move before the last step.
    for (int i = 0; i < SUBTITLE_COMPONENTS; i++) s_player.step[i] = static_cast<uint8_t>(std::max(1, s_player.target[i] / steps));
}

void Cutscene_Begin(const CutsceneSubtitle *subtitles, uint16_t voiceBase, const CutsceneSoundCue *cues)
{
    s_player = {};
    s_player.subtitles = subtitles;
    s_player.cues = cues;
    s_player.voiceBase = voiceBase;
    s_player.counter = COUNTER_NOT_STARTED;
    g_glyphSpacing = 0;
    GFX_ZeroScreen(-1);
    if (g_palette1 != nullptr) {
        File_ReadPalette("INTRO.PAL", g_palette1);
        // The work palette takes its copy before the subtitle entries of g_palette1 are blacked
        // below.
        if (g_workPalette != nullptr) memcpy(g_workPalette, g_palette1, 768);
    }
    Font_SetCurrent(g_cutsceneFont);
    GFX_SelectScreen(0);
    if (subtitles != nullptr && subtitles[0].text != CUTSCENE_SUBTITLE_END) {
        Cutscene_BankColours(subtitles[0].colourBank, s_player.target);
        // The colours start at the first subtitle's target instead of black, so its fade-in has
        // nothing left to raise.
        memcpy(s_player.current, s_player.target, SUBTITLE_COMPONENTS);
    }
    // Black only until a scene fades in: Cutscene_Enter writes the current subtitle colours back
    // into these entries.
    if (g_palette1 != nullptr) memset(g_palette1 + 3 * SUBTITLE_FIRST_COLOUR, 0, SUBTITLE_COMPONENTS);
    Cutscene_SetGlyphColours();
}

// Draws one or two centred lines, split at the first carriage return: "A\rB" puts A at y and B at
// y + 18. Text beyond 255 characters is cut. It relies on the font and glyph colours set by
// Cutscene_SetGlyphColours.
void Cutscene_DrawSubtitle(const char *text, int y)
{
    if (text == nullptr) return;
    // A copy: the stored text stays as it is.
    char copy[SUBTITLE_TEXT_MAX];
    snprintf(copy, sizeof(copy), "%s", text);
    char *second = nullptr;
    // The loop steps over the zero written at the split and goes on, so the second line gets the
    // 0xE1 replacement too.
    for (char *p = copy; *p != '\0'; p++) {
        if (static_cast<uint8_t>(*p) == 0xE1) *p = 1;
        if (*p == '\r' && second == nullptr) {
            *p = '\0';
            second = p + 1;
        }
    }
    // The flags centre the text and keep the cut-scene font and colours.
    Text_Printf("%s", 160, y, SUBTITLE_FIRST_COLOUR, 0, 0x100, copy);
    if (second != nullptr) Text_Printf("%s", 160, y + 18, SUBTITLE_FIRST_COLOUR, 0, 0x100, second);
}

static void Cutscene_DrawNotice()
{
    Font_SetCurrent(g_smallFont);
    Text_Printf("%s", 160, 189, SUBTITLE_FIRST_COLOUR, 0, 0x100, s_introNotice);
    // The small font must not stay selected, because the next subtitle is drawn with whatever font
    // is current.
    Cutscene_SetGlyphColours();
}

// Puts the due row on the screen and starts its fade-in. nextSubtitle stays on this row until
// Cutscene_RunCues has counted out its hold, so the index here is that of the row shown.
static void Cutscene_ShowSubtitle(const CutsceneSubtitle &row)
{
    const uint16_t index = s_player.nextSubtitle;
    s_player.shown = 1;
    s_player.counter = COUNTER_NOT_STARTED;
    Cutscene_BankColours(row.colourBank, s_player.target);
    Draw_FillRect(0, row.y == CLEAR_WHOLE_PICTURE_Y ? 0 : row.y, SCREEN_WIDTH - 1, SCREEN_HEIGHT - 1, 0);

    // A row with text 0 still clears its area and takes its turn, but draws nothing.
    bool draw = row.text != 0;
    const uint16_t feedback = static_cast<uint16_t>(s_player.voiceBase + index);
    // The voice number is the base plus the row's index, so the order of the subtitle table
    // matters; row 0 has no voice. When a voice plays, the text is drawn only if that feedback
    // entry has a message.
    if (g_voiceEnabled != 0 && s_player.voiceBase != CUTSCENE_VOICE_NONE && index != 0 &&
        g_settings.language == LANGUAGE_ENGLISH && feedback < FEEDBACK_COUNT) {
        Sound_PlayFeedback(static_cast<int16_t>(feedback));
        draw = draw && g_feedbackTable[feedback].messageId != 0;
    }
    if (draw) Cutscene_DrawSubtitle(String_Get(row.text), row.y);
    Cutscene_StartFade(FADE_IN, row.fadeIn);

    // The notice uses the subtitle colours, so it fades in and out together with the third
    // subtitle.
    if (index == NOTICE_SUBTITLE && g_playerHouseId == 0xFF) Cutscene_DrawNotice();
}

// Counts the current delay or hold: the row's value on the first step, then
// one down per step; true on the step that finds it at 0.
static bool Cutscene_CountDown(uint8_t start)
{
    // With a start of 2 the first two calls return false and the third true; with 0 the first call
    // returns true. The caller resets the counter before the next count.
    if (s_player.counter == COUNTER_NOT_STARTED) s_player.counter = start;
    if (s_player.counter == 0) return true;
    s_player.counter--;
    return false;
}

// Must be called exactly once per frame step, since cue times, delays and holds are all counted in
// calls and not in ticks.
void Cutscene_RunCues(uint8_t scene)
{
    s_player.frameSteps++;
    if (s_player.cues != nullptr) {
        // At most one cue starts per step, so two cues due together play on successive steps. The
        // end of the table is not tested here: its last row must name a scene or step that is
        // never reached.
        const CutsceneSoundCue &cue = s_player.cues[s_player.nextCue];
        if (cue.scene <= scene && s_player.frameSteps >= cue.frameStep) {
            Sound_PlayEffect(cue.effect);
            s_player.nextCue++;
        }
    }

    if (s_player.subtitles == nullptr) return;
    const CutsceneSubtitle &row = s_player.subtitles[s_player.nextSubtitle];
    // A row from an earlier scene still counts as due, so subtitles that fell behind catch up in
    // order.
    if (row.text == CUTSCENE_SUBTITLE_END || row.scene > scene) return;

    if (s_player.shown != 0) {
        if (!Cutscene_CountDown(row.hold)) return;
        // row still refers to the finished entry after the index moves on, so its own fadeOut is
        // the one used below. The next row's delay starts counting on the next step, even while
        // this fade runs.
        s_player.nextSubtitle++;
        s_player.shown = 0;
        s_player.counter = COUNTER_NOT_STARTED;
        Cutscene_StartFade(FADE_OUT, row.fadeOut);
        return;
    }
    if (Cutscene_CountDown(row.delay)) Cutscene_ShowSubtitle(row);
}

// Moves the subtitle fade on when its time has come and returns the mode still running. A nonzero
// immediate finishes the fade at once but sends no palette, leaving that to the caller's own
// palette change.
uint8_t Cutscene_FadeStep(uint8_t immediate)
{
    // Comes before the early returns, so the speech queue is served even when no fade is running.
    Sound_PumpSpeechQueue();
    if (s_player.fadeMode == FADE_NONE) return FADE_NONE;
    if (g_timerGUI < s_player.fadeNextTime && immediate == 0) return s_player.fadeMode;

    s_player.fadeSteps--;
    s_player.fadeNextTime = g_timerGUI + FADE_STEP_TICKS;
    // The last step sets the exact end value, which takes up what the division lost: a target of
    // 63 in 4 steps goes 15, 30, 45, 63, and back out 48, 33, 18, 0.
    if (s_player.fadeSteps == 0 || immediate != 0) {
        if (s_player.fadeMode == FADE_IN) memcpy(s_player.current, s_player.target, SUBTITLE_COMPONENTS);
        else memset(s_player.current, 0, SUBTITLE_COMPONENTS);
        s_player.fadeMode = FADE_NONE;
    } else {
        for (int i = 0; i < SUBTITLE_COMPONENTS; i++) {
            int c = s_player.current[i];
            // The upper bound is the larger of the present value and the target, so a component
            // already above its target holds still until the last step.
            if (s_player.fadeMode == FADE_IN) c = std::min<int>(c + s_player.step[i], std::max<int>(c, s_player.target[i]));
            else c = std::max(c - s_player.step[i], 0);
            s_player.current[i] = static_cast<uint8_t>(c);
        }
    }
    if (immediate == 0) Cutscene_SendSubtitleColours();
    return s_player.fadeMode;
}

// Waits a tick at a time, running the subtitle fade, while `more` holds;
// every call waits at least once, so a step of no time still lets the clock on.
template <typename More>
static void Cutscene_WaitWhile(More more)
{
    do {
        Cutscene_FadeStep(0);
        Timer_WaitForTick();
    } while (more());
}

static bool Cutscene_SkipRequested()
{
    return g_canSkipIntro != 0 && Input_PeekChar() != 0;
}

static WSAObject *Cutscene_OpenAnimation(const CutsceneScene &scene, uint16_t mode, bool dissolve)
{
    char name[16];
    snprintf(name, sizeof(name), "%.8s.WSA", scene.name);
    // Screens 1 to 3 are one block, so the buffers of 2 and 3 run on from 2.
    const uint32_t from2 = static_cast<uint32_t>(GFX_GetScreenBytes(2)) + GFX_GetScreenBytes(3);
    const uint32_t from1 = from2 + GFX_GetScreenBytes(1);
    // A dissolve needs screen 1 to compose its frame, so the animation's buffer starts at screen
    // 2; otherwise it gets all three screens.
    if (dissolve) {
        GFX_ZeroScreen(1);
        return WSA_Open(name, GFX_GetScreenBuffer(2), from2, from2, false);
    }
    bool privateFrame = (scene.flags & CUTSCENE_PRIVATE_FRAME) != 0 || mode == CUTSCENE_MODE_HOLD;
    return WSA_Open(name, GFX_GetScreenBuffer(1), from1, from1, privateFrame);
}

// A palette of one grey level everywhere but the subtitle colours, which
// keep what the subtitle fade has reached.
static void Cutscene_FlatPalette(uint8_t level, uint8_t *palette)
{
    memset(palette, level, 768);
    Cutscene_PutSubtitleColours(palette);
}

// The scene's fade from black or dissolve: the first frame, counted as shown.
static bool Cutscene_Enter(const CutsceneScene &scene, uint8_t number, WSAObject *wsa, uint16_t frame, int x, int y)
{
    const uint16_t dissolve = scene.flags & (CUTSCENE_PIXEL_DISSOLVE | CUTSCENE_BLOCK_DISSOLVE);
    if ((scene.flags & CUTSCENE_FADE_IN) != 0) {
        // This counts as the scene's first step and may start a subtitle fade. That fade is
        // finished at once, so the fade-in below heads for settled subtitle colours.
        Cutscene_RunCues(number);
        Cutscene_FadeStep(1);
        // After a fade-out the display is black but for the subtitle colours,
        // which start from where the subtitle fade is; any other picture
        // (the white of a flash) is faded from as it is shown.
        uint8_t black[768];
        Cutscene_FlatPalette(0, black);
        const size_t subtitleStart = 3 * SUBTITLE_FIRST_COLOUR, subtitleEnd = subtitleStart + SUBTITLE_COMPONENTS;
        const bool shownBlack = memcmp(black, g_displayedPalette, subtitleStart) == 0 &&
                                memcmp(black + subtitleEnd, g_displayedPalette + subtitleEnd, sizeof(black) - subtitleEnd) == 0;
        if (shownBlack && memcmp(black, g_displayedPalette, sizeof(black)) != 0) GFX_SetPalette(black);
        WSA_ShowFrame(wsa, frame, x, y, 0);
        Cutscene_PutSubtitleColours(g_palette1);
        Draw_FadeToPalette(g_palette1, 45);
        return true;
    }
    // False tells the caller that no frame has been shown yet, so its steps start with the first
    // one.
    if (dissolve == 0) return false;
    Cutscene_RunCues(number);
    // The frame goes to screen 1, out of sight, and the dissolve brings it to screen 0. Both
    // dissolves cover the same area: the block form gives x and width in 8-pixel columns, 1 * 8 =
    // 8 and 38 * 8 = 304.
    WSA_ShowFrame(wsa, frame, x, y, 1);
    if (dissolve == CUTSCENE_PIXEL_DISSOLVE) Draw_DissolvePixels(8, 24, 304, 120, 1, 0, 0, false);
    else if (dissolve == CUTSCENE_BLOCK_DISSOLVE) Draw_DissolveBlocks(1, 24, 1, 24, 38, 120, 1, 0);
    return true;
}

// The fade-out goes to black and the flash to white; the work palette keeps
// the picture's colours for the subtitle fades of the scenes after.
static void Cutscene_Leave(const CutsceneScene &scene)
{
    uint8_t flat[768];
    // The 15 ticks here and the 45 of the fade-out are the times Cutscene_PlayScenes holds back
    // from its frame steps; change them together.
    if ((scene.flags & CUTSCENE_FLASH) != 0) {
        Cutscene_FlatPalette(63, flat);
        Draw_FadeToPalette(flat, 15);
        if (g_palette1 != nullptr && g_workPalette != nullptr) memcpy(g_workPalette, g_palette1, 768);
    } else if ((scene.flags & CUTSCENE_FADE_OUT) != 0) {
        // Settles a running subtitle fade first, because the flat palette keeps the subtitle
        // colours: the text stays lit while the picture goes dark.
        Cutscene_FadeStep(1);
        Cutscene_FlatPalette(0, flat);
        Draw_FadeToPalette(flat, 45);
    }
}

void Cutscene_PlayScenes(const CutsceneScene *scenes)
{
    if (scenes == nullptr) return;
    // A duration of 0 ends the table.
    for (uint8_t number = 0; scenes[number].duration != 0; number++) {
        const CutsceneScene &scene = scenes[number];
        const uint16_t mode = scene.flags & CUTSCENE_MODE_MASK;
        // One unit of duration is 6 ticks, so 50 puts the end 300 ticks from now.
        const int32_t end = static_cast<int32_t>(g_timerGUI) + 6 * scene.duration;
        s_player.frameSteps = 0;
        const int x = (scene.flags & CUTSCENE_AT_ORIGIN) != 0 ? 0 : 8;
        const int y = (scene.flags & CUTSCENE_AT_ORIGIN) != 0 ? 0 : 24;
        const bool dissolve = (scene.flags & (CUTSCENE_PIXEL_DISSOLVE | CUTSCENE_BLOCK_DISSOLVE)) != 0;

        WSAObject *wsa = mode == CUTSCENE_MODE_WAIT ? nullptr : Cutscene_OpenAnimation(scene, mode, dissolve);
        const int count = WSA_CountFrames(wsa);
        int frame = mode == CUTSCENE_MODE_HOLD ? scene.frameParameter : 0;

        int32_t limit = end;
        if ((scene.flags & CUTSCENE_FADE_OUT) != 0) limit = end - 45;
        else if ((scene.flags & CUTSCENE_FLASH) != 0) limit = end - 15;

        int shown = 0;
        if (Cutscene_Enter(scene, number, wsa, static_cast<uint16_t>(frame), x, y)) {
            shown = 1;
            // The entry has already shown one frame, so the steps go on with the second; the
            // remainder keeps a one-frame loop on frame 0.
            if (mode == CUTSCENE_MODE_LOOP) frame = count > 0 ? 1 % count : 0;
            else if (mode == CUTSCENE_MODE_ONCE) frame = 1;
        }

        // The divisor is the number of steps the time is shared among. A held picture gets 20,
        // showing the same frame each time so that cues and subtitles keep moving.
        int divisor = 20;
        if (mode == CUTSCENE_MODE_WAIT) divisor = scene.frameParameter - shown;
        else if (mode == CUTSCENE_MODE_LOOP) divisor = scene.frameParameter;
        else if (mode == CUTSCENE_MODE_ONCE) divisor = count - shown;
        auto now = [] { return static_cast<int32_t>(g_timerGUI); };
        // No steps to spread the time over (an animation that did not open,
        // or one frame already shown): the scene is a plain wait.
        const bool stepped = divisor > 0;
        // A fade-in may already have run past the limit: no steps then.
        int32_t perStep = stepped ? std::max<int32_t>(limit - now(), 0) / divisor : 0;
        // Leaves the last frame to the loop after the steps. With 255 ticks and 51 frames each
        // step lasts 5 and the limit drops to 250: 50 frames fit before it, and the 51st follows.
        if (mode == CUTSCENE_MODE_ONCE && stepped) limit -= perStep;

        while (stepped && now() < limit) {
            // Set before the cues and the drawing, so the time they take counts as part of the
            // step.
            g_timerTimeout = static_cast<uint32_t>(perStep);
            Cutscene_RunCues(number);
            if (mode != CUTSCENE_MODE_WAIT) WSA_ShowFrame(wsa, static_cast<uint16_t>(frame), x, y, 0);
            if (mode == CUTSCENE_MODE_LOOP) frame = count > 0 ? (frame + 1) % count : 0;
            else if (mode == CUTSCENE_MODE_ONCE) frame++;
            // A skip leaves the whole sequence, not just this scene, and without its fade-out; the
            // animation must be closed on this path too.
            if (Cutscene_SkipRequested()) {
                WSA_Close(wsa);
                return;
            }
            Cutscene_WaitWhile([&] { return g_timerTimeout != 0 && now() < limit; });
        }
        // This wait runs the fade but not Cutscene_RunCues, so no cue or new subtitle starts
        // during it.
        while (!stepped && now() < limit) {
            if (Cutscene_SkipRequested()) {
                WSA_Close(wsa);
                return;
            }
            Cutscene_FadeStep(0);
            Timer_WaitForTick();
        }
        // Frames that found no time above, as after a long fade-in, are still shown here a tick
        // apart, so the animation reaches its last frame.
        if (mode == CUTSCENE_MODE_ONCE) {
            for (; frame < count; frame++) {
                Cutscene_RunCues(number);
                WSA_ShowFrame(wsa, static_cast<uint16_t>(frame), x, y, 0);
                const uint32_t next = g_timerGUI + 1;
                Cutscene_WaitWhile([next] { return g_timerGUI < next; });
            }
        }

        Cutscene_Leave(scene);
        WSA_Close(wsa);
        while (now() < end + 30) Timer_WaitForTick();
    }
}

// Closes the sequence after a full run or a skip. The palette fade comes before screen 0 is
// cleared, so the last picture is still there while its colours change.
void Cutscene_End()
{
    Text_Printf(nullptr, 0, 0, 0, 0, 1);
    Text_Printf(nullptr, 0, 0, 0, 0, 2);
    Draw_FadeToPalette(g_palette2, 60);
    GFX_ZeroScreen(0);
    Input_Flush();
    GFX_ZeroScreenBuffer(3);
}
