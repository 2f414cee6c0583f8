// Writes extended-MIDI files for tests: an event stream built call by call,
// wrapped as a lone "FORM" of type "XMID" or as a "CAT " of several behind
// the usual "FORM" "XDIR" directory. Chunks carry no pad bytes.
#pragma once

#include "tools/bytes.h"

#include <vector>

struct XmiEvents {
    Bytes out;

    XmiEvents &wait(uint32_t steps);   // interval bytes, 127 at most each; 0 writes one 0x00
    XmiEvents &note(uint8_t channel, uint8_t note, uint8_t velocity, uint32_t duration);
    XmiEvents &control(uint8_t channel, uint8_t controller, uint8_t value);
    XmiEvents &program(uint8_t channel, uint8_t program);
    XmiEvents &pitchBend(uint8_t channel, uint8_t low, uint8_t high);
    XmiEvents &sysEx(const Bytes &data);   // the data after 0xF0, its length before it
    XmiEvents &meta(uint8_t type, const Bytes &data);
    XmiEvents &end();                      // end-of-track meta event
    XmiEvents &raw(const Bytes &bytes);
};

Bytes Xmi_Number(uint32_t value);   // variable-length number, 7 bits a byte
// One sequence: "FORM" "XMID" holding a "TIMB" chunk and the "EVNT" chunk.
Bytes Xmi_Sequence(const XmiEvents &events);
// Several sequences: "FORM" "XDIR" with the count, then "CAT " "XMID".
Bytes Xmi_Collection(const std::vector<XmiEvents> &sequences);
