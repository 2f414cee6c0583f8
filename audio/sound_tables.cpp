// The game's sound tables: music by number, the voice rows with their
// loading marks and priorities, the map from sound ids to voices and the
// spoken feedback.
#include "audio/sound.h"

// Rows that play the same file share one text, so the front end can tell a
// change of file by the pointer.
static const char s_tolm0[] = "tolm0";
// Six music rows, 1 to 4, 8 and 23, point at this one array. A named array has a single address,
// whereas C++ leaves it open whether equal string literals written out in each row would share
// one, so a comparison by pointer could then see a change of file between rows 1 and 2. A new row
// for an existing file must therefore reuse its array rather than repeat the text.
static const char s_tolm1[] = "tolm1";
static const char s_tolm2[] = "tolm2";
static const char s_tolm3[] = "tolm3";
static const char s_tolm4[] = "tolm4";
static const char s_tolm5[] = "tolm5";
static const char s_tolm6[] = "tolm6";
static const char s_tolm7[] = "tolm7";
static const char s_tolm8[] = "tolm8";
static const char s_tolm9[] = "tolm9";
static const char s_tolm10[] = "tolm10";
static const char s_tolm11[] = "tolm11";
static const char s_tolm12[] = "tolm12";
static const char s_tolm13[] = "tolm13";
static const char s_tolm14[] = "tolm14";
static const char s_tolm15[] = "tolm15";
static const char s_tolm16[] = "tolm16";
static const char s_tolm17[] = "tolm17";
static const char s_tolm18[] = "tolm18";
static const char s_tolm19[] = "tolm19";
static const char s_tolm20[] = "tolm20";

// Indexed by music number, so a row's place is its meaning and the rows can't be sorted by file.
// Row 0 has no file. Going from music 1 to 2 keeps the pointer s_tolm1 and changes only the track
// from 2 to 3, while going from 4 to 5 changes the pointer to s_tolm17. The header has to stay
// included: its extern declaration gives this const array external linkage, which C++ would
// otherwise make local to the file. A new row needs a larger MUSIC_COUNT and also a change to the
// literal 37 in the silent Music_PlayById.
const MusicRow g_musicTable[MUSIC_COUNT] = {
    {nullptr, 0},   // 0
    {s_tolm1, 2},   // 1
    {s_tolm1, 3},   // 2
    {s_tolm1, 4},   // 3
    {s_tolm1, 5},   // 4
    {s_tolm17, 4},   // 5
    {s_tolm8, 3},   // 6
    {s_tolm8, 2},   // 7
    {s_tolm1, 6},   // 8
    {s_tolm2, 6},   // 9
    {s_tolm3, 6},   // 10
    {s_tolm4, 6},   // 11
    {s_tolm5, 6},   // 12
    {s_tolm6, 6},   // 13
    {s_tolm9, 4},   // 14
    {s_tolm9, 5},   // 15
    {s_tolm18, 6},   // 16
    {s_tolm10, 7},   // 17
    {s_tolm11, 7},   // 18
    {s_tolm12, 7},   // 19
    {s_tolm13, 7},   // 20
    {s_tolm14, 7},   // 21
    {s_tolm15, 7},   // 22
    {s_tolm1, 8},   // 23
    {s_tolm7, 2},   // 24
    {s_tolm7, 3},   // 25
    {s_tolm7, 4},   // 26
    {s_tolm0, 2},   // 27
    {s_tolm7, 6},   // 28
    {s_tolm16, 7},   // 29
    {s_tolm19, 4},   // 30
    {s_tolm19, 2},   // 31
    {s_tolm19, 3},   // 32
    {s_tolm20, 2},   // 33
    {s_tolm16, 8},   // 34
    {s_tolm0, 3},   // 35
    {s_tolm0, 4},   // 36
    {s_tolm0, 5},   // 37
};

// Other tables refer to these rows by number: g_soundVoiceMap and both feedback tables. Inserting
// or moving a row silently redirects them, so a new voice belongs at the end, with VOICE_ROW_COUNT
// raised. With too few rows the compiler would fill the rest with a null entry and priority 0. A
// mark can stand before %c, as in "+%cAFFIRM.VOC", but in "%cENEMY.VOC" the percent sign is both
// the mark and the start of %c. Rows 35 and 120 name the same FILLER.VOC with different marks and
// priorities, 20 and 12, so they aren't interchangeable. Priorities here run from 9 to 20.
const VoiceRow g_soundTable[VOICE_ROW_COUNT] = {
    {"+VSCREAM1.VOC", 11},   // 0
    {"+EXSAND.VOC", 10},
    {"+ROCKET.VOC", 11},
    {"+BUTTON.VOC", 10},
    {"+VSCREAM5.VOC", 11},
    {"+CRUMBLE.VOC", 15},
    {"+EXSMALL.VOC", 9},
    {"+EXMED.VOC", 10},
    {"+EXLARGE.VOC", 14},
    {"+EXCANNON.VOC", 11},
    {"+GUNMULTI.VOC", 9},   // 10
    {"+GUN.VOC", 10},
    {"+EXGAS.VOC", 10},
    {"+EXDUD.VOC", 10},
    {"+VSCREAM2.VOC", 11},
    {"+VSCREAM3.VOC", 11},
    {"+VSCREAM4.VOC", 11},
    {"+%cAFFIRM.VOC", 15},
    {"+%cREPORT1.VOC", 15},
    {"+%cREPORT2.VOC", 15},
    {"+%cREPORT3.VOC", 15},   // 20
    {"+%cOVEROUT.VOC", 15},
    {"+%cMOVEOUT.VOC", 15},
    {"?POPPA.VOC", 15},
    {"?SANDBUG.VOC", 15},
    {"+STATICP.VOC", 10},
    {"+WORMET3P.VOC", 16},
    {"+MISLTINP.VOC", 10},
    {"+SQUISH2.VOC", 12},
    {"%cENEMY.VOC", 20},
    {"%cBREV.VOC", 20},   // 30
    {"%cCALD.VOC", 20},
    {"%cVINTA.VOC", 20},
    {"%cSULARI.VOC", 20},
    {"%cKETH.VOC", 20},
    {"FILLER.VOC", 20},
    {"%cUNIT.VOC", 20},
    {"%cSTRUCT.VOC", 20},
    {"%cONE.VOC", 19},
    {"%cTWO.VOC", 19},
    {"%cTHREE.VOC", 19},   // 40
    {"%cFOUR.VOC", 19},
    {"%cFIVE.VOC", 19},
    {"%cCONST.VOC", 20},
    {"%cRADAR.VOC", 20},
    {"%cOFF.VOC", 20},
    {"%cON.VOC", 20},
    {"%cFRIGATE.VOC", 20},
    {"?%cARRIVE.VOC", 20},
    {"%cWARNING.VOC", 20},
    {"%cSABOT.VOC", 20},   // 50
    {"%cMISSILE.VOC", 20},
    {"%cBLOOM.VOC", 20},
    {"%cDESTROY.VOC", 20},
    {"%cDEPLOY.VOC", 20},
    {"%cAPPRCH.VOC", 20},
    {"%cLOCATED.VOC", 20},
    {"%cNORTH.VOC", 20},
    {"%cEAST.VOC", 20},
    {"%cSOUTH.VOC", 20},
    {"%cWEST.VOC", 20},   // 60
    {"?%cWIN.VOC", 20},
    {"?%cLOSE.VOC", 20},
    {"%cLAUNCH.VOC", 20},
    {"%cATTACK.VOC", 20},
    {"%cVEHICLE.VOC", 20},
    {"%cREPAIR.VOC", 20},
    {"%cHARVEST.VOC", 20},
    {"%cWORMY.VOC", 20},
    {"%cCAPTURE.VOC", 20},
    {"%cNEXT.VOC", 20},   // 70
    {"%cNEXT2.VOC", 20},
    {"/BLASTER.VOC", 10},
    {"/GLASS6.VOC", 10},
    {"/LIZARD1.VOC", 10},
    {"/FLESH.VOC", 10},
    {"/CLICK.VOC", 10},
    {"-3HOUSES.VOC", 12},
    {"-ANDNOW.VOC", 12},
    {"-ARRIVED.VOC", 12},
    {"-BATTLE.VOC", 12},   // 80
    {"-BEGINS.VOC", 12},
    {"-BLDING.VOC", 12},
    {"-CONTROL2.VOC", 12},
    {"-CONTROL3.VOC", 12},
    {"-CONTROL4.VOC", 12},
    {"-CONTROLS.VOC", 12},
    {"-TOLM.VOC", 12},
    {"-DYNASTY.VOC", 12},
    {"-EACHHOME.VOC", 12},
    {"-EANDNO.VOC", 12},   // 90
    {"-ECONTROL.VOC", 12},
    {"-EHOUSE.VOC", 12},
    {"-EMPIRE.VOC", 12},
    {"-EPRODUCE.VOC", 12},
    {"-ERULES.VOC", 12},
    {"-ETERRIT.VOC", 12},
    {"-EMOST.VOC", 12},
    {"-ENOSET.VOC", 12},
    {"-EVIL.VOC", 12},
    {"-BREV.VOC", 12},   // 100
    {"-HOME.VOC", 12},
    {"-HOUSE2.VOC", 12},
    {"-INSID.VOC", 12},
    {"-KING.VOC", 12},
    {"-KNOWN.VOC", 12},
    {"-QUOLISH.VOC", 12},
    {"-NOBLE.VOC", 12},
    {"?NOW.VOC", 12},
    {"-OFTOLM.VOC", 12},
    {"-VIN.VOC", 12},   // 110
    {"-PLANET.VOC", 12},
    {"-PREVAIL.VOC", 12},
    {"-PROPOSED.VOC", 12},
    {"-SANDLAND.VOC", 12},
    {"-SPICE.VOC", 12},
    {"-SPICE2.VOC", 12},
    {"-VAST.VOC", 12},
    {"-WHOEVER.VOC", 12},
    {"?YOUR.VOC", 12},
    {"?FILLER.VOC", 12},   // 120
    {"-DROPEQ2P.VOC", 10},
    {"/EXTINY.VOC", 10},
    {"-WIND2BP.VOC", 10},
    {"-BRAKES2P.VOC", 11},
    {"-GUNSHOT.VOC", 10},
    {"-GLASS.VOC", 11},
    {"-MISSLE8.VOC", 10},
    {"-CLANK.VOC", 10},
    {"-BLOWUP1.VOC", 10},
    {"-BLOWUP2.VOC", 11},   // 130
};

// Indexed by sound id, ten to a line. Sound 24 gives row 121, "-DROPEQ2P.VOC", and sound 23 gives
// -1. The marker has to be negative because 0 is a real row: sound 30 maps to row 0,
// "+VSCREAM1.VOC". For the same reason the list must stay complete, since entries left off the end
// would become 0 and turn into that voice instead of MIDI only. Several ids may share a row, as 41
// and 49 do with row 7, so the map can't be inverted to find a sound from its voice.
const int16_t g_soundVoiceMap[SOUND_COUNT] = {
    -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,   // 0..9
    -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,   // 10..19
    13, -1, -1, -1, 121, -1, -1, -1, -1, -1,   // 20..29
    0, 4, 14, 15, 16, 28, -1, -1, 3, 12,   // 30..39
    1, 7, 2, -1, 5, -1, -1, -1, -1, 7,   // 40..49
    6, 8, -1, -1, 122, -1, 9, 9, 11, 10,   // 50..59
    43, -1, 25, 26, 27, 72, 73, 74, 75, 76,   // 60..69
    -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,   // 70..79
    -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,   // 80..89
    -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,   // 90..99
    -1, -1, -1, -1, -1, -1, -1, -1, 123, -1,   // 100..109
    124, -1, 125, 126, 127, -1, -1, 128, 129, 130,   // 110..119
};

// Short form that keeps the columns of the two feedback tables narrow. Unused slots have to be
// written out with it: a slot left out of the braces would be set to 0, which is a valid row of
// g_soundTable, and the phrase would gain the voice "+VSCREAM1.VOC" at its end.
static constexpr uint16_t N = VOICE_NONE;

// Indexed by feedback id. The voices are spoken left to right and form a phrase: id 1 is 49, 29,
// 36, 55, which are the WARNING, ENEMY, UNIT and APPRCH files. Ids 2 to 5 add one of rows 57 to
// 60, NORTH, EAST, SOUTH or WEST, and so fill all five slots; a reader must stop after five as
// well as at N. Those five ids share message 52, so the direction is told only by the voices. Ids
// 74 to 76 have no voices here. The last column is a sound id, not a voice row: the 60 of id 0
// maps through g_soundVoiceMap to row 43, the same row that id speaks.
const FeedbackRow g_feedbackTable[FEEDBACK_COUNT] = {
    {{43, N, N, N, N}, 51, 60},   // 0
    {{49, 29, 36, 55, N}, 52, -1},   // 1
    {{49, 29, 36, 55, 57}, 52, -1},   // 2
    {{49, 29, 36, 55, 58}, 52, -1},   // 3
    {{49, 29, 36, 55, 59}, 52, -1},   // 4
    {{49, 29, 36, 55, 60}, 52, -1},   // 5
    {{49, 30, 36, 55, N}, 53, -1},   // 6
    {{49, 31, 36, 55, N}, 54, -1},   // 7
    {{49, 32, 36, 55, N}, 55, -1},   // 8
    {{49, 33, 36, 55, N}, 56, -1},   // 9
    {{49, 34, 55, N, N}, 57, -1},   // 10
    {{49, 35, 36, 55, N}, 58, -1},   // 11
    {{49, 50, 55, N, N}, 59, -1},   // 12
    {{29, 36, 53, N, N}, 0, -1},   // 13
    {{30, 36, 53, N, N}, 60, -1},   // 14
    {{31, 36, 53, N, N}, 61, -1},   // 15
    {{32, 36, 53, N, N}, 62, -1},   // 16
    {{33, 36, 53, N, N}, 63, -1},   // 17
    {{34, 53, N, N, N}, 64, -1},   // 18
    {{35, 36, 53, N, N}, 65, -1},   // 19
    {{50, 53, N, N, N}, 0, -1},   // 20
    {{29, 37, 53, N, N}, 0, -1},   // 21
    {{30, 37, 53, N, N}, 66, -1},   // 22
    {{31, 37, 53, N, N}, 67, -1},   // 23
    {{32, 37, 53, N, N}, 68, -1},   // 24
    {{33, 37, 53, N, N}, 69, -1},   // 25
    {{34, 53, N, N, N}, 70, -1},   // 26
    {{35, 37, 53, N, N}, 71, -1},   // 27
    {{44, 46, N, N, N}, 0, -1},   // 28
    {{44, 45, N, N, N}, 0, -1},   // 29
    {{30, 36, 54, N, N}, 72, -1},   // 30
    {{31, 36, 54, N, N}, 73, -1},   // 31
    {{32, 36, 54, N, N}, 74, -1},   // 32
    {{33, 36, 54, N, N}, 75, -1},   // 33
    {{34, 54, N, N, N}, 76, -1},   // 34
    {{35, 36, 54, N, N}, 77, -1},   // 35
    {{52, 56, N, N, N}, 0, -1},   // 36
    {{49, 68, N, N, N}, 78, 23},   // 37
    {{47, 48, N, N, N}, 80, -1},   // 38
    {{49, 51, 55, N, N}, 81, -1},   // 39
    {{61, N, N, N, N}, 0, -1},   // 40
    {{62, N, N, N, N}, 0, -1},   // 41
    {{51, 63, N, N, N}, 0, -1},   // 42
    {{38, N, N, N, N}, 0, 46},   // 43
    {{39, N, N, N, N}, 0, 46},   // 44
    {{40, N, N, N, N}, 0, 46},   // 45
    {{41, N, N, N, N}, 0, 46},   // 46
    {{42, N, N, N, N}, 0, 46},   // 47
    {{64, N, N, N, N}, 90, 23},   // 48
    {{30, 36, 63, N, N}, 154, -1},   // 49
    {{31, 36, 63, N, N}, 155, -1},   // 50
    {{32, 36, 63, N, N}, 156, -1},   // 51
    {{33, 36, 63, N, N}, 157, -1},   // 52
    {{34, 36, 63, N, N}, 158, -1},   // 53
    {{35, 36, 63, N, N}, 159, -1},   // 54
    {{30, 65, 66, N, N}, 162, -1},   // 55
    {{31, 65, 66, N, N}, 163, -1},   // 56
    {{32, 65, 66, N, N}, 164, -1},   // 57
    {{33, 65, 66, N, N}, 165, -1},   // 58
    {{34, 65, 66, N, N}, 166, -1},   // 59
    {{35, 65, 66, N, N}, 167, -1},   // 60
    {{70, 71, N, N, N}, 0, -1},   // 61
    {{30, N, N, N, N}, 0, -1},   // 62
    {{31, N, N, N, N}, 0, -1},   // 63
    {{32, N, N, N, N}, 0, -1},   // 64
    {{33, N, N, N, N}, 0, -1},   // 65
    {{34, N, N, N, N}, 0, -1},   // 66
    {{35, N, N, N, N}, 0, -1},   // 67
    {{30, 67, 54, N, N}, 147, -1},   // 68
    {{31, 67, 54, N, N}, 148, -1},   // 69
    {{32, 67, 54, N, N}, 149, -1},   // 70
    {{33, 67, 54, N, N}, 150, -1},   // 71
    {{34, 67, 54, N, N}, 151, -1},   // 72
    {{35, 67, 54, N, N}, 152, -1},   // 73
    {{N, N, N, N, N}, 1, -1},   // 74
    {{N, N, N, N, N}, 0, -1},   // 75
    {{N, N, N, N, N}, 1, -1},   // 76
    {{111, 105, N, N, N}, 0, -1},   // 77
    {{114, N, N, N, N}, 0, -1},   // 78
    {{101, 115, 106, N, N}, 0, -1},   // 79
    {{116, 86, 93, N, N}, 0, -1},   // 80
    {{118, 83, 84, N, N}, 0, -1},   // 81
    {{104, 113, 89, N, N}, 0, -1},   // 82
    {{92, 94, 97, 91, N}, 0, -1},   // 83
    {{98, 96, N, N, N}, 0, -1},   // 84
    {{90, 95, N, N, N}, 0, -1},   // 85
    {{117, 79, N, N, N}, 0, -1},   // 86
    {{78, 77, 85, 109, N}, 1, -1},   // 87
    {{107, N, N, N, N}, 0, -1},   // 88
    {{103, 110, N, N, N}, 0, -1},   // 89
    {{99, 100, N, N, N}, 0, -1},   // 90
    {{102, 112, N, N, N}, 0, -1},   // 91
    {{119, 80, 81, N, N}, 1, -1},   // 92
    {{108, N, N, N, N}, 1, -1},   // 93
};

// Runs parallel to g_feedbackTable, so an id added, removed or moved there needs the same change
// here. It holds voices only; message and sound for an id stand in the other table. Phrases are
// often shorter: ids 1 to 11 all become 49, 29, so id 6 loses the distinction that row 30 gives it
// in language 0. Ids 40, 41 and 65 to 67 are empty here though language 0 has voices for them, and
// 75 and 76 are the reverse, so an empty row in one table says nothing about the other. Ids 77 to
// 93 are the same in both and must be edited together if they are to stay so.
const uint16_t g_feedbackVoices[FEEDBACK_COUNT][5] = {
    {43, N, N, N, N},   // 0
    {49, 29, N, N, N},   // 1
    {49, 29, N, N, N},   // 2
    {49, 29, N, N, N},   // 3
    {49, 29, N, N, N},   // 4
    {49, 29, N, N, N},   // 5
    {49, 29, N, N, N},   // 6
    {49, 29, N, N, N},   // 7
    {49, 29, N, N, N},   // 8
    {49, 29, N, N, N},   // 9
    {49, 29, N, N, N},   // 10
    {49, 29, N, N, N},   // 11
    {49, 50, N, N, N},   // 12
    {36, N, N, N, N},   // 13
    {55, N, N, N, N},   // 14
    {55, N, N, N, N},   // 15
    {55, N, N, N, N},   // 16
    {55, N, N, N, N},   // 17
    {55, N, N, N, N},   // 18
    {55, N, N, N, N},   // 19
    {53, N, N, N, N},   // 20
    {37, N, N, N, N},   // 21
    {37, N, N, N, N},   // 22
    {37, N, N, N, N},   // 23
    {37, N, N, N, N},   // 24
    {37, N, N, N, N},   // 25
    {37, N, N, N, N},   // 26
    {37, N, N, N, N},   // 27
    {46, N, N, N, N},   // 28
    {45, N, N, N, N},   // 29
    {54, N, N, N, N},   // 30
    {54, N, N, N, N},   // 31
    {54, N, N, N, N},   // 32
    {54, N, N, N, N},   // 33
    {54, N, N, N, N},   // 34
    {54, N, N, N, N},   // 35
    {52, N, N, N, N},   // 36
    {49, 68, N, N, N},   // 37
    {47, N, N, N, N},   // 38
    {49, 51, N, N, N},   // 39
    {N, N, N, N, N},   // 40
    {N, N, N, N, N},   // 41
    {63, N, N, N, N},   // 42
    {38, N, N, N, N},   // 43
    {39, N, N, N, N},   // 44
    {40, N, N, N, N},   // 45
    {41, N, N, N, N},   // 46
    {42, N, N, N, N},   // 47
    {64, N, N, N, N},   // 48
    {65, N, N, N, N},   // 49
    {65, N, N, N, N},   // 50
    {65, N, N, N, N},   // 51
    {65, N, N, N, N},   // 52
    {65, N, N, N, N},   // 53
    {65, N, N, N, N},   // 54
    {66, N, N, N, N},   // 55
    {66, N, N, N, N},   // 56
    {66, N, N, N, N},   // 57
    {66, N, N, N, N},   // 58
    {66, N, N, N, N},   // 59
    {66, N, N, N, N},   // 60
    {70, N, N, N, N},   // 61
    {30, N, N, N, N},   // 62
    {31, N, N, N, N},   // 63
    {32, N, N, N, N},   // 64
    {N, N, N, N, N},   // 65
    {N, N, N, N, N},   // 66
    {N, N, N, N, N},   // 67
    {67, N, N, N, N},   // 68
    {67, N, N, N, N},   // 69
    {67, N, N, N, N},   // 70
    {67, N, N, N, N},   // 71
    {67, N, N, N, N},   // 72
    {67, N, N, N, N},   // 73
    {N, N, N, N, N},   // 74
    {87, N, N, N, N},   // 75
    {82, 88, N, N, N},   // 76
    {111, 105, N, N, N},   // 77
    {114, N, N, N, N},   // 78
    {101, 115, 106, N, N},   // 79
    {116, 86, 93, N, N},   // 80
    {118, 83, 84, N, N},   // 81
    {104, 113, 89, N, N},   // 82
    {92, 94, 97, 91, N},   // 83
    {98, 96, N, N, N},   // 84
    {90, 95, N, N, N},   // 85
    {117, 79, N, N, N},   // 86
    {78, 77, 85, 109, N},   // 87
    {107, N, N, N, N},   // 88
    {103, 110, N, N, N},   // 89
    {99, 100, N, N, N},   // 90
    {102, 112, N, N, N},   // 91
    {119, 80, 81, N, N},   // 92
    {108, N, N, N, N},   // 93
};
