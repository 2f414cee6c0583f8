/*
 * Turns script source into code words, packs them into a chunked file or an in-memory program, and
 * prints words back as text. The text assembler reads one line at a time and drives a ScriptAsm,
 * which appends words and notes a fixup for each jump to a label. Those targets are filled in only
 * when words() runs, so forward jumps work as long as the label is bound by then. Label offsets
 * count 16-bit words, not bytes.
 */
#include "tools/scriptasm.h"

#include "tools/chunk.h"

#include <cassert>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <sstream>

int ScriptAsm::label()
{
    // -1 marks the label as unbound; its index in the list is the handle the caller keeps.
    labels.push_back(-1);
    return static_cast<int>(labels.size()) - 1;
}

ScriptAsm &ScriptAsm::bind(int l)
{
    // The label takes the index of the next word to be appended. Since fixups are resolved later,
    // a second bind moves the target of earlier jumps too.
    labels.at(l) = static_cast<int>(code.size());
    return *this;
}

bool ScriptAsm::bound(int l) const
{
    return labels.at(l) >= 0;
}

uint16_t ScriptAsm::offset(int l) const
{
    // An unbound label holds -1, which the cast would turn into the offset 0xFFFF.
    assert(bound(l));
    return static_cast<uint16_t>(labels.at(l));
}

ScriptAsm &ScriptAsm::word(uint16_t w)
{
    code.push_back(w);
    return *this;
}

ScriptAsm &ScriptAsm::op(int opcode, int p)
{
    if (p == 0) return word(static_cast<uint16_t>(opcode << 8));
    // Bit 0x4000 marks a signed parameter in the low byte: op(3, -2) gives 0x43FE. op(3, 200)
    // doesn't fit and becomes 0x2300, 0x00C8.
    if (p >= -128 && p <= 127) return word(static_cast<uint16_t>(0x4000 | opcode << 8 | (p & 0xFF)));
    return opLong(opcode, p);
}

ScriptAsm &ScriptAsm::opLong(int opcode, int p)
{
    word(static_cast<uint16_t>(0x2000 | opcode << 8));
    return word(static_cast<uint16_t>(p));
}

ScriptAsm &ScriptAsm::jump(int l)
{
    // Recorded before the placeholder is appended, so code.size() is the placeholder's own index.
    // A label bound at 5 later turns it into 0x8005.
    fixups.push_back({code.size(), l, 0x8000});
    return word(0);
}

ScriptAsm &ScriptAsm::jz(int l)
{
    // Opcode 15 with the two-word bit. The target fills the whole second word, so its fixup adds
    // no flag bits.
    word(0x2F00);
    fixups.push_back({code.size(), l, 0});
    return word(0);
}

ScriptAsm &ScriptAsm::call(int slot)
{
    // The short-form bit is set even for slot 0, where op() would leave it out; slot 3 gives
    // 0x4E03.
    return word(static_cast<uint16_t>(0x4E00 | (slot & 0xFF)));
}

ScriptAsm &ScriptAsm::sub(int l)
{
    // Opcode 2 with parameter 1, the same word that FRAME assembles to; it must come directly
    // before the jump.
    word(0x4201);
    return jump(l);
}

ScriptAsm &ScriptAsm::command(int slot, std::initializer_list<int> args)
{
    return command(slot, std::span<const int>(args.begin(), args.size()));
}

ScriptAsm &ScriptAsm::command(int slot, std::span<const int> args)
{
    // Walks from the last argument to the first so that the first ends on top: command(7, {1, 2})
    // gives 0x4302, 0x4301, 0x4E07, 0x4C02.
    for (auto it = args.end(); it != args.begin();) op(3, *--it);
    call(slot);
    // Without arguments there is nothing to drop, and the command is the call word alone.
    if (args.size() > 0) op(12, static_cast<int>(args.size()));
    return *this;
}

std::vector<uint16_t> ScriptAsm::words() const
{
    // Patches a copy, so code keeps its zero placeholders and the builder can grow further and be
    // resolved again.
    std::vector<uint16_t> out = code;
    for (const Fixup &f : fixups) out[f.at] = static_cast<uint16_t>(f.bits | offset(f.label));
    return out;
}

Bytes ScriptFile_TextChunk(const std::vector<std::string> &texts)
{
    ByteWriter table, strings;
    // Offsets count from the start of the chunk, so the first text begins right after the two-byte
    // table entries: "ab" and "c" get 4 and 7.
    size_t start = 2 * texts.size();
    for (const std::string &t : texts) {
        table.be16(static_cast<uint16_t>(start + strings.size()));
        strings.cstr(t);
    }
    table.bytes(strings.out);
    return table.out;
}

static Bytes ScriptFile_Words(const std::vector<uint16_t> &words, bool odd)
{
    ByteWriter w;
    for (uint16_t v : words) w.be16(v);
    if (odd) w.u8(0xEE);
    return w.out;
}

Bytes ScriptFile_Build(const ScriptSource &source, const ScriptFileOptions &options)
{
    Bytes text = options.rawText != nullptr ? *options.rawText : ScriptFile_TextChunk(source.texts);
    Bytes ordr = options.emptyOrdr ? Bytes{} : ScriptFile_Words(source.entries, options.oddOrdr);
    Bytes data = options.emptyData ? Bytes{} : ScriptFile_Words(source.code, options.oddData);
    // An empty TEXT chunk is never written, so a source without texts gives a file without one.
    // ORDR and DATA differ: emptyOrdr still writes the chunk, noOrdr leaves it out.
    bool withText = !options.noText && !text.empty();

    ChunkWriter file("FORM", "EMC2");
    if (!options.reversed) {
        if (withText) file.chunk("TEXT", text);
        if (!options.noOrdr) file.chunk("ORDR", ordr);
        if (!options.noData) file.chunk("DATA", data);
    } else {
        if (!options.noData) file.chunk("DATA", data);
        if (!options.noOrdr) file.chunk("ORDR", ordr);
        if (withText) file.chunk("TEXT", text);
    }
    Bytes out = file.build();
    // Patched after the build, so everything but the fourth letter stays as in a good file.
    if (options.notForm) out[3] = 'X';
    return out;
}

namespace {

struct Statement {
    std::string mnemonic;
    std::vector<std::string> operands;
};

const std::map<std::string, int> &BinaryOperators()
{
    // The values are parameters of opcode 17, so EQ assembles to the same word as BINOP 2.
    static const std::map<std::string, int> ops = {
        {"AND", 0}, {"OR", 1}, {"EQ", 2}, {"NE", 3}, {"LT", 4}, {"LE", 5}, {"GT", 6}, {"GE", 7}, {"ADD", 8},
        {"SUB", 9}, {"MUL", 10}, {"DIV", 11}, {"SAR", 12}, {"SHL", 13}, {"BAND", 14}, {"BOR", 15}, {"MOD", 16},
        {"XOR", 17},
    };
    return ops;
}

// Simple operations: mnemonic -> opcode and whether it takes one operand.
const std::map<std::string, std::pair<int, int>> &SimpleOps()
{
    // A second value of -1 means the statement supplies the parameter; otherwise it is fixed.
    // PUSHRET and FRAME share opcode 2 and differ only in 0 and 1.
    static const std::map<std::string, std::pair<int, int>> ops = {
        {"SETRET", {1, -1}}, {"PUSHRET", {2, 0}}, {"FRAME", {2, 1}}, {"PUSH", {3, -1}}, {"PUSHVAR", {5, -1}},
        {"PUSHLOCAL", {6, -1}}, {"PUSHARG", {7, -1}}, {"POPRET", {8, 0}}, {"RETFRAME", {8, 1}},
        {"POPVAR", {9, -1}}, {"POPLOCAL", {10, -1}}, {"POPARG", {11, -1}}, {"DROP", {12, -1}},
        {"RESERVE", {13, -1}}, {"CALL", {14, -1}}, {"NOT", {16, 0}}, {"NEG", {16, 1}}, {"COMPL", {16, 2}},
        {"BINOP", {17, -1}}, {"RETENTRY", {18, 0}},
    };
    return ops;
}

bool ParseNumber(const std::string &s, int *value)
{
    if (s.empty()) return false;
    char *end = nullptr;
    // Base 0 takes decimal, 0x hexadecimal and octal with a leading 0, so 010 is 8.
    long v = strtol(s.c_str(), &end, 0);
    // The range joins signed and unsigned 16-bit values: -1 and 65535 both pass, and as a plain
    // word both are 0xFFFF. Trailing characters make the text a name, not a number.
    if (*end != '\0' || v < -32768 || v > 65535) return false;
    *value = static_cast<int>(v);
    return true;
}

// Reads the first quoted string at or after pos. It succeeds only on reaching the closing quote;
// otherwise out may hold a partial text.
bool ParseString(const std::string &line, size_t pos, std::string *out)
{
    pos = line.find('"', pos);
    if (pos == std::string::npos) return false;
    out->clear();
    for (size_t i = pos + 1; i < line.size(); i++) {
        char c = line[i];
        if (c == '"') return true;
        if (c == '\\' && i + 1 < line.size()) {
            char e = line[++i];
            // Any escaped character other than n and t stands for itself, which covers the quote
            // and the backslash.
            c = e == 'n' ? '\n' : e == 't' ? '\t' : e;
        }
        out->push_back(c);
    }
    return false;
}

}  // namespace

// Emits code line by line, then resolves entries and jumps once all labels are known. The result
// is gathered in a local and copied to out at the very end, so a failed source leaves out
// untouched.
bool ScriptAsm_Assemble(std::string_view text, ScriptSource *out, std::string *error)
{
    ScriptAsm a;
    std::map<std::string, int> labels;
    std::vector<std::pair<int, std::string>> entries;   // number, label
    ScriptSource result;
    // The first mention of a name creates its label, be it a jump or the binding itself.
    auto labelOf = [&](const std::string &name) {
        auto it = labels.find(name);
        if (it != labels.end()) return it->second;
        return labels[name] = a.label();
    };
    std::istringstream lines{std::string(text)};
    std::string line;
    int number = 0;
    auto fail = [&](const std::string &what) {
        if (error != nullptr) *error = "line " + std::to_string(number) + ": " + what + ": " + line;
        return false;
    };
    while (std::getline(lines, line)) {
        number++;
        // A ';' outside a string starts the comment.
        std::string body;
        bool quoted = false;
        for (size_t i = 0; i < line.size() && (quoted || line[i] != ';'); i++) {
            if (line[i] == '"' && (i == 0 || line[i - 1] != '\\')) quoted = !quoted;
            body.push_back(line[i]);
        }
        std::istringstream words(body);
        Statement st;
        if (!(words >> st.mnemonic)) continue;
        if (st.mnemonic.back() == ':') {
            st.mnemonic.pop_back();
            a.bind(labelOf(st.mnemonic));
            // A label may share its line with a statement, so the next word is taken as the
            // mnemonic.
            if (!(words >> st.mnemonic)) continue;
        }
        // Matched before the line is split and upper-cased, because the string may hold spaces. So
        // .text must be in lower case, while other statements may be in either.
        if (st.mnemonic == ".text") {
            std::string s;
            if (!ParseString(body, body.find(".text") + 5, &s)) return fail("bad string");
            result.texts.push_back(s);
            continue;
        }
        for (std::string w; words >> w;) st.operands.push_back(w);
        // Only the mnemonic is upper-cased; label names stay case-sensitive.
        for (char &c : st.mnemonic) c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
        auto operand = [&](size_t i, int *value) { return i < st.operands.size() && ParseNumber(st.operands[i], value); };
        // A label or a number, as the target of a jump.
        auto target = [&](std::string *name, int *value) {
            if (st.operands.size() != 1) return false;
            // A number wins over a name, so a label called 10 can't be reached by a jump.
            if (ParseNumber(st.operands[0], value)) return true;
            *name = st.operands[0];
            return true;
        };
        int v = 0, w = 0;
        std::string name;
        if (st.mnemonic == ".ENTRY") {
            if (st.operands.size() != 2 || !operand(0, &v)) return fail("bad entry");
            entries.push_back({v, st.operands[1]});
        } else if (st.mnemonic == ".WORD") {
            if (!operand(0, &v)) return fail("bad word");
            a.word(static_cast<uint16_t>(v));
        } else if (auto simple = SimpleOps().find(st.mnemonic); simple != SimpleOps().end()) {
            auto [opcode, fixed] = simple->second;
            if (fixed >= 0) {
                if (!st.operands.empty()) return fail("no operand expected");
                a.op(opcode, fixed);
            } else {
                if (st.operands.size() != 1 || !operand(0, &v)) return fail("one number expected");
                // CALL goes through call() because op() would spend two words on a slot above 127.
                if (opcode == 14) a.call(v);
                else a.op(opcode, v);
            }
        } else if (auto binary = BinaryOperators().find(st.mnemonic); binary != BinaryOperators().end()) {
            if (!st.operands.empty()) return fail("no operand expected");
            a.op(17, binary->second);
        } else if (st.mnemonic == "PUSHLONG") {
            if (!operand(0, &v)) return fail("one number expected");
            // Forces the two-word form even for small values: PUSHLONG 5 gives 0x2300, 0x0005.
            a.opLong(3, v);
        } else if (st.mnemonic == "OP" || st.mnemonic == "OPLONG") {
            if (!operand(0, &v) || !operand(1, &w)) return fail("opcode and parameter expected");
            if (st.mnemonic == "OP") a.op(v, w);
            else a.opLong(v, w);
        } else if (st.mnemonic == "CMD") {
            if (!operand(0, &v)) return fail("slot expected");
            std::vector<int> args;
            for (size_t i = 1; i < st.operands.size(); i++) {
                if (!operand(i, &w)) return fail("bad argument");
                args.push_back(w);
            }
            a.command(v, args);
        } else if (st.mnemonic == "JUMP" || st.mnemonic == "JZ" || st.mnemonic == "GOSUB" || st.mnemonic == "JMP16") {
            if (!target(&name, &v)) return fail("one target expected");
            // target() leaves the name empty when the operand was a number, and that number is
            // then in v.
            if (!name.empty()) {
                int l = labelOf(name);
                if (st.mnemonic == "JUMP") a.jump(l);
                else if (st.mnemonic == "JZ") a.jz(l);
                else if (st.mnemonic == "GOSUB") a.sub(l);
                else return fail("JMP16 takes a number");
            } else if (st.mnemonic == "JUMP") {
                a.word(static_cast<uint16_t>(0x8000 | (v & 0x7FFF)));
            } else if (st.mnemonic == "JZ") {
                a.opLong(15, v);
            } else if (st.mnemonic == "JMP16") {
                a.opLong(0, v);
            } else {
                return fail("GOSUB takes a label");
            }
        } else {
            return fail("unknown mnemonic");
        }
    }
    number = 0;
    line.clear();
    // Must come before offset() and words(), which assert that the labels they use are bound.
    for (auto &[name, l] : labels) {
        if (!a.bound(l)) return fail("label " + name + " is never bound");
    }
    for (auto &[entry, name] : entries) {
        int value;
        uint16_t offset;
        if (ParseNumber(name, &value)) offset = static_cast<uint16_t>(value);
        else if (labels.count(name)) offset = a.offset(labels[name]);
        else return fail("entry label " + name + " unknown");
        if (entry < 0 || entry > 255) return fail("entry number out of range");
        // The table grows to the highest entry number and gaps hold 0: a lone entry 2 gives three
        // entries. A repeated number keeps the last offset.
        if (result.entries.size() <= static_cast<size_t>(entry)) result.entries.resize(entry + 1, 0);
        result.entries[entry] = offset;
    }
    result.code = a.words();
    *out = result;
    return true;
}

std::string ScriptAsm_Disassemble(std::span<const uint16_t> code)
{
    static const char *const names[19] = {"JMP16", "SETRET", "PUSHRET/FRAME", "PUSH", "PUSH", "PUSHVAR",
                                           "PUSHLOCAL", "PUSHARG", "POPRET/RETFRAME", "POPVAR", "POPLOCAL",
                                           "POPARG", "DROP", "RESERVE", "CALL", "JZ", "UNARY", "BINOP", "RETENTRY"};
    std::string out;
    char line[64];
    for (size_t i = 0; i < code.size(); i++) {
        uint16_t w = code[i];
        size_t at = i;
        // Bit 15 is tested first, since the other 15 bits of a jump are all target and not flags.
        if (w & 0x8000) {
            snprintf(line, sizeof(line), "%4zu: %04X  JUMP %u\n", at, w, w & 0x7FFF);
            out += line;
            continue;
        }
        int opcode = (w >> 8) & 0x1F;
        int p = 0;
        // The cast restores the sign, so 0x43FE prints as PUSH -2.
        if (w & 0x4000) p = static_cast<int8_t>(w & 0xFF);
        else if ((w & 0x2000) && i + 1 < code.size()) p = code[++i];
        const char *name = opcode < 19 ? names[opcode] : "?";
        snprintf(line, sizeof(line), "%4zu: %04X  %s %d\n", at, w, name, p);
        out += line;
    }
    return out;
}

// Entries are stored in the machine's byte order but code words big-endian. The program points
// into this object's own buffers, so they must stay unchanged while it is in use, and ownsMemory
// is 0.
ScriptImage::ScriptImage(const ScriptSource &source, const ScriptCommand *commands)
{
    text = ScriptFile_TextChunk(source.texts);
    for (uint16_t e : source.entries) {
        uint8_t native[2];
        memcpy(native, &e, 2);
        entries.push_back(native[0]);
        entries.push_back(native[1]);
    }
    ByteWriter w;
    for (uint16_t v : source.code) w.be16(v);
    code = w.out;
    program.text = source.texts.empty() ? nullptr : text.data();
    program.textLength = source.texts.empty() ? 0 : static_cast<uint32_t>(text.size());
    program.entries = entries.empty() ? nullptr : entries.data();
    program.entryCount = static_cast<uint16_t>(source.entries.size());
    program.code = code.empty() ? nullptr : code.data();
    program.codeWordCount = static_cast<uint32_t>(source.code.size());
    program.commands = commands;
    program.ownsMemory = 0;
}

uint16_t ScriptAsm_CallCommand(const ScriptCommand *table, int slot, ScriptState *state,
                               std::initializer_list<uint16_t> args, bool *balanced)
{
    uint8_t before = state->stackPointer;
    for (auto it = args.end(); it != args.begin();) Script_PushWord(state, *--it);
    uint8_t pushed = state->stackPointer;
    // An empty slot counts as a command that returns 0.
    uint16_t result = table[slot] != nullptr ? table[slot](state) : 0;
    if (balanced != nullptr) *balanced = state->stackPointer == pushed;
    // Drops the arguments and whatever an unbalanced command left, so the next call starts from
    // the same level.
    state->stackPointer = before;
    return result;
}
