// Stand-in for the script engine: three empty programs and the reset of a
// state. No file is loaded and nothing runs.
#include "world/script.h"

static ScriptProgram s_unitProgram;
static ScriptProgram s_teamProgram;
static ScriptProgram s_structureProgram;

ScriptProgram *g_unitScript = &s_unitProgram;
ScriptProgram *g_teamScript = &s_teamProgram;
ScriptProgram *g_structureScript = &s_structureProgram;

void Script_InitEngine(ScriptState *state, ScriptProgram *program)
{
    if (state == nullptr || program == nullptr) return;
    state->program = program;
    state->instruction = nullptr;
    state->inSubroutine = 0;
    state->framePointer = 17;
    state->stackPointer = 15;
}
