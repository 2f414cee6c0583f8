/*
 * Keeps a table of playing sequences taken from extended-MIDI images and sends their channel
 * messages to the MT-32 back end. Binding finds a sequence's event chunk and puts the caller's
 * state record into a free slot; starting, fading, stopping and releasing then work by slot
 * number. Neither the image nor the record is copied, so both must outlive the slot. A sequence is
 * stopped before it is released. The global channel arrays record what has been set on the output
 * channels.
 */
#include "audio/mpu.h"

#include "audio/mt32.h"
#include "frame/bytereader.h"

#include <cstring>

// The position in this table is also the column in the controller arrays, so s_defaultControllers
// has to keep the same order.
const uint8_t g_mpuControllerNumbers[MPU_CONTROLLERS] = {7, 1, 10, 11, 64, 114, 110, 111, 112};

uint8_t g_mpuChannelLock[MPU_CHANNELS];
uint8_t g_mpuChannelNoteCount[MPU_CHANNELS];
uint16_t g_mpuChannelPitchBend[MPU_CHANNELS];
uint8_t g_mpuChannelProgram[MPU_CHANNELS];
uint8_t g_mpuChannelControllers[MPU_CHANNELS][MPU_CONTROLLERS];

// Null marks a free slot. The records belong to whoever bound them and are not freed here.
static SequenceState *s_sequences[MPU_SLOT_COUNT];
static uint16_t s_sequenceCount;
static uint8_t s_sequencerOpen;
// Raised around calls into the back end, so that MPU_IsSendBusy can tell when one is under way.
static uint8_t s_sendBusy;

// Programs of channel numbers 1..9 after opening; 0xFF = none.
static constexpr uint8_t s_defaultPrograms[9] = {68, 48, 95, 78, 41, 3, 110, 122, 0xFF};
// Controller values of channel numbers 1..9 after opening, in table order.
static constexpr uint8_t s_defaultControllers[MPU_CONTROLLERS] = {127, 0, 64, 127, 0, 0, 0, 0, 0};

void MPU_Send(uint8_t status, uint8_t data1, uint8_t data2)
{
    s_sendBusy = 1;
    // The status goes in the low byte: 0xB1, 7, 127 becomes 0x7F07B1.
    MT32_SendShort(status | (static_cast<uint32_t>(data1) << 8) | (static_cast<uint32_t>(data2) << 16));
    s_sendBusy = 0;
}

bool MPU_IsSendBusy() { return s_sendBusy != 0; }
uint16_t MPU_GetSequenceCount() { return s_sequenceCount; }
uint16_t MPU_GetStateSize() { return sizeof(SequenceState); }

SequenceState *MPU_GetSequence(uint16_t slot)
{
    // The range check is what makes the 65535 of a failed bind harmless to the calls that take a
    // slot.
    return slot < MPU_SLOT_COUNT ? s_sequences[slot] : nullptr;
}

void MPU_FreeSlot(uint16_t slot)
{
    // An empty slot returns early, so the count stays equal to the number of filled slots.
    if (slot >= MPU_SLOT_COUNT || s_sequences[slot] == nullptr) return;
    s_sequences[slot] = nullptr;
    s_sequenceCount--;
}

bool MPU_Open()
{
    if (!MT32_Open()) return false;

    s_sequenceCount = 0;
    std::memset(s_sequences, 0, sizeof(s_sequences));
    // Channels that get no default below keep the unset mark.
    std::memset(g_mpuChannelProgram, MPU_UNSET, sizeof(g_mpuChannelProgram));
    std::memset(g_mpuChannelControllers, MPU_UNSET, sizeof(g_mpuChannelControllers));
    for (uint16_t &bend : g_mpuChannelPitchBend) bend = MPU_PITCH_UNSET;
    std::memset(g_mpuChannelNoteCount, 0, sizeof(g_mpuChannelNoteCount));
    std::memset(g_mpuChannelLock, 0, sizeof(g_mpuChannelLock));

    s_sendBusy = 1;
    MT32_Reset();
    s_sendBusy = 0;

    // Channel numbers count from 0 here, so these are MIDI channels 2 to 10.
    for (uint8_t ch = 1; ch <= 9; ch++) {
        for (int k = 0; k < MPU_CONTROLLERS; k++) {
            g_mpuChannelControllers[ch][k] = s_defaultControllers[k];
            MPU_Send(0xB0 | ch, g_mpuControllerNumbers[k], s_defaultControllers[k]);
        }
        // The centre position: the high data byte 0x40 sits in the upper half and the low byte
        // 0x00 in the lower, as sent on the next line.
        g_mpuChannelPitchBend[ch] = 0x4000;
        MPU_Send(0xE0 | ch, 0x00, 0x40);
        const uint8_t program = s_defaultPrograms[ch - 1];
        // The last entry is 0xFF, so channel number 9 gets controllers and pitch bend but no
        // program change.
        if (program != MPU_UNSET) {
            g_mpuChannelProgram[ch] = program;
            MPU_Send(0xC0 | ch, program);
        }
    }

    s_sequencerOpen = 1;
    return true;
}

void MPU_Close()
{
    if (s_sequencerOpen == 0) return;
    for (uint16_t slot = 0; slot < MPU_SLOT_COUNT; slot++) {
        if (s_sequences[slot] == nullptr) continue;
        // Stopping first silences the notes and lets the release free the slot at once.
        MPU_StopSequence(slot);
        MPU_ReleaseSequence(slot);
    }
    s_sendBusy = 1;
    MT32_Reset();
    s_sequencerOpen = 0;
    MT32_Close();
    s_sendBusy = 0;
}

static bool MPU_IsTag(const uint8_t *p, const char *tag)
{
    return std::memcmp(p, tag, 4) == 0;
}

// Offsets are 64-bit so that no stored length can wrap them.
struct MpuChunk {
    uint64_t start;   // the identifier
    uint64_t end;     // one past the contents
};

// The chunk at `pos`, when its header and its whole contents lie before
// `limit`; `header` is 8, or 12 where the chunk's type is read too.
static bool MPU_ChunkAt(std::span<const uint8_t> data, uint64_t pos, uint64_t limit, uint64_t header, MpuChunk *chunk)
{
    // Tested before the length is read, so the read stays inside the data.
    if (pos + header > limit) return false;
    chunk->start = pos;
    // The stored length leaves out the 8 bytes of identifier and length: a chunk at 0 with length
    // 14 ends at 22.
    chunk->end = pos + 8 + Read_BE32(data.data() + pos + 4);
    return chunk->end <= limit;
}

// The "FORM" of sequence `track`: the first "FORM" or "CAT " of type
// "XMID" after any containers of other types.
static bool MPU_FindSequenceForm(std::span<const uint8_t> data, uint16_t track, MpuChunk *form)
{
    MpuChunk top;
    for (uint64_t pos = 0;; pos = top.end) {
        if (!MPU_ChunkAt(data, pos, data.size(), 12, &top)) return false;
        const uint8_t *p = data.data() + pos;
        if (!MPU_IsTag(p, "FORM") && !MPU_IsTag(p, "CAT ")) return false;
        // The type follows the 8-byte header. A container of another type, such as a leading
        // directory, is stepped over.
        if (MPU_IsTag(p + 8, "XMID")) break;
    }
    if (MPU_IsTag(data.data() + top.start, "FORM")) {
        *form = top;
        // A lone form holds a single sequence, so only track 0 exists.
        return track == 0;
    }

    // Starting one below the type's length is how the format has always
    // been walked; it only matters for a malformed last chunk.
    int64_t remaining = static_cast<int64_t>(top.end - top.start - 8) - 5;
    uint16_t counted = 0;
    MpuChunk inner;
    for (uint64_t pos = top.start + 12;; pos = inner.end) {
        if (!MPU_ChunkAt(data, pos, top.end, 12, &inner)) return false;
        // Inner chunks of another type are passed over without being counted as tracks.
        if (MPU_IsTag(data.data() + pos + 8, "XMID")) {
            if (counted == track) {
                *form = inner;
                return true;
            }
            counted++;
        }
        // With a length of 204 the count starts at 199. Two forms of 120 and 80 bytes bring it to
        // 79 and then -1, so asking for track 2 ends here.
        remaining -= static_cast<int64_t>(inner.end - inner.start);
        if (remaining < 0) return false;
    }
}

// The "EVNT" chunk of the form; false when it has none that fits.
static bool MPU_FindEvents(std::span<const uint8_t> bytes, const MpuChunk &form, MpuChunk *sub)
{
    // The search starts after the form's 12-byte header. Each step moves on by at least 8 bytes,
    // so it ends at a match or at the form's end.
    for (uint64_t pos = form.start + 12;; pos = sub->end) {
        if (!MPU_ChunkAt(bytes, pos, form.end, 8, sub)) return false;
        if (MPU_IsTag(bytes.data() + pos, "EVNT")) return true;
    }
}

bool MPU_HoldsSequence(const uint8_t *data, size_t size)
{
    if (data == nullptr) return false;
    const std::span<const uint8_t> bytes(data, size);
    MpuChunk form;
    MpuChunk sub;
    // Looks for the first sequence only, and changes no slot.
    return MPU_FindSequenceForm(bytes, 0, &form) && MPU_FindEvents(bytes, form, &sub);
}

// Returns the slot, or -1 for null input, a full table or a track that is not found. The record
// must be zeroed or have been bound before, since its sounding notes are read.
int16_t MPU_BindSequence(const uint8_t *data, size_t size, uint16_t track, SequenceState *state)
{
    if (data == nullptr || state == nullptr) return -1;
    uint16_t slot = 0;
    while (slot < MPU_SLOT_COUNT && s_sequences[slot] != nullptr) slot++;
    if (slot == MPU_SLOT_COUNT) return -1;

    const std::span<const uint8_t> bytes(data, size);
    MpuChunk form;
    // Both searches come before any change, so a failed bind leaves the table and the record as
    // they were.
    if (!MPU_FindSequenceForm(bytes, track, &form)) return -1;
    MpuChunk sub;
    if (!MPU_FindEvents(bytes, form, &sub)) return -1;

    // A record used before may still hold notes that its last play left
    // sounding; nothing else would ever turn them off.
    MPU_ReleaseTimedNotes(state);

    s_sequences[slot] = state;
    state->evntChunk = data + sub.start;
    state->evntEnd = data + sub.end;
    // The events begin after the chunk's 8-byte header.
    state->nextEvent = state->evntChunk + 8;
    state->playState = MPU_STATE_STOPPED;
    state->freeWhenEnded = 0;
    s_sequenceCount++;
    MPU_ResetSequenceState(state);
    return static_cast<int16_t>(slot);
}

void MPU_ReleaseTimedNotes(SequenceState *state)
{
    if (state->soundingNotes == 0) return;
    for (int i = 0; i < MPU_NOTE_ENTRIES; i++) {
        if (state->noteOffChannel[i] != MPU_UNSET) MPU_EndNote(state, i);
    }
    // MPU_EndNote does not lower this count, so it is cleared once the whole table has been
    // walked.
    state->soundingNotes = 0;
}

// The entry must be in use; the unset mark would be masked into a channel number and send a stray
// note off.
void MPU_EndNote(SequenceState *state, int entry)
{
    // The note's channel is the sequence's own, while the message and the note count need the
    // output channel: 3 mapped to 5 sends 0x85.
    const uint8_t mapped = state->channelMap[state->noteOffChannel[entry] & 0x0F] & 0x0F;
    state->noteOffChannel[entry] = MPU_UNSET;
    g_mpuChannelNoteCount[mapped]--;
    MPU_Send(0x80 | mapped, state->noteOffNote[entry], 0);
}

void MPU_StartSequence(uint16_t slot)
{
    SequenceState *state = MPU_GetSequence(slot);
    if (state == nullptr) return;
    // Has to come before the reset, which forgets the sounding notes without turning them off.
    if (state->playState != MPU_STATE_STOPPED) MPU_StopSequence(slot);
    MPU_ResetSequenceState(state);
    state->nextEvent = state->evntChunk + 8;
    state->playState = MPU_STATE_PLAYING;
}

void MPU_StopSequence(uint16_t slot)
{
    SequenceState *state = MPU_GetSequence(slot);
    if (state == nullptr) return;
    // An ended sequence plays nothing more, but the notes whose durations
    // ran past its end still sound.
    if (state->playState == MPU_STATE_STOPPED) return;
    MPU_ReleaseTimedNotes(state);
    // A sequence that ended by itself keeps that state; only a playing one has its channels reset
    // and becomes stopped.
    if (state->playState != MPU_STATE_PLAYING) return;
    MPU_ResetSequenceChannels(state);
    state->playState = MPU_STATE_STOPPED;
}

void MPU_ReleaseSequence(uint16_t slot)
{
    SequenceState *state = MPU_GetSequence(slot);
    if (state == nullptr) return;
    if (state->playState == MPU_STATE_PLAYING) {
        // A playing sequence keeps its slot and is only marked, so a caller that wants the slot
        // back now must stop it first.
        state->freeWhenEnded = 1;
        return;
    }
    MPU_FreeSlot(slot);
}

int16_t MPU_GetSequenceState(uint16_t slot)
{
    const SequenceState *state = MPU_GetSequence(slot);
    // An empty slot or one out of range gives -1.
    return state != nullptr ? static_cast<int16_t>(state->playState) : -1;
}

void MPU_FadeVolume(uint16_t slot, uint16_t volume, uint16_t milliseconds)
{
    SequenceState *state = MPU_GetSequence(slot);
    if (state == nullptr) return;
    state->volumeTarget = volume;
    if (milliseconds == 0) {
        // Right after a start no channel has a volume of its own yet, so this sends nothing and
        // only stores the level for later use.
        state->volume = volume;
        MPU_ApplyVolume(state);
        return;
    }
    const int16_t difference = static_cast<int16_t>(volume - state->volume);
    if (difference == 0) return;
    const int32_t units = difference < 0 ? -difference : difference;
    const int32_t time = static_cast<int32_t>(milliseconds) * 10;
    // Time for one unit of volume, in tenths of a millisecond: 89 to 0 over 2000 ms gives 20000 /
    // 89 = 224. It is held at 1 or more, so a short fade over many units does not get a step of 0.
    state->volumeFadeStep = time >= units ? time / units : 1;
    state->volumeFadeElapsed = 0;
}

void MPU_ApplyVolume(SequenceState *state)
{
    for (int c = 0; c < MPU_CHANNELS; c++) {
        const uint8_t own = state->controllers[c][MPU_CTRL_VOLUME];
        // The sequence has not set a volume on this channel, so there is nothing to scale.
        if (own == MPU_UNSET) continue;
        uint32_t scaled = static_cast<uint32_t>(own) * state->volume / 100;
        // A level above 100 can pass the MIDI limit: 127 at 120 percent is 152 and becomes 127.
        if (scaled > 127) scaled = 127;
        g_mpuChannelControllers[c][MPU_CTRL_VOLUME] = static_cast<uint8_t>(scaled);
        // A locked channel has its new volume recorded but not sent.
        if ((g_mpuChannelLock[c] & MPU_LOCKED) == 0) {
            MPU_Send(0xB0 | (state->channelMap[c] & 0x0F), 7, static_cast<uint8_t>(scaled));
        }
    }
}

// Only rewrites the record and sends nothing, so sounding notes must be released before the call.
void MPU_ResetSequenceState(SequenceState *state)
{
    for (uint16_t &count : state->loopCount) count = MPU_LOOP_FREE;
    // Each channel starts out mapped to itself.
    for (int c = 0; c < MPU_CHANNELS; c++) state->channelMap[c] = static_cast<uint8_t>(c);
    std::memset(state->controllers, MPU_UNSET, sizeof(state->controllers));
    std::memset(state->noteOffChannel, MPU_UNSET, sizeof(state->noteOffChannel));
    state->delay = 0;
    state->soundingNotes = 0;
    state->volume = 90;
    state->volumeTarget = 90;
    state->tempoAccumulator = 0;
    state->tempo = 100;
    state->tempoTarget = 100;
    state->beat = 0;
    state->measure = 0;
    state->beatsPerMeasure = 4;
    state->tickTime = 133333;
    // The accumulator starts at one tick time; a beat time is about 60 of them, 8000000 / 133333.
    state->beatAccumulator = 133333;
    state->beatTime = 8000000;
}
