// The factory and starport windows: the full-screen modal list of what a
// factory may build or the starport sell, and the item list the structure
// logic reads after the window closes.
#pragma once

#include "world/tables.h"

#include <cstdint>

struct Widget;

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

// For tests of the structure logic, which need the window's answer and not
// its screens: when set, Factory_RunWindow returns what this gives.
using FactoryWindowOverride = uint8_t (*)(uint8_t constructionYard, uint8_t starport, uint16_t upgradeCost);
extern FactoryWindowOverride g_factoryWindowOverride;

FactoryItem *Factory_ItemAt(int16_t row);
int Factory_CompareItems(const FactoryItem *a, const FactoryItem *b);

void Factory_ShowItemInfo();
void Factory_DrawHeaderLine(const char *text);
void Factory_ShowStockBanner(const FactoryItem *item);
void Factory_DrawListEdges();
void Factory_PulseSelection(uint8_t start);
void Factory_EraseSelectionFrame();
void Factory_SlideList(int16_t step);
void Factory_BounceList(int16_t step);
void Factory_PresentBill();

bool Factory_RowClick(Widget *w);
bool Factory_PreviousItemClick(Widget *w);
bool Factory_NextItemClick(Widget *w);
bool Factory_LeaveClick(Widget *w);
bool Factory_RequestUpgradeClick(Widget *w);
bool Factory_OrderMoreClick(Widget *w);
bool Factory_OrderLessClick(Widget *w);
bool Factory_ShowBillClick(Widget *w);
bool Factory_ConfirmClick(Widget *w);
