// The advisor's screens: the campaign's briefing, victory and defeat texts,
// and the help topics.
#pragma once

struct Widget;

bool Advisor_HelpButtonClick(Widget *w);

void Advisor_BriefingScreen();
void Advisor_VictoryScreen();
void Advisor_DefeatScreen();
