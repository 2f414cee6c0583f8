/*
 * Builds the bytes of hall-of-fame files, plain or scrambled, and sets up the picture, strings,
 * fonts and palettes that screen tests draw with. FameScreenFiles ties the parts together: its
 * constructor writes the picture before File_Init starts the file layer, then installs the global
 * fonts, strings and palettes and starts the input script. The destructor takes these down in the
 * opposite order, stopping the script first so that no tick runs while the globals are being
 * freed.
 */
#include "tools/fame_writer.h"

#include "frame/file.h"
#include "frame/game.h"
#include "frame/input.h"
#include "frame/strings.h"
#include "gui/font.h"
#include "gui/halloffame.h"
#include "gui/palette.h"
#include "tools/gfx_fixtures.h"
#include "tools/input_script.h"
#include "tools/stringfile.h"

#include <cstdlib>
#include <cstring>

Bytes FameWriter_Plain(const std::vector<FameEntry> &entries) {
    ByteWriter w;
    for (const FameEntry &e : entries) {
        // A longer name is cut at 6 bytes and a shorter one is filled with zeros. With three
        // 16-bit fields, the house byte and 3 filler bytes, an entry comes to 6 + 6 + 1 + 3 = 16
        // bytes.
        Bytes name(6, 0);
        for (size_t i = 0; i < e.name.size() && i < name.size(); i++) name[i] = static_cast<uint8_t>(e.name[i]);
        w.bytes(name).le16(e.score).le16(e.rankIndex).le16(e.campaignStep).u8(e.houseId).fill(3);
    }
    while (w.size() < HALLOFFAME_FILE_SIZE) w.u8(0);
    return w.out;
}

Bytes FameWriter_Scrambled(Bytes plain) {
    HallOfFame_Scramble(plain);
    return plain;
}

Bytes FameWriter_Picture() {
    Bytes pixels(64000, FAME_PICTURE_FILL);
    for (int y = 0; y < 200; y++) {
        for (int x = 0; x < 320; x++) {
            uint8_t &p = pixels[y * 320 + x];
            if (y >= 80 && y < 116) p = FAME_PICTURE_ROW_FILL;
            // The panel columns run from colour 40 at x = 0 to 40 + 319 / 8 = 79 at the right
            // edge.
            if (y >= 136) p = static_cast<uint8_t>(FAME_PICTURE_PANEL_BASE + x / 8);
        }
    }
    return Cps_Write(pixels, 0);
}

std::vector<std::string> FameWriter_Texts() {
    std::vector<std::string> t(340);
    // Every slot gets its own number first, so a string drawn by a wrong index shows which one it
    // was. The assignments below then overwrite the ones in use.
    for (size_t i = 0; i < t.size(); i++) t[i] = "s" + std::to_string(i);
    t[21] = "Score %u";
    t[22] = "Time %uh %um";
    t[23] = "Rank";
    t[24] = "Kills";
    t[25] = "Razed";
    t[26] = "Spice";
    for (int i = 0; i < 12; i++) t[271 + i] = "Title" + std::to_string(i);
    t[323] = "Name";
    t[324] = "Step";
    t[325] = "Score";
    t[326] = "Close";
    t[327] = "Erase";
    t[328] = "Erase all?";
    t[329] = "You";
    t[330] = "Them";
    t[336] = "Best";
    t[107] = "Yes";
    t[108] = "No";
    return t;
}

void FameScreen_Setup() {
    String_Uninit();
    String_LoadTable(StringFile_Build(FameWriter_Texts()), false, 0, -1);
    g_smallFont = Font_Parse("small.fnt", Fnt_Solid(6, 4));
    Fnt_UseSolid(8, 6);
    Bytes palette = Palette_Test();
    g_palette1 = static_cast<uint8_t *>(std::malloc(768));
    std::memcpy(g_palette1, palette.data(), 768);
    g_workPalette = static_cast<uint8_t *>(std::calloc(768, 1));
}

void FameScreen_Free() {
    Game_FreeBuffers();   // g_palette1 goes as the program frees it, with what points into it
    std::free(g_workPalette);
    g_workPalette = nullptr;
    // The globals are cleared before the fonts are freed, so none of them is left pointing at a
    // freed font.
    Font *fonts[] = {g_mainFont, g_smallFont};
    g_mainFont = g_smallFont = nullptr;
    g_activeFont = nullptr;
    for (Font *f : fonts) Font_Free(f);
    String_Uninit();
}

FameScreenFiles::FameScreenFiles() {
    tree.write("data/FAME.CPS", FameWriter_Picture());
    if (!File_Init()) std::abort();
    FameScreen_Setup();
    Input_ClearKeyMap();
    InputScript_Start({}, 20000);
}

FameScreenFiles::~FameScreenFiles() {
    InputScript_Stop();
    Input_Flush();
    FameScreen_Free();
    File_Uninit();
}
