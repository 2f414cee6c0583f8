// Stand-in until the advisor's screens exist: its button opens nothing and
// the campaign screens show nothing.
#include "gui/advisor.h"

bool Advisor_HelpButtonClick(Widget *) { return false; }

void Advisor_BriefingScreen() {}
void Advisor_VictoryScreen() {}
void Advisor_DefeatScreen() {}
