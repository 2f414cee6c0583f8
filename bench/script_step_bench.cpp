// The interpreter's inner loop: steps of a tight loop that counts a variable
// up, calls a command with one argument and jumps back.
#include "world/script.h"

#include <benchmark/benchmark.h>

static uint16_t Bench_Command(ScriptState *state)
{
    return Script_ArgAt(state, 1);
}

static void BM_ScriptStep(benchmark::State &bench)
{
    static const ScriptCommand table[SCRIPT_COMMAND_SLOTS] = {Bench_Command};
    // PUSHVAR 0, PUSH 1, ADD, POPVAR 0, PUSH 300 (long), CALL 0, DROP 1, PUSHRET, POPRET, JUMP 0
    static const uint16_t words[] = {0x4500, 0x4301, 0x5108, 0x4900, 0x2300, 300, 0x4E00, 0x4C01, 0x0200, 0x0800, 0x8000};
    static uint8_t code[sizeof(words)];
    for (size_t i = 0; i < sizeof(words) / 2; i++) {
        code[2 * i] = static_cast<uint8_t>(words[i] >> 8);
        code[2 * i + 1] = static_cast<uint8_t>(words[i]);
    }
    static const uint8_t entries[2] = {};
    ScriptProgram program{};
    program.code = code;
    program.codeWordCount = sizeof(words) / 2;
    program.entries = entries;
    program.entryCount = 1;
    program.commands = table;
    ScriptState state{};
    Script_InitEngine(&state, &program);
    Script_StartEntry(&state, 0);
    for (auto _ : bench) {
        for (int i = 0; i < 52; i++) Script_Step(&state);
    }
    bench.SetItemsProcessed(bench.iterations() * 52);
    benchmark::DoNotOptimize(state.variables[0]);
}
BENCHMARK(BM_ScriptStep);
