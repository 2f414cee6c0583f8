// The sound front end: music by number, sounds at a map position (a voice
// when one is loaded for them, else a MIDI effect of the current music
// file), the voice sets of each part of the game, voices by speech priority
// and the queue that speaks feedback. Called by the frame, the world and the
// interface on the main thread; nothing here reports failure: a part that
// failed to open does nothing.
#pragma once

#include "audio/driver.h"

#include <cstdint>

constexpr uint16_t VOICESET_INTRO = 0xFFFF;
constexpr uint16_t VOICESET_FINALE = 0xFFFE;

constexpr uint16_t MUSIC_COUNT = 38;
constexpr uint16_t SOUND_COUNT = 120;      // sound ids 0..119
constexpr uint16_t VOICE_ROW_COUNT = 131;      // rows of g_soundTable
constexpr uint16_t FEEDBACK_COUNT = 94;
constexpr uint16_t VOICE_NONE = 0xFFFF;

struct MusicRow {
    const char *name;      // base name of the extended-MIDI file, null = none
    uint16_t track;        // sequence within that file
};

// The entry's first character is its kind mark: '+', '%', '/', '-', '?', or
// a letter for a voice of every set. See Sound_LoadVoiceSet.
struct VoiceRow {
    const char *entry;
    uint16_t priority;
};

struct FeedbackRow {
    uint16_t voices[5];    // g_soundTable rows spoken in language 0, VOICE_NONE after the last
    uint16_t messageId;    // string shown when voices cannot speak it
    int16_t soundId;       // MIDI sound played with the message, -1 = none
};

extern const MusicRow g_musicTable[MUSIC_COUNT];
extern const VoiceRow g_soundTable[VOICE_ROW_COUNT];
extern const int16_t g_soundVoiceMap[SOUND_COUNT];      // voice row of a sound, -1 = MIDI only
extern const FeedbackRow g_feedbackTable[FEEDBACK_COUNT];
extern const uint16_t g_feedbackVoices[FEEDBACK_COUNT][5];   // spoken in languages 1..4

void Music_PlayById(uint16_t musicId);
void Music_PlayStartupJingle();

// position: a WorldPos as x | y << 16; 0 = a sound without a place.
void Sound_PlayAtTile(uint16_t soundId, uint32_t position);
void Sound_PlayEffect(int16_t soundId);

// A HouseId 0..5, VOICESET_INTRO or VOICESET_FINALE; other sets are ignored.
// The front end as the program starts it, before the drivers open: no voice
// set asked for, nothing to speak, no music chosen.
void Sound_Init();
void Sound_LoadVoiceSet(uint16_t voiceSet);
void Sound_FreeVoices();
// The whole data file in a new buffer of its size rounded up to even (stored
// through size), or null when it does not exist.
uint8_t *Sound_LoadVoiceFile(const char *name, uint32_t *size);
void Sound_PlayVoice(uint16_t row);
// True while speech is in progress; plays the next queued voice when the
// last one has ended.
uint8_t Sound_PumpSpeechQueue();
// A feedback id 0..93, -1 nothing, -2 silence the speech and clear the message.
void Sound_PlayFeedback(int16_t feedbackId);
