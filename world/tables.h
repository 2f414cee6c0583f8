// The game's rule tables, one row per type, and the enumerations whose order
// they fix. The unit and structure rows are writable: the rules override
// patches them at start-up and the production code writes `available`.
// Everything else here is read-only.
#pragma once

#include "world/tile.h"

#include <cstdint>

enum UnitType : uint8_t {
    UNIT_CARRYALL, UNIT_THOPTER, UNIT_INFANTRY, UNIT_TROOPERS, UNIT_SOLDIER, UNIT_TROOPER, UNIT_SABOTEUR,
    UNIT_LAUNCHER, UNIT_DEVIATOR, UNIT_TANK, UNIT_SIEGE_TANK, UNIT_DEVASTATOR, UNIT_SONIC_TANK, UNIT_TRIKE,
    UNIT_RAIDER_TRIKE, UNIT_QUAD, UNIT_HARVESTER, UNIT_MCV, UNIT_DEATH_HAND, UNIT_ROCKET, UNIT_AROCKET,
    UNIT_GROCKET, UNIT_MINI_ROCKET, UNIT_BULLET, UNIT_SONIC_BLAST, UNIT_SANDWORM, UNIT_FRIGATE,
    UNIT_MAX, UNIT_INVALID = 0xFF,
};

enum StructureType : uint8_t {
    STRUCTURE_CONCRETE, STRUCTURE_CONCRETE4, STRUCTURE_PALACE, STRUCTURE_LIGHT_FACTORY, STRUCTURE_HEAVY_FACTORY,
    STRUCTURE_HIGH_TECH, STRUCTURE_QZ, STRUCTURE_WOR, STRUCTURE_CONSTRUCTION_YARD, STRUCTURE_WINDTRAP,
    STRUCTURE_BARRACKS, STRUCTURE_STARPORT, STRUCTURE_REFINERY, STRUCTURE_REPAIR, STRUCTURE_WALL,
    STRUCTURE_TURRET, STRUCTURE_ROCKET_TURRET, STRUCTURE_SILO, STRUCTURE_OUTPOST,
    STRUCTURE_MAX, STRUCTURE_INVALID = 0xFF,
};

enum HouseId : uint8_t {
    HOUSE_BREVANOTH, HOUSE_CALDARIS, HOUSE_VINTA, HOUSE_SULARI, HOUSE_KELTHORAN, HOUSE_MERCENARY,
    HOUSE_MAX, HOUSE_INVALID = 0xFF,
};

enum ActionType : uint8_t {
    ACTION_ATTACK, ACTION_MOVE, ACTION_RETREAT, ACTION_GUARD, ACTION_AREA_GUARD, ACTION_HARVEST, ACTION_RETURN,
    ACTION_STOP, ACTION_AMBUSH, ACTION_SABOTAGE, ACTION_DIE, ACTION_HUNT, ACTION_DEPLOY, ACTION_DESTRUCT,
    ACTION_MAX, ACTION_INVALID = 0xFF,
};

enum MovementType : uint8_t {
    MOVEMENT_FOOT, MOVEMENT_TRACKED, MOVEMENT_HARVESTER, MOVEMENT_WHEELED, MOVEMENT_WINGED, MOVEMENT_SLITHER,
    MOVEMENT_MAX, MOVEMENT_INVALID = 0xFF,
};

enum TeamAction : uint8_t {
    TEAM_ACTION_NORMAL, TEAM_ACTION_STAGING, TEAM_ACTION_FLEE, TEAM_ACTION_KAMIKAZE, TEAM_ACTION_GUARD,
    TEAM_ACTION_MAX, TEAM_ACTION_INVALID = 0xFF,
};

// Rows 0..7 are landscape kinds without names of their own.
enum TerrainType : uint8_t {
    TERRAIN_SPICE = 8, TERRAIN_THICK_SPICE, TERRAIN_SLAB, TERRAIN_WALL, TERRAIN_STRUCTURE, TERRAIN_WALL_REMNANT,
    TERRAIN_BLOOM, TERRAIN_MAX,
};

enum StructureLayout : uint8_t {
    LAYOUT_1x1, LAYOUT_2x1, LAYOUT_1x2, LAYOUT_2x2, LAYOUT_2x3, LAYOUT_3x2, LAYOUT_3x3, LAYOUT_MAX,
};

// The head shared by unit and structure rows.
struct ObjectTypeInfo {
    uint16_t nameStringId;
    const char *name;
    uint16_t labelStringId;
    const char *wsaName;            // none for most projectiles
    uint16_t typeFlags;
    uint16_t soldierChance;
    uint16_t hitpoints;
    uint16_t fogRadius;
    uint16_t iconSpriteId;
    uint16_t cost;
    uint16_t buildTime;
    uint16_t campaign;              // first campaign step (1-based) a yard offers it
    uint32_t prerequisites;         // StructureType bits the owner must have
    uint8_t sortPriority;
    uint8_t upgradeLevelNeeded;
    uint16_t actions[4];            // units: the action panel; the fourth is the player's default
    // Written at run time. In a factory's list: 0 not offered, 1 offered,
    // 0xFF offered after the next upgrade. In the starport's pass: the number
    // that can still be delivered, 0xFF sold out.
    uint8_t available;
    uint16_t hintStringId;
    uint16_t buildPriority;
    uint16_t targetPriority;
    uint16_t houseMask;             // bit n: house n may build it
};

// Structure typeFlags bits.
constexpr uint16_t STRUCTUREFLAG_FACTORY = 0x02;
constexpr uint16_t STRUCTUREFLAG_SLAB_RULE = 0x04;
constexpr uint16_t STRUCTUREFLAG_READY_ON_ENTRY = 0x08;
constexpr uint16_t STRUCTUREFLAG_FOOT_MAY_ENTER = 0x40;

struct UnitTypeInfo {
    ObjectTypeInfo o;
    uint16_t slotFirst;
    uint16_t slotLast;
    uint16_t unitFlags;
    uint16_t size;
    uint16_t movementType;
    uint16_t frameDelay;
    uint16_t speed;
    uint8_t turnSpeed;
    uint16_t spriteId;
    uint16_t turretSpriteId;        // 0xFFFF none
    uint16_t aiAction;              // 0xFF none
    uint16_t drawMode;
    uint16_t altSpriteId;
    uint16_t fireDelay;
    uint16_t range;
    uint16_t damage;
    int16_t explosionType;          // -1 none
    uint8_t bulletType;             // 0xFF none
    int16_t fireSound;              // -1 none
};

struct StructureTypeInfo {
    ObjectTypeInfo o;
    uint32_t enterMask;             // bit n: units of UnitType n may enter
    uint16_t storage;
    int16_t power;                  // negative: output
    uint16_t layout;
    uint16_t iconGroup;
    uint8_t animRows[3];            // by state idle, busy, ready; 0xFF none
    uint8_t buildableUnits[8];      // 0xFF empty
    // Indexed by the factory's current upgrade level 0..2: the campaign step
    // from which the next level can be bought, 0 none. A factory at level 3
    // has no further upgrade and must not read a fourth entry.
    uint16_t upgradeCampaign[3];
};

struct HouseTypeInfo {
    const char *name;
    uint16_t unitChance;
    uint16_t unitFlagChance;
    uint16_t degradeDamage;
    uint16_t colourBase;
    uint16_t palaceReload;
    uint16_t starportDelay;
    uint16_t voiceLetter;
    uint16_t specialWeapon;         // 1 missile, 2 warriors, 3 saboteur
    uint16_t victoryMusic;
    uint16_t defeatMusic;
    uint16_t briefingMusic;         // 0xFFFF none
    const char *voiceFile;
};

struct ActionTypeInfo {
    uint16_t stringId;
    const char *name;
    uint16_t switchType;            // 1: replaces the current action at once
    uint16_t selectionType;
    int16_t soundId;                // -1 none
};

struct TerrainTypeInfo {
    uint8_t speeds[6];              // by MovementType; 0 impassable
    uint8_t flagA;                  // rough ground
    uint8_t buildable;
    uint8_t sandLike;
    uint8_t slabAllowed;
    uint8_t spiceAllowed;
    uint8_t craterKind;
    uint16_t minimapColour;
    uint16_t minimapSprite;
};

extern UnitTypeInfo g_unitTypeInfo[UNIT_MAX];
extern StructureTypeInfo g_structureTypeInfo[STRUCTURE_MAX];
extern const HouseTypeInfo g_houseTypeInfo[HOUSE_MAX];
extern const ActionTypeInfo g_actionTypeInfo[ACTION_MAX];
extern const TerrainTypeInfo g_terrainTypeInfo[TERRAIN_MAX];
extern const char *const g_movementNames[MOVEMENT_MAX];
extern const char *const g_teamActionNameList[TEAM_ACTION_MAX];

// Footprints by StructureLayout. Offsets are added to a PackedTile (+1 east,
// +64 south); a ring walks clockwise from the tile north of the top-left
// tile, and a 0 offset ends it (the 3 by 3 ring fills all 16 entries).
extern const uint8_t g_footprintSize[LAYOUT_MAX][2];          // width, height
extern const uint8_t g_footprintTileCount[LAYOUT_MAX];
extern const uint16_t g_footprintTiles[LAYOUT_MAX][9];
extern const WorldPos g_footprintCentre[LAYOUT_MAX];
extern const uint16_t g_footprintFacingTiles[LAYOUT_MAX][8];  // N, NE, E, SE, S, SW, W, NW
extern const int16_t g_footprintRing[LAYOUT_MAX][16];
