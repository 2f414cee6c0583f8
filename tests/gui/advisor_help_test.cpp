/*
 * Checks the advisor's help in two ways: its list and text functions directly on built byte
 * buffers, and the help window as a whole through a scripted player. In a window test, Start
 * begins the script and registers Observe, Press and Click queue input at rising ticks, and Help
 * then runs the window until a queued Escape closes it. Observe meanwhile reads the screen's
 * pixels into s_samples, and the expectations look those samples up by tick afterwards. A topic is
 * told by the length of its title, so no text has to be read back from the screen.
 */
#include "gui/advisor.h"

#include "frame/game.h"
#include "frame/input.h"
#include "frame/mouse.h"
#include "frame/strings.h"
#include "frame/timer.h"
#include "gui/cursor.h"
#include "gui/gfx.h"
#include "tools/advisor_fixture.h"
#include "tools/chunk.h"
#include "tools/input_script.h"
#include "tools/stringfile.h"
#include "tools/test_screens.h"
#include "world/scenario.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Gives the titles lengths of 1, 2, 3 and so on in list order, so that Walk can name the entries
// that remain by a number.
std::vector<HelpTopicFixture> Topics(std::initializer_list<uint8_t> steps)
{
    std::vector<HelpTopicFixture> topics;
    for (uint8_t step : steps) {
        HelpTopicFixture t;
        t.title = std::string(topics.size() + 1, 'x');
        t.firstStep = step;
        topics.push_back(t);
    }
    return topics;
}

// The titles of the entries the filtered list holds, walked both ways.
std::vector<size_t> Walk(Bytes &list, bool backwards)
{
    const uint8_t *start = list.data(), *end = list.data() + list.size();
    std::vector<const uint8_t *> entries;
    const uint8_t *e = start;
    while (e < end && *e == 0) e++;
    for (; e < end; e = String_NextEntry(e, end)) entries.push_back(e);
    // The backward walk starts at the last entry found going forward and is then reversed, so both
    // directions can be compared with the same expected list. It ends only on reaching the first
    // entry.
    if (backwards && !entries.empty()) {
        std::vector<const uint8_t *> back{entries.back()};
        while (back.back() != entries.front()) back.push_back(String_PrevEntry(back.back(), start));
        entries.assign(back.rbegin(), back.rend());
    }
    std::vector<size_t> titles;
    for (const uint8_t *entry : entries) titles.push_back(strlen(reinterpret_cast<const char *>(entry + 7)));
    return titles;
}

}  // namespace

TEST(AdvisorTopics, TheCampaignStepFiltersAndTheWalkGoesBothWays)
{
    for (uint16_t step : {0, 1}) {
        // The filter edits the list in place, so each step needs a newly built one. A topic stays
        // when its first step is at most the campaign step plus 1: step 0 drops the second topic,
        // which has 2, and step 1 keeps it.
        Bytes list = HelpFile_Names(Topics({1, 2, 1, 1}));
        EXPECT_EQ(Advisor_FilterTopics(list.data(), static_cast<uint32_t>(list.size()), step), step == 0 ? 3 : 4);
        const std::vector<size_t> kept = step == 0 ? std::vector<size_t>{1, 3, 4} : std::vector<size_t>{1, 2, 3, 4};
        EXPECT_EQ(Walk(list, false), kept) << step;
        EXPECT_EQ(Walk(list, true), kept) << step;
    }
}

TEST(AdvisorTopics, DamagedEntriesEndTheWalkWithAWarning)
{
    // Lengths that cannot be right for the second entry: 0 would never move the walk on, 5 ends
    // before the title at byte 7, 8 leaves no room for the title and its end, and 200 runs past
    // the list. The sound third entry goes too, as nothing tells where it starts.
    for (int length : {0, 5, 8, 200}) {
        std::vector<HelpTopicFixture> topics = Topics({1, 1, 1});
        topics[1].lengthOverride = length;
        Bytes list = HelpFile_Names(topics);
        testing::internal::CaptureStderr();
        EXPECT_EQ(Advisor_FilterTopics(list.data(), static_cast<uint32_t>(list.size()), 0), 1) << length;
        EXPECT_NE(testing::internal::GetCapturedStderr().find("damaged"), std::string::npos) << length;
        EXPECT_EQ(Walk(list, false), std::vector<size_t>{1}) << length;
    }
    // A title without its NUL is ended inside its entry.
    Bytes list = HelpFile_Names(Topics({1}));
    // The second byte from the end is the title's NUL. The length of 1 expected below shows that
    // the filter put a zero back in that very place.
    list[list.size() - 2] = 'x';
    EXPECT_EQ(Advisor_FilterTopics(list.data(), static_cast<uint32_t>(list.size()), 0), 1);
    EXPECT_EQ(strlen(reinterpret_cast<const char *>(list.data() + 7)), 1u);
}

TEST(AdvisorTopics, TopicTextsSplitAtTheirMarks)
{
    struct Case {
        const char *text;
        bool ok;
        const char *animation, *heading, *body;
        uint8_t loop;
    };
    // An asterisk gives loop 1 and a question mark loop 0. The heading runs from that mark to the
    // form feed; without a form feed the body is an empty string, not a null pointer.
    const Case cases[] = {
        {"ANIM.WSA*Heading\fThe body.", true, "ANIM.WSA", "Heading", "The body.", 1},
        {"ANIM.WSA?Heading", true, "ANIM.WSA", "Heading", "", 0},
        {"?\f", true, "", "", "", 0},
        {"A?B*C", true, "A", "B*C", "", 0},   // the first mark counts
        {"No marks at all\fbody", false, nullptr, nullptr, nullptr, 0},
    };
    for (const Case &c : cases) {
        // The split takes writable text, so it gets a copy instead of the literal. The copy has to
        // live until the topic's strings have been compared.
        std::string text = c.text;
        AdvisorTopic topic{};
        ASSERT_EQ(Advisor_SplitTopic(text.data(), &topic), c.ok) << c.text;
        if (!c.ok) continue;
        EXPECT_STREQ(topic.animation, c.animation);
        EXPECT_STREQ(topic.heading, c.heading);
        EXPECT_STREQ(topic.body, c.body);
        EXPECT_EQ(topic.loop, c.loop);
    }

    // Campaign texts: house 1, step 2; '0' is the step's briefing.
    EXPECT_EQ(Advisor_CampaignTextId(1, 2, '0'), 405 + 40 + 8 + 4);
    EXPECT_EQ(Advisor_CampaignTextId(1, 2, '1'), 405 + 40 + 8 + 5);
    EXPECT_EQ(Advisor_CampaignTextId(1, 2, '3'), 405 + 40 + 8 + 7);
    // The characters next to the accepted range '0' to '3', a letter, and one that is negative
    // where char is signed. 0 means that there is no such text.
    for (char c : {'4', '/', 'A', '\xFF'}) EXPECT_EQ(Advisor_CampaignTextId(1, 2, c), 0) << c;
}

namespace {

constexpr uint16_t ENTER = 43, UP = 83, DOWN = 84, PAGE_UP = 85, PAGE_DOWN = 86, ESCAPE = 110;

// What the help window shows: the first visible topic (told by its title's
// length) and the selected row (drawn in colour 8), sampled every tick.
struct ListSample {
    uint32_t tick;
    int firstRow;
    int selectedRow;
    int rows;         // rows with a title
    uint32_t gameClock;
    bool stripText;
};

std::vector<ListSample> s_samples;

// Counts the text pixels on one scan line of a list row: row 3 is read at y = 64 + 24 + 2 = 90.
// The colour is left untouched when the row is empty, so the caller sets it beforehand.
int RowPixels(int row, uint8_t *colour)
{
    const uint8_t *screen = GFX_GetScreenBuffer(0);
    const int y = 64 + 8 * row + 2;
    int count = 0;
    for (int x = 128; x < 296; x++) {
        uint8_t c = screen[y * SCREEN_WIDTH + x];
        if (c == 8 || c == 11 || c == 15) {
            count++;
            *colour = c;
        }
    }
    return count;
}

void Observe()
{
    // What the screen holds under the pointer: a cursor shape that an earlier
    // screen set is drawn over the strip's corner.
    Cursor_HideLocked();
    ListSample s{InputScript_Ticks(), -1, -1, 0, g_timerGame, GFX_GetScreenBuffer(0)[2 * SCREEN_WIDTH + 6] == 15};
    for (int row = 0; row < 11; row++) {
        uint8_t colour = 0;
        int pixels = RowPixels(row, &colour);
        if (pixels == 0) continue;
        s.rows++;
        // Title lengths start at 1, so this gives the topic's index: 4 pixels give 0, and 6
        // pixels, a title of two characters, give 1.
        if (row == 0) s.firstRow = (pixels - 4) / 2;   // 4 pixels for the first character, 2 for each further one
        if (colour == 8) s.selectedRow = row;
    }
    Cursor_ShowLocked();
    s_samples.push_back(s);
}

// The first sample taken at or after the tick, or the last one if the window closed earlier. Needs
// at least one sample.
const ListSample &At(uint32_t tick)
{
    for (const ListSample &s : s_samples) {
        if (s.tick >= tick) return s;
    }
    return s_samples.back();
}

struct HelpScreen : testing::Test {
    // Null until SetUp gets past its assertion, since TearDown runs even when that fails and
    // deletes it.
    AdvisorFixture *fixture = nullptr;
    // The script time of the last queued input. Press and Click move it forward, so the order of
    // their calls is the order of the input.
    uint32_t tick = 20;
    void SetUp() override
    {
        ASSERT_TRUE(TestScreens_Init());
        // The last entry is the briefing for the house and step set below: 405 + 40 for house 1, 0
        // for step 0, and 4 for the digit '0'.
        fixture = new AdvisorFixture({{48, "Topics"}, {193, "Exit"}, {5, "Exit"}, {405 + 40 + 4, "Briefing."}});
        g_playerHouseId = 1;
        g_campaignId = 0;
        strcpy(g_scenario.pictureBriefing, "HARVEST.WSA");
        s_samples.clear();
        // Off the list: a pointer resting on a row selects it.
        g_mouseX = 0;
        g_mouseY = 0;
    }
    void TearDown() override
    {
        InputScript_Stop();
        delete fixture;
    }
    // Blocks until the window closes, so all input must be queued before this call, and results
    // can be checked only after it.
    void Help(const Bytes &file)
    {
        fixture->WriteHelpFile('A', file);
        // Escape ends a topic still on show, then the help.
        const uint16_t release = ESCAPE | INPUT_RELEASE;
        InputScript_Add({{tick + 400, ESCAPE, 0, 0}, {tick + 401, release, 0, 0}, {tick + 800, ESCAPE, 0, 0}});
        // Starts the game clock, so that a test can tell whether the help stopped it and set it
        // going again.
        Timer_SetTimer(2, 1);
        EXPECT_TRUE(Advisor_HelpButtonClick(nullptr));
    }
    void Start()
    {
        InputScript_Start({}, 4000);
        Timer_Add(Observe, 16666, 0);
    }
    // A key, and the tick after it has been handled.
    uint32_t Press(uint16_t key, int times = 1)
    {
        for (int i = 0; i < times; i++) {
            tick += 4;
            InputScript_Press(tick, key);
        }
        return tick + 2;
    }
    // The last script row takes the pointer off the list again, or it would go on selecting the
    // row and hide what later keys do.
    uint32_t Click(int row)
    {
        tick += 6;
        const uint16_t y = static_cast<uint16_t>(64 + 8 * row + 3);
        InputScript_Add({{tick, KEY_MOUSE_LEFT, 160, y}, {tick + 1, KEY_MOUSE_LEFT | INPUT_RELEASE, 160, y},
                         {tick + 2, 0, 0, 0}});
        return tick + 3;
    }
};

std::vector<HelpTopicFixture> Spoken(int count)
{
    std::vector<HelpTopicFixture> topics;
    for (int i = 0; i < count; i++) {
        HelpTopicFixture t;
        t.title = std::string(i + 1, 'x');
        t.text = "ANIM.WSA?Head\fBody" + std::to_string(i) + ".";
        topics.push_back(t);
    }
    return topics;
}

}  // namespace

TEST_F(HelpScreen, KeysMoveTheSelectionAndScrollWithinTheList)
{
    Start();
    const uint32_t down9 = Press(DOWN, 9);
    const uint32_t down10 = Press(DOWN);
    const uint32_t down11 = Press(DOWN);
    const uint32_t pageDown = Press(PAGE_DOWN, 2);
    const uint32_t pageUp = Press(PAGE_UP);
    const uint32_t up = Press(UP);
    Help(HelpFile_Build(Spoken(15)));

    struct Expect {
        uint32_t tick;
        int first, selected;
    };
    // Eleven of the 15 topics fit, so the first row can be 4 at most. The selection goes down to
    // row 10 before the list scrolls, and paging scrolls the list under a selection that stays on
    // its row.
    for (const Expect &e : {Expect{down9, 0, 9}, Expect{down10, 0, 10}, Expect{down11, 1, 10},
                            Expect{pageDown, 4, 10}, Expect{pageUp, 0, 10}, Expect{up, 0, 9}}) {
        const ListSample &s = At(e.tick);
        EXPECT_EQ(s.firstRow, e.first) << e.tick;
        EXPECT_EQ(s.selectedRow, e.selected) << e.tick;
    }
    // The game clock stood still while the list was open, and runs again.
    EXPECT_EQ(At(20).gameClock, s_samples.back().gameClock);
    // Timer_SetTimer returns the previous state, so 1 means the help left the clock running.
    EXPECT_EQ(Timer_SetTimer(2, 1), 1);
}

TEST_F(HelpScreen, AShortListKeepsTheSelectionOnItsRows)
{
    Start();
    const uint32_t downs = Press(DOWN, 5);
    const uint32_t pageDown = Press(PAGE_DOWN);
    Help(HelpFile_Build(Spoken(3)));
    for (uint32_t t : {downs, pageDown}) {
        EXPECT_EQ(At(t).rows, 3) << t;
        EXPECT_EQ(At(t).firstRow, 0) << t;
        EXPECT_EQ(At(t).selectedRow, 2) << t;
    }
}

TEST_F(HelpScreen, ASecondClickSpeaksTheTopicAndTheListComesBackAsItWas)
{
    Start();
    // With the list scrolled by one, a return to the top would show up in the last checks.
    Press(DOWN, 11);   // first row 1, row 10 selected
    const uint32_t selected = Click(3);
    Click(3);
    tick += 300;   // the topic is spoken, and waits for the exit button
    const uint32_t after = Press(ESCAPE);
    Help(HelpFile_Build(Spoken(15)));

    EXPECT_EQ(At(selected).firstRow, 1);
    EXPECT_EQ(At(selected).selectedRow, 3);
    bool spoken = false;
    for (const ListSample &s : s_samples) spoken = spoken || s.stripText;
    EXPECT_TRUE(spoken);
    EXPECT_EQ(At(after).firstRow, 1);
    EXPECT_EQ(At(after).selectedRow, 3);
    EXPECT_FALSE(At(after).stripText);
}

TEST_F(HelpScreen, HeadersAndRefusedTopicsAreNotSpoken)
{
    std::vector<HelpTopicFixture> topics = Spoken(4);
    topics[0].rowKind = '0';                 // a header
    topics[1].text = "no mark in it\fBody.";
    // This kind makes the text name a campaign text by the digit before the mark, instead of
    // holding the words itself.
    topics[2].textKind = '0';
    topics[2].text = "9*";                   // no campaign text of that number
    topics[3].textKind = '0';
    topics[3].text = "0*";                   // the step's briefing
    Start();
    Press(ENTER);
    Press(DOWN);
    Press(ENTER);
    Press(DOWN);
    Press(ENTER);
    // The keys alternate every 4 ticks from 24, so the fourth topic is selected at 44 and its
    // Enter comes at 48. Strip text in a sample before 46 would come from one of the first three
    // topics.
    const uint32_t before = Press(DOWN);
    Press(ENTER);
    testing::internal::CaptureStderr();
    Help(HelpFile_Build(topics));
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("names no animation"), std::string::npos);
    EXPECT_NE(err.find("names no campaign text"), std::string::npos);
    for (const ListSample &s : s_samples) {
        if (s.tick < before) {
            EXPECT_FALSE(s.stripText) << s.tick;
        }
    }
    bool briefing = false;
    for (const ListSample &s : s_samples) briefing = briefing || s.stripText;
    EXPECT_TRUE(briefing);
}

TEST_F(HelpScreen, ACutTopicListOffersItsWholeEntries)
{
    Bytes names = HelpFile_Names(Topics({1, 1, 1}));
    // The chunk claims 40 bytes more than its list has, and the file ends even sooner, so only the
    // bytes really read can bound the list.
    Bytes file = ChunkWriter("FORM", "HELP").chunk("NAME", names, static_cast<uint32_t>(names.size() + 40)).build();
    file.resize(file.size() - 6);   // the third entry loses its end
    Start();
    const uint32_t t = Press(DOWN, 3);
    testing::internal::CaptureStderr();
    Help(file);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("cut short"), std::string::npos);
    EXPECT_EQ(At(t).rows, 2);
    EXPECT_EQ(At(t).selectedRow, 1);
}

TEST_F(HelpScreen, TopicTextsAreReadWithinTheirBuffers)
{
    std::vector<HelpTopicFixture> topics = Spoken(2);
    const Bytes file = HelpFile_Build(topics, 0xFFFFFFFFu);   // a byte count past every buffer
    fixture->WriteHelpFile('A', file);
    Advisor_LoadTopics(1);
    // The first entry starts at byte 20, after five fields of four bytes: FORM, its size, HELP,
    // NAME and its size. Bytes 1 to 4 of the entry hold the offset, high byte first. This holds
    // only while NAME is the first chunk.
    const uint32_t offset = (file[21] << 24) | (file[22] << 16) | (file[23] << 8) | file[24];   // the first entry's
    Bytes names = HelpFile_Names(topics);
    char text[40];
    ASSERT_GT(Advisor_ReadTopicText(offset, text, sizeof(text)), 0);
    EXPECT_STREQ(text, "ANIM.WSA?Head\fBody0.");
    // The result leaves out the NUL, so a buffer of 8 takes 7 characters.
    EXPECT_EQ(Advisor_ReadTopicText(offset, text, 8), 7);   // cut to the destination
    EXPECT_STREQ(text, "ANIM.WS");
    testing::internal::CaptureStderr();
    // An offset past the file's end must also empty the buffer, which still holds the text of the
    // call before.
    EXPECT_EQ(Advisor_ReadTopicText(1000000, text, sizeof(text)), 0);
    EXPECT_STREQ(text, "");
    fixture->WriteHelpFile('A', ChunkWriter("FORM", "HELP").chunk("NAME", names).build());
    EXPECT_EQ(Advisor_ReadTopicText(offset, text, sizeof(text)), 0);   // no INFO
    testing::internal::GetCapturedStderr();
}
