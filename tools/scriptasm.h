// A small assembler for compiled script files, so that tests write programs
// as readable source: a builder (ScriptAsm) for code words with labels, a
// text assembler over it, the writer of the chunked file (TEXT, ORDR, DATA)
// with knobs for damaged files, and a disassembler for failure messages.
#pragma once

#include "tools/bytes.h"
#include "world/script.h"

#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <vector>

struct ScriptAsm {
    std::vector<uint16_t> code;

    int label();                              // a new, unbound label
    ScriptAsm &bind(int label);               // the label stands here
    bool bound(int label) const;
    uint16_t offset(int label) const;         // the bound word offset
    ScriptAsm &word(uint16_t w);
    // p = 0 gives the plain one-word form; -128..127 the short form; else the
    // two-word form.
    ScriptAsm &op(int opcode, int p = 0);
    ScriptAsm &opLong(int opcode, int p);
    ScriptAsm &jump(int label);               // one bit-15 word
    ScriptAsm &jz(int label);                 // always the two-word form
    ScriptAsm &call(int slot);                // always one word
    ScriptAsm &sub(int label);                // FRAME, then a jump word to the label
    // Pushes the arguments so that argument 1 is the top word, calls the
    // slot and drops them again.
    ScriptAsm &command(int slot, std::initializer_list<int> args = {});
    ScriptAsm &command(int slot, std::span<const int> args);
    std::vector<uint16_t> words() const;      // with every label resolved

private:
    struct Fixup {
        size_t at;
        int label;
        uint16_t bits;
    };
    std::vector<int> labels;
    std::vector<Fixup> fixups;
};

struct ScriptFileOptions {
    bool reversed = false;       // chunks in the order DATA, ORDR, TEXT
    bool noText = false, noOrdr = false, noData = false;
    bool emptyOrdr = false, emptyData = false;
    bool oddOrdr = false, oddData = false;   // one stray byte after the words
    bool notForm = false;        // "FORX" in place of "FORM"
    const Bytes *rawText = nullptr;          // the TEXT chunk's bytes as given
};

struct ScriptSource {
    std::vector<std::string> texts;
    std::vector<uint16_t> entries;
    std::vector<uint16_t> code;
};

// The TEXT chunk data of the texts: the offset table, then the texts.
Bytes ScriptFile_TextChunk(const std::vector<std::string> &texts);
Bytes ScriptFile_Build(const ScriptSource &source, const ScriptFileOptions &options = {});

// Source: one statement a line, ';' starts a comment. "name:" binds a label;
// ".entry N label", ".text \"...\"" (\n \t \" \\ escapes), ".word N".
// Mnemonics: JMP16 x, SETRET n, PUSHRET, FRAME, PUSH n, PUSHLONG n, PUSHVAR v,
// PUSHLOCAL n, PUSHARG n, POPRET, RETFRAME, POPVAR v, POPLOCAL n, POPARG n,
// DROP n, RESERVE n, CALL slot, JZ x, NOT, NEG, COMPL, BINOP k, the operators
// AND OR EQ NE LT LE GT GE ADD SUB MUL DIV SAR SHL BAND BOR MOD XOR, RETENTRY,
// JUMP x, GOSUB x, CMD slot args..., OP opcode p, OPLONG opcode p. x is a label
// or a number. False with a message naming the line on an error.
bool ScriptAsm_Assemble(std::string_view text, ScriptSource *out, std::string *error);

std::string ScriptAsm_Disassemble(std::span<const uint16_t> code);

// A program in memory, as the loader would leave it, over the source's words.
struct ScriptImage {
    Bytes text, entries, code;
    ScriptProgram program{};

    ScriptImage(const ScriptSource &source, const ScriptCommand *commands);
    // A file loaded over the image while it was installed leaves its own memory in program.
    ~ScriptImage() { Script_FreeProgram(&program); }
    ScriptImage(const ScriptImage &) = delete;
    ScriptImage &operator=(const ScriptImage &) = delete;
};

// Calls one command of a table the way a script does: the arguments pushed
// onto the state's stack (argument 1 on top), the call, and the arguments
// dropped again. The state's stack pointer must come back unchanged (sets
// *balanced). Returns the command's result.
uint16_t ScriptAsm_CallCommand(const ScriptCommand *table, int slot, ScriptState *state,
                               std::initializer_list<uint16_t> args, bool *balanced = nullptr);
