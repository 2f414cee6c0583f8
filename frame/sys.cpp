#include "frame/sys.h"

#include <cstdio>
#include <unistd.h>

// Nothing is left to tear down by the time this runs: the callers have shut
// down what they mean to, and the globals are plain data without destructors.
void Sys_Exit(int status)
{
    std::fflush(nullptr);
    _exit(status);
}
