// Shared by the unit command tests: a slot run as the unit's own script runs
// it, and the encoded indices the commands take.
#pragma once

#include "tools/scriptasm.h"
#include "tools/world_fixture.h"
#include "world/index.h"
#include "world/script.h"
#include "world/structure.h"
#include "world/unit.h"

#include <gtest/gtest.h>

#include <initializer_list>

// Runs the slot for the unit as its own script would.
inline uint16_t Call(Unit *u, int slot, std::initializer_list<uint16_t> args = {})
{
    g_scriptUnit = u;
    g_scriptObject = &u->o;
    bool balanced = false;
    uint16_t result = ScriptAsm_CallCommand(g_unitCommandTable, slot, &u->o.script, args, &balanced);
    EXPECT_TRUE(balanced) << "slot " << slot;
    return result;
}

inline EncodedIndex TileAt(int x, int y)
{
    return Index_Make(WorldFixture_Tile(x, y), INDEX_TILE);
}

inline EncodedIndex IndexOf(const Unit *u)
{
    return static_cast<EncodedIndex>(0x4000 | u->o.index);
}

inline EncodedIndex IndexOf(const Structure *s)
{
    return static_cast<EncodedIndex>(0x8000 | s->o.index);
}
