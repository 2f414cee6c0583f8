// The rules override file through the data directory, read the way the game
// reads it at start, then a skirmish started on the changed tables and run
// for a few seconds of game time of every world loop, so that what a hostile
// file put into the cost, hit-point, range, damage, delay and speed columns
// is driven by movement, fighting and drawing. The tables are put back after
// every input.
#include "fuzz/fuzz_common.h"
#include "fuzz/fuzz_world.h"

#include "frame/file.h"
#include "frame/profile.h"
#include "tools/scenario_writer.h"
#include "world/tables.h"

#include <algorithm>
#include <iterator>

static UnitTypeInfo s_units[UNIT_MAX];
static StructureTypeInfo s_structures[STRUCTURE_MAX];

static void Fuzz_Setup()
{
    FuzzWorld_Setup();
    std::copy(std::begin(g_unitTypeInfo), std::end(g_unitTypeInfo), s_units);
    std::copy(std::begin(g_structureTypeInfo), std::end(g_structureTypeInfo), s_structures);
    Fuzz_Tree().write(std::string("data/SCEN") + House_FileLetter(0) + "001.INI", ScenarioWriter_Skirmish());
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static bool ready = (Fuzz_Setup(), true);
    (void)ready;
    TempTree &tree = Fuzz_Tree();
    tree.write("data/PROFILE.INI", Bytes(data, data + size));

    FUZZ_GUARDED({
        if (File_Init()) {
            Profile_Load();
            FuzzWorld_StartAndRun(0);
        }
    });
    g_loadInProgress = 0;
    File_Uninit();
    std::copy(std::begin(s_units), std::end(s_units), g_unitTypeInfo);
    std::copy(std::begin(s_structures), std::end(s_structures), g_structureTypeInfo);
    return 0;
}
