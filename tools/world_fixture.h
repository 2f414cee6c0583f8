// A small world for the tests of the world's logic: pools cleared, six houses
// with unit caps, map scale 0, ground painted from rows of characters, units
// and structures put down in one line each, and a digest of the whole world
// to check that the same input gives the same world.
#pragma once

#include "world/tile.h"

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>

struct Unit;
struct Structure;

constexpr uint16_t kWorldFixtureUnitCap = 25;

// The screens allocated; the world reset as a scenario start does, its loops'
// due times as at program start and no type offered by a factory; then the
// map all unveiled sand; houses 0..5 in use with kWorldFixtureUnitCap units
// each; the player's house as given; scenario 1 of campaign step 0; fixed
// seeds, game speed 2, hints off, the enhanced rules on, selection type 4,
// game clock 0.
void WorldFixture_Reset(uint8_t playerHouse = 0);

// Paints ground from the rows, the first character at (x, y):
// '.' sand, 'd' dunes, 'r' rock, 'm' mountain, 's' spice, 'S' thick spice,
// '#' wall, 'B' spice bloom, ' ' unchanged.
void WorldFixture_Paint(int x, int y, std::initializer_list<const char *> rows);

// Made by Unit_New at the tile's centre (none when it refuses).
Unit *WorldFixture_Unit(uint8_t type, uint8_t houseId, int x, int y, uint8_t orientation = 0);
// A structure standing on the one tile, its position the tile's top-left corner.
Structure *WorldFixture_Structure(uint8_t type, uint8_t houseId, int x, int y);

PackedTile WorldFixture_Tile(int x, int y);

// Every text the status line holds, in slot order, a blank between them.
std::string WorldFixture_StatusTexts();

// A hash of the unit, structure, house and team pools, the map cells and
// both random generators.
uint64_t WorldFixture_Digest();

struct ScriptImage;
struct ScriptProgram;

// A unit program of one entry for every type, over the real command table,
// installed as g_unitScript while it lives; error holds the assembler's
// message, empty when the text assembled.
// Unit program text: fights whatever is in range, else walks to a tile nearby.
extern const char *const kWorldFixtureBattleProgram;
// The text of a unit program that asks for its move target once and steps
// the route to it until the route step answers 0, then returns 77.
extern const char *const kWalkToMoveTargetProgram;

struct UnitProgram {
    std::string error;
    std::unique_ptr<ScriptImage> image;
    ScriptProgram *saved;
    explicit UnitProgram(const char *text);
    ~UnitProgram();
};
