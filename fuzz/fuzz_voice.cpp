// Voice images from memory, played by the digital voice output the way the
// sound front end hands it a loaded file, then stopped.
#include "fuzz/fuzz_common.h"

#include "audio/dsp.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static bool open = Dsp_Open() != 0;
    if (!open) return 0;
    Dsp_PlayVoc(data, size);
    Dsp_QueryState();
    Dsp_Halt();
    return 0;
}
