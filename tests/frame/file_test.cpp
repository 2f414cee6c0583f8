/*
 * Checks the file layer through its handles, its C streams and its whole-file loaders. File_Init
 * settles the directories and indexes the data directory; calls then give a directory and a name,
 * which the layer turns into a path under that directory's case rules. The data directory is
 * read-only and the personal one can be written. Handles are slot numbers in one table shared by
 * the process, so an open slot keeps its position and size between calls and a closed one is
 * handed out again. Messages are compared through StderrCapture.
 */
#include "frame/config.h"
#include "frame/file.h"
#include "tools/capture.h"
#include "tools/temptree.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>

// Byte i holds i, modulo 256, so a value read back tells the offset it came from.
static Bytes Counting(size_t n)
{
    Bytes b(n);
    for (size_t i = 0; i < n; i++) b[i] = static_cast<uint8_t>(i);
    return b;
}

TEST(FileCase, NamesFollowTheCaseRulesOfEachDirectory) {
    TempTree tree;
    tree.write("data/icon.map", "loose");
    tree.write(tree.personal + "/options.cfg", "0123456789");
    ASSERT_TRUE(File_Init());

    char buffer[16] = {};
    // Data names are looked up in the index, which ignores case.
    EXPECT_EQ(File_ReadBlockFile(FILE_DIR_DATA, "ICON.MAP", buffer, sizeof(buffer)), 5u);
    EXPECT_STREQ(buffer, "loose");

    uint8_t h = File_Open(FILE_DIR_PERSONAL, "_save001.dat", FILE_MODE_WRITE);
    ASSERT_NE(h, FILE_HANDLE_NONE);
    EXPECT_EQ(File_Write(h, "abc", 3), 3u);
    File_Close(h);
    // New personal files are created in upper case, whatever spelling was asked for.
    EXPECT_TRUE(tree.exists(tree.personal + "/_SAVE001.DAT"));
    EXPECT_FALSE(tree.exists(tree.personal + "/_save001.dat"));

    uint32_t size = 0;
    // The file on disk is spelled in lower case; a personal name that is not found as upper case
    // is tried that way too.
    EXPECT_TRUE(File_Exists(FILE_DIR_PERSONAL, "OPTIONS.CFG", &size));
    EXPECT_EQ(size, 10u);
    h = File_Open(FILE_DIR_PERSONAL, "OPTIONS.CFG", FILE_MODE_READ);
    EXPECT_NE(h, FILE_HANDLE_NONE);
    File_Close(h);
    EXPECT_FALSE(File_Exists(FILE_DIR_PERSONAL, "missing.cfg"));
}

TEST(FileRead, ReadsAndSeeksAreClampedToTheFile) {
    TempTree tree;
    tree.write("data/big.bin", Counting(120));
    tree.write("data/small.bin", Counting(20));
    ASSERT_TRUE(File_Init());

    uint8_t buffer[128];
    uint8_t h = File_Open(FILE_DIR_DATA, "big.bin", FILE_MODE_READ);
    EXPECT_EQ(File_Seek(h, 90, 0), 90u);
    // 120 - 90 = 30 bytes remain, so the request is shortened, not refused.
    EXPECT_EQ(File_Read(h, buffer, 100), 30u);
    EXPECT_EQ(buffer[0], 90);
    EXPECT_EQ(File_Read(h, buffer, 100), 0u);
    File_Close(h);

    h = File_Open(FILE_DIR_DATA, "small.bin", FILE_MODE_READ);
    EXPECT_EQ(File_GetSize(h), 20u);
    // Origin 2 measures back from the end: 20 - 4 = 16.
    EXPECT_EQ(File_Seek(h, 4, 2), 16u);
    // Offsets are unsigned, and a step back is passed as its wrapped value: 16 - 6 = 10.
    EXPECT_EQ(File_Seek(h, static_cast<uint32_t>(-6), 1), 10u);
    // Bytes 10 and 11, low one first; the position is then 12.
    EXPECT_EQ(File_ReadLE16(h), 0x0B0A);
    EXPECT_EQ(File_Seek(h, static_cast<uint32_t>(-100), 1), 12u);   // before the start: refused
    // Reads bytes 12 to 15, which shows that the refused seek left the position alone.
    EXPECT_EQ(File_ReadLE32(h), 0x0F0E0D0Cu);
    // Seeking past the end is allowed. The read there gives nothing and leaves the slot open, as
    // the next seek shows.
    EXPECT_EQ(File_Seek(h, 30, 0), 30u);
    EXPECT_EQ(File_Read(h, buffer, 10), 0u);
    EXPECT_EQ(File_Seek(h, 19, 0), 19u);
    EXPECT_EQ(File_ReadLE16(h), 19);   // the missing byte reads as 0
    // An unknown origin closes the slot and returns 0.
    EXPECT_EQ(File_Seek(h, 0, 3), 0u);
    EXPECT_EQ(File_GetSize(h), 0u);    // closed
}

TEST(FileHandles, BadHandlesDoNothing) {
    TempTree tree;
    tree.write("data/small.bin", Counting(20));
    ASSERT_TRUE(File_Init());
    uint8_t open = File_Open(FILE_DIR_DATA, "small.bin", FILE_MODE_READ);
    // The first slot is number 0, so a handle must be compared with FILE_HANDLE_NONE, not tested
    // for being nonzero.
    ASSERT_EQ(open, 0);
    // A position to look for at the end: calls with bad handles must not move the one open slot.
    File_Seek(open, 5, 0);

    uint8_t buffer[4] = {9, 9, 9, 9};
    // 1 is in the table but not open, 8 is the first number past the table, and the others lie far
    // outside it.
    for (uint8_t h : {uint8_t(1), uint8_t(8), uint8_t(200), uint8_t(255)}) {
        EXPECT_EQ(File_Read(h, buffer, 4), 0u) << int(h);
        EXPECT_EQ(File_Write(h, buffer, 4), 0u) << int(h);
        EXPECT_FALSE(File_WriteLE16(h, 1)) << int(h);
        EXPECT_EQ(File_Seek(h, 1, 0), 0u) << int(h);
        EXPECT_EQ(File_Seek(h, 1, 3), 0u) << int(h);
        EXPECT_EQ(File_GetSize(h), 0u) << int(h);
        EXPECT_EQ(File_ReadLE16(h), 0) << int(h);
        EXPECT_EQ(File_ReadLE32(h), 0u) << int(h);
        File_Close(h);
    }
    // The failed reads stored nothing in the caller's buffer.
    EXPECT_EQ(buffer[0], 9);
    EXPECT_EQ(File_Seek(open, 0, 1), 5u);
    EXPECT_EQ(File_GetSize(open), 20u);
}

TEST(FileHandles, EightSlotsAndNoMore) {
    TempTree tree;
    ASSERT_TRUE(File_Init());
    uint8_t handles[8];
    for (int i = 0; i < 8; i++) {
        handles[i] = File_Open(FILE_DIR_PERSONAL, ("F" + std::to_string(i)).c_str(), FILE_MODE_WRITE);
        // The lowest free slot is taken, so the handles come out as 0 to 7.
        EXPECT_EQ(handles[i], i);
    }
    {
        // The capture lives in its own block, so it ends before the rest of the test.
        StderrCapture err;
        EXPECT_EQ(File_OpenSlot(FILE_DIR_PERSONAL, "NINTH", FILE_MODE_WRITE), FILE_HANDLE_NONE);
        EXPECT_EQ(err.text(), "Limit of 8 open files reached.\n");
    }
    File_Close(handles[3]);
    // The freed slot is the one handed out, which shows that closing gives it back.
    EXPECT_EQ(File_Open(FILE_DIR_PERSONAL, "NINTH", FILE_MODE_WRITE), 3);
}

TEST(FileOpen, MissingDataFileEndsTheProgramMissingPersonalFileWarns) {
    TempTree tree;
    ASSERT_TRUE(File_Init());
    // This call ends the process, so it runs inside Capture_Exit, which reports the status and the
    // text.
    ExitResult r = Capture_Exit([] { File_Open(FILE_DIR_DATA, "MISSING.DAT", FILE_MODE_READ); });
    EXPECT_TRUE(r.exited);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "Unable to open file 'MISSING.DAT'.\n");

    StderrCapture err;
    EXPECT_EQ(File_Open(FILE_DIR_PERSONAL, "MISSING.DAT", FILE_MODE_READ), FILE_HANDLE_NONE);
    EXPECT_EQ(err.text(), "Unable to open file 'MISSING.DAT'.\n");
}

TEST(FileOpen, DataDirectoryIsReadOnlyAndPersonalNamesStayInside) {
    TempTree tree;
    tree.write("data/icon.map", "loose");
    ASSERT_TRUE(File_Init());
    // File_OpenSlot is used because it returns its refusal; File_Open would end the process for a
    // data file.
    EXPECT_EQ(File_OpenSlot(FILE_DIR_DATA, "icon.map", FILE_MODE_WRITE), FILE_HANDLE_NONE);
    EXPECT_EQ(File_OpenSlot(FILE_DIR_DATA2, "icon.map", FILE_MODE_READ_WRITE), FILE_HANDLE_NONE);
    EXPECT_EQ(File_OpenStream(FILE_DIR_DATA, "icon.map", "wb"), nullptr);
    EXPECT_EQ(File_OpenStream(FILE_DIR_DATA, "icon.map", "r+b"), nullptr);
    EXPECT_EQ(File_OpenStream(FILE_DIR_DATA, "../escape", "rb"), nullptr);   // not indexed
    EXPECT_EQ(tree.read("data/icon.map"), Bytes_Of("loose"));

    // Both kinds of separator are refused, even in a name that would stay below the directory.
    for (const char *name : {"../ESCAPE", "..\\ESCAPE", "sub/NAME"}) {
        EXPECT_EQ(File_OpenStream(FILE_DIR_PERSONAL, name, "wb"), nullptr) << name;
    }
    // File_Create returns nothing, so the disk is checked. One level up from the personal
    // directory is .config.
    File_Create("../ESCAPE");
    EXPECT_FALSE(tree.exists(tree.home + "/.config/ESCAPE"));

    // The same file opens for reading, so the refusals above came from the mode and not from the
    // name.
    FILE *f = File_OpenStream(FILE_DIR_DATA, "ICON.MAP", "rb");
    ASSERT_NE(f, nullptr);
    fclose(f);
}

TEST(FileOpen, ReadWriteModeSwitchesDirectionSafely) {
    TempTree tree;
    ASSERT_TRUE(File_Init());
    uint8_t h = File_Open(FILE_DIR_PERSONAL, "rw.bin", FILE_MODE_READ_WRITE);
    ASSERT_NE(h, FILE_HANDLE_NONE);
    // Read-write mode creates a missing file and starts with it empty.
    EXPECT_EQ(File_GetSize(h), 0u);
    EXPECT_EQ(File_Write(h, "abcdef", 6), 6u);
    EXPECT_EQ(File_GetSize(h), 6u);
    EXPECT_EQ(File_Seek(h, 1, 0), 1u);
    char two[3] = {};
    EXPECT_EQ(File_Read(h, two, 2), 2u);
    EXPECT_STREQ(two, "bc");
    // A C stream opened for both directions needs a seek or flush between a read and a write. The
    // caller does none here, so the file layer has to. The read stopped at 3, and the low byte
    // 0x58, 'X', goes there first.
    EXPECT_TRUE(File_WriteLE16(h, 0x5958));   // "XY" over "de"
    EXPECT_EQ(File_Seek(h, 0, 0), 0u);
    char all[7] = {};
    EXPECT_EQ(File_Read(h, all, 6), 6u);
    EXPECT_STREQ(all, "abcXYf");
    File_Close(h);
    // The slot is closed first, so that buffered bytes have reached the disk.
    EXPECT_EQ(tree.read(tree.personal + "/RW.BIN"), Bytes_Of("abcXYf"));
}

TEST(FileRead, FailedReadsAndWritesCloseTheSlot) {
    TempTree tree;
    tree.write(tree.personal + "/SHRINK.BIN", Bytes(40, 1));
    ASSERT_TRUE(File_Init());
    uint8_t h = File_Open(FILE_DIR_PERSONAL, "shrink.bin", FILE_MODE_READ);
    ASSERT_NE(h, FILE_HANDLE_NONE);
    uint8_t buffer[40];
    {
        StderrCapture err;
        EXPECT_EQ(File_Write(h, buffer, 4), 0u);   // opened for reading only
        EXPECT_EQ(err.text(), "Write error\n");
    }
    // Size 0 shows that the failed write closed the slot; the test opens a new one below.
    EXPECT_EQ(File_GetSize(h), 0u);

    tree.write(tree.personal + "/SHRINK.BIN", Bytes(20000, 1));
    h = File_Open(FILE_DIR_PERSONAL, "shrink.bin", FILE_MODE_READ);
    tree.write(tree.personal + "/SHRINK.BIN", Bytes(10, 1));   // cut behind the open slot
    // The seek is checked against the 20000 bytes recorded at opening, so it still succeeds. The
    // shortage shows only when the read finds no data there.
    EXPECT_EQ(File_Seek(h, 10000, 0), 10000u);
    StderrCapture err;
    EXPECT_EQ(File_Read(h, buffer, 40), 0u);
    EXPECT_EQ(err.text(), "Read error\n");
    EXPECT_EQ(File_GetSize(h), 0u);
}

TEST(FileExists, PersonalDirectoryEntryThatIsNotAFileIsNotAFile) {
    TempTree tree;
    tree.mkdir(tree.personal + "/SAVEFAME.DAT");
    ASSERT_TRUE(File_Init());
    EXPECT_FALSE(File_Exists(FILE_DIR_PERSONAL, "SAVEFAME.DAT"));
}

TEST(FileDelete, RemovesTheLowerCaseSpellingFirst) {
    TempTree tree;
    tree.write(tree.personal + "/tolm.log", "a");
    tree.write(tree.personal + "/TOLM.LOG", "b");
    ASSERT_TRUE(File_Init());
    // The argument is in upper case, yet the lower-case file goes first. A call removes one
    // spelling, so the second call is needed for the other.
    File_Delete("TOLM.LOG");
    EXPECT_FALSE(tree.exists(tree.personal + "/tolm.log"));
    EXPECT_TRUE(tree.exists(tree.personal + "/TOLM.LOG"));
    File_Delete("tolm.log");
    EXPECT_FALSE(File_Exists(FILE_DIR_PERSONAL, "TOLM.LOG"));
    File_Create("onetime.dat");
    // The name is put in upper case here as well, and the new file is empty.
    EXPECT_EQ(tree.read(tree.personal + "/ONETIME.DAT").size(), 0u);
    EXPECT_TRUE(tree.exists(tree.personal + "/ONETIME.DAT"));
}

TEST(FileInit, CreatesThePersonalDirectoryOwnerOnly) {
    TempTree tree;
    // The parent goes too, so File_Init has to create both levels.
    tree.remove(tree.home + "/.config");
    ASSERT_TRUE(File_Init());
    struct stat st;
    ASSERT_EQ(stat(tree.personal.c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    // The mask drops the file type bits and leaves the permissions, 0700: no access for group or
    // others.
    EXPECT_EQ(st.st_mode & 0777, 0700u);
}

TEST(FileInit, WithoutHomeThePersonalDirectoryIsTheWorkingDirectory) {
    TempTree tree;
    unsetenv("HOME");
    ASSERT_TRUE(File_Init());
    File_Create("marker");
    // The tree's root is the working directory, and the name is put in upper case there as in any
    // personal directory.
    EXPECT_TRUE(tree.exists("MARKER"));
}

TEST(FileInit, ConfiguredDirectoriesAreUsedAndResetOnTheNextInit) {
    TempTree tree;
    tree.write("elsewhere/only.bin", "x");
    tree.write("data/default.bin", "y");
    // Leading blanks before savedir are stripped, but the one inside "a b" belongs to the path.
    // Neither level of that path exists yet.
    tree.write("tarmisol.ini", "[tarmisol]\ndatadir=" + tree.path("elsewhere") + "\nsavedir=  " +
                                   tree.path("a b/saves") + "\n");
    ASSERT_TRUE(Config_Load());
    // The configuration must be loaded by now, because File_Init takes the directories from it.
    ASSERT_TRUE(File_Init());
    EXPECT_TRUE(File_Exists(FILE_DIR_DATA, "only.bin"));
    EXPECT_FALSE(File_Exists(FILE_DIR_DATA, "default.bin"));
    File_Create("x");
    EXPECT_TRUE(tree.exists("a b/saves/X"));

    Config_Free();
    // Without a configuration this init returns to the defaults; directories kept from the first
    // one would still show only.bin.
    ASSERT_TRUE(File_Init());
    EXPECT_FALSE(File_Exists(FILE_DIR_DATA, "only.bin"));
    EXPECT_TRUE(File_Exists(FILE_DIR_DATA, "default.bin"));
}

TEST(FileInit, FailuresPrintTheirMessages) {
    struct {
        bool plainFileInSavedir;
        bool removeData;
        // Where the text holds %s, the savedir of the current tree is put in before comparing, as
        // it is known only at run time.
        std::string err;
    } cases[] = {
        {true, false, "Cannot open personal data directory %s. Do you have sufficient permissions?\n"},
        {false, true, "Cannot initialise files. Does ./data/ directory exist ?\n"},
    };
    for (const auto &c : cases) {
        TempTree tree;
        std::string savedir = tree.path("plain/saves");
        if (c.plainFileInSavedir) {
            // "plain" is a regular file, so "plain/saves" cannot be created below it, whatever the
            // permissions.
            tree.write("plain", "not a directory");
            tree.write("tarmisol.ini", "[tarmisol]\nsavedir=" + savedir + "\n");
            ASSERT_TRUE(Config_Load());
        }
        if (c.removeData) tree.remove("data");
        std::string expected = c.err;
        size_t at = expected.find("%s");
        if (at != std::string::npos) expected.replace(at, 2, savedir);

        StderrCapture err;
        EXPECT_FALSE(File_Init());
        EXPECT_EQ(err.text(), expected);
        // A savedir left loaded would still be in force for the next case's File_Init.
        Config_Free();
    }
}

TEST(FilePath, OverlongPathWarnsAndOpensNothing) {
    TempTree tree;
    // At least 900 characters of directory and a name of 150 are more than FILE_PATH_SIZE holds,
    // while the directory alone still fits and lets File_Init succeed.
    std::string savedir = tree.path("");
    while (savedir.size() < 900) savedir += std::string(100, 'd') + "/";   // components stay below 255
    tree.write("tarmisol.ini", "[tarmisol]\nsavedir=" + savedir + "\n");
    ASSERT_TRUE(Config_Load());
    ASSERT_TRUE(File_Init());

    std::string name(150, 'n');
    StderrCapture err;
    EXPECT_EQ(File_Open(FILE_DIR_PERSONAL, name.c_str(), FILE_MODE_WRITE), FILE_HANDLE_NONE);
    std::string text = err.text();
    // rfind from position 0 matches only at the start, so the truncation warning must come first.
    EXPECT_EQ(text.rfind("output truncated : ", 0), 0u) << text;
    EXPECT_NE(text.find("Unable to open file '" + name + "'.\n"), std::string::npos);

    char path[FILE_PATH_SIZE];
    // On failure the buffer holds the shortened path. No file may exist there, or the open above
    // would have written to a wrong name.
    EXPECT_FALSE(File_MakePath(path, FILE_DIR_PERSONAL, name.c_str(), FILE_CASE_UPPER));
    std::string cut(path);
    EXPECT_FALSE(tree.exists(cut));
    Config_Free();
}

TEST(FileWhole, LoadersReadWholeFilesSafely) {
    TempTree tree;
    tree.write("data/text.txt", "hello");
    tree.write("data/seven.bin", Counting(7));
    tree.write("data/empty.bin", Bytes{});
    ASSERT_TRUE(File_Init());

    uint32_t size = 0;
    uint8_t *text = File_ReadWholeFile("TEXT.TXT", &size);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(size, 5u);
    // The loader puts a zero after the data, so a text can be used as a string; the size of 5 does
    // not count it.
    EXPECT_STREQ(reinterpret_cast<char *>(text), "hello");
    // The buffers belong to the caller and are released with free.
    free(text);

    uint8_t *words = File_ReadWholeFileLE16("seven.bin", &size);
    ASSERT_NE(words, nullptr);
    // Only whole 16-bit words are loaded: 7 bytes make 3 words, and the odd last byte is dropped.
    EXPECT_EQ(size, 6u);
    EXPECT_EQ(words[5], 5);
    free(words);

    uint8_t *empty = File_ReadWholeFile("empty.bin", &size);
    // An empty file gives a buffer holding just the zero, so null can be kept for failure.
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(size, 0u);
    EXPECT_EQ(empty[0], 0);
    free(empty);

    uint8_t buffer[4] = {};
    EXPECT_EQ(File_ReadFile("seven.bin", buffer, 3), 3u);
    EXPECT_EQ(buffer[2], 2);
    // The loader stops at the given length and adds no terminator of its own.
    EXPECT_EQ(buffer[3], 0);
}

TEST(FileStream, LittleEndianStreamHelpersRoundTrip) {
    TempTree tree;
    ASSERT_TRUE(File_Init());
    FILE *f = File_OpenStream(FILE_DIR_PERSONAL, "stream.bin", "wb");
    ASSERT_NE(f, nullptr);
    EXPECT_TRUE(File_StreamWriteLE16(0xBEEF, f));
    EXPECT_TRUE(File_StreamWriteLE32(0x12345678u, f));
    // An odd byte at the end, so that the last 16-bit read below runs short.
    fputc(0x42, f);
    fclose(f);
    EXPECT_EQ(tree.read(tree.personal + "/STREAM.BIN"), (Bytes{0xEF, 0xBE, 0x78, 0x56, 0x34, 0x12, 0x42}));

    f = File_OpenStream(FILE_DIR_PERSONAL, "STREAM.BIN", "rb");
    ASSERT_NE(f, nullptr);
    uint16_t v16 = 0;
    uint32_t v32 = 0;
    // A null destination is refused before anything is consumed, as the next read still gets the
    // first value.
    EXPECT_FALSE(File_StreamReadLE16(nullptr, f));
    EXPECT_TRUE(File_StreamReadLE16(&v16, f));
    EXPECT_TRUE(File_StreamReadLE32(&v32, f));
    EXPECT_EQ(v16, 0xBEEF);
    EXPECT_EQ(v32, 0x12345678u);
    EXPECT_FALSE(File_StreamReadLE16(&v16, f));   // one byte left
    EXPECT_FALSE(File_StreamReadLE32(&v32, nullptr));
    fclose(f);
    EXPECT_FALSE(File_StreamWriteLE16(1, nullptr));
}
