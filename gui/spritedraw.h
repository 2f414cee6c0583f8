// The one sprite drawer: clipping to a row of the window table, mirroring,
// centring, height scaling and the drawing modes (colour tables, remaps,
// shadow and the background shimmer).
#pragma once

#include "gui/gfx.h"
#include "gui/sprites.h"

#include <cstdint>
#include <span>
#include <type_traits>

enum : uint16_t {
    DRAWSPRITE_MIRROR_X = 0x0001,
    DRAWSPRITE_MIRROR_Y = 0x0002,
    DRAWSPRITE_SCALE = 0x0004,
    DRAWSPRITE_TABLE = 0x0100,
    DRAWSPRITE_BLUR = 0x0200,
    DRAWSPRITE_REMAP = 0x0400,
    DRAWSPRITE_BLUR_AMOUNT = 0x1000,
    DRAWSPRITE_CALLER_REMAP = 0x2000,
    DRAWSPRITE_WINDOW_RELATIVE = 0x4000,
    DRAWSPRITE_CENTRED = 0x8000,
};

// One extra argument of Draw_Sprite: a table pointer or a number. The flags
// say which follow, in the order: 0x2000 table; 0x0100 table and count;
// 0x1000 amount; 0x0004 scaleX and scaleY. A mismatch draws nothing.
struct SpriteArg {
    bool isTable = false;
    const uint8_t *table = nullptr;
    uint16_t value = 0;

    SpriteArg() = default;
    SpriteArg(const uint8_t *t) : isTable(true), table(t) {}
    SpriteArg(uint8_t *t) : isTable(true), table(t) {}
    template <typename T, typename = std::enable_if_t<std::is_integral_v<T>>>
    SpriteArg(T v) : value(static_cast<uint16_t>(v)) {}
};

void Draw_SpriteArgs(ScreenId screen, const Sprite *sprite, int x, int y, uint16_t windowIndex,
                     uint16_t flags, std::span<const SpriteArg> args);

template <typename... Extra>
inline void Draw_Sprite(ScreenId screen, const Sprite *sprite, int x, int y, uint16_t windowIndex,
                        uint16_t flags, Extra... extra)
{
    const SpriteArg args[sizeof...(Extra) + 1] = {SpriteArg(extra)..., SpriteArg()};
    Draw_SpriteArgs(screen, sprite, x, y, windowIndex, flags, std::span<const SpriteArg>(args, sizeof...(Extra)));
}
