/*
 * Keeps the house records in a fixed pool and works out the figures that depend on what a house
 * owns. A record is reached by its house number, while a separate list gives the houses in use in
 * the order they were allocated. The two recounts walk a house's structures and store the sums in
 * its record. The radar switch reads those stored sums without recounting, so House_RecountPower
 * has to run first for the radar to follow a change in power.
 */
#include "world/house.h"

#include "audio/driver.h"
#include "audio/sound.h"
#include "frame/game.h"
#include "frame/strings.h"
#include "frame/timer.h"
#include "gui/cursor.h"
#include "gui/gfx.h"
#include "gui/minimap.h"
#include "gui/palette.h"
#include "gui/status.h"
#include "gui/viewport.h"
#include "gui/wsa.h"
#include "world/structure.h"
#include "world/tables.h"

#include <algorithm>
#include <cassert>
#include <strings.h>

static House s_houses[HOUSE_POOL_SIZE];
static House *s_houseList[HOUSE_POOL_SIZE];
static uint16_t s_houseCount;

House *House_PoolGet(uint8_t index)
{
    assert(index < HOUSE_POOL_SIZE);
    return &s_houses[index];
}

// Of the filter only the position matters here. 0xFFFF starts a walk, as the increment wraps it to
// 0; after the last house it stays at the count, so further calls return none.
House *House_PoolFindNext(PoolFilter *filter)
{
    if (filter->position != 0xFFFF && filter->position >= s_houseCount) return nullptr;
    for (filter->position++; filter->position < s_houseCount; filter->position++) {
        House *h = s_houseList[filter->position];
        if (h != nullptr) return h;
    }
    return nullptr;
}

House *House_PoolAllocate(uint8_t index)
{
    if (index >= HOUSE_POOL_SIZE) return nullptr;
    House *h = &s_houses[index];
    if (h->flags.used) return nullptr;

    *h = House{};
    h->index = index;
    // The cleared record would name unit 0 as an ordered unit, so the empty mark is set by hand.
    h->starportOrderHead = 0xFFFF;
    h->flags.used = 1;
    s_houseList[s_houseCount++] = h;
    return h;
}

void House_PoolClear()
{
    for (House &h : s_houses) h = House{};
    for (House *&entry : s_houseList) entry = nullptr;
    s_houseCount = 0;
}

uint16_t g_missileCountdown;
House *g_playerHouse;

bool House_AreFriends(uint8_t a, uint8_t b)
{
    if (a == 0xFF || b == 0xFF) return false;
    if (a == b) return true;
    // The two houses differ here, so house 3 has a single friend, whoever the player is. This must
    // come before the last rule, which would make 3 and 0 friends when the player is house 1.
    if (a == HOUSE_SULARI || b == HOUSE_SULARI) return a == HOUSE_CALDARIS || b == HOUSE_CALDARIS;
    return a != g_playerHouseId && b != g_playerHouseId;
}

int8_t House_IndexFromName(const char *name)
{
    if (name == nullptr) return -1;
    for (uint8_t i = 0; i < HOUSE_MAX; i++) {
        if (strcasecmp(g_houseTypeInfo[i].name, name) == 0) return static_cast<int8_t>(i);
    }
    return -1;
}

const char *House_EmblemAnimName(uint8_t index)
{
    static const char *const names[] = {"FBREV.WSA", "FCADR.WSA", "FVINTA.WSA"};
    return index < 3 ? names[index] : nullptr;
}

char House_FileLetter(uint8_t houseId)
{
    return houseId < HOUSE_MAX ? static_cast<char>(g_houseTypeInfo[houseId].voiceLetter) : '?';
}

static uint16_t CapStorage(uint32_t storage)
{
    // The sum is capped before it is narrowed: 70000 gives 32000, where the bare cast would leave
    // 4464.
    return static_cast<uint16_t>(std::min<uint32_t>(storage, 32000));
}

void House_RecountStorage(uint8_t houseId)
{
    if (houseId >= HOUSE_POOL_SIZE) return;
    uint16_t saved = g_loadInProgress;
    g_loadInProgress = 0;
    uint32_t storage = 0;
    PoolFilter filter = {houseId, 0xFFFF, 0xFFFF};
    for (Structure *s = Structure_PoolFindNext(&filter); s != nullptr; s = Structure_PoolFindNext(&filter)) {
        if (s->o.type < STRUCTURE_MAX) storage += g_structureTypeInfo[s->o.type].storage;
    }
    g_loadInProgress = saved;
    House_PoolGet(houseId)->storage = CapStorage(storage);
}

void House_RecountPower(uint8_t houseId)
{
    if (houseId >= HOUSE_POOL_SIZE) return;
    House *h = House_PoolGet(houseId);
    uint32_t storage = 0;
    uint32_t output = 0;
    uint32_t usage = 0;
    PoolFilter filter = {houseId, 0xFFFF, 0xFFFF};
    for (Structure *s = Structure_PoolFindNext(&filter); s != nullptr; s = Structure_PoolFindNext(&filter)) {
        if (s->o.type >= STRUCTURE_MAX) continue;
        if (g_enhancedRules && s->o.flags.isNotOnMap) continue;
        const StructureTypeInfo &info = g_structureTypeInfo[s->o.type];
        storage += info.storage;
        // Negative power in the type table is output, anything else is usage.
        if (info.power >= 0) {
            usage += static_cast<uint32_t>(info.power);
            continue;
        }
        uint32_t p = static_cast<uint32_t>(-info.power);
        uint16_t full = info.o.hitpoints;
        // Output falls with damage. For a type that gives 100 and has 200 hitpoints, 150 left give
        // 75 under either rule; 80 left give 50 under the plain rules, which stop at half, but 40
        // under the enhanced ones. A type with no hitpoints counts as whole, which also avoids a
        // division by zero.
        if (s->o.hitpoints >= full || full == 0) {
            output += p;
        } else if (!g_enhancedRules && s->o.hitpoints <= full / 2) {
            output += p / 2;
        } else {
            output += p * s->o.hitpoints / full;
        }
    }
    h->storage = CapStorage(storage);
    h->powerOutput = static_cast<uint16_t>(std::min<uint32_t>(output, 0xFFFF));
    h->powerUsage = static_cast<uint16_t>(std::min<uint32_t>(usage, 0xFFFF));
    if (houseId != g_playerHouseId) return;
    if (h->powerOutput < h->powerUsage) Status_PostMessage("%s", 1, String_Get(270));
    // With no structure types left the allowance above the storage ends, and House_CheckCredits
    // then holds the player to the storage alone.
    if (h->ownedTypes == 0 && g_loadInProgress == 0) g_creditsOverStorage = 0;
}

uint8_t House_SwitchRadar(uint8_t houseId)
{
    if (houseId != g_playerHouseId || houseId >= HOUSE_POOL_SIZE) return 0;
    House *h = House_PoolGet(houseId);
    bool on = (h->ownedTypes & (1u << STRUCTURE_OUTPOST)) && h->powerOutput >= h->powerUsage;
    // An unchanged state returns here, before the animation below, which holds up the caller until
    // it has played.
    if (on == static_cast<bool>(h->flags.radarOn)) return 0;

    WSAObject *wsa = WSA_Open("STATIC.WSA", GFX_GetScreenBuffer(1), GFX_GetScreenBytes(1), GFX_GetScreenBytes(1), true);
    g_statusRedraw = 1;
    Cursor_Hide();
    while (Driver_IsVoiceActive()) Timer_WaitForTick();
    Sound_PlayEffect(62);
    Sound_PlayFeedback(on ? 28 : 29);
    uint16_t count = WSA_CountFrames(wsa);
    for (uint16_t i = 0; i < count; i++) {
        WSA_ShowFrame(wsa, on ? i : static_cast<uint16_t>(count - i), 256, 136, 0);
        Draw_CyclePaletteColours();
        Timer_Sleep(3);
    }
    h->flags.radarOn = on ? 1 : 0;
    WSA_Close(wsa);
    g_viewportRedrawAll = 1;
    Cursor_Show();
    Minimap_RenderAll(0);
    return on ? 1 : 0;
}
