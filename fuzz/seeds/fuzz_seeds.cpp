// Writes the seed inputs of every fuzz target into <corpus>/<target>/, valid
// files of each kind made by the fixture writers, laid out the way each
// target splits its input.
#include "frame/file.h"
#include "tools/advisor_fixture.h"
#include "tools/bytes.h"
#include "tools/chunk.h"
#include "tools/codec_writer.h"
#include "tools/fame_writer.h"
#include "tools/gfx_fixtures.h"
#include "tools/inputlog_writer.h"
#include "tools/pak.h"
#include "tools/region_writer.h"
#include "tools/save_fixture.h"
#include "tools/scenario_writer.h"
#include "tools/scriptasm.h"
#include "tools/settingsfile.h"
#include "tools/stringfile.h"
#include "tools/temptree.h"
#include "tools/voc.h"
#include "tools/wsa_writer.h"
#include "tools/xmidi.h"
#include "world/tables.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <vector>

static std::string s_corpus;

// Writes seed-N in the target's own directory, replacing the file of an earlier run. The mkdir
// result is ignored because the directory exists from the second seed on. A file that can't be
// opened is reported and passed over.
static void Seed_Write(const char *target, int number, const Bytes &bytes)
{
    std::string dir = s_corpus + "/" + target;
    mkdir(dir.c_str(), 0755);
    std::string path = dir + "/seed-" + std::to_string(number);
    FILE *f = fopen(path.c_str(), "wb");
    if (f == nullptr) {
        fprintf(stderr, "cannot write %s\n", path.c_str());
        return;
    }
    fwrite(bytes.data(), 1, bytes.size(), f);
    fclose(f);
}

// Appends the parts with nothing in between, so a target that must find a border inside its input
// needs a length or a terminator written into the parts, as the tile and region seeds have.
static Bytes Seed_Join(std::initializer_list<Bytes> parts)
{
    Bytes out;
    for (const Bytes &part : parts) out.insert(out.end(), part.begin(), part.end());
    return out;
}

// Fills n bytes with runs of step equal values, each run 7 above the last and wrapping at 256:
// step 3 gives 0 0 0 7 7 7 14. Different steps therefore give different pictures with repeats to
// pack. step divides, so it must not be 0.
static Bytes Seed_Pixels(size_t n, int step)
{
    Bytes out(n);
    for (size_t i = 0; i < n; i++) out[i] = static_cast<uint8_t>((i / step) * 7);
    return out;
}

static void Seed_Files()
{
    Seed_Write("fuzz_pak", 0, PakWriter().member("ICON.MAP", "icon").member("X.BIN", Bytes(40, 3)).member("EMPTY", "").build());
    Seed_Write("fuzz_pak", 1, PakWriter().member("A", "a").member("B", "bb").offsetsOutOfOrder());
    Seed_Write("fuzz_pak", 2, PakWriter().member("A", "a").member("B", "bb").offsetPastEnd());

    Bytes chunks = ChunkWriter("FORM", "ICON").chunk("SINF", Bytes{2, 2, 0, 0}).chunk("SSET", Bytes(33, 1))
                       .zeroWord().chunk("RTBL", Bytes{0, 1}).chunk("RPAL", Bytes(32, 5)).build();
    Seed_Write("fuzz_chunk", 0, Seed_Join({Bytes{0, 0x81, 2, 0x83, 0x85, 6, 64, 0}, chunks}));

    // The length is passed because a plain C string would stop at the first NUL: 9 + 9 + 7 = 25.
    // The language key stands under another section first, so a search that ignored sections would
    // find german, not spanish.
    Seed_Write("fuzz_ini", 0, Seed_Join({Bytes_Of(std::string("tarmisol\0language\0french\0", 25)), Bytes{0x85},
                                         Bytes_Of("; comment\r\n[other]\r\nlanguage=german\r\n[TARMISOL]\r\n"
                                                  "scalefactor=3\r\nlanguage = spanish  \r\nframerate=-12x\r\n")}));
    Seed_Write("fuzz_ini", 1, Seed_Join({Bytes_Of(std::string("new\0key\0\0", 9)), Bytes{0xC3}, Bytes_Of("[new]\nkey=1\n")}));

    Seed_Write("fuzz_config", 0, Bytes_Of("[tarmisol]\nscalefilter=hqx\nframerate=2000\nlanguage=german\n"
                                          "debug_log_game=258\ndatadir=/tmp\n"));

    Seed_Write("fuzz_settings", 0, Seed_Join({Bytes{10}, SettingsFile_Build({1, 1, 1, 1, 1, 1, 0, 0}, 2),
                                              OptionsFile_Build({1, 0, 4, 1, 1})}));
    Seed_Write("fuzz_settings", 1, Seed_Join({Bytes{9}, SettingsFile_Build({1, 2, 3, 4, 5, 6, 7, 8}, 9),
                                              OptionsFile_Build({7, 9})}));

    // The escape literal is split before the A because a hex escape takes in the hex digits that
    // follow it, and A is one.
    std::vector<std::string> texts = {"plain", "", "%d units and %s", "\x1b" "Aspecial", "the advisor speaks"};
    Seed_Write("fuzz_strings", 0, Seed_Join({Bytes{0}, StringFile_Build(texts)}));
    // Compression replaces the strings in place, so the plain seed has to be written before this
    // loop.
    for (std::string &text : texts) text = StringFile_Compress(text);
    Seed_Write("fuzz_strings", 1, Seed_Join({Bytes{1}, StringFile_Build(texts)}));
}

static void Seed_Images()
{
    Bytes before = Seed_Pixels(3000, 5);
    Bytes after = Seed_Pixels(3000, 3);
    // The later seeds change only byte 0. The next two bytes hold the buffer size with the low
    // byte first: 3000 is 0x0BB8, stored as B8 0B.
    Bytes header = {0, 3000 & 0xFF, 3000 >> 8, 60, 0, 50, 0xF6, 0xFF, 190, 0};
    Seed_Write("fuzz_codec", 0, Seed_Join({header, Lz_Compress(after)}));
    header[0] = 1;
    Seed_Write("fuzz_codec", 1, Seed_Join({header, Delta_Encode(before, after)}));
    header[0] = 2;
    Seed_Write("fuzz_codec", 2, Seed_Join({header, Delta_Encode(before, after)}));
    header[0] = 3;
    Seed_Write("fuzz_codec", 3, Seed_Join({header, Delta_Encode(before, after)}));
    header[0] = 5;
    Seed_Write("fuzz_codec", 4, Seed_Join({header, Delta_Encode(before, after)}));

    SpriteImage packed{8, 5, Seed_Pixels(40, 3), {}, true};
    SpriteImage stored{6, 2, Seed_Pixels(12, 2), Bytes(16, 0x50), false};
    Seed_Write("fuzz_sprites", 0, Shp_Write({packed, SpriteImage{}, stored}));

    // 64000 bytes are 320 x 200. A step of 13 does not divide the row length, so runs cross from
    // row to row, while the step of 320 below gives each row one value of its own.
    Seed_Write("fuzz_picture", 0, Cps_Write(Seed_Pixels(64000, 13), 4, Palette_Test()));
    Seed_Write("fuzz_picture", 1, Cps_Write(Seed_Pixels(64000, 320), 0));

    std::vector<FntGlyph> glyphs(100);
    // 'a' is 97, so this fills just the glyphs for a, b and c. The other entries stay empty, apart
    // from the space, which is set below without pixel rows.
    for (int c = 'a'; c < 100; c++) glyphs[c] = {4, 1, {Bytes{1, 2, 3, 4}, Bytes{5, 0, 0, 15}}};
    glyphs[' '] = {3, 0, {}};
    Seed_Write("fuzz_font", 0, Fnt_Write(8, glyphs));

    Bytes t0(256), t1(256, 3);
    for (int i = 0; i < 256; i++) t0[i] = static_cast<uint8_t>(i % 16);
    Bytes icn = Icn_Write(2, 2, {t0, t1}, Bytes{0, 1}, {Seed_Pixels(16, 1), Seed_Pixels(16, 2)});
    std::vector<std::vector<uint16_t>> groups(11);
    for (uint16_t g = 0; g < 11; g++) {
        for (uint16_t k = 0; k < 20; k++) groups[g].push_back(static_cast<uint16_t>(k % 2));
    }
    // The size of the tile file goes first, low byte first, so that the icon map behind it can be
    // found. Two bytes suffice while that file stays under 65536 bytes.
    Bytes length = {static_cast<uint8_t>(icn.size()), static_cast<uint8_t>(icn.size() >> 8)};
    Seed_Write("fuzz_tiles", 0, Seed_Join({length, icn, IconMap_Write(groups)}));

    Seed_Write("fuzz_inputlog", 0, InputLog_Write({{45, 300, 160, 100}, {45, 5, 100, 50}, {65, 3, 100, 50},
                                                   {65 | 0x800, 2, 100, 50}, {66, 0, 100, 50}, {31, 2}, {31, 1},
                                                   {31 | 0x800, 2}, {30, 0}, {0x41F, 4}}));
}

static void Seed_Sequences()
{
    WsaFixture wsa;
    wsa.width = 20;
    wsa.height = 8;
    // Each frame is 20 x 8 = 160 pixels. The run length grows from 1 to 5, so neighbouring frames
    // differ and there are changes to encode between them.
    for (int k = 0; k < 5; k++) wsa.frames.push_back(Seed_Pixels(160, k + 1));
    // The leading bytes are the mode, x and y that fuzz_wsa reads. Mode 0 means full size, no
    // caller's buffer and no private frame; 10 and 10 become the place (30, 20) after the factors
    // 3 and 2.
    Seed_Write("fuzz_wsa", 0, Seed_Join({Bytes{0, 10, 10}, Wsa_Write(wsa)}));
    wsa.loop = false;
    wsa.firstFrame = false;
    wsa.palette = Palette_Test();
    // Mode 3 asks for a private frame and, as (3 >> 1) & 3 is 1, the minimum size. 0xF0 is -16 as
    // a signed byte, so x is -48 and the 20-pixel-wide picture starts wholly left of the screen.
    Seed_Write("fuzz_wsa", 1, Seed_Join({Bytes{3, 0xF0, 0x60}, Wsa_Write(wsa)}));
    // Mode 9 has bits 0 and 3 set: a private frame and the caller's buffer, at full size since (9
    // >> 1) & 3 is 0.
    Seed_Write("fuzz_wsa", 2, Seed_Join({Bytes{9, 0, 0}, Wsa_Write(wsa)}));

    XmiEvents tune;
    tune.program(1, 5).control(1, 7, 100).note(1, 60, 90, 30).wait(20).pitchBend(1, 0, 0x40).note(2, 64, 80, 200)
        .control(2, 116, 2).wait(10).control(2, 117, 0).sysEx(Bytes{0x41, 0x10, 0x16, 0x12, 0xF7})
        .meta(0x51, Bytes{0x07, 0xA1, 0x20}).meta(0x58, Bytes{3, 2, 24, 8}).wait(40).end();
    XmiEvents other;
    other.control(3, 110, 127).note(3, 40, 100, 5).wait(3).end();
    Seed_Write("fuzz_xmidi", 0, Seed_Join({Bytes{0}, Xmi_Sequence(tune)}));
    // The first byte asks for track 1 of the three, while the target also binds track 0, so two
    // sequences can play together.
    Seed_Write("fuzz_xmidi", 1, Seed_Join({Bytes{1}, Xmi_Collection({tune, other, tune})}));
}

static void Seed_Scripts()
{
    // main nests two GOSUB frames, loop counts variable 1 up until the test against 40 fails, and
    // arith divides with a 0 on the stack before it runs the unary operators. Around the calls
    // each DROP has to match what was pushed as arguments, or the frames no longer line up.
    const char *source = R"(
        .entry 0 main
        .entry 1 loop
        .entry 2 arith
        .text "%d of %s"
        .text "plain"
main:   PUSH 100
        GOSUB outer
        DROP 1
        PUSHRET
        POPVAR 0
        CMD 3 1 2
        CMD 7 1
        RETENTRY
loop:   PUSHVAR 1
        PUSH 1
        ADD
        POPVAR 1
        PUSHVAR 1
        PUSH 40
        LT
        JZ out
        JUMP loop
out:    RETENTRY
arith:  PUSH 7
        PUSH 0
        DIV
        PUSH 3
        MOD
        NEG
        COMPL
        NOT
        PUSHLONG 30000
        SHL
        RETENTRY
outer:  PUSH 20
        PUSH 30
        GOSUB inner
        DROP 2
        RETFRAME
inner:  RESERVE 1
        PUSHARG 1
        POPLOCAL 1
        PUSHLOCAL 1
        CALL 0
        DROP 1
        SETRET 77
        RETFRAME
    )";
    ScriptSource program;
    std::string error;
    if (!ScriptAsm_Assemble(source, &program, &error)) {
        fprintf(stderr, "seed script: %s\n", error.c_str());
        return;
    }
    Seed_Write("fuzz_script", 0, Seed_Join({Bytes{0}, ScriptFile_Build(program)}));
    Seed_Write("fuzz_script", 1, Seed_Join({Bytes{3}, ScriptFile_Build(program, {.reversed = true})}));
}

static void Seed_Voices()
{
    Seed_Write("fuzz_voice", 0, Voc_Image(VocBlock{.samples = Voc_SquareWave(300, 20, 40)}));
    Seed_Write("fuzz_voice", 1, Voc_Image(VocBlock{.type = 2, .samples = Bytes(10, 128)}));
}

static void Seed_HallOfFame()
{
    Bytes table = FameWriter_Scrambled(FameWriter_Plain({{"ALPHA", 900, 8, 4, 0}, {"BETA", 500, 7, 3, 2},
                                                         {"GAMMA", 20, 0, 1, 1}}));
    Seed_Write("fuzz_halloffame", 0, Seed_Join({Bytes{0x01, 0xFF, 0xFF}, table}));
    Seed_Write("fuzz_halloffame", 1, Seed_Join({Bytes{0x40, 0x58, 0x02}, table}));
}

static void Seed_Regions()
{
    RegionFile regions = RegionFixture_SixRegions();
    regions.steps[1].texts.push_back({5, "%s five"});
    Bytes map = RegionClickMap_Build(RegionFixture_SixColumns());
    Bytes text = Bytes_Of(RegionFile_Write(regions));
    // A NUL ends the text, since the map follows directly and nothing else in the input marks
    // where it begins.
    text.push_back(0);
    Seed_Write("fuzz_region", 0, Seed_Join({Bytes{0x12, 0x00, 200, 40, 60}, text, map}));
    Seed_Write("fuzz_region", 1, Seed_Join({Bytes{0x02, 0x12, 0, 0, 0}, text, map}));
}

// The first byte picks house 0 (its file), campaign step and rules; the
// rest is the scenario text.
static void Seed_Scenarios()
{
    auto text = [](const std::string &t) { return Bytes(t.begin(), t.end()); };
    Seed_Write("fuzz_scenario", 0, Seed_Join({Bytes{0x80}, text(ScenarioWriter_Skirmish())}));

    // Names are taken from the game's tables, not from literals, so the scenario keeps matching
    // them if a name changes there. The player is entry 0, the house that the first byte picks.
    const std::string player = g_houseTypeInfo[0].name;
    const std::string enemy = g_houseTypeInfo[2].name;
    const std::string quad = g_unitTypeInfo[UNIT_QUAD].o.name;
    const std::string palace = g_structureTypeInfo[STRUCTURE_PALACE].o.name;
    const std::string port = g_structureTypeInfo[STRUCTURE_STARPORT].o.name;
    ScenarioWriter w;
    w.Section("BASIC").Line("WinFlags", "7").Line("LoseFlags", "6").Line("TacticalPos", "4000").Line("CursorPos", "700")
        .Line("MapScale", "2").Line("TimeOut", "90");
    w.Section("MAP").Line("Seed", "99").Line("C0001010", "8,123").Line("C0020030", "48,9").Line("Special", "1400,1401")
        .Line("Field", "1500,2600").Line("Bloom", "1450");
    w.Section(player).Line("Brain", "Human").Line("Credits", "2000").Line("Quota", "100").Line("MaxUnit", "0");
    w.Section(enemy).Line("Brain", "CPU").Line("MaxUnit", "30");
    w.Section("UNITS").Line("ID000", player + "," + quad + ",256,1370,0,Hunt").Line("ID001", enemy + "," + quad + ",90,1380,128,Area Guard")
        .Line("ID002", enemy + "," + quad + ",256,70,0,Guard");
    w.Section("STRUCTURES").Line("ID002", player + "," + palace + ",256,1300").Line("GEN1420", enemy + "," + port)
        .Line("ID010", enemy + "," + port + ",200,1440");
    w.Section("REINFORCEMENTS").Line("1", enemy + "," + quad + ",Air,2+").Line("15", player + "," + quad + ",Visible,1")
        .Line("2", enemy + "," + quad + ",EnemyBase,4");
    // The first team ends in an empty field and the second in a letter, two cases for whatever
    // reads the last column.
    w.Section("TEAMS").Line("1", enemy + ",Normal,Wheeled,1,4,").Line("2", enemy + ",Guard,Foot,0,2,x");
    w.Section("KAVEX").Line(quad, "3");
    Seed_Write("fuzz_scenario", 1, Seed_Join({Bytes{0x28}, text(w.text)}));
}

static void Seed_Credits()
{
    const std::string text = "\x02" "Produced by\r\x01" "the team\r\r\x03" "Left\x05\x04" "Right\r\r";
    Seed_Write("fuzz_credits", 0, Bytes(text.begin(), text.end()));
    // The literals are split because a and b are hex digits: unsplit, the first two characters
    // would be the single byte 0x1A. Lines end in CR LF here, against the bare CR of seed 0.
    const std::string windows = "\x01" "a\r\n\x02" "b\r\n";
    Seed_Write("fuzz_credits", 1, Bytes(windows.begin(), windows.end()));
}

// Saved games made by our own writer from the busy fixture world, as written
// and with the chunks after "INFO" reordered around an unknown one.
static void Seed_SavedGames()
{
    // Set before the world is built, so that SDL needs no display if its video is started. The
    // last argument, 0, keeps a driver the environment already names.
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    TempTree tree;
    if (!File_Init()) return;
    SaveFixture_BuildWorld();
    Bytes file = SaveFixture_Save("_save000.dat", "seed");
    File_Uninit();
    if (file.empty()) {
        fprintf(stderr, "seed saved game: not written\n");
        return;
    }
    Seed_Write("fuzz_save", 0, file);
    Bytes reordered = SaveFixture_Rebuild(file, {"NAME", "INFO", "TARM", "MAP ", "BLDG", "UNIT", "TEAM", "PLYR"});
    // The added chunk is spelled out by hand: the tag XTRA, a big-endian length of 1, the byte 9
    // and a zero that pads the body to an even length.
    Seed_Write("fuzz_save", 1, Seed_Join({reordered, Bytes{'X', 'T', 'R', 'A', 0, 0, 0, 1, 9, 0}}));
}

static void Seed_Help()
{
    std::vector<HelpTopicFixture> topics(14);
    for (size_t i = 0; i < topics.size(); i++) {
        topics[i].title = "Topic " + std::to_string(i);
        topics[i].firstStep = static_cast<uint8_t>(1 + i % 3);
        topics[i].text = "ANIM.WSA*Heading\fThe body of the topic. It has pages.";
    }
    topics[0].rowKind = '0';
    topics[3].textKind = '0';
    topics[3].text = "1?";
    Seed_Write("fuzz_help", 0, Seed_Join({Bytes{0x04, 3}, HelpFile_Build(topics)}));
    Seed_Write("fuzz_help", 1, Seed_Join({Bytes{0x21, 0xFE}, HelpFile_Build(topics, 0xFFFFFFFFu)}));
}

// Bodies long enough to fill several pages of three lines, one with a word
// wider than a line, so the pagination runs every way out of a line.
static void Seed_HelpPages()
{
    std::vector<HelpTopicFixture> topics(3);
    std::string longBody;
    // Words 8, 17, 26 and 35 end in a full stop, so page breaks at a sentence's end occur as well
    // as breaks forced by the width.
    for (int i = 0; i < 40; i++) longBody += "word" + std::to_string(i) + (i % 9 == 8 ? ". " : " ");
    topics[0].text = "A.WSA?A heading long enough to take more than one line of the window\f" + longBody;
    topics[1].text = "*" + std::string(120, 'x') + "\f" + std::string(90, 'y') + " z  \r!" + std::string(50, 'w');
    topics[2].text = "B.WSA*H\f.!?  \r\r end   ";
    for (size_t i = 0; i < topics.size(); i++) {
        topics[i].title = "Pages " + std::to_string(i);
        topics[i].firstStep = 1;
    }
    Seed_Write("fuzz_help", 2, Seed_Join({Bytes{0x00, 0}, HelpFile_Build(topics)}));
}

// Rules override texts for the units and buildings of the skirmish: every
// column of both sections, extremes that fit and values that are refused.
static void Seed_Profiles()
{
    const std::string tank = g_unitTypeInfo[UNIT_TANK].o.name;
    const std::string trike = g_unitTypeInfo[UNIT_TRIKE].o.name;
    const std::string soldier = g_unitTypeInfo[UNIT_SOLDIER].o.name;
    const std::string windtrap = g_structureTypeInfo[STRUCTURE_WINDTRAP].o.name;
    const std::string text0 = "[construct]\r\n" + tank + "=300,96,300,2,4,80,60,3\r\n" + windtrap + "=300,48,200,2\r\n"
                              "[combat]\r\n" + tank + "=768,38,80,25\r\n" + trike + "=512,5,30,60\r\n";
    // Here the section names change case, fields go to 0 and to 65535, the largest 16-bit value,
    // and trike gives four construct values where a unit has eight, the last of them too big for
    // 32 bits. Its combat line has blanks around a number.
    const std::string text1 = "[CONSTRUCT]\r\n" + soldier + "=0,1,1,65535,0,65535,65535,255\r\n" + windtrap + "=65535,1,1,65535\r\n"
                              + trike + "=1,0,0,99999999999\r\n[Combat]\r\n" + soldier + "=65535,65535,0,0\r\n" + tank
                              + "=0,0,65535,65535\r\n" + trike + "= 1 , 2,3,4\r\n";
    Seed_Write("fuzz_profile", 0, Bytes(text0.begin(), text0.end()));
    Seed_Write("fuzz_profile", 1, Bytes(text1.begin(), text1.end()));
}

int main(int argc, char **argv)
{
    if (argc != 2) {
        fprintf(stderr, "usage: fuzz_seeds CORPUS_DIRECTORY\n");
        return 2;
    }
    s_corpus = argv[1];
    // mkdir makes one level only, so the parent directory has to exist already. s_corpus is set
    // first because each path is built from it.
    mkdir(s_corpus.c_str(), 0755);
    Seed_Files();
    Seed_Images();
    Seed_Sequences();
    Seed_Scripts();
    Seed_Voices();
    Seed_HallOfFame();
    Seed_Regions();
    Seed_Scenarios();
    Seed_Credits();
    Seed_SavedGames();
    Seed_Help();
    Seed_HelpPages();
    Seed_Profiles();
    return 0;
}
