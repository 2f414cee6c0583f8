// The settings file and the options file of the personal directory: the
// first byte decides how many of the input's bytes form the settings file,
// the rest is the options file.
#include "fuzz/fuzz_common.h"

#include "frame/file.h"
#include "frame/settings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzInput in{data, size};
    size_t split = in.byte() % 24;
    if (split > in.size) split = in.size;
    Bytes settingsFile(in.data, in.data + split);
    in.data += split;
    in.size -= split;

    TempTree &tree = Fuzz_Tree();
    tree.write(tree.personal + "/SETTINGS.DAT", settingsFile);
    tree.write(tree.personal + "/OPTIONS.CFG", in.rest());
    if (File_Init()) {
        Settings settings{};
        if (Settings_Load("SETTINGS.DAT", &settings) && settings.language >= LANGUAGE_COUNT) __builtin_trap();
        g_gameOptions = GAME_OPTIONS_INITIAL;
        Settings_LoadOptions();
    }
    File_Uninit();
    return 0;
}
