// Stand-in until the advisor's help exists: its button opens nothing.
#include "gui/advisor.h"

bool Advisor_HelpButtonClick(Widget *) { return false; }
