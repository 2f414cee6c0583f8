// The advisor screens and the house choice in tests: their data files in a
// throw-away tree (advisor pictures, palettes, animations, the help file, the
// house-choice pictures, the tile set), the sprite table with the face and
// button sprites at their ids, string texts, a solid font and the buffers
// start-up would allocate. Sprites tell their id by colour: see
// AdvisorFixture_SpriteColour.
#pragma once

#include "tools/bytes.h"
#include "tools/gamescreen_fixture.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

struct Font;

// One entry of a help file's topic list and the text it points at.
struct HelpTopicFixture {
    std::string title;
    char textKind = '1';        // '0': a campaign text of the string table
    char rowKind = '1';         // '0': a header row
    uint8_t firstStep = 1;      // offered from campaign step firstStep - 1 on
    std::string text;           // plain; stored pair-compressed
    int lengthOverride = -1;    // stored in place of the entry's length byte
};
// A chunked help file: "NAME" with the entries, "INFO" (three big-endian
// words, the third the bytes read for a text: `readSize`, or by default the
// longest stored text and its NUL), then the texts.
Bytes HelpFile_Build(const std::vector<HelpTopicFixture> &topics, uint32_t readSize = 0);
// The "NAME" chunk's data alone.
Bytes HelpFile_Names(const std::vector<HelpTopicFixture> &topics, uint32_t firstTextOffset = 0);

// Ids 373..479 get 8 by 8 sprites (face frames 16 by 8) of this colour.
constexpr uint8_t AdvisorFixture_SpriteColour(uint16_t id) { return static_cast<uint8_t>(id >= 373 ? 20 + (id - 373) : 0); }
// Every pixel of "IBM.PAL" and of "SORN.PAL".
constexpr uint8_t ADVISOR_FIXTURE_IBM = 7;
constexpr uint8_t ADVISOR_FIXTURE_SORN = 9;
// The backdrops' colour, the animation frame i's colour.
constexpr uint8_t ADVISOR_FIXTURE_BACKDROP = 3;
constexpr uint8_t AdvisorFixture_FrameColour(int frame) { return static_cast<uint8_t>(200 + frame); }

struct AdvisorFixture {
    GameScreenFiles files;
    Font *font = nullptr;
    // texts: the string table (a text per id, "t<id>" for the rest up to 700).
    explicit AdvisorFixture(const std::map<int, std::string> &texts);
    ~AdvisorFixture();
    void WriteHelpFile(char letter, const Bytes &file);
};
