// Sound front end: the speech queue that waiting loops keep going.
#pragma once

#include <cstdint>

uint8_t Sound_PumpSpeechQueue();
