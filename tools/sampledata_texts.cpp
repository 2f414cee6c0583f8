// The English string files of the sample set, with plain texts of our own.
// Names of types and actions come from the engine's own tables; the menus,
// buttons, messages and the advisor's texts are written here. Texts are
// plain, except the few that the program formats (with its typed formatter,
// which checks every conversion against its argument).
#include "tools/sampledata_internal.h"

#include "tools/advisor_fixture.h"
#include "tools/stringfile.h"
#include "world/tables.h"

#include <map>

namespace {

// Texts keyed by string id, built at the first call and shared by later ones. The ids may stand in
// any order and leave gaps; an id not listed keeps what SampleText_AddStrings put in its row
// before. Each id must stay below 340, because the caller uses it as an index without a check; the
// highest here is 339. In a text that is formatted, a percent sign to be shown is doubled: "%d%%
// done" with 46 reads "46% done".
const std::map<int, const char *> &FixedTexts()
{
    static const std::map<int, const char *> texts = {
        {0, ""},
        {13, "Attack"},
        {14, "Move"},
        {15, "Starting up"},
        {19, "%s %s reporting."},
        {20, "There is no room here for the yard."},
        {21, "Score: %d"},
        {22, "Time: %dh %dm"},
        {23, "You have reached the rank of"},
        {24, "Spice harvested"},
        {25, "Units destroyed"},
        {26, "Buildings destroyed"},
        {27, "Start a new game"},
        {28, "Play the intro"},
        {29, "Exit the game"},
        {30, "Cancel"},
        {34, "Repair"},
        {35, "Repairing"},
        {38, "Place it"},
        {39, "Ready"},
        {40, "On hold"},
        {41, "Build this"},
        {42, "Fire"},
        {43, "Fire"},
        {44, "Fire"},
        {46, "%d%% done"},
        {142, "Upgrade"},
        {143, "Upgrading"},
        {48, "Ask your advisor"},
        {49, "Health"},
        {50, "The delivery is on its way."},
        {82, "You have won this mission."},
        {83, "You have lost this mission."},
        {84, "Choose where\rto place it"},
        {85, "Choose a target\rlaunch in %d"},
        {86, "Choose a\rtarget"},
        {87, "Choose a\rdestination"},
        {88, "Spice\r%d of %d"},
        {89, "Power\rNeed\rMade"},
        {99, "Empty slot"},
        {36, "Save"},
        {91, "Options"},
        {92, "Load a game"},
        {93, "Save this game"},
        {94, "Game controls"},
        {95, "Quit"},
        {96, "Resume game"},
        {97, "Choose a game to load"},
        {98, "Choose a slot to save in"},
        {100, "Describe the saved game"},
        {101, "Do you want to quit?"},
        {102, "Previous menu"},
        {103, "Restart scenario"},
        {104, "Pick another house"},
        {109, "Hints are"},
        {110, "Game speed"},
        {111, "Music is"},
        {112, "Sounds are"},
        {118, "Restart this scenario?"},
        {119, "Choose another house?"},
        {120, "Auto scroll is"},
        {105, "On"},
        {106, "Off"},
        {107, "Yes"},
        {108, "No"},
        {113, "Slowest"},
        {114, "Slower"},
        {115, "Normal"},
        {116, "Faster"},
        {117, "Fastest"},
        {121, ", %d%% full"},
        {122, ", %d%% full and harvesting"},
        {123, ", %d%% full and heading home"},
        {124, ", %d%% full and waiting"},
        {125, ", empty"},
        {126, ", empty and harvesting"},
        {127, ", empty and heading home"},
        {128, ", empty and waiting"},
        {129, "is ready for take-off."},
        {130, "is ready to place."},
        {131, "is ready."},
        {132, "Not enough credits."},
        {133, "is destroyed."},
        {134, "There is no room for the %s here."},
        {135, "Concrete can only go on rock."},
        {136, "No more can be made."},
        {137, "Production of %s started."},
        {138, "Repair stopped."},
        {139, "Repair started."},
        {140, "Upgrade stopped."},
        {141, "Upgrade started."},
        {144, "Upgrading\r%d%% done"},
        {145, "The stores are full: spice is lost."},
        {146, "Units seen\rOurs %d\rFoes %d"},
        {160, "No delivery\rexpected"},
        {161, "Next delivery\rin %d"},
        {175, "Proceed"},
        {176, "Repeat"},
        {177, "Cost: %d"},
        {178, "Cost: 999"},
        {179, "Ordered: %d"},
        {180, "Ordered: 99"},
        {181, "Nothing is ordered."},
        {182, "Your order"},
        {183, "Your invoice"},
        {184, "Total:"},
        {185, "Sold out."},
        {186, "Needs an upgrade."},
        {187, "Upgrade cost: %d"},
        {188, "Resume game"},
        {189, "Upgrade"},
        {190, "Send order"},
        {191, "Build it"},
        {192, "Invoice"},
        {193, "Exit"},
        {270, "Not enough power."},
        {283, "This is the world of the sample."},
        {284, "It is split into nine plain regions."},
        {285, "Each victory takes one more."},
        {286, "Choose your next region."},
        {321, "Thank you for playing the sample."},
        {322, "The spice stores are nearly full."},
        {323, "Name"},
        {324, "Mission"},
        {325, "Score"},
        {326, "Close"},
        {327, "Erase"},
        {328, "Erase the whole table?"},
        {329, "You"},
        {330, "Enemy"},
        {331, "Credits are low."},
        {332, "Not enough power for the radar."},
        {333, "No upgrade"},
        {334, "Hall of fame"},
        {335, "Choose spice\rto harvest"},
        {336, "Hall of Fame"},
        {337, "There are no saved games."},
        {338, "The game could not be loaded."},
        {339, "Load a saved game"},
    };
    return texts;
}

// The intro's subtitles and the finales' lines, a tale of our own.
constexpr const char *s_introTexts[] = {
    "A plain world, far away.",            // 368
    "Sand, rock and a little spice.",
    "Three houses want the spice.",
    "Blue builds slowly but well.",
    "Green moves fast.",
    "Red hits hard.",
    "Whoever holds the spice",
    "holds the world.",
    "The rules are simple.",
    "Build a base.",
    "Harvest the spice.",
    "Defend what you hold.",
    "Take what you need.",
    "Nine regions wait.",
    "Each victory takes one.",
    "The last one ends the war.",
    "Choose a house.",
    "Lead it well.",
    "Good luck.",                           // 386
    "The war is over.",                     // 387
    "Your house holds the world.",
    "The spice flows to you.",
    "Your name will be told.",
    "Rest now, commander.",
    "Blue has won.",
    "The sand is quiet.",
    "The bases stand.",
    "The harvest goes on.",
    "Nothing is left to take.",
    "The council thanks you.",
    "The story ends here.",
    "Red has won.",
    "The fires die down.",
    "The regions are yours.",
    "The sample is complete.",
    "Thank you.",
    "The end.",                             // 404
};

// Gives row n of one house's advisor file. Row 0 is the greeting and the only row that differs
// between houses; the others repeat in a cycle of four, so rows 1, 5 and 9 all tell of a mission
// won. The house must be 0, 1 or 2, since it indexes the three names directly.
std::string AdvisorText(int house, int n)
{
    static const char *const names[3] = {"Blue", "Green", "Red"};
    const std::string who = names[house];
    // Tested ahead of the switch because 0 % 4 is 0 as well, and row 0 would otherwise get the
    // orders text meant for rows 4, 8 and so on.
    if (n == 0) return who + " welcomes you, commander. Our colour is " + who + ".";
    switch (n % 4) {
        case 0:
            return "Your orders: build up the base, harvest spice and destroy the enemy's buildings.";
        case 1:
            return "Well done, commander. The mission is won.";
        case 2:
            return "The mission is lost. We shall try again.";
        default:
            return "Harvesters bring spice to the refinery; spice pays for everything.";
    }
}

}  // namespace

// Fills the string tables in layers, where a later write to a row replaces an earlier one: filler
// first, then names from the engine's tables, then the texts written here. Moving a step changes
// which text wins. The ids run on through three files: 0 to 339 in the first, 340 to 367 in the
// second and 368 to 404 in the third, and each file's rows count from zero again.
void SampleText_AddStrings(SampleSet *set)
{
    std::vector<std::string> main(340);
    // Every row starts with a text that shows its own id, so row 200 reads "Note 200." if nothing
    // below replaces it.
    for (size_t i = 0; i < main.size(); i++) main[i] = "Note " + std::to_string(i) + ".";
    for (const ActionTypeInfo &a : g_actionTypeInfo) {
        // An id of 340 or more has no row in this table and is skipped; writing it would go past
        // the end of the vector.
        if (a.stringId < main.size()) main[a.stringId] = a.name;
    }
    // Serves units and structures alike, as both carry the same object part. An id of 0 is passed
    // over so that row 0 is not overwritten, and ids past the table are left out. Name and label
    // get the same text; if a type used one id for several purposes, the last write, the hint,
    // would stay.
    auto name = [&](const ObjectTypeInfo &o) {
        if (o.name == nullptr) return;
        if (o.nameStringId != 0 && o.nameStringId < main.size()) main[o.nameStringId] = o.name;
        if (o.labelStringId != 0 && o.labelStringId < main.size()) main[o.labelStringId] = o.name;
        if (o.hintStringId != 0 && o.hintStringId < main.size()) main[o.hintStringId] = std::string("This is the ") + o.name + ".";
    };
    for (const UnitTypeInfo &u : g_unitTypeInfo) name(u.o);
    // Structures come after units, so on an id used by both the structure's text stays.
    for (const StructureTypeInfo &s : g_structureTypeInfo) name(s.o);
    static const char *const ranks[12] = {"Recruit", "Private", "Corporal", "Sergeant", "Lieutenant", "Captain",
                                          "Major", "Colonel", "General", "Marshal", "Warlord", "Ruler"};
    // The twelve ranks take rows 271 to 282, right up to the region texts that start at 283.
    for (int r = 0; r < 12; r++) main[271 + r] = ranks[r];
    // Runs after the names and ranks, so a text written by hand replaces a generated one with the
    // same id.
    for (const auto &[id, text] : FixedTexts()) main[static_cast<size_t>(id)] = text;
    // The messages shown over the map in place of the feedback voices when
    // no voice speaks them, by the message ids of the feedback table.
    main[51] = "Construction complete.";
    main[52] = "Enemy unit approaching.";
    main[59] = "Saboteur approaching.";
    main[78] = "Sandworm sighted.";
    main[80] = "Frigate arriving.";
    main[81] = "Missile approaching!";
    main[90] = "Our base is under attack!";
    // One row per house from each base id, so house 2 gets rows 55, 62, 68, 74, 149, 156 and 164.
    // The bases leave room for six houses: 53 + h then ends at 58, just before the saboteur
    // message at 59. A seventh would write over that row and others.
    for (int h = 0; h < HOUSE_MAX; h++) {
        const std::string house = g_houseTypeInfo[h].name;
        main[static_cast<size_t>(53 + h)] = house + " unit approaching.";
        main[static_cast<size_t>(60 + h)] = house + " unit destroyed.";
        main[static_cast<size_t>(66 + h)] = house + " building destroyed.";
        main[static_cast<size_t>(72 + h)] = "Unit deployed.";
        main[static_cast<size_t>(147 + h)] = "Harvester deployed.";
        main[static_cast<size_t>(154 + h)] = "Aircraft deployed.";
        main[static_cast<size_t>(162 + h)] = "Repair complete.";
    }
    SampleData_Add(set, "TOLM.ENG", StringFile_Build(main));

    std::vector<std::string> messages;
    // Here the row is the id less 340, while the filler counts from 1: id 340 is row 0 with
    // "Message 1." and id 367 is row 27 with "Message 28."
    for (int i = 340; i <= 367; i++) messages.push_back("Message " + std::to_string(i - 339) + ".");
    for (const StructureTypeInfo &s : g_structureTypeInfo) {
        // Picks up the structure hints that the bounds check kept out of the first table. A hint
        // id of 345 lands in row 5. Both ends of the range are tested because the id is used as an
        // index right after.
        if (s.o.hintStringId >= 340 && s.o.hintStringId <= 367 && s.o.name != nullptr) {
            messages[s.o.hintStringId - 340] = std::string("This is the ") + s.o.name + ".";
        }
    }
    // These four come after the structure hints, so they win if a hint has the same id. Writing
    // the index as id less 340 keeps the id readable; 359 is row 19.
    messages[359 - 340] = "There is no concrete to build this on. Lay slabs first, or order it again to build on bare rock.";
    messages[365 - 340] = "Choose a place next to your buildings.";
    messages[366 - 340] = "The harvester is out again to gather spice.";
    messages[367 - 340] = "Beware of the sand: something lives in it.";
    SampleData_Add(set, "MESSAGE.ENG", StringFile_Build(messages));

    // The row is the position in the array, so a line added or removed in the middle shifts the
    // ids of all lines after it. The array has 37 lines, for ids 368 to 404.
    SampleData_Add(set, "INTRO.ENG", StringFile_Build(std::vector<std::string>(std::begin(s_introTexts), std::end(s_introTexts))));

    // In the same order as the names in AdvisorText: index 1 is Green there and TEXTA.ENG here.
    static const char *const files[3] = {"TEXTH.ENG", "TEXTA.ENG", "TEXTO.ENG"};
    for (int h = 0; h < 3; h++) {
        std::vector<std::string> texts;
        // Each row is compressed before the table is built, unlike the rows of the three files
        // above, which go in as they are.
        for (int n = 0; n < 40; n++) texts.push_back(StringFile_Compress(AdvisorText(h, n)));
        SampleData_Add(set, files[h], StringFile_Build(texts));
    }

    // The advisor's help topics of each house letter, offered from the
    // first step on; the first row is a header.
    const std::vector<HelpTopicFixture> topics = {
        {"Basics", '1', '0', 1, "HARVEST.WSA*Basics", -1},
        {"Building", '1', '1', 1,
         "construc.wsa*Building\fThe construction yard builds; place what it made next to your base.", -1},
        {"Spice", '1', '1', 1, "HARVEST.WSA*Spice\fHarvesters gather spice and bring it to a refinery for credits.", -1},
        {"Power", '1', '1', 1, "windtrap.wsa*Power\fWindtraps give power; without enough, production slows.", -1},
        {"Fighting", '1', '1', 2, "ltank.wsa*Fighting\fSelect a unit, choose an order, then click where it applies.", -1},
    };
    // All four files hold the same topics and differ only in the letter of their name, as in
    // ORAVINH.ENG. The std::string around the prefix is needed: a plain literal plus a char would
    // move the pointer instead of appending the letter.
    for (char letter : {'H', 'A', 'O', 'M'}) SampleData_Add(set, std::string("ORAVIN") + letter + ".ENG", HelpFile_Build(topics));

    std::string credits;
    // A hex escape takes in every hex digit that follows it. The escapes here end where they
    // should because the next character is never a digit or a letter from a to f; a text starting
    // with one, such as "blue" after \x04, would need the literal split in two.
    for (const char *line : {"\x02The sample data set", "", "Drawn and written for this engine", "",
                             "\x03Pictures\x05\x04plain shapes", "\x03Texts\x05\x04plain words",
                             "\x03Music\x05\x04short tunes", "\x03Voices\x05\x04plain tones", "", "Thank you"}) {
        credits += line;
        // Each line ends with a carriage return, the last one too, and an empty string therefore
        // leaves a blank line.
        credits += '\r';
    }
    SampleData_AddText(set, "CREDITS.ENG", credits);
}
