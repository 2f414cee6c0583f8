// The display without a window: the frame buffer in memory, the colour table
// kept, and events a test hands in, delivered at given display ticks.
#pragma once

#include <cstdint>
#include <span>

enum class HeadlessEventKind : uint8_t { Scancode, Pointer, Quit };

struct HeadlessEvent {
    uint32_t tick;  // display tick (counting from 0 after Video_Open) at which it arrives
    HeadlessEventKind kind;
    uint8_t scancode;
    uint16_t x, y;
    uint8_t left, right;
};

// Events are copied; a new script replaces the old one.
void VideoHeadless_Script(std::span<const HeadlessEvent> events);
void VideoHeadless_FailOpen(bool fail);
uint32_t VideoHeadless_Ticks();
uint32_t VideoHeadless_Colour(uint8_t index);  // ARGB
