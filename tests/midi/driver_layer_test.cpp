/*
 * Runs the driver layer for music, effects and voices against fake MIDI and sound devices and
 * checks the messages and device calls that come out. A test writes its files, calls Open, which
 * indexes them and opens the drivers, attaches a file and then starts sequences; their notes
 * appear only once the sequencer is ticked, by hand or through the timer. The fakes collect their
 * output in g_fake, which the tests clear before the part they look at. The enabling flags and
 * game options are globals, so the fixture sets them anew for each test.
 */
#include "audio/driver.h"
#include "audio/dsp.h"
#include "audio/mpu.h"
#include "frame/config.h"
#include "frame/file.h"
#include "frame/settings.h"
#include "frame/timer.h"
#include "tests/midi/fakes.h"
#include "tools/temptree.h"
#include "tools/virtual_timer.h"
#include "tools/xmidi.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

// Sequence k of the effects file: its volume controller, then one long note
// on channel k, note 60 + k.
Bytes EffectsFile(uint8_t count)
{
    std::vector<XmiEvents> sequences;
    for (uint8_t k = 0; k < count; k++) {
        sequences.push_back(XmiEvents().control(k, 7, 100).note(k, static_cast<uint8_t>(60 + k), 100, 1000).wait(1000).end());
    }
    return Xmi_Collection(sequences);
}

// Track t announces itself with program 10 + t and plays for a while.
Bytes MusicFile()
{
    std::vector<XmiEvents> tracks;
    for (uint8_t t = 0; t < 3; t++) tracks.push_back(XmiEvents().control(0, 7, 100).program(0, static_cast<uint8_t>(10 + t)).wait(1000).end());
    return Xmi_Collection(tracks);
}

// The flag open tells TearDown whether the drivers still need closing. A test that closes them
// itself and wants no second close has to set it back to false.
struct DriverLayer : testing::Test {
    TempTree tree;
    bool open = false;

    void SetUp() override
    {
        Fake_Reset();
        g_midiEnabled = 1;
        g_voiceEnabled = 1;
        g_gameOptions = GAME_OPTIONS_INITIAL;
    }
    // The order counts: the configuration is loaded before the drivers are opened, because it can
    // change their setup, and the file index is built from what is in the directory now. Files
    // written after this call need File_Uninit and File_Init again.
    void Open(const std::string &config = "")
    {
        if (!config.empty()) {
            tree.write("tarmisol.ini", "[tarmisol]\n" + config + "\n");
            ASSERT_TRUE(Config_Load());
        }
        ASSERT_TRUE(File_Init());
        Driver_OpenAll();
        open = true;
    }
    void TearDown() override
    {
        if (open) Driver_CloseAll();
        File_Uninit();
        Config_Free();
    }
    // Moves the fake clock and the sequencer together, one step per call. It returns what has been
    // collected since g_fake.shorts was last cleared, not just the messages of these ticks.
    static std::vector<uint32_t> Tick(int calls = 1)
    {
        for (int i = 0; i < calls; i++) {
            g_fake.tick++;
            MPU_TimerTick();
        }
        return Fake_Messages();
    }
    // What one effect call sends, the first tick after it included.
    static std::vector<uint32_t> Effect(uint16_t id, uint8_t volume = 255)
    {
        g_fake.shorts.clear();
        Driver_PlayEffect(id, volume);
        return Tick();
    }
};

bool Has(const std::vector<uint32_t> &sent, uint32_t message)
{
    return std::find(sent.begin(), sent.end(), message) != sent.end();
}

}  // namespace

TEST_F(DriverLayer, OpeningRegistersBothPartsAndClosingGoesInOrder)
{
    Open();
    EXPECT_EQ(g_midiEnabled, 1);
    EXPECT_EQ(g_voiceEnabled, 1);
    EXPECT_EQ(g_fake.calls, (std::vector<std::string>{"MT32_Open", "MT32_Reset", "Dsp_Open"}));
    const Driver *effects = Driver_Get(DRIVER_EFFECTS);
    EXPECT_EQ(effects->slot, 0);
    EXPECT_EQ(Driver_Get(DRIVER_MUSIC)->slot, 0);
    EXPECT_STREQ(Driver_Get(DRIVER_MUSIC)->extension, "XMI");
    EXPECT_EQ(Driver_Get(DRIVER_VOICE)->slot, 1);

    tree.write("data/FX.XMI", EffectsFile(2));
    // The effects file was written after Open, so the index is built again before the file can be
    // attached.
    File_Uninit();
    ASSERT_TRUE(File_Init());
    Driver_AttachEffectsFile("FX");
    Effect(0);
    g_fake.calls.clear();
    g_fake.shorts.clear();
    Driver_CloseAll();
    open = false;
    // Closing while the note of effect 0 sounds must first end that note and only then reset and
    // close the device, or it would hang. The sound device is closed last.
    EXPECT_EQ(Fake_Messages(), std::vector<uint32_t>{Msg(0x80, 60)});
    EXPECT_EQ(g_fake.calls, (std::vector<std::string>{"MT32_Reset", "MT32_Close", "Dsp_Close"}));
    EXPECT_EQ(MPU_GetSequenceCount(), 0);
    EXPECT_FALSE(Driver_IsRegistered(Driver_Get(DRIVER_MUSIC)));
    EXPECT_FALSE(Driver_IsRegistered(Driver_Get(DRIVER_VOICE)));
    EXPECT_EQ(Driver_Get(DRIVER_EFFECTS)->contents, nullptr);
}

TEST_F(DriverLayer, AFailedPartIsSwitchedOffAlone)
{
    g_fake.mt32Opens = false;
    Open();
    EXPECT_EQ(g_midiEnabled, 0);
    EXPECT_EQ(g_voiceEnabled, 1);
    EXPECT_FALSE(Driver_IsRegistered(Driver_Get(DRIVER_MUSIC)));
    // With the sequencer missing, the music and effect calls must be harmless and change no state,
    // so callers need not ask first.
    Driver_StartMusic(0);
    Driver_PlayEffect(0, 255);
    EXPECT_FALSE(Driver_IsMusicActive());
    Driver_CloseAll();

    Fake_Reset();
    g_fake.dspOpens = false;
    // The failed open set g_midiEnabled to 0, and Fake_Reset does not belong to that flag, so both
    // wishes are set again before the next attempt.
    g_midiEnabled = 1;
    g_voiceEnabled = 1;
    Driver_OpenAll();
    EXPECT_EQ(g_midiEnabled, 1);
    EXPECT_EQ(g_voiceEnabled, 0);
    Driver_PlayVoice(reinterpret_cast<const uint8_t *>("VOC"), 3, 10);
    EXPECT_FALSE(Driver_IsVoiceActive());
    Driver_CloseAll();

    Fake_Reset();
    g_midiEnabled = 0;   // not wanted: the sequencer is not even tried
    g_voiceEnabled = 1;
    Driver_OpenAll();
    EXPECT_EQ(g_fake.calls, std::vector<std::string>{"Dsp_Open"});
    EXPECT_EQ(g_midiEnabled, 0);
}

TEST_F(DriverLayer, EffectsTakeFourBuffersInTurn)
{
    tree.write("data/FX.XMI", EffectsFile(6));
    Open();
    Driver_AttachEffectsFile("FX");
    // Controller 7 holds 100 in the file but goes out as 89 at full effect volume; at volume 128,
    // further down, it goes out as 45.
    for (uint8_t id = 0; id < 4; id++) EXPECT_EQ(Effect(id), (std::vector<uint32_t>{Msg(0xB0 | id, 7, 89), Msg(0x90 | id, static_cast<uint8_t>(60 + id), 100)}));
    EXPECT_EQ(MPU_GetSequenceCount(), 4);

    // Four buffers are taken in turn, so effect 4 lands in the first one, and the note 60 still
    // sounding there is ended before anything else is sent.
    std::vector<uint32_t> sent = Effect(4);   // the fifth cuts off the first
    EXPECT_EQ(sent.front(), Msg(0x80, 60));
    EXPECT_EQ(MPU_GetSequenceCount(), 4);

    // Number 120 is turned away before a buffer is picked, so effect 5 takes the second buffer and
    // ends note 61. The messages of that same call are then read once more for its volume.
    EXPECT_TRUE(Effect(120).empty());         // ignored, and the turn stays
    EXPECT_TRUE(Has(Effect(5, 128), Msg(0x81, 61)));
    EXPECT_TRUE(Has(Fake_Messages(), Msg(0xB5, 7, 45)));

    g_gameOptions.soundsOn = 0;
    // With sounds off, effect 2 sends nothing and uses no turn. Effect 0 is played all the same:
    // it takes the third buffer and ends note 62.
    EXPECT_TRUE(Effect(2).empty());
    EXPECT_TRUE(Has(Effect(0), Msg(0x82, 62)));
    g_gameOptions.soundsOn = 1;

    // The file has six sequences, so 50 finds none, but the fourth buffer is emptied before that
    // is known. The next effect is back at the first buffer and ends note 64 of effect 4.
    EXPECT_EQ(Effect(50), std::vector<uint32_t>{Msg(0x83, 63)});   // no such sequence, yet its turn is used
    EXPECT_TRUE(Has(Effect(1), Msg(0x84, 64)));

    Driver_HaltEffectsIfOpen();
    EXPECT_EQ(MPU_GetSequenceCount(), 0);
}

TEST_F(DriverLayer, MusicStartsFadesAndStops)
{
    tree.write("data/TUNES.XMI", MusicFile());
    Open();
    Driver_AttachMusicFile("TUNES");
    // A track number of 121 is ignored and leaves the music idle.
    Driver_StartMusic(121);
    EXPECT_FALSE(Driver_IsMusicActive());
    Driver_StartMusic(1);
    EXPECT_TRUE(Has(Tick(), Msg(0xC0, 11)));
    EXPECT_TRUE(Driver_IsMusicActive());

    g_gameOptions.musicOn = 0;
    g_fake.shorts.clear();
    // The music option bars only the start of a new track: track 1 keeps playing and stays active.
    Driver_StartMusic(2);
    EXPECT_FALSE(Has(Tick(), Msg(0xC0, 12)));
    EXPECT_TRUE(Driver_IsMusicActive());
    g_gameOptions.musicOn = 1;

    Driver_FadeOutMusic();
    // At 8333 microseconds a tick, 241 ticks are about two seconds, and the last message by then
    // is volume 0. The track's wait of 1000 ticks is longer, so a silent track still counts as
    // active until it is halted.
    EXPECT_EQ(Tick(241).back(), Msg(0xB0, 7, 0));
    EXPECT_TRUE(Driver_IsMusicActive());
    Driver_HaltMusic();
    EXPECT_FALSE(Driver_IsMusicActive());
    EXPECT_EQ(MPU_GetSequenceCount(), 0);
}

// The sequencer runs from the timer: once for every 8333 microseconds that
// passed, missed periods caught up in one dispatch; closing takes it off.
TEST_F(DriverLayer, TheTimerRunsTheSequencerEveryPeriodAndCatchesUp)
{
    std::vector<XmiEvents> tracks(1);
    tracks[0] = XmiEvents().program(0, 10).wait(2).program(0, 11).wait(1).program(0, 12).wait(100).end();
    tree.write("data/STEPS.XMI", Xmi_Collection(tracks));
    // The virtual clock has to be in place before the timer starts, and the timer before Open,
    // because opening the drivers is what hooks the sequencer into it.
    VirtualTimer_Install(1);
    Timer_Init();
    Open();
    Driver_AttachMusicFile("STEPS");
    Driver_StartMusic(0);
    g_fake.shorts.clear();

    // 25 ms are three periods: three calls in one dispatch reach the second program.
    VirtualTimer_Advance(25);
    Timer_RunCallbacks(0);
    // The first call sends program 10 and, after the wait of 2, the third sends program 11. Three
    // periods take 24999 of the 25000 microseconds, so 1 is carried over.
    EXPECT_EQ(Fake_Messages(), (std::vector<uint32_t>{Msg(0xC0, 10), Msg(0xC0, 11)}));
    // 8 more ms are not yet the next period; one more ms is.
    g_fake.shorts.clear();
    // The carried microsecond and 8 ms make 8001, short of 8333; the next millisecond makes 9001
    // and brings one call, which sends program 12.
    VirtualTimer_Advance(8);
    Timer_RunCallbacks(0);
    EXPECT_TRUE(g_fake.shorts.empty());
    VirtualTimer_Advance(1);
    Timer_RunCallbacks(0);
    EXPECT_EQ(Fake_Messages(), std::vector<uint32_t>{Msg(0xC0, 12)});

    Driver_CloseAll();
    open = false;
    g_fake.shorts.clear();
    VirtualTimer_Advance(100);
    Timer_RunCallbacks(0);
    EXPECT_TRUE(g_fake.shorts.empty());
    Timer_Uninit();
    Timer_SetSource(nullptr);
}

TEST_F(DriverLayer, VoicePriority)
{
    Open();
    const uint8_t image[4] = {1, 2, 3, 4};
    struct Case {
        const char *name;
        int playing;        // priority of the voice that plays; -1000 = none
        bool ended;         // it was started and has ended since
        int16_t request;
        bool null;
        bool soundsOn;
        bool played, halted;
    };
    // A request needs at least the priority of the playing voice, and silence counts as -1.
    // Priorities are capped at 255, so a voice started with 300 gives way to 255 but not to 254. A
    // null voice stops the playing one whatever its priority, though only while sounds are on.
    const Case cases[] = {
        {"300 plays as 255, 255 replaces it", 300, false, 255, false, true, true, true},
        {"254 refused while 255 plays", 300, false, 254, false, true, false, false},
        {"254 accepted after it ended", 300, true, 254, false, true, true, false},
        {"-1 accepted when idle", -1000, false, -1, false, true, true, false},
        {"-2 refused when idle", -1000, false, -2, false, true, false, false},
        {"null stops anything", 255, false, 0, true, true, false, true},
        {"sounds off: null stops nothing", 255, false, 0, true, false, false, false},
        {"sounds off: nothing plays", -1000, false, 100, false, false, false, false},
    };
    for (const Case &c : cases) {
        // The option is on for the first voice, so that it really starts, and takes the case's
        // value only for the request being tested.
        g_gameOptions.soundsOn = 1;
        g_fake.dspState = 0;
        if (c.playing != -1000) Driver_PlayVoice(image, 4, static_cast<int16_t>(c.playing));
        // Only the state of the fake device changes here and the driver is not told. It has to ask
        // the device whether the voice still plays, or the old priority would block the next
        // request.
        if (c.ended) g_fake.dspState = 0;
        g_gameOptions.soundsOn = c.soundsOn ? 1 : 0;
        g_fake.calls.clear();
        Driver_PlayVoice(c.null ? nullptr : image, 4, c.request);
        // True for exactly one call, so a voice halted or started twice fails the check as well.
        const auto called = [&](const char *name) { return std::count(g_fake.calls.begin(), g_fake.calls.end(), name) == 1; };
        EXPECT_EQ(called("Dsp_PlayVoc"), c.played) << c.name;
        EXPECT_EQ(called("Dsp_Halt"), c.halted) << c.name;
    }
    g_gameOptions.soundsOn = 0;
    g_fake.dspState = DSP_STATE_PLAYING;
    EXPECT_TRUE(Driver_IsVoiceActive());
    Driver_HaltVoice();   // whatever the option
    EXPECT_FALSE(Driver_IsVoiceActive());
}

TEST_F(DriverLayer, ReadVoiceFileNeedsANameAndTheVoiceDriver)
{
    tree.write("data/V.VOC", Bytes{9, 8, 7, 6, 5});
    Open();
    uint8_t buffer[8] = {};
    Driver_ReadVoiceFile(nullptr, buffer, 8);
    Driver_ReadVoiceFile("V.VOC", buffer, 3);
    // The file has five bytes but the limit is 3. The fourth byte is still 0, so neither the call
    // without a name nor the limited read wrote there.
    EXPECT_EQ(Bytes(buffer, buffer + 4), (Bytes{9, 8, 7, 0}));
}

TEST_F(DriverLayer, NamesTakeTheDriversExtensionThenXmi)
{
    tree.write("data/abc.XMI", MusicFile());
    tree.write("data/ABCDEFGHIJKLM", MusicFile());
    tree.write("data/ABCDEFGHIJ.XM", MusicFile());
    Open("mt32midi=0");
    const Driver *music = Driver_Get(DRIVER_MUSIC);
    EXPECT_STREQ(music->extension, "C55");
    // The given extension is replaced: abc.C55 is tried first and does not exist, so abc.XMI is
    // taken.
    EXPECT_STREQ(Driver_ResolveFileName("abc.def", music), "abc.XMI");
    // A resolved name is cut to 13 characters, extension included. The 20 letters leave no room
    // for an extension, and ABCDEFGHIJ.XMI loses its last letter; the files above carry these cut
    // names.
    EXPECT_STREQ(Driver_ResolveFileName("ABCDEFGHIJKLMNOPQRST", music), "ABCDEFGHIJKLM");
    EXPECT_STREQ(Driver_ResolveFileName("ABCDEFGHIJ.X", music), "ABCDEFGHIJ.XM");
    EXPECT_EQ(Driver_ResolveFileName("none", music), nullptr);
    EXPECT_EQ(Driver_ResolveFileName(nullptr, music), nullptr);
    const Driver unregistered = {-1, "XMI", nullptr, 0, "", 0};
    EXPECT_EQ(Driver_ResolveFileName("abc", &unregistered), nullptr);

    tree.write("data/abc.C55", MusicFile());
    File_Uninit();
    ASSERT_TRUE(File_Init());
    // Once abc.C55 is in the index, the driver's own extension wins over the XMI file that is
    // still there.
    EXPECT_STREQ(Driver_ResolveFileName("abc.def", music), "abc.C55");
}

// Music and effects attached to the same file, in any letter case, hold one
// image; each detach happens once and the image is freed once.
TEST_F(DriverLayer, MusicAndEffectsShareOneImage)
{
    tree.write("data/SONG.XMI", MusicFile());
    tree.write("data/OTHER.XMI", EffectsFile(1));
    Open();
    Driver *music = Driver_Get(DRIVER_MUSIC);
    Driver *effects = Driver_Get(DRIVER_EFFECTS);
    Driver_AttachMusicFile("SONG");
    ASSERT_NE(music->contents, nullptr);
    EXPECT_STREQ(music->filename, "SONG.XMI");
    Driver_AttachEffectsFile("song");
    // Equal pointers show that the image is shared and not loaded a second time; the name is taken
    // from the index and not from the caller's spelling.
    EXPECT_EQ(effects->contents, music->contents);
    EXPECT_EQ(effects->contentsSize, music->contentsSize);
    EXPECT_STREQ(effects->filename, "SONG.XMI");

    Driver_StartMusic(0);
    EXPECT_TRUE(Has(Tick(), Msg(0xC0, 10)));

    // Changing the music file stops the music but must not free the song, as the effects still use
    // it.
    Driver_AttachMusicFile("OTHER");      // the effects keep the song
    EXPECT_NE(music->contents, effects->contents);
    EXPECT_FALSE(Driver_IsMusicActive());
    Driver_AttachMusicFile("SONG");       // and the music shares it again
    EXPECT_EQ(music->contents, effects->contents);
    Driver_AttachFile("OTHER", music);    // a direct attach leaves the shared image to the effects
    Driver_AttachEffectsFile("OTHER");
    // The music now lets go of a file that the effects have attached as well. The later
    // attachments and the start of track 2 would show an image freed too early.
    Driver_DetachFile(music);
    Driver_AttachMusicFile("SONG");
    Driver_AttachEffectsFile("SONG");
    EXPECT_EQ(music->contents, effects->contents);
    Driver_StartMusic(2);
    EXPECT_TRUE(Has(Tick(), Msg(0xC0, 12)));
    // Detaching one side leaves the image to the other; only when the music lets go too is it
    // without a user.
    Driver_AttachEffectsFile(nullptr);
    EXPECT_EQ(effects->contents, nullptr);
    EXPECT_NE(music->contents, nullptr);
    Driver_AttachMusicFile(nullptr);
    EXPECT_EQ(music->contents, nullptr);
}

// A music file that holds no sequence is named when it is read; a good one
// says nothing.
TEST_F(DriverLayer, AMusicFileWithoutASequenceIsNamedWhenRead)
{
    tree.write("data/SONG.XMI", MusicFile());
    // Twelve bytes form a complete FORM chunk: 8 bytes of header and the big-endian length of 4
    // for the type XDIR, with nothing after it. The size in the message is this file's.
    tree.write("data/BAD.XMI", Bytes{'F', 'O', 'R', 'M', 0, 0, 0, 4, 'X', 'D', 'I', 'R'});
    Open();
    testing::internal::CaptureStderr();
    Driver_AttachMusicFile("SONG");
    Driver_AttachMusicFile("BAD");
    // Comparing the whole text also proves that the good file, attached first, printed nothing.
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Music file of 12 bytes holds no \"XMID\" sequence with its \"EVNT\" chunk\nIn file 'BAD.XMI'.\n");
}
