#include "frame/game.h"
#include "frame/sys.h"
#include "frame/timer.h"
#include "gui/housechoice.h"
#include "tools/virtual_timer.h"
#include "video/video_headless.h"

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr uint8_t SC_ENTER = 0x1C;
constexpr uint8_t SC_DOWN = 0x50;  // keypad 2
constexpr uint8_t SC_UP = 0x48;    // keypad 8
constexpr uint8_t SC_END = 0x4F;   // keypad 1: the last item
constexpr int STATUS_PROBE = 42;
constexpr int STATUS_TOO_LONG = 99;

struct ProgramRun {
    int status = -1;
    std::string out, err;
};

// A personal and data directory of its own for one run of the program.
struct TempDir {
    std::string path;
    TempDir()
    {
        char name[] = "/tmp/spine-XXXXXX";
        path = mkdtemp(name);
    }
    ~TempDir() { std::system(("rm -rf '" + path + "'").c_str()); }
    std::string file(const char *name) const { return path + "/" + name; }
    void write(const char *name, size_t size) const
    {
        std::ofstream(file(name), std::ios::binary) << std::string(size, '\0');
    }
    bool exists(const char *name) const { return access(file(name).c_str(), F_OK) == 0; }
    std::string read(const char *name) const
    {
        std::ifstream in(file(name), std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
};

// A data directory the start-up gets through: the one data file it reads.
void WriteGameData(const TempDir &dir)
{
    dir.write("IBM.PAL", 768);
}

bool (*s_probe)();
uint32_t s_guardRuns;

// Runs on every timer run in the child: ends it once the probe holds, or when
// the program runs far longer than the script.
void Guard()
{
    if (s_probe != nullptr && s_probe()) Sys_Exit(STATUS_PROBE);
    if (++s_guardRuns > 3000) Sys_Exit(STATUS_TOO_LONG);
}

std::vector<HeadlessEvent> Keys(std::initializer_list<uint8_t> scancodes, uint32_t firstTick = 5, uint32_t spacing = 60)
{
    std::vector<HeadlessEvent> events;
    uint32_t tick = firstTick;
    for (uint8_t sc : scancodes) {
        events.push_back({tick, HeadlessEventKind::Scancode, sc, 0, 0, 0, 0});
        events.push_back({tick + 1, HeadlessEventKind::Scancode, static_cast<uint8_t>(sc | 0x80), 0, 0, 0, 0});
        tick += spacing;
    }
    return events;
}

ProgramRun RunProgram(const TempDir &dir, const std::vector<HeadlessEvent> &events, bool failDisplay = false)
{
    fflush(nullptr);
    pid_t pid = fork();
    if (pid == 0) {
        int out = open(dir.file("stdout").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        int err = open(dir.file("stderr").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(out, 1);
        dup2(err, 2);
        if (chdir(dir.path.c_str()) != 0) _exit(98);
        VirtualTimer_Install(8333);
        VideoHeadless_Script(events);
        VideoHeadless_FailOpen(failDisplay);
        Timer_Add(Guard, 0, 0);
        Sys_Exit(Game_Main());
    }
    int wstatus = 0;
    waitpid(pid, &wstatus, 0);
    ProgramRun run;
    run.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
    run.out = dir.read("stdout");
    run.err = dir.read("stderr");
    return run;
}

}  // namespace

TEST(GameStartUp, FailuresEndWithStatusOne)
{
    {
        TempDir dir;
        WriteGameData(dir);
        ASSERT_EQ(mkdir(dir.file("tolm.cfg").c_str(), 0700), 0);  // the settings file cannot be written
        ProgramRun run = RunProgram(dir, {});
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.err, "Error writing to tolm.cfg file.\n");
    }
    {
        TempDir dir;
        WriteGameData(dir);
        ProgramRun run = RunProgram(dir, {}, true);
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.err, "");  // the display prints its own message, or none
    }
    {
        TempDir dir;  // no game data
        ProgramRun run = RunProgram(dir, {});
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.err, "Unable to open file 'IBM.PAL'.\n");
    }
}

TEST(GameStartUp, ClosingTheWindowEndsWithStatusZero)
{
    TempDir dir;
    WriteGameData(dir);
    ProgramRun run = RunProgram(dir, {{3, HeadlessEventKind::Quit, 0, 0, 0, 0, 0}});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "");
}

TEST(GameMenu, ExitItemEndsWithTheFarewellLine)
{
    TempDir dir;
    WriteGameData(dir);
    EXPECT_FALSE(dir.exists("ONETIME.DAT"));
    ProgramRun run = RunProgram(dir, Keys({SC_DOWN, SC_DOWN, SC_ENTER}));
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "\n");  // the farewell text is an empty slot here
    EXPECT_EQ(run.err, "");
    EXPECT_TRUE(dir.exists("ONETIME.DAT"));  // the intro played first
    EXPECT_TRUE(dir.exists("tolm.cfg"));
}

TEST(GameMenu, SavedGameAddsLoadAndACancelledLoadKeepsTheHighlight)
{
    TempDir dir;
    WriteGameData(dir);
    dir.write("_save000.dat", 10);
    // new game, intro, load, exit: load is cancelled, then one step down is exit.
    ProgramRun run = RunProgram(dir, Keys({SC_DOWN, SC_DOWN, SC_ENTER, SC_DOWN, SC_ENTER}));
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "\n");
}

TEST(GameMenu, HallOfFameIsTheLastItemWhenItExists)
{
    TempDir dir;
    WriteGameData(dir);
    dir.write("SAVEFAME.DAT", 10);
    // new game, intro, exit, hall of fame: view it, then up one to exit.
    ProgramRun run = RunProgram(dir, Keys({SC_END, SC_ENTER, SC_UP, SC_ENTER}));
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "\n");
}

TEST(GameMenu, NewGameGoesThroughTheHouseChoiceToTheFirstScenario)
{
    TempDir dir;
    WriteGameData(dir);
    g_houseChoiceStandinHouse = 2;
    s_probe = [] { return g_gameMode == 1 && g_playerHouseId == 2 && g_scenarioId == 1 && g_campaignId == 0; };
    ProgramRun run = RunProgram(dir, Keys({SC_ENTER}));
    EXPECT_EQ(run.status, STATUS_PROBE);
}
