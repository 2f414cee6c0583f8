// Stand-in until the sound front end exists: no voice is ever queued.
#include "audio/sound.h"

uint8_t Sound_PumpSpeechQueue()
{
    return 0;
}
