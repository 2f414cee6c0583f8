/*
 * Feeds host mouse reports into the mouse code and checks what they may change: the queue of
 * button events, the stored pointer position and the buttons held. The fixture resets this shared
 * state before each test, after which the position reads 160, 100. Drain empties the queue into
 * Queued values, so one comparison covers the codes, their order and the click position of each.
 * The later tests cover the log written while recording and the region that bounds the pointer.
 */
#include "frame/file.h"
#include "frame/input.h"
#include "frame/inputlog.h"
#include "frame/mouse.h"
#include "frame/timer.h"
#include "tools/inputlog_writer.h"
#include "tools/temptree.h"
#include "video/video.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct Queued {
    uint16_t value, x, y;
    bool operator==(const Queued &) const = default;
};

std::ostream &operator<<(std::ostream &os, const Queued &q)
{
    return os << "{0x" << std::hex << q.value << std::dec << " (" << q.x << ", " << q.y << ")}";
}

std::vector<Queued> Drain()
{
    std::vector<Queued> out;
    while (Input_IsInputAvailable()) {
        // The wait has to come before the click position is read: two events in one queue can
        // carry different positions, and the globals hold the one of the event just taken.
        uint16_t v = Input_Wait();
        out.push_back({v, g_mouseClickX, g_mouseClickY});
    }
    return out;
}

struct Report {
    uint16_t x, y;
    uint8_t left, right;
};

struct Mouse : testing::Test {
    void SetUp() override
    {
        Mouse_Init();
        g_cursorDisabled = 0;
        Input_ClearKeyMap();
        Input_Flush();
        g_timerInput = 0;   // as at start-up: a recording's first delay counts from there
    }
};

}  // namespace

TEST_F(Mouse, ReportsBecomeButtonEvents)
{
    struct Case {
        const char *what;
        std::vector<Report> reports;
        std::vector<Queued> queued;
        uint16_t x, y;
    };
    // A press at 30, 40 as the first report queues 65 with 160, 100; the release then queues 65 |
    // 0x800 with 30, 40, stored by the press.
    const Case cases[] = {
        {"a move queues nothing", {{30, 40, 0, 0}}, {}, 30, 40},
        // The event is queued before the position is stored.
        {"a click carries the last motion", {{30, 40, 0, 0}, {31, 41, 1, 0}}, {{65, 30, 40}}, 31, 41},
        {"press and release", {{30, 40, 1, 0}, {30, 40, 0, 0}}, {{65, 160, 100}, {65 | 0x800, 30, 40}}, 30, 40},
        {"right button", {{5, 6, 0, 1}, {5, 6, 0, 0}}, {{66, 160, 100}, {66 | 0x800, 5, 6}}, 5, 6},
        {"both at once give the left only", {{9, 9, 1, 1}, {9, 9, 1, 1}}, {{65, 160, 100}}, 9, 9},
        {"then the right release", {{9, 9, 1, 1}, {9, 9, 1, 0}}, {{65, 160, 100}, {66 | 0x800, 9, 9}}, 9, 9},
    };
    for (const Case &c : cases) {
        // SetUp runs once per test, not per row, and the expected 160, 100 needs a fresh start.
        Mouse_Init();
        g_cursorDisabled = 0;
        Input_Flush();
        Input_ClearKeyMap();
        for (const Report &r : c.reports) Mouse_HandleHostEvent(r.x, r.y, r.left, r.right);
        EXPECT_EQ(Drain(), c.queued) << c.what;
        EXPECT_EQ(g_mouseX, c.x) << c.what;
        EXPECT_EQ(g_mouseY, c.y) << c.what;
    }
}

TEST_F(Mouse, DisabledOrBusyReportsChangeNothing)
{
    for (uint8_t disabled : {1, 0xFF}) {
        g_cursorDisabled = disabled;
        Mouse_HandleHostEvent(30, 40, 1, 0);
        EXPECT_TRUE(Drain().empty());
        EXPECT_EQ(g_mouseX, 160);
        EXPECT_EQ(Mouse_GetButtons(), 0);
    }
    // Inside a cursor routine the event still queues but the pointer is not moved.
    g_cursorDisabled = 0;
    g_cursorBusy = 1;
    // This press still counts as new, because the disabled reports above left no button held.
    Mouse_HandleHostEvent(30, 40, 1, 0);
    g_cursorBusy = 0;
    EXPECT_EQ(Drain(), (std::vector<Queued>{{65, 160, 100}}));
    EXPECT_EQ(g_mouseX, 160);
}

TEST_F(Mouse, WhileRecordingEveryReportIsAnEventAtItsOwnPosition)
{
    TempTree tree;
    ASSERT_TRUE(File_Init());
    Mouse_Init();
    g_cursorDisabled = 0;
    Input_SetLogMode(INPUT_LOG_RECORD, "TOLM.LOG");
    for (Report r : {Report{30, 40, 0, 0}, Report{31, 41, 1, 0}, Report{32, 42, 1, 0}, Report{32, 42, 0, 0}}) {
        Mouse_HandleHostEvent(r.x, r.y, r.left, r.right);
    }
    // Here the click carries 31, 41, its own report's position, not the earlier 30, 40.
    EXPECT_EQ(Drain(), (std::vector<Queued>{{65, 31, 41}, {65 | 0x800, 32, 42}}));
    Input_SetLogMode(INPUT_LOG_NONE, "TOLM.LOG");
    // The first record holds the starting position, which no report supplied. The four reports
    // follow one for one, and those that change no button, such as the third with left still held,
    // are logged as 45.
    const std::vector<InputLogRecord> expected = {
        {45, 0, 160, 100}, {45, 0, 30, 40}, {65, 0, 31, 41}, {45, 0, 32, 42}, {65 | 0x800, 0, 32, 42},
    };
    EXPECT_EQ(InputLog_Parse(tree.read(tree.personal + "/TOLM.LOG")), expected);
    File_Uninit();
}

TEST_F(Mouse, SetRegionOrdersAndClampsAndBoundsTheBackEnd)
{
    // Left and right come in swapped, and 400 is cut to the last row, 199.
    Mouse_SetRegion(300, 150, 10, 400);
    EXPECT_EQ(g_mouseRegion.left, 10);
    EXPECT_EQ(g_mouseRegion.top, 150);
    EXPECT_EQ(g_mouseRegion.right, 300);
    EXPECT_EQ(g_mouseRegion.bottom, 199);
    // The value arrives as 65535, so it ends up as the right edge, cut to 319, and not as a left
    // edge below 0.
    Mouse_SetRegion(static_cast<uint16_t>(-1), 0, 0, 0);
    EXPECT_EQ(g_mouseRegion.left, 0);
    EXPECT_EQ(g_mouseRegion.right, 319);

    Mouse_SetRegion(10, 150, 300, 199);
    Video_HandlePointerMotion(5, 160);   // outside: the back end does not report it
    EXPECT_EQ(g_mouseX, 160);
    Video_HandlePointerMotion(300, 150);
    EXPECT_EQ(g_mouseX, 300);
    EXPECT_EQ(g_mouseY, 150);
    // The region is a global that outlasts the test, so the full area is put back.
    Mouse_SetRegion(0, 0, 319, 199);
}

TEST_F(Mouse, InsideRegionIncludesTheEdges)
{
    g_mouseX = 10;
    g_mouseY = 20;
    EXPECT_TRUE(Mouse_InsideRegion(10, 20, 10, 20));
    EXPECT_TRUE(Mouse_InsideRegion(-5, -5, 10, 20));
    EXPECT_FALSE(Mouse_InsideRegion(11, 0, 100, 100));
    EXPECT_FALSE(Mouse_InsideRegion(0, 0, 100, 19));
}
