// The advisor's help topics.
#pragma once

struct Widget;

bool Advisor_HelpButtonClick(Widget *w);
