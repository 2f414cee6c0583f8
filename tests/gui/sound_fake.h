// A recording sound front end linked into the interface tests in place of the
// real one: it plays nothing and keeps, in order, the music, effects,
// feedback and voice sets the screens asked for, with the interface tick.
#pragma once

#include <cstdint>
#include <vector>

struct SoundFakeEvent {
    char kind;          // 'M' music, 'E' effect, 'F' feedback, 'V' voice set
    int id;
    uint32_t tick;      // g_timerGUI when it was asked for
    uint8_t probe;      // what g_soundFakeProbe gave then, or 0
};

extern std::vector<SoundFakeEvent> g_soundFakeEvents;
// A test's look at the screen at the moment of each request.
extern uint8_t (*g_soundFakeProbe)();

// The ids of one kind, in order.
std::vector<int> SoundFake_Ids(char kind);
