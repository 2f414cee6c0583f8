/*
 * Makes the cut-scene files in memory and returns them as name and content pairs; writing them out
 * is left to the caller. Every animation frame and picture has one flat colour, derived from the
 * animation's place in the name list, so a test can tell from a pixel what is being shown.
 */
#include "tools/cutscene_fixture.h"

#include "tools/gfx_fixtures.h"
#include "tools/wsa_writer.h"

const std::vector<std::string> &CutsceneFixture_AnimationNames()
{
    static const std::vector<std::string> names = {
        "CORVANET", "INTRO1",  "INTRO2",  "INTRO3",  "INTRO4",  "INTRO5",   "INTRO6",  "INTRO7a", "INTRO7b", "INTRO8a",
        "INTRO8b",  "INTRO8c", "INTRO9",  "INTRO10", "INTRO11", "EFINALA",  "EFINALB", "HFINALA", "HFINALB", "HFINALC",
        "OFINALA",  "OFINALB", "OFINALC", "OFINALD", "AFINALA", "AFINALB",  "MEANWHIL",
    };
    return names;
}

uint8_t CutsceneFixture_AnimationColour(const std::string &name)
{
    const std::vector<std::string> &names = CutsceneFixture_AnimationNames();
    for (size_t i = 0; i < names.size(); i++) {
        // Steps of four leave room for four frames: the first name takes 64 to 67, the second 68
        // to 71. MEANWHIL, at index 26, takes 168 to 173; its two extra frames collide with
        // nothing because it is last in the list.
        if (names[i] == name) return static_cast<uint8_t>(64 + 4 * i);
    }
    // No listed name has colour 0, so it marks an unknown one. The comparison is case-sensitive,
    // as in "INTRO7a".
    return 0;
}

uint16_t CutsceneFixture_AnimationFrames(const std::string &name)
{
    return name == "MEANWHIL" ? 6 : 4;
}

Bytes CutsceneFixture_Animation(uint8_t colour, uint16_t frames)
{
    WsaFixture f;
    f.width = CUTSCENE_FIXTURE_WIDTH;
    f.height = CUTSCENE_FIXTURE_HEIGHT;
    for (uint16_t k = 0; k < frames; k++) f.frames.push_back(Bytes(f.width * f.height, static_cast<uint8_t>(colour + k)));
    return Wsa_Write(f);
}

std::vector<std::pair<std::string, Bytes>> CutsceneFixture_Files(const std::string &credits)
{
    std::vector<std::pair<std::string, Bytes>> files;
    for (const std::string &name : CutsceneFixture_AnimationNames()) {
        files.push_back({name + ".WSA", CutsceneFixture_Animation(CutsceneFixture_AnimationColour(name), CutsceneFixture_AnimationFrames(name))});
    }
    const Bytes palette = Palette_Test();
    for (const char *name : {"CORVANET.PAL", "INTRO.PAL"}) files.push_back({name, palette});
    // Pictures of one colour each, so a test can tell them apart.
    const std::pair<const char *, uint8_t> pictures[] = {{"AND.ENG", 60}, {"PELLIX.CPS", 61}, {"BIGPLAN.CPS", 62}, {"MAPPLAN.CPS", 63}};
    // Colours 60 to 63 end just below the first animation's 64.
    for (const auto &[name, colour] : pictures) files.push_back({name, Cps_Write(Bytes(64000, colour), 0, palette)});
    files.push_back({"CREDITS.ENG", Bytes(credits.begin(), credits.end())});
    return files;
}
