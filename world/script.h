// The script machine's records: a loaded program and the per-object
// interpreter state. Stand-in for the engine's functions: only the reset the
// pools need until the script module lands.
#pragma once

#include <cstdint>

struct ScriptState;

// A command procedure of a program's 64-slot table; its result becomes the
// script's return value.
using ScriptCommand = uint16_t (*)(ScriptState *state);

struct ScriptProgram {
    const uint8_t *text;            // the TEXT chunk data; none without texts
    const uint16_t *code;           // the first code word, stored big-endian
    const uint16_t *entries;        // entry table, native order
    uint16_t entryCount;
    uint16_t codeWordCount;
    const ScriptCommand *commands;  // 64 slots
    uint16_t ownsMemory;            // 1 when the loader allocated the blocks
};

struct ScriptState {
    uint16_t delay;
    const uint16_t *instruction;    // next code word; none = not running
    ScriptProgram *program;
    uint16_t returnValue;
    uint8_t framePointer;           // 17 after a reset
    uint8_t stackPointer;           // 15 empty, 0 full
    uint16_t variables[5];
    uint16_t stack[15];
    uint8_t inSubroutine;
};

extern ScriptProgram *g_unitScript;
extern ScriptProgram *g_teamScript;
extern ScriptProgram *g_structureScript;

void Script_InitEngine(ScriptState *state, ScriptProgram *program);
