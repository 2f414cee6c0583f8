/*
 * Runs small INI texts held in memory through Ini_GetString, Ini_GetInteger and Ini_SetString and
 * checks the return value together with the bytes left behind. Most tests walk a table of cases,
 * and the lookup and list tables are run with both kinds of line end. Destinations are filled with
 * 'X' first where a write past the given size has to show. The getters are handed the text and
 * leave it alone, while the setter edits its buffer in place, so its tests work on writable
 * copies.
 */
#include "frame/ini.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

// Each text is written with "\n" and run once more with "\r\n".
static std::string WithLineEnds(const std::string &text, bool crlf)
{
    // Expects bare "\n" in the input: a text that already has "\r\n" would come out with "\r\r\n".
    // Embedded NULs pass through, because the loop goes by the string's length.
    if (!crlf) return text;
    std::string out;
    for (char c : text) {
        if (c == '\n') out += '\r';
        out += c;
    }
    return out;
}

// The size is what Ini_GetString is told, not the real buffer, which has 64 bytes. Keep it below
// 64, since the test also reads the byte at index size.
struct KeyCase {
    const char *text;
    const char *section;
    const char *key;
    uint16_t size;
    const char *value;   // nullptr: not found (the destination keeps the default "dflt")
};

TEST(IniGetString, KeyLookupsFollowTheTextsRules) {
    const KeyCase cases[] = {
        {"[Basic]\nWinFlags = 3\n", "BASIC", "winflags", 32, " 3"},
        {"[S]\nKey= a b  \n", "S", "Key", 32, " a b"},
        {"x [S]\n[T]\nKey=1\n", "S", "Key", 32, nullptr},          // mid-line '[' starts no section
        {"  [S]\nKey=1\n", "S", "Key", 32, nullptr},               // indented header
        {"[S]\nKey=1", "S", "Key", 32, nullptr},                   // last line without a line break
        {"[S]\nMapScale=1\n", "S", "Map", 32, nullptr},            // a longer key never matches
        {"[S]\nMapScale=1\nMap=2\n", "S", "Map", 32, "2"},
        {"[S]\nKey=abcdef\n", "S", "Key", 4, "abc"},               // cut to size - 1
        {"[S]\nKey=ab   \n", "S", "Key", 4, "ab"},
        {"[S] trailing\nKey=1\n", "S", "Key", 32, "1"},            // text after ']' is body
        {"[S]\nKey\n=5\n", "S", "Key", 32, "5"},                   // white space spans line breaks
        {"[S]\n[T]\nKey=1\n", "S", "Key", 32, nullptr},            // empty section
        {"[S]\nA=1\n[T]\nKey=2\n", "S", "Key", 32, nullptr},       // key of the next section
        {"[S]\n   Key=7\n", "S", "Key", 32, "7"},                 // indented key
        {"[S]\nkey=1\nKEY=2\n", "S", "Key", 32, "1"},              // first key wins
    };
    for (bool crlf : {false, true}) {
        for (const KeyCase &c : cases) {
            // The returned pointer points into this string, so the string has to live until the
            // checks below are done.
            std::string text = WithLineEnds(c.text, crlf);
            char dest[64];
            memset(dest, 'X', sizeof(dest));
            const char *line = Ini_GetString(c.section, c.key, "dflt", dest, c.size, text.c_str());
            SCOPED_TRACE(std::string(c.text) + (crlf ? " (crlf)" : ""));
            if (c.value == nullptr) {
                EXPECT_EQ(line, nullptr);
                // The default is cut like a value. With size 32 the whole "dflt" is expected; a
                // size of 4 would leave "dfl".
                EXPECT_STREQ(dest, std::string("dflt").substr(0, c.size - 1).c_str());
            } else {
                ASSERT_NE(line, nullptr);
                EXPECT_STREQ(dest, c.value);
                // The first byte beyond the allowed size must be untouched. For "abcdef" with size
                // 4, bytes 0 to 3 hold "abc" and its NUL, and byte 4 is still 'X'.
                EXPECT_EQ(dest[c.size], 'X');
            }
        }
    }
}

TEST(IniGetString, ResultIsTheKeysLineAndSizeZeroCopiesNothing) {
    const char *text = "[S]\n\nA=1\n  B=2\n";
    EXPECT_EQ(Ini_GetString("S", "B", nullptr, nullptr, 0, text), text + 9);
    char dest[4] = {'X', 'X', 'X', 'X'};
    // The key is found, so the result is not null, yet with size 0 neither the value nor the
    // default may be written.
    EXPECT_NE(Ini_GetString("S", "A", "d", dest, 0, text), nullptr);
    EXPECT_EQ(dest[0], 'X');
    // A null text counts as "not found": null comes back and the default is copied.
    EXPECT_EQ(Ini_GetString("S", "A", "d", dest, 4, nullptr), nullptr);
    EXPECT_STREQ(dest, "d");
}

// A null key asks for the names instead of a value. Each name ends in a NUL and two more NULs
// close the list. Unlike a lookup, the list also takes a last line that has no line break, as Y in
// the first case shows.
TEST(IniGetString, ListsTheKeysOfASection) {
    struct ListCase {
        const char *text;
        const char *section;
        // The length is given by hand because the expected bytes contain NULs: X, NUL, Y and three
        // NULs make 6.
        size_t expectedLength;
        const char *expected;
    } cases[] = {
        {"[S]\nX=1\nY=2", "S", 6, "X\0Y\0\0\0"},
        {"[S]\nX  =1\nY=2\n[T]\nZ=3\n", "S", 6, "X\0Y\0\0\0"},
        {"[S]\nA\nB=1\n", "S", 8, "A\nB\0B\0\0\0"},   // a line without '=' joins the next key
        {"[S]\n[T]\nZ=3\n", "S", 2, "\0\0"},
    };
    for (bool crlf : {false, true}) {
        for (const ListCase &c : cases) {
            std::string text = WithLineEnds(c.text, crlf);
            // The expected bytes are converted too, since a joined name such as "A\nB" keeps the
            // line break from the text. With "\r\n" that list grows from 8 to 9 bytes.
            std::string expected = WithLineEnds(std::string(c.expected, c.expectedLength), crlf);
            char dest[64];
            memset(dest, 'X', sizeof(dest));
            SCOPED_TRACE(std::string(c.text) + (crlf ? " (crlf)" : ""));
            EXPECT_NE(Ini_GetString(c.section, nullptr, nullptr, dest, sizeof(dest), text.c_str()), nullptr);
            EXPECT_EQ(std::string(dest, expected.size()), expected);
        }
    }

    char dest[8];
    memset(dest, 'X', sizeof(dest));
    // A missing section gives null but still leaves an empty string in the destination, even
    // without a default.
    EXPECT_EQ(Ini_GetString("None", nullptr, nullptr, dest, sizeof(dest), "[S]\nX=1\n"), nullptr);
    EXPECT_EQ(dest[0], '\0');
}

TEST(IniGetString, ListNeverPassesItsDestination) {
    const char *text = "[S]\nAlpha=1\nBeta=2\nGamma=3\n";
    char buffer[16];
    memset(buffer, 'X', sizeof(buffer));
    // "Alpha" and "Beta" with their NULs take 11 bytes and the two closing NULs make 13, so the
    // list fills the size exactly. Byte 13, the fourteenth compared, must still be 'X'.
    Ini_GetString("S", nullptr, nullptr, buffer, 13, text);
    EXPECT_EQ(std::string(buffer, 14), std::string("Alpha\0Beta\0\0\0X", 14));   // Gamma dropped
    // No name fits into these sizes, so only NULs may be written. At size 1 there is room for just
    // one of them, which is why the inner loop stops at the smaller of size and 2.
    for (uint16_t size : {1, 2, 3}) {
        memset(buffer, 'X', sizeof(buffer));
        Ini_GetString("S", nullptr, nullptr, buffer, size, text);
        EXPECT_EQ(buffer[size], 'X') << size;
        for (uint16_t i = 0; i < size && i < 2; i++) EXPECT_EQ(buffer[i], '\0');
    }
}

TEST(IniGetString, OverlongSectionNameIsNeverFound) {
    std::string name(1100, 'a');
    // The header holds the first 1021 letters of the 1100-letter name. A lookup that merely cut
    // the long name to that length would wrongly hit this section.
    std::string text = "[" + name.substr(0, 1021) + "]\nK=1\n";
    EXPECT_EQ(Ini_GetString(name.c_str(), "K", nullptr, nullptr, 0, text.c_str()), nullptr);
    EXPECT_NE(Ini_GetString(name.substr(0, 1021).c_str(), "K", nullptr, nullptr, 0, text.c_str()), nullptr);
}

// Blanks and a sign may lead, and parsing stops at the first character that is no digit, so "+8x"
// gives 8. A key that exists but has no digits gives 0, not the default 7.
TEST(IniGetInteger, ParsesLikeStrtolAndClamps) {
    struct {
        const char *value;
        int32_t expected;
    } cases[] = {
        {"42", 42}, {"  -17", -17}, {"+8x", 8}, {"abc", 0}, {"", 0},
        {"99999999999999", INT32_MAX}, {"-99999999999999", INT32_MIN},
        {"2147483647", INT32_MAX}, {"-2147483648", INT32_MIN}, {"2147483648", INT32_MAX},
        {"00000000000000000000000000000005", 0},   // cut to 14 characters
    };
    for (const auto &c : cases) {
        std::string text = std::string("[S]\nSeed=") + c.value + "\n";
        EXPECT_EQ(Ini_GetInteger("S", "Seed", 7, text.c_str()), c.expected) << c.value;
    }
    // The default comes back only when there is no value to parse, either because the key is
    // missing or because the text is null.
    EXPECT_EQ(Ini_GetInteger("S", "Other", -5, "[S]\nSeed=1\n"), -5);
    EXPECT_EQ(Ini_GetInteger("S", "Seed", INT32_MIN, nullptr), INT32_MIN);
}

// A null value deletes the key. The last field is the whole text expected afterwards, line ends
// included.
struct SetCase {
    const char *before;
    const char *section;
    const char *key;
    const char *value;
    const char *after;
};

// Written lines end in "\r\n" even in a text that uses "\n", and existing lines keep their own
// ends. A new section goes to the end after an empty line, while a new key in an existing section
// goes right below the header.
TEST(IniSetString, EditsTheTextInPlace) {
    const SetCase cases[] = {
        {"[S]\r\nA=1\r\nB=2\r\n", "S", "A", "9", "[S]\r\nA=9\r\nB=2\r\n"},            // same place
        {"[S]\r\nA=1\r\nB=2\r\n", "S", "B", "9", "[S]\r\nA=1\r\nB=9\r\n"},
        {"[S]\r\nA=1\r\n", "S", "C", "3", "[S]\r\nC=3\r\nA=1\r\n"},                  // first body line
        {"[S]\nA=1\n", "T", "C", "3", "[S]\nA=1\n\r\n[T]\r\nC=3\r\n"},               // appended section
        {"[S]\r\nA=1\r\nB=2\r\n", "S", "A", nullptr, "[S]\r\nB=2\r\n"},              // deleted
        {"[S]\nA=1\n", "T", "C", nullptr, "[S]\nA=1\n\r\n[T]\r\n"},                  // empty header stays
        {"[S]\r\n\r\nA=1\r\n", "S", "A", "2", "[S]\r\n\r\nA=2\r\n"},                 // blank line kept
    };
    for (const SetCase &c : cases) {
        char buffer[128];
        strcpy(buffer, c.before);
        EXPECT_TRUE(Ini_SetString(c.section, c.key, c.value, buffer, sizeof(buffer))) << c.before;
        EXPECT_STREQ(buffer, c.after) << c.before;
    }
}

TEST(IniSetString, RefusesWhatDoesNotFit) {
    char buffer[40];
    memset(buffer, 'X', sizeof(buffer));
    strcpy(buffer, "[S]\r\nA=1\r\n");
    // 10 bytes of text; "B=22\r\n" needs 6 more and the terminator.
    EXPECT_FALSE(Ini_SetString("S", "B", "22", buffer, 16));
    // A refused edit must leave the text as it was. Byte 10 is the terminator, so byte 11 shows
    // whether anything was written behind it.
    EXPECT_STREQ(buffer, "[S]\r\nA=1\r\n");
    EXPECT_EQ(buffer[11], 'X');
    // 10 + 6 + 1 = 17 is the smallest size that works.
    EXPECT_TRUE(Ini_SetString("S", "B", "22", buffer, 17));
    EXPECT_STREQ(buffer, "[S]\r\nB=22\r\nA=1\r\n");

    std::string longValue(125, 'v');   // "K=" + 125 + "\r\n" makes a line of 129 characters
    char big[512] = "[S]\r\n";
    EXPECT_FALSE(Ini_SetString("S", "K", longValue.c_str(), big, sizeof(big)));
    EXPECT_STREQ(big, "[S]\r\n");
    // The buffer has plenty of room, so the refusal above comes from the line's length alone. With
    // 123 letters the line has 2 + 123 + 2 = 127 characters and is accepted.
    EXPECT_TRUE(Ini_SetString("S", "K", longValue.substr(0, 123).c_str(), big, sizeof(big)));
}
