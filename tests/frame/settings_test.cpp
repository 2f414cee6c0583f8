/*
 * Checks the two files kept in the personal directory: the settings file, ten bytes holding eight
 * values, a language and a check byte, and the options file, a row of 16-bit values. PersonalDir
 * gives each test its own directory with the file layer running on it. The tests place raw bytes
 * there and load them, or save and compare the result with bytes built by a separate helper.
 */
#include "frame/config.h"
#include "frame/file.h"
#include "frame/settings.h"
#include "tools/capture.h"
#include "tools/settingsfile.h"
#include "tools/temptree.h"

#include <gtest/gtest.h>

#include <cstring>

static const std::array<uint8_t, 8> kPlain = {1, 0xFF, 0x80, 0, 7, 0x35, 0xA7, 200};

// A temp tree with the file layer set up on it; the settings file is looked
// up through the file layer, whose created names are upper case.
struct PersonalDir {
    // As a member, the tree exists before the constructor body calls File_Init and is removed only
    // after the destructor body has called File_Uninit.
    TempTree tree;
    PersonalDir() { EXPECT_TRUE(File_Init()); }
    ~PersonalDir() { File_Uninit(); }
    void write(const char *name, const Bytes &bytes) { tree.write(tree.personal + "/" + name, bytes); }
    Bytes read(const char *name) { return tree.read(tree.personal + "/" + name); }
};

TEST(SettingsFile, WrittenFileReadsBackEqual) {
    PersonalDir dir;
    Settings written = {};
    memcpy(written.unused, kPlain.data(), 8);
    written.language = LANGUAGE_ITALIAN;
    ASSERT_TRUE(Settings_Save("tolm.cfg", &written));
    // Comparing with separately built bytes catches a format error that saving and loading might
    // share and so hide from a plain round trip.
    EXPECT_EQ(dir.read("TOLM.CFG"), SettingsFile_Build(kPlain, LANGUAGE_ITALIAN));

    Settings read = {};
    ASSERT_TRUE(Settings_Load("tolm.cfg", &read));
    EXPECT_EQ(memcmp(read.unused, written.unused, 8), 0);
    EXPECT_EQ(read.language, LANGUAGE_ITALIAN);
}

TEST(SettingsFile, AnyChangedByteFailsTheCheck) {
    PersonalDir dir;
    const Bytes good = SettingsFile_Build(kPlain, LANGUAGE_FRENCH);
    Settings s;
    // Bytes 0 to 7 are the values and 9 is the check; 8, the language, is left out because it is
    // tested on its own below.
    for (size_t i : {0, 1, 2, 3, 4, 5, 6, 7, 9}) {
        for (uint8_t delta : {0x01, 0x80, 0xFF}) {
            Bytes bad = good;
            // XOR with a nonzero value changes the byte whatever it holds: the lowest bit, the
            // highest bit, then all eight.
            bad[i] ^= delta;
            dir.write("TOLM.CFG", bad);
            EXPECT_FALSE(Settings_Load("tolm.cfg", &s)) << i << " " << int(delta);
        }
    }
    // The plain language byte is outside the check, but must name a language.
    for (uint8_t language : {5, 0x80, 0xFF}) {
        Bytes bad = good;
        bad[8] = language;
        dir.write("TOLM.CFG", bad);
        EXPECT_FALSE(Settings_Load("tolm.cfg", &s)) << int(language);
    }
    Bytes spanish = good;
    spanish[8] = LANGUAGE_SPANISH;
    dir.write("TOLM.CFG", spanish);
    EXPECT_TRUE(Settings_Load("tolm.cfg", &s));
    EXPECT_EQ(s.language, LANGUAGE_SPANISH);
}

TEST(SettingsFile, LengthDecides) {
    PersonalDir dir;
    Settings s;
    EXPECT_FALSE(Settings_Load("tolm.cfg", &s));          // missing

    Bytes file = SettingsFile_Build(kPlain, LANGUAGE_GERMAN);
    file.push_back(0x55);
    dir.write("tolm.cfg", file);                          // found in lower case too
    EXPECT_TRUE(Settings_Load("tolm.cfg", &s));           // 11 bytes: the first 10 count
    EXPECT_EQ(s.language, LANGUAGE_GERMAN);

    // Nine bytes lack the check byte, so the file is refused although the language is there.
    file.resize(9);
    dir.write("tolm.cfg", file);
    EXPECT_FALSE(Settings_Load("tolm.cfg", &s));
    dir.write("tolm.cfg", {});
    EXPECT_FALSE(Settings_Load("tolm.cfg", &s));
    EXPECT_FALSE(Settings_Load("tolm.cfg", nullptr));
}

TEST(SettingsFile, DefaultsAndTheConfiguredLanguageWin) {
    PersonalDir dir;
    Settings s;
    // The filler makes a field that the defaults leave unset differ from the expected bytes.
    memset(&s, 0xEE, sizeof(s));
    EXPECT_FALSE(Settings_SetDefaults(nullptr));
    ASSERT_TRUE(Settings_SetDefaults(&s));
    const uint8_t defaults[9] = {1, 1, 1, 1, 1, 1, 0, 0, LANGUAGE_ENGLISH};
    EXPECT_EQ(memcmp(&s, defaults, 9), 0);

    // What start-up does: the file's language, then the configuration's over it.
    dir.write("TOLM.CFG", SettingsFile_Build(kPlain, LANGUAGE_ITALIAN));
    dir.tree.write("tarmisol.ini", "[tarmisol]\nlanguage=german\n");
    ASSERT_TRUE(Config_Load());
    // The order matters: loading puts Italian into s, and the configuration then replaces it with
    // German. The other way round Italian would win.
    ASSERT_TRUE(Settings_Load("tolm.cfg", &s));
    EXPECT_TRUE(Config_ReadLanguage(&s));
    EXPECT_EQ(s.language, LANGUAGE_GERMAN);
    Config_Free();
}

static bool SameOptions(const GameOptions &a, const GameOptions &b)
{
    return a.musicOn == b.musicOn && a.soundsOn == b.soundsOn && a.gameSpeed == b.gameSpeed &&
           a.hintsOn == b.hintsOn && a.autoScroll == b.autoScroll;
}

TEST(OptionsFile, RoundTripAndMissingFile) {
    PersonalDir dir;
    g_gameOptions = {0, 1, 4, 0, 1};
    {
        StderrCapture err;
        EXPECT_FALSE(Settings_LoadOptions());
        EXPECT_EQ(err.text(), "Unable to open file 'OPTIONS.CFG'.\n");
    }
    // A missing file leaves the current options as they are, whereas a short one, tested below, is
    // filled up from the initial options.
    EXPECT_TRUE(SameOptions(g_gameOptions, {0, 1, 4, 0, 1}));

    Settings_SaveOptions();
    EXPECT_EQ(dir.read("OPTIONS.CFG"), OptionsFile_Build({0, 1, 4, 0, 1}));
    // Moves the options away from the saved ones, so that equality afterwards proves they came
    // from the file.
    g_gameOptions = GAME_OPTIONS_INITIAL;
    EXPECT_TRUE(Settings_LoadOptions());
    EXPECT_TRUE(SameOptions(g_gameOptions, {0, 1, 4, 0, 1}));
}

TEST(OptionsFile, ShortFilesAndBadValuesKeepTheInitialOptions) {
    PersonalDir dir;
    // Missing values keep their initial setting and a sixth is ignored. In the row with 0x100 all
    // five are refused; 0x100 itself shows that the full 16 bits are judged, as its low byte alone
    // would pass for 0.
    const struct { Bytes file; GameOptions expected; } cases[] = {
        {{}, {1, 1, 2, 1, 0}},
        {OptionsFile_Build({0, 0}), {0, 0, 2, 1, 0}},
        {{0x00, 0x00, 0x00}, {0, 1, 2, 1, 0}},                       // the odd byte counts for nothing
        {OptionsFile_Build({0, 1, 0, 0, 1, 7}), {0, 1, 0, 0, 1}},
        {OptionsFile_Build({2, 0x100, 5, 0xFFFF, 3}), {1, 1, 2, 1, 0}},
        {OptionsFile_Build({1, 0, 3}), {1, 0, 3, 1, 0}},
    };
    for (const auto &c : cases) {
        dir.write("OPTIONS.CFG", c.file);
        // These differ from the initial options, so an expected 1, 1, 2, 1, 0 can only come from
        // the load itself, even for the empty file.
        g_gameOptions = {0, 0, 0, 0, 1};
        EXPECT_TRUE(Settings_LoadOptions()) << c.file.size();
        EXPECT_TRUE(SameOptions(g_gameOptions, c.expected)) << c.file.size();
    }
}
