// Stand-in for the scenario loader: the record only, cleared as at start-up.
#include "world/scenario.h"

Scenario g_scenario;
