/*
 * Sends colours to the display and changes them over time, by fades and by the steady cycling of
 * three entries. Both paths end in GFX_SetPalette, which compares the wanted palette with
 * g_displayedPalette, the record of what was last sent, and loads just the range that differs. A
 * fade blocks until it is done and works on a copy; the cycling edits g_palette1 in place, does
 * only what its timers allow and so has to be called again and again. The remap builders stand
 * apart and fill lookup tables.
 */
#include "gui/palette.h"

#include "audio/sound.h"
#include "frame/log.h"
#include "frame/timer.h"
#include "gui/gui.h"
#include "video/video.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

uint8_t *g_palette1;
uint8_t *g_palette2;
uint8_t *g_workPalette;
uint8_t g_displayedPalette[768];
uint8_t g_selectedStructureHealthy;
uint8_t g_houseRemap[256];

static struct {
    uint16_t target223 = 12;
    uint16_t target255 = 15;
    uint32_t due239 = 0;
    uint32_t due255 = 0;
    uint32_t due223 = 0;
    uint8_t toggle239 = 0;
} s_paletteCycle;

static bool Palette_EntryDiffers(const uint8_t *a, const uint8_t *b, int entry)
{
    return memcmp(a + 3 * entry, b + 3 * entry, 3) != 0;
}

void GFX_SetPalette(const uint8_t *palette)
{
    if (palette == nullptr) return;
    int first = 0;
    while (first < 256 && !Palette_EntryDiffers(palette, g_displayedPalette, first)) first++;
    if (first == 256) {
        Log_Warning("Useless GFX_SetPalette() call\n");
        return;
    }
    // Entries between the first and last difference go along: if just 10 and 200 differ, 191
    // entries are sent from 10 on.
    int last = 255;
    while (last > first && !Palette_EntryDiffers(palette, g_displayedPalette, last)) last--;
    int count = last - first + 1;
    Video_LoadPaletteRange(palette + 3 * first, static_cast<uint16_t>(first), static_cast<uint16_t>(count));
    memcpy(g_displayedPalette + 3 * first, palette + 3 * first, static_cast<size_t>(3 * count));
}

void Draw_FadeToPalette(const uint8_t *target, uint16_t ticks)
{
    if (target == nullptr) return;
    uint8_t work[768];
    memcpy(work, g_displayedPalette, sizeof(work));
    int largest = 0;
    for (int i = 0; i < 768; i++) largest = std::max(largest, std::abs(target[i] - work[i]));

    // 8.8 fixed point: each step should wait at least two ticks where possible.
    // Computed in 32 bits, so long fades do not wrap.
    uint32_t total = static_cast<uint32_t>(ticks) * 256;
    // With 60 ticks and a largest difference of 63, q is 15360 / 63 = 243; step rises to 3, where
    // delay is 729, about 2.8 ticks. The fade then takes 21 steps of that length, close to the 60
    // ticks asked.
    int step = 1;
    uint32_t delay = total;
    if (largest != 0) {
        uint32_t q = total / static_cast<uint32_t>(largest);
        delay = q;
        while (delay <= 511 && step <= largest) {
            step++;
            delay = static_cast<uint32_t>(step) * q;
        }
    }

    uint32_t due = g_timerSleep;
    uint32_t fraction = 0;
    for (;;) {
        fraction += delay;
        due += fraction >> 8;
        fraction &= 255;
        bool changed = false;
        for (int i = 0; i < 768; i++) {
            int diff = target[i] - work[i];
            if (diff == 0) continue;
            int move = std::min(std::abs(diff), step);
            work[i] = static_cast<uint8_t>(work[i] + (diff > 0 ? move : -move));
            changed = true;
        }
        if (!changed) return;
        GFX_SetPalette(work);
        while (g_timerSleep < due) Timer_WaitForTick();
    }
}

// Moves each component of entry `entry` one unit toward those of `toward`;
// true when something moved.
static bool Palette_StepToward(uint8_t *palette, int entry, int toward)
{
    bool changed = false;
    for (int k = 0; k < 3; k++) {
        uint8_t &c = palette[3 * entry + k];
        uint8_t t = palette[3 * toward + k];
        if (c < t) { c++; changed = true; }
        else if (c > t) { c--; changed = true; }
    }
    return changed;
}

void Draw_CyclePaletteColours()
{
    uint8_t *p = g_palette1;
    if (p != nullptr) {
        bool send = false;

        if (g_timerGUI > s_paletteCycle.due239) {
            int from = (g_selectedStructureHealthy != 0 || s_paletteCycle.toggle239 == 0) ? 15 : 6;
            s_paletteCycle.toggle239 ^= 1;
            if (memcmp(p + 3 * 239, p + 3 * from, 3) != 0) {
                memcpy(p + 3 * 239, p + 3 * from, 3);
                send = true;
            }
            s_paletteCycle.due239 = g_timerGUI + 60;
        }

        if (g_selectionType != 0 && g_timerGUI > s_paletteCycle.due255) {
            bool moved = false;
            // moved keeps the result of the last pass, so it is false when the target was reached
            // before the fourth step, and a new target is then picked in the same turn.
            for (int pass = 0; pass < 4; pass++) moved = Palette_StepToward(p, 255, s_paletteCycle.target255);
            if (!moved) {
                if (s_paletteCycle.target255 != 13) {
                    s_paletteCycle.target255 = 13;
                } else if (g_selectionType != 2) {
                    s_paletteCycle.target255 = 15;
                } else {
                    // While a structure is being placed, the entry swings between 13 and a colour
                    // for the site: 6 when g_placementValid is 0, 5 when it is negative, 15 when
                    // positive.
                    s_paletteCycle.target255 = g_placementValid == 0 ? 6 : (g_placementValid < 0 ? 5 : 15);
                }
            }
            s_paletteCycle.due255 = g_timerGUI + 3;
            send = true;
        }

        if (g_timerGUI > s_paletteCycle.due223) {
            bool moved = false;
            for (int pass = 0; pass < 2; pass++) moved = Palette_StepToward(p, 223, s_paletteCycle.target223);
            if (!moved) s_paletteCycle.target223 = s_paletteCycle.target223 == 12 ? 10 : 12;
            s_paletteCycle.due223 = g_timerGUI + 5;
            send = true;
        }

        if (send) GFX_SetPalette(p);
    }
    Sound_PumpSpeechQueue();
}

void Draw_BuildBlendRemap(const uint8_t *palette, uint8_t *out, uint8_t colour, uint16_t intensity)
{
    if (palette == nullptr || out == nullptr) return;
    int f = (intensity / 2) & 127;
    const uint8_t *target = palette + 3 * colour;
    out[0] = 0;
    for (int i = 1; i < 256; i++) {
        uint8_t blended[3];
        for (int k = 0; k < 3; k++) {
            int pi = palette[3 * i + k];
            // With intensity 128, f is 64: a component of 40 and a target of 20 give 40 - ((20 *
            // 64) >> 7) = 30, halfway.
            blended[k] = static_cast<uint8_t>(pi - (((pi - target[k]) * f) >> 7));
        }
        uint16_t best = 0xFFFF;
        uint8_t bestColour = 0;
        for (int j = 1; j < 256; j++) {
            // An entry other than the blend colour may not map to itself, so even a weak blend
            // picks a different entry. Among equal distances the highest index wins.
            if (j == i && i != colour) continue;
            int sum = 0;
            for (int k = 0; k < 3; k++) {
                int d = palette[3 * j + k] - blended[k];
                sum += d * d;
            }
            uint16_t distance = static_cast<uint16_t>(sum);
            if (distance <= best) {
                best = distance;
                bestColour = static_cast<uint8_t>(j);
            }
        }
        out[i] = bestColour;
    }
}

void Draw_BuildHouseRemap(uint8_t house)
{
    if (house > 5) house = 0;
    for (int i = 0; i < 256; i++) g_houseRemap[i] = static_cast<uint8_t>(i);
    // House 2 turns 144..150 into 176..182; a house above 5 is treated as 0 and changes nothing.
    for (int low = 0; low <= 6; low++) g_houseRemap[144 + low] = static_cast<uint8_t>(144 + 16 * house + low);
}
