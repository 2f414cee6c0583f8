// Input recording and replay.
#pragma once

#include <cstdint>

void Input_SetLogMode(uint8_t mode, const char *filename);
