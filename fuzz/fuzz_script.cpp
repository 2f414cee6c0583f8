// Compiled script files through the data directory: loaded both ways (own
// allocations and a lent block), every text read and formatted, then each
// entry run for a bounded number of steps. The command table is neutral
// (each command reads its first argument and asks for nothing else), so the
// loader and the stack machine are what the bytes drive; the game's own
// command tables need a world and are fuzzed with the scenario loader.
#include "fuzz/fuzz_common.h"

#include "frame/file.h"
#include "world/script.h"

static uint16_t Fuzz_Command(ScriptState *state)
{
    return Script_ArgAt(state, 1);
}

static uint16_t Fuzz_RepeatingCommand(ScriptState *state)
{
    if (Script_ArgAt(state, 1) & 1) Script_RepeatCall(state);
    return 0;
}

static ScriptCommand s_commands[SCRIPT_COMMAND_SLOTS];

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    for (int i = 0; i < SCRIPT_COMMAND_SLOTS; i++) s_commands[i] = i == 7 ? Fuzz_RepeatingCommand : Fuzz_Command;
    FuzzInput in{data, size};
    uint8_t mode = in.byte();
    TempTree &tree = Fuzz_Tree();
    tree.write("data/FUZZ.EMC", in.rest());

    static uint8_t block[4096];
    static ScriptProgram program;
    FUZZ_GUARDED({
        if (File_Init()) {
            bool lent = (mode & 1) != 0;
            if (Script_LoadProgram("FUZZ.EMC", &program, s_commands, lent ? block : nullptr, lent ? sizeof(block) : 0) != 0) {
                char text[200];
                const FormatArg args[] = {5, "name", -1};
                for (uint16_t n = 0; n < 40; n++) {
                    Script_GetText(&program, n);
                    Script_FormatText(&program, n, text, sizeof(text), args);
                }
                ScriptState state{};
                for (uint16_t entry = 0; entry < program.entryCount + 1 && entry < 24; entry++) {
                    Script_InitEngine(&state, &program);
                    Script_StartEntry(&state, entry);
                    for (int step = 0; step < 500 && Script_IsActive(&state); step++) Script_Step(&state);
                }
                Script_InitEngine(&state, &program);
                Script_CallEntry(&state, mode >> 1);
                for (int step = 0; step < 200 && Script_IsActive(&state); step++) Script_Step(&state);
            }
        }
    });
    Script_FreeProgram(&program);
    File_Uninit();
    return 0;
}
