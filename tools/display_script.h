// Window-system events for tests of whole runs: each goes into SDL's queue
// (the dummy driver's) at its display tick, counted from the display's
// opening, and reaches the program through the display tick as a user's key,
// pointer or window close would.
#pragma once

#include <cstdint>
#include <span>

enum class ScriptedEventKind : uint8_t { Scancode, Pointer, Quit };

struct ScriptedEvent {
    uint32_t tick;
    ScriptedEventKind kind;
    uint8_t scancode;      // PC scan code, bit 7 set for a release
    uint16_t x, y;         // pointer in logical units (game units with the nearest filter)
    uint8_t left, right;   // buttons held
};

// Copies the events (a new script replaces the old) and puts the pusher on
// the timer at the display's rate; call before the program starts its timer.
void DisplayScript_Load(std::span<const ScriptedEvent> events);
// Pushes one event at once (its tick is not looked at).
void DisplayScript_Push(const ScriptedEvent &event);
// The display's next open fails as when SDL cannot start its video.
void DisplayScript_FailOpen();
