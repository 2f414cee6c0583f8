// A data directory holding one archive with the input as its bytes: the index
// built by File_Init, then every name the input spells looked up, opened,
// read, seeked and read whole.
#include "fuzz/fuzz_common.h"

#include "frame/file.h"

#include <cstdlib>
#include <cstring>

static void Fuzz_ReadMember(const char *name)
{
    uint32_t size = 0;
    if (!File_Exists(FILE_DIR_DATA, name, &size)) return;
    uint8_t handle = File_OpenSlot(FILE_DIR_DATA, name, FILE_MODE_READ);
    if (handle == FILE_HANDLE_NONE) return;
    uint8_t buffer[512];
    while (File_Read(handle, buffer, sizeof(buffer)) == sizeof(buffer)) {}
    File_Seek(handle, size / 2, 0);
    File_ReadLE32(handle);
    File_Seek(handle, 3, 2);
    File_ReadLE16(handle);
    File_Seek(handle, 0xFFFFFFF0u, 1);
    File_Read(handle, buffer, sizeof(buffer));
    File_Close(handle);

    uint32_t read = 0;
    free(File_ReadWholeFile(name, &read));
    free(File_ReadWholeFileLE16(name, &read));
    File_ReadFile(name, buffer, sizeof(buffer));
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    TempTree &tree = Fuzz_Tree();
    tree.write("data/fuzz.pak", Bytes(data, data + size));
    FUZZ_GUARDED({
        if (File_Init()) {
            // The names of the index: after each 4-byte offset, up to a NUL.
            for (size_t at = 4; at < size;) {
                size_t end = at;
                while (end < size && data[end] != 0 && end - at < 300) end++;
                std::string name(reinterpret_cast<const char *>(data + at), end - at);
                if (!name.empty()) Fuzz_ReadMember(name.c_str());
                at = end + 5;
            }
            Fuzz_ReadMember("fuzz.pak");
        }
    });
    File_Uninit();
    return 0;
}
