// Stand-in for input recording and replay until it is built: no log is ever
// started, so stopping one has nothing to do.
#include "frame/inputlog.h"

void Input_SetLogMode(uint8_t mode, const char *filename)
{
    (void)mode;
    (void)filename;
}
