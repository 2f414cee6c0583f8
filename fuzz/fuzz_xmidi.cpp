// Extended-MIDI files from memory: the first byte picks the sequence, the
// rest is the file. The sequence is bound, started and played for a bounded
// number of timer ticks, its volume faded on the way, then released. The
// synthesiser is a silent stand-in that takes every message, so that the
// sequencer's own walk over the events is what runs.
#include "fuzz/fuzz_common.h"

#include "audio/mpu.h"
#include "audio/mt32.h"

#include <cstdarg>

uint8_t MT32_Open() { return 1; }
void MT32_Close() {}
void MT32_Reset() {}
void MT32_SendShort(uint32_t) {}
uint16_t MT32_SendSysEx(const uint8_t *, uint16_t length) { return length; }
uint32_t MT32_FillStream(void *, uint8_t *, uint32_t size) { return size; }
void MT32_OnDebugText(void *, const char *, va_list) {}
void MT32_OnLcdMessage(void *, const char *) {}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static bool open = MPU_Open();
    if (!open) return 0;
    FuzzInput in{data, size};
    uint16_t track = in.byte() % 8;
    Bytes file = in.rest();

    static SequenceState states[2];
    int16_t slot = MPU_BindSequence(file.data(), file.size(), track, &states[0]);
    int16_t second = MPU_BindSequence(file.data(), file.size(), 0, &states[1]);
    if (slot >= 0) MPU_StartSequence(static_cast<uint16_t>(slot));
    if (second >= 0) MPU_StartSequence(static_cast<uint16_t>(second));
    // A loop without an interval inside is music that never waits: each tick
    // then interprets the sequencer's whole bound of events, so the ticks are few.
    for (int tick = 0; tick < 250; tick++) {
        MPU_TimerTick();
        if (tick == 100 && slot >= 0) MPU_FadeVolume(static_cast<uint16_t>(slot), 30, 200);
    }
    if (slot >= 0) {
        MPU_GetSequenceState(static_cast<uint16_t>(slot));
        MPU_StopSequence(static_cast<uint16_t>(slot));
        MPU_ReleaseSequence(static_cast<uint16_t>(slot));
    }
    // A playing sequence is released only once it ends; this one's file goes now.
    if (second >= 0) {
        MPU_StopSequence(static_cast<uint16_t>(second));
        MPU_ReleaseSequence(static_cast<uint16_t>(second));
    }
    return 0;
}
