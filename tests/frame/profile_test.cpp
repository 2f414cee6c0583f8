/*
 * Applies INI text to the global unit and structure tables and checks which columns change. A
 * changed value stays in the tables for whatever runs later in the same process, so a copy is
 * taken first where the starting values matter. Apply parses a text directly and returns the
 * warnings it printed, while the last test goes through Profile_Load and a file on disk.
 */
#include "frame/file.h"
#include "frame/profile.h"
#include "tools/capture.h"
#include "tools/temptree.h"
#include "world/tables.h"

#include <cstring>
#include <gtest/gtest.h>
#include <string>

namespace {

UnitTypeInfo &Quad() { return g_unitTypeInfo[UNIT_QUAD]; }

bool SameUnit(const UnitTypeInfo &a, const UnitTypeInfo &b)
{
    // Comparing the whole record also catches a write to a column that the test does not name.
    return std::memcmp(&a, &b, sizeof(a)) == 0;
}

std::string Apply(const std::string &text)
{
    StderrCapture err;
    Profile_Apply(text.c_str());
    return err.text();
}

}  // namespace

TEST(Profile, ConstructSetsTheColumnsGivenInOrder)
{
    const UnitTypeInfo before = Quad();
    EXPECT_EQ(Apply("[construct]\r\nquad=500,30\r\n"), "");
    EXPECT_EQ(Quad().o.cost, 500);
    EXPECT_EQ(Quad().o.buildTime, 30);
    // The copy with only these two columns changed must equal the table entry, which shows the
    // other columns were left alone.
    UnitTypeInfo expected = before;
    expected.o.cost = 500;
    expected.o.buildTime = 30;
    EXPECT_TRUE(SameUnit(Quad(), expected));

    Apply("[construct]\r\nQUAD=1,2,3,4,5,6,7\r\n");
    EXPECT_EQ(Quad().o.targetPriority, 7);
    EXPECT_EQ(Quad().o.sortPriority, before.o.sortPriority);  // seven numbers leave it alone
    // Each value equals its column number, so a swapped pair of columns would show up below.
    Apply("[construct]\r\nQuad=1,2,3,4,5,6,7,8\r\n");
    EXPECT_EQ(Quad().o.sortPriority, 8);
    EXPECT_EQ(Quad().o.hitpoints, 3);
    EXPECT_EQ(Quad().o.fogRadius, 4);
    EXPECT_EQ(Quad().o.campaign, 5);
    EXPECT_EQ(Quad().o.buildPriority, 6);
}

TEST(Profile, StructuresAndUnknownKeys)
{
    const StructureTypeInfo yard = g_structureTypeInfo[STRUCTURE_CONSTRUCTION_YARD];
    const UnitTypeInfo quad = Quad();
    // A single number sets the cost alone. The structure named under [combat] must not disturb
    // that 999 or the Quad's record.
    Apply("[construct]\r\nconst yard=999\r\nNo Such Thing=1,2\r\n[combat]\r\nConst Yard=1,2,3,4\r\n");
    EXPECT_EQ(g_structureTypeInfo[STRUCTURE_CONSTRUCTION_YARD].o.cost, 999);
    EXPECT_EQ(g_structureTypeInfo[STRUCTURE_CONSTRUCTION_YARD].o.buildTime, yard.o.buildTime);
    EXPECT_TRUE(SameUnit(Quad(), quad));
}

TEST(Profile, CombatNeedsFourNumbers)
{
    const UnitTypeInfo before = Quad();
    // A short line is dropped whole; the three numbers present are not stored either.
    Apply("[combat]\r\nQuad=9,8,7\r\n");
    EXPECT_TRUE(SameUnit(Quad(), before));
    Apply("[combat]\r\nquad=9,8,7,6   \r\n");
    EXPECT_EQ(Quad().range, 9);
    EXPECT_EQ(Quad().damage, 8);
    EXPECT_EQ(Quad().fireDelay, 7);
    EXPECT_EQ(Quad().speed, 6);
}

TEST(Profile, ValuesThatDoNotFitKeepTheColumn)
{
    const UnitTypeInfo before = Quad();
    // Each number is judged on its own: the 3 for fogRadius is stored although its neighbours are
    // refused.
    std::string err = Apply("[construct]\r\nQuad=70000,0,0,3,4,5,6,256\r\n");
    EXPECT_EQ(Quad().o.cost, before.o.cost);
    EXPECT_EQ(Quad().o.buildTime, before.o.buildTime);  // 0 would divide later
    EXPECT_EQ(Quad().o.hitpoints, before.o.hitpoints);
    EXPECT_EQ(Quad().o.fogRadius, 3);
    EXPECT_EQ(Quad().o.sortPriority, before.o.sortPriority);
    EXPECT_NE(err.find("cost"), std::string::npos);
    EXPECT_NE(err.find("hitpoints"), std::string::npos);

    Apply("[construct]\r\nQuad=-5,99999999999999999999,12\r\n");
    EXPECT_EQ(Quad().o.cost, before.o.cost);  // a sign is no number: nothing parsed
    EXPECT_EQ(Quad().o.buildTime, before.o.buildTime);
}

TEST(Profile, FileIsReadWhenPresentAndRefusedWhenTooLarge)
{
    TempTree tree;
    tree.write("data/IBM.PAL", Bytes(768, 0));
    std::string small = "[construct]\r\nQuad=321\r\n";
    tree.write("data/PROFILE.INI", small);
    ASSERT_TRUE(File_Init());
    Profile_Load();
    EXPECT_EQ(Quad().o.cost, 321);
    File_Uninit();

    // The valid Quad line stands before the filler, so a cost still at 321 shows that the file is
    // ignored whole and not merely cut off.
    std::string large = "[construct]\r\nQuad=654\r\n;" + std::string(40000, 'x') + "\r\n";
    tree.write("data/PROFILE.INI", large);
    // The file layer is set up again after the rewrite, since File_Init is what indexes the data
    // directory.
    ASSERT_TRUE(File_Init());
    StderrCapture err;
    Profile_Load();
    EXPECT_EQ(err.text(), "PROFILE.INI: " + std::to_string(large.size()) + " bytes is too large, the file is ignored\n");
    EXPECT_EQ(Quad().o.cost, 321);
    File_Uninit();
}
