#include "frame/game.h"
#include "frame/mouse.h"
#include "gui/palette.h"
#include "frame/sys.h"
#include "frame/timer.h"
#include "tools/cutscene_fixture.h"
#include "tools/gfx_fixtures.h"
#include "tools/scriptasm.h"
#include "tools/stringfile.h"
#include "tools/temptree.h"
#include "tools/virtual_timer.h"
#include "tools/display_script.h"
#include "world/house.h"
#include "world/tables.h"

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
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
constexpr uint8_t SC_ESCAPE = 0x01;
constexpr uint8_t SC_UP = 0x48;    // keypad 8
constexpr uint8_t SC_END = 0x4F;   // keypad 1: the last item
constexpr uint8_t SC_C = 0x2E;
constexpr int STATUS_PROBE = 42;
constexpr int STATUS_TOO_LONG = 99;
// The first run plays the whole intro (about 10000 ticks with the fixture's
// files) before the menu takes keys.
constexpr uint32_t INTRO_TICKS = 10500;

struct ProgramRun {
    int status = -1;
    std::string out, err;
};

// The file tree of one run: a configuration without keys, and a data
// directory with the one data file start-up reads.
struct GameTree : TempTree {
    explicit GameTree(bool withData = true, const std::string &keys = "")
    {
        write("tarmisol.ini", "[tarmisol]\r\n" + keys);
        if (!withData) {
            remove("data");
            return;
        }
        WriteStrings("Farewell!");
        WriteGraphics();
        write(personal + "/OPTIONS.CFG", Bytes{1, 0, 1, 0, 2, 0, 1, 0, 0, 0});
        Bytes palette(768);
        for (size_t i = 0; i < palette.size(); i++) palette[i] = static_cast<uint8_t>((i * 7) & 63);
        write("data/IBM.PAL", palette);
        // The game screen and a first scenario for each house to choose.
        write("data/SCREEN.CPS", Cps_Write(Bytes(64000, 0), 0));
        // Team and structure programs of one entry that does nothing.
        ScriptSource idle;
        idle.entries = {0};
        idle.code = {0x0200};
        for (const char *name : {"data/TEAM.EMC", "data/BUILD.EMC"}) write(name, ScriptFile_Build(idle));
        for (uint8_t house = 0; house < 3; house++) {
            write(std::string("data/SCEN") + House_FileLetter(house) + "001.INI",
                  std::string("[") + g_houseTypeInfo[house].name + "]\r\nBrain=Human\r\n");
        }
    }
    // The string files start-up loads, with the menu's texts and the
    // farewell; without a farewell the table ends before its number.
    void WriteStrings(const std::string &farewell) const
    {
        std::vector<std::string> texts(340);
        for (size_t i = 0; i < texts.size(); i++) texts[i] = "Text " + std::to_string(i);
        texts[27] = "New Game";
        texts[28] = "Play Intro";
        texts[29] = "Exit Game";
        texts[321] = farewell;
        texts[326] = "Close";
        texts[334] = "Hall of Fame";
        texts[339] = "Load Game";
        if (farewell.empty()) texts.resize(300);
        write("data/TOLM.ENG", StringFile_Build(texts));
        for (const char *name : {"MESSAGE", "INTRO", "TEXTH", "TEXTA", "TEXTO"}) {
            write(std::string("data/") + name + ".ENG", StringFile_Build({""}));
        }
    }
    // Fonts of fixed metrics, one small sprite per set, a blank title picture
    // and a tile set with its group map.
    void WriteGraphics() const
    {
        std::vector<FntGlyph> glyphs(128);
        for (FntGlyph &g : glyphs) g.width = 8;
        for (const char *font : {"INTRO.FNT", "new6p.fnt", "new8p.fnt"}) write(std::string("data/") + font, Fnt_Write(10, glyphs));
        SpriteImage dot;
        dot.width = 1;
        dot.rows = 1;
        dot.pixels = Bytes{15};
        for (const char *set : {"MOUSE.SHP", "BTTN.ENG", "SHAPES.SHP", "UNITS2.SHP", "UNITS1.SHP", "UNITS.SHP",
                                "KAVEX.ENG", "ORAVIN.ENG", "ORVSHPH.SHP", "ORVSHPA.SHP", "ORVSHPO.SHP", "ORVSHPM.SHP",
                                "PIECES.SHP", "ARROWS.SHP"}) {
            write(std::string("data/") + set, Shp_Write({dot}));
        }
        for (int i = 1; i <= 11; i++) write("data/CREDIT" + std::to_string(i) + ".SHP", Shp_Write({dot}));
        write("data/TITLE.ENG", Cps_Write(Bytes(64000, 0), 0));
        for (const auto &[name, bytes] : CutsceneFixture_Files("")) write("data/" + name, bytes);
        write("data/FAME.CPS", Cps_Write(Bytes(64000, 0), 0));
        std::vector<std::vector<uint16_t>> groups(11, std::vector<uint16_t>(20, 0));
        write("data/ICON.MAP", IconMap_Write(groups));
        write("data/ICON.ICN", Icn_Write(2, 2, {Bytes(256, 1)}, Bytes{0}, {Bytes(16, 0)}));
    }
    std::string text(const std::string &relative) const
    {
        Bytes bytes = read(relative);
        return std::string(bytes.begin(), bytes.end());
    }
    std::string personalFile(const char *name) const { return personal + "/" + name; }
};

bool (*s_probe)();
uint32_t s_guardRuns;

// Runs on every timer run in the child: ends it once the probe holds, or when
// the program runs far longer than the script.
void Guard()
{
    if (s_probe != nullptr && s_probe()) Sys_Exit(STATUS_PROBE);
    // The first run plays the whole intro: its ticks take two runs each.
    if (++s_guardRuns > 2 * INTRO_TICKS + 3000) Sys_Exit(STATUS_TOO_LONG);
}

std::vector<ScriptedEvent> Keys(std::initializer_list<uint8_t> scancodes, uint32_t firstTick = INTRO_TICKS + 100,
                                uint32_t spacing = 100)
{
    std::vector<ScriptedEvent> events;
    uint32_t tick = firstTick;
    for (uint8_t sc : scancodes) {
        events.push_back({tick, ScriptedEventKind::Scancode, sc, 0, 0, 0, 0});
        events.push_back({tick + 1, ScriptedEventKind::Scancode, static_cast<uint8_t>(sc | 0x80), 0, 0, 0, 0});
        tick += spacing;
    }
    return events;
}

ProgramRun RunProgram(const GameTree &dir, const std::vector<ScriptedEvent> &events, bool failDisplay = false)
{
    fflush(nullptr);
    pid_t pid = fork();
    if (pid == 0) {
        int out = open(dir.path("stdout").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        int err = open(dir.path("stderr").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(out, 1);
        dup2(err, 2);
        // The child stands for a new process: what earlier tests of this one
        // left open (the display above all) is shut down first.
        Game_Shutdown();
        VirtualTimer_InstallPeriodic();
        DisplayScript_Load(events);
        if (failDisplay) DisplayScript_FailOpen();
        Timer_Add(Guard, 0, 0);
        Sys_Exit(Game_Main());
    }
    int wstatus = 0;
    waitpid(pid, &wstatus, 0);
    s_probe = nullptr;   // a probe serves the one run it was set for
    ProgramRun run;
    run.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
    run.out = dir.text("stdout");
    // Palette sends that change nothing are reported along the way, and the
    // synthesiser finds no ROMs in these trees; neither is what these tests
    // look at.
    std::istringstream lines(dir.text("stderr"));
    for (std::string line; std::getline(lines, line);) {
        if (line == "Useless GFX_SetPalette() call" || line.starts_with("Failed to load MT32 ROM file")) continue;
        run.err += line + "\n";
    }
    return run;
}

}  // namespace

TEST(GameStartUp, FailuresEndWithStatusOne)
{
    {
        GameTree dir(false);
        ProgramRun run = RunProgram(dir, {});
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.err, "Cannot initialise files. Does ./data/ directory exist ?\n");
    }
    {
        GameTree dir;
        dir.mkdir(dir.personalFile("TOLM.CFG"));  // the settings file cannot be written
        dir.mkdir(dir.personalFile("tolm.cfg"));
        ProgramRun run = RunProgram(dir, {});
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.err, "Write error\nFile 'tolm.cfg': Is a directory\nError writing to tolm.cfg file.\n");
    }
    {
        GameTree dir;
        ProgramRun run = RunProgram(dir, {}, true);
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.err.rfind("Could not initialize SDL: ", 0), 0u) << run.err;
    }
    {
        GameTree dir;
        dir.remove("data/new8p.fnt");
        ProgramRun run = RunProgram(dir, {});
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.err, "--------------------------\nERROR LOADING DATA FILE\n\n"
                           "Did you copy the Tolm2 1.07eu data files into the data directory ?\n\n");
    }
    {
        GameTree dir;
        dir.remove("data/IBM.PAL");
        ProgramRun run = RunProgram(dir, {});
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.err, "Unable to open file 'IBM.PAL'.\n");
    }
}

TEST(GameStartUp, ClosingTheWindowEndsWithStatusZero)
{
    GameTree dir;
    ProgramRun run = RunProgram(dir, {{3, ScriptedEventKind::Quit, 0, 0, 0, 0, 0}});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "");
}

TEST(GameStartUp, AShortPaletteIsNamed)
{
    GameTree dir;
    dir.write("data/IBM.PAL", Bytes{});
    ProgramRun run = RunProgram(dir, {{3, ScriptedEventKind::Quit, 0, 0, 0, 0, 0}});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "Palette of 0 bytes holds fewer than 256 colours\nIn file 'IBM.PAL'.\n");
}

TEST(GameMenu, ExitItemEndsWithTheFarewellLine)
{
    GameTree dir;
    EXPECT_FALSE(dir.exists(dir.personalFile("ONETIME.DAT")));
    ProgramRun run = RunProgram(dir, Keys({SC_DOWN, SC_DOWN, SC_ENTER}));
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "Farewell!\n");
    EXPECT_EQ(run.err, "");
    EXPECT_TRUE(dir.exists(dir.personalFile("ONETIME.DAT")));  // the intro played first
    EXPECT_TRUE(dir.exists(dir.personalFile("TOLM.CFG")));
}

TEST(GameMenu, FirstLetterChoosesAndAnEmptyFarewellPrintsTheNewline)
{
    GameTree dir;
    dir.WriteStrings("");
    // Left Shift and a release ahead of the letter choose nothing.
    ProgramRun run = RunProgram(dir, Keys({0x2A, 0x12}));  // left Shift, then 'e'
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "\n");
}

TEST(GameMenu, SavedGameAddsLoadAndACancelledLoadKeepsTheHighlight)
{
    GameTree dir;
    dir.write(dir.personalFile("_save000.dat"), Bytes(10, 0));
    // new game, intro, load, exit: Escape cancels the load window, then one
    // step down is exit.
    ProgramRun run = RunProgram(dir, Keys({SC_DOWN, SC_DOWN, SC_ENTER, SC_ESCAPE, SC_DOWN, SC_ENTER}));
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "Farewell!\n");
}

TEST(GameMenu, HallOfFameIsTheLastItemWhenItExists)
{
    GameTree dir;
    dir.write(dir.personalFile("SAVEFAME.DAT"), Bytes(10, 0));
    // new game, intro, exit, hall of fame: view it, close it, then up one to exit.
    ProgramRun run = RunProgram(dir, Keys({SC_END, SC_ENTER, SC_C, SC_UP, SC_ENTER}));
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "Farewell!\n");
}

TEST(GameMenu, NewGameGoesThroughTheHouseChoiceToTheFirstScenario)
{
    // Without the advisor's questions the house is taken as soon as its
    // emblem's key (O: the middle one, house 2) is pressed.
    GameTree dir(true, "debug_skip_dialogs=1\r\n");
    dir.write("data/HERALD.ENG", Cps_Write(Bytes(64000, 0), 0));
    s_probe = [] { return g_gameMode == 1 && g_playerHouseId == 2 && g_scenarioId == 1 && g_campaignId == 0; };
    ProgramRun run = RunProgram(dir, Keys({SC_ENTER, 0x18}));
    EXPECT_EQ(run.status, STATUS_PROBE);
}

namespace {

// What start-up left behind, printed by the probe on the first timer run of
// the mode loop.
bool PrintState()
{
    if (g_gameMode != 0 || g_timerGUI == 0) return false;
    std::printf("factor %d filter %d interval %u enhanced %d log %d house %u scenario %u skip %d cursor disabled %d\n",
                g_scaleFactor, g_scaleFilter, g_displayIntervalUs, g_enhancedRules, g_debugLogGame,
                g_playerHouseId, g_scenarioId, g_canSkipIntro, g_cursorDisabled);
    return true;
}

}  // namespace

TEST(GameStartUp, DisplayKeysAndDefaults)
{
    struct Case {
        std::string keys;
        std::string state;
        std::string err;
    };
    const Case cases[] = {
        {"", "factor 2 filter 0 interval 16666 enhanced 1 log 0 house 255 scenario 1 skip 0 cursor disabled 0\n", ""},
        {"scalefilter=NEAREST\r\n", "factor 2 filter 0 interval 16666", ""},
        {"scalefilter=Scale2x\r\nscalefactor=3\r\n", "factor 3 filter 1 interval 16666", ""},
        {"scalefilter=hqx\r\n", "factor 2 filter 2 interval 16666", ""},
        {"scalefilter=bogus\r\n", "factor 2 filter 0 interval 16666", "unrecognized scalefilter value 'bogus'\n"},
        {"framerate=30\r\ntolm2_enhanced=0\r\n", "factor 2 filter 0 interval 33333 enhanced 0", ""},
        {"framerate=0\r\n", "factor 2 filter 0 interval 16666", "unrecognized framerate value '0'\n"},
    };
    for (const Case &c : cases) {
        GameTree dir(true, c.keys);
        s_probe = PrintState;
        ProgramRun run = RunProgram(dir, {});
        EXPECT_EQ(run.status, STATUS_PROBE) << c.keys;
        EXPECT_EQ(run.out.substr(0, c.state.size()), c.state) << c.keys;
        EXPECT_EQ(run.err, c.err) << c.keys;
    }
}

TEST(GameShutdown, FreeBuffersLeavesEveryPointerNoneAndCanRunTwice)
{
    g_palette1 = static_cast<uint8_t *>(std::calloc(768, 1));
    g_palette2 = static_cast<uint8_t *>(std::calloc(768, 1));
    g_shadeRemap = static_cast<uint8_t *>(std::calloc(256, 1));
    g_lightRemap = static_cast<uint8_t *>(std::calloc(256, 1));
    Game_AllocReadBuffer(20000);
    EXPECT_EQ(g_readBufferSize, 20000u);
    Game_FreeBuffers();
    Game_FreeBuffers();
    for (uint8_t *p : {g_palette1, g_palette2, g_shadeRemap, g_lightRemap, g_readBuffer}) EXPECT_EQ(p, nullptr);
}
