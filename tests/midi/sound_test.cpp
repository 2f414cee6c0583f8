// The sound front end over the real driver layer and sequencer, with the
// recording synthesiser and voice output in place of the audio back ends.
#include "audio/driver.h"
#include "audio/dsp.h"
#include "audio/mpu.h"
#include "audio/sound.h"
#include "frame/file.h"
#include "frame/game.h"
#include "frame/settings.h"
#include "frame/strings.h"
#include "frame/timer.h"
#include "gui/font.h"
#include "gui/gfx.h"
#include "gui/viewport.h"
#include "tests/midi/fakes.h"
#include "tools/gfx_fixtures.h"
#include "tools/stringfile.h"
#include "tools/temptree.h"
#include "tools/test_screens.h"
#include "tools/virtual_timer.h"
#include "tools/voc.h"
#include "tools/xmidi.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <vector>

namespace {

// Sequence k, on channel k % 8: volume 100, program k, then note k held for
// a second at the velocity that tells the files apart.
Bytes MidiFile(uint8_t count, uint8_t velocity = 100)
{
    std::vector<XmiEvents> sequences;
    for (uint8_t k = 0; k < count; k++) {
        const uint8_t ch = k % 8;
        // The duration of 120 is a second at 120 ticks a second. Volume 100 lets a driver volume
        // show up unchanged in the controller message.
        sequences.push_back(XmiEvents().control(ch, 7, 100).program(ch, k).note(ch, k, velocity, 120).wait(120).end());
    }
    return Xmi_Collection(sequences);
}

// Channels repeat after eight sequences but the key does not: NoteOn(20) is key 20 on channel 4,
// apart from NoteOn(4) on the same channel.
constexpr uint32_t NoteOn(uint8_t k, uint8_t velocity = 100) { return Msg(0x90 | (k % 8), k, velocity); }
constexpr uint32_t Program(uint8_t k) { return Msg(0xC0 | (k % 8), k); }

// A WorldPos at the centre of a tile, as the callers pass it.
constexpr uint32_t Pos(uint32_t x, uint32_t y) { return ((x << 8) | 0x80) | (((y << 8) | 0x80) << 16); }

// A tick also sends volumes, programs and note ends, so the tests look for one message and do not
// compare the whole list.
bool Has(const std::vector<uint32_t> &sent, uint32_t message)
{
    return std::find(sent.begin(), sent.end(), message) != sent.end();
}

struct Sound : testing::Test {
    TempTree tree;
    // Tells TearDown whether the timer was started, as most tests step the sequencer by hand.
    bool timer = false;

    void SetUp() override
    {
        // These globals outlive a test, so what one test switched off has to be put back before
        // the next.
        Fake_Reset();
        g_midiEnabled = 1;
        g_voiceEnabled = 1;
        g_gameOptions = GAME_OPTIONS_INITIAL;
        g_settings.language = LANGUAGE_ENGLISH;
        g_playerHouseId = 0;
        g_tacticalPos = 0;
        g_viewportMessage = nullptr;
        g_viewportMessageFlags = 0;
        g_viewportRedrawAll = 0;
    }
    // Called by the tests themselves and not by SetUp, so that they can first write files and
    // change options. The size given here limits how much of a voice can be played.
    void Open(uint32_t readBuffer = 20000)
    {
        ASSERT_TRUE(File_Init());
        Sound_Init();
        Driver_OpenAll();
        Game_AllocReadBuffer(readBuffer);
        g_fake.shorts.clear();   // what opening the synthesiser sent
    }
    void StartTimer()
    {
        VirtualTimer_InstallPeriodic();
        Timer_Init();
        Timer_Add(Timer_Tick, 16666, 0);
        timer = true;
    }
    void TearDown() override
    {
        Sound_FreeVoices();
        Driver_CloseAll();
        // The buffer is cleared as well as freed, so that the next test does not find a dangling
        // pointer.
        std::free(g_readBuffer);
        g_readBuffer = nullptr;
        File_Uninit();
        String_Uninit();
        // A test that did not call StartTimer has no timer to take down.
        if (timer) Timer_Uninit();
    }
    // For tests that add or remove files after Open: closing and opening the file layer makes it
    // look at the directory again.
    static void Reindex()
    {
        File_Uninit();
        ASSERT_TRUE(File_Init());
    }
    // A voice file whose samples are its own name.
    void Voice(const std::string &name) const
    {
        VocBlock block;
        // With the name as sample data, Heard can tell from the bytes handed to the output which
        // file they came from.
        block.samples = Bytes(name.begin(), name.end());
        tree.write("data/" + name, Voc_Image(block));
    }
    // What the next sequencer tick sends.
    static std::vector<uint32_t> Tick()
    {
        g_fake.tick++;
        MPU_TimerTick();
        std::vector<uint32_t> sent = Fake_Messages();
        // Emptied after reading, so the next call returns what its own tick sent and nothing
        // older.
        g_fake.shorts.clear();
        return sent;
    }
    // The name of the voice last handed to the output, "" for none.
    static std::string Heard()
    {
        if (g_fake.voiceBytes.empty()) return "";
        const Bytes &image = g_fake.voiceBytes.back();
        constexpr size_t samples = 26 + 4 + 2;   // header, block head, rate and packing
        // An image cut off within its headers carries no samples; the question mark keeps this
        // apart from silence.
        if (image.size() <= samples) return "?";
        std::string name(image.begin() + samples, image.end());
        while (!name.empty() && name.back() == '\0') name.pop_back();   // the pad to an even size
        return name;
    }
    // The voice ends; the next queue step finds it silent and drops the priority.
    static void VoiceEnds()
    {
        g_fake.dspState = 0;
    }
    static std::string Speak(uint16_t row)
    {
        // The pump has to run while the output is silent, because that is what drops the priority
        // of the last voice; otherwise a lower row would be refused.
        VoiceEnds();
        Sound_PumpSpeechQueue();
        // Cleared after the pump, which may itself have started a queued voice, so an empty result
        // means that this row played nothing.
        g_fake.voiceBytes.clear();
        Sound_PlayVoice(row);
        return Heard();
    }
};

}  // namespace

TEST_F(Sound, MusicByNumberPicksFileAndSequenceAndIgnoresRepeats)
{
    // The two files differ in velocity, 100 and 50, so a note shows which of them an effect came
    // from.
    tree.write("data/tolm1.XMI", MidiFile(9));
    tree.write("data/tolm2.XMI", MidiFile(9, 50));
    Open();
    const Driver *music = Driver_Get(DRIVER_MUSIC);
    const Driver *effects = Driver_Get(DRIVER_EFFECTS);

    Sound_PlayEffect(5);
    EXPECT_TRUE(Tick().empty());   // no music chosen: no effects file yet
    // One past the last row of the music table, so it must be ignored and attach no file.
    Music_PlayById(38);
    EXPECT_TRUE(Tick().empty());
    EXPECT_EQ(music->contents, nullptr);

    Music_PlayById(1);
    // Number 1 stands for sequence 2 of the first file; numbers do not map to sequences one to
    // one.
    EXPECT_TRUE(Has(Tick(), Program(2)));
    EXPECT_STREQ(music->filename, "tolm1.XMI");
    // Compares addresses: both drivers share one image, so freeing it must happen once.
    EXPECT_EQ(effects->contents, music->contents);   // one image, read once

    Music_PlayById(1);
    EXPECT_FALSE(Has(Tick(), Program(2)));
    Driver_HaltMusic();
    // The number is remembered and not the playing state, so a halted piece does not start again
    // by the same number.
    Music_PlayById(1);                               // also once it has ended
    EXPECT_FALSE(Driver_IsMusicActive());

    // The same file again: the image stays, the file is not read (it is gone).
    const uint8_t *image = music->contents;
    // With the file gone, the next piece can only come from the image already in memory.
    tree.remove("data/tolm1.XMI");
    Music_PlayById(2);
    EXPECT_TRUE(Has(Tick(), Program(3)));
    EXPECT_EQ(music->contents, image);

    // Another file: the effects come from it too.
    Music_PlayById(9);
    EXPECT_TRUE(Has(Tick(), Program(6)));
    EXPECT_STREQ(effects->filename, "tolm2.XMI");
    Sound_PlayEffect(5);
    // Velocity 50 belongs to the second file, so the effects driver has changed over with the
    // music.
    EXPECT_TRUE(Has(Tick(), NoteOn(5, 50)));
    Sound_PlayEffect(-1);
    EXPECT_TRUE(Tick().empty());

    // With the music option off the file is attached but nothing starts.
    g_gameOptions.musicOn = 0;
    Music_PlayById(10);
    // Choosing the piece is separate from starting it, which keeps the effects file right while
    // the music is off.
    EXPECT_FALSE(Driver_IsMusicActive());
}

TEST_F(Sound, MusicZeroStopsMusicAndVoiceAndDetachesBothFiles)
{
    tree.write("data/tolm1.XMI", MidiFile(9));
    Open();
    Music_PlayById(1);
    Tick();
    ASSERT_TRUE(Driver_IsMusicActive());
    // Pretends that a voice is playing, so that number 0 has something to halt.
    g_fake.dspState = DSP_STATE_PLAYING;
    g_fake.calls.clear();

    Music_PlayById(0);
    EXPECT_FALSE(Driver_IsMusicActive());
    EXPECT_EQ(g_fake.calls, std::vector<std::string>{"Dsp_Halt"});
    EXPECT_EQ(Driver_Get(DRIVER_MUSIC)->contents, nullptr);
    EXPECT_EQ(Driver_Get(DRIVER_EFFECTS)->contents, nullptr);
    Tick();
    // With the effects file detached the sound has nothing to play from, and must do so quietly.
    Sound_PlayAtTile(5, 0);
    EXPECT_TRUE(Tick().empty());
}

TEST_F(Sound, SavingTheOptionsWithMusicOffStopsTheMusic)
{
    tree.write("data/tolm1.XMI", MidiFile(9));
    Open();
    Music_PlayById(1);
    Tick();
    Settings_SaveOptions();
    // Saving by itself does not disturb the music; the option has to be off for that.
    EXPECT_TRUE(Driver_IsMusicActive());

    g_gameOptions.musicOn = 0;
    Settings_SaveOptions();
    EXPECT_FALSE(Driver_IsMusicActive());
    EXPECT_EQ(tree.read(tree.personal + "/OPTIONS.CFG"), (Bytes{0, 0, 1, 0, 2, 0, 1, 0, 0, 0}));
}

TEST_F(Sound, EffectVolumeFallsWithTheDistanceFromTheView)
{
    tree.write("data/tolm1.XMI", MidiFile(9));
    Open();
    Music_PlayById(1);
    Tick();
    // The volumes fit 255 minus distance * 255 / 80, rounded down before the subtraction. The
    // distance is the longer side plus half the shorter: (63, 2) gives 64 and a cut of 204, hence
    // 51. Beyond 64 tiles the volume falls no further, so (63, 63) with 94 also gives 51. Position
    // 0 means no place and full volume.
    struct Case {
        PackedTile view;
        uint32_t position;
        uint8_t volume;   // as the front end asks for it
    } cases[] = {
        {10 * 64 + 10, 0, 255},
        {10 * 64 + 10, Pos(10, 10), 255},
        {10 * 64 + 10, Pos(11, 10), 252},
        {10 * 64 + 10, Pos(10, 20), 224},
        {0, Pos(63, 0), 55},
        {0, Pos(63, 2), 51},               // 64 tiles
        {0, Pos(63, 63), 51},              // 94 tiles
        {0, Pos(64 + 1, 0), 252},          // columns past the map wrap onto it
    };
    for (const Case &c : cases) {
        g_tacticalPos = c.view;
        Sound_PlayAtTile(5, c.position);
        // For example 255 * 90 >> 8 is 89 and 252 * 90 >> 8 is 88, so one tile is still told
        // apart.
        const uint8_t sent = static_cast<uint8_t>(c.volume * 90 >> 8);   // the driver's scale
        EXPECT_TRUE(Has(Tick(), Msg(0xB5, 7, sent))) << std::hex << c.position;
    }

    // The sound map has rows 0 to 119; 120 is out of range and ignored.
    Sound_PlayAtTile(120, 0);
    EXPECT_TRUE(Tick().empty());
    g_gameOptions.soundsOn = 0;
    Sound_PlayAtTile(1, 0);
    EXPECT_TRUE(Tick().empty());
}

TEST_F(Sound, AMapSoundIsAVoiceWhenItsRowIsLoadedAndItsPriorityAllows)
{
    // Twenty-one sequences, so that number 20 exists as the MIDI form of the same sound.
    tree.write("data/tolm1.XMI", MidiFile(21));
    Voice("EXDUD.VOC");    // row 13, the voice of sound 20, priority 10
    Voice("HENEMY.VOC");   // row 29, priority 20
    Open();
    Music_PlayById(1);
    Sound_LoadVoiceSet(0);
    Tick();

    Sound_PlayAtTile(20, Pos(40, 40));
    EXPECT_EQ(Heard(), "EXDUD.VOC");
    EXPECT_EQ(g_fake.voices.back(), g_readBuffer);   // played from the shared buffer
    // The voice replaces the MIDI sound; the two are not played together.
    EXPECT_FALSE(Has(Tick(), NoteOn(20)));

    EXPECT_EQ(Speak(29), "HENEMY.VOC");              // speech of priority 20 under way
    g_fake.voiceBytes.clear();
    // Priority 10 cannot cut off the speech of priority 20, so the sound falls back to its MIDI
    // form instead of being lost.
    Sound_PlayAtTile(20, 0);
    EXPECT_TRUE(g_fake.voiceBytes.empty());
    EXPECT_TRUE(Has(Tick(), NoteOn(20)));

    // The voice has to be found silent by the pump before its priority stops counting.
    VoiceEnds();
    Sound_PumpSpeechQueue();
    Sound_PlayAtTile(0, 0);                          // no voice row
    EXPECT_TRUE(g_fake.voiceBytes.empty());
    EXPECT_TRUE(Has(Tick(), NoteOn(0)));

    // The voice file is still loaded, but with voices off the MIDI form is used.
    g_voiceEnabled = 0;
    Sound_PlayAtTile(20, 0);
    EXPECT_TRUE(g_fake.voiceBytes.empty());
    EXPECT_TRUE(Has(Tick(), NoteOn(20)));
}

TEST_F(Sound, AMapVoiceCutsOffOnlyVoicesOfNoHigherPriority)
{
    tree.write("data/tolm1.XMI", MidiFile(52));
    Voice("EXDUD.VOC");     // sound 20, priority 10
    Voice("EXLARGE.VOC");   // sound 51, priority 14
    Open();
    Music_PlayById(1);
    Sound_LoadVoiceSet(0);
    Tick();

    Sound_PlayAtTile(20, 0);
    // Priority 14 is above 10, so this one cuts in at once.
    Sound_PlayAtTile(51, 0);
    EXPECT_EQ(Heard(), "EXLARGE.VOC");
    Sound_PlayAtTile(20, 0);                 // lower, while the louder one plays
    EXPECT_EQ(Heard(), "EXLARGE.VOC");
    EXPECT_TRUE(Has(Tick(), NoteOn(20)));
    // The pump must not drop the priority while the output still plays, or the weaker sound below
    // would get through.
    EXPECT_TRUE(Sound_PumpSpeechQueue());    // still playing: the priority holds
    Sound_PlayAtTile(20, 0);
    EXPECT_EQ(Heard(), "EXLARGE.VOC");

    VoiceEnds();
    EXPECT_FALSE(Sound_PumpSpeechQueue());
    Sound_PlayAtTile(20, 0);
    EXPECT_EQ(Heard(), "EXDUD.VOC");
    Sound_PlayAtTile(20, 0);                 // the same priority cuts in again
    // Four voices in all: the weak one, the strong one, and the weak one twice after the strong
    // one has ended. The two refused requests add none.
    EXPECT_EQ(g_fake.voiceBytes.size(), 4u);
}

TEST_F(Sound, AMapVoiceLongerThanTheReadBufferIsCutToIt)
{
    VocBlock block;
    block.samples = Bytes(5000, 0x90);
    tree.write("data/EXDUD.VOC", Voc_Image(block));
    // The voice is copied into the read buffer before it plays, so 1000 bytes are all that fits of
    // an image of more than 5000.
    Open(1000);
    Sound_LoadVoiceSet(0);
    Sound_PlayAtTile(20, 0);
    ASSERT_EQ(g_fake.voiceBytes.size(), 1u);
    EXPECT_EQ(g_fake.voiceBytes[0].size(), 1000u);
}

TEST_F(Sound, LoadedVoiceFilesAreRoundedToAnEvenSize)
{
    tree.write("data/ODD.VOC", Bytes{1, 2, 3});
    tree.write("data/EMPTY.VOC", Bytes{});
    Open();
    uint32_t size = 99;
    uint8_t *odd = Sound_LoadVoiceFile("ODD.VOC", &size);
    ASSERT_NE(odd, nullptr);
    // Three bytes become four, the added one being 0.
    EXPECT_EQ(size, 4u);
    EXPECT_EQ(Bytes(odd, odd + 4), (Bytes{1, 2, 3, 0}));
    std::free(odd);
    uint8_t *empty = Sound_LoadVoiceFile("EMPTY.VOC", &size);
    // An empty file is a success with size 0 and a pointer to free, which callers can tell from a
    // missing file.
    EXPECT_NE(empty, nullptr);
    EXPECT_EQ(size, 0u);
    std::free(empty);
    size = 99;
    EXPECT_EQ(Sound_LoadVoiceFile("NONE.VOC", &size), nullptr);
    EXPECT_EQ(Sound_LoadVoiceFile(nullptr, &size), nullptr);
    // On failure the size is left as it was, so the caller has to test the pointer and not the
    // size.
    EXPECT_EQ(size, 99u);
}

namespace {

// One row of the voice table, the sets loaded before it is spoken, and the file expected to be
// heard. The cases show what a mark in front of a name does: a plus row is dropped for the intro,
// a minus row is there for the intro alone, a slash row comes with the finale, and an unmarked
// name without a letter stays across sets.
struct SetCase {
    const char *what;
    uint8_t language;
    // Numbers from 0 are houses, -1 is the intro and -2 the finale. They are passed on as unsigned
    // 16-bit values, so -1 arrives as 0xFFFF.
    std::vector<int16_t> sets;   // requested in this order
    uint16_t row;
    const char *heard;           // "" = the row holds no voice
    bool withZ = false;          // "ZAFFIRM.VOC" exists
};

// The letter in a name is the house's in English, Italian and the like, but F or G for the
// language in French and German. Plus rows in English lose the letter unless the file with Z
// exists. Unknown numbers such as 6 and 0xFF load nothing at all, not even the plain rows.
const SetCase s_setCases[] = {
    {"HouseLetter", 0, {0}, 29, "HENEMY.VOC"},
    {"FrenchLetter", 1, {0}, 29, "FENEMY.VOC"},
    {"GermanLetter", 2, {1}, 29, "GENEMY.VOC"},
    {"SecondHouse", 0, {1}, 29, "AENEMY.VOC"},
    {"Mercenary", 3, {5}, 29, "MENEMY.VOC"},
    {"HouseVoiceNotInIntro", 0, {-1}, 29, ""},
    {"HouseVoiceReleasedForIntro", 0, {0, -1}, 29, ""},
    {"PlusWithoutZFileDropsTheLetter", 0, {0}, 17, "AFFIRM.VOC"},
    {"PlusWithZFile", 0, {0}, 17, "ZAFFIRM.VOC", true},
    {"PlusFrench", 1, {0}, 17, "FAFFIRM.VOC"},
    {"PlusNotInIntro", 0, {-1}, 17, ""},
    {"PlusReleasedForIntro", 0, {0, -1}, 17, ""},
    {"PlusReloadedForFinale", 0, {0, -2}, 17, "AFFIRM.VOC"},
    {"MinusInIntro", 0, {-1}, 77, "3HOUSES.VOC"},
    {"MinusReleasedAfterIntro", 0, {-1, 0}, 77, ""},
    {"SlashNotInHouseSet", 0, {0}, 72, ""},
    {"SlashInFinale", 0, {0, -2}, 72, "BLASTER.VOC"},
    {"FirstFinaleLoadsNothing", 0, {-2}, 72, ""},
    {"PlainInEverySet", 0, {-1}, 35, "FILLER.VOC"},
    {"PlainStaysAcrossSets", 0, {-1, 0, -2}, 35, "FILLER.VOC"},
    {"UnknownSetIgnored", 0, {6}, 35, ""},
    {"NoHouseIgnored", 0, {0xFF}, 35, ""},
};

// The test library finds this by overload and prints the case's name in failures instead of its
// raw bytes.
void PrintTo(const SetCase &c, std::ostream *os)
{
    *os << c.what;
}

struct VoiceSet : Sound, testing::WithParamInterface<SetCase> {};

}  // namespace

TEST_P(VoiceSet, LoadsOrReleasesByMarkSetAndLanguage)
{
    const SetCase &c = GetParam();
    for (const char *name : {"HENEMY.VOC", "FENEMY.VOC", "GENEMY.VOC", "AENEMY.VOC", "MENEMY.VOC", "AFFIRM.VOC",
                             "FAFFIRM.VOC", "3HOUSES.VOC", "BLASTER.VOC", "FILLER.VOC"}) {
        Voice(name);
    }
    // Written in the one case that wants it, because its mere presence changes the name that a
    // plus row resolves to.
    if (c.withZ) Voice("ZAFFIRM.VOC");
    g_settings.language = c.language;
    Open();
    // All sets run in order, since what a set releases depends on what the one before it had
    // loaded.
    for (int16_t set : c.sets) Sound_LoadVoiceSet(static_cast<uint16_t>(set));
    EXPECT_EQ(Speak(c.row), c.heard);
}

INSTANTIATE_TEST_SUITE_P(Sound, VoiceSet, testing::ValuesIn(s_setCases),
                         [](const testing::TestParamInfo<SetCase> &info) { return std::string(info.param.what); });

TEST_F(Sound, AHouseChangeKeepsHouseVoicesOnlyInFrenchAndGerman)
{
    for (const char *name : {"FENEMY.VOC", "HENEMY.VOC", "AENEMY.VOC"}) Voice(name);
    g_settings.language = LANGUAGE_FRENCH;
    Open();
    Sound_LoadVoiceSet(0);
    // If the change of house read the voice again, the missing file would now leave the row empty.
    tree.remove("data/FENEMY.VOC");
    Reindex();
    Sound_LoadVoiceSet(1);
    EXPECT_EQ(Speak(29), "FENEMY.VOC");   // kept, not read again

    // Here the letter is the house's, so the loaded voice is wrong after a change and has to be
    // replaced both ways.
    for (uint8_t language : {LANGUAGE_ENGLISH, LANGUAGE_ITALIAN, LANGUAGE_SPANISH}) {
        g_settings.language = language;
        Sound_LoadVoiceSet(0);
        EXPECT_EQ(Speak(29), "HENEMY.VOC");
        Sound_LoadVoiceSet(1);
        EXPECT_EQ(Speak(29), "AENEMY.VOC");
    }
}

TEST_F(Sound, TheSameSetTwiceRunsOnlyTheReleasePass)
{
    Voice("HENEMY.VOC");
    Voice("EXDUD.VOC");
    Open();
    StartTimer();
    // Counts waits on the virtual timer, which shows how many rows the loader walked through while
    // yielding.
    const uint32_t before = VirtualTimer_BlockingWaits();
    Sound_LoadVoiceSet(0);
    EXPECT_EQ(VirtualTimer_BlockingWaits() - before, 131u);   // one timer signal per row
    Sound_LoadVoiceSet(0);
    // The total has not grown: the second call did no loading pass, yet the voices below are still
    // there.
    EXPECT_EQ(VirtualTimer_BlockingWaits() - before, 131u);
    EXPECT_EQ(Speak(29), "HENEMY.VOC");
    EXPECT_EQ(Speak(13), "EXDUD.VOC");

    Sound_FreeVoices();
    EXPECT_EQ(Speak(29), "");
    // With voices off a set loads nothing, even though its number is new.
    g_voiceEnabled = 0;
    Sound_LoadVoiceSet(1);
    EXPECT_EQ(Speak(29), "");
}

TEST_F(Sound, AskedForVoicesAreReadAtEachUseWithThePlayersLetter)
{
    Voice("AARRIVE.VOC");
    // Room for the 32 bytes in front of the samples and two samples, so the voice is cut to the
    // first two letters of its name.
    Open(26 + 4 + 2 + 2);
    g_playerHouseId = 1;
    EXPECT_EQ(Speak(48), "AA");   // cut to the read buffer
    EXPECT_EQ(g_fake.voices.back(), g_readBuffer);
    // No set was loaded here, so the row is read from its file at the request, and a larger buffer
    // now gives the whole name.
    Game_AllocReadBuffer(20000);
    EXPECT_EQ(Speak(48), "AARRIVE.VOC");

    g_playerHouseId = 0;          // "HARRIVE.VOC" does not exist: nothing, and no exit
    EXPECT_EQ(Speak(48), "");
    // No house, hence no letter to build the name with.
    g_playerHouseId = 0xFF;
    EXPECT_EQ(Speak(48), "");

    // A row that is not loaded plays nothing but keeps the priority it raised.
    tree.write("data/tolm1.XMI", MidiFile(21));
    Voice("EXDUD.VOC");
    Reindex();
    Music_PlayById(1);
    Sound_LoadVoiceSet(0);
    Tick();
    // Row 29 has no file, so nothing is heard, but the request has raised the priority to 20.
    EXPECT_EQ(Speak(29), "");
    Sound_PlayAtTile(20, 0);
    // The voice of sound 20 is loaded and the output is silent, yet its priority 10 loses to the
    // 20 left behind, and the MIDI form plays.
    EXPECT_TRUE(Has(Tick(), NoteOn(20)));
    g_gameOptions.soundsOn = 0;
    EXPECT_EQ(Speak(13), "");
}

TEST_F(Sound, TheSpeechQueueSpeaksOneRequestInOrder)
{
    for (const char *name : {"HWARNING.VOC", "HENEMY.VOC", "HUNIT.VOC", "HAPPRCH.VOC", "HSABOT.VOC"}) Voice(name);
    Open();
    Sound_LoadVoiceSet(0);

    Sound_PlayFeedback(1);                 // rows 49 29 36 55
    // With nothing playing, the first row is spoken within the request itself and the other three
    // wait.
    EXPECT_EQ(Heard(), "HWARNING.VOC");
    EXPECT_TRUE(Sound_PumpSpeechQueue());
    Sound_PlayFeedback(12);                // dropped: the queue still holds voices
    std::vector<std::string> spoken;
    for (int i = 0; i < 3; i++) {
        // A queued voice starts when the pump finds the output silent, so each step ends the
        // current voice first.
        VoiceEnds();
        EXPECT_TRUE(Sound_PumpSpeechQueue());
        spoken.push_back(Heard());
    }
    EXPECT_EQ(spoken, (std::vector<std::string>{"HENEMY.VOC", "HUNIT.VOC", "HAPPRCH.VOC"}));

    // Queue empty, the last voice still playing: the next request waits its turn.
    const size_t played = g_fake.voiceBytes.size();
    Sound_PlayFeedback(12);                // rows 49 50 55
    // The request is accepted but not spoken yet: an empty queue takes it, while the playing voice
    // holds it back.
    EXPECT_EQ(g_fake.voiceBytes.size(), played);
    spoken.clear();
    for (int i = 0; i < 3; i++) {
        VoiceEnds();
        EXPECT_TRUE(Sound_PumpSpeechQueue());
        spoken.push_back(Heard());
    }
    EXPECT_EQ(spoken, (std::vector<std::string>{"HWARNING.VOC", "HSABOT.VOC", "HAPPRCH.VOC"}));
    VoiceEnds();
    // False means that nothing is playing and nothing waits, which a caller can use to wait for
    // the end of speech.
    EXPECT_FALSE(Sound_PumpSpeechQueue());

    g_gameOptions.soundsOn = 0;
    g_fake.dspState = DSP_STATE_PLAYING;
    // With sounds off the pump answers false even while the output reports a playing voice, so
    // nobody waits for it.
    EXPECT_FALSE(Sound_PumpSpeechQueue());
}

TEST_F(Sound, OtherLanguagesSpeakTheirOwnRowsAndFeedback40NotAtAll)
{
    for (const char *name : {"FWARNING.VOC", "FENEMY.VOC", "FUNIT.VOC"}) Voice(name);
    g_settings.language = LANGUAGE_FRENCH;
    Open();
    Sound_LoadVoiceSet(0);
    // In this language the request has no rows, so it neither speaks nor leaves anything in the
    // queue.
    Sound_PlayFeedback(40);
    EXPECT_TRUE(g_fake.voiceBytes.empty());
    EXPECT_FALSE(Sound_PumpSpeechQueue());

    // The same request has four rows in English; the other languages take theirs from a table of
    // their own.
    Sound_PlayFeedback(1);                 // rows 49 29 only
    EXPECT_EQ(Heard(), "FWARNING.VOC");
    VoiceEnds();
    EXPECT_TRUE(Sound_PumpSpeechQueue());
    EXPECT_EQ(Heard(), "FENEMY.VOC");
    VoiceEnds();
    EXPECT_FALSE(Sound_PumpSpeechQueue());
}

TEST_F(Sound, SilenceEmptiesTheQueueStopsTheVoiceAndClearsTheMessage)
{
    for (const char *name : {"HWARNING.VOC", "HENEMY.VOC", "EXDUD.VOC"}) Voice(name);
    Open();
    Sound_LoadVoiceSet(0);
    Sound_PlayFeedback(1);
    g_viewportMessage = "shown";
    g_viewportMessageFlags = 3;
    g_viewportRedrawAll = 0;
    g_fake.calls.clear();

    // The value -2 is a command to be silent and not a row of the feedback table.
    Sound_PlayFeedback(-2);
    EXPECT_EQ(g_fake.calls, std::vector<std::string>{"Dsp_Halt"});
    EXPECT_EQ(g_viewportMessage, nullptr);
    EXPECT_EQ(g_viewportMessageFlags, 0);
    EXPECT_EQ(g_viewportRedrawAll, 1);
    // The remaining rows of request 1 are gone too, otherwise the pump would now start the next
    // one.
    EXPECT_FALSE(Sound_PumpSpeechQueue());

    // Not on screen: no redraw, and the flags stay.
    g_viewportRedrawAll = 0;
    g_viewportMessageFlags = 2;
    Sound_PlayFeedback(-2);
    EXPECT_EQ(g_viewportRedrawAll, 0);
    EXPECT_EQ(g_viewportMessageFlags, 2);

    g_fake.calls.clear();
    Sound_PlayFeedback(-1);
    // The table has rows 0 to 93, so both -1 and 94 are ignored without a halt.
    Sound_PlayFeedback(94);
    EXPECT_TRUE(g_fake.calls.empty());
}

TEST_F(Sound, WithoutVoicesFeedbackBlinksItsMessageAndPlaysItsMidiSound)
{
    // The filler makes the string numbers line up; the two used below have their own text, so the
    // wrong number would be noticed.
    std::vector<std::string> texts(80, "-");
    texts[52] = "Enemy units";
    texts[78] = "Wormy";
    // Twenty-four sequences, so that MIDI sound 23 is the last one in the file.
    tree.write("data/tolm1.XMI", MidiFile(24));
    g_voiceEnabled = 0;
    Open();
    String_LoadTable(StringFile_Build(texts), false, 0, -1);
    Music_PlayById(1);
    Tick();

    Sound_PlayFeedback(37);                // message 78, MIDI sound 23
    EXPECT_STREQ(g_viewportMessage, "Wormy");
    EXPECT_EQ(g_viewportMessageFlags, 4);
    // No message was on screen, so the blinking one is left to appear by itself, without a redraw
    // of the view.
    EXPECT_EQ(g_viewportRedrawAll, 0);
    EXPECT_TRUE(Has(Tick(), NoteOn(23)));

    // With this flag set an old message is taken to be visible and must be painted over.
    g_viewportMessageFlags = 1;            // on screen: the new text is redrawn
    Sound_PlayFeedback(1);                 // message 52, no MIDI sound
    EXPECT_STREQ(g_viewportMessage, "Enemy units");
    EXPECT_EQ(g_viewportRedrawAll, 1);
    EXPECT_EQ(g_viewportMessageFlags, 4);
    EXPECT_TRUE(Tick().empty());

    // Voices on but the sounds option off: the message, and no effect above 1.
    g_voiceEnabled = 1;
    g_gameOptions.soundsOn = 0;
    g_viewportMessage = nullptr;
    Sound_PlayFeedback(37);
    // The text does not depend on the sounds option, so the player still gets the report.
    EXPECT_STREQ(g_viewportMessage, "Wormy");
    EXPECT_TRUE(Tick().empty());
    EXPECT_TRUE(g_fake.voiceBytes.empty());
}

namespace {

// 'J' for string 15 and '.', each one pixel of the foreground colour.
struct Jingle : Sound {
    Font *font = nullptr;

    void Screens()
    {
        ASSERT_TRUE(TestScreens_Init());
        std::vector<FntGlyph> glyphs(128);
        // One pixel for a character keeps the check simple: a drawn text shows as colour 15 at its
        // starting point.
        glyphs['J'] = {1, 0, {Bytes{1}}};
        glyphs['.'] = {1, 0, {Bytes{1}}};
        font = Font_Parse("jingle.fnt", Fnt_Write(8, glyphs));
        ASSERT_NE(font, nullptr);
        Font_SetCurrent(font);
        std::vector<std::string> texts(16, "-");
        texts[15] = "J";
        String_LoadTable(StringFile_Build(texts), false, 0, -1);
        GFX_SelectScreen(0);
        Screen_FillCanary(0, 0);
    }
    void TearDown() override
    {
        // The override hides the base version, so it is called by hand, and first, while font and
        // screens still exist.
        Sound::TearDown();
        Font_Free(font);
        GFX_FreeScreens();
    }
    // Plays the jingle from the opened drivers; the time it took in ms.
    uint32_t Play()
    {
        Screens();
        StartTimer();
        // Measured on the virtual clock, which advances as the code waits, so half a minute does
        // not take that long to test.
        const uint32_t start = VirtualTimer_NowMs();
        Music_PlayStartupJingle();
        return VirtualTimer_NowMs() - start;
    }
    static uint8_t At(int x, int y) { return GFX_GetScreenBuffer(0)[y * 320 + x]; }
    static int Dots()
    {
        int n = 0;
        for (int x = 6; x < 320; x += 6) n += At(x, 10) == 15 ? 1 : 0;
        return n;
    }
};

}  // namespace

TEST_F(Jingle, ADotASecondWhileItPlays)
{
    // 300 steps of 1/120 s: two and a half seconds.
    tree.write("data/TOLMINIT.XMI", Xmi_Collection({XmiEvents().program(0, 1).note(0, 60, 100, 300).wait(300).end()}));
    Open();
    EXPECT_LT(Play(), 3200u);
    EXPECT_EQ(At(0, 0), 15);
    // Two and a half seconds of music give three dots, the last for the second that was begun.
    EXPECT_EQ(Dots(), 3);
    EXPECT_FALSE(Driver_IsMusicActive());
    EXPECT_EQ(Driver_Get(DRIVER_EFFECTS)->contents, nullptr);   // the music driver alone
}

TEST_F(Jingle, AnEndlessJingleEndsAfterHalfAMinute)
{
    // Controller 116 with value 0 opens an endless loop, so the end must come from the time limit
    // and not from the track.
    tree.write("data/TOLMINIT.XMI",
               Xmi_Collection({XmiEvents().control(0, 116, 0).program(0, 1).wait(60).control(0, 117, 127).end()}));
    Open();
    EXPECT_LT(Play(), 32000u);
    // The wait gives up but leaves the music playing.
    EXPECT_TRUE(Driver_IsMusicActive());
    EXPECT_EQ(Dots(), 30);
}

TEST_F(Jingle, WithoutMidiTheStringIsDrawnAndItReturnsAtOnce)
{
    g_midiEnabled = 0;
    Open();
    // No virtual time passes, so without a synthesiser the start of the game is not held up.
    EXPECT_EQ(Play(), 0u);
    EXPECT_EQ(At(0, 0), 15);
    EXPECT_EQ(Dots(), 0);
}

TEST(SoundTables, RowsAndReferencesHold)
{
    // Checked at compile time, as the loops below and the range tests in this file use these sizes
    // as plain numbers.
    static_assert(std::size(g_musicTable) == 38 && std::size(g_soundTable) == 131 && std::size(g_soundVoiceMap) == 120);
    static_assert(std::size(g_feedbackTable) == 94 && std::size(g_feedbackVoices) == 94);

    int mapped = 0;
    for (int16_t row : g_soundVoiceMap) {
        if (row == -1) continue;
        mapped++;
        EXPECT_TRUE(row >= 0 && row < 131) << row;
    }
    // The other 81 sounds have no voice row and are heard as MIDI alone.
    EXPECT_EQ(mapped, 39);

    auto checkRows = [](const uint16_t (&rows)[5], int id) {
        // The used rows must be packed at the front, so that a reader may stop at the first empty
        // entry without losing a later one.
        bool ended = false;
        for (uint16_t row : rows) {
            if (row == VOICE_NONE) {
                ended = true;
                continue;
            }
            EXPECT_FALSE(ended) << id;   // the used entries come first
            EXPECT_LT(row, 131) << id;
        }
    };
    for (int id = 0; id < 94; id++) {
        checkRows(g_feedbackTable[id].voices, id);
        checkRows(g_feedbackVoices[id], id);
        EXPECT_LT(g_feedbackTable[id].soundId, 120) << id;
        // A value of -1 stands for feedback without a MIDI sound; anything else must be a valid
        // row of the sound map.
        EXPECT_GE(g_feedbackTable[id].soundId, -1) << id;
    }

    std::set<std::string> names;
    for (int n = 0; n <= 20; n++) names.insert("tolm" + std::to_string(n));
    EXPECT_EQ(g_musicTable[0].name, nullptr);
    for (int id = 1; id < 38; id++) {
        ASSERT_NE(g_musicTable[id].name, nullptr) << id;
        EXPECT_EQ(names.count(g_musicTable[id].name), 1u) << id;
        for (int other = 1; other < id; other++) {
            if (std::strcmp(g_musicTable[id].name, g_musicTable[other].name) == 0) {
                // Compares the pointers and not the letters: entries that name the same file have
                // to share one string, so that a file can be recognised by its address.
                EXPECT_EQ(g_musicTable[id].name, g_musicTable[other].name) << id;   // one shared text
            }
        }
    }

    const std::string marks = "+%/-?";
    for (int row = 0; row < 131; row++) {
        const char *entry = g_soundTable[row].entry;
        const bool marked = marks.find(entry[0]) != std::string::npos;
        // An entry starts with a mark or a capital letter. The percent sign counts as one here
        // because it begins the place where the letter is put in.
        EXPECT_TRUE(marked || (entry[0] >= 'A' && entry[0] <= 'Z')) << row;
        EXPECT_NE(std::strstr(entry, ".VOC"), nullptr) << row;
        EXPECT_GE(g_soundTable[row].priority, 9) << row;
        EXPECT_LE(g_soundTable[row].priority, 20) << row;
    }
    // The entries the voice tests above rely on, a plus row and a house row, are pinned here, so
    // that a shifted table shows up at its source.
    EXPECT_STREQ(g_soundTable[17].entry, "+%cAFFIRM.VOC");
    EXPECT_STREQ(g_soundTable[29].entry, "%cENEMY.VOC");
    EXPECT_EQ(g_soundVoiceMap[20], 13);
    EXPECT_EQ(g_feedbackTable[1].voices[3], 55);
}
