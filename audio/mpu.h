// The extended-MIDI sequencer: up to eight sequences of loaded XMIDI files
// bound to slots and played on the MT-32 from the timer, with the channel
// tables they share and the XMIDI channel locking. The driver layer calls
// the main-line operations; the timer calls MPU_TimerTick. Main thread only.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr int MPU_SLOT_COUNT = 8;
constexpr uint16_t MPU_SLOT_NONE = 0xFFFF;
constexpr int MPU_NOTE_ENTRIES = 32;
constexpr int MPU_LOOP_ENTRIES = 4;
constexpr int MPU_CHANNELS = 16;
constexpr int MPU_CONTROLLERS = 9;     // 7, 1, 10, 11, 64, 114, 110, 111, 112
constexpr uint16_t MPU_LOOP_FREE = 0xFFFF;
constexpr uint8_t MPU_UNSET = 0xFF;
constexpr uint16_t MPU_PITCH_UNSET = 0xFFFF;
constexpr uint8_t MPU_LOCKED = 0x80;
constexpr uint8_t MPU_PROTECTED = 0x40;

// Index of each recorded controller in the `controllers` rows.
enum MpuController : uint8_t {
    MPU_CTRL_VOLUME, MPU_CTRL_MODULATION, MPU_CTRL_PAN, MPU_CTRL_EXPRESSION, MPU_CTRL_SUSTAIN,
    MPU_CTRL_PATCH_BANK, MPU_CTRL_LOCK, MPU_CTRL_PROTECT, MPU_CTRL_VOICE_PROTECT,
};
extern const uint8_t g_mpuControllerNumbers[MPU_CONTROLLERS];

constexpr uint16_t MPU_STATE_STOPPED = 0;
constexpr uint16_t MPU_STATE_PLAYING = 1;
constexpr uint16_t MPU_STATE_ENDED = 2;

// One sequence's playback; owned by the caller, zero-filled before the first
// bind, kept in place with the file image while the slot is bound.
struct SequenceState {
    const uint8_t *evntChunk;      // the "EVNT" chunk's identifier
    const uint8_t *evntEnd;        // one past the event stream: the track ends here at the latest
    const uint8_t *nextEvent;
    uint16_t playState;
    uint8_t freeWhenEnded;
    int16_t delay;
    uint16_t soundingNotes;
    uint16_t volume;               // percent
    uint16_t volumeTarget;
    int32_t volumeFadeElapsed;     // 100 us units
    int32_t volumeFadeStep;
    uint16_t tempoAccumulator;
    uint16_t tempo;
    uint16_t tempoTarget;
    int32_t tempoFadeElapsed;
    int32_t tempoFadeStep;
    uint16_t beat;
    uint16_t measure;
    uint16_t beatsPerMeasure;
    int32_t tickTime;              // 1/16 us
    int32_t beatAccumulator;
    int32_t beatTime;
    const uint8_t *loopStart[MPU_LOOP_ENTRIES];
    uint16_t loopCount[MPU_LOOP_ENTRIES];
    uint8_t channelMap[MPU_CHANNELS];
    uint8_t controllers[MPU_CHANNELS][MPU_CONTROLLERS];
    uint8_t noteOffChannel[MPU_NOTE_ENTRIES];
    uint8_t noteOffNote[MPU_NOTE_ENTRIES];
    int32_t noteOffTicks[MPU_NOTE_ENTRIES];
};

// Shared channel tables: what each MIDI channel was last told.
extern uint8_t g_mpuChannelLock[MPU_CHANNELS];
extern uint8_t g_mpuChannelNoteCount[MPU_CHANNELS];
extern uint16_t g_mpuChannelPitchBend[MPU_CHANNELS];
extern uint8_t g_mpuChannelProgram[MPU_CHANNELS];
extern uint8_t g_mpuChannelControllers[MPU_CHANNELS][MPU_CONTROLLERS];

bool MPU_Open();
void MPU_Close();
// Slot 0..7 of sequence `track` of an XMIDI image of `size` bytes, or -1.
int16_t MPU_BindSequence(const uint8_t *data, size_t size, uint16_t track, SequenceState *state);
// True when the image holds a first "XMID" sequence with its "EVNT" chunk.
bool MPU_HoldsSequence(const uint8_t *data, size_t size);
void MPU_StartSequence(uint16_t slot);
void MPU_StopSequence(uint16_t slot);
void MPU_ReleaseSequence(uint16_t slot);
int16_t MPU_GetSequenceState(uint16_t slot);
uint16_t MPU_GetStateSize();
void MPU_FadeVolume(uint16_t slot, uint16_t volume, uint16_t milliseconds);
void MPU_ApplyVolume(SequenceState *state);
void MPU_ResetSequenceState(SequenceState *state);
// The record bound to a slot, null for a free or invalid slot.
SequenceState *MPU_GetSequence(uint16_t slot);

// Channel locking.
void MPU_LockChannel(SequenceState *state, uint8_t channel);
void MPU_UnlockChannel(SequenceState *state, uint8_t channel);
void MPU_ReleaseChannelNotes(uint8_t channel);
void MPU_RestoreChannel(uint8_t channel);
void MPU_ResetSequenceChannels(SequenceState *state);

// The timed playback, every 8333 us.
void MPU_TimerTick();

// Hands one short message to the synthesiser with the send flag raised.
void MPU_Send(uint8_t status, uint8_t data1, uint8_t data2 = 0);
// For the tick: the send flag, the number of bound slots, and the release of
// a slot whose sequence ended after a deferred release.
bool MPU_IsSendBusy();
uint16_t MPU_GetSequenceCount();
void MPU_FreeSlot(uint16_t slot);
// Note-offs for every timed note the record still holds.
void MPU_ReleaseTimedNotes(SequenceState *state);
// Frees one note-off entry and sends its note-off to the channel the map
// gives now; `soundingNotes` is left to the caller.
void MPU_EndNote(SequenceState *state, int entry);
