// The unit commands for combat and effects, called as a script calls them,
// and a small unit program in which one unit destroys another.
#include "frame/game.h"
#include "frame/timer.h"
#include "tests/world/sound_fake.h"
#include "tests/world/unit_call.h"
#include "tools/scriptasm.h"
#include "tools/world_fixture.h"
#include "world/index.h"
#include "world/map.h"
#include "world/random.h"
#include "world/scenario.h"
#include "world/script.h"
#include "world/script_unit.h"
#include "world/structure.h"
#include "world/tables.h"
#include "world/unit.h"

#include <gtest/gtest.h>

namespace {

// The values are positions in g_unitCommandTable, the numbers a script's CALL names, so SHOOT is
// the same command as CALL 8 in the unit program further down.
enum Slot {
    START_TILE_ANIMATION = 4, SHOOT = 8, START_BLINKING = 11, FINISH_DEATH = 15, SET_FRAME = 19,
    FIND_BEST_TARGET = 28, SCORE_TARGET = 29, EJECT_SOLDIER = 33, FIND_PREY = 54, AIM = 61,
};

// The newest live unit of the type, or none.
Unit *Newest(uint8_t type)
{
    // The filter is passed by address and carries the search's place from call to call, so both
    // finds must use the same one. The last hit wins, and no hit leaves null.
    Unit *found = nullptr;
    PoolFilter filter = {0xFF, type, 0xFFFF};
    for (Unit *u = Unit_PoolFindNext(&filter); u != nullptr; u = Unit_PoolFindNext(&filter)) found = u;
    return found;
}

// Starts a fresh search after each deletion, so no search goes on over a pool that has changed
// under it. It ends because Newest finds only units still in the pool.
void DeleteAll(uint8_t type)
{
    while (Unit *u = Newest(type)) Unit_Delete(u);
}

// A shooter of the type facing east at (20, 20) with an enemy Trike x tiles east.
Unit *Shooter(uint8_t type, int x, Unit **target)
{
    // The reset empties the world, so unit pointers kept from an earlier Shooter call no longer
    // name the same units.
    WorldFixture_Reset(0);
    // Directions count 256 to the full turn, clockwise from north: 64 is east, 128 south.
    Unit *u = WorldFixture_Unit(type, 0, 20, 20, 64);
    *target = WorldFixture_Unit(UNIT_TRIKE, 1, 20 + x, 20);
    // One null answer covers either failed unit, so a caller that checks the shooter may use the
    // target too.
    if (u == nullptr || *target == nullptr) return nullptr;
    // Targets are held as encoded indexes, not pointers, and the command looks the unit up again
    // from the index.
    u->attackTarget = IndexOf(*target);
    return u;
}

// Lower bound for the delay after a full reload; a fireDelay of 40 in the type table gives 80. The
// Tank test also accepts one tick more.
uint16_t FullReload(uint8_t type)
{
    return static_cast<uint16_t>(2 * g_unitTypeInfo[type].fireDelay);
}

} // namespace

TEST(UnitShootAtTarget, TankFiresItsBulletWithFullDamage) {
    Unit *target = nullptr;
    Unit *tank = Shooter(UNIT_TANK, 2, &target);
    ASSERT_NE(tank, nullptr);
    const UnitTypeInfo &info = g_unitTypeInfo[UNIT_TANK];
    // Flag 0x80 marks the double shooters tested next. With it, the first shot would be followed
    // by a short wait and the reload bounds below would not fit.
    ASSERT_FALSE(info.unitFlags & 0x80);
    EXPECT_EQ(Call(tank, SHOOT), 1);
    // The reset world holds no other projectile, so the newest unit of the bullet type is this
    // shot.
    Unit *shot = Newest(info.bulletType);
    ASSERT_NE(shot, nullptr);
    // A projectile carries its damage in its own hit points, and its home names the unit that
    // fired it.
    EXPECT_EQ(shot->o.hitpoints, info.damage);
    EXPECT_EQ(shot->home, IndexOf(tank));
    EXPECT_GE(tank->fireDelay, FullReload(UNIT_TANK));
    EXPECT_LE(tank->fireDelay, FullReload(UNIT_TANK) + 1);
    EXPECT_EQ(Call(tank, SHOOT), 0) << "reloading";

    // Each refusal is tested alone: the reload is cleared first, so that only the turning turret,
    // orientation[1], can stop this shot.
    tank->fireDelay = 0;
    tank->orientation[1].turnSpeed = 3;
    EXPECT_EQ(Call(tank, SHOOT), 0) << "still turning";
    tank->orientation[1].turnSpeed = 0;
    // The target moves straight east, one tile past the range. The turret still points at it, so
    // only the distance can refuse.
    target->o.position = Tile_PackedToCentre(WorldFixture_Tile(20 + info.range + 1, 20));
    EXPECT_EQ(Call(tank, SHOOT), 0) << "out of range";
}

TEST(UnitShootAtTarget, QuadsDoubleShotAboveHalfHealth) {
    Unit *target = nullptr;
    Unit *quad = Shooter(UNIT_QUAD, 2, &target);
    ASSERT_NE(quad, nullptr);
    ASSERT_TRUE(g_unitTypeInfo[UNIT_QUAD].unitFlags & 0x80);
    uint16_t full = FullReload(UNIT_QUAD);
    // Three waits show the alternation: short after the first shot of a pair, full after the
    // second, short again when a new pair begins.
    uint16_t waits[3];
    for (uint16_t &w : waits) {
        quad->fireDelay = 0;
        ASSERT_EQ(Call(quad, SHOOT), 1);
        w = quad->fireDelay;
        // Clears the projectiles so that shots left over from earlier passes cannot fill the slots
        // and refuse the next one.
        DeleteAll(g_unitTypeInfo[UNIT_QUAD].bulletType);
    }
    EXPECT_LE(waits[0], 6);
    EXPECT_GE(waits[1], full);
    EXPECT_LE(waits[2], 6);

    // Exactly half is already too weak for the double shot, which needs more than half. Two calls
    // cover both places in the pair.
    quad->o.hitpoints = g_unitTypeInfo[UNIT_QUAD].o.hitpoints / 2;
    for (int i = 0; i < 2; i++) {
        quad->fireDelay = 0;
        ASSERT_EQ(Call(quad, SHOOT), 1);
        EXPECT_GE(quad->fireDelay, full) << "at half health always the full reload";
        DeleteAll(g_unitTypeInfo[UNIT_QUAD].bulletType);
    }
}

TEST(UnitShootAtTarget, TroopersFireMiniRocketsBeyondTwoTilesAndThoptersAlways) {
    struct {
        uint8_t type;
        int distance;
        uint8_t bullet;
        bool reduced;
    } cases[] = {
        {UNIT_TROOPERS, 3, UNIT_MINI_ROCKET, true},
        {UNIT_TROOPER, 3, UNIT_MINI_ROCKET, true},
        {UNIT_TROOPERS, 1, g_unitTypeInfo[UNIT_TROOPERS].bulletType, false},
        {UNIT_THOPTER, 1, UNIT_MINI_ROCKET, true},
    };
    for (const auto &c : cases) {
        // Shooter resets the world for each case, so the bullet found below cannot come from the
        // case before.
        Unit *target = nullptr;
        Unit *u = Shooter(c.type, c.distance, &target);
        ASSERT_NE(u, nullptr);
        // Guards the case itself: beyond the type's range the command would answer 0 whatever
        // projectile it chose.
        ASSERT_GE(g_unitTypeInfo[c.type].range, c.distance);
        EXPECT_EQ(Call(u, SHOOT), 1) << int(c.type);
        Unit *shot = Newest(c.bullet);
        ASSERT_NE(shot, nullptr) << int(c.type);
        uint16_t damage = g_unitTypeInfo[c.type].damage;
        // The quarter is rounded down before it is taken off: a damage of 10 gives 10 - 2 = 8,
        // where 10 * 3 / 4 would give 7.
        EXPECT_EQ(shot->o.hitpoints, c.reduced ? damage - damage / 4 : damage) << int(c.type);
    }
}

// The aiming set and the bearing compare as signed bytes, without wrap-around.
TEST(UnitShootAtTarget, AimComparesSignedBytes) {
    WorldFixture_Reset(0);
    Unit *tank = WorldFixture_Unit(UNIT_TANK, 0, 20, 20, 124);
    Unit *target = WorldFixture_Unit(UNIT_TRIKE, 1, 20, 22);   // due south: 128
    ASSERT_TRUE(tank && target);
    ASSERT_EQ(Tile_Bearing(tank->o.position, target->o.position), 128);
    tank->attackTarget = IndexOf(target);
    // On the circle the two directions are 4 steps apart, but as signed bytes the gap is 124 -
    // (-128) = 252, so the tank counts as not aimed.
    EXPECT_EQ(Call(tank, SHOOT), 0) << "124 against -128";
    tank->orientation[1].currentDirection = static_cast<int8_t>(128);
    EXPECT_EQ(Call(tank, SHOOT), 1);
}

TEST(UnitShootAtTarget, FullProjectileSlotsGiveNoShotAndNoReload) {
    Unit *target = nullptr;
    Unit *tank = Shooter(UNIT_TANK, 2, &target);
    ASSERT_NE(tank, nullptr);
    uint8_t bullet = g_unitTypeInfo[UNIT_TANK].bulletType;
    // Creates bullets of the tank's type, far from the shooter, until Unit_New finds no free slot
    // and answers null.
    while (Unit_New(0xFFFF, bullet, 0, Tile_PackedToCentre(WorldFixture_Tile(40, 40)), 0) != nullptr) {}
    EXPECT_EQ(Call(tank, SHOOT), 0);
    // A shot that could not be created costs no reload, so the unit can try again at once.
    EXPECT_EQ(tank->fireDelay, 0);
}

TEST(UnitShootAtTarget, SandwormEatsItsPreyAndDiesFull) {
    WorldFixture_Reset(0);
    Unit *worm = WorldFixture_Unit(UNIT_SANDWORM, 5, 20, 20);
    Unit *prey = WorldFixture_Unit(UNIT_TRIKE, 0, 21, 20);
    ASSERT_TRUE(worm && prey);
    // The worm's bullet type is the worm itself, so what is tested here is a bite and not a
    // projectile.
    ASSERT_EQ(g_unitTypeInfo[UNIT_SANDWORM].bulletType, UNIT_SANDWORM);
    // The worm's reach is its range in tiles; the prey stands under it.
    prey->o.position = worm->o.position;
    // Object distances count 256 to the tile, hence the factor on the range.
    ASSERT_LE(Object_DistanceToTarget(&worm->o, IndexOf(prey)), g_unitTypeInfo[UNIT_SANDWORM].range * 256);
    // The load counts the bites left. This bite takes it from 1 to 0, and the worm then gets the
    // action Die.
    worm->load = 1;
    worm->attackTarget = IndexOf(prey);
    EXPECT_EQ(Call(worm, SHOOT), 1);
    EXPECT_FALSE(prey->o.flags.used);
    EXPECT_EQ(prey->o.script.variables[1], 0xFFFF);
    EXPECT_EQ(worm->action, ACTION_DIE) << "the new action restarts the script, delay and all";
    EXPECT_EQ(worm->o.script.delay, 0);

    // Aimed at itself, the worm bites nothing of itself.
    worm->load = 3;
    // Clears the reload left by the first bite, which could otherwise refuse the second.
    worm->fireDelay = 0;
    worm->attackTarget = IndexOf(worm);
    EXPECT_EQ(Call(worm, SHOOT), 1);
    EXPECT_TRUE(worm->o.flags.used);
    // The bite is still counted, 3 to 2, although nothing was eaten. With bites left the action
    // stays, so the delay of 12 remains visible.
    EXPECT_EQ(worm->load, 2);
    EXPECT_EQ(worm->o.script.delay, 12);
}

TEST(UnitAimAtTarget, TurnsUntilAimed) {
    WorldFixture_Reset(0);
    Unit *tank = WorldFixture_Unit(UNIT_TANK, 0, 20, 20, 0);
    Unit *target = WorldFixture_Unit(UNIT_TRIKE, 1, 23, 20);
    ASSERT_TRUE(tank && target);
    // The answer 0 means that there is nothing to wait for, either because no target is set or
    // because the aim is right; 1 means still turning.
    EXPECT_EQ(Call(tank, AIM), 0) << "no target";
    tank->attackTarget = IndexOf(target);
    EXPECT_EQ(Call(tank, AIM), 1);
    EXPECT_EQ(tank->orientation[1].targetDirection, 64);
    EXPECT_EQ(tank->orientation[0].targetDirection, 0) << "a turret turns, not the body";
    // No unit loop runs here, so the finished turn is written by hand.
    tank->orientation[1].turnSpeed = 0;
    tank->orientation[1].currentDirection = 64;
    EXPECT_EQ(Call(tank, AIM), 0);
}

TEST(UnitTargetCommands, FindScoreAndPrey) {
    WorldFixture_Reset(0);
    Unit *tank = WorldFixture_Unit(UNIT_TANK, 0, 20, 20);
    Unit *enemy = WorldFixture_Unit(UNIT_TRIKE, 1, 23, 20);
    ASSERT_TRUE(tank && enemy);
    // Seen by all houses, so that visibility cannot keep the enemy out of the search.
    enemy->o.seenByHouses = 0xFF;
    EXPECT_EQ(Call(tank, FIND_BEST_TARGET, {0}), IndexOf(enemy));
    EXPECT_EQ(Call(tank, SCORE_TARGET, {IndexOf(enemy)}), Unit_ScoreUnitTarget(tank, enemy));
    EXPECT_NE(Call(tank, SCORE_TARGET, {IndexOf(enemy)}), 0);
    // The enemy stands on this tile, yet a tile index scores 0: the command scores the unit named,
    // not what is on a tile.
    EXPECT_EQ(Call(tank, SCORE_TARGET, {Index_Make(WorldFixture_Tile(23, 20), INDEX_TILE)}), 0);
    Unit *worm = WorldFixture_Unit(UNIT_SANDWORM, 5, 30, 30);
    ASSERT_NE(worm, nullptr);
    EXPECT_EQ(Call(worm, FIND_PREY), IndexOf(enemy));
}

TEST(UnitFinishDeath, ScoreByCost) {
    struct {
        uint8_t type;
        uint8_t house;
        int score;
        uint16_t lost, destroyed;
    } cases[] = {
        {UNIT_TANK, 0, -static_cast<int>(g_unitTypeInfo[UNIT_TANK].o.cost / 100), 1, 0},
        {UNIT_SOLDIER, 1, 1, 0, 1},
        {UNIT_THOPTER, 0, 0, 0, 0},
        {UNIT_SABOTEUR, 1, 1, 0, 1},
    };
    // The cost must give at least 2 points, so that the Tank's row tells the division by 100 from
    // the minimum of 1 in the Soldier's row.
    ASSERT_GT(g_unitTypeInfo[UNIT_TANK].o.cost, 199);
    ASSERT_LE(g_unitTypeInfo[UNIT_SOLDIER].o.cost, 199);
    for (const auto &c : cases) {
        WorldFixture_Reset(0);
        // Starting at 100 leaves room for the loss to show as a lower score.
        g_scenario.score = 100;
        Unit *u = WorldFixture_Unit(c.type, c.house, 20, 20);
        ASSERT_NE(u, nullptr);
        EXPECT_EQ(Call(u, FINISH_DEATH), 0);
        EXPECT_FALSE(u->o.flags.used);
        EXPECT_EQ(g_scenario.score, 100 + c.score) << int(c.type);
        // Counter 0 takes the player's losses and counter 1 the enemy units destroyed; house 0 is
        // the player's. A Thopter changes neither.
        EXPECT_EQ(g_scenario.scoreCounters[0], c.lost) << int(c.type);
        EXPECT_EQ(g_scenario.scoreCounters[1], c.destroyed) << int(c.type);
    }
}

TEST(UnitEjectSoldier, ChanceAgainstTheNextShiftByte) {
    WorldFixture_Reset(0);
    Random_SeedShift(0x5151);
    // Looks ahead at the byte the command will draw. The two chances tried are that byte, which
    // must fail, and one more, which must succeed.
    uint8_t next = Random_ShiftByte();
    for (uint16_t chance : {static_cast<uint16_t>(next), static_cast<uint16_t>(next + 1)}) {
        WorldFixture_Reset(0);
        Unit *tank = WorldFixture_Unit(UNIT_TANK, 1, 20, 20);
        ASSERT_NE(tank, nullptr);
        tank->deviation = 50;
        tank->deviatedHouse = 2;
        // The type table is shared by all tests, so the chance is put back right after the call,
        // before any check can end the test.
        uint16_t saved = g_unitTypeInfo[UNIT_TANK].o.soldierChance;
        g_unitTypeInfo[UNIT_TANK].o.soldierChance = chance;
        // Seeded after the world is set up, so that draws made during the setup cannot shift the
        // byte the command gets.
        Random_SeedShift(0x5151);
        uint16_t result = Call(tank, EJECT_SOLDIER, {ACTION_RETREAT});
        g_unitTypeInfo[UNIT_TANK].o.soldierChance = saved;
        EXPECT_EQ(result, chance > next ? 1 : 0) << chance;
        Unit *soldier = Newest(UNIT_SOLDIER);
        EXPECT_EQ(soldier != nullptr, result == 1);
        if (soldier == nullptr) continue;
        EXPECT_EQ(soldier->o.houseId, 1);
        EXPECT_EQ(soldier->deviation, 50);
        EXPECT_EQ(Unit_CurrentHouse(soldier), 2) << "fights for the side its vehicle deviated to";
        EXPECT_EQ(soldier->action, ACTION_RETREAT);
    }
    // The chance must be greater than the byte drawn, so a chance of 0 can never eject anyone.
    EXPECT_EQ(g_unitTypeInfo[UNIT_INFANTRY].o.soldierChance, 0);
}

TEST(UnitEffects, FrameBlinkAndTileAnimation) {
    WorldFixture_Reset(0);
    Unit *u = WorldFixture_Unit(UNIT_TANK, 0, 20, 20);
    ASSERT_NE(u, nullptr);
    EXPECT_EQ(Call(u, SET_FRAME, {3}), 0);
    // Stored negated, which keeps a frame set by a script apart from the frames of 0 and up that
    // the idle animation sets.
    EXPECT_EQ(u->animFrame, -3);
    EXPECT_EQ(Call(u, START_BLINKING), 0);
    EXPECT_EQ(u->blinkCounter, 32);
    u->deviation = 10;
    u->deviatedHouse = 2;
    EXPECT_EQ(Call(u, START_TILE_ANIMATION), 1);
    // The animation's tile takes the house the unit fights for now, 2 while deviated, and not its
    // own house 0.
    EXPECT_EQ(g_mapTiles[WorldFixture_Tile(20, 20)].houseId, 2);
}

// A Sonic Tank's program aims and fires until the Trike in front of it is
// destroyed; the same start gives the same world.
TEST(UnitProgramRun, SonicTankDestroysATrike) {
    UnitProgram program(R"(
start:
    CALL 61          ; aim
    CALL 8           ; shoot
    CMD 16 1         ; delay
    JUMP start
)");
    ASSERT_EQ(program.error, "");
    uint64_t digests[2];
    for (uint64_t &digest : digests) {
        WorldFixture_Reset(0);
        Unit *tank = WorldFixture_Unit(UNIT_SONIC_TANK, 0, 20, 20, 0);
        Unit *trike = WorldFixture_Unit(UNIT_TRIKE, 1, 23, 20, 0);
        ASSERT_TRUE(tank && trike);
        tank->attackTarget = IndexOf(trike);
        // Changing the action restarts the unit's script, so both units enter the program from its
        // beginning.
        Unit_ChangeAction(tank, ACTION_GUARD);
        Unit_ChangeAction(trike, ACTION_GUARD);
        // The limit turns a fight that never ends into a failed check. Starting the timer at 1 in
        // both passes is part of having the same start.
        for (g_timerGame = 1; g_timerGame < 5000 && trike->o.hitpoints != 0; g_timerGame++) Unit_UpdateAll();
        EXPECT_EQ(trike->o.hitpoints, 0);
        EXPECT_EQ(trike->action, ACTION_DIE);
        EXPECT_TRUE(tank->o.flags.used);
        digest = WorldFixture_Digest();
    }
    EXPECT_EQ(digests[0], digests[1]);
}

TEST(UnitIdleAnimate, OnlyGroundUnitsFidget) {
    WorldFixture_Reset(0);
    Unit *harvester = WorldFixture_Unit(UNIT_HARVESTER, 0, 20, 20);
    Unit *soldier = WorldFixture_Unit(UNIT_SOLDIER, 0, 24, 20);
    Unit *tank = WorldFixture_Unit(UNIT_TANK, 0, 28, 20);
    ASSERT_TRUE(harvester && soldier && tank);
    // The harvester's own roll comes from another generator, so an unchanged shift state shows
    // that no idle movement was chosen in 30 calls.
    uint32_t shift = Random_ShiftState();
    for (int i = 0; i < 30; i++) Call(harvester, 49);
    EXPECT_EQ(Random_ShiftState(), shift) << "a harvester draws only its roll";
    EXPECT_EQ(harvester->orientation[0].turnSpeed, 0);

    bool fidgeted = false, turned = false;
    for (int i = 0; i < 60; i++) {
        // The value -1 lies outside the frames 0 to 63, so any frame the command sets is noticed.
        soldier->animFrame = -1;
        Call(soldier, 49);
        if (soldier->animFrame != -1) {
            EXPECT_GE(soldier->animFrame, 0);
            EXPECT_LE(soldier->animFrame, 63);
            fidgeted = true;
        }
        Call(tank, 49);
        // Either the body or the turret may be chosen to turn, and one turn within the 60 calls is
        // enough.
        turned = turned || tank->orientation[0].turnSpeed != 0 || tank->orientation[1].turnSpeed != 0;
    }
    EXPECT_TRUE(fidgeted);
    EXPECT_TRUE(turned);
}

// One small blast and seven scattered ones, each with its damage drawn first.
TEST(UnitBlastArea, DrawsEightDamages) {
    WorldFixture_Reset(0);
    Unit *u = WorldFixture_Unit(UNIT_DEVASTATOR, 0, 20, 20);
    ASSERT_NE(u, nullptr);
    Call(u, 18, {0x80});
    uint32_t after = Random_LcgState();
    // Replays the draws from the seed the fixture starts with. The states agree only if the
    // command drew exactly eight times and nothing drew before it.
    Random_SeedLcg(0x4321);
    for (int i = 0; i < 8; i++) Random_LcgRange(0, 1);
    EXPECT_EQ(Random_LcgState(), after);
}
