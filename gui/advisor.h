// The advisor: the full-screen picture of a house's advisor with a moving face
// and a small framed animation, the page splitter and the speaking loop that
// shows a text page by page, the campaign's briefing, victory and defeat
// screens, and the help topics the game screen's advisor button opens
// (advisor_help.cpp). The house choice presents the houses through it too.
#pragma once

#include "gui/gfx.h"

#include <cstdint>

struct Widget;

// Face modes of Advisor_AnimateFace.
constexpr uint8_t ADVISOR_FACE_SILENT = 0;
constexpr uint8_t ADVISOR_FACE_SPEAKING = 1;
constexpr uint8_t ADVISOR_FACE_PAUSING = 2;

// The advisor picture of `house`, the first frame of `animation` (NULL none)
// and the frame sprite on screen 1; sets up the face for that house.
void Advisor_DrawBackdrop(const char *animation, uint8_t house);
void Advisor_AnimateFace(uint8_t mode);
// The frame around the animation, at its place for the house last drawn.
void Advisor_DrawFrameSprite(ScreenId screen);
// Cuts `text` in place into NUL-separated pages of at most three lines
// (separated by '\r') no wider than `width` in the current font; returns the
// number of pages.
uint16_t Advisor_PaginateText(char *text, uint16_t width);
// Heading and body are rewritten in place. Returns the widget code (or, with
// no list, the key) that ended the loop; 0 when it ended by itself.
uint16_t Advisor_SpeakText(const char *animation, char *heading, char *body, uint8_t loop, Widget *widgets);
uint16_t Advisor_PresentText(char *text, const char *animation, Widget *widgets);
// Text `number` of the house's advisor texts.
uint16_t Advisor_HouseTextId(uint8_t house, uint16_t number);
void Advisor_ShowWithButtons(uint8_t house, uint16_t number, const char *animation, uint16_t music);
void Advisor_BriefingScreen();
void Advisor_VictoryScreen();
void Advisor_DefeatScreen();
// The house-5 advisor picture brings its own palette; this puts the game's back.
void Load_ResetPaletteForHouse5();

// Help topics.
bool Advisor_HelpButtonClick(Widget *w);
void Advisor_LoadTopics(uint8_t init);
void Advisor_DrawTopicList(uint8_t force);
void Advisor_ScrollTopics(int16_t count);
void Advisor_TopicScrollbarMoved(Widget *w);
void Advisor_BuildHelpControls();
bool Advisor_TopicRowClick(Widget *w);

// The help file's topic list, read apart from the screen. Entries too short
// to hold their fields, or running past `length`, end the walk with a
// warning. Dropped entries are zeroed; kept ones get their length in their
// last byte, so that String_PrevEntry can walk back. Returns the kept count.
constexpr uint8_t ADVISOR_TOPIC_MIN_LENGTH = 9;   // L, offset, two kinds, a title's NUL, the step
uint16_t Advisor_FilterTopics(uint8_t *list, uint32_t length, uint16_t campaignId);

// A decompressed topic text cut in place: "<animation>*<heading>\f<body>"
// ('*' loops the animation, '?' plays it once). False when it has neither.
struct AdvisorTopic {
    char *animation;
    char *heading;
    char *body;
    uint8_t loop;
};
bool Advisor_SplitTopic(char *text, AdvisorTopic *topic);
// The string of a campaign text topic whose text begins with `c`: '1'..'3'
// the house's texts of this step, '0' the step's briefing; 0 for any other.
uint16_t Advisor_CampaignTextId(uint8_t house, uint16_t campaignId, char c);
// The topic text at `offset` of the help file, decompressed and translated
// into dest; the characters written, 0 when it could not be read.
uint16_t Advisor_ReadTopicText(uint32_t offset, char *dest, uint32_t destSize);
// The help file of the player's house ("ORAVIN<letter>.<language>").
const char *Advisor_HelpFileName();
