// The three compiled script programs of the sample set, assembled from the
// source below: units move, attack, guard, harvest and unload, and deploy;
// factories hand out what they finished, refineries turn loads into
// credits, turrets fire; teams gather and attack.
#include "tools/sampledata_internal.h"

#include "tools/scriptasm.h"
#include "world/tables.h"

#include <cstdio>
#include <string>

namespace {

// Unit variables: 0 the action, 1 scratch (destination or target).
constexpr const char s_unitSource[] = R"(
; Every unit type starts here; the action decides what the unit does.
unit:
    PUSHVAR 0
    PUSH 10             ; die
    EQ
    JZ notdie
    CALL 15             ; gone
stop:
    CMD 16 600
    JUMP stop
notdie:
    PUSHVAR 0
    PUSH 1              ; move
    EQ
    JZ notmove
    JUMP move
notmove:
    PUSHVAR 0
    PUSH 12             ; deploy
    EQ
    JZ notdeploy
    JUMP deploy
notdeploy:
    PUSHVAR 0
    PUSH 5              ; harvest
    EQ
    JZ notharvest
    JUMP harvest
notharvest:
    PUSHVAR 0
    PUSH 6              ; return: to the refinery
    EQ
    JZ notreturn
    JUMP unload
notreturn:
    PUSHVAR 0
    PUSH 0              ; attack
    EQ
    JZ notattack
    JUMP attack
notattack:
    PUSHVAR 0
    PUSH 11             ; hunt
    EQ
    JZ guard
    JUMP attack

; Follow the route to the move target, then stand guard.
move:
    CMD 0 1             ; the move target
    PUSHRET
    POPVAR 1
    PUSHVAR 1
    JZ moved
    PUSHVAR 1
    CALL 12             ; one route step
    DROP 1
    PUSHRET
    JZ moved
    JUMP move
moved:
    CMD 1 3             ; guard
    JUMP guard

; Take the target in range and fire; a target out of range is followed.
attack:
    CMD 0 5             ; the attack target
    PUSHRET
    POPVAR 1
    PUSHVAR 1
    JZ toguard
    PUSHVAR 1
    CALL 59             ; a target that is gone
    DROP 1
    PUSHRET
    JZ alive
    JUMP toguard
alive:
    PUSHVAR 1
    CALL 3              ; its distance
    DROP 1
    PUSHRET
    CMD 0 2             ; the range
    PUSHRET
    GT
    JZ inrange
    PUSHVAR 1
    CALL 12             ; closer
    DROP 1
    CMD 16 5
    JUMP attack
inrange:
    CALL 61             ; aim
    PUSHRET
    JZ fire
    CMD 16 5
    JUMP attack
fire:
    CALL 8
    CMD 16 10
    JUMP attack
toguard:
    CMD 1 3
    JUMP guard

; Stay and shoot at what comes near.
guard:
    CMD 28 0            ; the best target around
    PUSHRET
    POPVAR 1
    PUSHVAR 1
    JZ idle
    PUSHVAR 1
    CALL 58             ; take it
    DROP 1
    CALL 61
    PUSHRET
    JZ guardfire
    CMD 16 5
    JUMP guard
guardfire:
    CALL 8
    CMD 16 10
    JUMP guard
idle:
    CALL 49             ; fidget
    CMD 60 120
    JUMP guard

; Fill up on spice, then drive to a free refinery.
harvest:
    CALL 32             ; the load
    PUSHRET
    PUSH 100
    LT
    JZ unload
findspice:
    CMD 41 20           ; the nearest spice
    PUSHRET
    POPVAR 1
    PUSHVAR 1
    JZ nospice
drive:
    PUSHVAR 1
    CALL 12
    DROP 1
    PUSHRET
    JZ gather
    JUMP drive
gather:
    CALL 42             ; take some spice
    PUSHRET
    JZ gathered
    CMD 16 10
    CALL 32
    PUSHRET
    PUSH 100
    LT
    JZ unload
    JUMP gather
gathered:
    CALL 32
    PUSHRET
    PUSH 100
    LT
    JZ unload
    JUMP findspice
nospice:
    CALL 32
    PUSHRET
    JZ waitspice
    JUMP unload
waitspice:
    CMD 16 120
    JUMP harvest
unload:
    CMD 51 12           ; to a free refinery: the move there ends inside it
    PUSHRET
    JZ waitrefinery
    JUMP move
waitrefinery:
    CMD 16 60
    JUMP unload

; Build a construction yard where the unit stands.
deploy:
    CALL 9
    PUSHRET
    JZ nodeploy
    JUMP stop
nodeploy:
    CMD 1 3
    JUMP guard

; Aircraft, projectiles and the worm: the engine moves them.
passive:
    CMD 16 600
    JUMP passive
)";

// Structure variables: 2 the turret's target.
constexpr const char s_structureSource[] = R"(
idle:
    CMD 0 300
    JUMP idle

; A finished unit leaves the factory.
factory:
    CMD 4 -2            ; state from what is linked
    CALL 13
    PUSHRET
    PUSH 2
    EQ
    JZ factorywait
    CALL 7
factorywait:
    CMD 0 30
    JUMP factory

yard:
    CMD 4 -2
    CMD 0 30
    JUMP yard

; Turn the load of the harvester inside into credits, then let it out.
refinery:
    CALL 21
    PUSHRET
    JZ refined
    JUMP refinery
refined:
    CALL 13
    PUSHRET
    JZ refinerywait
    CALL 7
refinerywait:
    CMD 0 30
    JUMP refinery

turret:
    CMD 8 1280          ; an enemy within five tiles
    PUSHRET
    POPVAR 2
    PUSHVAR 2
    JZ turretwait
aim:
    PUSHVAR 2
    CALL 9              ; turn toward it
    DROP 1
    PUSHRET
    JZ shoot
    CMD 0 10
    JUMP aim
shoot:
    CALL 11
    CMD 0 60
    JUMP turret
turretwait:
    CMD 0 30
    JUMP turret
)";

// LT tests the value pushed first against the second, so while CALL 2 gives less than CALL 12 the
// program waits 120 and starts again. Once it is no longer less, JZ goes to full, and after the
// longer wait of 300 the whole check is run anew, so the program never ends.
constexpr const char s_teamSource[] = R"(
; Take the nearest free units, gather, and go for the best target.
team:
    CALL 3
    CALL 2
    PUSHRET
    CALL 12
    PUSHRET
    LT
    JZ full
    CMD 0 120
    JUMP team
full:
    CMD 5 6
    CALL 6
    CALL 7
    CMD 0 300
    JUMP team
)";

// Turns one program text into the bytes of a script file. On failure it prints the assembler's
// message under the given name and returns empty bytes; SampleScripts_Add does not look at the
// result, so the file is then still added to the set, only without data.
Bytes Assemble(const char *name, const std::string &text)
{
    ScriptSource source;
    std::string error;
    if (!ScriptAsm_Assemble(text, &source, &error)) {
        std::fprintf(stderr, "sample script %s: %s\n", name, error.c_str());
        return {};
    }
    return ScriptFile_Build(source);
}

// Gives one directive line that binds type number n to a label: Entry(3, "unit") gives ".entry 3
// unit" and a newline. The newline matters, since the callers join these lines without any
// separator.
std::string Entry(int n, const char *label)
{
    return ".entry " + std::to_string(n) + " " + label + "\n";
}

}  // namespace

// Each of the three files is made the same way: one entry line for every type number from 0 up to
// the table's maximum, then the source that defines the labels. A label named here must exist in
// the source it is joined with, so renaming one in a source means changing it here too.
void SampleScripts_Add(SampleSet *set)
{
    std::string units;
    for (int t = 0; t < UNIT_MAX; t++) {
        // Types 18 to 24, the carryall, the sandworm and the last type of the table start in the
        // waiting loop at passive. The rest start at unit, which reads the action from variable 0
        // and branches. The numeric range depends on the order of the unit types, so it has to
        // follow if that order changes.
        bool passive = t == UNIT_CARRYALL || (t >= 18 && t <= 24) || t == UNIT_SANDWORM || t == UNIT_MAX - 1;
        units += Entry(t, passive ? "passive" : "unit");
    }
    SampleData_Add(set, "UNIT.EMC", Assemble("UNIT.EMC", units + s_unitSource));

    std::string structures;
    for (int t = 0; t < STRUCTURE_MAX; t++) {
        // Set anew for each type, so a structure without a case below gets the loop that only
        // waits, and no label carries over from the type before.
        const char *label = "idle";
        switch (t) {
            // These six share one loop: it calls CALL 7 only when CALL 13 gives 2, and otherwise
            // waits 30 and looks again.
            case STRUCTURE_LIGHT_FACTORY: case STRUCTURE_HEAVY_FACTORY: case STRUCTURE_HIGH_TECH: case STRUCTURE_WOR:
            case STRUCTURE_BARRACKS: case STRUCTURE_REPAIR:
                label = "factory";
                break;
            // The yard runs the same state command as a factory but has no CALL 7, so its program
            // releases nothing.
            case STRUCTURE_CONSTRUCTION_YARD: label = "yard"; break;
            // The refinery repeats CALL 21 without a wait between calls until it gives zero, and
            // only then checks whether there is something to let out.
            case STRUCTURE_REFINERY: label = "refinery"; break;
            case STRUCTURE_TURRET: case STRUCTURE_ROCKET_TURRET: label = "turret"; break;
            default: break;
        }
        structures += Entry(t, label);
    }
    SampleData_Add(set, "BUILD.EMC", Assemble("BUILD.EMC", structures + s_structureSource));

    std::string teams;
    // All team actions enter at the same label, so the program behaves alike whichever action a
    // team has.
    for (int a = 0; a < TEAM_ACTION_MAX; a++) teams += Entry(a, "team");
    SampleData_Add(set, "TEAM.EMC", Assemble("TEAM.EMC", teams + s_teamSource));
}
