// The route finder: a straight walk by 8-way bearing, obstacles followed in
// both senses with the cheaper way kept, and smoothing of the result. All
// lists live in the caller's buffers; nothing is allocated.
#include "world/route.h"

#include "frame/game.h"
#include "world/script.h"
#include "world/unit.h"

static const int16_t s_routeNeighbourOffsets[8] = {-64, -63, 1, 65, 64, 63, -1, -65};

// Turning from one direction of a pair to the next: 0 keeps both, 3 cancels
// both, the others merge them.
static const int8_t s_routeDirectionDelta[8] = {0, 0, 1, 2, 3, -2, -1, 0};

static constexpr PackedTile ROUTE_NO_TILE = 0xFFFF;

PackedTile Route_Neighbour(PackedTile tile, uint8_t dir)
{
    if (tile & 0xF000) return ROUTE_NO_TILE;
    dir &= 7;
    // The offsets alone would wrap a step off one edge onto the far side of
    // the map; winged units find such tiles passable.
    unsigned x = tile & 0x3F, y = tile >> 6;
    if (dir >= 1 && dir <= 3 && x == 63) return ROUTE_NO_TILE;
    if (dir >= 5 && x == 0) return ROUTE_NO_TILE;
    if ((dir == 7 || dir <= 1) && y == 0) return ROUTE_NO_TILE;
    if (dir >= 3 && dir <= 5 && y == 63) return ROUTE_NO_TILE;
    return static_cast<PackedTile>(tile + s_routeNeighbourOffsets[dir]);
}

int16_t Route_TileCost(PackedTile tile, uint8_t dir)
{
    if (tile & 0xF000) return 256;
    // With the old rules a diagonal costs as much as a straight step: the
    // direction goes over as an orientation, which is never odd.
    uint8_t direction = g_enhancedRules ? static_cast<uint8_t>(dir & 7) : static_cast<uint8_t>((dir & 7) * 32);
    int16_t cost = Unit_TileMoveCost(g_scriptUnit, tile, direction);
    return cost == -1 ? 256 : cost;
}

static bool Passable(int16_t cost)
{
    return cost <= 255;
}

static bool IsDiagonal(uint8_t dir)
{
    return dir & 1;
}

// The nearest entry before i that smoothing has not removed; -1 for none.
static int PreviousEntry(const uint8_t *steps, int i)
{
    for (int p = i - 1; p >= 0; p--) {
        if (steps[p] != ROUTE_REMOVED) return p;
    }
    return -1;
}

void Route_Smooth(RoutePath *path)
{
    uint8_t *steps = path->steps;
    steps[path->length] = ROUTE_END;

    if (path->length > 1) {
        // t is the tile where entry p starts.
        PackedTile t = path->start;
        int i = 1;
        while (steps[i] != ROUTE_END) {
            int p = PreviousEntry(steps, i);
            if (p < 0) {
                i++;
                continue;
            }
            int8_t delta = s_routeDirectionDelta[(steps[i] - steps[p]) & 7];
            if (delta == 0) {
                t = Route_Neighbour(t, steps[p]);
                i++;
                continue;
            }
            if (delta == 3) {
                // t stays where it is, one entry ahead of the entry that
                // now comes before i: the game's probe tile is off by a step
                // after every cancelled pair, and routes depend on it.
                steps[p] = ROUTE_REMOVED;
                steps[i] = ROUTE_REMOVED;
                i++;
                continue;
            }
            int sign = delta > 0 ? 1 : -1;
            uint8_t e = static_cast<uint8_t>((steps[p] + (IsDiagonal(steps[p]) ? sign : delta)) & 7);
            if (IsDiagonal(steps[p]) && (delta == 1 || delta == -1)) {
                // Two diagonal-then-straight steps equal two straight ones.
                PackedTile probe = Route_Neighbour(t, e);
                if (Passable(Route_TileCost(probe, e))) {
                    steps[p] = e;
                    steps[i] = e;
                    t = probe;
                } else {
                    t = Route_Neighbour(t, steps[p]);
                }
                i++;
                continue;
            }
            steps[i] = e;
            steps[p] = ROUTE_REMOVED;
            int q = PreviousEntry(steps, p);
            t = q < 0 ? path->start : Route_Neighbour(t, static_cast<uint8_t>(steps[q] + 4));
        }
    }

    PackedTile t = path->start;
    uint16_t cost = 0, count = 0;
    for (int i = 0; steps[i] != ROUTE_END; i++) {
        if (steps[i] == ROUTE_REMOVED) continue;
        t = Route_Neighbour(t, steps[i]);
        cost = static_cast<uint16_t>(cost + Route_TileCost(t, steps[i]));
        steps[count++] = steps[i];
    }
    steps[count] = ROUTE_END;
    path->cost = cost;
    path->length = static_cast<uint16_t>(count + 1);
}

bool Route_FollowObstacle(PackedTile target, RoutePath *path, int8_t sense, uint8_t startDir)
{
    PackedTile cur = path->start;
    uint8_t scanStart = startDir & 7;
    uint16_t n = 0;
    path->cost = 0;
    path->length = 0;

    while (n < ROUTE_OBSTACLE_STEPS) {
        uint8_t dir = scanStart;
        uint8_t taken;
        PackedTile next;
        for (;;) {
            dir = static_cast<uint8_t>((dir + sense) & 7);
            if (IsDiagonal(dir)) {
                // One turn further leads straight onto the target: take it.
                uint8_t onto = static_cast<uint8_t>((dir + sense) & 7);
                PackedTile there = Route_Neighbour(cur, onto);
                if (there == target) {
                    taken = onto;
                    next = there;
                    break;
                }
            }
            if (dir == scanStart) return false;
            next = Route_Neighbour(cur, dir);
            if (Passable(Route_TileCost(next, dir))) {
                taken = dir;
                break;
            }
        }

        path->steps[n++] = taken;
        cur = next;
        if (cur == target) {
            path->steps[n] = ROUTE_END;
            path->length = n;
            Route_Smooth(path);
            path->length--;
            return true;
        }
        if (cur == path->start) return false;
        scanStart = static_cast<uint8_t>((taken - 3 * sense) & 7);
    }
    return false;
}

// Walks the straight line from the tile toward dest, the tile itself not
// counted, to the first tile that is passable (or blocked, for the walk
// over open ground behind an obstacle); none when the line reaches dest
// first.
static PackedTile WalkToward(PackedTile tile, PackedTile dest, bool passable)
{
    while (tile != dest) {
        uint8_t dir = static_cast<uint8_t>(Tile_PackedBearing8(tile, dest) / 32);
        tile = Route_Neighbour(tile, dir);
        if (tile == ROUTE_NO_TILE || tile == dest) return ROUTE_NO_TILE;
        if (Passable(Route_TileCost(tile, dir)) == passable) return tile;
    }
    return ROUTE_NO_TILE;
}

void Route_Build(PackedTile dest, RoutePath *path)
{
    uint8_t *steps = path->steps;
    PackedTile cur = path->start;
    uint16_t n = 0;
    path->cost = 0;

    uint8_t leftSteps[ROUTE_OBSTACLE_BUFFER];
    uint8_t rightSteps[ROUTE_OBSTACLE_BUFFER];
    bool stop = cur == dest;
    while (!stop) {
        uint8_t dir = static_cast<uint8_t>(Tile_PackedBearing8(cur, dest) / 32);
        PackedTile next = Route_Neighbour(cur, dir);
        int16_t cost = Route_TileCost(next, dir);
        if (Passable(cost)) {
            steps[n++] = dir;
            path->cost = static_cast<uint16_t>(path->cost + cost);
            cur = next;
            stop = n > ROUTE_MAIN_STEPS - 1 || next == dest;
            continue;
        }

        // Blocked: look for the tile behind the obstacle and go round it.
        uint8_t blocked = dir;
        PackedTile scanFrom = next;
        for (;;) {
            PackedTile rejoin = WalkToward(scanFrom, dest, true);
            if (rejoin == ROUTE_NO_TILE) {
                stop = true;
                break;
            }
            RoutePath left = {cur, 0, 0, leftSteps};
            RoutePath right = {cur, 0, 0, rightSteps};
            bool leftOk = Route_FollowObstacle(rejoin, &left, -1, blocked);
            bool rightOk = Route_FollowObstacle(rejoin, &right, 1, blocked);
            if (!leftOk && !rightOk) {
                scanFrom = WalkToward(rejoin, dest, false);
                if (scanFrom == ROUTE_NO_TILE) {
                    stop = true;
                    break;
                }
                continue;
            }
            // A tie goes to the clockwise way.
            const RoutePath &way = leftOk && (!rightOk || left.cost < right.cost) ? left : right;
            uint16_t k = way.length < ROUTE_MAIN_STEPS - n ? way.length : static_cast<uint16_t>(ROUTE_MAIN_STEPS - n);
            if (k == 0) {
                stop = true;
                break;
            }
            for (uint16_t j = 0; j < k; j++) steps[n++] = way.steps[j];
            path->cost = static_cast<uint16_t>(path->cost + way.cost);
            cur = rejoin;
            stop = n > ROUTE_MAIN_STEPS - 1 || rejoin == dest;
            break;
        }
    }

    path->length = n;
    if (n <= ROUTE_MAIN_STEPS - 1) {
        steps[n] = ROUTE_END;
        path->length = static_cast<uint16_t>(n + 1);
    }
    Route_Smooth(path);
}
