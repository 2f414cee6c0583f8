/*
 * Builds script files in a temporary tree, loads them and compares the resulting program with its
 * source: sizes, counts, entry points, code words and texts. LoadedFile does one load in its
 * constructor and releases the program and the file layer in its destructor, so many tests just
 * inspect it. A failed load has to return 0 and leave text, entries and code null, whatever the
 * program held before. The later tests cover text lookup, formatting, the script assembler and the
 * unit program that arrives with the tile set.
 */
#include "frame/file.h"
#include "gui/gfx.h"
#include "gui/tiles.h"
#include "tools/gfx_fixtures.h"
#include "tools/capture.h"
#include "tools/chunk.h"
#include "tools/scriptasm.h"
#include "tools/temptree.h"
#include "tools/test_screens.h"
#include "world/script.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

const ScriptCommand s_noCommands[SCRIPT_COMMAND_SLOTS] = {};

// In the file the texts take 17 bytes: two 2-byte offsets, then 9 and 4 bytes with their
// terminators. Three entries add 6 and four code words 8, which makes the 31 that a full load
// returns.
ScriptSource SmallProgram()
{
    ScriptSource s;
    s.texts = {"Hello %d", "Bye"};
    s.entries = {0, 2, 3};
    s.code = {0x4105, 0x8000, 0x4107, 0x0200};
    return s;
}

uint16_t Entry(const ScriptProgram &p, int n)
{
    uint16_t v;
    // Loaded entries are in host byte order but may sit at an odd address, as they do behind a
    // 17-byte text, so the word is copied out and not read through a pointer.
    memcpy(&v, p.entries + 2 * n, 2);
    return v;
}

uint16_t CodeWord(const ScriptProgram &p, int n)
{
    // Code words stay as bytes with the high byte first, unlike the entries.
    return static_cast<uint16_t>(p.code[2 * n] << 8 | p.code[2 * n + 1]);
}

struct LoadedFile {
    TempTree tree;
    ScriptProgram program{};
    uint32_t result = 0;

    explicit LoadedFile(const Bytes &file, uint8_t *block = nullptr, uint32_t blockSize = 0)
    {
        // The file is written before File_Init; a test that adds another file later restarts the
        // file layer for it.
        tree.write("data/TEST.EMC", file);
        EXPECT_TRUE(File_Init());
        result = Script_LoadProgram("TEST.EMC", &program, s_noCommands, block, blockSize);
    }
    ~LoadedFile()
    {
        Script_FreeProgram(&program);
        File_Uninit();
    }
};

void ExpectEmpty(const ScriptProgram &p)
{
    EXPECT_EQ(p.text, nullptr);
    EXPECT_EQ(p.entries, nullptr);
    EXPECT_EQ(p.code, nullptr);
}

}  // namespace

TEST(ScriptLoad, ChunkOrderDoesNotMatter) {
    for (bool reversed : {false, true}) {
        ScriptFileOptions options;
        options.reversed = reversed;
        LoadedFile f(ScriptFile_Build(SmallProgram(), options));
        EXPECT_EQ(f.result, 17u + 6u + 8u) << reversed;
        ASSERT_NE(f.program.code, nullptr);
        EXPECT_EQ(f.program.entryCount, 3);
        EXPECT_EQ(f.program.codeWordCount, 4u);
        EXPECT_EQ(Entry(f.program, 1), 2);
        EXPECT_EQ(CodeWord(f.program, 0), 0x4105);
        EXPECT_EQ(CodeWord(f.program, 3), 0x0200);
        EXPECT_EQ(f.program.commands, s_noCommands);
        EXPECT_EQ(f.program.ownsMemory, 1);
        EXPECT_STREQ(Script_GetText(&f.program, 1), "Bye");
    }
}

TEST(ScriptLoad, OddLengthsRoundTheCountsDown) {
    ScriptFileOptions options;
    // Each option leaves a byte that makes no full word: 7 bytes still hold 3 entries and 9 bytes
    // 4 code words. The returned size does count the odd bytes.
    options.oddOrdr = options.oddData = true;
    LoadedFile f(ScriptFile_Build(SmallProgram(), options));
    EXPECT_EQ(f.result, 17u + 7u + 9u);
    EXPECT_EQ(f.program.entryCount, 3);
    EXPECT_EQ(f.program.codeWordCount, 4u);
}

TEST(ScriptLoad, LentBlockHoldsThePartsBackToBack) {
    ScriptSource s;
    s.entries.assign(27, 0);
    s.code.assign(2000, 0x8000);
    Bytes text(100, 'x');
    text[0] = 0;
    text[1] = 2;
    text[99] = 0;
    ScriptFileOptions options;
    options.rawText = &text;
    std::vector<uint8_t> block(64000 + 16, 0xA5);
    LoadedFile f(ScriptFile_Build(s, options), block.data(), 64000);
    // There are 100 bytes of text, 27 * 2 = 54 of entries and 2000 * 2 = 4000 of code. The parts
    // therefore start at 0, 100 and 154 and end just before 4154.
    EXPECT_EQ(f.result, 4154u);
    EXPECT_EQ(f.program.ownsMemory, 0);
    EXPECT_EQ(f.program.text, block.data());
    EXPECT_EQ(f.program.entries, block.data() + 100);
    EXPECT_EQ(f.program.code, block.data() + 154);

    // Freeing a program in lent memory drops its pointers but leaves the bytes to their owner. The
    // destructor frees it a second time, so an emptied program has to be accepted.
    Script_FreeProgram(&f.program);
    ExpectEmpty(f.program);
    EXPECT_EQ(block[154], 0x80);   // the block itself is untouched
    EXPECT_EQ(block[4154], 0xA5);
}

TEST(ScriptLoad, OddTextInALentBlockLeavesEntriesAndCodeReadable) {
    std::vector<uint8_t> block(200, 0);
    LoadedFile f(ScriptFile_Build(SmallProgram()), block.data(), 200);
    ASSERT_EQ(f.result, 31u);
    EXPECT_EQ(f.program.entries, block.data() + 17);
    EXPECT_EQ(Entry(f.program, 2), 3);
    EXPECT_EQ(CodeWord(f.program, 2), 0x4107);
}

TEST(ScriptLoad, BlockTooSmallIsRefusedWithoutWritingPastIt) {
    std::vector<uint8_t> block(30 + 8, 0xA5);
    // The program needs 31 bytes and is offered 30. Even the room it does have must keep its
    // filling, so the size has to be settled before the first byte is copied.
    LoadedFile f(ScriptFile_Build(SmallProgram()), block.data(), 30);
    EXPECT_EQ(f.result, 0u);
    ExpectEmpty(f.program);
    for (uint8_t b : block) EXPECT_EQ(b, 0xA5);
}

// Each fault is named with the file once; reloading the same file into the
// same program (the unit program comes back with every tile-set reload) says
// nothing more.
TEST(ScriptLoad, BrokenFilesGiveAnEmptyProgramAndNameTheFileOnce) {
    const char *noOrdr = "Script file TEST.EMC: no \"ORDR\" chunk (the entry table), or an empty one\n";
    const char *noData = "Script file TEST.EMC: no \"DATA\" chunk (the code), or an empty one\n";
    struct Case {
        const char *what;
        ScriptFileOptions options;
        const char *message;
    };
    std::vector<Case> cases(6);
    cases[0] = {"no ORDR", {}, noOrdr};
    cases[0].options.noOrdr = true;
    cases[1] = {"empty ORDR", {}, noOrdr};
    cases[1].options.emptyOrdr = true;
    cases[2] = {"no DATA", {}, noData};
    cases[2].options.noData = true;
    cases[3] = {"empty DATA", {}, noData};
    cases[3].options.emptyData = true;
    cases[4] = {"not FORM", {}, "Script file TEST.EMC: not a \"FORM\" chunk file\n"};
    cases[4].options.notForm = true;
    cases[5] = {"reversed, no DATA", {}, noData};
    cases[5].options.noData = cases[5].options.reversed = true;
    for (const Case &c : cases) {
        // The capture starts before LoadedFile, whose constructor already loads once; the two
        // loads together have to leave one message. Cases 0 and 1 expect the same text, so what
        // has been reported must not carry over from one case to the next.
        StderrCapture err;
        LoadedFile f(ScriptFile_Build(SmallProgram(), c.options));
        EXPECT_EQ(f.result, 0u) << c.what;
        ExpectEmpty(f.program);
        EXPECT_EQ(Script_LoadProgram("TEST.EMC", &f.program, s_noCommands), 0u);
        EXPECT_EQ(err.text(), c.message) << c.what;
    }
}

TEST(ScriptLoad, MissingFileAndMissingTextChunk) {
    TempTree tree;
    ASSERT_TRUE(File_Init());
    ScriptProgram p{};
    {
        StderrCapture err;
        EXPECT_EQ(Script_LoadProgram("NONE.EMC", &p, s_noCommands), 0u);
        EXPECT_EQ(err.text(), "Script file NONE.EMC: the file is missing\n");
    }
    ExpectEmpty(p);
    EXPECT_EQ(Script_LoadProgram(nullptr, &p, s_noCommands), 0u);
    EXPECT_EQ(Script_LoadProgram("NONE.EMC", nullptr, s_noCommands), 0u);
    File_Uninit();

    ScriptFileOptions options;
    options.noText = true;
    LoadedFile f(ScriptFile_Build(SmallProgram(), options));
    // The text chunk is optional: the load succeeds with 6 + 8 = 14 bytes, and looking up a text
    // gives null.
    EXPECT_EQ(f.result, 14u);
    EXPECT_EQ(f.program.text, nullptr);
    EXPECT_NE(f.program.code, nullptr);
    EXPECT_EQ(Script_GetText(&f.program, 0), nullptr);
}

TEST(ScriptLoad, FailedSecondLoadEmptiesTheProgram) {
    LoadedFile f(ScriptFile_Build(SmallProgram()));
    ASSERT_NE(f.program.code, nullptr);
    ScriptFileOptions options;
    options.emptyData = true;
    f.tree.write("data/BAD.EMC", ScriptFile_Build(SmallProgram(), options));
    // The file layer is restarted to take in the file just added. The first program is still
    // loaded at this point, and the failed load must not leave its parts behind for a caller to
    // run.
    File_Uninit();
    ASSERT_TRUE(File_Init());
    EXPECT_EQ(Script_LoadProgram("BAD.EMC", &f.program, s_noCommands), 0u);
    ExpectEmpty(f.program);
}

TEST(ScriptLoad, ChunkLengthsBeyondTheFileAreRefused) {
    ChunkWriter file("FORM", "EMC2");
    file.chunk("ORDR", Bytes{0, 0}).chunk("DATA", Bytes{0x80, 0}, 0x7FFFFFF0u);
    LoadedFile f(file.build());
    EXPECT_EQ(f.result, 0u);
    ExpectEmpty(f.program);

    // A length that fits the file but runs past its end.
    ChunkWriter cut("FORM", "EMC2");
    // The header, ORDR and DATA take 12 + 10 + 12 = 34 bytes, so a length of 20 looks plausible by
    // itself. It has to be refused because the data starts at byte 30 and would end at 50.
    cut.chunk("ORDR", Bytes{0, 0}).chunk("DATA", Bytes{0x80, 0, 0x80, 0}, 20);
    LoadedFile g(cut.build());
    EXPECT_EQ(g.result, 0u);
    ExpectEmpty(g.program);
}

TEST(ScriptText, LookupStaysInsideTheChunk) {
    // Offsets: text 0 fine, text 1 beyond the chunk, text 2 unterminated.
    Bytes text = {0, 6, 0xFF, 0, 0, 9, 'o', 'k', 0, 'a', 'b'};
    ScriptSource s = SmallProgram();
    ScriptFileOptions options;
    options.rawText = &text;
    LoadedFile f(ScriptFile_Build(s, options));
    // The offset words are 6, 0xFF00 and 9. Text 0 is found at byte 6, while the letters at byte 9
    // run to the end of the chunk without a zero.
    EXPECT_STREQ(Script_GetText(&f.program, 0), "ok");
    EXPECT_EQ(Script_GetText(&f.program, 1), nullptr);
    EXPECT_EQ(Script_GetText(&f.program, 2), nullptr);
    // Offset word 6 would sit at bytes 12 and 13 of an 11-byte chunk.
    EXPECT_EQ(Script_GetText(&f.program, 6), nullptr);   // the table ends inside the chunk
    EXPECT_EQ(Script_GetText(&f.program, 0xFFFF), nullptr);
    EXPECT_EQ(Script_GetText(nullptr, 0), nullptr);
}

TEST(ScriptText, FormattingGoesThroughTheCheckedFormatter) {
    ScriptSource s = SmallProgram();
    s.texts = {"Hello %d and %u", "100%s sure", "plain"};
    LoadedFile f(ScriptFile_Build(s));
    char out[80];
    const FormatArg values[] = {uint16_t{7}, uint16_t{65535}, uint16_t{3}};
    ASSERT_TRUE(Script_FormatText(&f.program, 0, out, sizeof(out), values));
    EXPECT_STREQ(out, "Hello 7 and 65535");
    ASSERT_TRUE(Script_FormatText(&f.program, 1, out, sizeof(out), values));
    EXPECT_STREQ(out, "100%s sure");   // refused conversions show as they stand
    // Room for 4 bytes leaves three letters and the terminator; a text cut short still counts as
    // success.
    ASSERT_TRUE(Script_FormatText(&f.program, 2, out, 4, {}));
    EXPECT_STREQ(out, "pla");
    // Asking for a text that does not exist also empties the buffer, so the result of the previous
    // call cannot be shown again.
    EXPECT_FALSE(Script_FormatText(&f.program, 3, out, sizeof(out), values));
    EXPECT_STREQ(out, "");
}

TEST(ScriptAssembler, SourceRoundTripsThroughTheFile) {
    const char *source = R"(
        .text "Hello; %d"        ; a ';' inside a text is kept
        .text "Bye\n"
        .entry 0 start
        .entry 2 other
start:  CMD 16 12 7             ; PUSH 7, PUSH 12, CALL 16, DROP 2
        PUSHLONG 5
        PUSH 300
        JZ start
        GOSUB other
other:  ADD
        .word 0x1234
        JUMP 3
    )";
    ScriptSource s;
    std::string error;
    ASSERT_TRUE(ScriptAsm_Assemble(source, &s, &error)) << error;
    // PUSH 7 fits in one word as 0x4307, while 300 needs a second word after 0x2300, the form
    // PUSHLONG uses even for 5. The label other lands on word 12, so GOSUB ends in the jump
    // 0x800C, built like 0x8003 for JUMP 3.
    std::vector<uint16_t> expected = {0x4307, 0x430C, 0x4E10, 0x4C02, 0x2300, 5, 0x2300, 300,
                                      0x2F00, 0, 0x4201, 0x800C, 0x5108, 0x1234, 0x8003};
    EXPECT_EQ(s.code, expected) << ScriptAsm_Disassemble(s.code);
    // No .entry line names entry 1, so the gap is filled with 0.
    EXPECT_EQ(s.entries, (std::vector<uint16_t>{0, 0, 12}));
    ASSERT_EQ(s.texts.size(), 2u);
    EXPECT_EQ(s.texts[0], "Hello; %d");
    EXPECT_EQ(s.texts[1], "Bye\n");

    LoadedFile f(ScriptFile_Build(s));
    ASSERT_EQ(f.program.codeWordCount, expected.size());
    for (size_t i = 0; i < expected.size(); i++) EXPECT_EQ(CodeWord(f.program, static_cast<int>(i)), expected[i]) << i;
    EXPECT_EQ(Entry(f.program, 2), 12);
    EXPECT_STREQ(Script_GetText(&f.program, 0), "Hello; %d");
}

TEST(ScriptAssembler, ErrorsNameTheLine) {
    struct Case {
        const char *source, *expected;
    } cases[] = {
        {"PUSH 1\nFROB 2\n", "line 2: unknown mnemonic"},
        {"JUMP nowhere\n", "label nowhere is never bound"},
        {"PUSH\n", "line 1: one number expected"},
        {".entry 0 missing\n", "entry label missing unknown"},
    };
    for (const Case &c : cases) {
        ScriptSource s;
        std::string error;
        EXPECT_FALSE(ScriptAsm_Assemble(c.source, &s, &error)) << c.source;
        EXPECT_NE(error.find(c.expected), std::string::npos) << error;
    }
}

TEST(ScriptLoad, UnitProgramComesWithTheTileSetInItsOwnMemory) {
    TempTree tree;
    // The unit program is loaded as part of the tile set, so an icon file and an icon map have to
    // be there as well.
    tree.write("data/ICON.ICN", Icn_Write(1, 1, {Bytes(256, 1)}, Bytes{0}, {Bytes(16)}));
    tree.write("data/ICON.MAP", IconMap_Write(std::vector<std::vector<uint16_t>>(11, std::vector<uint16_t>(20, 0))));
    tree.write("data/UNIT.EMC", ScriptFile_Build(SmallProgram()));
    ASSERT_TRUE(File_Init());
    ASSERT_TRUE(TestScreens_Init());
    Sprites_InvalidateIcons();
    Sprites_LoadIconFile();
    ASSERT_NE(g_unitScript->code, nullptr);
    EXPECT_EQ(g_unitScript->ownsMemory, 1);
    EXPECT_EQ(g_unitScript->commands, g_unitCommandTable);
    EXPECT_EQ(g_unitScript->entryCount, 3);

    Sprites_FreeIcons();
    // Freeing the tile set has to take the unit program along, with its pointers reset to null.
    ExpectEmpty(*g_unitScript);
    GFX_FreeScreens();
    File_Uninit();
}
