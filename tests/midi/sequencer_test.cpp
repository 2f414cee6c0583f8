/*
 * Checks the sequencer's timing, parsing and bookkeeping by playing built event streams into the
 * recording synthesiser. A test binds a file to a slot and a SequenceState record, starts the
 * slot, calls the timer tick by hand and reads back the messages with their tick numbers. Slots
 * must be bound before they are started, and a playing slot has to be stopped before a release
 * takes effect at once. The records are the test's own memory, so fields such as volume, beat and
 * channelMap are read, and in places set, directly.
 */
#include "audio/mpu.h"
#include "tests/midi/fakes.h"
#include "tools/chunk.h"
#include "tools/xmidi.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>

namespace {

// An open sequencer over the recording synthesiser; the set-up messages of
// the open are dropped so each test sees only its own.
struct Sequencer : testing::Test {
    // One record more than the eight slots, so that the ninth bind fails for want of a slot and
    // not of a record.
    std::array<SequenceState, 9> states{};
    std::vector<Bytes> files;

    void SetUp() override
    {
        Fake_Reset();
        ASSERT_TRUE(MPU_Open());
        g_fake.shorts.clear();
    }
    void TearDown() override { MPU_Close(); }

    int16_t Bind(const Bytes &file, uint16_t track = 0, int state = 0)
    {
        // The copy is kept for the whole test, because the bind is handed a pointer into it.
        files.push_back(file);
        return MPU_BindSequence(files.back().data(), files.back().size(), track, &states[state]);
    }
    // Binds and starts a lone sequence into record `state`.
    uint16_t Play(const XmiEvents &events, int state = 0)
    {
        const int16_t slot = Bind(Xmi_Sequence(events), 0, state);
        EXPECT_GE(slot, 0);
        MPU_StartSequence(static_cast<uint16_t>(slot));
        return static_cast<uint16_t>(slot);
    }
    static void Tick(int calls = 1)
    {
        for (int i = 0; i < calls; i++) {
            // Counted up first, so the first tick after SetUp has number 1, and an event after
            // wait(n) at the start falls on tick n + 1.
            g_fake.tick++;
            MPU_TimerTick();
        }
    }
    // The tick number of every message equal to `message`.
    static std::vector<uint32_t> TicksOf(uint32_t message)
    {
        std::vector<uint32_t> ticks;
        for (const FakeMessage &m : g_fake.shorts) {
            // Compares the whole packed message, so a note with another velocity or channel is not
            // counted.
            if (m.message == message) ticks.push_back(m.tick);
        }
        return ticks;
    }
};

// A sequence that announces itself with a program change, so the test can
// tell which one was bound.
XmiEvents Marked(uint8_t mark)
{
    return XmiEvents().program(0, mark).end();
}

}  // namespace

TEST_F(Sequencer, OpenSetsUpChannelsOneToNineOnly)
{
    // The fixture has already opened the sequencer and dropped what that sent, so it is closed and
    // opened again to see the set-up.
    MPU_Close();
    Fake_Reset();
    ASSERT_TRUE(MPU_Open());
    std::vector<uint32_t> expected;
    const uint8_t programs[] = {68, 48, 95, 78, 41, 3, 110, 122};
    for (uint8_t ch = 1; ch <= 9; ch++) {
        const uint8_t status = 0xB0 | ch;
        // The order matters here, since the whole message list is compared: it is the order in
        // which the sequencer keeps its controllers, volume first.
        for (auto [number, value] : {std::pair{7, 127}, {1, 0}, {10, 64}, {11, 127}, {64, 0}, {114, 0}, {110, 0}, {111, 0}, {112, 0}}) {
            expected.push_back(Msg(status, static_cast<uint8_t>(number), static_cast<uint8_t>(value)));
        }
        // Data bytes 0x00 and 0x40 are the centre of the pitch wheel.
        expected.push_back(Msg(0xE0 | ch, 0x00, 0x40));
        // Channel 9 gets controllers and pitch bend but no program, which is why its table entry
        // is expected to be unset below.
        if (ch <= 8) expected.push_back(Msg(0xC0 | ch, programs[ch - 1]));
    }
    EXPECT_EQ(Fake_Messages(), expected);
    EXPECT_EQ(g_fake.calls, (std::vector<std::string>{"MT32_Open", "MT32_Reset"}));
    EXPECT_EQ(g_mpuChannelProgram[9], MPU_UNSET);
    // Channels outside 1 to 9 stay unset, so that a later restore has nothing to send for them.
    for (int ch : {0, 10, 15}) {
        EXPECT_EQ(g_mpuChannelProgram[ch], MPU_UNSET);
        EXPECT_EQ(g_mpuChannelPitchBend[ch], MPU_PITCH_UNSET);
        EXPECT_EQ(g_mpuChannelControllers[ch][MPU_CTRL_VOLUME], MPU_UNSET);
    }
}

TEST_F(Sequencer, FailedOpenAndCloseWithoutOpenDoNothing)
{
    MPU_Close();
    Fake_Reset();
    g_fake.mt32Opens = false;
    EXPECT_FALSE(MPU_Open());
    MPU_Close();
    // The failed open is not followed by a reset, and the close after it does not reach the
    // synthesiser.
    EXPECT_EQ(g_fake.calls, std::vector<std::string>{"MT32_Open"});
    EXPECT_TRUE(g_fake.shorts.empty());
}

TEST_F(Sequencer, BindFindsTheTrackOrFails)
{
    EXPECT_EQ(Bind(Xmi_Sequence(Marked(1)), 0), 0);
    // A lone sequence has track 0 and no other. The failed bind must not use up a slot, which the
    // slot numbers in the loop below depend on.
    EXPECT_EQ(Bind(Xmi_Sequence(Marked(1)), 1, 1), -1);

    // A container of another type stands before the collection.
    const Bytes collection = Xmi_Collection({Marked(10), Marked(11), Marked(12)});
    for (uint16_t track = 0; track < 3; track++) {
        g_fake.shorts.clear();
        const int16_t slot = Bind(collection, track, 1 + track);
        // Slot 0 is still held by the first bind, so tracks 0, 1 and 2 get slots 1, 2 and 3.
        ASSERT_EQ(slot, 1 + track);
        MPU_StartSequence(static_cast<uint16_t>(slot));
        Tick();
        EXPECT_EQ(Fake_Messages(), std::vector<uint32_t>{Msg(0xC0, static_cast<uint8_t>(10 + track))});
    }
    EXPECT_EQ(Bind(collection, 3, 5), -1);

    Bytes foreign = Xmi_Sequence(Marked(1));
    // Overwrites the outer chunk's type, so the sequence inside is intact but stands in a
    // container the search does not accept.
    std::copy_n("LIST", 4, foreign.begin());
    EXPECT_EQ(Bind(foreign, 0, 5), -1);

    // A sequence form with a timbre chunk and no event chunk has nothing to play and must fail to
    // bind.
    ChunkWriter noEvents("FORM", "XMID");
    noEvents.chunk("TIMB", Bytes(4));
    EXPECT_EQ(Bind(noEvents.build(), 0, 5), -1);
    // The four successful binds are counted and none of the failed ones, although the slots differ
    // in being started or not.
    EXPECT_EQ(MPU_GetSequenceCount(), 4);
}

TEST_F(Sequencer, NinthBindFailsAndAReleasedSlotIsReused)
{
    const Bytes file = Xmi_Sequence(Marked(1));
    for (int i = 0; i < 8; i++) EXPECT_EQ(Bind(file, 0, i), i);
    EXPECT_EQ(Bind(file, 0, 8), -1);
    MPU_ReleaseSequence(3);
    MPU_ReleaseSequence(5);
    // Slots 3 and 5 are free; the search starts from the bottom and takes 3.
    EXPECT_EQ(Bind(file, 0, 8), 3);
}

// Every cut of a valid collection, and every stored length made huge, binds
// nothing outside the data; what binds plays to an end without a hang.
TEST_F(Sequencer, DamagedFilesStayInsideTheirBytes)
{
    // The first sequence holds an endless loop and a long note, the second a system exclusive
    // message and a tempo event, so that damage hits each kind of length and number.
    const Bytes whole = Xmi_Collection({XmiEvents().note(0, 60, 100, 500).wait(3).control(0, 116, 0).wait(1).control(0, 117, 127).end(),
                                        XmiEvents().sysEx({0x41, 0x10, 0xF7}).meta(0x51, {7, 0xA1, 0x20}).end()});
    std::vector<Bytes> damaged;
    // From the empty file up to the one that lacks just its last byte.
    for (size_t cut = 0; cut < whole.size(); cut++) damaged.emplace_back(whole.begin(), whole.begin() + static_cast<long>(cut));
    // The window of four 0xFF bytes moves one byte at a time, so it covers the stored lengths and
    // also straddles their neighbours. It starts behind the outer chunk's type.
    for (size_t at = 4; at + 4 <= whole.size(); at++) {
        Bytes bad = whole;
        std::fill_n(bad.begin() + static_cast<long>(at), 4, 0xFF);
        damaged.push_back(bad);
    }
    // Damaged events may be reported on the error stream; the text is swallowed, as its content
    // does not matter here.
    testing::internal::CaptureStderr();
    for (const Bytes &file : damaged) {
        for (uint16_t track = 0; track < 2; track++) {
            // Binds straight from the list, which is complete by now and no longer moves. Nothing
            // is kept in the fixture, so reads past a file's end are not hidden by a larger
            // buffer.
            const int16_t slot = MPU_BindSequence(file.data(), file.size(), track, &states[0]);
            if (slot < 0) continue;
            MPU_StartSequence(static_cast<uint16_t>(slot));
            Tick(20);
            // Stopped first because a release during play is put off to the end of the track, and
            // a file whose endless loop survived would then keep its slot.
            MPU_StopSequence(static_cast<uint16_t>(slot));
            MPU_ReleaseSequence(static_cast<uint16_t>(slot));
        }
    }
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(MPU_GetSequenceCount(), 0);
    EXPECT_EQ(MPU_BindSequence(nullptr, 10, 0, &states[0]), -1);
}

// Tick 1 reads the wait of 2 and tick 3 reaches the end, so after two ticks the sequence still
// plays, and the third ends it.
TEST_F(Sequencer, StatesAndDeferredRelease)
{
    const int16_t slot = Bind(Xmi_Sequence(XmiEvents().wait(2).end()));
    EXPECT_EQ(MPU_GetSequenceState(static_cast<uint16_t>(slot)), MPU_STATE_STOPPED);
    MPU_StartSequence(static_cast<uint16_t>(slot));
    EXPECT_EQ(MPU_GetSequenceState(static_cast<uint16_t>(slot)), MPU_STATE_PLAYING);
    MPU_ReleaseSequence(static_cast<uint16_t>(slot));
    // The release is noted but the slot stays taken, since the sequence is still playing.
    EXPECT_EQ(MPU_GetSequenceCount(), 1);
    Tick(2);
    EXPECT_EQ(MPU_GetSequenceState(static_cast<uint16_t>(slot)), MPU_STATE_PLAYING);
    Tick();
    EXPECT_EQ(MPU_GetSequenceCount(), 0);
    EXPECT_EQ(MPU_GetSequenceState(MPU_SLOT_NONE), -1);
    EXPECT_EQ(Play(XmiEvents().end(), 1), static_cast<uint16_t>(slot));   // the freed slot binds again
    Tick();
    // Ended, yet still bound: without a release the slot keeps its state for the caller to ask.
    EXPECT_EQ(MPU_GetSequenceState(static_cast<uint16_t>(slot)), MPU_STATE_ENDED);
}

TEST_F(Sequencer, StopSilencesTheTimedNotesOnTheirMappedChannels)
{
    const uint16_t slot = Play(XmiEvents().note(1, 60, 90, 100).note(1, 64, 90, 100).note(2, 67, 90, 100).wait(100).end());
    states[0].channelMap[2] = 5;   // as a lock would have mapped it
    Tick();
    // Taken after the notes have started. The check compares the fall by three in eight bits, so
    // it does not depend on the counts the channels began with.
    const uint8_t before = g_mpuChannelNoteCount[1] + g_mpuChannelNoteCount[2] + g_mpuChannelNoteCount[5];
    g_fake.shorts.clear();
    MPU_StopSequence(slot);
    // Notes end in the order they were started, and the third on channel 5, where the mapping sent
    // it, not on the channel 2 it was written for.
    EXPECT_EQ(Fake_Messages(), (std::vector<uint32_t>{Msg(0x81, 60), Msg(0x81, 64), Msg(0x85, 67)}));
    EXPECT_EQ(static_cast<uint8_t>(g_mpuChannelNoteCount[1] + g_mpuChannelNoteCount[2] + g_mpuChannelNoteCount[5]),
              static_cast<uint8_t>(before - 3));
    EXPECT_EQ(MPU_GetSequenceState(slot), MPU_STATE_STOPPED);
}

// A note whose duration runs past the end of its track would sound on: the
// stop, or a new start, turns it off.
TEST_F(Sequencer, NotesOutlastingTheTrackEndAtStopOrRestart)
{
    const uint16_t slot = Play(XmiEvents().note(3, 50, 90, 1000).wait(2).end());
    // The track ends on tick 3, while the note would last until tick 1001.
    Tick(5);
    ASSERT_EQ(MPU_GetSequenceState(slot), MPU_STATE_ENDED);
    EXPECT_TRUE(TicksOf(Msg(0x83, 50)).empty());
    MPU_StartSequence(slot);
    // The start ends the note of the previous run before it plays the track again.
    EXPECT_EQ(TicksOf(Msg(0x83, 50)).size(), 1u);
    Tick(5);
    MPU_StopSequence(slot);
    EXPECT_EQ(TicksOf(Msg(0x83, 50)).size(), 2u);
    // A second stop finds no note left to end and sends nothing.
    MPU_StopSequence(slot);
    EXPECT_EQ(TicksOf(Msg(0x83, 50)).size(), 2u);
}

TEST_F(Sequencer, FadeStepFromTimeAndDistance)
{
    const uint16_t slot = Play(XmiEvents().wait(1000).end());
    SequenceState &s = states[0];
    struct Case { uint16_t from, to, ms; int32_t step; };
    // The steps fit ten times the milliseconds divided by the distance, rounded down but at least
    // 1: 20000 / 89 gives 224, 10 / 5 gives 2, and 10 / 20 gives 0, which is raised to 1.
    for (Case c : {Case{89, 0, 2000, 224}, Case{10, 15, 1, 2}, Case{30, 10, 1, 1}}) {
        s.volume = c.from;
        MPU_FadeVolume(slot, c.to, c.ms);
        EXPECT_EQ(s.volumeFadeStep, c.step) << c.from << "->" << c.to;
        // A fade with a duration changes nothing at the call; the volume moves in later ticks.
        EXPECT_EQ(s.volume, c.from);
    }
    // Channel 4 gets a recorded volume by hand, so a volume change has exactly one channel to
    // rescale.
    s.controllers[4][MPU_CTRL_VOLUME] = 100;
    // A value no fade here would produce, to show that the next call leaves the step alone.
    s.volumeFadeStep = 77;
    g_fake.shorts.clear();
    MPU_FadeVolume(slot, s.volume, 500);   // same target: no fade, nothing sent
    EXPECT_EQ(s.volumeFadeStep, 77);
    EXPECT_TRUE(g_fake.shorts.empty());
    MPU_FadeVolume(slot, 50, 0);
    EXPECT_EQ(s.volume, 50);
    // With a time of 0 the volume applies at once: 100 scaled by 50 percent is sent as 50.
    EXPECT_EQ(Fake_Messages(), std::vector<uint32_t>{Msg(0xB4, 7, 50)});
    // The empty slot number is ignored by both calls, so callers may pass on a failed bind's
    // result.
    MPU_FadeVolume(MPU_SLOT_NONE, 0, 0);
    MPU_StartSequence(MPU_SLOT_NONE);
}

TEST_F(Sequencer, TimelineOfNotesAndIntervals)
{
    // Note 60 starts on tick 1 and, with duration 3, ends on 4. The wait of 5 leads to tick 6, the
    // wait of 0 still costs one tick and leads to 7, and 254 more lead to 261.
    Play(XmiEvents().note(0, 60, 100, 3).wait(5).note(0, 62, 100, 1).wait(0).note(0, 64, 100, 1).wait(254).note(0, 65, 100, 0).wait(2).end());
    Tick(300);
    EXPECT_EQ(TicksOf(Msg(0x90, 60, 100)), std::vector<uint32_t>{1});
    EXPECT_EQ(TicksOf(Msg(0x80, 60)), std::vector<uint32_t>{4});
    EXPECT_EQ(TicksOf(Msg(0x90, 62, 100)), std::vector<uint32_t>{6});
    EXPECT_EQ(TicksOf(Msg(0x90, 64, 100)), std::vector<uint32_t>{7});
    EXPECT_EQ(TicksOf(Msg(0x90, 65, 100)), std::vector<uint32_t>{7 + 254});
    EXPECT_EQ(TicksOf(Msg(0x80, 65)), std::vector<uint32_t>{7 + 255});   // duration 0 acts as 1
}

TEST_F(Sequencer, TempoAndTimeSignatureFeedTheBeatCount)
{
    // The tempo bytes 07 A1 20 are 500000 microseconds for a quarter note, kept times 16 as
    // 8000000. The time signature is three eighths, its second byte being the power of two.
    Play(XmiEvents().meta(0x51, {0x07, 0xA1, 0x20}).meta(0x58, {3, 3, 24, 8}).wait(100).end());
    Tick();
    const SequenceState &s = states[0];
    EXPECT_EQ(s.beatTime, 8000000);
    EXPECT_EQ(s.beatsPerMeasure, 3);
    // A quarter-note beat would add 133333 in each tick; an eighth is half as long, so the amount
    // doubles.
    EXPECT_EQ(s.tickTime, 266666);
    // Thirty ticks add up to 7999980, just short of 8000000, so the beat turns on tick 31.
    Tick(29);
    EXPECT_EQ(s.beat, 0);
    Tick();
    EXPECT_EQ(s.beat, 1);
    // Tick 91 completes the third beat, which sets the beat back to 0 and counts a measure.
    Tick(60);
    EXPECT_EQ(s.beat, 0);
    EXPECT_EQ(s.measure, 1);
}

TEST_F(Sequencer, ShortAndExtremeMetaEventsAreGuarded)
{
    Play(XmiEvents().meta(0x51, {0x07}).meta(0x58, {2}).meta(0x58, {4, 200}).wait(10).end());
    Tick();
    // One data byte is too short for a tempo, so the default stays.
    EXPECT_EQ(states[0].beatTime, 8000000);
    EXPECT_EQ(states[0].beatsPerMeasure, 4);
    // The denominator 200 would ask for a shift by 198, which is undefined for an integer; it is
    // held at 6.
    EXPECT_EQ(states[0].tickTime, 133333 << 6);
}

TEST_F(Sequencer, UnknownMetaAndStatusAreReportedAndSkipped)
{
    // Two unknown items are reported, while meta type 21 is passed over without a word. The
    // program change at the end proves that the reader stayed in step with the stream.
    Play(XmiEvents().meta(0x7F, {0, 0}).raw({0xF1}).meta(0x21, {1}).program(0, 5).end());
    testing::internal::CaptureStderr();
    Tick();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "MPU_XMIDIMeta() type=7F len=2  ignored data : FF 7F 02 00 00\nstatus = F1\n");
    EXPECT_EQ(Fake_Messages(), std::vector<uint32_t>{Msg(0xC0, 5)});
    EXPECT_EQ(states[0].playState, MPU_STATE_ENDED);
}

TEST_F(Sequencer, Loops)
{
    // One note and one tick for a pass, so the number of note messages is the number of passes.
    const auto body = [](XmiEvents e) { return e.note(0, 70, 1, 1).wait(1); };
    // Counts the notes heard in 200 ticks; an endless loop therefore gives 200. An end value below
    // 64 does not loop, while 64 does. Four levels can be open, and in the fifth-start case the
    // ignored 9 leaves 2 * 1 * 1 * 1 passes.
    struct Case { const char *name; XmiEvents events; size_t plays; };
    const Case cases[] = {
        {"three passes", body(XmiEvents().control(0, 116, 3)).control(0, 117, 127).end(), 3},
        {"end below 64 ignored", body(XmiEvents().control(0, 116, 3)).control(0, 117, 0).end(), 1},
        {"endless", body(XmiEvents().control(0, 116, 0)).control(0, 117, 127).end(), 200},
        {"nested, inner first", body(XmiEvents().control(0, 116, 2).control(0, 115, 3)).control(0, 117, 64).control(0, 117, 64).end(), 6},
        {"fifth start ignored",
         body(XmiEvents().control(0, 116, 2).control(0, 116, 1).control(0, 116, 1).control(0, 116, 1).control(0, 116, 9))
             .control(0, 117, 127).control(0, 117, 127).control(0, 117, 127).control(0, 117, 127).end(), 2},
        {"end without start ignored", body(XmiEvents()).control(0, 117, 127).end(), 1},
    };
    for (const Case &c : cases) {
        g_fake.shorts.clear();
        const uint16_t slot = Play(c.events);
        Tick(200);
        EXPECT_EQ(TicksOf(Msg(0x90, 70, 1)).size(), c.plays) << c.name;
        // The endless case would otherwise go on playing and hold the slot and the record that the
        // next case uses.
        MPU_StopSequence(slot);
        MPU_ReleaseSequence(slot);
    }
    EXPECT_TRUE(std::none_of(g_fake.shorts.begin(), g_fake.shorts.end(), [](const FakeMessage &m) { return (m.message & 0xF0) == 0xB0; }));
}

TEST_F(Sequencer, ThirtyThirdNoteTakesEntryZero)
{
    XmiEvents events;
    // Notes 30 to 62 with durations 10 to 42, one more than the 32 entries that time them.
    for (uint8_t i = 0; i < 33; i++) events.note(0, static_cast<uint8_t>(30 + i), 1, static_cast<uint32_t>(10 + i));
    Play(events.wait(100).end());
    Tick(60);
    EXPECT_TRUE(TicksOf(Msg(0x80, 30)).empty());      // the note entry 0 held
    // Note 62 took over the first entry and keeps its own duration: started on tick 1, it ends on
    // tick 43. Note 30 lost its entry and so gets no note off.
    EXPECT_EQ(TicksOf(Msg(0x80, 62)), std::vector<uint32_t>{1 + 42});
    EXPECT_EQ(TicksOf(Msg(0x80, 31)), std::vector<uint32_t>{1 + 11});
    EXPECT_EQ(states[0].soundingNotes, 0);
}

TEST_F(Sequencer, VolumeScalingAndLockedProgramChange)
{
    const uint16_t slot = Play(XmiEvents().control(2, 7, 100).wait(1).control(2, 7, 100).program(3, 9).pitchBend(3, 1, 2).wait(5).end());
    Tick();
    // The sequence starts at volume 90, so the controller value 100 is sent as 90.
    EXPECT_EQ(Fake_Messages(), std::vector<uint32_t>{Msg(0xB2, 7, 90)});
    // Volume and target are set together, otherwise a fade would start between them.
    states[0].volume = states[0].volumeTarget = 150;
    g_mpuChannelLock[3] = MPU_LOCKED;
    g_fake.shorts.clear();
    Tick();
    // 150 percent of 100 would be 150, so it is capped at 127. The program and the bend on the
    // locked channel 3 are missing here but recorded in the tables.
    EXPECT_EQ(Fake_Messages(), std::vector<uint32_t>{Msg(0xB2, 7, 127)});
    EXPECT_EQ(g_mpuChannelControllers[2][MPU_CTRL_VOLUME], 127);
    EXPECT_EQ(g_mpuChannelProgram[3], 9);
    EXPECT_EQ(g_mpuChannelPitchBend[3], 0x0201);
    MPU_FadeVolume(slot, 89, 0);
    // Scaled from the sequence's own value 100 and not from the 127 last sent, which would give
    // 113.
    EXPECT_EQ(Fake_Messages().back(), Msg(0xB2, 7, 89));
}

TEST_F(Sequencer, VolumeFadeTakesItsTime)
{
    const uint16_t slot = Play(XmiEvents().control(0, 7, 100).wait(1000).end());
    Tick();
    // Sets 89 at once, so the fade that follows has 89 steps to go, at the step of 224 worked out
    // in the fade step test.
    MPU_FadeVolume(slot, 89, 0);
    MPU_FadeVolume(slot, 0, 2000);
    g_fake.shorts.clear();
    g_fake.tick = 0;
    Tick(250);
    // The ticks fit 83 units added in each: the third tick reaches 249, the first sum past 224.
    EXPECT_EQ(g_fake.shorts.front().tick, 3u);
    EXPECT_EQ(g_fake.shorts.front().message, Msg(0xB0, 7, 88));
    // The 89 steps need 89 * 224 = 19936 units, and tick 241 is the first to pass that, with
    // 20003. Nothing is sent after it.
    EXPECT_EQ(TicksOf(Msg(0xB0, 7, 0)), std::vector<uint32_t>{241});
    EXPECT_EQ(g_fake.shorts.back().tick, 241u);
}

TEST_F(Sequencer, SystemExclusiveMessages)
{
    const Bytes ten = {0x41, 0x10, 0x16, 0x12, 0x10, 0x00, 0x00, 0x01, 0x5F, 0xF7};
    // The long message is dropped whole, and the program change behind it shows that its length
    // was still used to step over it.
    Play(XmiEvents().sysEx(ten).sysEx(Bytes(400, 0x11)).program(0, 4).end());
    testing::internal::CaptureStderr();
    Tick();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "MPU: system exclusive message of 400 bytes dropped\n");
    // The event's status byte is not part of its data, so the sequencer has to put F0 in front
    // again.
    Bytes expected = {0xF0};
    expected.insert(expected.end(), ten.begin(), ten.end());
    EXPECT_EQ(g_fake.sysEx, std::vector<Bytes>{expected});
    EXPECT_EQ(Fake_Messages(), std::vector<uint32_t>{Msg(0xC0, 4)});
}

// Streams that never end or never wait give the tick back.
TEST_F(Sequencer, EndlessStreamsReturnFromTheTick)
{
    const auto start = std::chrono::steady_clock::now();
    const uint16_t open = Play(XmiEvents().program(0, 1).note(0, 1, 1, 0x0FFFFFFF));   // runs off the chunk's end
    // A loop without a wait in it would keep one tick busy for good, so the sequencer has to break
    // off and resume on the next tick.
    const uint16_t spin = Play(XmiEvents().control(0, 116, 0).program(1, 2).control(0, 117, 127), 1);
    Tick(10);
    EXPECT_EQ(MPU_GetSequenceState(open), MPU_STATE_ENDED);
    EXPECT_EQ(MPU_GetSequenceState(spin), MPU_STATE_PLAYING);
    // The loop sends one program change per pass: a tick stays well inside
    // what the synthesiser's queue holds.
    const size_t before = g_fake.shorts.size();
    Tick();
    EXPECT_GT(g_fake.shorts.size() - before, 0u);
    // The limit is on what one tick may send, not on the passes of the whole sequence, which is
    // still playing.
    EXPECT_LE(g_fake.shorts.size() - before, 64u);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
    // The last byte, 0x81, announces another byte of the note's duration, but the data stops
    // there; the track has to end instead of reading on.
    Bytes truncatedNumber = Xmi_Sequence(XmiEvents().raw({0x90, 60, 100, 0x81}));
    const int16_t cut = Bind(truncatedNumber, 0, 2);
    MPU_StartSequence(static_cast<uint16_t>(cut));
    Tick();
    EXPECT_EQ(MPU_GetSequenceState(static_cast<uint16_t>(cut)), MPU_STATE_ENDED);
}
