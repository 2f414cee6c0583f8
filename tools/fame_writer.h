// Hall-of-fame files for tests: the plain 128-byte table built field by
// field, scrambled with the engine's own routine, with helpers to damage it.
#pragma once

#include "tools/bytes.h"

#include <string>
#include <vector>

struct FameEntry {
    std::string name;        // written as given, up to 6 bytes, no terminator forced
    uint16_t score = 0;
    uint16_t rankIndex = 0;
    uint16_t campaignStep = 0;
    uint8_t houseId = 0;
};

// The plain table: each entry 16 bytes, padded with zero entries to 8.
Bytes FameWriter_Plain(const std::vector<FameEntry> &entries);
// The file's bytes: the given plain bytes (of any length) scrambled.
Bytes FameWriter_Scrambled(Bytes plain);
