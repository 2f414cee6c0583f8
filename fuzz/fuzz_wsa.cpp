// Animation files through the data directory: the first byte chooses how the
// animation is opened (whole, minimum size with streamed deltas, in a caller's
// buffer, with a private frame), the rest is the file. Every frame is shown
// forwards, then a few backwards, at a place that may reach off the screen.
#include "fuzz/fuzz_common.h"

#include "frame/file.h"
#include "gui/gfx.h"
#include "gui/wsa.h"

#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    Fuzz_OpenScreens();
    FuzzInput in{data, size};
    uint8_t mode = in.byte();
    int x = static_cast<int8_t>(in.byte()) * 3;
    int y = static_cast<int8_t>(in.byte()) * 2;

    TempTree &tree = Fuzz_Tree();
    tree.write("data/FUZZ.WSA", in.rest());
    FUZZ_GUARDED({
        if (File_Init()) {
            static std::vector<uint8_t> buffer(70000);
            uint32_t sizes[] = {WSA_SIZE_FULL, WSA_SIZE_MINIMUM, 3000u, 70000u};
            uint32_t offer = sizes[(mode >> 1) & 3];
            bool caller = (mode & 8) != 0;
            WSAObject *wsa = WSA_Open("FUZZ.WSA", caller ? buffer.data() : nullptr,
                                      caller ? static_cast<uint32_t>(buffer.size()) : 0, offer, (mode & 1) != 0);
            if (wsa != nullptr) {
                uint16_t count = WSA_CountFrames(wsa);
                for (uint16_t frame = 0; frame < count && frame < 64; frame++) WSA_ShowFrame(wsa, frame, x, y, 2);
                if (count > 0) WSA_ShowFrame(wsa, 0, x, y, 0);
                WSA_ShowFrame(wsa, static_cast<uint16_t>(count / 2), -x, -y, 2);
                WSA_ShowFrame(wsa, count, 0, 0, 2);
                WSA_Close(wsa);
            }
        }
    });
    File_Uninit();
    return 0;
}
