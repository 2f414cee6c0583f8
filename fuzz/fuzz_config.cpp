// The configuration file in the personal directory with the input as its
// text, loaded and every key of the program read through its own getter.
#include "fuzz/fuzz_common.h"

#include "frame/config.h"
#include "frame/settings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    TempTree &tree = Fuzz_Tree();
    tree.write(tree.personal + "/tarmisol.ini", Bytes(data, data + size));
    if (Config_Load()) {
        static const char *const keys[] = {"tolm2_enhanced", "debug_game", "debug_scenario", "debug_skip_dialogs",
                                           "debug_log_game", "startport_unit_cap", "language", "scalefactor",
                                           "scalefilter", "framerate", "fullscreen", "mt32midi", "mt32rompath",
                                           "datadir", "savedir"};
        char value[1024];
        char small[4];
        for (const char *key : keys) {
            Config_GetString(key, "", value, sizeof(value));
            Config_GetString(key, nullptr, small, sizeof(small));
            Config_GetInteger(key, 7);
        }
        Settings settings{};
        Config_ReadLanguage(&settings);
        Config_GetScaleFilter();
        Config_GetFramerate();
        Config_GetLogMode();
    }
    Config_Free();
    return 0;
}
