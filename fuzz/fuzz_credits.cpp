// The credits text through the data directory: read behind the shadow of the
// credits window as the roll reads it, then taken line by line, drawn and
// scrolled until the round is finished (or for a bounded number of steps).
#include "fuzz/fuzz_common.h"

#include "frame/file.h"
#include "gui/cutscene.h"
#include "gui/font.h"
#include "gui/window.h"
#include "tools/gfx_fixtures.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    Fuzz_OpenScreens();
    static Font *small = Font_Parse("small.fnt", Fnt_Solid(6, 4));
    static Font *main = Font_Parse("main.fnt", Fnt_Solid(10, 7));
    g_smallFont = small;
    g_mainFont = main;
    Font_SetCurrent(main);
    g_glyphSpacing = -1;

    TempTree &tree = Fuzz_Tree();
    tree.write("data/CREDITS.ENG", Bytes(data, data + size));
    FUZZ_GUARDED({
        if (File_Init()) {
            CreditsText credits;
            Cutscene_StartCredits(&credits, Cutscene_ReadCreditsText(), g_windows[CREDITS_WINDOW].height);
            for (int step = 0; step < 1000 && !Cutscene_CreditsFinished(&credits); step++) {
                Cutscene_TakeCreditsLines(&credits);
                Cutscene_DrawCredits(&credits);
                Cutscene_ScrollCredits(&credits);
            }
        }
    });
    File_Uninit();
    return 0;
}
