// Cut-scenes: a table-driven player of scene sequences (animations or waits
// with fades and dissolves, timed subtitles with their own colour fades,
// spoken feedback and sound cues tied to frame steps), the sequences it
// plays (the intro, the house interludes and the finales) and the rolling
// end credits. Called by the main menu and the campaign.
#pragma once

#include "gui/gfx.h"

#include <cstdint>

struct Font;

// Scene flags: the low two bits are the frame mode.
constexpr uint16_t CUTSCENE_MODE_MASK = 0x0003;
constexpr uint16_t CUTSCENE_MODE_WAIT = 0;      // no animation, frame-parameter steps
constexpr uint16_t CUTSCENE_MODE_LOOP = 1;      // loop the frames, frame-parameter steps
constexpr uint16_t CUTSCENE_MODE_ONCE = 2;      // every frame once, spread over the scene
constexpr uint16_t CUTSCENE_MODE_HOLD = 3;      // one frame (the frame parameter) throughout
constexpr uint16_t CUTSCENE_FADE_IN = 0x0004;
constexpr uint16_t CUTSCENE_FADE_OUT = 0x0008;
constexpr uint16_t CUTSCENE_FLASH = 0x0010;
constexpr uint16_t CUTSCENE_AT_ORIGIN = 0x0020;      // (0, 0) instead of (8, 24)
constexpr uint16_t CUTSCENE_PRIVATE_FRAME = 0x0040;
constexpr uint16_t CUTSCENE_PIXEL_DISSOLVE = 0x0080;
constexpr uint16_t CUTSCENE_BLOCK_DISSOLVE = 0x0400;

constexpr uint16_t CUTSCENE_VOICE_NONE = 0xFFFF;
constexpr uint16_t CUTSCENE_SUBTITLE_END = 0xFFFF;
constexpr uint8_t CUTSCENE_CUE_END = 255;

// A table ends with a row of duration 0.
struct CutsceneScene {
    char name[9];             // animation base name ("%.8s.WSA"); empty: none
    uint8_t duration;         // units of 6 ticks
    uint8_t frameParameter;   // steps (modes 0 and 1) or the frame held (mode 3)
    uint16_t flags;
};

// A table ends with text CUTSCENE_SUBTITLE_END.
struct CutsceneSubtitle {
    uint16_t text;            // string id; 0 no text
    uint16_t colourBank;      // colours 144 + 16 * bank .. + 5 of the palette
    uint8_t scene;            // the first scene it may start in
    uint8_t y;                // 85 clears the whole picture
    uint8_t delay;            // frame steps before it shows
    uint8_t fadeIn;           // steps; 0 at once
    uint8_t hold;             // frame steps
    uint8_t fadeOut;          // steps; 0 at once
};

// A table ends with a row whose scene lies beyond the sequence's last one.
struct CutsceneSoundCue {
    uint8_t scene;
    uint8_t effect;
    uint8_t frameStep;
};

// One sequence of the static tables.
struct CutsceneSequence {
    const CutsceneScene *scenes;
    const CutsceneSubtitle *subtitles;
    const CutsceneSoundCue *cues;
    uint16_t voiceBase;
    uint16_t music;
};

extern const CutsceneSequence g_cutsceneIntro;
extern const CutsceneSequence g_cutsceneInterludes[2][3];   // after step 4 and 8, by house 0..2
extern const CutsceneSequence g_cutsceneFinales[3];         // house 0, house 2, any other

// The player.
void Cutscene_Begin(const CutsceneSubtitle *subtitles, uint16_t voiceBase, const CutsceneSoundCue *cues);
void Cutscene_PlayScenes(const CutsceneScene *scenes);
void Cutscene_RunCues(uint8_t scene);
uint8_t Cutscene_FadeStep(uint8_t immediate);
void Cutscene_DrawSubtitle(const char *text, int y);
void Cutscene_End();

// The sequences.
void Cutscene_PlayIntro();
// The interlude of the campaign step for the player's house, after the
// steps that have one.
void Cutscene_PlayInterlude();
// The finale of the player's house, then the credits.
void Cutscene_PlayFinale();

// The credits.
constexpr uint16_t CREDITS_WINDOW = 20;
constexpr uint16_t CREDITS_FIRST_SPRITE = 514;
constexpr uint16_t CREDITS_LAST_SPRITE = 524;
constexpr uint16_t CREDITS_PALETTES = 10;
constexpr uint16_t CREDITS_LINES_MAX = 200 / 6 + 2;

struct CreditsLine {
    int16_t x;
    int16_t y;               // from the window's top
    const char *text;
    uint8_t separator;       // the byte that ended it: 0x05, 0x0D or 0 at the text's end
    uint8_t height;
    uint8_t alignment;       // the control byte 3 or 4, else 0 (centred)
    Font *font;
};

// The scrolling text of one round, over a NUL-terminated buffer that the
// line splitting writes into.
struct CreditsText {
    char *next;              // the text not yet taken; nullptr when all is taken
    CreditsLine lines[CREDITS_LINES_MAX];
    uint16_t count;
    uint16_t capacity;       // window height / 6 + 2
    uint16_t windowHeight;
    Font *font;              // the font controls 1 and 2 choose
};

void Cutscene_StartCredits(CreditsText *credits, char *text, uint16_t windowHeight);
// Takes lines while the list has room and text is left.
void Cutscene_TakeCreditsLines(CreditsText *credits);
// Moves every line up one pixel and drops the top one once it is above -10.
void Cutscene_ScrollCredits(CreditsText *credits);
// All text taken and the last line's bottom inside the window.
bool Cutscene_CreditsFinished(const CreditsText *credits);
// Palette k of ten: `base` scaled by (9 - k) / 9, colour 255 white.
void Cutscene_BuildCreditsPalettes(const uint8_t *base, uint8_t *palettes);

// The credits text of a round ("CREDITS" in the language), read into work
// screen 3 behind the shadow of window 20, cut to the space there and
// terminated.
char *Cutscene_ReadCreditsText();
// The lines inside the window onto screen 2, over the window's area of screen 1.
void Cutscene_DrawCredits(const CreditsText *credits);

void Cutscene_RollCredits();
void Cutscene_CopyChangedPixels(int firstRow, int rows, ScreenId source);
