/*
 * Tests the script engine one Script_Step at a time, on small programs given as raw words, built
 * with ScriptAsm or assembled from text. Source wraps the words, ScriptImage joins them to a
 * command table, and Started places a state at an entry; the tests then step and check position,
 * return value, stack and frame. The state points into the image, so the image must outlive it.
 * Probe commands log their calls in s_log, which outlives a test, so a test that relies on it
 * clears it first.
 */
#include "tests/world/fresh_world.h"
#include "tools/capture.h"
#include "tools/scriptasm.h"
#include "world/script.h"
#include "world/team.h"
#include "world/unit.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

using ScriptEngine = FreshWorld;

namespace {

struct ProbeLog {
    int calls = 0;
    uint16_t arg1 = 0;
    uint8_t framePointer = 0, stackPointer = 0;
    std::vector<uint16_t> seen;
};
ProbeLog s_log;

uint16_t Probe_Record(ScriptState *s)
{
    s_log.calls++;
    s_log.arg1 = Script_ArgAt(s, 1);
    s_log.framePointer = s->framePointer;
    s_log.stackPointer = s->stackPointer;
    s_log.seen.push_back(s_log.arg1);
    return 40;
}

uint16_t Probe_Delay(ScriptState *s)
{
    s->delay = Script_ArgAt(s, 1);
    return s->delay;
}

// Asks for a repeat on the first call after the log was cleared and not again. The return value is
// the number of calls so far, which tells the first run from the second.
uint16_t Probe_RepeatOnce(ScriptState *s)
{
    if (s_log.calls++ == 0) Script_RepeatCall(s);
    return static_cast<uint16_t>(s_log.calls);
}

// The added 7 tells a stored result from an untouched one: an argument read beyond the stack gives
// 0, so the result is 7.
uint16_t Probe_DeepArg(ScriptState *s)
{
    return static_cast<uint16_t>(Script_ArgAt(s, 1) + 7);
}

// Slot 4 stays empty.
const ScriptCommand s_probes[SCRIPT_COMMAND_SLOTS] = {Probe_Record, Probe_Delay, Probe_RepeatOnce, nullptr, nullptr,
                                                      Probe_DeepArg};

ScriptSource Source(const std::vector<uint16_t> &code, std::vector<uint16_t> entries = {0})
{
    ScriptSource s;
    s.code = code;
    s.entries = entries;
    return s;
}

ScriptState Started(ScriptImage &image, uint16_t entry = 0)
{
    ScriptState state{};
    Script_InitEngine(&state, &image.program);
    Script_StartEntry(&state, entry);
    return state;
}

// Steps until the script stands at `offset`; fails the test after `limit`.
void RunTo(ScriptState *state, uint32_t offset, int limit = 200)
{
    // The position is compared before each step, so nothing runs if the script already stands
    // there, and a loop such as `JUMP done` is not entered. An ASSERT in a helper returns from the
    // helper alone; the calling test goes on to its own checks.
    for (int i = 0; i < limit && state->instruction != offset; i++) ASSERT_TRUE(Script_Step(state)) << i;
    ASSERT_EQ(state->instruction, offset);
}

}  // namespace

// Bit 15 makes the word a jump with the other 15 bits as its target. Otherwise bits 8 to 12 are
// the opcode; bit 14 takes the low byte as a signed parameter, so 0xFF gives 0xFFFF, and bit 13
// takes the next word. With none of them set the parameter is 0, which is why 0x0105 returns 0 and
// not 5.
TEST_F(ScriptEngine, InstructionWordsDecode) {
    struct Case {
        std::vector<uint16_t> code;
        uint16_t returnValue;
        uint32_t next;
    } cases[] = {
        {{0x8005}, 0, 5},
        {{0x0105}, 0, 1},
        {{0x4105}, 5, 1},
        {{0x41FF}, 0xFFFF, 1},
        {{0x2100, 0x1234}, 0x1234, 2},
        {{0x6105, 0x1234}, 5, 1},   // bit 14 wins: no second word
        {{0x2000, 0x9000}, 0, 0x9000},   // opcode 0 jumps unmasked
    };
    for (const Case &c : cases) {
        ScriptImage image(Source(c.code), s_probes);
        ScriptState state = Started(image);
        state.returnValue = 0;
        EXPECT_TRUE(Script_Step(&state)) << std::hex << c.code[0];
        EXPECT_EQ(state.returnValue, c.returnValue) << std::hex << c.code[0];
        EXPECT_EQ(state.instruction, c.next) << std::hex << c.code[0];
    }
}

// Operands are signed and results keep their low 16 bits: 300 * 300 = 90000 = 0x15F90 gives
// 0x5F90. Division (11) truncates towards zero, so -7 / 2 is -3, while the right shift (12) rounds
// down, so -7 >> 2 is -2. Division and remainder (16) by 0 give 0, and shift counts go modulo 32,
// so 33 shifts by 1.
TEST_F(ScriptEngine, BinaryOperators) {
    struct Case {
        int l, r, op;
        uint16_t result;
    } cases[] = {
        {-7, 2, 11, 0xFFFD}, {-7, 2, 16, 0xFFFF}, {-7, 2, 12, 0xFFFE}, {-7, 2, 13, 0xFFE4}, {-7, 2, 4, 1},
        {-1, 1, 4, 1},       {7, 0, 11, 0},       {7, 0, 16, 0},       {-32768, -1, 11, 0x8000},
        {-7, 32, 12, 0xFFF9}, {3, 33, 13, 6},     {5, 0, 0, 0},        {5, 9, 0, 1},  {0, 0, 1, 0},
        {0, 3, 1, 1},        {4, 4, 2, 1},        {4, 5, 3, 1},        {-2, -2, 5, 1}, {-2, 3, 6, 0},
        {3, 3, 7, 1},        {0x7FFF, 1, 8, 0x8000}, {1, 2, 9, 0xFFFF}, {300, 300, 10, 0x5F90},
        {0x0F0F, 0x00FF, 14, 0x000F}, {0x0F00, 0x00F0, 15, 0x0FF0}, {0x0FF0, 0x00FF, 17, 0x0F0F},
    };
    for (const Case &c : cases) {
        ScriptAsm a;
        a.op(3, c.l).op(3, c.r).op(17, c.op).op(8, 0);
        ScriptImage image(Source(a.words()), s_probes);
        ScriptState state = Started(image);
        RunTo(&state, static_cast<uint32_t>(a.code.size()));
        EXPECT_EQ(state.returnValue, c.result) << c.l << " op " << c.op << " " << c.r;
        EXPECT_EQ(state.stackPointer, 15);
    }
}

// Operator 0 is the logical not, 1 the negation and 2 the bitwise complement. Negating -32768 has
// no 16-bit result and wraps to itself, 0x8000.
TEST_F(ScriptEngine, UnaryOperators) {
    struct Case {
        int value, op;
        uint16_t result;
    } cases[] = {{0, 0, 1}, {5, 0, 0}, {5, 1, 0xFFFB}, {0, 2, 0xFFFF}, {-32768, 1, 0x8000}};
    for (const Case &c : cases) {
        ScriptAsm a;
        a.op(3, c.value).op(16, c.op).op(8, 0);
        ScriptImage image(Source(a.words()), s_probes);
        ScriptState state = Started(image);
        RunTo(&state, static_cast<uint32_t>(a.code.size()));
        EXPECT_EQ(state.returnValue, c.result) << c.value << " op " << c.op;
    }
}

// GOSUB takes two words, one that pushes the frame and one that jumps, which puts `after` at
// offset 3, `done` at 6 and `back` at 11. Arguments count from the last one pushed, so `inner`
// sees 30 as argument 1 and 20 as argument 2.
TEST_F(ScriptEngine, FramesOfNestedSubroutines) {
    const char *source = R"(
        .entry 0 main
main:   PUSH 100
        GOSUB outer
after:  DROP 1
        PUSHRET
        POPVAR 0
done:   JUMP done

outer:  PUSH 20           ; argument 2
        PUSH 30           ; argument 1
        GOSUB inner
back:   DROP 2
        RETFRAME

inner:  RESERVE 1
        PUSHARG 1
        POPLOCAL 1
        PUSHLOCAL 1
        CALL 0            ; records local 1
        DROP 1
        PUSHARG 2
        CALL 0            ; records argument 2
        DROP 1
        SETRET 77
        DROP 1
        RETFRAME
    )";
    ScriptSource s;
    std::string error;
    ASSERT_TRUE(ScriptAsm_Assemble(source, &s, &error)) << error;
    ScriptImage image(s, s_probes);
    ScriptState state = Started(image);
    s_log = {};

    // Into the outer frame: its fp is the index of its one argument.
    for (int i = 0; i < 3; i++) ASSERT_TRUE(Script_Step(&state));
    // PUSH 100 fills index 14, then the return position goes to 13 and the old frame pointer, 17,
    // to 12. The new frame pointer is 12 + 2 = 14.
    EXPECT_EQ(state.framePointer, 14);
    EXPECT_EQ(state.stack[state.framePointer], 100);
    EXPECT_EQ(state.stack[state.framePointer - 2], 17);   // the saved frame pointer
    uint8_t outerFp = state.framePointer;

    RunTo(&state, 11);   // `back` of the outer routine, behind the inner call's jump word
    EXPECT_EQ(s_log.seen, (std::vector<uint16_t>{30, 20}));
    EXPECT_EQ(state.framePointer, outerFp);
    // This is 77 and not the 40 of the probe, because SETRET runs after the last CALL and RETFRAME
    // leaves the value alone.
    EXPECT_EQ(state.returnValue, 77);
    EXPECT_EQ(state.stackPointer, 10);   // main: the argument and the frame; outer: its two arguments

    RunTo(&state, 6);   // `done`
    EXPECT_EQ(state.stackPointer, 15);
    EXPECT_EQ(state.framePointer, 17);
    EXPECT_EQ(state.variables[0], 77);
    std::string listing = ScriptAsm_Disassemble(s.code);
    EXPECT_NE(listing.find("JUMP 6"), std::string::npos) << listing;
}

// Local n of a frame lies at framePointer - 2 - n. At top level the frame pointer is 17, so local
// 1 is index 14, the first word pushed (9), and local 2 is index 13 (4). Local 0 would be index
// 15, outside the stack.
TEST_F(ScriptEngine, TopLevelLocalOneIsTheBottomWord) {
    ScriptAsm a;
    a.op(3, 9).op(3, 4).op(6, 1).op(8, 0).op(6, 2).op(9, 1);
    ScriptImage image(Source(a.words()), s_probes);
    ScriptState state = Started(image);
    RunTo(&state, static_cast<uint32_t>(a.code.size()));
    EXPECT_EQ(state.returnValue, 9);
    EXPECT_EQ(state.variables[1], 4);
}

// The step's result and the stop are separate answers. A pop on an empty stack stops the script,
// yet the step returns true; a call of an empty slot returns false, yet the script stays active. A
// binary operator on an empty stack reports twice, once for each missing operand.
TEST_F(ScriptEngine, ErrorsAndWhatTheyStop) {
    struct Case {
        const char *what;
        std::vector<uint16_t> code;
        int steps;              // the last of them is checked
        const char *message;    // expected in every report
        int reports;
        bool stopped, result;
    } cases[] = {
        {"opcode 19", {0x1300}, 1, "Unknown opcode 19", 1, true, false},
        {"opcode 2 p 2", {0x4202}, 1, "Unknown parameter 2 for opcode 2", 1, true, false},
        {"opcode 8 p -1", {0x48FF}, 1, "Unknown parameter -1 for opcode 8", 1, true, false},
        {"opcode 16 p 3", {0x5003}, 1, "Unknown parameter 3 for opcode 16", 1, true, false},
        {"opcode 17 p 18", {0x4301, 0x4302, 0x5112}, 3, "Unknown parameter 18 for opcode 17", 1, true, false},
        {"empty slot", {0x4E04, 0x4109}, 1, "Unknown function 4 for opcode 14", 1, false, false},
        {"slot 64", {0x4E40}, 1, "Unknown function 64 for opcode 14", 1, false, false},
        {"pop on empty", {0x0800}, 1, "Stack Overflow", 1, true, true},
        {"binop on empty", {0x5108}, 1, "Stack Overflow", 2, true, true},
        {"top-level local 0", {0x4600}, 1, "Stack Overflow", 1, true, false},
        {"top-level argument 1", {0x4701}, 1, "Stack Overflow", 1, true, false},
        {"negative local index", {0x4A14}, 1, "Stack Overflow", 1, true, false},
        {"jz on empty", {0x2F00, 0x0000}, 1, "Stack Overflow", 1, true, false},
        {"retframe with one word", {0x4301, 0x4801}, 2, "Stack Overflow", 1, true, false},
        {"retentry with one word", {0x4301, 0x1200}, 2, "Stack Overflow", 1, true, false},
        {"argument beyond the stack", {0x4E05}, 1, "Stack Overflow", 1, true, true},
        {"variable 5", {0x4505}, 1, "Unknown variable 5", 1, true, false},
        {"variable -1", {0x4301, 0x49FF}, 2, "Unknown variable -1", 1, true, false},
        {"drop below the bottom", {0x4C01}, 1, "Stack Overflow", 1, true, false},
        {"reserve beyond the top", {0x4D10}, 1, "Stack Overflow", 1, true, false},
        {"running past the end", {0x4105}, 2, "Position 1 outside the code", 1, true, false},
        {"jump beyond the end", {0x8010}, 2, "Position 16 outside the code", 1, true, false},
        {"parameter word missing", {0x2100}, 1, "Position 1 outside the code", 1, true, false},
    };
    for (const Case &c : cases) {
        ScriptImage image(Source(c.code), s_probes);
        ScriptState state = Started(image);
        state.returnValue = 3;
        StderrCapture capture;
        bool result = true;
        for (int i = 0; i < c.steps; i++) result = Script_Step(&state);
        std::string err = capture.text();
        EXPECT_EQ(result, c.result) << c.what;
        EXPECT_EQ(!Script_IsActive(&state), c.stopped) << c.what;
        int reports = 0;
        for (size_t at = 0; (at = err.find("[SCRIPT] ", at)) != std::string::npos; at++) reports++;
        EXPECT_EQ(reports, c.reports) << c.what << ": " << err;
        std::string line = std::string("[SCRIPT] ") + c.message + "; Type: Unknown; Index: 0; Type: 0;\n";
        EXPECT_NE(err.find(line), std::string::npos) << c.what << ": " << err;
    }
}

// The stack has 15 words and fills from index 14 down to 0. The refused push must not overwrite
// anything, so index 0 still holds 15, the last value that fitted.
TEST_F(ScriptEngine, StackEdges) {
    // A sixteenth push reports and stops, but the step counts as done.
    ScriptAsm a;
    for (int i = 0; i < 16; i++) a.op(3, i + 1);
    ScriptImage image(Source(a.words()), s_probes);
    ScriptState state = Started(image);
    StderrCapture capture;
    for (int i = 0; i < 15; i++) ASSERT_TRUE(Script_Step(&state));
    EXPECT_EQ(state.stackPointer, 0);
    EXPECT_TRUE(Script_Step(&state));
    EXPECT_FALSE(Script_IsActive(&state));
    EXPECT_EQ(state.stack[0], 15);
    EXPECT_NE(capture.text().find("Stack Overflow"), std::string::npos);

    // An empty slot is skipped: the next step runs what follows the call.
    ScriptImage skip(Source({0x4E04, 0x4109}), s_probes);
    ScriptState s2 = Started(skip);
    s2.returnValue = 3;
    StderrCapture quiet;
    EXPECT_FALSE(Script_Step(&s2));
    EXPECT_EQ(s2.returnValue, 3);
    EXPECT_TRUE(Script_Step(&s2));
    EXPECT_EQ(s2.returnValue, 9);

    // A command that reads beyond the stack still has its result stored.
    ScriptImage deep(Source({0x4E05}), s_probes);
    ScriptState s3 = Started(deep);
    EXPECT_TRUE(Script_Step(&s3));
    EXPECT_EQ(s3.returnValue, 7);
}

// A saved state can hold any pointer values, so a step has to check them before it touches the
// stack. A push or pop at 200 stops the script but counts as done; argument 1 at frame pointer
// 255, and a drop that moves 250 to 252, stop it with false.
TEST_F(ScriptEngine, SavedStateOutsideItsBoundsStopsCleanly) {
    ScriptImage image(Source({0x4301, 0x0800, 0x4701, 0x4C02}), s_probes);
    struct Case {
        uint32_t instruction;
        uint8_t fp, sp;
        bool result;
    } cases[] = {
        {1000, 17, 15, false}, {0, 17, 200, true}, {1, 17, 200, true}, {2, 255, 10, false}, {3, 17, 250, false},
    };
    StderrCapture capture;
    for (const Case &c : cases) {
        ScriptState state = Started(image);
        state.instruction = c.instruction;
        state.framePointer = c.fp;
        state.stackPointer = c.sp;
        EXPECT_EQ(Script_Step(&state), c.result) << c.instruction;
        EXPECT_FALSE(Script_IsActive(&state)) << c.instruction;
    }
}

// The push is at offset 0, the call at 1, the drop at 2 and the two-word call at 3 and 4. The
// third step runs although the delay is already 12: Script_Step does not wait, so its caller has
// to mind the delay.
TEST_F(ScriptEngine, CommandsMayDelayAndRepeatTheirCall) {
    ScriptAsm a;
    a.op(3, 12).call(1).op(12, 1).opLong(14, 2).op(1, 5);
    ScriptImage image(Source(a.words()), s_probes);
    ScriptState state = Started(image);
    s_log = {};
    for (int i = 0; i < 3; i++) ASSERT_TRUE(Script_Step(&state));
    EXPECT_EQ(state.delay, 12);
    EXPECT_EQ(state.returnValue, 12);
    ASSERT_TRUE(Script_Step(&state));   // the two-word call asks for itself again
    // Back to 3 and not 4, since the repeat rewinds over the parameter word too. The result of the
    // first call is stored all the same.
    EXPECT_EQ(state.instruction, 3u);
    EXPECT_EQ(state.returnValue, 1);
    ASSERT_TRUE(Script_Step(&state));
    EXPECT_EQ(state.instruction, 5u);
    EXPECT_EQ(state.returnValue, 2);
}

// A called entry works like an interruption: Script_CallEntry saves the return value and the
// position, and RETENTRY (0x1200) puts both back. So 5 returns after the entry has set 9, and the
// script goes on at 1. There is one level only, and the stack must end up empty again.
TEST_F(ScriptEngine, EntriesAndSubroutineEntries) {
    ScriptSource s = Source({0x4105, 0x4106, 0x4109, 0x1200, 0x410B}, {0, 0, 2, 4});
    ScriptImage image(s, s_probes);
    ScriptState state = Started(image, 258);   // modulo 256: entry 2
    EXPECT_EQ(state.instruction, 2u);

    state = Started(image, 0);
    ASSERT_TRUE(Script_Step(&state));
    EXPECT_EQ(state.returnValue, 5);
    Script_CallEntry(&state, 2);
    EXPECT_EQ(state.inSubroutine, 1);
    EXPECT_EQ(state.instruction, 2u);
    Script_CallEntry(&state, 3);   // ignored while inside
    EXPECT_EQ(state.instruction, 2u);
    ASSERT_TRUE(Script_Step(&state));
    EXPECT_EQ(state.returnValue, 9);
    ASSERT_TRUE(Script_Step(&state));   // RETENTRY
    EXPECT_EQ(state.returnValue, 5);
    EXPECT_EQ(state.instruction, 1u);
    EXPECT_EQ(state.inSubroutine, 0);
    EXPECT_EQ(state.stackPointer, 15);

    // An entry beyond the table leaves the script stopped.
    state = Started(image, 4);
    EXPECT_FALSE(Script_IsActive(&state));
    EXPECT_FALSE(Script_Step(&state));
}

// The delay, the return value, the variables and the stack words stay; the position, both pointers
// and the subroutine flag are set back. A caller that wants a blank state must clear it itself, as
// Started does with its `{}`.
TEST_F(ScriptEngine, ResetKeepsVariablesAndStack) {
    ScriptImage image(Source({0x4105}), s_probes);
    ScriptState state{};
    state.delay = 4;
    state.returnValue = 8;
    state.variables[4] = 0x4003;
    state.stack[14] = 77;
    state.stackPointer = 3;
    state.framePointer = 2;
    state.inSubroutine = 1;
    Script_InitEngine(&state, &image.program);
    EXPECT_EQ(state.program, &image.program);
    EXPECT_FALSE(Script_IsActive(&state));
    EXPECT_EQ(state.framePointer, 17);
    EXPECT_EQ(state.stackPointer, 15);
    EXPECT_EQ(state.inSubroutine, 0);
    EXPECT_EQ(state.delay, 4);
    EXPECT_EQ(state.returnValue, 8);
    EXPECT_EQ(state.variables[4], 0x4003);
    EXPECT_EQ(state.stack[14], 77);
    Script_InitEngine(nullptr, &image.program);
    EXPECT_FALSE(Script_Step(nullptr));
}

// The counts alone would let entry 3 of 27 and word 5 of 100 through, so the engine has to look at
// the blocks as well as at the counts.
TEST_F(ScriptEngine, ProgramThatFailedToLoadRunsNothing) {
    ScriptProgram empty{};
    empty.entryCount = 27;   // counts survive a failed load; the blocks do not
    empty.codeWordCount = 100;
    ScriptState state{};
    Script_InitEngine(&state, &empty);
    Script_StartEntry(&state, 3);
    EXPECT_FALSE(Script_IsActive(&state));
    EXPECT_FALSE(Script_Step(&state));
    state.instruction = 5;   // as a saved game might leave it
    StderrCapture capture;
    EXPECT_FALSE(Script_Step(&state));
    EXPECT_NE(capture.text().find("outside the code"), std::string::npos);
}

namespace {

// One generator drives both the code and the commands. The test seeds it, so a failure can be
// repeated; one more draw anywhere shifts all that follow.
std::mt19937 s_fuzzRandom;

// Reads arguments 0 to 19, partly beyond the 15-word stack. That may stop the script, and the
// repeat or entry call then acts on a stopped state, which the engine must bear too.
uint16_t Fuzz_Command(ScriptState *s)
{
    uint16_t n = static_cast<uint16_t>(s_fuzzRandom() % 20);
    uint16_t v = Script_ArgAt(s, n);
    if (s_fuzzRandom() % 8 == 0) Script_RepeatCall(s);
    if (s_fuzzRandom() % 16 == 0) Script_CallEntry(s, static_cast<uint16_t>(s_fuzzRandom()));
    return v;
}

}  // namespace

TEST_F(ScriptEngine, RandomCodeAndStatesStayInsideTheirBounds) {
    ScriptCommand table[SCRIPT_COMMAND_SLOTS];
    for (int i = 0; i < SCRIPT_COMMAND_SLOTS; i++) table[i] = i % 7 == 3 ? nullptr : Fuzz_Command;
    s_fuzzRandom.seed(1234);
    StderrCapture capture;
    long steps = 0;
    for (int program = 0; program < 200; program++) {
        ScriptSource s;
        size_t words = 1 + s_fuzzRandom() % 64;
        for (size_t i = 0; i < words; i++) {
            uint16_t w = static_cast<uint16_t>(s_fuzzRandom());
            // Mostly operations with small parameters, so that runs get long.
            if (s_fuzzRandom() % 4 != 0) w = static_cast<uint16_t>((w & 0x7F1F) % 0x7300 | 0x4000);
            if (s_fuzzRandom() % 8 == 0) w = static_cast<uint16_t>(0x8000 | s_fuzzRandom() % (words + 4));
            s.code.push_back(w);
        }
        for (int e = 0; e < 4; e++) s.entries.push_back(static_cast<uint16_t>(s_fuzzRandom() % (words + 2)));
        ScriptImage image(s, table);
        ScriptState state{};
        for (int run = 0; run < 100; run++) {
            Script_InitEngine(&state, &image.program);
            Script_StartEntry(&state, static_cast<uint16_t>(s_fuzzRandom() % 6));
            if (run % 3 == 1) {   // a state as a damaged saved game leaves it
                state.instruction = s_fuzzRandom() % (words + 3);
                state.framePointer = static_cast<uint8_t>(s_fuzzRandom());
                state.stackPointer = static_cast<uint8_t>(s_fuzzRandom() % 20);
                for (uint16_t &v : state.variables) v = static_cast<uint16_t>(s_fuzzRandom());
            }
            // Random code may loop for good, so a run ends after 100 steps at the latest.
            for (int i = 0; i < 100 && Script_IsActive(&state); i++, steps++) Script_Step(&state);
        }
    }
    capture.text();
    // There are 200 * 100 = 20000 runs, so this demands more than one step a run on average and
    // keeps the test from passing on scripts that all stop at once.
    EXPECT_GT(steps, 20000);
}

TEST_F(ScriptEngine, ErrorLinesNameTheRunningObject) {
    Unit unit{};
    unit.o.index = 7;
    unit.o.type = 9;
    Team team{};
    team.index = 3;
    team.action = 2;
    struct Case {
        Object *object;
        Unit *unit;
        Team *team;
        const char *expected;
    } cases[] = {
        {&unit.o, &unit, nullptr, "[SCRIPT] Stack Overflow; Type: Unit; Index: 7; Type: 9;\n"},
        {nullptr, nullptr, &team, "[SCRIPT] Stack Overflow; Type: Team; Index: 3; Type: 2;\n"},
        {nullptr, nullptr, nullptr, "[SCRIPT] Stack Overflow; Type: Unknown; Index: 0; Type: 0;\n"},
    };
    for (const Case &c : cases) {
        g_scriptObject = c.object;
        g_scriptUnit = c.unit;
        g_scriptTeam = c.team;
        StderrCapture capture;
        Script_ReportError("Stack Overflow");
        EXPECT_EQ(capture.text(), c.expected);
    }
    // Set back to null because the tests that expect `Type: Unknown` depend on the same globals.
    g_scriptObject = nullptr;
    g_scriptUnit = nullptr;
    g_scriptTeam = nullptr;
    StderrCapture capture;
    Script_ReportError("%s", std::string(400, 'x').c_str());   // cut to 255 characters
    EXPECT_EQ(capture.text(), "[SCRIPT] " + std::string(255, 'x') + "; Type: Unknown; Index: 0; Type: 0;\n");
}
