// The structure program's command table.
#include "world/script.h"
#include "world/script_general.h"

// Slots by number: the compiled scripts call them so. An empty slot holds
// nullptr, with the command that belongs there named beside it.
const ScriptCommand g_structureCommandTable[SCRIPT_COMMAND_SLOTS] = {
    /*  0 */ ScriptGeneral_Delay,
    /*  1 */ ScriptGeneral_ReturnZero,
    /*  2 */ nullptr,   // ScriptStructure_VerifyPartner
    /*  3 */ nullptr,   // ScriptStructure_RequestTransport
    /*  4 */ nullptr,   // ScriptStructure_SetState
    /*  5 */ ScriptGeneral_ShowText,
    /*  6 */ nullptr,   // ScriptStructure_DismissUnit
    /*  7 */ nullptr,   // ScriptStructure_EjectUnit
    /*  8 */ nullptr,   // ScriptStructure_FindTargetUnit
    /*  9 */ nullptr,   // ScriptStructure_RotateTurret
    /* 10 */ nullptr,   // ScriptStructure_GetDirection
    /* 11 */ nullptr,   // ScriptStructure_Fire
    /* 12 */ ScriptGeneral_ReturnZero,
    /* 13 */ nullptr,   // ScriptStructure_GetState
    /* 14 */ nullptr,   // ScriptStructure_PlayVoice
    /* 15 */ nullptr,   // ScriptStructure_UncoverAround
    /* 16 */ ScriptGeneral_ReturnZero,
    /* 17 */ ScriptGeneral_ReturnZero,
    /* 18 */ ScriptGeneral_ReturnZero,
    /* 19 */ ScriptGeneral_ReturnZero,
    /* 20 */ ScriptGeneral_ReturnZero,
    /* 21 */ nullptr,   // ScriptStructure_RefineSpice
    /* 22 */ nullptr,   // ScriptStructure_ExplodeTiles
    /* 23 */ nullptr,   // ScriptStructure_Demolish
    /* 24 */ ScriptGeneral_ReturnZero,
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
