// The sample data set: the files of every kind put together and written as
// loose files into one directory, with the campaign's scenarios, the
// strategic map's region files, the music and the voices.
#include "tools/sampledata.h"

#include "tools/region_writer.h"
#include "tools/sampledata_internal.h"
#include "tools/scenario_writer.h"
#include "tools/voc.h"
#include "tools/xmidi.h"
#include "world/house.h"
#include "world/tables.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>

const int g_sampleScenarioNumbers[SAMPLE_CAMPAIGN_STEPS] = {1, 2, 5, 8, 11, 14, 17, 20, 22};

uint16_t g_sampleTerrainBase;

void SampleData_Add(SampleSet *set, const std::string &name, const Bytes &data)
{
    set->push_back({name, data});
}

void SampleData_AddText(SampleSet *set, const std::string &name, const std::string &text)
{
    set->push_back({name, Bytes(text.begin(), text.end())});
}

namespace {

constexpr int REGION_COUNT = 9;

uint16_t Tile(int x, int y)
{
    return static_cast<uint16_t>(y * 64 + x);
}

// A plateau of rock to build on, cell by cell, unveiled.
void RockPlateau(ScenarioWriter *w, int x0, int y0, int size)
{
    for (int y = y0; y < y0 + size; y++) {
        for (int x = x0; x < x0 + size; x++) {
            w->Line("Cell" + std::string(x < 10 ? "0" : "") + std::to_string(x) + std::to_string(y), "8," + std::to_string(g_sampleTerrainBase + 16));
        }
    }
}

}  // namespace

// One mission: the player's base in the north-west of the small map, the
// enemy's in the south-east, spice between them. Later missions give the
// enemy a little more.
std::string SampleData_Scenario(uint8_t player, int step, uint16_t winFlags, uint16_t loseFlags)
{
    const uint8_t enemy = static_cast<uint8_t>((player + 1) % 3);
    const std::string me = g_houseTypeInfo[player].name, them = g_houseTypeInfo[enemy].name;
    ScenarioWriter w;
    w.Section("BASIC")
        .Line("LosePicture", "LOSTBILD.WSA")
        .Line("WinPicture", "WIN1.WSA")
        .Line("BriefPicture", "HARVEST.WSA")
        .Line("TimeOut", "0")
        .Line("MapScale", "1")
        .Line("CursorPos", std::to_string(Tile(22, 22)))
        .Line("TacticalPos", std::to_string(Tile(16, 16)))
        .Line("LoseFlags", std::to_string(loseFlags))
        .Line("WinFlags", std::to_string(winFlags));
    w.Section("MAP")
        .Line("Field", std::to_string(Tile(31, 22)) + "," + std::to_string(Tile(24, 33)) + "," + std::to_string(Tile(36, 30)))
        .Line("Seed", std::to_string(1000 + step * 17 + player));
    RockPlateau(&w, 18, 18, 9);
    RockPlateau(&w, 37, 37, 9);
    w.Section(me).Line("Quota", "0").Line("Credits", "1500").Line("Brain", "Human").Line("MaxUnit", "25");
    w.Section(them).Line("Quota", "0").Line("Credits", std::to_string(500 + 100 * step)).Line("Brain", "CPU").Line("MaxUnit", "12");
    w.Section("UNITS")
        .Line("ID000", me + ",Tank,256," + std::to_string(Tile(25, 21)) + ",64,Guard")
        .Line("ID001", me + ",Trike,256," + std::to_string(Tile(25, 23)) + ",64,Guard")
        .Line("ID002", me + ",Harvester,256," + std::to_string(Tile(22, 25)) + ",64,Harvest")
        .Line("ID003", me + ",Infantry,256," + std::to_string(Tile(20, 25)) + ",0,Guard")
        .Line("ID004", me + ",MCV,256," + std::to_string(Tile(25, 25)) + ",0,Guard")
        .Line("ID010", them + ",Trike,256," + std::to_string(Tile(38, 36)) + ",192,Guard")
        .Line("ID011", them + ",Soldier,256," + std::to_string(Tile(40, 36)) + ",192,Guard");
    if (step >= 3) w.Line("ID012", them + ",Tank,256," + std::to_string(Tile(36, 38)) + ",192,Guard");
    w.Section("STRUCTURES")
        .Line("ID000", me + ",Const Yard,256," + std::to_string(Tile(19, 19)))
        .Line("ID001", me + ",Windtrap,256," + std::to_string(Tile(22, 19)))
        .Line("ID002", me + ",Refinery,256," + std::to_string(Tile(19, 22)))
        .Line("ID003", me + ",Light Fctry,256," + std::to_string(Tile(23, 22)))
        .Line("ID010", them + ",Const Yard,256," + std::to_string(Tile(41, 41)))
        .Line("ID011", them + ",Windtrap,256," + std::to_string(Tile(38, 41)))
        .Line("ID012", them + ",Barracks,256," + std::to_string(Tile(41, 38)));
    w.Section("TEAMS").Line("1", them + ",Normal,Foot,1,3,");
    w.Section("KAVEX").Line("Tank", "2").Line("Trike", "3").Line("Harvester", "1");
    return w.text;
}

namespace {

// The region file of a house: nine regions, the player takes region s at
// step s and is offered region s + 1 next; the enemy holds the far corner.
std::string Regions(uint8_t player)
{
    const uint8_t enemy = static_cast<uint8_t>((player + 1) % 3);
    RegionFile regions;
    regions.totalRegions = std::to_string(REGION_COUNT);
    for (int r = 1; r <= REGION_COUNT; r++) regions.pieces.push_back({r, ((r - 1) % 3) * 101, ((r - 1) / 3) * 40});
    for (int step = 1; step <= 8; step++) {
        RegionStep s;
        s.step = step;
        s.owners.push_back({player, {step}});
        if (step == 1) s.owners.push_back({enemy, {9}});
        s.texts.push_back({step, "Region " + std::to_string(step) + " is ours."});
        const int next = step + 1;
        s.arrows.push_back({next, 0, 8 + ((next - 1) % 3) * 101 + 42, 24 + ((next - 1) / 3) * 40 + 12});
        regions.steps.push_back(s);
    }
    return RegionFile_Write(regions);
}

// A short tune: a rising line of notes on one channel.
XmiEvents Tune(int seed)
{
    XmiEvents e;
    e.program(0, static_cast<uint8_t>(seed % 8));
    static const uint8_t scale[8] = {60, 62, 64, 67, 69, 72, 69, 67};
    for (int i = 0; i < 8; i++) {
        e.note(0, static_cast<uint8_t>(scale[(i + seed) % 8] - 12 * (seed % 2)), 90, 30);
        e.wait(30);
    }
    e.end();
    return e;
}

}  // namespace

void SampleWorld_AddScenarios(SampleSet *set)
{
    for (uint8_t house = 0; house < 3; house++) {
        const char letter = House_FileLetter(house);
        for (int step = 0; step < SAMPLE_CAMPAIGN_STEPS; step++) {
            char name[16];
            std::snprintf(name, sizeof(name), "SCEN%c%03d.INI", letter, g_sampleScenarioNumbers[step]);
            SampleData_AddText(set, name, SampleData_Scenario(house, step));
        }
        SampleData_AddText(set, std::string("REGION") + letter + ".INI", Regions(house));
    }
}

void SampleSound_Add(SampleSet *set)
{
    for (int file = 0; file <= 20; file++) {
        std::vector<XmiEvents> tunes;
        for (int t = 0; t < 10; t++) tunes.push_back(Tune(file + t));
        Bytes music = Xmi_Collection(tunes);
        SampleData_Add(set, "TOLM" + std::to_string(file) + ".XMI", music);
        SampleData_Add(set, "TOLM" + std::to_string(file) + ".C55", music);
    }
    SampleData_Add(set, "TOLMINIT.XMI", Xmi_Collection({Tune(3)}));
    // A few voices: plain tones of different pitch.
    auto voice = [&](const std::string &name, size_t period) {
        VocBlock block;
        block.samples = Voc_SquareWave(3000, period, 40);
        SampleData_Add(set, name, Voc_Image(block));
    };
    // The units' answers serve every house: their names carry no letter.
    voice("AFFIRM.VOC", 20);
    voice("REPORT1.VOC", 24);
    voice("MOVEOUT.VOC", 16);
    for (char letter : {'H', 'A', 'O'}) {
        const std::string l(1, letter);
        voice(l + "CONST.VOC", 30);
        voice(l + "DEPLOY.VOC", 28);
        voice(l + "HARVEST.VOC", 26);
        voice(l + "ENEMY.VOC", 12);
        voice(l + "WIN.VOC", 10);
        voice(l + "LOSE.VOC", 40);
    }
    voice("BUTTON.VOC", 8);
    voice("EXSMALL.VOC", 6);
    voice("GUN.VOC", 5);
#ifndef TARMISOL_HAVE_MT32EMU
    // The stand-in synthesiser tells its two ROM images apart by size and
    // reads nothing of them: zero-filled files of the two sizes let it play.
    // A build with the system's library gets none, so these never reach it.
    SampleData_Add(set, SAMPLE_CONTROL_ROM, Bytes(64 * 1024));
    SampleData_Add(set, SAMPLE_PCM_ROM, Bytes(1024 * 1024));
#endif
}

bool SampleData_Write(const std::string &dir)
{
    if (mkdir(dir.c_str(), 0755) != 0 && errno != EEXIST) {
        std::fprintf(stderr, "Cannot create %s: %s\n", dir.c_str(), std::strerror(errno));
        return false;
    }
    SampleSet set;
    SampleArt_AddFonts(&set);
    SampleArt_AddSprites(&set);
    SampleArt_AddTiles(&set);
    SampleArt_AddPictures(&set);
    SampleArt_AddAnimations(&set);
    SampleData_Add(&set, "IBM.PAL", SampleArt_Palette());
    SampleData_Add(&set, "GRAYRMAP.TBL", [] {
        Bytes grey(256);
        for (int i = 0; i < 256; i++) grey[i] = static_cast<uint8_t>(i == 0 ? 0 : 16 + (i % 16));
        return grey;
    }());
    SampleText_AddStrings(&set);
    SampleScripts_Add(&set);
    SampleWorld_AddScenarios(&set);
    SampleSound_Add(&set);

    for (const SampleFile &file : set) {
        const std::string path = dir + "/" + file.name;
        FILE *f = std::fopen(path.c_str(), "wb");
        bool ok = f != nullptr && std::fwrite(file.data.data(), 1, file.data.size(), f) == file.data.size();
        if (f != nullptr && std::fclose(f) != 0) ok = false;
        if (!ok || file.data.empty()) {
            std::fprintf(stderr, "Cannot write %s\n", path.c_str());
            return false;
        }
    }
    return true;
}
