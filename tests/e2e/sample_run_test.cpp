// The whole program on the sample data set, driven as a player would drive
// it: keys and clicks through the window system, pictures of the screens
// written as PNG files into the build directory.
#include "frame/game.h"
#include "frame/timer.h"
#include "gui/gui.h"
#include "gui/halloffame.h"
#include "gui/panel.h"
#include "world/house.h"
#include "world/map.h"
#include "world/object.h"
#include "world/scenario.h"
#include "world/structure.h"
#include "world/tile.h"
#include "world/unit.h"
#include "world/tables.h"
#include "gui/gfx.h"
#include "tools/fame_writer.h"
#include "tools/game_run.h"
#include "tools/settingsfile.h"
#include "tools/world_fixture.h"
#include "tools/sampledata.h"
#include "tests/e2e/sample_game.h"

#include <gtest/gtest.h>
#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>
#include <sys/stat.h>

namespace {

// First run: the intro plays, then the menu; a new game starts a scenario,
// which plays for a while; closing the window ends the program.
void FirstRunDirector(uint32_t tick)
{
    if (tick == 200) GameRun_Shot("intro-logos");
    if (tick == 1000) GameRun_Shot("intro-scenes");
    if (s_stage < 3) {
        if (s_stage == 0 && MenuShown()) GameRun_Note("menu");
        if (s_stage == 1 && tick == s_stageTick + 60) GameRun_Shot("menu");
        StartNewGame(tick);
        if (s_stage == 3) GameRun_Note("playing");
        return;
    }
    switch (s_stage) {
        case 3:
            if (tick == s_stageTick + 300) {
                GameRun_Shot("playing");
                GameRun_Close();
                NextStage(tick);
            }
            break;
        default:
            break;
    }
}

// Later runs: a key skips the intro, the menu comes at once (it flushes the input once it has faded
// in); its exit item ends the program.
void ExitDirector(uint32_t tick)
{
    SkipTheIntro(tick);
    if (s_stage == 0 && MenuShown()) {
        GameRun_Note("menu after " + std::string(tick < 600 ? "less" : "more") + " than 10 s");
        NextStage(tick);
    } else if (s_stage == 1 && tick == s_stageTick + 60) {
        GameRun_Char('E');
        NextStage(tick);
    }
}

// A new game whose first mission is won by the level-end check once its
// first two minutes are over (a quota of 0): the victory message, the
// advisor, the statistics and the hall of fame; the strategic map then
// offers the next region, which starts the next mission.
std::string s_famePath;

// The hall-of-fame file as the program reads it; no table when it is
// missing or short.
bool ReadFame(const std::string &path, HallOfFameTable *table)
{
    FILE *f = std::fopen(path.c_str(), "rb");
    if (f == nullptr) return false;
    uint8_t bytes[HALLOFFAME_FILE_SIZE];
    size_t n = std::fread(bytes, 1, sizeof(bytes), f);
    std::fclose(f);
    if (n != sizeof(bytes)) return false;
    HallOfFame_Unscramble(bytes);
    HallOfFame_Decode(bytes, table);
    return true;
}
void VictoryDirector(uint32_t tick)
{
    const uint32_t played = g_timerGame - g_scenarioStartTick;
    if (s_stage < 3) {
        StartNewGame(tick);
        if (s_stage == 3) GameRun_Note("mission " + std::to_string(g_scenarioId));
        return;
    }
    switch (s_stage) {
        case 3:
            // The victory message waits for a key, the advisor for "Proceed".
            if (g_campaignId == 1) {
                GameRun_Note("won, step 1");
                NextStage(tick);
            } else if (played >= 7200 && tick % 60 == 0 && !GameRun_EventsPending()) {
                if ((tick / 60) % 2 == 0) GameRun_Key(SCANCODE_ENTER);
                else GameRun_Char('P');
                if ((tick / 60) % 8 == 0) GameRun_Shot("victory");
            }
            break;
        case 4: {
            // The statistics go on at a key; the hall of fame takes a name
            // and writes its file. The keys come round until the name is in.
            HallOfFameTable fame{};
            if (ReadFame(s_famePath, &fame) && HallOfFame_Count(fame) > 0) {
                GameRun_Note("hall of fame written");
                NextStage(tick);
            } else if (tick % 150 == 0 && !GameRun_EventsPending()) {
                GameRun_Shot(tick < s_stageTick + 150 ? "statistics" : "hall-of-fame");
                for (char c : std::string("ABC")) GameRun_Char(c, 10);
                GameRun_Key(SCANCODE_ENTER, 10);
            }
            break;
        }
        case 5:
            // The strategic map: region 2 is offered.
            if (g_gameMode == 1 && g_scenarioId != 1) {
                GameRun_Note("mission " + std::to_string(g_scenarioId));
                NextStage(tick);
            } else if (tick % 100 == 0 && !GameRun_EventsPending()) {
                GameRun_Char('C');   // "Close": the hall of fame while it shows
                GameRun_Click(8 + 101 + 50, 24 + 20);
            }
            if (tick % 300 == 0) GameRun_Shot("strategic-map-in-game");
            break;
        case 6:
            if (tick == s_stageTick + 120) {
                GameRun_Shot("second-mission");
                GameRun_Close();
                NextStage(tick);
            }
            break;
        default:
            break;
    }
}

// Play with the mouse: a click on the tank selects it, the panel's Move
// button and a click on a free tile of the view send it there; then the
// options window's Quit and Yes end the program.
Unit *s_tank;
void MoveOrderDirector(uint32_t tick)
{
    if (s_stage < 3) {
        StartNewGame(tick);
        return;
    }
    switch (s_stage) {
        case 3:
            if (tick == s_stageTick + 60) {
                PoolFilter filter{0, UNIT_TANK, 0xFFFF};
                s_tank = Unit_PoolFindNext(&filter);
                GameRun_Click(ViewX(25), ViewY(21));
                NextStage(tick);
            }
            break;
        case 4:
            if (Await(g_selectedUnit != nullptr && g_selectedUnit == s_tank, tick, 300, "nothing selected")) {
                GameRun_Note("tank selected");
                GameRun_Shot("tank-selected");
                GameRun_Click(286, 92, false, 30);   // the panel's Move button
                GameRun_Click(ViewX(26), ViewY(24), false, 30);
                NextStage(tick);
            }
            break;
        case 5:
            if (Await(Tile_PackedFromPos(s_tank->o.position) == 24 * 64 + 26, tick, 3000, "tank still on its way")) {
                GameRun_Note("tank arrived");
                GameRun_Shot("tank-arrived");
                // Quit through the options window.
                GameRun_Click(143, 8, false, 30);
                GameRun_Click(100, 165, false, 60);   // "Quit"
                GameRun_Char('Y', 60);
                NextStage(tick);
            }
            break;
        default:
            break;
    }
}

// Building with the mouse: after the yard's hint, its portrait opens the
// factory window, where the second row (a refinery) is ordered, refused once
// for want of concrete and ordered again; once ready the production button
// starts the placement, and a click puts the building on the rock beside
// the base.
void BuildDirector(uint32_t tick)
{
    if (s_stage < 3) {
        StartNewGame(tick);
        return;
    }
    switch (s_stage) {
        case 3:
            if (tick == s_stageTick + 60) {
                GameRun_Click(ViewX(19), ViewY(19));
                NextStage(tick);
            }
            break;
        case 4:
            // The first selection of a yard shows its hint.
            if (tick == s_stageTick + 60) {
                GameRun_Shot("yard-hint");
                GameRun_Key(SCANCODE_ENTER);
            }
            if (tick == s_stageTick + 120) {
                GameRun_Shot("yard-selected");
                GameRun_Click(272, 62);     // the portrait: the factory window
                GameRun_Click(88, 68, false, 60);   // its second row
                NextStage(tick);
            }
            break;
        case 5:
            if (tick == s_stageTick + 90) {
                GameRun_Shot("factory-window");
                GameRun_Char('B');          // "Build it"
                NextStage(tick);
            }
            break;
        case 6:
            // Without concrete to build on, the first order is refused with
            // a hint; the same order again is taken.
            if (tick == s_stageTick + 30) {
                GameRun_Note(g_productionLabel == 41 ? "refused without concrete" : "not refused");
                GameRun_Key(SCANCODE_ENTER);
                GameRun_Click(272, 62, false, 60);
                GameRun_Click(88, 68, false, 60);
                GameRun_Char('B', 90);
            }
            if (Await(g_productionLabel == 46, tick, 900, "not building")) {
                GameRun_Note("building");
                NextStage(tick);
            }
            break;
        case 7:
            if (Await(g_productionLabel == 38, tick, 6000, "never ready")) {
                GameRun_Note("ready to place");
                GameRun_Shot("yard-ready");
                GameRun_Click(275, 100, false, 30);   // the production button
                NextStage(tick);
            }
            break;
        case 8:
            if (Await(g_selectionType == 2, tick, 300, "no placement")) {
                GameRun_Click(ViewX(24), ViewY(19), false, 30);
                NextStage(tick);
            }
            break;
        case 9: {
            Structure *s = Structure_AtPackedTile(19 * 64 + 24);
            if (Await(s != nullptr && s->o.houseId == 0, tick, 300, "not placed")) {
                GameRun_Note(std::string("placed ") + g_structureTypeInfo[s->o.type].o.name);
                GameRun_Shot("placed");
                GameRun_Close();
                NextStage(tick);
            }
            break;
        }
        default:
            break;
    }
}

// A mission that ends after its first two minutes without being won (win
// flag 3 alone, no lose flags): the defeat message and screen, and the same
// first mission again.
void DefeatDirector(uint32_t tick)
{
    const uint32_t played = g_timerGame - g_scenarioStartTick;
    if (s_stage < 3) {
        StartNewGame(tick);
        if (s_stage == 3) GameRun_Note("mission " + std::to_string(g_scenarioId));
        return;
    }
    if (s_stage == 3) {
        if (g_gameMode == 2) {
            GameRun_Note("lost");
            NextStage(tick);
        } else if (played >= 7200 && tick % 60 == 0 && !GameRun_EventsPending()) {
            if ((tick / 60) % 2 == 0) GameRun_Key(SCANCODE_ENTER);
            else GameRun_Char('P');
            if ((tick / 60) % 8 == 0) GameRun_Shot("defeat");
        }
    } else if (s_stage == 4) {
        if (g_gameMode == 1) {
            GameRun_Note("mission " + std::to_string(g_scenarioId) + " again, step " + std::to_string(g_campaignId));
            GameRun_Close();
            NextStage(tick);
        } else if (tick % 60 == 0 && !GameRun_EventsPending()) {
            GameRun_Char('P');   // the briefing
        }
    }
}

// The last step of the campaign: the mission that raises the step to 9 is
// won, and after the victory screens the finale and the credits play; the
// credits roll until a key, and the program ends with status 0.
void FinaleDirector(uint32_t tick)
{
    const uint32_t played = g_timerGame - g_scenarioStartTick;
    if (s_stage < 3) {
        StartNewGame(tick);
        // Straight to the last step of the campaign.
        if (s_stage == 3) g_campaignId = 8;
        return;
    }
    if (g_campaignId == 9 && s_stage == 3) {
        GameRun_Note("campaign done");
        NextStage(tick);
    }
    if (tick % 60 != 0 || GameRun_EventsPending()) return;
    if (s_stage == 3 && played >= 7200) {
        if ((tick / 60) % 2 == 0) GameRun_Key(SCANCODE_ENTER);
        else GameRun_Char('P');
    } else if (s_stage == 4) {
        // Statistics, the name, the hall of fame's "Close"; then the finale
        // and the credits, which a key ends.
        if (tick % 600 == 0) GameRun_Shot("finale");
        for (char c : std::string("ABC")) GameRun_Char(c, 10);
        GameRun_Key(SCANCODE_ENTER, 10);
    }
}

// The menu with a hall of fame: its item shows the table; "Erase" and
// "Yes" empty it and delete the file; back in the menu, "Exit".
void FameDirector(uint32_t tick)
{
    SkipTheIntro(tick);
    if (s_stage == 0 && MenuShown()) {
        NextStage(tick);
    } else if (s_stage == 1 && tick == s_stageTick + 60) {
        GameRun_Shot("menu-with-hall-of-fame");
        GameRun_Char('H');
        NextStage(tick);
    } else if (s_stage == 2 && tick == s_stageTick + 120) {
        GameRun_Shot("hall-of-fame-view");
        GameRun_Char('E');
        GameRun_Char('Y', 60);
        NextStage(tick);
    } else if (s_stage == 3 && Await(access(s_famePath.c_str(), F_OK) != 0, tick, 600, "still there")) {
        GameRun_Note("erased");
        NextStage(tick);
    } else if (s_stage == 4 && MenuShown() && tick > s_stageTick + 60 && !GameRun_EventsPending()) {
        GameRun_Char('E');
        NextStage(tick);
    }
}

// Saving in the middle of a game through the options window, and loading
// it in the next run from the menu: the loaded world is the saved one.
std::string s_savePath;
// What a loaded game must bring back: every unit and structure with its
// type, owner, tile and hit points, the houses' credits and the map cells.
// (Scripts and animations restart when a game is loaded, so their states,
// the cells' animation marks and the frame a structure's tiles show are left
// out.)
std::string SavedWorld()
{
    std::string out;
    for (uint16_t i = 0; i < UNIT_POOL_SIZE; i++) {
        const Unit &u = *Unit_PoolGet(i);
        if (!u.o.flags.used) continue;
        out += "u" + std::to_string(i) + "," + std::to_string(u.o.type) + "," + std::to_string(u.o.houseId) + "," +
               std::to_string(Tile_PackedFromPos(u.o.position)) + "," + std::to_string(u.o.hitpoints) + " ";
    }
    for (uint16_t i = 0; i < STRUCTURE_POOL_SIZE; i++) {
        const Structure &st = *Structure_PoolGet(i);
        if (!st.o.flags.used) continue;
        out += "s" + std::to_string(i) + "," + std::to_string(st.o.type) + "," + std::to_string(st.o.houseId) + "," +
               std::to_string(Tile_PackedFromPos(st.o.position)) + "," + std::to_string(st.o.hitpoints) + " ";
    }
    for (uint8_t h = 0; h < HOUSE_MAX; h++) {
        const House *house = House_PoolGet(h);
        if (house->flags.used) out += "h" + std::to_string(h) + "," + std::to_string(house->credits) + " ";
    }
    uint64_t cells = 1469598103934665603ull;
    for (const MapTile &cell : g_mapTiles) {
        MapTile kept = cell;
        kept.hasAnimation = 0;
        if (kept.hasStructure) kept.groundTileId = 0;
        uint32_t word;
        std::memcpy(&word, &kept, sizeof(word));
        cells = (cells ^ word) * 1099511628211ull;
    }
    return out + "map " + std::to_string(cells);
}

void SaveDirector(uint32_t tick)
{
    if (s_stage < 3) {
        StartNewGame(tick);
        return;
    }
    switch (s_stage) {
        case 3:
            if (g_timerGame >= 1200) {
                GameRun_Click(143, 8);                // the options button
                GameRun_Click(150, 95, false, 60);    // "Save this game"
                GameRun_Click(150, 82, false, 60);    // the first free slot
                GameRun_Char('a', 60);
                GameRun_Char('b');
                GameRun_Key(SCANCODE_ENTER, 10);
                NextStage(tick);
            }
            break;
        case 4:
            if (tick == s_stageTick + 70) GameRun_Shot("options");
            if (tick == s_stageTick + 130) GameRun_Shot("save-list");
            if (tick == s_stageTick + 170) GameRun_Shot("save-dialog");
            if (Await(access(s_savePath.c_str(), F_OK) == 0 && !GameRun_EventsPending(), tick, 600, "not saved")) {
                GameRun_Note("saved");
                GameRun_Note(SavedWorld());
                GameRun_Close();
                NextStage(tick);
            }
            break;
        default:
            break;
    }
}

bool WorldHasUnits()
{
    for (uint16_t i = 0; i < UNIT_POOL_SIZE; i++) {
        if (Unit_PoolGet(i)->o.flags.used) return true;
    }
    return false;
}

void LoadDirector(uint32_t tick)
{
    SkipTheIntro(tick);
    switch (s_stage) {
        case 0:
            if (MenuShown()) NextStage(tick);
            break;
        case 1:
            if (tick == s_stageTick + 60) {
                GameRun_Char('L');                    // "Load a saved game"
                GameRun_Click(150, 82, false, 60);    // the saved game
                NextStage(tick);
            }
            break;
        case 2:
            // Taken as soon as the world is there, before the game's first
            // pass moves anything on from the saved moment.
            if (Await(WorldHasUnits(), tick, 600, "not loaded")) {
                GameRun_Note("loaded");
                GameRun_Note(SavedWorld());
                NextStage(tick);
            }
            break;
        case 3:
            if (Await(g_gameMode == 1, tick, 600, "not playing")) {
                GameRun_Shot("loaded");
                GameRun_Close();
                NextStage(tick);
            }
            break;
        default:
            break;
    }
}

// A game recorded into "TOLM.LOG" and then replayed from it: the view is
// scrolled about while recording; the replay comes to the same world.
bool s_recording;
bool s_digestNoted;
void RecordDirector(uint32_t tick)
{
    if (s_stage < 3) {
        StartNewGame(tick);
        return;
    }
    if (s_recording && tick % 90 == 0) {
        static const uint8_t arrows[4] = {0x4D, 0x50, 0x4B, 0x48};   // keypad 6, 2, 4, 8
        GameRun_Key(arrows[(tick / 90) % 4]);
    }
    if (!s_digestNoted && g_timerGame >= 2400) {
        s_digestNoted = true;
        GameRun_Note("world " + std::to_string(WorldFixture_Digest()) + " at " + std::to_string(g_timerGame));
    }
    if (g_timerGame >= 2700 && !GameRun_EventsPending()) GameRun_Close();
}

// The advisor's help during play: its button opens the house's help
// topics in the advisor's room; closing the window ends the program there.
void HelpDirector(uint32_t tick)
{
    if (s_stage < 3) {
        StartNewGame(tick);
        return;
    }
    if (s_stage == 3 && tick == s_stageTick + 60) {
        GameRun_Click(55, 8);   // the advisor button
        NextStage(tick);
    } else if (s_stage == 4 && Await(ScreenPixel(126, 46) == 7 && ScreenPixel(125, 45) == 8, tick, 600, "no help")) {
        GameRun_Note("help shown");
        NextStage(tick);
    } else if (s_stage == 5 && tick == s_stageTick + 120) {
        GameRun_Shot("advisor-help");
        GameRun_Close();
        NextStage(tick);
    }
}

}  // namespace

TEST(SampleRun, FirstRunGoesFromTheIntroToAGameAndEndsWhenTheWindowCloses)
{
    SampleTree tree;
    s_stage = 0;
    GameRunOptions options;
    options.director = FirstRunDirector;
    GameRunResult run = GameRun_Run(tree, options);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.notes, (std::vector<std::string>{"menu", "playing"}));
    EXPECT_TRUE(tree.exists(tree.personal + "/ONETIME.DAT"));
    EXPECT_EQ(run.errors, (std::vector<std::string>{"Unable to open file 'OPTIONS.CFG'."}));
}

TEST(SampleRun, TheMenuExitEndsTheProgramWithTheFarewell)
{
    SampleTree tree;
    GameRunResult run = RunAgain(tree, ExitDirector);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.notes, (std::vector<std::string>{"menu after less than 10 s"}));
    EXPECT_EQ(run.out, "Thank you for playing the sample.\n");
    EXPECT_EQ(run.errors, (std::vector<std::string>{"Unable to open file 'OPTIONS.CFG'."}));
}

TEST(SampleRun, AWonMissionLeadsThroughTheStrategicMapToTheNext)
{
    SampleTree tree({{"SCENH001.INI", SampleData_Scenario(HOUSE_BREVANOTH, 0, 4, 4)}});
    tree.write(tree.personal + "/ONETIME.DAT", Bytes{});
    s_stage = 0;
    GameRunOptions options;
    options.director = VictoryDirector;
    options.tickLimit = 20000;
    s_famePath = tree.personal + "/SAVEFAME.DAT";
    GameRunResult run = GameRun_Run(tree, options);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.notes, (std::vector<std::string>{"mission 1", "won, step 1", "hall of fame written", "mission 2"}));
    HallOfFameTable table{};
    ASSERT_TRUE(ReadFame(s_famePath, &table));
    ASSERT_EQ(HallOfFame_Count(table), 1);
    const std::string name(table.entries[0].name, strnlen(table.entries[0].name, sizeof(table.entries[0].name)));
    // Typed without shift; the keys may start in the statistics screen.
    EXPECT_TRUE(std::string("abc").ends_with(name) && !name.empty()) << name;
    EXPECT_EQ(table.entries[0].houseId, HOUSE_BREVANOTH);
    EXPECT_EQ(table.entries[0].campaignStep, 1);
    EXPECT_EQ(run.errors, (std::vector<std::string>{"Unable to open file 'OPTIONS.CFG'."}));
}

TEST(SampleRun, ARecordedGameReplaysToTheSameWorld)
{
    SampleTree tree;
    tree.write(tree.personal + "/ONETIME.DAT", Bytes{});
    // Speech lasts as long as the audio thread takes to play it, so the
    // screens before the game would wait a different number of ticks in
    // each run: sounds off, dialogs skipped.
    tree.write(tree.personal + "/OPTIONS.CFG", OptionsFile_Build({0, 0, 2, 0, 0}));
    GameRunOptions options;
    options.director = RecordDirector;
    std::vector<std::string> notes[2];
    for (int mode : {1, 2}) {
        tree.write("tarmisol.ini", "[tarmisol]\r\nscalefactor=1\r\ndebug_skip_dialogs=1\r\ndebug_log_game=" + std::to_string(mode) + "\r\n");
        s_stage = 0;
        s_recording = mode == 1;
        s_digestNoted = false;
        GameRunResult run = GameRun_Run(tree, options);
        EXPECT_EQ(run.status, 0) << "mode " << mode;
        notes[mode - 1] = run.notes;
        if (mode == 1) {
            EXPECT_GT(tree.read(tree.personal + "/TOLM.LOG").size(), 40u);
        }
    }
    ASSERT_EQ(notes[0].size(), 1u);
    EXPECT_EQ(notes[0], notes[1]);
}

TEST(SampleRun, AUnitOrderedWithTheMouseArrivesAndQuitEndsTheGame)
{
    SampleTree tree;
    GameRunResult run = RunAgain(tree, MoveOrderDirector);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.notes, (std::vector<std::string>{"tank selected", "tank arrived"}));
    EXPECT_EQ(run.out, "Thank you for playing the sample.\n");
}

TEST(SampleRun, AStructureIsBuiltAndPlacedWithTheMouse)
{
    SampleTree tree;
    GameRunResult run = RunAgain(tree, BuildDirector);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.notes, (std::vector<std::string>{"refused without concrete", "building", "ready to place", "placed Refinery"}));
}

TEST(SampleRun, AGameSavedMidwayLoadsToTheSameWorld)
{
    SampleTree tree;
    tree.write(tree.personal + "/ONETIME.DAT", Bytes{});
    // Without speech every wait takes the same number of ticks.
    tree.write(tree.personal + "/OPTIONS.CFG", OptionsFile_Build({0, 0, 2, 0, 0}));
    tree.write("tarmisol.ini", "[tarmisol]\r\nscalefactor=1\r\ndebug_skip_dialogs=1\r\n");
    s_savePath = tree.personal + "/_SAVE000.DAT";
    GameRunOptions options;
    std::vector<std::string> notes[2];
    int run = 0;
    for (auto director : {SaveDirector, LoadDirector}) {
        s_stage = 0;
        options.director = director;
        GameRunResult result = GameRun_Run(tree, options);
        EXPECT_EQ(result.status, 0) << "run " << run;
        notes[run++] = result.notes;
    }
    ASSERT_EQ(notes[0].size(), 2u);
    ASSERT_EQ(notes[1].size(), 2u);
    EXPECT_EQ(notes[0][0], "saved");
    EXPECT_EQ(notes[1][0], "loaded");
    EXPECT_EQ(notes[0][1], notes[1][1]);
}

TEST(SampleRun, TheLastVictoryPlaysTheFinaleAndTheCreditsAndEnds)
{
    SampleTree tree({{"SCENH001.INI", SampleData_Scenario(HOUSE_BREVANOTH, 0, 4, 4)}});
    GameRunResult run = RunAgain(tree, FinaleDirector, 30000);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.notes, (std::vector<std::string>{"campaign done"}));
    EXPECT_EQ(run.errors, (std::vector<std::string>{"Unable to open file 'OPTIONS.CFG'."}));
}

TEST(SampleRun, TheHallOfFameFromTheMenuCanBeErased)
{
    SampleTree tree;
    s_famePath = tree.personal + "/SAVEFAME.DAT";
    tree.write(s_famePath, FameWriter_Scrambled(FameWriter_Plain({{"Ann", 420, 3, 2, 1}})));
    GameRunResult run = RunAgain(tree, FameDirector);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.notes, (std::vector<std::string>{"erased"}));
    EXPECT_FALSE(tree.exists(s_famePath));
}

TEST(SampleRun, ALostMissionIsPlayedAgain)
{
    SampleTree tree({{"SCENH001.INI", SampleData_Scenario(HOUSE_BREVANOTH, 0, 8, 0)}});
    GameRunResult run = RunAgain(tree, DefeatDirector, 20000);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.notes, (std::vector<std::string>{"mission 1", "lost", "mission 1 again, step 0"}));
    EXPECT_EQ(run.errors, (std::vector<std::string>{"Unable to open file 'OPTIONS.CFG'."}));
}

TEST(SampleRun, TheAdvisorsHelpOpensDuringPlay)
{
    SampleTree tree;
    GameRunResult run = RunAgain(tree, HelpDirector);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.notes, (std::vector<std::string>{"help shown"}));
    EXPECT_EQ(run.errors, (std::vector<std::string>{"Unable to open file 'OPTIONS.CFG'."}));
}
