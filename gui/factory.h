// The factory and starport windows. Stand-in header: the window's entry and
// the item list the structure logic reads after it.
#pragma once

#include "world/tables.h"

#include <cstdint>

constexpr uint16_t FACTORY_ITEM_MAX = 25;

struct FactoryItem {
    uint16_t type;                  // StructureType at a construction yard, else UnitType
    int8_t ordered;
    uint16_t price;
    uint16_t sortKey;
    ObjectTypeInfo *info;
};

extern FactoryItem g_factoryItems[FACTORY_ITEM_MAX];

// 0 leave, 1 build or send the order, 2 upgrade.
uint8_t Factory_RunWindow(uint8_t constructionYard, uint8_t starport, uint16_t upgradeCost);

// Stand-in only: the result the window gives, chosen by tests (default 0);
// the items are left as the caller put them.
extern uint8_t g_factoryStandinResult;
