// Scenario files through the data directory into a reset world, the way a
// scenario starts (the world reset, the load counter raised, the file read,
// the world prepared for play), then a few seconds of game time of every
// world loop with a small unit program and the frame drawing, so that what a
// hostile file put into the pools and the map is driven too. The first byte
// picks the house whose file is read (6 is no house) and the campaign step.
#include "fuzz/fuzz_common.h"
#include "fuzz/fuzz_world.h"

#include "frame/file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static bool ready = (FuzzWorld_Setup(), true);
    (void)ready;
    FuzzInput in{data, size};
    uint8_t pick = in.byte();
    uint8_t house = static_cast<uint8_t>(pick % 7);
    g_campaignId = static_cast<uint16_t>((pick >> 3) % 10);
    g_enhancedRules = (pick >> 7) & 1;
    const std::string name = std::string("data/SCEN") + House_FileLetter(house) + "001.INI";
    TempTree &tree = Fuzz_Tree();
    tree.write(name, in.rest());

    FUZZ_GUARDED({
        if (File_Init()) FuzzWorld_StartAndRun(house);
    });
    g_loadInProgress = 0;
    File_Uninit();
    tree.remove(name);
    return 0;
}
