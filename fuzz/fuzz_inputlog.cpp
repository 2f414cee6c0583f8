// A replay of the input as the record file: the readers a game pass uses,
// with every record made due at once so that each pass takes one, until the
// replay ends.
#include "fuzz/fuzz_common.h"

#include "frame/file.h"
#include "frame/input.h"
#include "frame/inputlog.h"
#include "frame/mouse.h"
#include "frame/timer.h"
#include "tools/virtual_timer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static bool timer = [] {
        VirtualTimer_InstallPeriodic();
        Timer_Init();
        return true;
    }();
    (void)timer;
    TempTree &tree = Fuzz_Tree();
    tree.write(tree.personal + "/TOLM.LOG", Bytes(data, data + size));
    FUZZ_GUARDED({
        if (File_Init()) {
            Mouse_Init();
            g_cursorDisabled = 0;
            Input_SetLogMode(INPUT_LOG_REPLAY, "TOLM.LOG");
            for (uint32_t pass = 0; Input_GetLogMode() == INPUT_LOG_REPLAY && pass <= size; pass++) {
                g_timerInput = 0xFFFF;
                Input_Test(static_cast<uint16_t>(pass & 127));
                if (Input_IsInputAvailable()) Input_Wait();
                if (pass % 5 == 4) Input_Flush();
                Input_PeekChar();
            }
            Input_SetLogMode(INPUT_LOG_NONE, "TOLM.LOG");
        }
    });
    File_Uninit();
    return 0;
}
