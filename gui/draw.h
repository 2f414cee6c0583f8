// Drawing primitives on the selected screen: fills, lines, boxes, the bar
// meter, and the column-unit copy between screens that most screens use.
#pragma once

#include "gui/gfx.h"

#include <cstdint>

// fill, bottom/right, top/left, corner; a screen may swap in its own while it runs.
extern uint16_t g_borderStyles[5][4];

void Draw_FillRect(int left, int top, int right, int bottom, uint8_t colour);
void Draw_XorRect(int left, int top, int right, int bottom, uint8_t colour);
void Draw_StippleRect(int x, int y, int width, int height, uint8_t colour);
void Draw_RemapRect(int x, int y, int width, int height, ScreenId screen, const uint8_t *table);
void Draw_Line(int x1, int y1, int x2, int y2, uint8_t colour);
void Draw_SetLineClip(int left, int top, int right, int bottom);
void Draw_RectOutline(int left, int top, int right, int bottom, uint8_t colour);
void Draw_BevelBox(int x, int y, int width, int height, uint16_t style, bool fill);
void Draw_BarMeter(uint16_t current, uint16_t maximum);
// x and widths in 8-pixel columns, y and heights in rows.
void Draw_CopyScreenRegion(int xSrc, int ySrc, int xDst, int yDst, int width, int height,
                           ScreenId src, ScreenId dst);
