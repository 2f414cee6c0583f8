// Stand-in of the sound front end: nothing is queued or played. The music
// number is still tracked, because callers rely on repeats of the current
// number being ignored.
#include "audio/sound.h"

static uint16_t s_currentMusicId;

void Music_PlayById(uint16_t musicId)
{
    if (musicId > 37 || musicId == s_currentMusicId) return;
    s_currentMusicId = musicId;
}

void Music_PlayStartupJingle() {}

void Sound_PlayAtTile(uint16_t soundId, uint32_t position)
{
    (void)soundId;
    (void)position;
}

void Sound_PlayEffect(int16_t soundId) { (void)soundId; }

void Sound_LoadVoiceSet(uint16_t voiceSet) { (void)voiceSet; }
void Sound_FreeVoices() {}
int16_t g_soundLastFeedback = -1;
int16_t g_soundLastVoice = -1;

void Sound_PlayVoice(uint16_t row) { g_soundLastVoice = static_cast<int16_t>(row); }

uint8_t Sound_PumpSpeechQueue() { return 0; }
void Sound_PlayFeedback(int16_t feedbackId) { g_soundLastFeedback = feedbackId; }
