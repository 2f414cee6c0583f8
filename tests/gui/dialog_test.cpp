/*
 * Opens the savegame window and the options menu on scripted keys and checks what they leave
 * behind: list rows, save files, options and the globals that end or restart a game. The window
 * calls return once a key has closed them, so a test queues its whole key sequence first and then
 * makes the call. The fixture's tick places each key after the one before, also across several
 * calls in one test. Rows are read back through GUI_InterfaceText, whose negative indices stand
 * for text that changes at run time.
 */
#include "frame/file.h"
#include "frame/game.h"
#include "frame/input.h"
#include "frame/settings.h"
#include "frame/strings.h"
#include "frame/timer.h"
#include "gui/dialog.h"
#include "gui/font.h"
#include "gui/gfx.h"
#include "gui/gui.h"
#include "gui/palette.h"
#include "gui/text.h"
#include "gui/widget.h"
#include "tools/chunk.h"
#include "tools/gamescreen_fixture.h"
#include "tools/gamescreen_sprites.h"
#include "tools/gfx_fixtures.h"
#include "tools/input_script.h"
#include "tools/stringfile.h"
#include "tools/test_screens.h"
#include "tools/world_fixture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>
#include <string>
#include <vector>

namespace {

constexpr uint16_t ENTER = 43, ESC = 110, UP = 96, DOWN = 98;

std::vector<std::string> Texts()
{
    // Every number holds a text: an empty one would move the later ones down.
    std::vector<std::string> t(340);
    // Each text first names its own index, so a window that asks for the wrong string shows which
    // one it took. The tests choose rows by first character: g for Game controls, t for Tempo, [
    // for the free slot.
    for (size_t i = 0; i < t.size(); i++) t[i] = "s" + std::to_string(i);
    t[30] = "Cancel";
    t[36] = "Save";
    t[91] = "Options";
    t[92] = "Load a game";
    t[93] = "Save this game";
    t[94] = "Game controls";
    t[95] = "Quit";
    t[96] = "Back to the game";
    t[97] = "Pick a game";
    t[98] = "Pick a slot";
    t[99] = "[ free slot ]";
    t[100] = "Description";
    t[101] = "Leave?";
    t[102] = "Previous menu";
    t[103] = "Restart";
    t[104] = "Pick another side";
    t[105] = "On";
    t[106] = "Off";
    t[107] = "Yes";
    t[108] = "No";
    t[109] = "Hints";
    t[110] = "Tempo";
    t[111] = "Music";
    t[112] = "Effects";
    for (int i = 0; i < 5; i++) t[113 + i] = "speed " + std::to_string(i);
    t[118] = "Restart?";
    t[119] = "Other side?";
    t[120] = "Autoscroll";
    t[337] = "No games";
    return t;
}

struct Dialogs : testing::Test {
    GameScreenFiles *files = nullptr;
    Font *font = nullptr;
    uint32_t tick = 10;
    void SetUp() override
    {
        ASSERT_TRUE(TestScreens_Init());
        files = new GameScreenFiles();
        WorldFixture_Reset(0);
        GameScreenSprites_Install();
        String_Uninit();
        String_LoadTable(StringFile_Build(Texts()), false, 0, -1);
        font = TestScreens_OpenModal(8, 4);
        ASSERT_NE(font, nullptr);
        g_gameOptions = GAME_OPTIONS_INITIAL;
        g_running = 1;
        g_gameMode = 1;
        Input_ClearKeyMap();
        // Starts empty; Press fills it before a window opens. With tick at 10 the first key falls
        // on 22, the second on 34.
        InputScript_Start({}, 5000);
    }
    void TearDown() override
    {
        // Script and queue are emptied first, so that a key no window took does not reach the next
        // test.
        InputScript_Stop();
        Input_Flush();
        TestScreens_CloseModal(font);
        Sprites_FreeAll();
        String_Uninit();
        delete files;
    }
    // A key pressed and let go, 12 ticks after the last one.
    void Press(uint16_t key)
    {
        tick += 12;
        InputScript_Press(tick, key);
    }
    void Type(const char *text)
    {
        for (const char *p = text; *p != '\0'; p++) Press(InputScript_Key(*p));
    }
    void WriteSave(int n, const Bytes &file)
    {
        char name[32];
        std::snprintf(name, sizeof(name), "_save%03d.dat", n);
        files->tree.write(files->tree.personal + "/" + name, file);
    }
    // The least a save needs to be listed: a form with one NAME chunk, its text closed by a zero.
    // It holds no game, so choosing it for loading fails.
    static Bytes Named(const std::string &name)
    {
        Bytes text(name.begin(), name.end());
        text.push_back(0);
        return ChunkWriter("FORM", "SCEN").chunk("NAME", text).build();
    }
    std::string Personal(const char *name) const { return files->tree.personal + "/" + name; }
    static std::string Row(int r)
    {
        // Row 0 is index -1 and row 4 is -5. A null text becomes a word, since a std::string
        // cannot be built from a null pointer.
        const char *text = GUI_InterfaceText(static_cast<int16_t>(-1 - r));
        return text != nullptr ? text : "(none)";
    }
};

}  // namespace

TEST_F(Dialogs, InterfaceTexts)
{
    g_gameOptions = {1, 0, 3, 0, 1};
    struct Case {
        int16_t index;
        const char *text;
    };
    // Indices -10 to -14 follow the five options set above in order: 1, 0, 3, 0, 1 read as On,
    // Off, speed 3, Off, On. Index 107 is a plain string number.
    const Case cases[] = {{-10, "On"}, {-11, "Off"}, {-12, "speed 3"}, {-13, "Off"}, {-14, "On"},
                          {107, "Yes"}, {-6, nullptr}};   // string 65530: past the table
    // Rows -1 to -5 are the save list's descriptions, as the list last read
    // them: NoSavesListsOnlyTheEscapeRow shows them empty.
    for (const Case &c : cases) {
        const char *text = GUI_InterfaceText(c.index);
        if (c.text == nullptr) EXPECT_EQ(text, nullptr) << c.index;
        else EXPECT_STREQ(text, c.text) << c.index;
    }
}

TEST_F(Dialogs, LoadListScrollsBetweenItsEnds)
{
    for (int n = 0; n < 12; n++) WriteSave(n, Named("game " + std::to_string(n)));
    for (int i = 0; i < 3; i++) Press(UP);      // already at the top: stays at 11
    Press(ESC);
    EXPECT_FALSE(Dialog_SavegameWindow(0));
    EXPECT_EQ(Row(0), "game 11");
    EXPECT_EQ(Row(4), "game 7");

    Press(DOWN);
    Press(ESC);
    EXPECT_FALSE(Dialog_SavegameWindow(0));
    EXPECT_EQ(Row(0), "game 10");
    EXPECT_EQ(Row(4), "game 6");

    // Twelve games less five rows leave 7 steps down from the top; the presses beyond that must
    // change nothing.
    for (int i = 0; i < 10; i++) Press(DOWN);   // stops with 4..0 shown
    Press(ESC);
    EXPECT_FALSE(Dialog_SavegameWindow(0));
    EXPECT_EQ(Row(0), "game 4");
    EXPECT_EQ(Row(4), "game 0");
}

TEST_F(Dialogs, ChoosingARowHandsTheFileToTheLoader)
{
    WriteSave(0, Named("alpha"));
    WriteSave(1, Named("beta"));
    // The row is picked by the first letter of its description: alpha, in slot 0, stands second,
    // below beta.
    Press(InputScript_Key('a'));
    // The loader's answer is the window's (a file with only a name does not load); no Escape needed.
    EXPECT_FALSE(Dialog_SavegameWindow(0));
    EXPECT_EQ(Row(0), "beta");
}

TEST_F(Dialogs, DescriptionsAreBoundedAndDamagedFilesShowEmpty)
{
    WriteSave(0, Bytes(10, 0));                                     // not a chunked file
    // 255 characters without a closing zero: the reader has to end the text itself, and 50 of them
    // are kept.
    WriteSave(1, ChunkWriter("FORM", "SCEN").chunk("NAME", Bytes(255, 'x')).build());   // no terminator
    WriteSave(2, Named("%s%n%d"));
    Press(ESC);
    EXPECT_FALSE(Dialog_SavegameWindow(0));
    EXPECT_EQ(Row(0), "%s%n%d");   // drawn as it stands
    EXPECT_EQ(Row(1), std::string(50, 'x'));
    EXPECT_EQ(Row(2), "(none)");
}

TEST_F(Dialogs, NoSavesListsOnlyTheEscapeRow)
{
    Press(ESC);
    EXPECT_FALSE(Dialog_SavegameWindow(0));
    for (int r = 0; r < 5; r++) EXPECT_EQ(Row(r), "(none)");
}

TEST_F(Dialogs, SavingIntoTheFreeSlotWithATypedDescription)
{
    for (int n = 0; n < 3; n++) WriteSave(n, Named("old " + std::to_string(n)));
    // The free row first: Enter with nothing typed does nothing, Escape goes
    // back to the list, then the free row again with "abc".
    Press(InputScript_Key('['));
    Press(ENTER);
    Press(ESC);
    Press(InputScript_Key('['));
    Type("abc");
    Press(ENTER);
    EXPECT_TRUE(Dialog_SavegameWindow(1));
    ASSERT_TRUE(files->tree.exists(Personal("_SAVE003.DAT")));
    const Bytes saved = files->tree.read(Personal("_SAVE003.DAT"));
    const Bytes name = {'N', 'A', 'M', 'E', 0, 0, 0, 4, 'a', 'b', 'c', 0};
    ASSERT_GE(saved.size(), 24u);
    // The first 12 bytes are FORM, its length and the form's type, 4 each. The NAME chunk fills
    // the next 12: tag, length with the high byte first, then abc and its zero, which the length
    // counts.
    EXPECT_EQ(Bytes(saved.begin() + 12, saved.begin() + 24), name);
    EXPECT_EQ(Row(1), "old 2");
}

TEST_F(Dialogs, AFailedSaveKeepsTheWindowOpenAndTheOldSlot)
{
    WriteSave(0, Named("keep me"));
    // Directories stand where the new file would go: the slot is free, yet it cannot be written.
    for (const char *name : {"_SAVE001.DAT", "_save001.dat"}) files->tree.mkdir(Personal(name));
    ASSERT_FALSE(File_Exists(FILE_DIR_PERSONAL, "_save001.dat"));
    const Bytes before = files->tree.read(Personal("_save000.dat"));
    Press(InputScript_Key('['));
    Type("x");
    Press(ENTER);
    tick += 40;   // the box takes no key in its first half second
    Press(ESC);   // closes the message box that tells of the failure
    // Enter plus 40 plus Press's 12 puts this Escape 52 ticks after the save was tried. The next
    // one comes 12 later, and only that one may end the window.
    const uint32_t boxClosed = tick;
    Press(ESC);   // the list is still there after the failure
    EXPECT_FALSE(Dialog_SavegameWindow(1));
    EXPECT_GE(InputScript_Ticks(), boxClosed + 12) << "the first Escape went to the message box";
    EXPECT_EQ(files->tree.read(Personal("_save000.dat")), before);
}

TEST_F(Dialogs, GameControlsCycleAndTheOptionsAreWrittenOnClose)
{
    files->AddTileFiles();
    Press(InputScript_Key('g'));                                 // game controls
    for (int i = 0; i < 5; i++) Press(InputScript_Key('t'));     // the speed goes round once
    // Five steps led back to the start; this sixth is the one that counts, from 2 to 3.
    Press(InputScript_Key('t'));
    Press(InputScript_Key('h'));                                 // hints off
    Press(ESC);                                      // previous menu
    Press(ESC);                                      // back to the game
    EXPECT_FALSE(Dialog_GameMenuClick(nullptr));
    EXPECT_EQ(g_gameOptions.gameSpeed, 3);
    EXPECT_EQ(g_gameOptions.hintsOn, 0);
    EXPECT_STREQ(GUI_InterfaceText(-12), "speed 3");
    ASSERT_TRUE(files->tree.exists(Personal("OPTIONS.CFG")));
    const Bytes written = files->tree.read(Personal("OPTIONS.CFG"));
    // Each option takes two bytes, low byte first, in the struct's order: the third is the speed,
    // 3, the fourth the hints, now 0.
    const Bytes expected = {1, 0, 1, 0, 3, 0, 0, 0, 0, 0};
    EXPECT_EQ(written, expected);
    EXPECT_EQ(g_running, 1);
}

TEST_F(Dialogs, QuestionsOfTheOptionsMenu)
{
    files->AddTileFiles();
    struct Case {
        char row;
        char answer;
        uint8_t running;
        uint32_t mode;
    };
    const Case cases[] = {{'q', 'n', 1, 1}, {'r', 'y', 1, 2}, {'q', 'y', 0, 1}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.row);
        g_running = 1;
        g_gameMode = 1;
        Press(InputScript_Key(c.row));
        Press(InputScript_Key(c.answer));
        // A no leads back to the menu, which needs its own Escape. After a yes the menu is gone,
        // and an extra Escape would stay queued for the next case.
        if (c.answer == 'n') Press(ESC);   // the menu opened again
        EXPECT_FALSE(Dialog_GameMenuClick(nullptr));
        EXPECT_EQ(g_running, c.running);
        EXPECT_EQ(g_gameMode, c.mode);
    }
    g_running = 1;
}

std::vector<uint8_t> s_paletteWhileOpen;

// Runs as a timer callback while the menu waits for input. The palette is back to normal once the
// menu returns, so the dimmed one can only be caught from inside; tick 15 lies before the Escape
// at 22.
void SnapshotPalette()
{
    if (InputScript_Ticks() == 15 && g_palette1 != nullptr) s_paletteWhileOpen.assign(g_palette1, g_palette1 + 768);
}

TEST_F(Dialogs, PaletteIsDimmedBehindTheMenuAndRestored)
{
    files->AddTileFiles();
    for (int i = 0; i < 768; i++) g_palette1[i] = 40;
    const std::vector<uint8_t> original(g_palette1, g_palette1 + 768);
    Timer_Add(SnapshotPalette, 16666, 0);
    Press(ESC);
    EXPECT_FALSE(Dialog_GameMenuClick(nullptr));
    Timer_Remove(SnapshotPalette);
    ASSERT_EQ(s_paletteWhileOpen.size(), 768u);
    // Three bytes a colour: 230 * 3 is the first byte of colour 230. Colours 231 to 238 keep 40,
    // their neighbours on both sides go to 20.
    EXPECT_EQ(s_paletteWhileOpen[230 * 3], 20);   // the game screen, halved
    EXPECT_EQ(s_paletteWhileOpen[231 * 3], 40);   // the window colours stay
    EXPECT_EQ(s_paletteWhileOpen[238 * 3 + 2], 40);
    EXPECT_EQ(s_paletteWhileOpen[239 * 3], 20);
    EXPECT_EQ(std::vector<uint8_t>(g_palette1, g_palette1 + 768), original);
}
