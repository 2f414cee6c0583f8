/*
 * Checks the way of a text from packed bytes to a numbered string: pair decompression, escapes and
 * trimming, loading string files into the table, and lookup by number. It also covers the file
 * names per language, the walkers over entries framed by their length, and formatting with checked
 * arguments. The table is shared state, so the tests that fill it in this process end with
 * String_Uninit. The StringInit tests take the same path from files on disk, with
 * g_settings.language choosing the extension.
 */
#include "frame/file.h"
#include "frame/settings.h"
#include "frame/strings.h"
#include "tools/capture.h"
#include "tools/stringfile.h"
#include "tools/temptree.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

static const std::string kTruncating = "String_Decompress() : truncating output !\n";

static std::string Decompressed(const std::string &source, uint16_t size = STRING_TEXT_LIMIT)
{
    // The buffer starts full of X, so the length check below holds only if the decoder writes the
    // closing NUL itself.
    std::vector<char> out(size + 1, 'X');
    uint16_t n = String_Decompress(source, out.data(), size);
    EXPECT_EQ(n, strlen(out.data()));
    return out.data();
}

TEST(StringDecompress, EveryPairClassExpands) {
    struct Case { std::string source; std::string expect; };
    // In these rows a byte from 0x80 up expands to two characters and a lower one stands for
    // itself. The last source is split into two literals because \x80B would be read as one longer
    // hex escape.
    const Case cases[] = {
        {"\x80", " t"}, {"\x81", " a"}, {"\x85", "  "}, {"\x88", "e "}, {"\x97", "ts"},
        {"\xB9", "st"}, {"\xE4", "d,"}, {"\xFD", "m "}, {"\xFF", "mm"},
        {"Z", "Z"}, {"", ""}, {"A\x80" "B", "A tB"},
    };
    for (const Case &c : cases) EXPECT_EQ(Decompressed(c.source), c.expect) << std::hex << int(uint8_t(c.source[0]));
}

TEST(StringDecompress, StopsAtTheEndOfTheSourceView) {
    char out[8];
    // The view leaves out the 0x80 that follows in the literal; reading on would add " t".
    EXPECT_EQ(String_Decompress(std::string_view("ab\x80", 2), out, sizeof(out)), 2);
    EXPECT_STREQ(out, "ab");
}

TEST(StringDecompress, TruncatesAtTheLimitWithAWarning) {
    testing::internal::CaptureStderr();
    // One place of the size is kept for the NUL. The warning comes once the output reaches size -
    // 1, here 1023, so 1022 characters stay silent.
    EXPECT_EQ(Decompressed(std::string(1022, 'a')).size(), 1022u);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");

    testing::internal::CaptureStderr();
    EXPECT_EQ(Decompressed(std::string(1023, 'a')).size(), 1023u);      // exactly at the limit warns too
    EXPECT_EQ(testing::internal::GetCapturedStderr(), kTruncating);

    testing::internal::CaptureStderr();
    EXPECT_EQ(Decompressed(std::string(2000, 'a')).size(), 1023u);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), kTruncating);

    testing::internal::CaptureStderr();
    // After 1022 characters one place is left and the pair needs two, so neither half is written.
    const std::string straddling = Decompressed(std::string(1022, 'a') + "\x80");
    EXPECT_EQ(straddling, std::string(1022, 'a'));                       // the pair is not split
    EXPECT_EQ(testing::internal::GetCapturedStderr(), kTruncating);

    testing::internal::CaptureStderr();
    // A size of 1 has room for the NUL alone.
    EXPECT_EQ(Decompressed("abc", 1), "");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), kTruncating);
}

TEST(StringText, TranslateSpecialAndTrim) {
    char text[] = "a\x1B\x42z\x1B";
    String_TranslateSpecial(text);
    EXPECT_STREQ(text, "a\xC1z");            // 0x42 + 127 = 193; a dangling escape is dropped
    String_TranslateSpecial(nullptr);

    char padded[] = "end \t\r\n ";
    String_Trim(padded);
    EXPECT_STREQ(padded, "end");
    // With nothing but blanks, trimming has to stop at the start of the buffer.
    char blank[] = "   ";
    String_Trim(blank);
    EXPECT_STREQ(blank, "");
    char empty[] = "";
    String_Trim(empty);
    EXPECT_STREQ(empty, "");
}

TEST(StringFile, EncoderRoundTripsThroughTheDecoder) {
    const std::string plain = "Welcome to the desert, commander. Harvest the spice!";
    const std::string packed = StringFile_Compress(plain);
    // The packed text must be shorter, or the round trip could pass without a single pair being
    // used.
    EXPECT_LT(packed.size(), plain.size());
    EXPECT_EQ(Decompressed(packed), plain);
}

TEST(StringFilename, LanguageExtensionAndBound) {
    g_settings.language = LANGUAGE_GERMAN;
    EXPECT_STREQ(String_GenerateFilename("TITLE"), "TITLE.GER");
    g_settings.language = LANGUAGE_SPANISH;
    EXPECT_STREQ(String_GenerateFilename("ORAVINB"), "ORAVINB.SPA");   // 11 characters fit

    testing::internal::CaptureStderr();
    // A name that is too long gives an empty text and a warning, not a shortened name.
    EXPECT_STREQ(String_GenerateFilename("ABCDEFGHIJ"), "");            // 14 would not
    EXPECT_NE(testing::internal::GetCapturedStderr(), "");
}

static std::vector<std::string> Numbered(int count, const char *prefix)
{
    std::vector<std::string> texts;
    // Each text carries its index, so a lookup shows which place in the file it came from.
    for (int i = 0; i < count; i++) texts.push_back(prefix + std::to_string(i));
    return texts;
}

TEST(StringTable, FilesFillTheirRangesAndEmptyTextsMoveLaterOnesDown) {
    std::vector<std::string> tolm = Numbered(345, "t");      // more than its range
    tolm[0] = "";                                            // the very first text is kept empty
    // The range 0 to 339 takes 340 texts, so t340 to t344 are dropped and 340 stays free for the
    // next file.
    String_LoadTable(StringFile_Build(tolm), false, 0, 339);

    std::vector<std::string> message = {"m0", "", "m2  ", "m3"};
    // The empty second text takes no number: m2 lands on 341 and m3 on 342. The rest of the range,
    // 343 to 367, stays unused.
    String_LoadTable(StringFile_Build(message), false, 340, 367);

    std::vector<std::string> advice = {"house\x1B\x42 one", "plain"};
    for (std::string &text : advice) text = StringFile_Compress(text);
    // The 405 does not place these texts. They follow the end of the previous range, 367, and so
    // start at 368.
    String_LoadTable(StringFile_Build(advice), true, 405, 444);

    EXPECT_STREQ(String_Get(0), "");
    EXPECT_STREQ(String_Get(1), "t1");
    EXPECT_STREQ(String_Get(339), "t339");
    EXPECT_STREQ(String_Get(340), "m0");
    EXPECT_STREQ(String_Get(341), "m2");                     // trimmed and moved down
    EXPECT_STREQ(String_Get(342), "m3");
    EXPECT_EQ(String_Get(343), nullptr);
    EXPECT_EQ(String_Get(367), nullptr);
    EXPECT_STREQ(String_Get(368), "house\xC1 one");          // continues at the next free number
    EXPECT_STREQ(String_Get(369), "plain");
    EXPECT_EQ(String_Get(370), nullptr);
    EXPECT_EQ(String_Get(444), nullptr);
    EXPECT_EQ(String_Get(445), nullptr);                     // outside the table
    EXPECT_EQ(String_Get(0xFFFF), nullptr);
    String_Uninit();
    EXPECT_EQ(String_Get(0), nullptr);
}

TEST(StringTable, FirstFileOneTextShortRepeatsText92) {
    // The 339 texts end at number 338, one short of the range, and the last number then repeats
    // text 92.
    String_LoadTable(StringFile_Build(Numbered(339, "t")), false, 0, 339);
    EXPECT_STREQ(String_Get(338), "t338");
    EXPECT_STREQ(String_Get(339), "t92");
    String_LoadTable(StringFile_Build({"m0"}), false, 340, -1);
    EXPECT_STREQ(String_Get(340), "m0");
    String_Uninit();
}

TEST(StringTable, HostileFilesWarnAndStayInside) {
    // Offsets past the end, a text with no NUL, a table longer than the file.
    Bytes file = StringFile_Build({"a", "b", "c", "d"});
    file[2] = 0xF0;                  // text 1 at 0x??F0: outside
    // Offsets are stored low byte first, so text 1 now claims to start at 0x7FF0, which is 32752.
    file[3] = 0x7F;
    file.pop_back();                 // "d" loses its NUL
    // The first offset is also the size of the offset table, two bytes per text: 0xFFFE / 2 gives
    // the 32767 texts, and 4 / 2 gives two texts in the last row.
    const std::vector<Bytes> hostile = {
        file,
        {},
        {0x01},
        {0xFE, 0xFF, 0x00},          // claims 32767 texts
        {0x04, 0x00, 0x02},          // second offset cut off
    };
    for (const Bytes &bytes : hostile) {
        testing::internal::CaptureStderr();
        String_LoadTable(bytes, false, 0, 10);
        testing::internal::GetCapturedStderr();
        // Number 11 lies just past the range 0 to 10, so a load that runs over its end would show
        // here.
        EXPECT_EQ(String_Get(11), nullptr);
        String_Uninit();
    }

    testing::internal::CaptureStderr();
    String_LoadTable(file, false, 0, 10);
    EXPECT_NE(testing::internal::GetCapturedStderr(), "");
    EXPECT_STREQ(String_Get(0), "a");
    // Unlike an empty text, a damaged one does not move the later ones down: "c" stays at 2.
    EXPECT_EQ(String_Get(1), nullptr);   // keeps its number, empty
    EXPECT_STREQ(String_Get(2), "c");
    EXPECT_EQ(String_Get(3), nullptr);
    String_Uninit();
}

TEST(StringEntries, WalkersStopAtTheBufferEnds) {
    // Entries hold their length in their first and last byte.
    const uint8_t help[] = {3, 'a', 3, 0, 0, 4, 'b', 'c', 4, 0};
    const uint8_t *end = help + sizeof(help);
    const uint8_t *second = String_NextEntry(help, end);
    EXPECT_EQ(second, help + 5);
    EXPECT_EQ(String_NextEntry(second, end), end);
    EXPECT_EQ(String_PrevEntry(second, help), help);
    EXPECT_EQ(String_PrevEntry(end, help), second);

    // With no length byte to be found, both walkers have to stop at the bound they were given.
    const uint8_t zeros[8] = {};
    EXPECT_EQ(String_NextEntry(zeros, zeros + 8), zeros + 8);
    EXPECT_EQ(String_PrevEntry(zeros + 8, zeros), zeros);
    // The lengths 200 and 250 point far outside the four bytes, so the result is held at the
    // bound.
    const uint8_t damaged[] = {200, 1, 0, 250};
    EXPECT_EQ(String_NextEntry(damaged, damaged + 4), damaged + 4);
    EXPECT_EQ(String_PrevEntry(damaged + 4, damaged), damaged);
}

TEST(StringFormat, FormatsOnlyWithMatchingArguments) {
    char out[64];
    EXPECT_EQ(String_Format(out, sizeof(out), "%d of %u, %s%%", {7, 1000u, "full"}), 16);
    EXPECT_STREQ(out, "7 of 1000, full%");
    // With %hu, 70000 is cut to 16 bits: 70000 - 65536 = 4464. A null text prints as nothing.
    String_Format(out, sizeof(out), "%02d %5d|%-4s|%x|%c|%hu|%.2s|%s", {3, 42, "ab", 255, 'Q', 70000, "xyz", nullptr});
    EXPECT_STREQ(out, "03    42|ab  |ff|Q|4464|xy|");
    // Six bytes hold five characters and the NUL. The result is the 5 written, not the 9 of the
    // full text that snprintf would return.
    EXPECT_EQ(String_Format(out, 6, "%s", {"truncated"}), 5);
    EXPECT_STREQ(out, "trunc");
    String_Format(out, sizeof(out), "no conversions", {});
    EXPECT_STREQ(out, "no conversions");

    // Each of these is refused whole, with -1, an empty buffer and a warning. For example, %n
    // would write through its argument, the * in %*d takes an argument of its own, and "100%" ends
    // inside a conversion.
    const struct { const char *text; std::vector<FormatArg> args; } refused[] = {
        {"%d and %d", {1}},          // one argument short
        {"%s", {5}},                 // integer for a text
        {"%d", {"five"}},            // text for an integer
        {"%n", {1}}, {"%p", {1}}, {"%f", {1}}, {"%*d", {1, 2}}, {"%1$d", {1}},
        {"%ls", {"x"}}, {"%#d", {1}}, {"%.3c", {65}}, {"%9999d", {1}}, {"100%", {}},
    };
    for (const auto &c : refused) {
        testing::internal::CaptureStderr();
        EXPECT_EQ(String_Format(out, sizeof(out), c.text, c.args), -1) << c.text;
        // On the first row the buffer still holds "no conversions", so this shows that a refusal
        // clears it.
        EXPECT_STREQ(out, "");
        EXPECT_NE(testing::internal::GetCapturedStderr(), "") << c.text;
    }
}

TEST(StringInit, SixFilesOfTheLanguageFillTheirRanges) {
    TempTree tree;
    g_settings.language = LANGUAGE_FRENCH;
    // The INTRO file is longer than its range: 368 to 404 takes 37 texts, so INTRO36 is the last
    // one kept and TEXTH0 still lands on 405.
    const struct { const char *name; bool compressed; int count; } files[] = {
        {"TOLM", false, 340}, {"MESSAGE", false, 28}, {"INTRO", false, 50},
        {"TEXTH", true, 40}, {"TEXTA", true, 40}, {"TEXTO", true, 3},
    };
    for (const auto &f : files) {
        std::vector<std::string> texts = Numbered(f.count, f.name);
        // The flag has to match the way String_Init reads the file, as packed or as plain text.
        if (f.compressed) for (std::string &t : texts) t = StringFile_Compress(t);
        tree.write(std::string("data/") + f.name + ".FRE", StringFile_Build(texts));
    }
    ASSERT_TRUE(File_Init());   // indexes the data directory
    String_Init();
    const struct { uint16_t id; const char *text; } expected[] = {
        {0, "TOLM0"}, {339, "TOLM339"}, {340, "MESSAGE0"}, {367, "MESSAGE27"}, {368, "INTRO0"},
        {404, "INTRO36"}, {405, "TEXTH0"}, {444, "TEXTH39"}, {445, "TEXTA0"}, {484, "TEXTA39"},
        {485, "TEXTO0"}, {487, "TEXTO2"}, {488, nullptr}, {524, nullptr}, {525, nullptr},
    };
    for (const auto &e : expected) {
        if (e.text == nullptr) EXPECT_EQ(String_Get(e.id), nullptr) << e.id;
        else EXPECT_STREQ(String_Get(e.id), e.text) << e.id;
    }
    String_Uninit();
    File_Uninit();
}

TEST(StringInit, MissingStringFileEndsTheProgram) {
    TempTree tree;
    ASSERT_TRUE(File_Init());
    g_settings.language = LANGUAGE_ENGLISH;
    // String_Init does not return here but ends its process, so it runs under Capture_Exit, which
    // hands back the exit status and the stderr text. TOLM is the first file missed, so only its
    // name appears.
    ExitResult result = Capture_Exit([] { String_Init(); });
    EXPECT_TRUE(result.exited);
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, "Unable to open file 'TOLM.ENG'.\n");
    File_Uninit();
}
