// Services of sound and music as the frame, the world and the interface see
// them. Nothing here reports failure: a part that failed to open does nothing.
#pragma once

#include <cstdint>

constexpr uint16_t VOICESET_INTRO = 0xFFFF;
constexpr uint16_t VOICESET_FINALE = 0xFFFE;

extern uint8_t g_voiceEnabled;  // digital voices wanted and available
extern uint8_t g_midiEnabled;   // MIDI music and effects available

void Driver_OpenAll();
void Driver_CloseAll();
void MPU_TimerTick();

void Music_PlayById(uint16_t musicId);
void Music_PlayStartupJingle();
void Driver_FadeOutMusic();
void Driver_HaltMusic();
uint8_t Driver_IsMusicActive();

void Sound_PlayAtTile(uint16_t soundId, uint32_t position);
void Sound_PlayEffect(int16_t soundId);
void Driver_PlayEffect(uint16_t effectId, uint16_t volume);
void Driver_HaltEffectsIfOpen();

void Sound_LoadVoiceSet(uint16_t voiceSet);
void Sound_FreeVoices();
void Sound_PlayVoice(uint16_t row);
void Driver_PlayVoice(const uint8_t *image, uint32_t size, int16_t priority);
uint8_t Driver_IsVoiceActive();
uint8_t Sound_PumpSpeechQueue();
void Sound_PlayFeedback(int16_t feedbackId);

// The last feedback and voice rows asked for (-1 none yet): the silent state
// plays nothing, so this is all that shows which one the game chose.
extern int16_t g_soundLastFeedback;
extern int16_t g_soundLastVoice;
