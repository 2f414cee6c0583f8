// Stand-in until the factory window exists: nothing is shown; the window
// "returns" the result a test chose, with the items it left in the list.
#include "gui/factory.h"

FactoryItem g_factoryItems[FACTORY_ITEM_MAX];
uint8_t g_factoryStandinResult;

uint8_t Factory_RunWindow(uint8_t constructionYard, uint8_t starport, uint16_t upgradeCost)
{
    (void)constructionYard;
    (void)starport;
    (void)upgradeCost;
    return g_factoryStandinResult;
}
