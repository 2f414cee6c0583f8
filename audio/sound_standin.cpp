// Stand-in until the sound front end exists: no voice is ever queued and no
// music or effect plays, so there is nothing to start or stop.
#include "audio/sound.h"

uint8_t Sound_PumpSpeechQueue()
{
    return 0;
}

void Music_PlayById(uint16_t musicId)
{
    (void)musicId;
}

void Sound_PlayAtTile(uint16_t soundId, uint32_t position)
{
    (void)soundId;
    (void)position;
}
