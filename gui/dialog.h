// Dialog windows.
#pragma once

#include <cstdint>

bool Dialog_SavegameWindow(uint8_t saving);
