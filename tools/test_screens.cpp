#include "tools/test_screens.h"

#include "gui/gfx.h"
#include "video/video.h"

// The display stays open to the end of the test's process; a second call
// finds it open.
bool TestScreens_Init()
{
    return Video_Open(1, 0) == 1 && GFX_InitScreens();
}
