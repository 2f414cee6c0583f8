// Saved games through the personal directory, loaded the way the savegame
// window loads them, over a world holding records of every kind: a file that
// passes every check also goes through the reset, the filling and the
// preparing of the world.
#include "fuzz/fuzz_common.h"

#include "frame/file.h"
#include "tools/save_fixture.h"
#include "world/save.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    Fuzz_OpenScreens();
    TempTree &tree = Fuzz_Tree();
    tree.write(tree.personal + "/_SAVE000.DAT", Bytes(data, data + size));
    FUZZ_GUARDED({
        if (File_Init()) {
            SaveFixture_BuildWorld();
            Load_GameFile("_save000.dat");
        }
    });
    File_Uninit();
    return 0;
}
