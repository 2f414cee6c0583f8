// A chunked file of the data directory: the first bytes choose the tags
// searched and the buffer length, the rest is the file.
#include "fuzz/fuzz_common.h"

#include "frame/file.h"
#include "frame/file_chunk.h"

#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzInput in{data, size};
    static const char *const tags[] = {"SINF", "SSET", "RTBL", "RPAL", "MAP ", "INFO", "TEXT", "DATA"};
    uint8_t picks[6];
    for (uint8_t &p : picks) p = in.byte();
    uint16_t length = in.word() & 0x3FFF;

    TempTree &tree = Fuzz_Tree();
    tree.write("data/FUZZ.ICN", in.rest());
    FUZZ_GUARDED({
        if (File_Init()) {
            uint8_t handle = File_OpenChunkFile(FILE_DIR_DATA, "FUZZ.ICN");
            if (handle != FILE_HANDLE_NONE) {
                std::vector<uint8_t> buffer(length);
                for (uint8_t p : picks) {
                    const char *tag = tags[p & 7];
                    if (p & 0x80) File_ReadChunk(handle, tag, buffer.data(), length);
                    else File_FindChunk(handle, tag);
                }
                File_CloseChunkFile(handle);
            }
        }
    });
    File_Uninit();
    return 0;
}
