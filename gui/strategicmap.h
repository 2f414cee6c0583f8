// The strategic map between missions: paints the regions each house holds
// after the campaign steps played, animates the conquests of the step just
// won, then lets the player pick the next region, which decides the next
// scenario. Run by the level end after a victory and after a defeat.
//
// The region file ("REGION%c.INI") and the click map come from the data
// directory (Sprites_PrepareRegionData): every region number, sprite number
// and position read from them is checked before use.
#pragma once

#include <cstdint>

// Bit (region mod 32) is set once the player has chosen that region; kept in
// saved games, cleared when a campaign starts.
extern uint32_t g_playedRegions;

constexpr int STRATEGICMAP_ENTRY_MAX = 20;

// One selectable region of a step ("REG%hu" = region, arrow, x, y). A region
// of 0 is an entry that is not offered.
struct StrategicMapEntry {
    int16_t region;
    int16_t arrow;
    int16_t x, y;     // screen position of the arrow
};

// The next scenario number; 1 at once for step 0.
uint16_t StrategicMap_Present(uint16_t step, uint8_t won);

void StrategicMap_FetchRegionOwners(uint8_t house, uint16_t step);
// Draws the region's piece on screen 1 in the house's colours; with
// `dissolve` it then dissolves onto the display.
void StrategicMap_PaintPiece(uint8_t house, uint16_t region, bool dissolve);
void StrategicMap_CycleArrowColours();
bool StrategicMap_PollFastForward();
void StrategicMap_ScrollInText(const char *text);

// The stages of the screen after the region data is prepared, in the order
// StrategicMap_Present runs them (separate so that each can be exercised
// on its own data).
// Paints the owners of steps 1..shownSteps onto screen 1 and shows the map.
void StrategicMap_ShowOwners(uint16_t shownSteps);
// The conquests of `step`, house by house from the player's, each region
// with its text line.
void StrategicMap_ShowConquests(uint16_t step);
// Reads the step's entries, draws their arrows into screen 1, decides which
// are offered and shows those; returns how many were read (the offered ones
// keep their region, the others have region 0).
int StrategicMap_OfferEntries(uint16_t step, StrategicMapEntry entries[STRATEGICMAP_ENTRY_MAX]);
// The offered entry a click at the display position (x, y) picks, or -1.
int StrategicMap_EntryAt(const StrategicMapEntry *entries, int count, int x, int y);
// Marks the chosen entry's region as played and blinks its piece.
void StrategicMap_ShowChoice(const StrategicMapEntry *entries, int count, int chosen);
// The scenario number the entry at position j of the step's list leads to.
uint16_t StrategicMap_ScenarioOf(uint16_t step, int j);
