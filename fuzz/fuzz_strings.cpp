// String files from memory: the first byte chooses compression and the
// numbering, the rest is the file. Every text is then read back, printed
// through String_Format as a data text with a fixed set of arguments, and
// walked as help entries.
#include "fuzz/fuzz_common.h"

#include "frame/strings.h"

#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzInput in{data, size};
    uint8_t mode = in.byte();
    Bytes file = in.rest();

    String_Uninit();
    int first = (mode & 0x06) == 0 ? 0 : (mode >> 3) * 7;
    int last = (mode & 0x06) == 2 ? first + (mode >> 4) : -1;
    String_LoadTable(file, (mode & 1) != 0, first, last);
    String_LoadTable(file, (mode & 1) == 0, 400, -1);

    char out[160];
    for (uint32_t id = 0; id <= 0xFFFF; id++) {
        const char *text = String_Get(static_cast<uint16_t>(id));
        if (text == nullptr) {
            if (id > 2048) break;
            continue;
        }
        String_Format(out, sizeof(out), text, {42, "text", -7, 0xFFFFFFFFu});
        String_Format(out, 5, text, {});
        char copy[STRING_TEXT_LIMIT];
        snprintf(copy, sizeof(copy), "%s", text);
        String_TranslateSpecial(copy);
        String_Trim(copy);
    }
    String_Uninit();

    char expanded[STRING_TEXT_LIMIT];
    std::string_view view(reinterpret_cast<const char *>(file.data()), file.size());
    String_Decompress(view, expanded, sizeof(expanded));
    String_Decompress(view, expanded, 3);
    const uint8_t *start = file.data();
    const uint8_t *end = start + file.size();
    const uint8_t *entry = start;
    for (int i = 0; i < 64 && entry != nullptr && entry < end; i++) entry = String_NextEntry(entry, end);
    for (int i = 0; i < 64 && entry != nullptr && entry > start; i++) entry = String_PrevEntry(entry, start);

    // The whole input as a format, arguments of both kinds.
    std::string format(reinterpret_cast<const char *>(file.data()), file.size());
    String_Format(out, sizeof(out), format.c_str(), {1, nullptr, "x", 'c', -1ll});
    return 0;
}
