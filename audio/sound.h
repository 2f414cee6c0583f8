// Services of sound and music as the frame, the world and the interface see
// them. Nothing here reports failure: a part that failed to open does nothing.
#pragma once

#include "audio/driver.h"

#include <cstdint>

constexpr uint16_t VOICESET_INTRO = 0xFFFF;
constexpr uint16_t VOICESET_FINALE = 0xFFFE;

void Music_PlayById(uint16_t musicId);
void Music_PlayStartupJingle();

void Sound_PlayAtTile(uint16_t soundId, uint32_t position);
void Sound_PlayEffect(int16_t soundId);

void Sound_LoadVoiceSet(uint16_t voiceSet);
void Sound_FreeVoices();
void Sound_PlayVoice(uint16_t row);
uint8_t Sound_PumpSpeechQueue();
void Sound_PlayFeedback(int16_t feedbackId);

// The last feedback and voice rows asked for (-1 none yet): the silent state
// plays nothing, so this is all that shows which one the game chose.
extern int16_t g_soundLastFeedback;
extern int16_t g_soundLastVoice;
