/*
 * Checks how a sequence borrows a MIDI channel from others and gives it back. Small event streams
 * are bound, started and stepped tick by tick, and the messages in g_fake are compared with the
 * sequencer's global channel tables and with the channel map in each SequenceState. Controller 110
 * drives the locks: 127 takes a channel and 0 returns it. Some tests write the global tables
 * directly, which works because they do so after the fixture has opened the sequencer.
 */
#include "audio/mpu.h"
#include "tests/midi/fakes.h"
#include "tools/xmidi.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>

namespace {

struct Locking : testing::Test {
    std::array<SequenceState, 2> states{};
    // Holds the file images for the whole test, so that the pointer given to the bind stays valid
    // while its sequence plays.
    std::vector<Bytes> files;

    void SetUp() override
    {
        Fake_Reset();
        ASSERT_TRUE(MPU_Open());
        // The open sends its own channel set-up, which would otherwise stand in front of the
        // messages a test expects.
        g_fake.shorts.clear();
    }
    void TearDown() override { MPU_Close(); }

    uint16_t Play(const XmiEvents &events, int state)
    {
        files.push_back(Xmi_Sequence(events));
        const int16_t slot = MPU_BindSequence(files.back().data(), files.back().size(), 0, &states[state]);
        EXPECT_GE(slot, 0);
        MPU_StartSequence(static_cast<uint16_t>(slot));
        return static_cast<uint16_t>(slot);
    }
    static void Tick(int calls = 1)
    {
        for (int i = 0; i < calls; i++) {
            // Raised before the tick runs, so what the first call sends is stamped 1.
            g_fake.tick++;
            MPU_TimerTick();
        }
    }
};

}  // namespace

// The lowest note count wins and, between equal counts, the higher channel number: in the third
// case channels 1 and 3 both count 1, and 3 is taken. Locked channels are passed over, and
// protected ones are considered when nothing else is left, as in the fourth case, where channel 6
// with count 2 beats channel 2 with count 4.
TEST_F(Locking, SearchTakesTheLeastBusyFreeChannel)
{
    struct Case {
        const char *name;
        std::array<uint8_t, 16> lock;
        std::array<uint8_t, 16> notes;
        int expected;   // -1: nothing found, the channel maps to itself
    };
    const uint8_t L = MPU_LOCKED, P = MPU_PROTECTED;
    const Case cases[] = {
        {"all idle", {}, {}, 15},
        {"15 locked", {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, L}, {}, 14},
        {"10-15 locked, 9 protected", {0, 0, 0, 0, 0, 0, 0, 0, 0, P, L, L, L, L, L, L},
         {3, 1, 2, 1, 4, 5, 6, 7, 2, 0, 0, 0, 0, 0, 0, 0}, 3},
        {"only protected left", {L, L, P, L, L, L, P, L, L, L, L, L, L, L, L, L},
         {0, 0, 4, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 6},
        {"count 255 never qualifies", {L, L, L, L, L, L, L, L, L, L, L, L, L, L, 0, L},
         {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 255, 0}, -1},
        {"everything locked", {L, L, L, L, L, L, L, L, L, L, L, L, L, L, L, L}, {}, -1},
    };
    for (const Case &c : cases) {
        SequenceState state{};
        MPU_ResetSequenceState(&state);
        // A stale mapping, so that the failing cases prove the entry is set back to 2 and not
        // merely left alone.
        state.channelMap[2] = 9;
        std::memcpy(g_mpuChannelLock, c.lock.data(), 16);
        std::memcpy(g_mpuChannelNoteCount, c.notes.data(), 16);
        g_fake.shorts.clear();
        MPU_LockChannel(&state, 2);
        if (c.expected < 0) {
            EXPECT_EQ(state.channelMap[2], 2) << c.name;
            EXPECT_TRUE(g_fake.shorts.empty()) << c.name;
            continue;
        }
        const uint8_t q = static_cast<uint8_t>(c.expected);
        EXPECT_EQ(state.channelMap[2], q) << c.name;
        // The lock is added to the protection instead of replacing it, so a protected channel
        // comes out with both bits.
        EXPECT_EQ(g_mpuChannelLock[q], c.lock[q] | MPU_LOCKED) << c.name;
        EXPECT_EQ(g_mpuChannelNoteCount[q], 0) << c.name;
        // Taking the channel sends a single message, sustain off, so that held notes of the former
        // user can fade.
        EXPECT_EQ(Fake_Messages(), std::vector<uint32_t>{Msg(0xB0 | q, 64, 0)}) << c.name;
    }
}

// The effect locks channel number 2 and plays on MIDI channel 16; the
// music's events for channel number 15 are held back but recorded, and the
// unlock gives the channel its recorded state back.
TEST_F(Locking, LockedChannelIsRestoredFromTheRecordedState)
{
    // The wait of 2 puts these events on tick 3, inside the lock that the other sequence holds
    // from tick 1 to its unlock on tick 6.
    Play(XmiEvents().wait(2).program(15, 33).control(15, 10, 20).control(15, 64, 127).pitchBend(15, 0, 0x50)
             .note(15, 40, 80, 2).wait(10).end(), 0);
    Play(XmiEvents().control(2, 110, 127).note(2, 60, 100, 50).wait(5).control(2, 110, 0).wait(5).end(), 1);
    Tick();
    EXPECT_EQ(states[1].channelMap[2], 15);
    // The effect's note was written for channel number 2 but goes out with status 9F, through the
    // new mapping.
    EXPECT_EQ(Fake_Messages(), (std::vector<uint32_t>{Msg(0xBF, 64, 0), Msg(0x9F, 60, 100)}));
    g_fake.shorts.clear();
    Tick(4);
    EXPECT_TRUE(g_fake.shorts.empty());   // everything the music sent on 15 is held back
    EXPECT_EQ(g_mpuChannelProgram[15], 33);
    Tick();
    // The effect's own note ends first, long before its duration of 50. The channel is then
    // silenced with sustain off and all notes off, and only after that do the recorded values
    // follow, sustain 127 among them. The music's note 40 is not sent late, since notes are not
    // part of the recorded state.
    EXPECT_EQ(Fake_Messages(), (std::vector<uint32_t>{Msg(0x8F, 60), Msg(0xBF, 64, 0), Msg(0xBF, 123, 0), Msg(0xBF, 10, 20),
                                                       Msg(0xBF, 64, 127), Msg(0xCF, 33), Msg(0xEF, 0, 0x50)}));
    EXPECT_EQ(states[1].channelMap[2], 2);
    EXPECT_EQ(g_mpuChannelLock[15], 0);
}

// The table's index order decides the sending order, which is not that of the controller numbers:
// index 0 is volume, number 7, and index 2 is number 10. Program and pitch bend come last.
TEST_F(Locking, RestoreSendsControllersInTheirOrder)
{
    const uint8_t values[MPU_CONTROLLERS] = {100, 1, 2, 3, 4, 5, 6, 7, 8};
    std::memcpy(g_mpuChannelControllers[4], values, MPU_CONTROLLERS);
    g_mpuChannelProgram[4] = 12;
    // Kept with the second data byte on top, so 0x1234 goes out as 0x34 and then 0x12.
    g_mpuChannelPitchBend[4] = 0x1234;
    MPU_RestoreChannel(4);   // not locked: nothing
    EXPECT_TRUE(g_fake.shorts.empty());
    g_mpuChannelLock[4] = MPU_LOCKED | MPU_PROTECTED;
    g_mpuChannelNoteCount[4] = 7;
    MPU_RestoreChannel(4);
    EXPECT_EQ(Fake_Messages(), (std::vector<uint32_t>{Msg(0xB4, 64, 0), Msg(0xB4, 123, 0), Msg(0xB4, 7, 100), Msg(0xB4, 1, 1),
                                                       Msg(0xB4, 10, 2), Msg(0xB4, 11, 3), Msg(0xB4, 64, 4), Msg(0xB4, 114, 5),
                                                       Msg(0xB4, 110, 6), Msg(0xB4, 111, 7), Msg(0xB4, 112, 8), Msg(0xC4, 12),
                                                       Msg(0xE4, 0x34, 0x12)}));
    // A restore ends the lock alone; the protection belongs to whoever asked for it and has to
    // survive.
    EXPECT_EQ(g_mpuChannelLock[4], MPU_PROTECTED);
    EXPECT_EQ(g_mpuChannelNoteCount[4], 0);
}

TEST_F(Locking, StopReleasesSustainProtectionAndLocks)
{
    // Four kinds of hold on four channels: sustain on 3, protection on 5, controller 112 on 6 and
    // a lock asked for on 2, which lands on 15.
    const uint16_t slot = Play(XmiEvents().control(3, 64, 127).control(5, 111, 127).control(6, 112, 100).control(2, 110, 127).wait(50).end(), 0);
    Tick();
    EXPECT_EQ(g_mpuChannelLock[5], MPU_PROTECTED);
    EXPECT_EQ(g_mpuChannelLock[15], MPU_LOCKED);
    g_fake.shorts.clear();
    MPU_StopSequence(slot);
    // The locked channel is given back first, then sustain and controller 112 are set to 0 where
    // they were in use. Dropping the protection of channel 5 needs no message, so the table check
    // below is what proves it.
    EXPECT_EQ(Fake_Messages(), (std::vector<uint32_t>{Msg(0xBF, 64, 0), Msg(0xBF, 123, 0), Msg(0xB3, 64, 0), Msg(0xB6, 112, 0)}));
    EXPECT_EQ(g_mpuChannelControllers[3][MPU_CTRL_SUSTAIN], 0);
    EXPECT_EQ(g_mpuChannelLock[5], 0);
    EXPECT_EQ(g_mpuChannelLock[15], 0);
    EXPECT_EQ(states[0].channelMap[2], 2);
}

TEST_F(Locking, UnlockOfANeverLockedChannelSilencesItsNotes)
{
    Play(XmiEvents().note(7, 50, 90, 100).wait(100).end(), 0);
    // The unlock runs on tick 2, while both sequences still hold a note on channel 7.
    Play(XmiEvents().note(7, 52, 90, 100).wait(1).control(7, 110, 0).wait(100).end(), 1);
    Tick(2);
    const std::vector<uint32_t> sent = Fake_Messages();
    // The unlock reaches beyond the sequence that sent it: note 50 of the other sequence is ended
    // too, and both counts fall to 0.
    EXPECT_EQ(std::vector<uint32_t>(sent.end() - 2, sent.end()), (std::vector<uint32_t>{Msg(0x87, 50), Msg(0x87, 52)}));
    EXPECT_EQ(states[0].soundingNotes, 0);
    EXPECT_EQ(states[1].soundingNotes, 0);
}

// An effect that ends while it holds a lock gives the channel back at its end
// of track: its note is released, the channel gets what the music recorded
// meanwhile, and the music is heard there again.
TEST_F(Locking, TheEndOfTrackRestoresALockTheSequenceStillHolds)
{
    // Program 33 falls on tick 3, under the lock, and program 34 on tick 9, after the effect has
    // ended on tick 6.
    Play(XmiEvents().wait(2).program(15, 33).wait(6).program(15, 34).wait(20).end(), 0);
    Play(XmiEvents().control(2, 110, 127).note(2, 60, 100, 50).wait(5).end(), 1);
    Tick();
    EXPECT_EQ(Fake_Messages(), (std::vector<uint32_t>{Msg(0xBF, 64, 0), Msg(0x9F, 60, 100)}));
    g_fake.shorts.clear();
    Tick(4);
    EXPECT_TRUE(g_fake.shorts.empty());   // the music's program for 15 is held back
    Tick();
    EXPECT_EQ(Fake_Messages(), (std::vector<uint32_t>{Msg(0x8F, 60), Msg(0xBF, 64, 0), Msg(0xBF, 123, 0), Msg(0xCF, 33)}));
    EXPECT_EQ(states[1].playState, 2);
    EXPECT_EQ(states[1].channelMap[2], 2);
    EXPECT_EQ(g_mpuChannelLock[15], 0);
    g_fake.shorts.clear();
    Tick(3);
    EXPECT_EQ(Fake_Messages(), std::vector<uint32_t>{Msg(0xCF, 34)});
}

// With every channel idle the search takes channel 15; a lock asked for on
// channel number 15 thus lands on the sequence's own channel, and its own
// events for it are held back as well.
TEST_F(Locking, ALockThatLandsOnTheSequencesOwnChannelSilencesItsEvents)
{
    Play(XmiEvents().control(15, 110, 127).note(15, 60, 100, 5).program(15, 9).wait(10).end(), 0);
    Tick();
    EXPECT_EQ(Fake_Messages(), std::vector<uint32_t>{Msg(0xBF, 64, 0)});
    // A failed search would leave the same mapping, so the lock bit checked next is what shows
    // that the lock was taken.
    EXPECT_EQ(states[0].channelMap[15], 15);
    EXPECT_EQ(g_mpuChannelLock[15], MPU_LOCKED);
    EXPECT_EQ(g_mpuChannelProgram[15], 9);   // recorded all the same
}
