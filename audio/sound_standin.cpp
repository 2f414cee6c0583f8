// Stand-in until the sound front end exists: no voice is ever queued and no
// music plays, so there is nothing to start or stop.
#include "audio/sound.h"

uint8_t Sound_PumpSpeechQueue()
{
    return 0;
}

void Music_PlayById(uint16_t musicId)
{
    (void)musicId;
}
