/*
 * Builds the world the advisor screens run in: data files first, then a restarted file layer, then
 * the sprites, strings, font, palettes and read buffer held in globals. The destructor lets go of
 * those globals again, so fixtures may follow one another but should not overlap. A help file is
 * put together by HelpFile_Build, and WriteHelpFile puts its bytes into the same tree once the
 * fixture stands.
 */
#include "tools/advisor_fixture.h"

#include "frame/file.h"
#include "frame/game.h"
#include "frame/input.h"
#include "frame/mouse.h"
#include "frame/settings.h"
#include "frame/strings.h"
#include "gui/font.h"
#include "gui/palette.h"
#include "gui/sprites.h"
#include "tools/chunk.h"
#include "tools/gfx_fixtures.h"
#include "tools/stringfile.h"
#include "tools/wsa_writer.h"

#include <cstdlib>
#include <cstring>

Bytes HelpFile_Names(const std::vector<HelpTopicFixture> &topics, uint32_t firstTextOffset)
{
    Bytes names;
    uint32_t offset = firstTextOffset;
    for (const HelpTopicFixture &t : topics) {
        // Nine fixed bytes surround the title: the length itself, four for the offset, two kinds,
        // the NUL and firstStep. The title "Unit" gives 13. An override changes the stored byte
        // only, so the entry keeps its real size.
        const size_t length = 9 + t.title.size();
        names.push_back(static_cast<uint8_t>(t.lengthOverride >= 0 ? t.lengthOverride : static_cast<int>(length)));
        for (int shift = 24; shift >= 0; shift -= 8) names.push_back(static_cast<uint8_t>(offset >> shift));
        names.push_back(static_cast<uint8_t>(t.textKind));
        names.push_back(static_cast<uint8_t>(t.rowKind));
        names.insert(names.end(), t.title.begin(), t.title.end());
        names.push_back(0);
        names.push_back(t.firstStep);
        // Advances by the packed text and its NUL, exactly what HelpFile_Build appends for each
        // topic. Both loops must keep the same order and packing, or the offsets point into the
        // wrong text.
        offset += static_cast<uint32_t>(StringFile_Compress(t.text).size() + 1);
    }
    return names;
}

Bytes HelpFile_Build(const std::vector<HelpTopicFixture> &topics, uint32_t readSize)
{
    // A first pass just for the size. Offsets take four bytes whatever their value, so the zero
    // offsets used here do not change it.
    const size_t nameLength = HelpFile_Names(topics).size();
    // FORM header, NAME chunk (padded), INFO chunk, the TEXT chunk's header.
    const uint32_t first = static_cast<uint32_t>(12 + 8 + nameLength + (nameLength & 1) + 8 + 12 + 8);
    // Offsets count from the start of the file. With one topic titled "Unit" the names take 13
    // bytes and a pad byte, so the first text lies at 12 + 8 + 14 + 8 + 12 + 8 = 62.
    Bytes texts;
    uint32_t longest = 0;
    for (const HelpTopicFixture &t : topics) {
        std::string packed = StringFile_Compress(t.text);
        texts.insert(texts.end(), packed.begin(), packed.end());
        texts.push_back(0);
        longest = std::max<uint32_t>(longest, static_cast<uint32_t>(packed.size() + 1));
    }
    const uint32_t size = readSize != 0 ? readSize : longest;
    // The first two words stay 0; only the third, at bytes 8 to 11, is filled in.
    Bytes info(12, 0);
    for (int i = 0; i < 4; i++) info[8 + i] = static_cast<uint8_t>(size >> (24 - 8 * i));
    return ChunkWriter("FORM", "HELP")
        .chunk("NAME", HelpFile_Names(topics, first))
        .chunk("INFO", info)
        .chunk("TEXT", texts)
        .build();
}

static Bytes AdvisorFixture_Animation()
{
    WsaFixture wsa;
    wsa.width = 16;
    wsa.height = 8;
    for (int i = 0; i < 6; i++) wsa.frames.push_back(Bytes(16 * 8, AdvisorFixture_FrameColour(i)));
    return Wsa_Write(wsa);
}

AdvisorFixture::AdvisorFixture(const std::map<int, std::string> &texts)
{
    files.AddTileFiles();
    TempTree &tree = files.tree;
    const Bytes backdrop = Cps_Write(Bytes(64000, ADVISOR_FIXTURE_BACKDROP), 0);
    for (char letter : {'H', 'A', 'O', 'M'}) tree.write(std::string("data/ORAVIN") + letter + ".CPS", backdrop);
    tree.write("data/IBM.PAL", Bytes(768, ADVISOR_FIXTURE_IBM));
    tree.write("data/SORN.PAL", Bytes(768, ADVISOR_FIXTURE_SORN));
    const Bytes animation = AdvisorFixture_Animation();
    for (const char *name : {"ANIM.WSA", "HARVEST.WSA", "WIN.WSA", "LOSE.WSA", "FBREV.WSA", "FCADR.WSA", "FVINTA.WSA"}) tree.write(std::string("data/") + name, animation);
    tree.write("data/HERALD.ENG", Cps_Write(Bytes(64000, 4), 0));
    Bytes misc(64000, 5);
    // Unlike the other pictures written here, this one is given a palette; its bytes of 11 differ
    // from the 7 and 9 of the two palette files.
    tree.write("data/MISC.ENG", Cps_Write(misc, 0, Bytes(768, 11)));
    File_Uninit();   // the file layer lists the data files when it starts
    File_Init();

    Sprites_FreeAll();
    std::vector<SpriteImage> images(480);
    for (uint16_t id = 373; id < images.size(); id++) {
        SpriteImage &image = images[id];
        // From id 387 on the sprites repeat in groups of 15, ten wide faces and then five narrow
        // ones: 387 to 396 are 16 wide, 397 to 401 are 8 wide, and 402 starts the next group.
        // Below 387 the remainder means nothing, hence the id test beside it.
        const uint16_t inHouse = static_cast<uint16_t>((id - 387) % 15);
        const bool face = id >= 387 && inHouse < 10;
        image.width = face ? 16 : 8;
        image.rows = 8;
        image.pixels = Bytes(static_cast<size_t>(image.width) * image.rows, AdvisorFixture_SpriteColour(id));
    }
    SpriteImage arrow;
    arrow.width = 8;
    arrow.rows = 8;
    arrow.pixels = Bytes(64, 1);
    images[0] = arrow;
    Sprites_AddFromBytes("advisor.shp", Shp_Write(images));

    std::vector<std::string> table(700);
    for (size_t i = 0; i < table.size(); i++) table[i] = "t" + std::to_string(i);
    // The ids index the table directly, so they must lie in 0 to 699.
    for (const auto &[id, text] : texts) table[static_cast<size_t>(id)] = text;
    String_Uninit();
    String_LoadTable(StringFile_Build(table), false, 0, -1);
    font = Fnt_UseSolid(8, 4);
    g_smallFont = g_mainFont;
    g_glyphSpacing = 0;
    // Allocated with calloc because the destructor hands both palettes to std::free.
    g_palette1 = static_cast<uint8_t *>(std::calloc(768, 1));
    const Bytes palette = Palette_Test();
    std::memcpy(g_palette1, palette.data(), 768);
    g_workPalette = static_cast<uint8_t *>(std::calloc(768, 1));
    Game_AllocReadBuffer(20000);
    g_cursorDisabled = 0;
    g_debugScenario = 0;   // the debug keys as a configuration without them reads
    g_debugSkipDialogs = 0;
    g_settings.language = LANGUAGE_ENGLISH;   // the language of the files written above
    Input_ClearKeyMap();
    Input_Flush();
}

AdvisorFixture::~AdvisorFixture()
{
    g_cursorDisabled = 1;
    Input_Flush();
    std::free(g_palette1);
    std::free(g_workPalette);
    // The globals are cleared before the font is freed, so none of them is left pointing at
    // released memory.
    g_palette1 = g_workPalette = nullptr;
    g_mainFont = g_smallFont = nullptr;
    Font_Free(font);
    Sprites_FreeAll();
    String_Uninit();
}

void AdvisorFixture::WriteHelpFile(char letter, const Bytes &file)
{
    files.tree.write(std::string("data/ORAVIN") + letter + ".ENG", file);
    // Restarted because the file list is taken at start-up; a file added afterwards would not be
    // on it.
    File_Uninit();
    File_Init();
}
