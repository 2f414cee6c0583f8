// XMIDI channel locking: a sequence takes a MIDI channel of its own; the
// events others write for that channel number are held back meanwhile and
// the channel gets its recorded state back when the lock ends.
#include "audio/mpu.h"

// A MIDI switch counts as on from 64 upward. MPU_UNSET is 0xFF and would pass that test, so it is
// ruled out by name.
static bool MPU_IsOn(uint8_t value)
{
    return value >= 64 && value != MPU_UNSET;
}

// The channel with the fewest sounding notes among those whose lock byte has
// none of `excluded`, the highest among equals; -1 when none qualifies.
static int MPU_FindLockCandidate(uint8_t excluded)
{
    int best = -1;
    uint8_t bestCount = 255;
    for (int q = MPU_CHANNELS - 1; q >= 0; q--) {
        if ((g_mpuChannelLock[q] & excluded) != 0) continue;
        if (g_mpuChannelNoteCount[q] < bestCount) {
            best = q;
            bestCount = g_mpuChannelNoteCount[q];
        }
    }
    return best;
}

void MPU_LockChannel(SequenceState *state, uint8_t channel)
{
    channel &= 0x0F;
    int q = MPU_FindLockCandidate(MPU_LOCKED | MPU_PROTECTED);
    // Protected channels are considered only when the first search finds nothing.
    if (q < 0) q = MPU_FindLockCandidate(MPU_LOCKED);
    if (q < 0) {
        // With no channel to take, the sequence plays on under its own channel number and no lock
        // bit is set.
        state->channelMap[channel] = channel;
        return;
    }
    const uint8_t locked = static_cast<uint8_t>(q);
    // The pedal goes up before the note-offs, since a held pedal would keep the notes sounding.
    // The recorded sustain value is left alone, so MPU_RestoreChannel can bring it back.
    MPU_Send(0xB0 | locked, 64, 0);
    MPU_ReleaseChannelNotes(locked);
    g_mpuChannelLock[locked] |= MPU_LOCKED;
    g_mpuChannelNoteCount[locked] = 0;
    state->channelMap[channel] = locked;
}

// The notes end while the map still points at the taken channel, because MPU_EndNote sends to the
// mapped one. Resetting the map first would leave them sounding there.
void MPU_UnlockChannel(SequenceState *state, uint8_t channel)
{
    channel &= 0x0F;
    MPU_ReleaseChannelNotes(channel);
    MPU_RestoreChannel(state->channelMap[channel]);
    state->channelMap[channel] = channel;
}

// Matches the channel number written in the events, not the mapped one, since that is what
// MPU_Note stores in noteOffChannel.
void MPU_ReleaseChannelNotes(uint8_t channel)
{
    for (uint16_t slot = 0; slot < MPU_SLOT_COUNT; slot++) {
        SequenceState *state = MPU_GetSequence(slot);
        if (state == nullptr || state->soundingNotes == 0) continue;
        for (int i = 0; i < MPU_NOTE_ENTRIES; i++) {
            if (state->noteOffChannel[i] != channel) continue;
            MPU_EndNote(state, i);
            state->soundingNotes--;
        }
    }
}

void MPU_RestoreChannel(uint8_t channel)
{
    channel &= 0x0F;
    // Without the lock bit nothing was held back, so there is nothing to send.
    if ((g_mpuChannelLock[channel] & MPU_LOCKED) == 0) return;
    g_mpuChannelNoteCount[channel] = 0;
    g_mpuChannelLock[channel] &= static_cast<uint8_t>(~MPU_LOCKED);
    MPU_Send(0xB0 | channel, 64, 0);
    MPU_Send(0xB0 | channel, 123, 0);
    // The tick goes on recording events for a locked channel, so these rows include the values
    // that were held back. Unset entries are skipped.
    for (int k = 0; k < MPU_CONTROLLERS; k++) {
        const uint8_t value = g_mpuChannelControllers[channel][k];
        if (value != MPU_UNSET) MPU_Send(0xB0 | channel, g_mpuControllerNumbers[k], value);
    }
    if (g_mpuChannelProgram[channel] != MPU_UNSET) MPU_Send(0xC0 | channel, g_mpuChannelProgram[channel]);
    const uint16_t bend = g_mpuChannelPitchBend[channel];
    // The low data byte goes first: a recorded 0x4000, the centre position, is sent as 0x00 and
    // then 0x40.
    if (bend != MPU_PITCH_UNSET) MPU_Send(0xE0 | channel, static_cast<uint8_t>(bend), static_cast<uint8_t>(bend >> 8));
}

void MPU_ResetSequenceChannels(SequenceState *state)
{
    for (uint8_t i = 0; i < MPU_CHANNELS; i++) {
        const uint8_t *own = state->controllers[i];
        if (MPU_IsOn(own[MPU_CTRL_SUSTAIN])) {
            // Recorded as 0 too, or a later MPU_RestoreChannel could press the pedal again.
            g_mpuChannelControllers[i][MPU_CTRL_SUSTAIN] = 0;
            MPU_Send(0xB0 | i, 64, 0);
        }
        if (MPU_IsOn(own[MPU_CTRL_LOCK])) {
            MPU_ReleaseChannelNotes(i);
            MPU_RestoreChannel(state->channelMap[i]);
            state->channelMap[i] = i;
        }
        if (MPU_IsOn(own[MPU_CTRL_PROTECT])) g_mpuChannelLock[i] &= static_cast<uint8_t>(~MPU_PROTECTED);
        if (MPU_IsOn(own[MPU_CTRL_VOICE_PROTECT])) MPU_Send(0xB0 | i, 112, 0);
    }
}
