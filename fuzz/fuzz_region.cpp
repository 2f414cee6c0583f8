// The strategic map's region file and click map through the data directory:
// the first byte chooses the campaign step and whether it was won, the
// second the player's house and the language, three more a click position;
// then the region file's text up to a NUL and the click map's 304 by 120
// region numbers (short input leaves the rest 0). The region data is
// prepared as the screen does it, and every stage of the screen after that
// runs on it: owners, conquests, the offered entries, a click and the blink.
#include "fuzz/fuzz_common.h"

#include "frame/file.h"
#include "frame/game.h"
#include "frame/input.h"
#include "frame/settings.h"
#include "frame/timer.h"
#include "gui/gfx.h"
#include "gui/sprites.h"
#include "gui/strategicmap.h"
#include "tools/gfx_fixtures.h"
#include "tools/region_writer.h"
#include "tools/virtual_timer.h"
#include "world/house.h"
#include "world/tables.h"

#include <vector>

// Screens, a font, palettes, the piece and arrow sprites and a running
// virtual clock, once for the run; fast-forwarding keeps the waits short.
static void Fuzz_SetUpScreen()
{
    static bool done = false;
    if (done) return;
    done = true;
    Fuzz_OpenScreens();
    if (TestScreens_OpenModal(8, 6) == nullptr) __builtin_trap();
    std::vector<SpriteImage> pieces, arrows;
    for (int r = 0; r < 28; r++) pieces.push_back(RegionSprites_Block(static_cast<uint16_t>(4 + 7 * r), static_cast<uint8_t>(3 + 5 * r), 144));
    for (int a = 0; a < 4; a++) arrows.push_back(RegionSprites_Block(16, 16, static_cast<uint8_t>(251 + a)));
    RegionSprites_Install(pieces, arrows);
    VirtualTimer_InstallPeriodic();
    Timer_Init();
    Timer_Add(Timer_Tick, 16666, 0);
    Timer_SetTimer(1, 1);
    Input_HandleInput(110);
    Input_HandleInput(110 | 0x800);
    StrategicMap_PollFastForward();
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    Fuzz_SetUpScreen();
    FuzzInput in{data, size};
    uint8_t mode = in.byte();
    uint8_t who = in.byte();
    int clickX = in.byte() + in.byte() / 4;
    int clickY = in.byte();
    uint16_t step = static_cast<uint16_t>(mode & 15);
    bool won = (mode & 0x10) != 0;
    g_playerHouseId = who % HOUSE_MAX;
    g_settings.language = static_cast<uint8_t>((who >> 4) % 6);   // 5 is no language
    std::string text = in.text();
    Bytes clickMap = in.rest();
    clickMap.resize(304 * 120, 0);

    TempTree &tree = Fuzz_Tree();
    char name[32];
    snprintf(name, sizeof(name), "data/REGION%c.INI", House_FileLetter(static_cast<uint8_t>(g_playerHouseId)));
    tree.write(name, text);
    tree.write("data/RGNCLK.CPS", RegionClickMap_Picture(clickMap, 0));
    FUZZ_GUARDED({
        if (File_Init()) {
            g_playedRegions = static_cast<uint32_t>(mode) * 0x01010101u;
            Sprites_PrepareRegionData();
            GFX_SelectScreen(1);
            StrategicMap_ShowOwners(won ? static_cast<uint16_t>(step - 1) : step);
            if (won) StrategicMap_ShowConquests(step);
            StrategicMapEntry entries[STRATEGICMAP_ENTRY_MAX];
            int count = StrategicMap_OfferEntries(step, entries);
            int chosen = StrategicMap_EntryAt(entries, count, clickX, clickY);
            if (chosen < 0) {
                for (int j = 0; j < count && chosen < 0; j++) {
                    if (entries[j].region != 0) chosen = j;
                }
            }
            StrategicMap_ShowChoice(entries, count, chosen);
            StrategicMap_ScenarioOf(step, chosen);
            GFX_SelectScreen(0);
        }
    });
    File_Uninit();
    return 0;
}
