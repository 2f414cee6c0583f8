// The sequencer's timed playback: 120 calls a second, each advancing every
// playing sequence by its tempo, timing out notes and interpreting the
// events that fall due, then moving tempo and volume fades along.
#include "audio/mpu.h"

#include "audio/mt32.h"
#include "frame/log.h"

#include <algorithm>
#include <cstring>

// Events interpreted in one run at most: a stream that never waits (a loop
// with no interval in its body) must not keep the main thread nor flood the
// synthesiser's queue. Real music has a few dozen events at one instant (the
// set-up of every channel at the start); the rest waits for the next step.
constexpr int MPU_EVENTS_PER_RUN = 128;
// Data bytes without the leading 0xF0, for which s_sysExBuffer has one byte more.
constexpr uint32_t MPU_SYSEX_DATA_MAX = 319;
// One call's share of a fade in units of 100 us: 8333 us make 83 whole units.
constexpr int32_t MPU_FADE_UNITS_PER_CALL = 83;

// Set while MPU_TimerTick works, so that a nested call returns at once instead of advancing the
// sequences twice.
static uint8_t s_tickRunning;
// The slot being advanced. MPU_EndOfTrack gets only the record and needs this to free the right
// slot.
static uint16_t s_tickSlot = MPU_SLOT_NONE;
static uint8_t s_sysExBuffer[MPU_SYSEX_DATA_MAX + 1];

// Reads an event of the stream; past the end of the "EVNT" chunk `ok`
// clears and every read gives 0.
struct MpuEventReader {
    const uint8_t *p;
    const uint8_t *end;
    // Once cleared it stays cleared, so a caller can read several fields and test it once at the
    // end.
    bool ok = true;

    size_t left() const { return static_cast<size_t>(end - p); }
    uint8_t byte()
    {
        if (p >= end) {
            ok = false;
            return 0;
        }
        return *p++;
    }
    // Reads a variable-length number, seven bits a byte with the high bit meaning that more
    // follow: 0x81 0x48 gives 1 * 128 + 72 = 200. A number cut off by the end of the chunk gives 0
    // with `ok` cleared.
    uint32_t number()
    {
        uint32_t value = 0;
        for (;;) {
            const uint8_t b = byte();
            if (!ok) return 0;
            value = (value << 7) | (b & 0x7F);
            if ((b & 0x80) == 0) return value;
        }
    }
    // Steps over `n` data bytes; false (and nothing skipped) when the stream
    // holds fewer.
    const uint8_t *take(uint32_t n)
    {
        // Compares the count with what is left instead of forming p + n, which could run past the
        // image for a huge length.
        if (!ok || n > left()) {
            ok = false;
            return nullptr;
        }
        const uint8_t *start = p;
        p += n;
        return start;
    }
};

static void MPU_EndOfTrack(SequenceState *state)
{
    // The channels are given back first, while the record is still bound: MPU_ReleaseChannelNotes
    // finds notes only through bound slots.
    MPU_ResetSequenceChannels(state);
    state->playState = MPU_STATE_ENDED;
    if (state->freeWhenEnded != 0) MPU_FreeSlot(s_tickSlot);
}

static void MPU_XMIDIMeta(SequenceState *state, MpuEventReader *event, const uint8_t *eventStart)
{
    const uint8_t type = event->byte();
    const uint32_t length = event->number();
    // The payload is stepped over before the type is looked at, so the stream stays in step for
    // ignored types as well.
    const uint8_t *data = event->take(length);
    if (data == nullptr) return;

    switch (type) {
    case 0x2F:
        MPU_EndOfTrack(state);
        break;
    case 0x51:
        // The three bytes are microseconds per quarter note, shifted four bits further to give
        // 1/16 us. For example 07 A1 20 is 500000 us and becomes 8000000.
        if (length >= 3) state->beatTime = (data[0] << 20) | (data[1] << 12) | (data[2] << 4);
        break;
    case 0x58:
        if (length >= 2) {
            // A beat finer than a 1/256 note means nothing musically and
            // would shift the step length out of its field.
            const int d = std::min<int>(data[1], 8);
            state->beatsPerMeasure = data[0];
            // The second byte is the beat's note value as a power of two. A quarter (2) gives
            // 133333, which is 8333 us in 1/16 us; an eighth (3) gives 266666, so its beats pass
            // twice as fast against the same beatTime.
            state->tickTime = d >= 2 ? 133333 << (d - 2) : 133333 >> (2 - d);
            state->beatAccumulator = state->tickTime;
        }
        break;
    case 0x06: case 0x21: case 0x54: case 0x59:
        break;
    default:
        Log_Warning("MPU_XMIDIMeta() type=%02X len=%hu", type, static_cast<unsigned short>(length));
        Log_Warning("  ignored data :");
        for (const uint8_t *b = eventStart; b < event->p; b++) Log_Warning(" %02X", *b);
        Log_Warning("\n");
        break;
    }
}

static void MPU_SysEx(MpuEventReader *event)
{
    const uint32_t length = event->number();
    const uint8_t *data = event->take(length);
    if (data == nullptr) return;
    // Tested after the bytes were taken, so an oversized message is dropped and the track
    // continues with the next event.
    if (length > MPU_SYSEX_DATA_MAX) {
        Log_Warning("MPU: system exclusive message of %u bytes dropped\n", static_cast<unsigned>(length));
        return;
    }
    // The stream's length does not count the status byte, so it is put back in front and the
    // length sent is one more.
    s_sysExBuffer[0] = 0xF0;
    std::memcpy(s_sysExBuffer + 1, data, length);
    MT32_SendSysEx(s_sysExBuffer, static_cast<uint16_t>(length + 1));
}

// The sequence's own row tells MPU_ResetSequenceChannels what to undo at the end; the shared row
// is what MPU_RestoreChannel sends after a lock. Both are indexed by the channel written in the
// event.
static void MPU_StoreController(SequenceState *state, uint8_t ch, MpuController index, uint8_t value)
{
    state->controllers[ch][index] = value;
    g_mpuChannelControllers[ch][index] = value;
}

static void MPU_ControlChange(SequenceState *state, uint8_t ch, bool locked, uint8_t controller, uint8_t value,
                              MpuEventReader *event, const uint8_t *eventStart)
{
    const uint8_t mapped = state->channelMap[ch] & 0x0F;
    switch (controller) {
    case 7: {
        state->controllers[ch][MPU_CTRL_VOLUME] = value;
        // The sequence keeps the unscaled value and the shared table the scaled one. At 50 percent
        // a 100 is sent as 50; at 150 percent it would be 150 and is capped at 127.
        const uint8_t scaled = static_cast<uint8_t>(std::min<uint32_t>(127, static_cast<uint32_t>(value) * state->volume / 100));
        g_mpuChannelControllers[ch][MPU_CTRL_VOLUME] = scaled;
        if (!locked) MPU_Send(0xB0 | mapped, 7, scaled);
        return;
    }
    case 1: case 10: case 11: case 64: case 112: case 114: {
        // Each controller of this case must be in g_mpuControllerNumbers: for a missing one the
        // search returns the end, and the index would lie outside the row.
        const uint8_t *at = std::find(g_mpuControllerNumbers, g_mpuControllerNumbers + MPU_CONTROLLERS, controller);
        MPU_StoreController(state, ch, static_cast<MpuController>(at - g_mpuControllerNumbers), value);
        if (!locked) MPU_Send(0xB0 | mapped, controller, value);
        return;
    }
    case 110:
        MPU_StoreController(state, ch, MPU_CTRL_LOCK, value);
        if (value >= 64) MPU_LockChannel(state, ch);
        else MPU_UnlockChannel(state, ch);
        return;
    case 111:
        MPU_StoreController(state, ch, MPU_CTRL_PROTECT, value);
        if (value >= 64) g_mpuChannelLock[ch] |= MPU_PROTECTED;
        return;
    case 115: case 116:
        // A loop start takes the first free entry, so nested loops lie in order with the innermost
        // last. When all four are in use the start is ignored.
        for (int i = 0; i < MPU_LOOP_ENTRIES; i++) {
            if (state->loopCount[i] != MPU_LOOP_FREE) continue;
            state->loopCount[i] = value;
            state->loopStart[i] = eventStart;
            return;
        }
        return;
    case 117: {
        if (value < 64) return;
        // The last used entry belongs to the innermost open loop. A loop end without an open loop
        // is ignored.
        int i = MPU_LOOP_ENTRIES - 1;
        while (i >= 0 && state->loopCount[i] == MPU_LOOP_FREE) i--;
        if (i < 0) return;
        // The count is the number of times the body plays. With 2, the first end leaves 1 and
        // jumps back, the second reaches 0, frees the entry and goes on. A count of 0 is not
        // decremented and repeats without end.
        if (state->loopCount[i] != 0 && --state->loopCount[i] == 0) {
            state->loopCount[i] = MPU_LOOP_FREE;
            return;
        }
        // Status, controller and value take three bytes. Jumping to the start event itself would
        // open another loop entry on each pass.
        event->p = state->loopStart[i] + 3;   // the event after the loop start
        return;
    }
    default:
        if (!locked) MPU_Send(0xB0 | mapped, controller, value);
        return;
    }
}

static void MPU_Note(SequenceState *state, uint8_t ch, bool locked, MpuEventReader *event)
{
    const uint8_t note = event->byte();
    const uint8_t velocity = event->byte();
    const uint32_t duration = event->number();
    // The fields are read before this test, so a note held back by a lock still leaves the reader
    // at the next event.
    if (!event->ok || locked) return;

    int entry = 0;
    while (entry < MPU_NOTE_ENTRIES && state->noteOffChannel[entry] != MPU_UNSET) entry++;
    // With the table full, entry 0 is reused. It is already counted, so soundingNotes stays as it
    // is.
    if (entry == MPU_NOTE_ENTRIES) entry = 0;
    else state->soundingNotes++;
    const uint8_t mapped = state->channelMap[ch] & 0x0F;
    state->noteOffNote[entry] = note;
    // The written channel is stored, not the mapped one, because MPU_EndNote looks up the map when
    // the note ends.
    state->noteOffChannel[entry] = ch;
    // MPU_TimeNotes ends a note when the count falls below 0, hence the 1 taken off: a duration of
    // 2 is stored as 1, goes to 0 and then to -1 on the second step. Durations 0 and 1 both end on
    // the next step.
    state->noteOffTicks[entry] = static_cast<int32_t>(std::min<uint32_t>(duration, INT32_MAX)) - 1;
    g_mpuChannelNoteCount[mapped]++;
    MPU_Send(0x90 | mapped, note, velocity);
}

static void MPU_Event(SequenceState *state, uint8_t status, MpuEventReader *event, const uint8_t *eventStart)
{
    if (status == 0xF0) {
        MPU_SysEx(event);
        return;
    }
    if (status == 0xFF) {
        MPU_XMIDIMeta(state, event, eventStart);
        return;
    }
    if (status > 0xF0) {
        Log_Error("status = %02X\n", status);
        return;
    }

    const uint8_t type = status & 0xF0;
    const uint8_t ch = status & 0x0F;
    // The lock is tested on the channel number written in the event, while messages go out on the
    // mapped one. A sequence thus reaches its taken channel through its map, and events written
    // for that channel's own number are held back.
    const bool locked = (g_mpuChannelLock[ch] & MPU_LOCKED) != 0;
    const uint8_t mapped = state->channelMap[ch] & 0x0F;
    switch (type) {
    case 0x80: case 0x90:
        MPU_Note(state, ch, locked, event);
        return;
    case 0xB0: {
        const uint8_t controller = event->byte();
        const uint8_t value = event->byte();
        if (event->ok) MPU_ControlChange(state, ch, locked, controller, value, event, eventStart);
        return;
    }
    case 0xC0: {
        const uint8_t program = event->byte();
        if (!event->ok) return;
        // Recorded even while the channel is locked, so that MPU_RestoreChannel can send the
        // latest program.
        g_mpuChannelProgram[ch] = program;
        if (!locked) MPU_Send(0xC0 | mapped, program);
        return;
    }
    case 0xD0: {
        const uint8_t pressure = event->byte();
        if (event->ok && !locked) MPU_Send(0xD0 | mapped, pressure);
        return;
    }
    default: {   // 0xA0 key pressure, 0xE0 pitch bend
        const uint8_t first = event->byte();
        const uint8_t second = event->byte();
        if (!event->ok) return;
        if (type == 0xE0) g_mpuChannelPitchBend[ch] = static_cast<uint16_t>(first | (second << 8));
        if (!locked) MPU_Send(type | mapped, first, second);
        return;
    }
    }
}

// Interprets events up to the next interval. The end of the chunk, or an
// event cut short by it, ends the track.
static void MPU_Interpret(SequenceState *state)
{
    for (int n = 0; n < MPU_EVENTS_PER_RUN; n++) {
        MpuEventReader event{state->nextEvent, state->evntEnd};
        const uint8_t *eventStart = event.p;
        const uint8_t status = event.byte();
        // A byte below 0x80 is no status but a wait in steps. Waits of 0 and 1 both resume on the
        // next step, since MPU_Steps decrements before it tests.
        if (event.ok && status < 0x80) {
            state->delay = status;
            state->nextEvent = event.p;
            return;
        }
        if (event.ok) MPU_Event(state, status, &event, eventStart);
        // Catches both a missing status byte and an event whose handler ran out of data.
        if (!event.ok) {
            state->nextEvent = state->evntEnd;
            MPU_EndOfTrack(state);
            return;
        }
        state->nextEvent = event.p;
        if (state->playState != MPU_STATE_PLAYING) return;
    }
    // The limit was reached with events still due; they go on at the next step from nextEvent.
    state->delay = 1;
}

static void MPU_TimeNotes(SequenceState *state)
{
    // Stops early once no note sounds, which relies on soundingNotes matching the number of used
    // entries.
    for (int i = 0; i < MPU_NOTE_ENTRIES && state->soundingNotes != 0; i++) {
        if (state->noteOffChannel[i] == MPU_UNSET) continue;
        if (--state->noteOffTicks[i] >= 0) continue;
        MPU_EndNote(state, i);
        state->soundingNotes--;
    }
}

static void MPU_Steps(SequenceState *state)
{
    // The tempo is a percentage, and the remainder carries over. At 150 the calls give one and two
    // steps in turn; at 50, one step every second call.
    state->tempoAccumulator += state->tempo;
    while (state->tempoAccumulator >= 100) {
        state->tempoAccumulator -= 100;
        state->beatAccumulator += state->tickTime;
        if (state->beatAccumulator >= state->beatTime) {
            state->beatAccumulator -= state->beatTime;
            if (++state->beat >= state->beatsPerMeasure) {
                state->measure++;
                state->beat = 0;
            }
        }
        // Notes are timed before new events are read. A note ending now is released before the
        // same key is struck again, and a note starting now does not lose a step of its length.
        MPU_TimeNotes(state);
        if (--state->delay <= 0) MPU_Interpret(state);
        if (state->playState != MPU_STATE_PLAYING) return;
    }
}

// Moves `value` toward `target` by one unit per `step` units of elapsed
// time; true when it moved.
static bool MPU_Fade(uint16_t *value, uint16_t target, int32_t *elapsed, int32_t step)
{
    if (*value == target) return false;
    // Keeps the division below from dividing by zero.
    if (step < 1) step = 1;
    // Time short of a whole unit is carried over. With a step of 200 the calls reach 83, 166 and
    // 249; the third moves one unit and keeps 49.
    const int32_t time = *elapsed + MPU_FADE_UNITS_PER_CALL;
    const int32_t units = time / step;
    *elapsed = time - units * step;
    if (units == 0) return false;
    if (*value < target) *value = static_cast<uint16_t>(std::min<int32_t>(target, *value + units));
    else *value = static_cast<uint16_t>(std::max<int32_t>(target, *value - units));
    return true;
}

void MPU_TimerTick()
{
    // A tick that arrives while a message is being sent is skipped, not made up later.
    if (MPU_IsSendBusy() || s_tickRunning != 0) return;
    s_tickRunning = 1;
    s_tickSlot = MPU_SLOT_NONE;
    // Taken before the loop, since a track that ends may free its slot on the way. The scan stops
    // once that many bound slots were visited.
    const uint16_t count = MPU_GetSequenceCount();
    uint16_t visited = 0;
    for (uint16_t slot = 0; slot < MPU_SLOT_COUNT && visited < count; slot++) {
        SequenceState *state = MPU_GetSequence(slot);
        if (state == nullptr) continue;
        visited++;
        s_tickSlot = slot;
        if (state->playState != MPU_STATE_PLAYING) continue;
        MPU_Steps(state);
        // The track may have ended, and its slot been freed, during the steps; its fades are then
        // left alone.
        if (state->playState != MPU_STATE_PLAYING) continue;
        MPU_Fade(&state->tempo, state->tempoTarget, &state->tempoFadeElapsed, state->tempoFadeStep);
        // The volume is sent again only when it really moved, which spares the synthesiser
        // needless messages.
        if (MPU_Fade(&state->volume, state->volumeTarget, &state->volumeFadeElapsed, state->volumeFadeStep)) {
            MPU_ApplyVolume(state);
        }
    }
    s_tickRunning = 0;
}
