/*
 * Checks how the configuration file is found, parsed and turned into values. A test builds a
 * TempTree, writes tarmisol.ini where it wants it or leaves it out, calls Config_Load and reads
 * the values back, with StderrCapture collecting the messages. The getters take no handle, so the
 * loaded configuration is state shared by the whole process: it has to be freed before the next
 * case, or the values of an earlier tree could show through.
 */
#include "frame/config.h"
#include "frame/settings.h"
#include "tools/capture.h"
#include "tools/temptree.h"

#include <gtest/gtest.h>

#include <climits>

#include <cstdlib>
#include <string>

namespace {

// Each test ends as the program does, with the configuration it loaded freed.
struct ConfigFreedAfter : testing::Test {
    // Runs after a failed ASSERT too, which leaves a test before its own Config_Free. Tests that
    // do free it get a second call here, so Config_Free must accept that nothing is loaded.
    void TearDown() override { Config_Free(); }
};
using ConfigLoad = ConfigFreedAfter;
using ConfigGetString = ConfigFreedAfter;
using ConfigReadLanguage = ConfigFreedAfter;
using ConfigKeys = ConfigFreedAfter;

}  // namespace

TEST_F(ConfigLoad, SearchesHomeThenWorkingDirectoryThenData) {
    struct {
        bool home, work, data;
        // The winning file's framerate is also its rank: 1 for home, 2 for the working directory,
        // 3 for data. With home absent and the other two present, 2 is expected.
        int32_t expected;
    } cases[] = {
        {true, true, true, 1}, {false, true, true, 2}, {false, false, true, 3}, {true, false, true, 1},
    };
    for (const auto &c : cases) {
        TempTree tree;
        if (c.home) tree.write(tree.personal + "/tarmisol.ini", "[tarmisol]\nframerate=1\n");
        if (c.work) tree.write("tarmisol.ini", "[tarmisol]\nframerate=2\n");
        if (c.data) tree.write("data/tarmisol.ini", "[tarmisol]\nframerate=3\n");
        EXPECT_TRUE(Config_Load());
        // The default 0 matches none of the files, so a key that was not read cannot pass for one
        // that was.
        EXPECT_EQ(Config_GetInteger("framerate", 0), c.expected);
        Config_Free();
    }
}

TEST_F(ConfigLoad, WithoutAFileWarnsAndEveryKeyTakesItsDefault) {
    TempTree tree;
    StderrCapture err;
    EXPECT_FALSE(Config_Load());
    EXPECT_EQ(err.text(), "tarmisol.ini file not found.\n");

    EXPECT_EQ(Config_GetInteger("tolm2_enhanced", 1), 1);
    EXPECT_EQ(Config_GetInteger("scalefactor", 2), 2);
    EXPECT_EQ(Config_GetScaleFilter(), SCALEFILTER_NEAREST);
    EXPECT_EQ(Config_GetFramerate(), 60);
    EXPECT_EQ(Config_GetLogMode(), 0);
    EXPECT_EQ(Config_GetInteger("mt32midi", 1), 1);
    char path[1024];
    // False means the key was not found, yet the buffer is filled with the default, so callers may
    // use it either way.
    EXPECT_FALSE(Config_GetString("mt32rompath", "./roms", path, sizeof(path)));
    EXPECT_STREQ(path, "./roms");
    EXPECT_FALSE(Config_GetString("datadir", "./data", path, sizeof(path)));
    EXPECT_STREQ(path, "./data");
    Settings settings{};
    // A value other than zero, to show that the byte is left alone rather than cleared.
    settings.language = 4;
    EXPECT_FALSE(Config_ReadLanguage(&settings));
    EXPECT_EQ(settings.language, 4);
}

// A long HOME is read as long as the system allows its paths; one longer is
// skipped with a message, and the next candidate is read.
TEST_F(ConfigLoad, LongHomePathsAreReadAndTooLongOnesSkipped) {
    TempTree tree;
    tree.write("tarmisol.ini", "[tarmisol]\nframerate=2\n");
    // 240 characters stay below the usual limit of 255 for one path component, so the directory
    // can really be created.
    std::string longHome = tree.home + "/" + std::string(240, 'h');
    tree.write(longHome + "/.config/tarmisol/tarmisol.ini", "[tarmisol]\nframerate=1\n");
    setenv("HOME", longHome.c_str(), 1);
    EXPECT_TRUE(Config_Load());
    EXPECT_EQ(Config_GetInteger("framerate", 0), 1);

    // Grows by 201 characters a round until it is longer than PATH_MAX. No such directory is made;
    // the variable alone matters.
    std::string tooLong = tree.home;
    while (tooLong.size() <= PATH_MAX) tooLong += "/" + std::string(200, 'h');
    setenv("HOME", tooLong.c_str(), 1);
    StderrCapture err;
    // Loaded again without a free in between: the result 2 below shows that the second load
    // replaced the first one's value 1.
    EXPECT_TRUE(Config_Load());
    EXPECT_EQ(err.text(), "HOME is too long for a path to its tarmisol.ini; that file is not looked for.\n");
    EXPECT_EQ(Config_GetInteger("framerate", 0), 2);
    Config_Free();
}

TEST_F(ConfigLoad, DirectoryInPlaceOfTheFileGivesTheDefaults) {
    TempTree tree;
    tree.mkdir("tarmisol.ini");
    StderrCapture err;
    EXPECT_FALSE(Config_Load());
    // Only the presence of a message is checked, not its wording.
    EXPECT_NE(err.text(), "");
    EXPECT_EQ(Config_GetInteger("scalefactor", 2), 2);
}

TEST_F(ConfigGetString, StripsLeadingBlanksAndTellsWhetherTheKeyExists) {
    TempTree tree;
    // Four blanks precede the path and one lies inside it; only the leading ones are to go. The
    // datadir line stands under another section to show that keys there are not picked up.
    tree.write("tarmisol.ini", "[tarmisol]\nsavedir= \t  /x y\nempty=\n[other]\ndatadir=/elsewhere\n");
    ASSERT_TRUE(Config_Load());
    char value[64];
    EXPECT_TRUE(Config_GetString("savedir", nullptr, value, sizeof(value)));
    EXPECT_STREQ(value, "/x y");
    // A key that is present but empty counts as found, so its empty value wins over the default
    // "d".
    EXPECT_TRUE(Config_GetString("empty", "d", value, sizeof(value)));
    EXPECT_STREQ(value, "");
    EXPECT_FALSE(Config_GetString("datadir", "./data", value, sizeof(value)));   // other section
    EXPECT_STREQ(value, "./data");
    // A size of 4 has room for three characters and the terminator. Those three are blanks, and
    // stripping them leaves nothing.
    EXPECT_TRUE(Config_GetString("savedir", nullptr, value, 4));   // the blanks count against the size
    EXPECT_STREQ(value, "");
    Config_Free();   // the next test's file layer must not see this savedir
}

TEST_F(ConfigReadLanguage, MapsTheFiveNamesAndKeepsTheByteOtherwise) {
    struct {
        const char *value;
        uint8_t expected;
    } cases[] = {{"english", 0}, {"FRENCH", 1}, {"german", 2}, {"Italian", 3}, {"spanish", 4}, {"klingon", 9}};
    for (const auto &c : cases) {
        TempTree tree;
        tree.write("tarmisol.ini", std::string("[tarmisol]\nlanguage=") + c.value + "\n");
        ASSERT_TRUE(Config_Load());
        Settings settings{};
        // 9 lies outside the codes 0 to 4, so finding it afterwards means that nothing was stored.
        settings.language = 9;
        // True even for "klingon": the result tells that the key exists, not that its value was
        // recognised.
        EXPECT_TRUE(Config_ReadLanguage(&settings)) << c.value;
        EXPECT_EQ(settings.language, c.expected) << c.value;
        EXPECT_FALSE(Config_ReadLanguage(nullptr));
        Config_Free();
    }
}

TEST_F(ConfigKeys, CheckedValuesFallBackWithTheirMessages) {
    // Framerates from 1 to 1000 are accepted. The log mode is cut to its low byte first: 258 is
    // 0x102 and gives 2, while -1 becomes 255 and, like 3, falls back to 0 without a message.
    // Filter names are matched without regard to case or leading blanks.
    struct {
        const char *line;
        int32_t framerate;
        uint8_t logMode;
        ScaleFilter filter;
        const char *err;
    } cases[] = {
        {"framerate=0", 60, 0, SCALEFILTER_NEAREST, "unrecognized framerate value '0'\n"},
        {"framerate=-5", 60, 0, SCALEFILTER_NEAREST, "unrecognized framerate value '-5'\n"},
        {"framerate=1001", 60, 0, SCALEFILTER_NEAREST, "unrecognized framerate value '1001'\n"},
        {"framerate=1000", 1000, 0, SCALEFILTER_NEAREST, ""},
        {"framerate=1", 1, 0, SCALEFILTER_NEAREST, ""},
        {"debug_log_game=258", 60, 2, SCALEFILTER_NEAREST, ""},
        {"debug_log_game=1", 60, 1, SCALEFILTER_NEAREST, ""},
        {"debug_log_game=3", 60, 0, SCALEFILTER_NEAREST, ""},
        {"debug_log_game=-1", 60, 0, SCALEFILTER_NEAREST, ""},
        {"scalefilter=  Scale2X", 60, 0, SCALEFILTER_SCALE2X, ""},
        {"scalefilter=hqx", 60, 0, SCALEFILTER_HQX, ""},
        {"scalefilter=bilinear", 60, 0, SCALEFILTER_NEAREST, "unrecognized scalefilter value 'bilinear'\n"},
    };
    for (const auto &c : cases) {
        TempTree tree;
        tree.write("tarmisol.ini", std::string("[tarmisol]\n") + c.line + "\n");
        ASSERT_TRUE(Config_Load());
        // Capturing starts after the load, so the text holds just what the getters print. Reading
        // all three keys each time also shows that the absent ones take their defaults silently.
        StderrCapture err;
        EXPECT_EQ(Config_GetFramerate(), c.framerate) << c.line;
        EXPECT_EQ(Config_GetLogMode(), c.logMode) << c.line;
        EXPECT_EQ(Config_GetScaleFilter(), c.filter) << c.line;
        EXPECT_EQ(err.text(), c.err) << c.line;
        Config_Free();
    }
}
