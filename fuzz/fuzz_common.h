// Shared by the fuzz targets (each is one translation unit): a temporary
// directory tree kept for the whole run, a reader that splits the input into
// the parts a target needs, and a Sys_Exit that returns to the target instead
// of ending the process, since an orderly exit on a damaged data file is the
// specified outcome and not a finding.
#pragma once

#include "frame/sys.h"
#include "tools/temptree.h"
#include "tools/test_screens.h"

#include <csetjmp>
#include <cstddef>
#include <cstdint>
#include <string>
#include <unistd.h>

static jmp_buf s_exitJump;
static bool s_exitArmed = false;

void Sys_Exit(int status)
{
    if (!s_exitArmed) _exit(status);
    s_exitArmed = false;
    longjmp(s_exitJump, 1);
}

// Runs body with Sys_Exit armed; false when the body ended through it.
#define FUZZ_GUARDED(...)                  \
    do {                                   \
        if (setjmp(s_exitJump) == 0) {     \
            s_exitArmed = true;            \
            __VA_ARGS__;                   \
        }                                  \
        s_exitArmed = false;               \
    } while (0)

inline TempTree &Fuzz_Tree()
{
    static TempTree *tree = new TempTree();
    return *tree;
}

// Screen 0 is the display's frame: the dummy display opens once for the run.
inline void Fuzz_OpenScreens()
{
    static bool open = TestScreens_Init();
    if (!open) __builtin_trap();
}

struct FuzzInput {
    const uint8_t *data;
    size_t size;

    uint8_t byte() { return size == 0 ? 0 : (size--, *data++); }
    uint16_t word() { return static_cast<uint16_t>(byte() | byte() << 8); }
    // Up to the next NUL (consumed) or the end.
    std::string text()
    {
        std::string s;
        while (size > 0) {
            char c = static_cast<char>(byte());
            if (c == 0) break;
            s += c;
        }
        return s;
    }
    Bytes rest() { Bytes b(data, data + size); data += size; size = 0; return b; }
};
