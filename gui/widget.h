// Widgets of the interface. Stand-in header: only the look switches the
// world uses.
#pragma once

#include <cstdint>

struct Widget;

uint8_t Widget_SetSelected(Widget *widget, uint8_t callClick);
uint8_t Widget_SetNormal(Widget *widget, uint8_t callClick);
