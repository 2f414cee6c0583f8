// The whole program on the sample data set with its music on: the menu's and
// the first mission's tunes through the synthesiser and the kit's mixer,
// written by SDL's "disk" audio driver into a file that the test reads back.
// The director marks what it saw with the number of frames written so far,
// and lets the marked stretches pass in real time, as the audio thread does.
#include "audio/driver.h"
#include "frame/settings.h"
#include "tests/e2e/sample_game.h"
#include "tools/disk_audio.h"
#include "tools/sampledata.h"

#include <gtest/gtest.h>
#include <cinttypes>
#include <cstdlib>
#include <map>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

std::string s_audioFile;
bool s_musicWasOn;

uintmax_t FramesWritten()
{
    struct stat st;
    return stat(s_audioFile.c_str(), &st) == 0 ? static_cast<uintmax_t>(st.st_size) / 4 : 0;
}

void Mark(const std::string &what)
{
    GameRun_Note(what + " at " + std::to_string(FramesWritten()));
}

// One tick of the virtual clock lasts at least as long as one of the real clock.
void InRealTime()
{
    usleep(1000000 / 60);
}

// The menu's second, then a new game; half a second into the mission's
// tune the infantry is selected and reports; then, while the tune still
// plays, the options window's game controls turn the music off, and the
// game plays on for two seconds.
void MusicDirector(uint32_t tick)
{
    if (s_stage < 3) {
        const int stage = s_stage;
        StartNewGame(tick);
        if (stage == 0 && s_stage == 1) Mark(Driver_IsMusicActive() ? "menu music" : "menu silent");
        if (s_stage == 1) InRealTime();
        if (stage == 1 && s_stage == 2) Mark("menu left");
        if (s_stage == 3) Mark(Driver_IsMusicActive() ? "mission music" : "mission silent");
        return;
    }
    InRealTime();
    switch (s_stage) {
        case 3:
            if (tick == s_stageTick + 30) {
                Mark("infantry clicked");
                GameRun_Click(ViewX(20), ViewY(25));
                NextStage(tick);
            }
            break;
        case 4:
            if (Await(Driver_IsVoiceActive(), tick, 120, "no voice")) {
                Mark(Driver_IsMusicActive() ? "voice over music" : "voice alone");
                NextStage(tick);
            }
            break;
        case 5:
            if (Await(!Driver_IsVoiceActive(), tick, 300, "voice never ends")) {
                Mark("voice ended");
                s_musicWasOn = Driver_IsMusicActive();
                GameRun_Click(143, 8);                // the options button
                GameRun_Click(150, 112, false, 20);   // "Game controls"
                GameRun_Click(230, 77, false, 20);    // the music's row
                NextStage(tick);
            }
            break;
        case 6:
            // Whether the tune still played on the tick before the click.
            if (Await(g_gameOptions.musicOn == 0, tick, 300, "music option still on")) {
                Mark(s_musicWasOn ? "music turned off" : "music had ended");
                NextStage(tick);
            } else {
                s_musicWasOn = Driver_IsMusicActive();
            }
            break;
        case 7:
            if (tick == s_stageTick + 10) GameRun_Shot("music-off");
            if (tick == s_stageTick + 20) {
                GameRun_Click(200, 165);              // back to the options
                GameRun_Click(200, 165, false, 20);   // and on with the game
            }
            if (tick == s_stageTick + 120) {
                Mark(Driver_IsMusicActive() ? "music on again" : "end");
                GameRun_Close();
                NextStage(tick);
            }
            break;
        default:
            break;
    }
}

// The sound of the run goes into a file for the time of a test.
struct AudioToDisk {
    explicit AudioToDisk(const std::string &file)
    {
        for (const char *name : {"SDL_AUDIODRIVER", "SDL_DISKAUDIOFILE", "SDL_DISKAUDIODELAY"}) {
            const char *value = std::getenv(name);
            saved[name] = value != nullptr ? std::make_pair(true, std::string(value)) : std::make_pair(false, std::string());
        }
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
        unsetenv("SDL_DISKAUDIODELAY");   // the driver's own: a buffer's time
        s_audioFile = file;
    }
    ~AudioToDisk()
    {
        for (const auto &[name, value] : saved) {
            if (value.first) setenv(name.c_str(), value.second.c_str(), 1);
            else unsetenv(name.c_str());
        }
    }
    std::map<std::string, std::pair<bool, std::string>> saved;
};

}  // namespace

TEST(SampleMusic, TheMenuAndTheMissionPlayTheirTunesUnderAVoiceUntilTheOptionsTurnMusicOff)
{
    if (!SAMPLE_HAS_ROMS) GTEST_SKIP() << "the system's synthesiser needs the real ROM images";
    SampleTree tree;
    tree.write("tarmisol.ini", "[tarmisol]\r\nscalefactor=1\r\nmt32rompath=" + tree.path("data") + "\r\n");
    const AudioToDisk audio(tree.path("out.raw"));
    GameRunResult run = RunAgain(tree, MusicDirector);
    EXPECT_EQ(run.status, 0);
    std::vector<std::string> seen;
    std::map<std::string, uintmax_t> at;
    for (const std::string &note : run.notes) {
        const size_t mark = note.rfind(" at ");
        seen.push_back(note.substr(0, mark));
        if (mark != std::string::npos) at[seen.back()] = std::strtoumax(note.c_str() + mark + 4, nullptr, 10);
    }
    ASSERT_EQ(seen, (std::vector<std::string>{"menu music", "menu left", "mission music", "infantry clicked",
                                              "voice over music", "voice ended", "music turned off", "end"}));
    std::vector<std::string> errors;
    for (const std::string &line : run.errors) {
        if (!line.starts_with("CRITICAL: ")) errors.push_back(line);   // the disk driver's own warning
    }
    EXPECT_EQ(errors, (std::vector<std::string>{"Unable to open file 'OPTIONS.CFG'."}));

    const std::vector<int16_t> samples = DiskAudio_Read(tree.path("out.raw"));
    auto peak = [&](const char *from, const char *to) { return DiskAudio_Peak(samples, at[from], at[to]); };
    EXPECT_GT(peak("menu music", "menu left"), 1000);
    const int tune = peak("mission music", "infantry clicked");
    EXPECT_GT(tune, 1000);
    EXPECT_GT(peak("voice over music", "voice ended"), tune + 1000);
    // A quarter of a second for the notes' release and the buffers on the way.
    EXPECT_EQ(DiskAudio_Peak(samples, at["music turned off"] + 8000, at["end"]), 0);
    EXPECT_GT(at["end"], at["music turned off"] + 16000);
}
