// Input records in the recorder's file layout, for hand-made replays and for
// reading back what a recorded session wrote: value, delay, and x, y for the
// pointer events (key number 45 or 65 to 68 in the low byte).
#pragma once

#include "tools/bytes.h"

#include <cstdint>
#include <vector>

struct InputLogRecord {
    uint16_t value;
    uint16_t delay;
    uint16_t x = 0, y = 0;   // written and read only for pointer events

    bool operator==(const InputLogRecord &) const = default;
};

bool InputLog_HasPosition(uint16_t value);
Bytes InputLog_Write(const std::vector<InputLogRecord> &records);
// The whole records of a file; a truncated tail is left out.
std::vector<InputLogRecord> InputLog_Parse(const Bytes &file);
