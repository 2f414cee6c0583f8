// Routes on small drawn maps: the straight walk, going round obstacles on
// either side, dead ends, the map's edges, each movement type's ground,
// smoothing, the list limits, and the route-step command that follows them.
#include "frame/game.h"
#include "tools/scriptasm.h"
#include "tools/world_fixture.h"
#include "world/map.h"
#include "world/route.h"
#include "world/script.h"
#include "world/script_unit.h"
#include "world/structure.h"
#include "world/tables.h"
#include "world/unit.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// A drawn map: 'U' the unit's tile and 'D' the destination (both sand), 'X'
// a structure of another house, the rest as WorldFixture_Paint reads them.
struct RouteMap {
    Unit *unit = nullptr;
    PackedTile start = 0xFFFF, dest = 0xFFFF;
};

RouteMap Draw(int x0, int y0, std::initializer_list<const char *> rows, uint8_t type = UNIT_TANK)
{
    WorldFixture_Reset(0);
    RouteMap m;
    std::vector<std::string> ground;
    int y = y0;
    for (const char *row : rows) {
        std::string line = row;
        for (size_t i = 0; i < line.size(); i++) {
            int x = x0 + static_cast<int>(i);
            char c = line[i];
            if (c == 'U') m.start = WorldFixture_Tile(x, y);
            if (c == 'D') m.dest = WorldFixture_Tile(x, y);
            if (c == 'U' || c == 'D' || c == 'X') line[i] = '.';
        }
        ground.push_back(line);
        y++;
    }
    y = y0;
    for (const std::string &line : ground) WorldFixture_Paint(x0, y++, {line.c_str()});
    y = y0;
    for (const char *row : rows) {
        for (int i = 0; row[i] != '\0'; i++) {
            if (row[i] == 'X') WorldFixture_Structure(STRUCTURE_SILO, 1, x0 + i, y);
        }
        y++;
    }
    if (m.start != 0xFFFF) m.unit = WorldFixture_Unit(type, 0, m.start & 63, m.start >> 6);
    g_scriptUnit = m.unit;
    g_scriptObject = m.unit != nullptr ? &m.unit->o : nullptr;
    return m;
}

std::string Digits(const uint8_t *steps, size_t limit)
{
    std::string s;
    for (size_t i = 0; i < limit && steps[i] != ROUTE_END; i++) s += static_cast<char>('0' + steps[i]);
    return s;
}

struct Built {
    std::string route;
    uint16_t length;
};

Built Build(const RouteMap &m)
{
    uint8_t steps[ROUTE_MAIN_BUFFER];
    RoutePath path = {m.start, 0, 0, steps};
    Route_Build(m.dest, &path);
    return {Digits(steps, ROUTE_MAIN_BUFFER), path.length};
}

std::string Find(const RouteMap &m)
{
    return Build(m).route;
}

} // namespace

// The route-step command for the map's unit, as a script calls it.
uint16_t RouteStep(Unit *u, EncodedIndex destination)
{
    g_scriptUnit = u;
    g_scriptObject = &u->o;
    bool balanced = false;
    uint16_t result = ScriptAsm_CallCommand(g_unitCommandTable, 12, &u->o.script, {destination}, &balanced);
    EXPECT_TRUE(balanced);
    return result;
}

EncodedIndex TileIndex(PackedTile tile)
{
    return Index_Make(tile, INDEX_TILE);
}

void FinishTurn(Unit *u)
{
    for (int i = 0; i < 64 && u->orientation[0].turnSpeed != 0; i++) Unit_RotateStep(u, 0);
}

void FinishStep(Unit *u)
{
    for (int i = 0; i < 1000 && u->stepGoal != WorldPos{0, 0}; i++) Unit_MovementPass(u);
}

TEST(RouteBuild, DrawnMaps) {
    struct Case {
        const char *what;
        std::vector<const char *> rows;
        const char *route;
    };
    const Case cases[] = {
        {"open ground", {"U.....D"}, "222222"},
        {"by 8-way bearing", {"U...", "....", "...D"}, "332"},
        // Equal ends: the clockwise way, south of an eastward line.
        {"wall, equal ends", {".....", "..#..", "U.#.D", "..#..", "....."}, "3311"},
        {"wall, longer to the south", {".....", "..#..", "U.#.D", "..#..", "..#..", "..#.."}, "1133"},
        {"wall, longer to the north", {"..#..", "..#..", "..#..", "U.#.D", "..#..", "....."}, "3311"},
        {"closed area", {" #####", " #...#", "U#.D.#", " #...#", " #####"}, ""},
        // The walk reaches the enclosure and stops as it is.
        {"walled-in destination further on", {"....###", "U...#D#", "....###"}, "222"},
        // The scan stops on the destination: no route, by the game's rules.
        {"destination right behind a wall", {"U#D"}, ""},
        {"destination behind a wall one step on", {"U.#D"}, "2"},
    };
    for (const Case &c : cases) {
        RouteMap m;
        switch (c.rows.size()) {
        case 1: m = Draw(20, 20, {c.rows[0]}); break;
        case 3: m = Draw(20, 20, {c.rows[0], c.rows[1], c.rows[2]}); break;
        case 5: m = Draw(20, 20, {c.rows[0], c.rows[1], c.rows[2], c.rows[3], c.rows[4]}); break;
        default: m = Draw(20, 20, {c.rows[0], c.rows[1], c.rows[2], c.rows[3], c.rows[4], c.rows[5]}); break;
        }
        ASSERT_NE(m.unit, nullptr) << c.what;
        EXPECT_EQ(Find(m), c.route) << c.what;
    }
}

// A band of ground across the straight line: passed straight over by the
// movement types whose speed there is not 0, gone round by the others.
TEST(RouteBuild, EachMovementTypesGround) {
    struct Case {
        uint8_t type;
        char ground;
        const char *route;
    };
    const Case cases[] = {
        {UNIT_INFANTRY, 'm', "2222"},   // foot: mountains
        {UNIT_TANK, 'm', "3311"},
        {UNIT_TRIKE, 'm', "3311"},      // wheeled
        {UNIT_HARVESTER, 'm', "3311"},
        {UNIT_CARRYALL, '#', "2222"},   // winged: walls
        {UNIT_TANK, '#', "3311"},
        {UNIT_SANDWORM, 'r', "3311"},   // slither: rock
        {UNIT_TANK, 'r', "2222"},
    };
    for (const Case &c : cases) {
        std::string band = std::string("..") + c.ground + "..";
        std::string middle = std::string("U.") + c.ground + ".D";
        RouteMap m = Draw(20, 20, {".....", band.c_str(), middle.c_str(), band.c_str(), "....."}, c.type);
        ASSERT_NE(m.unit, nullptr) << int(c.type);
        EXPECT_EQ(Find(m), c.route) << int(c.type) << " over " << c.ground;
    }
}

// The same way round is a tie by steps; with the enhanced rules a diagonal
// step costs more, so the side with fewer diagonals wins.
TEST(RouteBuild, EnhancedRulesMakeDiagonalsDearer) {
    for (uint8_t enhanced : {0, 1}) {
        RouteMap m = Draw(20, 20, {"........", "........", "U.###..D", "...#....", "........"});
        g_enhancedRules = enhanced;
        EXPECT_EQ(Find(m), enhanced ? "2122322" : "2331122") << int(enhanced);
    }
}

// Winged units find every tile passable, the ones off the playable area
// included: a step off the map's edge must not come back on the far side.
TEST(RouteBuild, WingedUnitsAtTheMapsEdgesAndCorners) {
    struct Case {
        const char *what;
        int x, y;
        std::vector<const char *> rows;
        const char *route;
    };
    const Case cases[] = {
        {"west edge", 0, 10, {"U", ".", "X", ".", "D"}, "4354"},
        {"east edge", 61, 10, {"..U", "...", "..X", "...", "..D"}, "4534"},
        {"north-west corner", 0, 0, {"U...", "XX..", "....", "...D"}, "2343"},
        {"south-east corner", 60, 60, {"D...", "....", "..XX", "...U"}, "6707"},
    };
    for (const Case &c : cases) {
        RouteMap m;
        if (c.rows.size() == 4) m = Draw(c.x, c.y, {c.rows[0], c.rows[1], c.rows[2], c.rows[3]}, UNIT_CARRYALL);
        else m = Draw(c.x, c.y, {c.rows[0], c.rows[1], c.rows[2], c.rows[3], c.rows[4]}, UNIT_CARRYALL);
        ASSERT_NE(m.unit, nullptr) << c.what;
        EXPECT_EQ(Find(m), c.route) << c.what;
    }
}

std::vector<uint8_t> StepsOf(const char *digits, size_t room)
{
    std::vector<uint8_t> steps(room, 0xAA);
    for (size_t i = 0; digits[i] != '\0'; i++) steps[i] = static_cast<uint8_t>(digits[i] - '0');
    return steps;
}

// Smoothing keeps the displacement and removes detours; length counts the
// end marker, cost is that of the tiles along the smoothed list.
TEST(RouteSmooth, DirectionLists) {
    struct Case {
        const char *what;
        const char *in;
        const char *blocked;   // a wall on the tile east of the start, when set
        const char *out;
    };
    const Case cases[] = {
        {"north, east", "02", nullptr, "1"},
        {"north-east, south-east", "13", nullptr, "22"},
        {"north-east, south-east, straight tile blocked", "13", "#", "13"},
        {"north, south", "04", nullptr, ""},
        {"135-degree turn", "03", nullptr, "2"},
        {"135-degree turn after a diagonal", "14", nullptr, "2"},
        {"45-degree turns stay", "0101", nullptr, "0101"},
        {"long zig-zag", "0202020202", nullptr, "11111"},
        {"a loop", "0246", nullptr, ""},
        {"a detour out and back", "2422206", nullptr, "321"},
    };
    for (const Case &c : cases) {
        RouteMap m = Draw(30, 30, {"U"});
        if (c.blocked != nullptr) WorldFixture_Paint(31, 30, {c.blocked});
        std::vector<uint8_t> steps = StepsOf(c.in, ROUTE_MAIN_BUFFER);
        RoutePath path = {m.start, 0xBEEF, static_cast<uint16_t>(strlen(c.in)), steps.data()};
        Route_Smooth(&path);
        std::string out = Digits(steps.data(), steps.size());
        EXPECT_EQ(out, c.out) << c.what;
        EXPECT_EQ(path.length, out.size() + 1) << c.what;
        uint16_t cost = 0;
        PackedTile t = m.start;
        for (char d : out) {
            t = Route_Neighbour(t, static_cast<uint8_t>(d - '0'));
            cost = static_cast<uint16_t>(cost + Route_TileCost(t, static_cast<uint8_t>(d - '0')));
        }
        EXPECT_EQ(path.cost, cost) << c.what;
    }
}

TEST(RouteTileCost, DiagonalsAndEnterableStructures) {
    RouteMap m = Draw(30, 30, {"U."});
    PackedTile east = WorldFixture_Tile(31, 30);
    g_enhancedRules = 0;
    EXPECT_EQ(Route_TileCost(east, 1), Route_TileCost(east, 2));
    g_enhancedRules = 1;
    EXPECT_GT(Route_TileCost(east, 1), Route_TileCost(east, 2));
    EXPECT_EQ(Route_TileCost(east, 2), Unit_TileMoveCost(m.unit, east, 2));
    EXPECT_EQ(Route_TileCost(0xFFFF, 2), 256);
    EXPECT_EQ(Route_TileCost(0x1000, 2), 256);

    // An own Repair Facility the tank may enter: -1 unexpected, so blocked;
    // -2 when it is the partner the tank is expected at.
    Structure *s = WorldFixture_Structure(STRUCTURE_REPAIR, 0, 31, 30);
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(Unit_TileMoveCost(m.unit, east, 2), -1);
    EXPECT_EQ(Route_TileCost(east, 2), 256);
    s->o.script.variables[4] = Index_Make(m.unit->o.index, INDEX_UNIT);
    EXPECT_EQ(Route_TileCost(east, 2), -2);
    g_scriptUnit = nullptr;
    EXPECT_EQ(Route_TileCost(east, 2), 0);
}

TEST(RouteNeighbour, StopsAtTheMapsEdges) {
    struct Case {
        int x, y;
        uint8_t dir;
        int toX, toY;   // -1: no tile
    };
    const Case cases[] = {
        {5, 5, 0, 5, 4}, {5, 5, 1, 6, 4}, {5, 5, 3, 6, 6}, {5, 5, 7, 4, 4},
        {0, 5, 5, -1, 0}, {0, 5, 6, -1, 0}, {0, 5, 7, -1, 0}, {0, 5, 4, 0, 6},
        {63, 5, 1, -1, 0}, {63, 5, 2, -1, 0}, {63, 5, 3, -1, 0}, {63, 5, 0, 63, 4},
        {5, 0, 7, -1, 0}, {5, 0, 0, -1, 0}, {5, 0, 1, -1, 0}, {5, 0, 2, 6, 0},
        {5, 63, 3, -1, 0}, {5, 63, 4, -1, 0}, {5, 63, 5, -1, 0}, {5, 63, 6, 4, 63},
    };
    for (const Case &c : cases) {
        PackedTile expected = c.toX < 0 ? 0xFFFF : WorldFixture_Tile(c.toX, c.toY);
        EXPECT_EQ(Route_Neighbour(WorldFixture_Tile(c.x, c.y), c.dir), expected) << c.x << "," << c.y << " dir " << int(c.dir);
    }
    EXPECT_EQ(Route_Neighbour(0xFFFF, 2), 0xFFFF);
}

TEST(RouteFollowObstacle, TurnsOntoTheTargetFromADiagonal) {
    // The first direction tried is the diagonal one turn from north; one turn
    // further leads onto the target, which is taken without a cost check
    // (a wall here).
    for (int8_t sense : {1, -1}) {
        RouteMap m = Draw(30, 30, {"U#"});
        PackedTile target = WorldFixture_Tile(31, 30);
        uint8_t steps[ROUTE_OBSTACLE_BUFFER];
        RoutePath path = {m.start, 0, 0, steps};
        uint8_t startDir = sense > 0 ? 0 : 4;
        ASSERT_TRUE(Route_FollowObstacle(target, &path, sense, startDir)) << int(sense);
        EXPECT_EQ(Digits(steps, sizeof(steps)), "2") << int(sense);
        EXPECT_EQ(path.length, 1) << int(sense);
        EXPECT_EQ(path.cost, static_cast<uint16_t>(256)) << int(sense);
    }
}

TEST(RouteFollowObstacle, FailsAfterSevenDirections) {
    // Open only toward the start direction, which is never tried.
    RouteMap m = Draw(30, 30, {"###", "#U.", "###"});
    uint8_t steps[ROUTE_OBSTACLE_BUFFER];
    for (int8_t sense : {1, -1}) {
        RoutePath path = {m.start, 0, 0, steps};
        EXPECT_FALSE(Route_FollowObstacle(WorldFixture_Tile(40, 31), &path, sense, 2)) << int(sense);
    }
    // Open one turn further, it is taken and the walk goes on.
    RoutePath path = {m.start, 0, 0, steps};
    EXPECT_TRUE(Route_FollowObstacle(WorldFixture_Tile(32, 31), &path, 1, 1));
    EXPECT_EQ(Digits(steps, sizeof(steps)), "2");
}

// A cup open to the east with the target inside: the way round its arms is
// more than 100 steps when they are long.
void DrawCup(int armLength)
{
    for (int y = 10; y <= 52; y++) WorldFixture_Paint(31, y, {"#"});
    for (int x = 31; x < 31 + armLength; x++) {
        WorldFixture_Paint(x, 10, {"#"});
        WorldFixture_Paint(x, 52, {"#"});
    }
}

TEST(RouteFollowObstacle, GivesUpAfterAHundredSteps) {
    struct Case {
        int arms;
        bool found;
    };
    for (Case c : {Case{30, false}, Case{20, true}}) {
        RouteMap m = Draw(30, 31, {"U"});
        DrawCup(c.arms);
        uint8_t steps[ROUTE_OBSTACLE_BUFFER];
        for (int8_t sense : {1, -1}) {
            RoutePath path = {m.start, 0, 0, steps};
            EXPECT_EQ(Route_FollowObstacle(WorldFixture_Tile(32, 31), &path, sense, 2), c.found) << c.arms << " " << int(sense);
            if (c.found) {
                EXPECT_GT(path.length, 40);
            }
        }
    }
}

// The main list holds 39 steps; the end marker is counted only below that.
TEST(RouteBuild, LengthLimit) {
    struct Case {
        int distance;
        size_t steps;
        uint16_t length;
    };
    for (Case c : {Case{38, 38, 39}, Case{39, 39, 40}, Case{50, 39, 40}}) {
        RouteMap m = Draw(5, 20, {"U"});
        m.dest = WorldFixture_Tile(5 + c.distance, 20);
        Built b = Build(m);
        EXPECT_EQ(b.route, std::string(c.steps, '2')) << c.distance;
        EXPECT_EQ(b.length, c.length) << c.distance;
    }
}

TEST(RouteStep, TwoTilesEastOnOpenGround) {
    RouteMap m = Draw(20, 20, {"U.D"});
    Unit *u = m.unit;
    ASSERT_NE(u, nullptr);
    EncodedIndex dest = TileIndex(m.dest);
    u->moveTarget = dest;

    // Facing north: the route is built and the unit turns toward it.
    EXPECT_EQ(RouteStep(u, dest), 1);
    EXPECT_EQ(Digits(u->route, 14), "22");
    EXPECT_EQ(u->orientation[0].targetDirection, 64);
    EXPECT_EQ(u->stepGoal, (WorldPos{0, 0}));
    EXPECT_EQ(RouteStep(u, dest), 1);   // still turning
    EXPECT_EQ(u->stepGoal, (WorldPos{0, 0}));
    FinishTurn(u);

    for (int x : {21, 22}) {
        EXPECT_EQ(RouteStep(u, dest), 1) << x;
        EXPECT_EQ(u->stepGoal, Tile_PackedToCentre(WorldFixture_Tile(x, 20))) << x;
        EXPECT_EQ(RouteStep(u, dest), 1) << "a step under way";
        FinishStep(u);
        EXPECT_EQ(Tile_PackedFromPos(u->o.position), WorldFixture_Tile(x, 20));
    }
    EXPECT_EQ(Digits(u->route, 14), "");
    u->moveTarget = dest;   // arrival at a tile target clears it already
    EXPECT_EQ(RouteStep(u, dest), 0);
    EXPECT_EQ(u->moveTarget, 0);
    EXPECT_EQ(u->route[0], ROUTE_END);
}

TEST(RouteStep, NoRouteClearsTheTargetAndAWormWaits) {
    for (uint8_t type : {UNIT_TANK, UNIT_SANDWORM}) {
        RouteMap m = Draw(20, 20, {" #####", " #...#", "U#.D.#", " #...#", " #####"}, type);
        Unit *u = m.unit;
        ASSERT_NE(u, nullptr);
        EncodedIndex dest = TileIndex(m.dest);
        u->moveTarget = dest;
        u->o.script.delay = 0;
        EXPECT_EQ(RouteStep(u, dest), 1) << int(type);
        EXPECT_EQ(u->moveTarget, 0) << int(type);
        EXPECT_EQ(u->route[0], ROUTE_END) << int(type);
        EXPECT_EQ(u->o.script.delay, type == UNIT_SANDWORM ? 720 : 0) << int(type);
    }
}

TEST(RouteStep, ARouteIsCutNearTheDestination) {
    RouteMap m = Draw(20, 20, {"U....D"});
    Unit *u = m.unit;
    ASSERT_NE(u, nullptr);
    u->orientation[0].currentDirection = 64;
    memset(u->route, 2, sizeof(u->route));
    EXPECT_EQ(RouteStep(u, TileIndex(m.dest)), 1);
    // Cut to 5, the first of them started.
    EXPECT_EQ(Digits(u->route, 14), "2222");
    EXPECT_NE(u->stepGoal, (WorldPos{0, 0}));

    // Further away than 13 tiles the whole route is kept.
    RouteMap far = Draw(20, 20, {"U"});
    u = far.unit;
    u->orientation[0].currentDirection = 64;
    memset(u->route, 2, sizeof(u->route));
    EXPECT_EQ(RouteStep(u, TileIndex(WorldFixture_Tile(34, 20))), 1);
    EXPECT_EQ(Digits(u->route, 14), "2222222222222");
}

TEST(RouteStep, ARefusedStepDropsTheRoute) {
    RouteMap m = Draw(20, 20, {"U..D"});
    Unit *u = m.unit;
    ASSERT_NE(u, nullptr);
    u->orientation[0].currentDirection = 64;
    EncodedIndex dest = TileIndex(m.dest);
    memset(u->route, 2, 3);
    u->route[3] = ROUTE_END;
    ASSERT_NE(WorldFixture_Unit(UNIT_TANK, 0, 21, 20), nullptr);   // a friend in the way
    EXPECT_EQ(RouteStep(u, dest), 0);
    EXPECT_EQ(u->route[0], ROUTE_END);
    EXPECT_EQ(u->stepGoal, (WorldPos{0, 0}));
}

TEST(RouteStep, TheDestinationMustBeAlive) {
    RouteMap m = Draw(20, 20, {"U.."});
    Unit *u = m.unit;
    ASSERT_NE(u, nullptr);
    EXPECT_EQ(RouteStep(u, 0), 1);
    EXPECT_EQ(RouteStep(u, static_cast<EncodedIndex>(0x4000 | 90)), 1);   // a free unit record
    EXPECT_EQ(u->route[0], ROUTE_END);

    // A structure's route leads to its top-left tile.
    Structure *s = WorldFixture_Structure(STRUCTURE_SILO, 1, 23, 20);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(RouteStep(u, Index_Make(s->o.index, INDEX_STRUCTURE)), 1);
    EXPECT_EQ(Digits(u->route, 14), "22");
}

