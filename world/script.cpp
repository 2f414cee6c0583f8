/*
 * Loads compiled script programs and interprets them on a 15-word stack kept in each ScriptState.
 * A program is loaded first, a state is bound to it with Script_InitEngine, and Script_StartEntry
 * then points the state at the code of one entry. Script_Step fetches and carries out one
 * instruction, which works on the stack, the variables, the return value or the position; opcode
 * 14 hands control to a command, which may redirect the same state. Errors are logged through
 * Script_ReportError under the object named by the g_script globals, so the driver loops must set
 * those before they step.
 */
#include "world/script.h"

#include "frame/bytereader.h"
#include "frame/file.h"
#include "frame/file_chunk.h"
#include "frame/log.h"
#include "world/object.h"
#include "world/team.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// Static storage starts out zeroed, so the first load can run Script_FreeProgram on these without
// finding anything to free.
static ScriptProgram s_unitProgram;
static ScriptProgram s_teamProgram;
static ScriptProgram s_structureProgram;

ScriptProgram *g_unitScript = &s_unitProgram;
ScriptProgram *g_teamScript = &s_teamProgram;
ScriptProgram *g_structureScript = &s_structureProgram;

// Script_ReportError looks at g_scriptTeam before the others, so a team left set while a unit or
// structure script runs would put the team's name on that script's errors.
Object *g_scriptObject;
Unit *g_scriptUnit;
Structure *g_scriptStructure;
Team *g_scriptTeam;

// Word offset of the instruction being executed, for a command that asks for
// its own call to run again.
static uint32_t s_instructionStart = SCRIPT_NO_INSTRUCTION;

// Frees the parts only when the loader allocated them; parts in a lent block belong to whoever
// lent it and are just forgotten. The counts keep their old values, but Script_EntryOffset and
// Script_Fetch test the pointers before they use them.
void Script_FreeProgram(ScriptProgram *program)
{
    if (program == nullptr) return;
    if (program->ownsMemory) {
        free(const_cast<uint8_t *>(program->text));
        free(const_cast<uint8_t *>(program->entries));
        free(const_cast<uint8_t *>(program->code));
    }
    program->text = nullptr;
    program->entries = nullptr;
    program->code = nullptr;
    program->textLength = 0;
}

// Reads the whole chunk or fails: a chunk cut short by the file's end is a
// damaged file.
static bool Script_ReadPart(uint8_t handle, const char *tag, uint8_t *buffer, uint32_t length)
{
    // Only TEXT can arrive here with length 0, because the loader refuses an absent or empty ORDR
    // or DATA.
    return length == 0 || File_ReadChunk(handle, tag, buffer, length) == length;
}

// A script file that cannot be used leaves every object of its kind without
// behaviour: said once for the program, not at every reload of the same file.
static uint32_t Script_Refuse(ScriptProgram *program, const char *file, const char *what)
{
    if (!program->failureReported) Log_Error("Script file %s: %s\n", file, what);
    program->failureReported = 1;
    // The loader can give up at any stage through this call, even with only some parts allocated.
    // A state still bound to the emptied program stops at its next fetch, where the code pointer
    // is null.
    Script_FreeProgram(program);
    return 0;
}

// Works in place: it empties the program, measures the three chunks, chooses where they go, reads
// them and converts the entry table. States bound to the program stay bound, but their positions
// then count in the new code until Script_StartEntry is called again.
uint32_t Script_LoadProgram(const char *file, ScriptProgram *program, const ScriptCommand *commands,
                            uint8_t *block, uint32_t blockSize)
{
    if (file == nullptr || program == nullptr) return 0;
    Script_FreeProgram(program);
    // Must follow the freeing above, which goes by the flag of the previous load, and precede the
    // first refusal, which goes by this one.
    program->ownsMemory = block == nullptr ? 1 : 0;
    program->commands = commands;

    uint32_t fileSize = 0;
    if (!File_Exists(FILE_DIR_DATA, file, &fileSize)) return Script_Refuse(program, file, "the file is missing");
    uint8_t handle = File_OpenChunkFile(FILE_DIR_DATA, file);
    if (handle == FILE_HANDLE_NONE) return Script_Refuse(program, file, "not a \"FORM\" chunk file");

    uint32_t t = File_FindChunk(handle, "TEXT");
    uint32_t o = File_FindChunk(handle, "ORDR");
    uint32_t d = File_FindChunk(handle, "DATA");
    // Summed in 64 bits, since three 32-bit lengths from a damaged file could wrap to a small
    // number and pass both size checks below.
    uint64_t total = static_cast<uint64_t>(t) + o + d;
    const char *fault = nullptr;
    char faultText[96];
    // A file without TEXT is accepted, so t has no test of its own; Script_GetText then finds no
    // texts.
    if (o == 0) fault = "no \"ORDR\" chunk (the entry table), or an empty one";
    else if (d == 0) fault = "no \"DATA\" chunk (the code), or an empty one";
    else if (total > fileSize) fault = "chunk lengths exceed the file";
    else if (block != nullptr && total > blockSize) {
        snprintf(faultText, sizeof(faultText), "%u bytes do not fit the block of %u", static_cast<unsigned>(total), blockSize);
        fault = faultText;
    }
    if (fault != nullptr) {
        File_CloseChunkFile(handle);
        return Script_Refuse(program, file, fault);
    }

    // In a lent block the parts follow each other without padding: with t = 101 and o = 20 the
    // entries start at byte 101 and the code at byte 121. Both addresses can be odd, which is why
    // words are read through bytes or memcpy and not through a uint16_t pointer.
    uint8_t *text = nullptr, *entries, *code;
    if (block == nullptr) {
        text = t > 0 ? static_cast<uint8_t *>(calloc(1, t)) : nullptr;
        entries = static_cast<uint8_t *>(calloc(1, o));
        code = static_cast<uint8_t *>(calloc(1, d));
    } else {
        text = t > 0 ? block : nullptr;
        entries = block + t;
        code = block + t + o;
    }
    // Stored before the outcome is known, so that a refusal below frees whatever was allocated.
    program->text = text;
    program->entries = entries;
    program->code = code;
    bool ok = (t == 0 || text != nullptr) && entries != nullptr && code != nullptr;
    ok = ok && Script_ReadPart(handle, "TEXT", text, t) && Script_ReadPart(handle, "ORDR", entries, o)
         && Script_ReadPart(handle, "DATA", code, d);
    File_CloseChunkFile(handle);
    if (!ok) return Script_Refuse(program, file, "a chunk is cut short (damaged script file)");

    program->failureReported = 0;
    program->textLength = t;
    // Two bytes make an entry and an odd last byte is dropped. The cap keeps the count within its
    // 16 bits, and lets the loop below end, as its uint16_t index can reach 0xFFFF.
    program->entryCount = static_cast<uint16_t>(o / 2 > 0xFFFF ? 0xFFFF : o / 2);
    program->codeWordCount = d / 2;
    // The swap to native order happens once per load, since Script_EntryOffset reads the words as
    // they lie. Code words stay big-endian and are converted at each fetch.
    for (uint16_t i = 0; i < program->entryCount; i++) {
        uint16_t value = Read_BE16(entries + 2 * i);
        memcpy(entries + 2 * i, &value, 2);
    }
    return static_cast<uint32_t>(total);
}

// The chunk opens with a table of big-endian byte offsets counted from the chunk's start. Text 3
// has its offset in bytes 6 and 7, so the chunk must hold at least 8 bytes. The result points into
// the program's own memory and is invalid after a reload or Script_FreeProgram.
const char *Script_GetText(const ScriptProgram *program, uint16_t n)
{
    if (program == nullptr || program->text == nullptr) return nullptr;
    uint32_t length = program->textLength;
    if (2u * n + 2 > length) return nullptr;
    uint16_t offset = Read_BE16(program->text + 2 * n);
    if (offset >= length) return nullptr;
    const uint8_t *start = program->text + offset;
    if (memchr(start, 0, length - offset) == nullptr) return nullptr;
    return reinterpret_cast<const char *>(start);
}

bool Script_FormatText(const ScriptProgram *program, uint16_t n, char *dest, size_t size,
                       std::span<const FormatArg> args)
{
    if (size == 0) return false;
    dest[0] = '\0';
    const char *text = Script_GetText(program, n);
    if (text == nullptr) return false;
    // The refused text is passed as an argument of "%s", so that percent signs in it are printed
    // and not interpreted.
    if (String_Format(dest, size, text, args) < 0) snprintf(dest, size, "%s", text);
    return true;
}

void Script_ReportError(const char *format, ...)
{
    char message[256];
    va_list ap;
    va_start(ap, format);
    vsnprintf(message, sizeof(message), format, ap);
    va_end(ap);

    // A structure is named before a unit, and index and type stay 0 when no object is set.
    const char *kind = "Unknown";
    int index = 0, type = 0;
    if (g_scriptTeam != nullptr) {
        // A team has no object head: its own index and action stand in.
        kind = "Team";
        index = g_scriptTeam->index;
        type = g_scriptTeam->action;
    } else {
        if (g_scriptStructure != nullptr) kind = "Structure";
        else if (g_scriptUnit != nullptr) kind = "Unit";
        if (g_scriptObject != nullptr) {
            index = g_scriptObject->index;
            type = g_scriptObject->type;
        }
    }
    Log_Error("[SCRIPT] %s; Type: %s; Index: %d; Type: %d;\n", message, kind, index, type);
}

// Variables, delay and return value survive a reset. The frame pointer 17 is what opcode 2 would
// compute for an empty stack, 15 + 2: local 1 is then the first word pushed, at index 14, while
// parameters from 0 up fall outside the stack.
static void Script_Reset(ScriptState *state, ScriptProgram *program)
{
    state->program = program;
    state->instruction = SCRIPT_NO_INSTRUCTION;
    state->inSubroutine = 0;
    state->framePointer = 17;
    state->stackPointer = 15;
}

// Only binds the state; it stays inactive until Script_StartEntry gives it a position.
void Script_InitEngine(ScriptState *state, ScriptProgram *program)
{
    if (state == nullptr || program == nullptr) return;
    Script_Reset(state, program);
}

// The start of entry n (mod 256), or none when the program has no such entry.
static uint32_t Script_EntryOffset(const ScriptProgram *program, uint16_t entry)
{
    entry &= 0xFF;
    if (program->entries == nullptr || entry >= program->entryCount) return SCRIPT_NO_INSTRUCTION;
    uint16_t offset;
    memcpy(&offset, program->entries + 2 * entry, 2);
    // An entry word is at most 0xFFFF and so cannot be mistaken for SCRIPT_NO_INSTRUCTION. Whether
    // it lies inside the code is left to Script_Fetch.
    return offset;
}

// Abandons calls in progress along with the stack, so a command may use it on the running script
// to switch to another entry. An entry the program lacks leaves the script inactive.
void Script_StartEntry(ScriptState *state, uint16_t entry)
{
    if (state == nullptr || state->program == nullptr) return;
    Script_Reset(state, state->program);
    state->instruction = Script_EntryOffset(state->program, entry);
}

bool Script_IsActive(const ScriptState *state)
{
    return state != nullptr && state->instruction != SCRIPT_NO_INSTRUCTION && state->program != nullptr;
}

static void Script_Stop(ScriptState *state)
{
    state->instruction = SCRIPT_NO_INSTRUCTION;
}

// Stops the script with the overflow report; returns false for the callers
// that end their step with it.
static bool Script_Overflow(ScriptState *state)
{
    Script_ReportError("Stack Overflow");
    Script_Stop(state);
    return false;
}

// The stack grows down from 15, so a pointer of 12 means 3 words. Opcodes that read the stack
// array directly ask for the depth first.
static int Script_Depth(const ScriptState *state)
{
    return state->stackPointer <= SCRIPT_STACK_SIZE ? SCRIPT_STACK_SIZE - state->stackPointer : 0;
}

void Script_PushWord(ScriptState *state, uint16_t value)
{
    // A stack pointer outside 0..15 (a damaged saved game) counts as full.
    if (state->stackPointer == 0 || state->stackPointer > SCRIPT_STACK_SIZE) {
        Script_Overflow(state);
        return;
    }
    state->stack[--state->stackPointer] = value;
}

// An empty stack is reported as an overflow too. The 0 lets the current instruction finish, and
// the script is inactive at the next step.
uint16_t Script_PopWord(ScriptState *state)
{
    if (state->stackPointer >= SCRIPT_STACK_SIZE) {
        Script_Overflow(state);
        return 0;
    }
    return state->stack[state->stackPointer++];
}

// Argument 1 is the word on top. With the pointer at 12, arguments 1 to 3 are at indices 12 to 14,
// and asking for a fourth stops the script. Nothing is popped: the script drops its arguments
// afterwards, for instance with opcode 12.
uint16_t Script_ArgAt(ScriptState *state, uint16_t n)
{
    int index = state->stackPointer + n - 1;
    if (n == 0 || index > SCRIPT_STACK_SIZE - 1) {
        Script_Overflow(state);
        return 0;
    }
    return state->stack[index];
}

// The remembered start belongs to the latest Script_Step of whatever state, so this is valid only
// from inside a command that step called. A stopped script is not revived.
void Script_RepeatCall(ScriptState *state)
{
    if (state != nullptr && state->instruction != SCRIPT_NO_INSTRUCTION) state->instruction = s_instructionStart;
}

// Interrupts the script to run another entry. The position goes on the stack first and the return
// value on top of it, the order in which opcode 18 takes them back. Calls do not nest: one made
// while inSubroutine is set is ignored.
void Script_CallEntry(ScriptState *state, uint16_t entry)
{
    if (!Script_IsActive(state) || state->inSubroutine) return;
    state->inSubroutine = 1;
    Script_PushWord(state, static_cast<uint16_t>(state->instruction));
    Script_PushWord(state, state->returnValue);
    state->instruction = Script_EntryOffset(state->program, entry);
}

// Fetches the word at the instruction position; a position outside the code
// stops the script.
static bool Script_Fetch(ScriptState *state, uint16_t *word)
{
    const ScriptProgram *program = state->program;
    if (program->code == nullptr || state->instruction >= program->codeWordCount) {
        Script_ReportError("Position %u outside the code", static_cast<unsigned>(state->instruction));
        Script_Stop(state);
        return false;
    }
    *word = Read_BE16(program->code + 2 * state->instruction);
    // From here on the position names the following word, so jumps overwrite it and saved
    // positions count from it.
    state->instruction++;
    return true;
}

// Comparisons, division, remainder and right shift are signed; the rest works on plain bits and is
// cut to 16. So 0xFFFF counts as -1 and is less than 1. A zero divisor gives 0. Widening to 32
// bits gives -32768 / -1 a defined result, stored as 0x8000, and the mask of 31 keeps shift counts
// in the range the language allows.
static uint16_t Script_Binary(uint16_t l, uint16_t r, int op)
{
    int32_t sl = static_cast<int16_t>(l), sr = static_cast<int16_t>(r);
    uint32_t ul = l, ur = r;
    switch (op) {
    case 0: return l != 0 && r != 0;
    case 1: return l != 0 || r != 0;
    case 2: return l == r;
    case 3: return l != r;
    case 4: return sl < sr;
    case 5: return sl <= sr;
    case 6: return sl > sr;
    case 7: return sl >= sr;
    case 8: return static_cast<uint16_t>(ul + ur);
    case 9: return static_cast<uint16_t>(ul - ur);
    case 10: return static_cast<uint16_t>(ul * ur);
    case 11: return sr == 0 ? 0 : static_cast<uint16_t>(sl / sr);
    case 12: return static_cast<uint16_t>(sl >> (ur & 31));
    case 13: return static_cast<uint16_t>(ul << (ur & 31));
    case 14: return l & r;
    case 15: return l | r;
    case 16: return sr == 0 ? 0 : static_cast<uint16_t>(sl % sr);
    default: return l ^ r;
    }
}

// Stack index of local p (`local`) or parameter p, as a plain int so that a
// frame pointer from a saved game cannot wrap; -1 when outside the stack.
static int Script_FrameIndex(const ScriptState *state, int16_t p, bool local)
{
    // If opcode 2 opens a frame with the stack pointer at 12, the two saved words take indices 11
    // and 10 and the frame pointer becomes 12. Parameter 1 is then index 12, the last word pushed
    // before the call, and local 1 is index 9, the first word after it.
    int index = local ? state->framePointer - 2 - p : state->framePointer + p - 1;
    return index >= 0 && index < SCRIPT_STACK_SIZE ? index : -1;
}

// True means the instruction was carried out, not that the script still runs; Script_IsActive
// tells that. A word with bit 15 set is a jump. Otherwise bits 8 to 12 are the opcode, 0x4000
// marks a signed parameter in the low byte and 0x2000 one in the next word: 0x4305 pushes 5,
// 0x43FF pushes 0xFFFF, and 0x2300 followed by 0x1234 pushes 0x1234.
bool Script_Step(ScriptState *state)
{
    if (!Script_IsActive(state)) return false;
    s_instructionStart = state->instruction;

    uint16_t word;
    if (!Script_Fetch(state, &word)) return false;
    if (word & 0x8000) {
        // This short form reaches offsets up to 0x7FFF; opcode 0 with a parameter word reaches
        // 0xFFFF.
        state->instruction = word & 0x7FFF;
        return true;
    }
    uint8_t opcode = (word >> 8) & 0x1F;
    uint16_t p = 0;
    if (word & 0x4000) {
        p = static_cast<uint16_t>(static_cast<int8_t>(word & 0xFF));
    } else if (word & 0x2000) {
        if (!Script_Fetch(state, &p)) return false;
    }

    switch (opcode) {
    case 0:
        state->instruction = p;
        return true;
    case 1:
        state->returnValue = p;
        return true;
    case 2:
        if (p == 0) {
            Script_PushWord(state, state->returnValue);
            return true;
        }
        if (p == 1) {
            // The saved position skips one word beyond this instruction. With the opcode at 20,
            // the word at 21 runs next, leaving room for a one-word jump to the routine, and the
            // return lands on 22.
            Script_PushWord(state, static_cast<uint16_t>(state->instruction + 1));
            Script_PushWord(state, state->framePointer);
            state->framePointer = static_cast<uint8_t>(state->stackPointer + 2);
            return true;
        }
        Script_ReportError("Unknown parameter %d for opcode 2", static_cast<int16_t>(p));
        Script_Stop(state);
        return false;
    case 3:
    case 4:
        Script_PushWord(state, p);
        return true;
    case 5:
    case 9:
        // The parameter is unsigned, so negative numbers fail this test as well.
        if (p >= SCRIPT_VARIABLE_COUNT) {
            Script_ReportError("Unknown variable %d", static_cast<int16_t>(p));
            Script_Stop(state);
            return false;
        }
        if (opcode == 5) Script_PushWord(state, state->variables[p]);
        else state->variables[p] = Script_PopWord(state);
        return true;
    case 6:
    case 7:
    case 10:
    case 11: {
        // Opcodes 6 and 10 address locals, 7 and 11 parameters; the lower pair pushes the slot and
        // the higher pair pops into it.
        int index = Script_FrameIndex(state, static_cast<int16_t>(p), opcode == 6 || opcode == 10);
        if (index < 0) return Script_Overflow(state);
        if (opcode <= 7) Script_PushWord(state, state->stack[index]);
        else {
            uint16_t value = Script_PopWord(state);
            state->stack[index] = value;
        }
        return true;
    }
    case 8:
        if (p == 0) {
            state->returnValue = Script_PopWord(state);
            return true;
        }
        if (p == 1) {
            // Undoes the frame of opcode 2: the old frame pointer is on top, the return position
            // beneath. The routine must have dropped its locals by now, or they would be taken for
            // these two words.
            if (Script_Depth(state) < 2) return Script_Overflow(state);
            state->framePointer = state->stack[state->stackPointer] & 0xFF;
            state->instruction = state->stack[state->stackPointer + 1];
            state->stackPointer += 2;
            return true;
        }
        Script_ReportError("Unknown parameter %d for opcode 8", static_cast<int16_t>(p));
        Script_Stop(state);
        return false;
    case 12:
    case 13: {
        // Opcode 12 drops words and opcode 13 reserves them, leaving whatever the slots last held.
        // From 10, dropping 5 gives the empty 15 and reserving 3 gives 7. The int keeps a result
        // below 0 visible.
        int target = opcode == 12 ? state->stackPointer + (p & 0xFF) : state->stackPointer - (p & 0xFF);
        if (target < 0 || target > SCRIPT_STACK_SIZE) return Script_Overflow(state);
        state->stackPointer = static_cast<uint8_t>(target);
        return true;
    }
    case 14: {
        uint8_t slot = p & 0xFF;
        const ScriptCommand *commands = state->program->commands;
        if (slot >= SCRIPT_COMMAND_SLOTS || commands == nullptr || commands[slot] == nullptr) {
            Script_ReportError("Unknown function %d for opcode 14", slot);
            return false;
        }
        // The command may restart, stop or rewind this very script; only its
        // result is stored afterwards.
        uint16_t result = commands[slot](state);
        state->returnValue = result;
        return true;
    }
    case 15:
        // Tested before the pop: an empty stack would pop 0, and the jump would then give the
        // stopped script a position again.
        if (Script_Depth(state) < 1) return Script_Overflow(state);
        if (Script_PopWord(state) == 0) state->instruction = p & 0x7FFF;
        return true;
    case 16: {
        if (p > 2) {
            Script_ReportError("Unknown parameter %d for opcode 16", static_cast<int16_t>(p));
            Script_Stop(state);
            return false;
        }
        uint16_t v = Script_PopWord(state);
        // Logical not, negation and complement: 5 becomes 0, 0xFFFB or 0xFFFA.
        uint16_t result = p == 0 ? (v == 0 ? 1 : 0) : p == 1 ? static_cast<uint16_t>(0u - v) : static_cast<uint16_t>(~v);
        Script_PushWord(state, result);
        return true;
    }
    case 17: {
        // The right operand is on top, so pushing 10 and then 3 makes a subtraction yield 7.
        uint16_t r = Script_PopWord(state);
        uint16_t l = Script_PopWord(state);
        if (p > 17) {
            Script_ReportError("Unknown parameter %d for opcode 17", static_cast<int16_t>(p));
            Script_Stop(state);
            return false;
        }
        Script_PushWord(state, Script_Binary(l, r, p));
        return true;
    }
    case 18:
        // Ends an entry begun by Script_CallEntry. Restoring the return value hides the
        // interruption from the code that goes on, and clearing inSubroutine allows the next such
        // call.
        if (Script_Depth(state) < 2) return Script_Overflow(state);
        state->returnValue = state->stack[state->stackPointer];
        state->instruction = state->stack[state->stackPointer + 1];
        state->stackPointer += 2;
        state->inSubroutine = 0;
        return true;
    default:
        Script_ReportError("Unknown opcode %d", opcode);
        Script_Stop(state);
        return false;
    }
}
