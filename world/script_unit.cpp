// The unit program's command table.
#include "world/script.h"
#include "world/script_general.h"
#include "world/script_unit.h"

// Slots by number: the compiled scripts call them so. An empty slot holds
// nullptr, with the command that belongs there named beside it.
const ScriptCommand g_unitCommandTable[SCRIPT_COMMAND_SLOTS] = {
    /*  0 */ ScriptUnit_QueryInfo,
    /*  1 */ ScriptUnit_ChangeAction,
    /*  2 */ ScriptGeneral_ShowText,
    /*  3 */ ScriptGeneral_DistanceTo,
    /*  4 */ nullptr,   // ScriptUnit_StartTileAnimation
    /*  5 */ ScriptUnit_AssignDestination,
    /*  6 */ ScriptUnit_DirectionTo,
    /*  7 */ ScriptUnit_TurnBodyTo,
    /*  8 */ nullptr,   // ScriptUnit_ShootAtTarget
    /*  9 */ ScriptUnit_DeployAsYard,
    /* 10 */ ScriptUnit_ResetAction,
    /* 11 */ nullptr,   // ScriptUnit_StartBlinking
    /* 12 */ ScriptUnit_RouteStep,
    /* 13 */ ScriptGeneral_IsOtherHouse,
    /* 14 */ nullptr,   // ScriptUnit_Explode
    /* 15 */ nullptr,   // ScriptUnit_FinishDeath
    /* 16 */ ScriptGeneral_Delay,
    /* 17 */ ScriptGeneral_GetSide,
    /* 18 */ nullptr,   // ScriptUnit_BlastArea
    /* 19 */ nullptr,   // ScriptUnit_SetFrame
    /* 20 */ ScriptUnit_UnloadCargo,
    /* 21 */ ScriptGeneral_ReturnZero,
    /* 22 */ ScriptUnit_MoveStraight,
    /* 23 */ ScriptGeneral_RandomRange,
    /* 24 */ ScriptGeneral_FindIdleStructure,
    /* 25 */ ScriptUnit_SetCourseTo,
    /* 26 */ ScriptUnit_Halt,
    /* 27 */ ScriptUnit_ChangeSpeed,
    /* 28 */ nullptr,   // ScriptUnit_FindBestTarget
    /* 29 */ nullptr,   // ScriptUnit_ScoreTarget
    /* 30 */ ScriptUnit_ClaimFreeStructure,
    /* 31 */ ScriptUnit_IsCarrying,
    /* 32 */ ScriptUnit_GetLoad,
    /* 33 */ nullptr,   // ScriptUnit_EjectSoldier
    /* 34 */ ScriptUnit_PickUpCargo,
    /* 35 */ ScriptUnit_RequestTransport,
    /* 36 */ ScriptUnit_CancelTransport,
    /* 37 */ ScriptUnit_FindVacantStructure,
    /* 38 */ ScriptGeneral_PlaySound,
    /* 39 */ ScriptUnit_ReportMessage,
    /* 40 */ ScriptUnit_UncoverAround,
    /* 41 */ ScriptGeneral_FindSpice,
    /* 42 */ ScriptUnit_HarvestSpice,
    /* 43 */ ScriptGeneral_ReturnZero,
    /* 44 */ ScriptGeneral_GetLinkedUnitType,
    /* 45 */ ScriptGeneral_GetIndexKind,
    /* 46 */ ScriptGeneral_DecodeIndex,
    /* 47 */ ScriptUnit_CheckDropPoint,
    /* 48 */ ScriptUnit_RandomTileNear,
    /* 49 */ nullptr,   // ScriptUnit_IdleAnimate
    /* 50 */ ScriptGeneral_CountUnitsOfType,
    /* 51 */ ScriptUnit_GoToFreeStructure,
    /* 52 */ ScriptGeneral_ReturnZero,
    /* 53 */ ScriptGeneral_ReturnZero,
    /* 54 */ nullptr,   // ScriptUnit_FindPrey
    /* 55 */ ScriptUnit_VerifyPartner,
    /* 56 */ ScriptGeneral_GetUnitOrientation,
    /* 57 */ ScriptGeneral_ReturnZero,
    /* 58 */ ScriptUnit_AssignTarget,
    /* 59 */ ScriptGeneral_IsBadIndex,
    /* 60 */ ScriptGeneral_DelayRandom,
    /* 61 */ nullptr,   // ScriptUnit_AimAtTarget
    /* 62 */ ScriptGeneral_DistanceToEdge,
    /* 63 */ ScriptGeneral_ReturnZero,
};
