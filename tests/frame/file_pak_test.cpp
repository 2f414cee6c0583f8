/*
 * Checks how archives in the data directory are indexed and how their members are read. PakWriter
 * lays out an index of offset and name pairs closed by a zero offset, followed by the members'
 * bytes. File_Init scans the directory into an index shared by the process, so a test writes its
 * archives first; lookups and opens then treat members like loose files. The cases cover which
 * name wins, which archives are refused, and that reads stay within their member.
 */
#include "frame/file.h"
#include "frame/file_pak.h"
#include "tools/capture.h"
#include "tools/pak.h"
#include "tools/temptree.h"

#include <gtest/gtest.h>

#include <string>
#include <sys/stat.h>
#include <unistd.h>

static Bytes Filled(size_t n, uint8_t value)
{
    return Bytes(n, value);
}

// Returns just the bytes read; a member longer than `max` comes back cut, so the tests keep theirs
// below 1000.
static Bytes ReadMember(const char *name, uint32_t max = 1000)
{
    Bytes out(max);
    // File_Open ends the process when a data file is missing, so ask only for names that should
    // exist.
    uint8_t h = File_Open(FILE_DIR_DATA, name, FILE_MODE_READ);
    out.resize(File_Read(h, out.data(), max));
    File_Close(h);
    return out;
}

TEST(PakArchive, MemberSizesComeFromTheOffsets) {
    TempTree tree;
    // An index of 30 bytes puts the members at 30 and 100 of a 150-byte file.
    PakWriter pak;
    pak.member("FIRST.BIN", Filled(70, 1)).member("SECOND1", Filled(50, 2));
    // (4 + 10) + (4 + 8) bytes for the two entries with their name terminators, plus 4 for the
    // closing zero offset.
    ASSERT_EQ(pak.offsetOf(0), 30u);
    ASSERT_EQ(pak.offsetOf(1), 100u);
    tree.write("data/sizes.pak", pak.build());
    ASSERT_TRUE(File_Init());

    uint32_t size = 0;
    EXPECT_TRUE(File_Exists(FILE_DIR_DATA, "first.bin", &size));
    // The index stores no sizes: this one is 100 - 30, and the last member's is the file's size
    // minus its offset, 150 - 100.
    EXPECT_EQ(size, 70u);
    EXPECT_TRUE(File_Exists(FILE_DIR_DATA, "SECOND1", &size));
    EXPECT_EQ(size, 50u);
    // The archive itself stays visible as an ordinary file.
    EXPECT_TRUE(File_Exists(FILE_DIR_DATA, "SIZES.PAK", &size));
    EXPECT_EQ(size, 150u);
    EXPECT_EQ(ReadMember("FIRST.BIN"), Filled(70, 1));
    EXPECT_EQ(ReadMember("SECOND1"), Filled(50, 2));

    const FileInfo *archive = nullptr;
    const FileInfo *info = File_FindInfo("second1", &archive);
    ASSERT_NE(info, nullptr);
    ASSERT_NE(archive, nullptr);
    EXPECT_STREQ(archive->name, "sizes.pak");
    EXPECT_EQ(info->pakOffset, 100u);
    EXPECT_TRUE(info->flags & FILEINFO_FLAG_PAK_MEMBER);
}

TEST(PakArchive, ArchiveWithoutMembersIsValid) {
    TempTree tree;
    // A lone zero offset, which ends the index at once.
    tree.write("data/empty.pak", Bytes{0, 0, 0, 0});
    ASSERT_TRUE(File_Init());
    EXPECT_TRUE(File_Exists(FILE_DIR_DATA, "EMPTY.PAK"));
}

TEST(PakArchive, LooseFilesBeatMembersAndLaterMembersWin) {
    TempTree tree;
    // X.BIN exists three times: a-x2 replaces a-x within this archive, and b-x from the archive
    // sorted later replaces both.
    tree.write("data/a.pak", PakWriter().member("ICON.MAP", "a-icon").member("X.BIN", "a-x").member("X.BIN", "a-x2").build());
    // Sorted with case folded, "B.PAK" comes after "a.pak" (a plain byte order would put it first).
    tree.write("data/B.PAK", PakWriter().member("icon.map", "b-icon").member("Y.BIN", "b-y").member("x.bin", "b-x").build());
    tree.write("data/Icon.Map", "loose");
    ASSERT_TRUE(File_Init());

    EXPECT_EQ(ReadMember("ICON.MAP"), Bytes_Of("loose"));
    EXPECT_EQ(ReadMember("X.BIN"), Bytes_Of("b-x"));
    // Names differing only in case are the same member, so the second one wins here too. The new
    // archive needs another File_Init to be indexed.
    tree.write("data/c.pak", PakWriter().member("Z", "z1").member("z", "z2").build());
    ASSERT_TRUE(File_Init());
    EXPECT_EQ(ReadMember("Z"), Bytes_Of("z2"));
}

TEST(PakArchive, OnlyFilesEndingInPakAreArchives) {
    // The extension must close the name, in any case. The scan does not go into subdirectories, so
    // neither the archive in "sub" nor its member is found.
    struct {
        const char *name;
        bool archive;
    } cases[] = {
        {"a.pak", true}, {"A.PAK", true}, {"a.Pak", true}, {"a.pak.bak", false}, {"apak", false}, {"sub/x.pak", false},
    };
    for (const auto &c : cases) {
        TempTree tree;
        tree.write(std::string("data/") + c.name, PakWriter().member("INSIDE", "1").build());
        ASSERT_TRUE(File_Init()) << c.name;
        EXPECT_EQ(File_Exists(FILE_DIR_DATA, "INSIDE"), c.archive) << c.name;
        EXPECT_FALSE(File_Exists(FILE_DIR_DATA, "sub")) << c.name;
        EXPECT_FALSE(File_Exists(FILE_DIR_DATA, "x.pak")) << c.name;
        File_Uninit();
    }
}

TEST(PakArchive, MalformedArchivesStopStartUp) {
    PakWriter two;
    two.member("ONE", "first").member("TWO", "second1");
    PakWriter longName;
    longName.member(std::string(256, 'n'), "x");
    struct {
        // An entry of `two` takes 8 bytes, so cutting at 2 splits the first offset, at 6 the name
        // after it, and at 10 the next offset. In the last case the offset is 255 in a file of 10
        // bytes.
        const char *what;
        Bytes archive;
    } cases[] = {
        {"first offset cut", two.truncatedIndex(2)},
        {"name cut", two.truncatedIndex(6)},
        {"next offset cut", two.truncatedIndex(10)},
        {"name of 256 characters", longName.build()},
        {"offsets out of order", two.offsetsOutOfOrder()},
        {"offset past the end", two.offsetPastEnd()},
        {"first offset past the end", Bytes{0xFF, 0, 0, 0, 'A', 0, 0, 0, 0, 0}},
    };
    for (const auto &c : cases) {
        TempTree tree;
        tree.write("data/bad.pak", c.archive);
        StderrCapture err;
        EXPECT_FALSE(File_Init()) << c.what;
        // One bad archive fails the whole start: the first message names it, the second is
        // File_Init's own.
        EXPECT_EQ(err.text(), "Failed to process PAK file ./data/bad.pak\n"
                              "Cannot initialise files. Does ./data/ directory exist ?\n")
            << c.what;
        File_Uninit();
    }

    TempTree tree;
    // The other side of the limit: 255 characters are accepted where 256 were refused, and are
    // still matched without regard to case.
    tree.write("data/ok.pak", PakWriter().member(std::string(255, 'n'), "x").build());
    EXPECT_TRUE(File_Init());
    EXPECT_TRUE(File_Exists(FILE_DIR_DATA, std::string(255, 'N').c_str()));
}

TEST(PakArchive, MembersOpenAtTheSameTimeReadTheirOwnBytes) {
    TempTree tree;
    tree.write("data/one.pak", PakWriter().member("A", "aaaaaaaa").member("B", "bbbbbbbb").build());
    tree.write("data/two.pak", PakWriter().member("C", "cccccccc").build());
    ASSERT_TRUE(File_Init());

    uint8_t a = File_Open(FILE_DIR_DATA, "A", FILE_MODE_READ);
    uint8_t b = File_Open(FILE_DIR_DATA, "B", FILE_MODE_READ);
    char buffer[16] = {};
    EXPECT_EQ(File_Read(b, buffer, 3), 3u);
    uint8_t c = File_Open(FILE_DIR_DATA, "C", FILE_MODE_READ);
    EXPECT_EQ(File_Read(c, buffer, 2), 2u);
    // 16 bytes are asked for and 8 come, since the read ends with the member although B's bytes
    // follow in the same archive.
    EXPECT_EQ(File_Read(a, buffer, 16), 8u);
    EXPECT_EQ(std::string(buffer, 8), "aaaaaaaa");
    File_Close(c);
    // B goes on at 3, where it stopped, whatever was read through the other handles: 8 - 3 = 5
    // bytes.
    EXPECT_EQ(File_Read(b, buffer, 16), 5u);
    EXPECT_EQ(std::string(buffer, 5), "bbbbb");
    // Origin 2 counts back from the member's end: 8 - 2 = 6.
    EXPECT_EQ(File_Seek(b, 2, 2), 6u);
    EXPECT_EQ(File_Read(b, buffer, 16), 2u);
    EXPECT_EQ(File_Seek(b, static_cast<uint32_t>(-20), 1), 8u);   // never into the member before
    File_Close(a);
    File_Close(b);
}

TEST(PakArchive, FailedArchiveOpenIsNotRemembered) {
    TempTree tree;
    Bytes archive = PakWriter().member("M", "member").build();
    tree.write("data/one.pak", archive);
    ASSERT_TRUE(File_Init());
    tree.remove("data/one.pak");
    // The index still lists M, but its archive is gone. File_OpenSlot reports that with a handle,
    // where File_Open would end the process.
    EXPECT_EQ(File_OpenSlot(FILE_DIR_DATA, "M", FILE_MODE_READ), FILE_HANDLE_NONE);
    tree.write("data/one.pak", archive);
    // No File_Init in between: the open must try the path anew instead of reusing the earlier
    // failure.
    EXPECT_EQ(ReadMember("M"), Bytes_Of("member"));
}

TEST(PakArchive, MemberNamesNeverBecomePaths) {
    TempTree tree;
    // Joined to the data directory, the member's name would lead to exactly this file, so reading
    // "secret" would show that it had been used as a path.
    tree.write("outside.bin", "secret");
    tree.write("data/one.pak", PakWriter().member("../outside.bin", "inner").build());
    ASSERT_TRUE(File_Init());
    EXPECT_EQ(File_OpenStream(FILE_DIR_DATA, "../outside.bin", "rb"), nullptr);
    EXPECT_EQ(ReadMember("../outside.bin"), Bytes_Of("inner"));
}

TEST(PakScan, FollowsLinksAndSkipsWhatIsNotARegularFile) {
    TempTree tree;
    tree.write("outside.bin", Bytes(33, 7));
    // The size must be the target's 33 bytes, not that of the link.
    ASSERT_EQ(symlink(tree.path("outside.bin").c_str(), tree.path("data/linked.bin").c_str()), 0);
    // Opening a pipe for reading waits for a writer, so the scan has to look at the file type
    // before it opens anything; otherwise File_Init would hang here.
    ASSERT_EQ(mkfifo(tree.path("data/fifo.pak").c_str(), 0600), 0);
    ASSERT_TRUE(File_Init());
    uint32_t size = 0;
    EXPECT_TRUE(File_Exists(FILE_DIR_DATA, "LINKED.BIN", &size));
    EXPECT_EQ(size, 33u);
    EXPECT_FALSE(File_Exists(FILE_DIR_DATA, "fifo.pak"));
}
