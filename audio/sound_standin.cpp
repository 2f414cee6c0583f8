// Stands in for the sound front end until it is built: no music plays, so
// there is nothing to start or stop.
#include "audio/sound.h"

void Music_PlayById(uint16_t musicId)
{
    (void)musicId;
}
