// Sound and music in the state where every driver failed to open: nothing
// plays and every query says so. The music number is still tracked, because
// callers rely on repeats of the current number being ignored.
#include "audio/sound.h"

uint8_t g_voiceEnabled = 1;
uint8_t g_midiEnabled = 1;

static uint16_t s_currentMusicId;

void Driver_OpenAll()
{
    g_midiEnabled = 0;
    g_voiceEnabled = 0;
}

void Driver_CloseAll() {}
void MPU_TimerTick() {}

void Music_PlayById(uint16_t musicId)
{
    if (musicId > 37 || musicId == s_currentMusicId) return;
    s_currentMusicId = musicId;
}

void Music_PlayStartupJingle() {}
void Driver_FadeOutMusic() {}
void Driver_HaltMusic() {}
uint8_t Driver_IsMusicActive() { return 0; }

void Sound_PlayAtTile(uint16_t soundId, uint32_t position)
{
    (void)soundId;
    (void)position;
}

void Sound_PlayEffect(int16_t soundId) { (void)soundId; }

void Driver_PlayEffect(uint16_t effectId, uint16_t volume)
{
    (void)effectId;
    (void)volume;
}

void Driver_HaltEffectsIfOpen() {}
void Sound_LoadVoiceSet(uint16_t voiceSet) { (void)voiceSet; }
void Sound_FreeVoices() {}
int16_t g_soundLastFeedback = -1;
int16_t g_soundLastVoice = -1;

void Sound_PlayVoice(uint16_t row) { g_soundLastVoice = static_cast<int16_t>(row); }

void Driver_PlayVoice(const uint8_t *image, uint32_t size, int16_t priority)
{
    (void)image;
    (void)size;
    (void)priority;
}

uint8_t Driver_IsVoiceActive() { return 0; }
uint8_t Sound_PumpSpeechQueue() { return 0; }
void Sound_PlayFeedback(int16_t feedbackId) { g_soundLastFeedback = feedbackId; }
