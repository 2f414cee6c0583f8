/*
 * Checks the reading of chunked files: a 12-byte head of container tag, big-endian length and form
 * type, then chunks of tag, length and data padded to an even size. ChunkWriter builds the bytes,
 * and OpenChunkFile stores them and opens a handle. File_FindChunk and File_ReadChunk then walk on
 * from the handle's position and start over from the front when the tag is not ahead. File_Seek(h,
 * 0, 1) moves by nothing and so reports the position, which the tests use to see where a call
 * stopped.
 */
#include "frame/file.h"
#include "frame/file_chunk.h"
#include "tools/chunk.h"
#include "tools/pak.h"
#include "tools/temptree.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

// Chunked files are read from the personal directory, where a missing or
// broken file does not end the process.
static uint8_t OpenChunkFile(const TempTree &tree, const Bytes &file)
{
    tree.write(tree.personal + "/TEST.DAT", file);
    if (!File_Init()) return FILE_HANDLE_NONE;
    return File_OpenChunkFile(FILE_DIR_PERSONAL, "test.dat");
}

TEST(ChunkWriter, OddChunksArePaddedAndKeepTheirLength) {
    Bytes file = ChunkWriter("FORM", "SCEN").chunk("NAME", "hello").build();
    // The head takes 12 bytes; the chunk takes 4 for the tag, 4 for the length, 5 for the data and
    // 1 for padding.
    ASSERT_EQ(file.size(), 12u + 14u);
    // The stored length is that of the data alone, 5 and not 6, so a reader must add the padding
    // itself.
    EXPECT_EQ(Bytes(file.begin() + 16, file.begin() + 20), (Bytes{0, 0, 0, 5}));
    EXPECT_EQ(file.back(), 0);
    // The container's length counts the form type and the padded chunk, 18 bytes, but not its own
    // tag and length.
    EXPECT_EQ(Bytes(file.begin() + 4, file.begin() + 8), (Bytes{0, 0, 0, 4 + 14}));
}

TEST(ChunkFile, ChunksAreFoundInOrderAndByRescan) {
    TempTree tree;
    uint8_t h = OpenChunkFile(tree, ChunkWriter("FORM", "SCEN").chunk("NAME", "hello").chunk("INFO", "abcdef").build());
    ASSERT_NE(h, FILE_HANDLE_NONE);
    // Opening consumes the tag and length and stops in front of the form type.
    EXPECT_EQ(File_Seek(h, 0, 1), 8u);

    char buffer[16] = {};
    EXPECT_EQ(File_ReadChunk(h, "NAME", buffer, sizeof(buffer)), 5u);
    EXPECT_STREQ(buffer, "hello");
    // 12 + 8 + 5 data bytes + 1 of padding.
    EXPECT_EQ(File_Seek(h, 0, 1), 26u);   // the next chunk
    // File_ReadChunk adds no terminator, so the buffer is cleared to let the text compare as a
    // string.
    memset(buffer, 0, sizeof(buffer));
    EXPECT_EQ(File_ReadChunk(h, "INFO", buffer, sizeof(buffer)), 6u);
    EXPECT_STREQ(buffer, "abcdef");
    memset(buffer, 0, sizeof(buffer));
    // NAME now lies behind the position and is found only by starting again from the front.
    EXPECT_EQ(File_ReadChunk(h, "NAME", buffer, sizeof(buffer)), 5u);
    EXPECT_STREQ(buffer, "hello");

    // Finding returns the data length without consuming the chunk, so a read of the same tag can
    // follow.
    EXPECT_EQ(File_FindChunk(h, "INFO"), 6u);
    EXPECT_EQ(File_Seek(h, 0, 1), 26u);   // at the tag
    EXPECT_EQ(File_ReadChunk(h, "INFO", buffer, sizeof(buffer)), 6u);
    File_CloseChunkFile(h);
}

TEST(ChunkFile, SmallBufferReadsItsShareAndSkipsTheRest) {
    TempTree tree;
    Bytes data(80, 'x');
    uint8_t h = OpenChunkFile(tree, ChunkWriter("FORM", "HELP").chunk("TEXT", data).chunk("MORE", "m").build());
    uint8_t buffer[50];
    EXPECT_EQ(File_ReadChunk(h, "TEXT", buffer, sizeof(buffer)), 50u);
    // The position moves past all 80 data bytes although only 50 were delivered: 12 + 8 + 80 =
    // 100. Stopping after the 50 would make the walk take data for a tag.
    EXPECT_EQ(File_Seek(h, 0, 1), 12u + 88u);
    EXPECT_EQ(File_FindChunk(h, "MORE"), 1u);
    EXPECT_EQ(File_Seek(h, 0, 1), 12u + 88u);
}

TEST(ChunkFile, ZeroWordsBetweenChunksAreSkipped) {
    TempTree tree;
    // NAME ends at 12 + 8 + 2 = 22, and the four zero bytes move INFO to 26.
    uint8_t h = OpenChunkFile(tree, ChunkWriter("FORM", "SCEN").chunk("NAME", "ab").zeroWord().chunk("INFO", "cd").build());
    char buffer[4] = {};
    EXPECT_EQ(File_ReadChunk(h, "NAME", buffer, 2), 2u);
    EXPECT_EQ(File_FindChunk(h, "INFO"), 2u);
    EXPECT_EQ(File_Seek(h, 0, 1), 26u);   // on the tag, past the zero word
    EXPECT_EQ(File_ReadChunk(h, "INFO", buffer, 2), 2u);
    EXPECT_EQ(std::string(buffer, 2), "cd");
    EXPECT_EQ(File_ReadChunk(h, "INFO", buffer, 2), 2u);   // found again by a rescan
}

TEST(ChunkFile, FilesThatAreNotChunkedFilesAreRefused) {
    // In turn: too short for a tag, a wrong container tag, and no bytes at all.
    for (const Bytes &file : {Bytes_Of("FO"), Bytes_Of("FORX\0\0\0\4SCEN"), Bytes{}}) {
        TempTree tree;
        EXPECT_EQ(OpenChunkFile(tree, file), FILE_HANDLE_NONE);
        File_Uninit();
    }
}

TEST(ChunkFile, AbsentAndTruncatedChunks) {
    TempTree tree;
    Bytes file = ChunkWriter("FORM", "SCEN").chunk("NAME", "ab").chunk("LAST", Bytes(20, 'z')).build();
    // The file shrinks from 50 to 38 bytes. LAST's data starts at 30, which leaves 8 bytes of it.
    file.resize(file.size() - 12);   // 8 of the 20 bytes remain
    uint8_t h = OpenChunkFile(tree, file);

    char buffer[32];
    memset(buffer, '#', sizeof(buffer));
    EXPECT_EQ(File_ReadChunk(h, "MISS", buffer, sizeof(buffer)), 0u);
    EXPECT_EQ(File_FindChunk(h, "MISS"), 0u);
    EXPECT_EQ(buffer[0], '#');
    EXPECT_EQ(File_ReadChunk(h, "LAST", buffer, sizeof(buffer)), 8u);
    // The ninth byte is still the filler: only bytes really read are stored.
    EXPECT_EQ(std::string(buffer, 9), "zzzzzzzz#");
}

TEST(ChunkFile, HostileLengthsEndTheWalk) {
    // Lengths that go wrong in 32-bit sums. 0xFFFFFFFF rounded up to even wraps to 0, and
    // 0xFFFFFFF7 rounds to 0xFFFFFFF8, a step of -8 that leads from the data back to the chunk's
    // own tag, so a wrapping walk would go round without end.
    for (uint32_t length : {0x80000000u, 0xFFFFFFF0u, 0xFFFFFFFFu, 0xFFFFFFF7u}) {
        TempTree tree;
        Bytes file = ChunkWriter("FORM", "SCEN").chunk("NAME", Bytes(8, 'n'), length).chunk("INFO", "data").build();
        uint8_t h = OpenChunkFile(tree, file);
        char buffer[8];
        EXPECT_EQ(File_FindChunk(h, "INFO"), 0u) << std::hex << length;
        EXPECT_EQ(File_ReadChunk(h, "INFO", buffer, sizeof(buffer)), 0u) << std::hex << length;
        File_Uninit();
    }
}

TEST(ChunkFile, WalkStopsAtTheEndOfAnArchiveMember) {
    TempTree tree;
    Bytes form = ChunkWriter("FORM", "ICON").chunk("SSET", "s1").build();
    Bytes next = ChunkWriter("FORM", "ICON").chunk("RTBL", "r1").build();
    // The 12-byte head is dropped, so the archive continues with a well-formed chunk where the
    // first member ends. Only the member's size can stop the search there.
    Bytes fake(next.begin() + 12, next.end());   // a bare chunk right after the member
    tree.write("data/icons.pak", PakWriter().member("ICON.ICN", form).member("AFTER", fake).build());
    ASSERT_TRUE(File_Init());
    uint8_t h = File_OpenChunkFile(FILE_DIR_DATA, "ICON.ICN");
    ASSERT_NE(h, FILE_HANDLE_NONE);
    char buffer[8];
    EXPECT_EQ(File_ReadChunk(h, "SSET", buffer, sizeof(buffer)), 2u);
    EXPECT_EQ(File_FindChunk(h, "RTBL"), 0u);
    File_CloseChunkFile(h);
}

TEST(ChunkWriter, CatHoldsWholeForms) {
    Bytes inner = ChunkWriter("FORM", "A").chunk("X", "1").build();
    Bytes cat = ChunkWriter("CAT ", "LIST").nested(ChunkWriter("FORM", "A").chunk("X", "1")).build();
    // The nested form is stored whole, head included, behind the outer 12 bytes.
    ASSERT_EQ(cat.size(), 12 + inner.size());
    EXPECT_EQ(Bytes(cat.begin(), cat.begin() + 4), Bytes_Of("CAT "));
    EXPECT_EQ(Bytes(cat.begin() + 12, cat.end()), inner);
}
