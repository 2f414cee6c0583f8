// The sequences the cut-scene player tells: the intro with its logo part,
// the interludes after campaign steps 4 and 8 and the finales, each from
// static tables of scenes, subtitles and sound cues.
#include "gui/cutscene.h"

#include "audio/driver.h"
#include "audio/sound.h"
#include "frame/file.h"
#include "frame/game.h"
#include "frame/input.h"
#include "frame/strings.h"
#include "frame/timer.h"
#include "gui/gui.h"
#include "gui/palette.h"
#include "gui/sprites.h"
#include "gui/wsa.h"

#include <cstring>

// A wait for music that never ends must not hold the intro.
constexpr uint32_t INTRO_MUSIC_WAIT_MAX = 60 * 60;

// Scene numbers are row positions counted from 0, and the subtitle and cue tables refer to them,
// so a row added or removed here shifts the numbers both must use. The 22 scenes are 0 to 21.
// Flags combine a mode with options: 0x4E is a private frame, fade out, fade in and mode 2, and
// 0x402 is a block dissolve with mode 2. A duration of 200 is 1200 ticks.
static const CutsceneScene s_introScenes[] = {
    {"", 20, 10, 0x40},        {"INTRO1", 45, 0, 0x62},   {"", 50, 10, 0x48},       {"INTRO2", 80, 0, 0x46},
    {"", 20, 10, 0x08},        {"INTRO3", 100, 0, 0x46},  {"", 30, 10, 0x00},       {"INTRO9", 200, 0, 0x8A},
    {"INTRO10", 75, 15, 0x45}, {"EFINALA", 57, 0, 0x42},  {"", 1, 2, 0x00},         {"INTRO11", 63, 0, 0x4A},
    {"INTRO4", 130, 0, 0x4E},  {"", 40, 10, 0x00},        {"INTRO6", 90, 0, 0x46},  {"INTRO7a", 55, 0, 0x402},
    {"INTRO7b", 45, 0, 0x02},  {"INTRO8a", 30, 0, 0x402}, {"INTRO8b", 30, 0, 0x02}, {"INTRO8c", 50, 0, 0x12},
    {"INTRO5", 90, 40, 0x4D},  {"", 100, 50, 0x00},       {"", 0, 0, 0},
};

// Rows follow the order of the scenes, and several may name the same one: 371 and 372 both belong
// to scene 5 and run one after the other. The row with text 0 shows nothing. Bank 4 stands for
// colours 208 to 213, bank 0 for 144 to 149. Row 385 has no fade-out and 386 neither delay nor
// fade-in, so one replaces the other at once.
static const CutsceneSubtitle s_introSubtitles[] = {
    {368, 0, 0, 94, 1, 2, 7, 2},     {0, 0, 1, 154, 45, 1, 1, 1},     {369, 0, 2, 104, 1, 5, 7, 64},
    {370, 0, 3, 154, 3, 5, 35, 5},   {371, 0, 5, 154, 1, 4, 16, 4},   {372, 0, 5, 154, 3, 4, 16, 4},
    {373, 0, 7, 154, 1, 5, 25, 5},   {374, 0, 7, 154, 2, 5, 27, 9},   {375, 0, 8, 154, 1, 5, 10, 5},
    {376, 4, 9, 154, 1, 4, 24, 4},   {377, 4, 11, 154, 1, 4, 20, 3},  {378, 4, 11, 154, 1, 3, 20, 4},
    {379, 0, 12, 154, 10, 3, 30, 4}, {380, 0, 13, 85, 0, 2, 10, 1},   {381, 0, 14, 154, 32, 2, 35, 7},
    {382, 0, 15, 154, 5, 2, 26, 7},  {383, 0, 17, 154, 1, 2, 34, 7},  {384, 0, 20, 154, 1, 4, 29, 5},
    {385, 0, 21, 85, 0, 3, 20, 0},   {386, 0, 21, 85, 0, 0, 3, 15},   {CUTSCENE_SUBTITLE_END, 0, 0, 0, 0, 0, 0, 0},
};

// Sorted by scene and then by frame step, with no step used twice in a scene; keep new rows in
// that order. A run of rows such as 112 at steps 21 to 31 of scene 14 starts the effect anew on
// each step. The closing row names scene 22, one past the last, and must move if scenes are added.
static const CutsceneSoundCue s_introCues[] = {
    {5, 108, 12}, {7, 117, 19}, {7, 109, 33}, {7, 110, 52}, {12, 105, 2}, {12, 106, 4}, {12, 106, 20},
    {12, 111, 22}, {12, 106, 37}, {12, 117, 38}, {14, 112, 21}, {14, 112, 22}, {14, 112, 23}, {14, 112, 24},
    {14, 112, 25}, {14, 112, 26}, {14, 112, 27}, {14, 112, 28}, {14, 112, 29}, {14, 112, 30}, {14, 112, 31},
    {14, 113, 32}, {14, 113, 33}, {14, 113, 34}, {14, 112, 51}, {14, 112, 52}, {14, 112, 53}, {14, 112, 54},
    {14, 112, 55}, {14, 112, 56}, {14, 112, 57}, {14, 112, 58}, {14, 112, 59}, {14, 112, 60}, {14, 112, 61},
    {14, 113, 62}, {14, 113, 63}, {15, 114, 5}, {15, 114, 9}, {15, 116, 19}, {16, 114, 3}, {16, 114, 13},
    {17, 112, 2}, {17, 112, 3}, {17, 112, 4}, {17, 115, 5}, {17, 112, 7}, {17, 115, 8}, {17, 112, 9},
    {17, 112, 10}, {17, 112, 11}, {17, 112, 12}, {17, 112, 13}, {17, 112, 14}, {18, 112, 3}, {18, 112, 4},
    {18, 112, 5}, {18, 115, 6}, {18, 112, 7}, {18, 112, 8}, {18, 112, 9}, {18, 112, 10}, {18, 112, 11},
    {18, 112, 12}, {18, 112, 13}, {18, 112, 14}, {18, 112, 15}, {19, 112, 2}, {19, 112, 3}, {19, 112, 4},
    {19, 112, 5}, {19, 112, 6}, {19, 112, 7}, {19, 112, 8}, {19, 112, 9}, {19, 112, 10}, {19, 112, 11},
    {19, 112, 12}, {19, 112, 13}, {19, 112, 14}, {19, 112, 15}, {19, 118, 18}, {19, 119, 28}, {22, CUTSCENE_CUE_END, 0},
};

// The interludes: after step 4 (houses 0, 1, 2), then after step 8.
static const CutsceneScene s_interlude4House0[] = {
    {"", 50, 10, 0x00}, {"MEANWHIL", 70, 1, 0x47}, {"EFINALA", 60, 0, 0x42}, {"MEANWHIL", 70, 1, 0x4B}, {"", 0, 0, 0},
};
// Same course as for house 0, with another held picture: 0x47 and 0x4B are mode 3, so the frame
// parameter picks the frame of MEANWHIL, here 2. The first showing fades in and the second fades
// out.
static const CutsceneScene s_interlude4House1[] = {
    {"", 50, 10, 0x00}, {"MEANWHIL", 75, 2, 0x47}, {"EFINALA", 60, 0, 0x42}, {"MEANWHIL", 70, 2, 0x4B}, {"", 0, 0, 0},
};
static const CutsceneScene s_interlude4House2[] = {
    {"", 50, 10, 0x00}, {"MEANWHIL", 70, 0, 0x47}, {"EFINALA", 60, 0, 0x42}, {"MEANWHIL", 70, 0, 0x4B}, {"", 0, 0, 0},
};
// The interludes after step 8 have three scenes and show MEANWHIL once, using its frames 3, 5 and
// 4 for houses 0, 1 and 2. None of them has a scene with the fade-out flag.
static const CutsceneScene s_interlude8House0[] = {
    {"", 50, 10, 0x00}, {"MEANWHIL", 70, 3, 0x47}, {"EFINALA", 85, 0, 0x42}, {"", 0, 0, 0},
};
static const CutsceneScene s_interlude8House1[] = {
    {"", 50, 10, 0x00}, {"MEANWHIL", 90, 5, 0x47}, {"EFINALA", 60, 0, 0x42}, {"", 0, 0, 0},
};
static const CutsceneScene s_interlude8House2[] = {
    {"", 50, 10, 0x00}, {"MEANWHIL", 70, 4, 0x47}, {"EFINALA", 75, 0, 0x42}, {"", 0, 0, 0},
};

// The opening row uses the colour bank of the player's house; the later ones switch between bank 4
// and a second house's bank, here 2. Where the bank changes from 311 to 312, the first has no
// fade-out and the second no delay or fade-in, so the new colours appear at once.
static const CutsceneSubtitle s_interlude4House0Subtitles[] = {
    {309, 0, 0, 85, 1, 3, 6, 3}, {310, 4, 1, 154, 1, 3, 11, 2}, {311, 2, 1, 154, 1, 3, 7, 0},
    {312, 4, 2, 154, 0, 0, 22, 3}, {313, 2, 3, 154, 1, 3, 4, 0}, {314, 4, 3, 154, 0, 0, 99, 99},
    {CUTSCENE_SUBTITLE_END, 0, 0, 0, 0, 0, 0, 0},
};
static const CutsceneSubtitle s_interlude4House1Subtitles[] = {
    {287, 1, 0, 85, 1, 3, 6, 3}, {288, 4, 1, 154, 1, 3, 11, 2}, {289, 0, 1, 154, 1, 3, 7, 0},
    {290, 4, 2, 154, 0, 0, 22, 3}, {291, 0, 3, 154, 1, 3, 4, 0}, {292, 4, 3, 154, 0, 0, 99, 99},
    {CUTSCENE_SUBTITLE_END, 0, 0, 0, 0, 0, 0, 0},
};
static const CutsceneSubtitle s_interlude4House2Subtitles[] = {
    {298, 2, 0, 85, 1, 3, 6, 3}, {299, 4, 1, 154, 1, 3, 11, 2}, {300, 1, 1, 154, 1, 3, 7, 0},
    {301, 4, 2, 154, 0, 0, 22, 3}, {302, 1, 3, 154, 1, 1, 3, 0}, {303, 4, 3, 154, 0, 0, 99, 99},
    {CUTSCENE_SUBTITLE_END, 0, 0, 0, 0, 0, 0, 0},
};
// Rows 319 and 320 share scene 2 and bank 4: with fades and delay at 0 between them, the second
// text takes the first one's place without a gap.
static const CutsceneSubtitle s_interlude8House0Subtitles[] = {
    {315, 0, 0, 85, 1, 3, 6, 3}, {316, 4, 1, 154, 1, 2, 12, 1}, {317, 2, 1, 154, 0, 1, 6, 0},
    {318, 4, 1, 154, 0, 0, 4, 0}, {319, 4, 2, 154, 0, 0, 22, 0}, {320, 4, 2, 154, 0, 0, 99, 99},
    {CUTSCENE_SUBTITLE_END, 0, 0, 0, 0, 0, 0, 0},
};
static const CutsceneSubtitle s_interlude8House1Subtitles[] = {
    {293, 1, 0, 85, 1, 3, 6, 3}, {294, 4, 1, 154, 1, 2, 7, 1}, {295, 4, 1, 154, 0, 1, 8, 1},
    {296, 0, 1, 154, 0, 3, 4, 0}, {297, 4, 2, 154, 0, 0, 99, 99},
    {CUTSCENE_SUBTITLE_END, 0, 0, 0, 0, 0, 0, 0},
};
static const CutsceneSubtitle s_interlude8House2Subtitles[] = {
    {304, 2, 0, 85, 1, 3, 6, 3}, {305, 4, 1, 154, 1, 3, 11, 3}, {306, 1, 1, 154, 1, 2, 8, 0},
    {307, 4, 2, 154, 0, 0, 23, 0}, {308, 4, 2, 154, 0, 0, 99, 99},
    {CUTSCENE_SUBTITLE_END, 0, 0, 0, 0, 0, 0, 0},
};
// One table serves all six interludes: scene 4 lies past the last scene of both the four-scene and
// the three-scene ones. An interlude with a fifth scene would need its own.
static const CutsceneSoundCue s_interludeCues[] = {{4, CUTSCENE_CUE_END, 0}};

// The first index is 0 for step 4 and 1 for step 8, the second is the house number, as
// Cutscene_PlayInterlude looks them up.
const CutsceneSequence g_cutsceneInterludes[2][3] = {
    {
        {s_interlude4House0, s_interlude4House0Subtitles, s_interludeCues, CUTSCENE_VOICE_NONE, 34},
        {s_interlude4House1, s_interlude4House1Subtitles, s_interludeCues, CUTSCENE_VOICE_NONE, 34},
        {s_interlude4House2, s_interlude4House2Subtitles, s_interludeCues, CUTSCENE_VOICE_NONE, 34},
    },
    {
        {s_interlude8House0, s_interlude8House0Subtitles, s_interludeCues, CUTSCENE_VOICE_NONE, 34},
        {s_interlude8House1, s_interlude8House1Subtitles, s_interludeCues, CUTSCENE_VOICE_NONE, 34},
        {s_interlude8House2, s_interlude8House2Subtitles, s_interludeCues, CUTSCENE_VOICE_NONE, 34},
    },
};

// EFINALB is held on frame 0 for 40 units and then on frame 1 for 10, which gives a cut between
// two stills of one animation. The eleven scenes add up to 375 units, or 2250 ticks.
static const CutsceneScene s_finaleHouse0[] = {
    {"HFINALA", 40, 0, 0x46}, {"HFINALA", 40, 0, 0x42}, {"", 20, 10, 0x00},       {"EFINALA", 60, 0, 0x42},
    {"HFINALB", 45, 0, 0x03}, {"EFINALB", 40, 0, 0x03}, {"EFINALB", 10, 1, 0x43}, {"HFINALB", 20, 0, 0x03},
    {"HFINALB", 45, 0, 0x42}, {"HFINALC", 45, 0, 0x02}, {"", 10, 10, 0x08},       {"", 0, 0, 0},
};
static const CutsceneSubtitle s_finaleHouse0Subtitles[] = {
    {392, 0, 0, 154, 1, 3, 9, 3},  {393, 0, 1, 154, 1, 3, 14, 3}, {394, 4, 3, 154, 2, 3, 22, 3},
    {395, 0, 4, 154, 1, 3, 17, 3}, {396, 0, 5, 154, 1, 3, 17, 1}, {397, 0, 5, 154, 1, 1, 26, 3},
    {398, 4, 8, 154, 2, 2, 10, 3}, {CUTSCENE_SUBTITLE_END, 0, 0, 0, 0, 0, 0, 0},
};
// Step numbers start again with each scene: the last cue of scene 8 is at step 36, the first of
// scene 9 at step 0.
static const CutsceneSoundCue s_finaleHouse0Cues[] = {
    {8, 69, 2}, {8, 65, 10}, {8, 68, 12}, {8, 69, 36}, {9, 65, 0}, {9, 68, 2}, {9, 66, 25}, {11, CUTSCENE_CUE_END, 0},
};

// OFINALA is first held on frame 0 for 65 units while it fades in, and only scene 2 plays it
// through; the finale for the other houses does the same with AFINALA.
static const CutsceneScene s_finaleHouse2[] = {
    {"OFINALA", 65, 0, 0x07}, {"EFINALA", 60, 0, 0x42}, {"OFINALA", 20, 0, 0x42}, {"", 19, 10, 0x00},
    {"OFINALB", 20, 0, 0x02}, {"", 15, 10, 0x00},       {"OFINALC", 20, 0, 0x02}, {"", 22, 10, 0x00},
    {"EFINALB", 25, 0, 0x03}, {"EFINALB", 15, 1, 0x43}, {"OFINALD", 10, 0, 0x03}, {"OFINALD", 16, 0, 0x42},
    {"", 20, 10, 0x08},       {"", 0, 0, 0},
};
static const CutsceneSubtitle s_finaleHouse2Subtitles[] = {
    {399, 2, 0, 154, 1, 3, 18, 3}, {400, 4, 1, 154, 2, 3, 22, 3}, {401, 2, 2, 154, 1, 3, 15, 3},
    {402, 2, 4, 154, 1, 3, 25, 3}, {403, 2, 6, 154, 1, 3, 22, 3}, {404, 2, 8, 154, 3, 3, 40, 3},
    {CUTSCENE_SUBTITLE_END, 0, 0, 0, 0, 0, 0, 0},
};
static const CutsceneSoundCue s_finaleHouse2Cues[] = {{2, 67, 2}, {6, 67, 1}, {13, CUTSCENE_CUE_END, 0}};

static const CutsceneScene s_finaleOther[] = {
    {"AFINALA", 35, 0, 0x07}, {"EFINALA", 60, 0, 0x42}, {"AFINALA", 40, 0, 0x42}, {"", 16, 10, 0x00},
    {"EFINALB", 55, 0, 0x03}, {"EFINALB", 20, 1, 0x43}, {"AFINALB", 20, 0, 0x42}, {"", 35, 10, 0x08},
    {"", 0, 0, 0},
};
// Rows 390 and 391 both name scene 4, so the second waits for the first to finish and not for a
// new scene.
static const CutsceneSubtitle s_finaleOtherSubtitles[] = {
    {387, 1, 0, 154, 1, 3, 14, 3}, {388, 4, 1, 154, 2, 3, 39, 2}, {389, 1, 2, 154, 1, 3, 32, 3},
    {390, 1, 4, 154, 1, 3, 14, 3}, {391, 1, 4, 154, 1, 3, 32, 3}, {CUTSCENE_SUBTITLE_END, 0, 0, 0, 0, 0, 0, 0},
};
static const CutsceneSoundCue s_finaleOtherCues[] = {{8, CUTSCENE_CUE_END, 0}};

// The only sequence with a voice base; the others pass CUTSCENE_VOICE_NONE.
const CutsceneSequence g_cutsceneIntro = {s_introScenes, s_introSubtitles, s_introCues, 74, 27};

// The index is not the house number: house 2 is entry 1, and entry 2 serves the remaining houses.
// Cutscene_PlayFinale does the mapping, so a change of order has to be made in both places.
const CutsceneSequence g_cutsceneFinales[3] = {
    {s_finaleHouse0, s_finaleHouse0Subtitles, s_finaleHouse0Cues, CUTSCENE_VOICE_NONE, 30},
    {s_finaleHouse2, s_finaleHouse2Subtitles, s_finaleHouse2Cues, CUTSCENE_VOICE_NONE, 32},
    {s_finaleOther, s_finaleOtherSubtitles, s_finaleOtherCues, CUTSCENE_VOICE_NONE, 31},
};

// Cutscene_Begin hands the player its subtitles, voices and cues, so it has to come before
// Cutscene_PlayScenes, and Cutscene_End closes what it opened.
static void Cutscene_PlaySequence(const CutsceneSequence &sequence)
{
    Cutscene_Begin(sequence.subtitles, sequence.voiceBase, sequence.cues);
    Music_PlayById(sequence.music);
    Cutscene_PlayScenes(sequence.scenes);
    Driver_FadeOutMusic();
    Cutscene_End();
}

// Peeks without taking the key, so one press is seen by each later check. While g_canSkipIntro is
// 0, keys have no effect here.
static bool Intro_SkipRequested()
{
    return g_canSkipIntro != 0 && Input_PeekChar() != 0;
}

// Waits while `more` holds; true when a key skips the rest of the logos.
template <typename More>
static bool Intro_WaitWhile(More more)
{
    while (more()) {
        if (Intro_SkipRequested()) return true;
        Timer_WaitForTick();
    }
    // Asked once more after the loop, so a key is noticed even if the condition was already false
    // on entry.
    return Intro_SkipRequested();
}

static bool Intro_Sleep(uint32_t ticks)
{
    const uint32_t end = g_timerSleep + ticks;
    return Intro_WaitWhile([end] { return g_timerSleep < end; });
}

// Copies the picture to the screen before its palette is set, so callers first fade to g_palette2;
// otherwise it would appear in the old colours.
static void Intro_ShowPicture(const char *name)
{
    Sprites_LoadPicture(name, 1, g_workPalette);
    GFX_CopyRect(0, 0, 0, 0, SCREEN_WIDTH, SCREEN_HEIGHT, 1, 0);
    Draw_FadeToPalette(g_workPalette, 30);
}

// The logo part; it ends early on a key that may skip, which stays queued
// and so skips the scenes too.
static void Intro_PlayLogos()
{
    File_ReadPalette("CORVANET.PAL", g_workPalette);
    // The animation gets screens 1 to 3 as one buffer, which relies on their memory being
    // contiguous. Until WSA_Close nothing else may use those screens.
    const uint32_t capacity = static_cast<uint32_t>(GFX_GetScreenBytes(1)) + GFX_GetScreenBytes(2) + GFX_GetScreenBytes(3);
    WSAObject *wsa = WSA_Open("CORVANET.WSA", GFX_GetScreenBuffer(1), capacity, capacity, true);
    WSA_ShowFrame(wsa, 0, 0, 0, 0);
    Draw_FadeToPalette(g_workPalette, 60);
    Music_PlayById(36);
    // Started before the animation, so its frames and the loading of the voices count towards the
    // 360 ticks. With 6 ticks a frame, 20 frames would use up 120 of them.
    g_timerTimeout = 360;
    for (uint16_t frame = 1; frame < WSA_CountFrames(wsa); frame++) {
        WSA_ShowFrame(wsa, frame, 0, 0, 0);
        Timer_Sleep(6);
    }
    WSA_Close(wsa);

    // The first look at the keyboard: the animation itself runs through. Returning before the
    // voices are loaded costs nothing, as the same key also skips the scenes.
    if (Intro_SkipRequested()) return;
    Sound_LoadVoiceSet(VOICESET_INTRO);
    if (Intro_WaitWhile([] { return g_timerTimeout != 0; })) return;
    Draw_FadeToPalette(g_palette2, 60);
    const uint32_t musicEnd = g_timerSleep + INTRO_MUSIC_WAIT_MAX;
    if (Intro_WaitWhile([musicEnd] { return Driver_IsMusicActive() && g_timerSleep < musicEnd; })) return;
    Draw_FadeToPalette(g_palette2, 60);
    GFX_ZeroScreen(-1);

    Intro_ShowPicture(String_GenerateFilename("AND"));
    if (Intro_Sleep(60)) return;
    Draw_FadeToPalette(g_palette2, 30);
    GFX_ZeroScreen(0);
    Intro_ShowPicture("PELLIX.CPS");
    // The result can be ignored, since this is the last wait and Cutscene_PlayIntro asks about the
    // key itself.
    Intro_Sleep(180);
}

void Cutscene_PlayIntro()
{
    GUI_SetSelectionMode(7);
    const ScreenId previous = GFX_SelectScreen(0);
    GFX_SetPalette(g_palette2);
    GFX_ZeroScreen(0);

    Intro_PlayLogos();

    // The logos may return at several points with a picture still showing, so fading and clearing
    // are done here for all of them.
    Draw_FadeToPalette(g_palette2, 30);
    GFX_ZeroScreen(0);
    GFX_SelectScreen(previous);
    if (!Intro_SkipRequested()) Cutscene_PlaySequence(g_cutsceneIntro);
    GUI_SetSelectionMode(0);
}

void Cutscene_PlayInterlude()
{
    Input_Flush();
    int row = g_campaignId == 4 ? 0 : g_campaignId == 8 ? 1 : -1;
    // Keeps both indices inside the [2][3] table. The keys waiting in the queue are dropped even
    // when there is no interlude to play.
    if (row < 0 || g_playerHouseId > 2) return;
    Cutscene_PlaySequence(g_cutsceneInterludes[row][g_playerHouseId]);
}

void Cutscene_PlayFinale()
{
    Sound_LoadVoiceSet(VOICESET_FINALE);
    // House 0 gives entry 0, house 2 entry 1, and house 1, like any other, entry 2.
    Cutscene_PlaySequence(g_cutsceneFinales[g_playerHouseId == 0 ? 0 : g_playerHouseId == 2 ? 1 : 2]);
    Cutscene_RollCredits();
}
