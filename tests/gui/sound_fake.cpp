// Every function of the front end is defined here, so the real one is never
// linked into this program (a missing one would make the link fail on the
// name defined twice). Its tables (audio/sound_tables.cpp) stay the real ones.
#include "tests/gui/sound_fake.h"

#include "audio/sound.h"
#include "frame/timer.h"

std::vector<SoundFakeEvent> g_soundFakeEvents;
uint8_t (*g_soundFakeProbe)();

static void SoundFake_Record(char kind, int id)
{
    g_soundFakeEvents.push_back({kind, id, g_timerGUI, g_soundFakeProbe != nullptr ? g_soundFakeProbe() : uint8_t{0}});
}

std::vector<int> SoundFake_Ids(char kind)
{
    std::vector<int> ids;
    for (const SoundFakeEvent &e : g_soundFakeEvents) {
        if (e.kind == kind) ids.push_back(e.id);
    }
    return ids;
}

void Music_PlayById(uint16_t musicId) { SoundFake_Record('M', musicId); }
void Music_PlayStartupJingle() {}
void Sound_PlayAtTile(uint16_t soundId, uint32_t) { SoundFake_Record('E', soundId); }
void Sound_PlayEffect(int16_t soundId) { SoundFake_Record('E', soundId); }
void Sound_Init() {}
void Sound_LoadVoiceSet(uint16_t voiceSet) { SoundFake_Record('V', voiceSet); }
void Sound_FreeVoices() {}
uint8_t *Sound_LoadVoiceFile(const char *, uint32_t *) { return nullptr; }
void Sound_PlayVoice(uint16_t) {}
uint8_t Sound_PumpSpeechQueue() { return 0; }
void Sound_PlayFeedback(int16_t feedbackId) { SoundFake_Record('F', feedbackId); }
