// The script machine: compiled programs loaded from the game's chunked
// script files, the per-object interpreter state, and the stack machine that
// runs one instruction per step. The unit, structure and team loops step it;
// the commands it calls live in the three 64-slot command tables.
#pragma once

#include <cstdint>
#include <span>

#include "frame/strings.h"

struct ScriptState;
struct Object;
struct Unit;
struct Structure;
struct Team;

// A command procedure of a program's table; its result becomes the script's
// return value.
using ScriptCommand = uint16_t (*)(ScriptState *state);

constexpr int SCRIPT_COMMAND_SLOTS = 64;
constexpr int SCRIPT_STACK_SIZE = 15;
constexpr int SCRIPT_VARIABLE_COUNT = 5;
constexpr uint32_t SCRIPT_NO_INSTRUCTION = 0xFFFFFFFFu;

// Code and entries may start at odd addresses inside a lent block, so both
// are kept as bytes: code words big-endian, entry words in native order.
struct ScriptProgram {
    const uint8_t *text;            // the TEXT chunk data; none without texts
    const uint8_t *code;            // the first code word, big-endian words
    const uint8_t *entries;         // entry table, native-order words
    uint16_t entryCount;
    uint32_t codeWordCount;         // every fetch is checked against it
    const ScriptCommand *commands;  // SCRIPT_COMMAND_SLOTS slots
    uint16_t ownsMemory;            // 1 when the loader allocated the blocks
    uint32_t textLength;            // bytes of the TEXT chunk data
    uint8_t failureReported;        // the file's fault was printed; cleared by a good load
};

struct ScriptState {
    uint16_t delay;
    uint32_t instruction;           // word offset of the next fetch; SCRIPT_NO_INSTRUCTION = not running
    ScriptProgram *program;
    uint16_t returnValue;
    uint8_t framePointer;           // 17 after a reset
    uint8_t stackPointer;           // 15 empty, 0 full
    uint16_t variables[SCRIPT_VARIABLE_COUNT];
    uint16_t stack[SCRIPT_STACK_SIZE];
    uint8_t inSubroutine;
};

extern ScriptProgram *g_unitScript;
extern ScriptProgram *g_teamScript;
extern ScriptProgram *g_structureScript;

extern const ScriptCommand g_unitCommandTable[SCRIPT_COMMAND_SLOTS];
extern const ScriptCommand g_structureCommandTable[SCRIPT_COMMAND_SLOTS];
extern const ScriptCommand g_teamCommandTable[SCRIPT_COMMAND_SLOTS];

// The object whose script runs, set by the driver loops before they step.
extern Object *g_scriptObject;
extern Unit *g_scriptUnit;
extern Structure *g_scriptStructure;
extern Team *g_scriptTeam;

// Reads a compiled script file of the game data into the program. Without a
// block the parts get allocations of their own; with one they lie back to
// back in it (TEXT, ORDR, DATA) and a file that does not fit in blockSize is
// refused. Returns the bytes of the three chunks, 0 on failure (the program
// is then empty).
uint32_t Script_LoadProgram(const char *file, ScriptProgram *program, const ScriptCommand *commands,
                            uint8_t *block = nullptr, uint32_t blockSize = 0);
void Script_FreeProgram(ScriptProgram *program);

// Text n of the program's TEXT chunk, or nullptr when the program has no
// such text or it is not terminated inside the chunk.
const char *Script_GetText(const ScriptProgram *program, uint16_t n);
// Text n formatted with the values through the checked formatter into dest.
// A text the formatter refuses is shown as it stands. False, with dest
// empty, when there is no such text.
bool Script_FormatText(const ScriptProgram *program, uint16_t n, char *dest, size_t size,
                       std::span<const FormatArg> args);

void Script_InitEngine(ScriptState *state, ScriptProgram *program);
void Script_StartEntry(ScriptState *state, uint16_t entry);
bool Script_IsActive(const ScriptState *state);
bool Script_Step(ScriptState *state);
void Script_CallEntry(ScriptState *state, uint16_t entry);
uint16_t Script_ArgAt(ScriptState *state, uint16_t n);
void Script_PushWord(ScriptState *state, uint16_t value);
uint16_t Script_PopWord(ScriptState *state);
// Called by a command: the same call runs again on the next step, whatever
// the length of the call instruction.
void Script_RepeatCall(ScriptState *state);
void Script_ReportError(const char *format, ...) __attribute__((format(printf, 1, 2)));
