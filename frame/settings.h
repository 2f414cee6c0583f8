// The settings record kept in "tolm.cfg".
#pragma once

#include <cstdint>

struct Settings {
    uint8_t unused[8];
    uint8_t language;   // 0 English, 1 French, 2 German, 3 Italian, 4 Spanish
    uint8_t check;
};
