// The advisor's help file through the data directory: the first byte picks
// the player's house and the campaign step, the second how far the list is
// scrolled; the rest is the file. The topic list is read, filtered, drawn and
// scrolled both ways, then every listed topic's text is read, split, and its
// heading broken into lines and its body into pages as the speaking loop
// does before it shows them.
#include "fuzz/fuzz_common.h"

#include "frame/bytereader.h"
#include "frame/file.h"
#include "frame/game.h"
#include "frame/strings.h"
#include "gui/advisor.h"
#include "gui/font.h"
#include "gui/gfx.h"
#include "gui/text.h"
#include "tools/gfx_fixtures.h"

#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    Fuzz_OpenScreens();
    static Font *small = Font_Parse("small.fnt", Fnt_Solid(6, 4));
    static Font *main = Font_Parse("main.fnt", Fnt_Solid(10, 7));
    g_smallFont = small;
    g_mainFont = main;
    FuzzInput in{data, size};
    const uint8_t mode = in.byte();
    const int8_t scroll = static_cast<int8_t>(in.byte());
    g_playerHouseId = (mode & 3) == 3 ? 5 : mode & 3;
    g_campaignId = static_cast<uint16_t>((mode >> 2) % 9);

    TempTree &tree = Fuzz_Tree();
    tree.write(std::string("data/") + Advisor_HelpFileName(), in.rest());
    FUZZ_GUARDED({
        if (File_Init()) {
            Advisor_LoadTopics(1);
            Advisor_BuildHelpControls();
            Advisor_DrawTopicList(1);
            Advisor_ScrollTopics(scroll);
            Advisor_DrawTopicList(0);
            Advisor_ScrollTopics(static_cast<int16_t>(-2 * scroll));
            Advisor_DrawTopicList(0);

            // The list lives in screen 1, which a topic's text overwrites.
            const uint8_t *list = GFX_GetScreenBuffer(1);
            const uint8_t *end = list + GFX_GetScreenBytes(1);
            std::vector<std::pair<uint32_t, char>> topics;
            const uint8_t *entry = list;
            while (entry < end && *entry == 0) entry++;
            for (; entry < end && topics.size() < 64; entry = String_NextEntry(entry, end)) {
                topics.push_back({Read_BE32(entry + 1), static_cast<char>(entry[5])});
            }
            static char text[4000];
            for (const auto &[offset, kind] : topics) {
                if (Advisor_ReadTopicText(offset, text, sizeof(text)) == 0) continue;
                AdvisorTopic topic{};
                if (!Advisor_SplitTopic(text, &topic)) continue;
                if (kind == '0') Advisor_CampaignTextId(static_cast<uint8_t>(g_playerHouseId), g_campaignId, text[0]);
                Text_Printf(nullptr, 0, 0, 0, 0, 0x11);
                Text_BreakLines(topic.heading, 314, 0);
                Text_Printf(nullptr, 0, 0, 0, 0, 0x12);
                Advisor_PaginateText(topic.body, 304);
            }
        }
    });
    File_Uninit();
    return 0;
}
