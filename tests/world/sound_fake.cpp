// Every function of the front end is defined here, so the real one is never
// linked into this program (a missing one would make the link fail on the
// name defined twice).
#include "tests/world/sound_fake.h"

#include "audio/sound.h"

int16_t g_soundLastFeedback = -1;
int16_t g_soundLastVoice = -1;
int16_t g_soundLastAtTile = -1;
uint32_t g_soundLastAtTilePosition;
uint32_t g_soundPumpCount;

void Music_PlayById(uint16_t) {}
void Music_PlayStartupJingle() {}
void Sound_PlayAtTile(uint16_t soundId, uint32_t position)
{
    g_soundLastAtTile = static_cast<int16_t>(soundId);
    g_soundLastAtTilePosition = position;
}
void Sound_PlayEffect(int16_t) {}
void Sound_Init() {}
void Sound_LoadVoiceSet(uint16_t) {}
void Sound_FreeVoices() {}
uint8_t *Sound_LoadVoiceFile(const char *, uint32_t *) { return nullptr; }
void Sound_PlayVoice(uint16_t row) { g_soundLastVoice = static_cast<int16_t>(row); }
uint8_t Sound_PumpSpeechQueue()
{
    g_soundPumpCount++;
    return 0;
}
void Sound_PlayFeedback(int16_t feedbackId) { g_soundLastFeedback = feedbackId; }
