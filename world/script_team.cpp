// The team program's command table.
#include "world/script.h"
#include "world/script_general.h"

// Slots by number: the compiled scripts call them so. An empty slot holds
// nullptr, with the command that belongs there named beside it.
const ScriptCommand g_teamCommandTable[SCRIPT_COMMAND_SLOTS] = {
    /*  0 */ ScriptGeneral_Delay,
    /*  1 */ nullptr,   // ScriptTeam_ShowText
    /*  2 */ nullptr,   // ScriptTeam_GetMemberCount
    /*  3 */ nullptr,   // ScriptTeam_AddClosestUnit
    /*  4 */ nullptr,   // ScriptTeam_UpdateCentre
    /*  5 */ nullptr,   // ScriptTeam_GatherMembers
    /*  6 */ nullptr,   // ScriptTeam_FindBestTarget
    /*  7 */ nullptr,   // ScriptTeam_AttackTarget
    /*  8 */ nullptr,   // ScriptTeam_ChangeAction
    /*  9 */ nullptr,   // ScriptTeam_RestoreAction
    /* 10 */ ScriptGeneral_DelayRandom,
    /* 11 */ ScriptGeneral_ShowModalText,
    /* 12 */ nullptr,   // ScriptTeam_GetMinMembers
    /* 13 */ nullptr,   // ScriptTeam_GetTarget
    /* 14 */ ScriptGeneral_ReturnZero,
    /* 15 */ nullptr,
    /* 16 */ nullptr,
    /* 17 */ nullptr,
    /* 18 */ nullptr,
    /* 19 */ nullptr,
    /* 20 */ nullptr,
    /* 21 */ nullptr,
    /* 22 */ nullptr,
    /* 23 */ nullptr,
    /* 24 */ nullptr,
    /* 25 */ nullptr,
    /* 26 */ nullptr,
    /* 27 */ nullptr,
    /* 28 */ nullptr,
    /* 29 */ nullptr,
    /* 30 */ nullptr,
    /* 31 */ nullptr,
    /* 32 */ nullptr,
    /* 33 */ nullptr,
    /* 34 */ nullptr,
    /* 35 */ nullptr,
    /* 36 */ nullptr,
    /* 37 */ nullptr,
    /* 38 */ nullptr,
    /* 39 */ nullptr,
    /* 40 */ nullptr,
    /* 41 */ nullptr,
    /* 42 */ nullptr,
    /* 43 */ nullptr,
    /* 44 */ nullptr,
    /* 45 */ nullptr,
    /* 46 */ nullptr,
    /* 47 */ nullptr,
    /* 48 */ nullptr,
    /* 49 */ nullptr,
    /* 50 */ nullptr,
    /* 51 */ nullptr,
    /* 52 */ nullptr,
    /* 53 */ nullptr,
    /* 54 */ nullptr,
    /* 55 */ nullptr,
    /* 56 */ nullptr,
    /* 57 */ nullptr,
    /* 58 */ nullptr,
    /* 59 */ nullptr,
    /* 60 */ nullptr,
    /* 61 */ nullptr,
    /* 62 */ nullptr,
    /* 63 */ nullptr,
};
