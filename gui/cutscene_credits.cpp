// The rolling end credits: lines of the credits text scroll up through
// window 20 over the remapped map picture, while pictures fade in and out
// through ten darkened palettes, round after round until a key.
#include "gui/cutscene.h"

#include "audio/driver.h"
#include "audio/sound.h"
#include "frame/file.h"
#include "frame/game.h"
#include "frame/input.h"
#include "frame/log.h"
#include "frame/strings.h"
#include "frame/timer.h"
#include "gui/cursor.h"
#include "gui/dissolve.h"
#include "gui/draw.h"
#include "gui/font.h"
#include "gui/palette.h"
#include "gui/spritedraw.h"
#include "gui/sprites.h"
#include "gui/text.h"
#include "gui/window.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

// A line of the text may open with one control byte: 1 and 2 switch the font for this line and
// those after it, 3 and 4 place this line alone. Just one byte is taken, so a line cannot change
// both font and alignment.
constexpr uint8_t CREDITS_SMALL_FONT = 1;
constexpr uint8_t CREDITS_MAIN_FONT = 2;
constexpr uint8_t CREDITS_RIGHT_ALIGNED = 3;
constexpr uint8_t CREDITS_LEFT_ALIGNED = 4;
constexpr uint8_t CREDITS_SAME_ROW = 0x05;
// A right-aligned line ends at x 157 and a left-aligned one starts at 161. Joined by the byte
// 0x05, such a pair forms two columns on one row.
constexpr int CREDITS_COLUMN_END = 157;
constexpr int CREDITS_COLUMN_START = 161;
constexpr int CREDITS_DROP_Y = -10;
constexpr uint32_t CREDITS_STEP_TICKS = 6;
constexpr size_t CREDITS_PALETTE_BYTES = 768 * CREDITS_PALETTES;

// Works in place, with `base` and `palettes` the same buffer: palette 0 is scaled by 9/9 and so
// leaves the base intact for the later ones. Its only altered entry, colour 255, is overwritten in
// each palette anyway. A component of 63 becomes 42 in palette 3 and 0 in palette 9.
void Cutscene_BuildCreditsPalettes(const uint8_t *base, uint8_t *palettes)
{
    for (int k = 0; k < CREDITS_PALETTES; k++) {
        uint8_t *p = palettes + 768 * k;
        for (int i = 0; i < 768; i++) p[i] = static_cast<uint8_t>(base[i] * (9 - k) / 9);
        memset(p + 3 * 255, 63, 3);
    }
}

void Cutscene_StartCredits(CreditsText *credits, char *text, uint16_t windowHeight)
{
    *credits = {};
    credits->next = text;
    credits->windowHeight = windowHeight;
    // The cap keeps `count` inside the fixed array; a window 200 high gives exactly 35, the
    // array's size.
    credits->capacity = static_cast<uint16_t>(std::min<int>(windowHeight / 6 + 2, CREDITS_LINES_MAX));
    credits->font = g_activeFont;
}

// Takes one line by cutting the buffer where it stands, so the text must stay in place while its
// lines are listed. The caller makes sure that the list has room and `next` is set.
static void Cutscene_TakeCreditsLine(CreditsText *credits)
{
    char *p = credits->next;
    CreditsLine &line = credits->lines[credits->count];
    line = {};
    const uint8_t control = static_cast<uint8_t>(*p);
    if (control == CREDITS_SMALL_FONT) credits->font = g_smallFont;
    if (control == CREDITS_MAIN_FONT) credits->font = g_mainFont;
    if (control >= CREDITS_SMALL_FONT && control <= CREDITS_LEFT_ALIGNED) p++;
    line.text = p;
    while (*p != '\0' && *p != CREDITS_SAME_ROW && *p != '\r') p++;
    // The separator has to be saved before the NUL replaces it, since the next line's row depends
    // on it.
    line.separator = static_cast<uint8_t>(*p);
    if (*p != '\0') {
        *p = '\0';
        credits->next = p + 1;
    } else {
        credits->next = nullptr;
    }

    line.font = credits->font;
    // Height and width both come from the current font, so the line's own font is selected before
    // measuring.
    Font_SetCurrent(line.font);
    line.height = g_activeFont != nullptr ? g_activeFont->height : 0;
    const int width = Font_MeasureString(line.text);
    if (control == CREDITS_RIGHT_ALIGNED) {
        line.x = static_cast<int16_t>(CREDITS_COLUMN_END - width);
        line.alignment = control;
    } else if (control == CREDITS_LEFT_ALIGNED) {
        line.x = CREDITS_COLUMN_START;
        line.alignment = control;
    } else {
        line.x = static_cast<int16_t>((SCREEN_WIDTH - width) / 2 + 1);
    }

    // With nothing above to follow, a line starts just below the window's bottom edge and scrolls
    // in from there.
    if (credits->count == 0) {
        line.y = static_cast<int16_t>(credits->windowHeight);
    } else {
        const CreditsLine &previous = credits->lines[credits->count - 1];
        line.y = previous.y;
        if (previous.separator != CREDITS_SAME_ROW) line.y = static_cast<int16_t>(line.y + previous.height + previous.height / 8);
    }
    credits->count++;
}

void Cutscene_TakeCreditsLines(CreditsText *credits)
{
    while (credits->count < credits->capacity && credits->next != nullptr) {
        // A text that ends right after a separator leaves `next` on the NUL. Clearing it here
        // avoids an empty last line and lets Cutscene_CreditsFinished see the end.
        if (*credits->next == '\0') {
            credits->next = nullptr;
            break;
        }
        Cutscene_TakeCreditsLine(credits);
    }
}

void Cutscene_ScrollCredits(CreditsText *credits)
{
    for (uint16_t i = 0; i < credits->count; i++) credits->lines[i].y--;
    // Lines are stored from top to bottom, so testing the first is enough. One line goes per call:
    // of two on the same row, the first is dropped at y -11 and the second a step later at -12.
    if (credits->count != 0 && credits->lines[0].y < CREDITS_DROP_Y) {
        credits->count--;
        memmove(credits->lines, credits->lines + 1, credits->count * sizeof(CreditsLine));
    }
}

bool Cutscene_CreditsFinished(const CreditsText *credits)
{
    if (credits->next != nullptr || credits->count >= credits->capacity) return false;
    if (credits->count == 0) return true;
    const CreditsLine &last = credits->lines[credits->count - 1];
    return last.y + last.height < credits->windowHeight;
}

static uint32_t Cutscene_ShadowBytes()
{
    return static_cast<uint32_t>(g_windows[CREDITS_WINDOW].height) * SCREEN_WIDTH;
}

// Compares two pixels at a time with the shadow and writes just the differing pairs to screen 0
// and the shadow. This relies on the shadow matching the screen, so other drawing to these rows of
// screen 0 must be followed by bringing the shadow up to date.
void Cutscene_CopyChangedPixels(int firstRow, int rows, ScreenId source)
{
    // The shadow holds the window's rows from its first one on.
    rows = std::min({rows, SCREEN_HEIGHT - firstRow, static_cast<int>(Cutscene_ShadowBytes() / SCREEN_WIDTH)});
    if (firstRow < 0 || rows <= 0) return;
    const uint8_t *from = GFX_GetScreenBuffer(source) + firstRow * SCREEN_WIDTH;
    uint8_t *to = GFX_GetScreenBuffer(0) + firstRow * SCREEN_WIDTH;
    uint8_t *shadow = GFX_GetScreenBuffer(3);
    int top = SCREEN_HEIGHT, bottom = -1, left = SCREEN_WIDTH, right = -1;
    for (int row = 0; row < rows; row++) {
        for (int x = 0; x < SCREEN_WIDTH; x += 2) {
            const int at = row * SCREEN_WIDTH + x;
            if (from[at] == shadow[at] && from[at + 1] == shadow[at + 1]) continue;
            shadow[at] = to[at] = from[at];
            shadow[at + 1] = to[at + 1] = from[at + 1];
            top = std::min(top, row);
            bottom = row;
            left = std::min(left, x);
            right = std::max(right, x + 2);
        }
    }
    // One rectangle spans all the changes; its right and bottom edges are exclusive, and nothing
    // is marked if no pair differed.
    if (bottom >= 0) GFX_MarkDirty(0, left, firstRow + top, right, firstRow + bottom + 1);
}

// The palettes the credits fade the pictures with; a buffer that is already
// there is kept, but it must hold all ten.
static void Cutscene_AllocCreditsPalettes()
{
    if (g_palette1 != nullptr) {
        Log_Warning("g_palette1 already allocated\n");
        uint8_t *grown = static_cast<uint8_t *>(std::realloc(g_palette1, CREDITS_PALETTE_BYTES));
        if (grown == nullptr) return;
        g_palette1 = grown;
    } else {
        g_palette1 = static_cast<uint8_t *>(std::calloc(CREDITS_PALETTE_BYTES, 1));
    }
    if (g_palette2 != nullptr) {
        Log_Warning("g_palette2 already allocated\n");
    } else {
        // A new buffer is zeroed, so a fade to it is a fade to black.
        g_palette2 = static_cast<uint8_t *>(std::calloc(768, 1));
    }
}

// Must run again before each round, because splitting the lines has put NULs over the separators
// of the last reading.
char *Cutscene_ReadCreditsText()
{
    char *text = reinterpret_cast<char *>(GFX_GetScreenBuffer(3) + Cutscene_ShadowBytes());
    const uint32_t space = GFX_GetScreenBytes(3) - Cutscene_ShadowBytes();
    const char *name = String_GenerateFilename("CREDITS");
    uint32_t size = 0;
    if (File_Exists(FILE_DIR_DATA, name, &size) && size > space - 1) {
        Log_Warning("%s: %u bytes cut to %u\n", name, static_cast<unsigned>(size), static_cast<unsigned>(space - 1));
    }
    const uint32_t read = File_ReadFile(name, text, space - 1);
    // The space passed to the read is one byte short to leave room for this NUL. An empty read
    // gives an empty text, which yields no lines and counts as finished at once.
    text[std::min(read, space - 1)] = '\0';
    if (read == 0) {
        LogSource source(name);
        Log_Warning("Credits text of 0 bytes holds no lines\n");
    }
    return text;
}

// State of the picture cycle: 0 clears, 1 waits 2 steps, 2 draws, 3 fades in over 8 steps, 4 holds
// for 20 and the default state fades out over 8. That makes 40 steps, or 240 ticks, a picture.
struct CreditsPictures {
    uint8_t state;
    uint16_t counter;
    uint16_t sprite;
    uint8_t position;
    int positions[6][2];
    bool first;
};

static void Cutscene_SendCreditsPalette(int k)
{
    if (g_palette1 != nullptr) GFX_SetPalette(g_palette1 + 768 * k);
}

// One step of the pictures; true on the step that ends a picture.
static bool Cutscene_StepPictures(CreditsPictures *pictures)
{
    switch (pictures->state) {
    case 0:
        GFX_ZeroScreen(1);
        // The copy to screen 0 takes full rows, but Cutscene_DrawCredits refreshes just the
        // window's columns of screen 2. Without this, the map picture would remain beside a
        // narrower window.
        if (pictures->first) GFX_ZeroScreen(2);
        pictures->first = false;
        pictures->counter = 2;
        pictures->state = 1;
        break;
    case 1:
    case 4:
        if (pictures->counter != 0) pictures->counter--;
        if (pictures->counter == 0) pictures->state++;
        break;
    case 2: {
        const int *at = pictures->positions[pictures->position];
        Draw_Sprite(1, Sprites_Get(pictures->sprite), at[0], at[1], CREDITS_WINDOW, DRAWSPRITE_WINDOW_RELATIVE);
        // Eleven sprites run against six positions, so a sprite returns to the same place only
        // after 66 pictures.
        pictures->sprite = pictures->sprite == CREDITS_LAST_SPRITE ? CREDITS_FIRST_SPRITE : pictures->sprite + 1;
        pictures->position = static_cast<uint8_t>((pictures->position + 1) % 6);
        pictures->counter = 8;
        pictures->state = 3;
        break;
    }
    case 3:
        pictures->counter--;
        Cutscene_SendCreditsPalette(pictures->counter);
        if (pictures->counter == 0) {
            pictures->counter = 20;
            pictures->state = 4;
        }
        break;
    default:
        pictures->counter++;
        Cutscene_SendCreditsPalette(pictures->counter);
        // Stops at palette 8, a ninth of full brightness. The text, drawn in colour 255, stays
        // white through the fades.
        if (pictures->counter >= 8) {
            pictures->state = 0;
            return true;
        }
        break;
    }
    return false;
}

void Cutscene_DrawCredits(const CreditsText *credits)
{
    const Window &w = g_windows[CREDITS_WINDOW];
    // Screen 1 holds the picture without text, so this copy also wipes the lines of the step
    // before.
    GFX_CopyRect(w.x * 8, w.y, w.x * 8, w.y, w.width * 8, w.height, 1, 2);
    const ScreenId previous = GFX_SelectScreen(2);
    for (uint16_t i = 0; i < credits->count; i++) {
        const CreditsLine &line = credits->lines[i];
        if (line.y >= credits->windowHeight) continue;
        Font_SetCurrent(line.font);
        Text_DrawPlain(line.text, line.x, w.y + line.y, 255, 0);
    }
    GFX_SelectScreen(previous);
}

// One round of the text; true when a key ended it.
static bool Cutscene_RollCreditsRound(bool first)
{
    const Window &w = g_windows[CREDITS_WINDOW];
    char *text = Cutscene_ReadCreditsText();
    Window_Select(CREDITS_WINDOW);
    const Sprite *picture = Sprites_Get(CREDITS_FIRST_SPRITE);
    const int W = w.width * 8, H = w.height;
    const int pw = Sprites_QueryWidth(picture), ph = Sprites_QueryHeight(picture);
    // Starting in state 4 holds what is already on screen for 60 steps before the first fade-out.
    // The six positions alternate between right and left and use the first sprite's size for all
    // the pictures.
    CreditsPictures pictures = {4, 60, CREDITS_FIRST_SPRITE, 0,
                                {{W - pw, 0}, {0, (H - ph) / 2}, {W - pw, H - ph}, {0, 0}, {W - pw, (H - ph) / 2}, {0, H - ph}},
                                first};
    GFX_CopyRect(0, 0, 0, 0, SCREEN_WIDTH, SCREEN_HEIGHT, 0, 1);
    GFX_CopyRect(0, 0, 0, 0, SCREEN_WIDTH, SCREEN_HEIGHT, 1, 2);
    // Brings the shadow into line with screen 0, which screen 1 was just copied from; later steps
    // then copy real changes only.
    Cutscene_CopyChangedPixels(w.y, w.height, 1);
    GFX_SelectScreen(0);
    Input_Flush();

    CreditsText credits;
    Cutscene_StartCredits(&credits, text, w.height);
    uint32_t due = g_timerSleep;
    while (Input_PeekChar() == 0) {
        if (g_timerSleep < due) {
            Timer_WaitForTick();
            continue;
        }
        // Counted from now and not from the old deadline, so a slow step is not followed by a
        // burst of quick ones.
        due = g_timerSleep + CREDITS_STEP_TICKS;
        Cutscene_TakeCreditsLines(&credits);
        const bool pictureEnded = Cutscene_StepPictures(&pictures);
        Cutscene_DrawCredits(&credits);
        Cutscene_ScrollCredits(&credits);
        Cutscene_CopyChangedPixels(w.y, w.height, 2);
        // The round ends only where a picture has faded out, so the text may scroll on for a while
        // after it counts as finished.
        if (pictureEnded && Cutscene_CreditsFinished(&credits)) break;
    }

    Draw_FadeToPalette(g_palette2, 120);
    for (ScreenId s = 0; s <= 2; s++) GFX_ZeroScreen(s);
    // Peeking leaves the key queued, so it is still found here, as is one pressed during the fade.
    return Input_PeekChar() != 0;
}

void Cutscene_RollCredits()
{
    Cursor_HideLocked();
    Window_Select(CREDITS_WINDOW);
    const Window &w = g_windows[CREDITS_WINDOW];
    Sprites_LoadPicture("BIGPLAN.CPS", 1, g_workPalette);
    GFX_ZeroScreen(0);
    GFX_CopyRect(w.x * 8, w.y, w.x * 8, w.y, w.width * 8, w.height, 1, 0);
    Draw_FadeToPalette(g_workPalette, 60);
    Music_PlayById(0);
    Game_FreeBuffers();
    Music_PlayById(33);

    uint8_t remap[256];
    for (int i = 0; i < 256; i++) remap[i] = static_cast<uint8_t>(i);
    const int house = g_playerHouseId <= 5 ? static_cast<int>(g_playerHouseId) : 0;
    // Moves seven colours to the house's own range: house 2 turns 144..150 into 176..182, house 0
    // changes nothing.
    for (int c = 144; c <= 150; c++) remap[c] = static_cast<uint8_t>((house + 9) * 16 + (c - 144));
    Sprites_LoadPicture("MAPPLAN.CPS", 1, g_workPalette);
    Draw_RemapRect(w.x * 8, w.y, w.width * 8, w.height, 1, remap);
    Draw_DissolvePixels(w.x * 8, w.y, w.width * 8, w.height, 1, 0, 0, false);

    Cutscene_AllocCreditsPalettes();
    if (g_palette1 == nullptr) return;
    File_ReadPalette("IBM.PAL", g_palette1);
    Cutscene_BuildCreditsPalettes(g_palette1, g_palette1);

    Cursor_HideLocked();
    static const uint8_t glyphColours[12] = {0, 0, 12, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    Text_SetGlyphColours(glyphColours, 0, 11);
    g_glyphSpacing = -1;
    Cutscene_SendCreditsPalette(0);

    for (bool first = true;; first = false) {
        if (Cutscene_RollCreditsRound(first)) break;
        Music_PlayById(33);
        Timer_WaitForTick();
    }
    Draw_FadeToPalette(g_palette2, 60);
    Driver_FadeOutMusic();
    GFX_ZeroScreen(-1);
}
