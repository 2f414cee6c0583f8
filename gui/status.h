// The status line at the top of the game screen: three text slots (shown,
// next, pending) where texts scroll in by importance and stay at least 900
// ticks. Its two lines are composed on work screen 1, rows 0..23.
#pragma once

#include <cstdint>

enum { SLOT_SHOWN, SLOT_NEXT, SLOT_PENDING, STATUS_SLOT_COUNT };

struct StatusSlot {
    char text[80];
    int16_t importance;
};

struct StatusLine {
    StatusSlot slots[STATUS_SLOT_COUNT];   // shown, next (scrolling in), pending
    uint8_t scrolling;
    uint16_t step;         // 10 down to 0
    uint32_t holdUntil;    // g_timerGUI value until which the shown text stays
};

extern uint8_t g_statusRedraw;   // the two lines must be composed again

const StatusLine *Status_Peek();   // the two lines must be composed again

// Offers a text (a format of the program's own, or NULL) at an importance and
// advances the scrolling; -1 clears the line, -2 first drops the waiting texts.
// Texts are cut at 79 characters.
void Status_PostMessage(const char *format, int importance, ...) __attribute__((format(printf, 1, 3)));
