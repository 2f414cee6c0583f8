/*
 * Chooses which music, effects and voices play, and hands them to the driver. Voice rows are kept
 * in memory by Sound_LoadVoiceSet, where the first character of a row's table entry decides when
 * it is loaded and released. Sound_PlayAtTile prefers such a voice and falls back to a driver
 * effect. Announcements go through Sound_PlayFeedback into a queue of rows, which
 * Sound_PumpSpeechQueue must be called repeatedly to play one after another. s_speechPriority is
 * shared by both paths: a voice below it is refused until the pump finds the driver silent and
 * sets it back to 0.
 */
#include "audio/sound.h"

#include "audio/dsp.h"
#include "frame/log.h"

#include "frame/file.h"
#include "frame/game.h"
#include "frame/settings.h"
#include "frame/strings.h"
#include "frame/timer.h"
#include "gui/text.h"
#include "gui/viewport.h"
#include "world/tables.h"
#include "world/tile.h"

#include <cstdlib>
#include <cstring>

constexpr uint16_t SOUND_ID_MAX = SOUND_COUNT - 1;
constexpr uint16_t MUSIC_ID_MAX = MUSIC_COUNT - 1;
constexpr size_t SPEECH_QUEUE_LENGTH = 5;
constexpr size_t VOICE_NAME_MAX = 15;
constexpr int16_t VOICE_PRIORITY_QUEUED = 255;
constexpr uint16_t VOLUME_DISTANCE_MAX = 64;
// A jingle whose file loops for ever must not hold start-up: half a minute.
constexpr int JINGLE_SECONDS_MAX = 30;

// Owned here: allocated by Sound_LoadVoiceFile, freed by Sound_FreeVoice. Null means the row is
// not loaded.
static uint8_t *s_voiceData[VOICE_ROW_COUNT];
static uint32_t s_voiceSizes[VOICE_ROW_COUNT];
static int16_t s_voiceSetLoaded = -2;
// Filled from the front with -1 for no row, so a -1 in the first entry means the queue is empty.
static int16_t s_speechQueue[SPEECH_QUEUE_LENGTH] = {-1, -1, -1, -1, -1};
static int16_t s_speechPriority;
static uint16_t s_currentMusicId;
static const char *s_currentMusicFile;

void Music_PlayById(uint16_t musicId)
{
    // Asking for the current id again does nothing, even if the piece has ended. After Sound_Init
    // the current id is 0.
    if (musicId > MUSIC_ID_MAX || musicId == s_currentMusicId) return;
    s_currentMusicId = musicId;
    const MusicRow &row = g_musicTable[musicId];

    // Compares pointers, not text: rows that share a file change track without reloading only if
    // they share the same string.
    if (row.name != s_currentMusicFile) {
        s_currentMusicFile = row.name;
        Driver_HaltMusic();
        Driver_PlayVoice(nullptr, 0, 255);
        // Both detach first, so the old image is gone before the new one is read.
        Driver_AttachMusicFile(nullptr);
        Driver_AttachEffectsFile(nullptr);
        Driver_AttachMusicFile(row.name);
        Driver_AttachEffectsFile(row.name);
    }
    // A row without a file leaves the music detached and silent.
    if (row.name != nullptr) Driver_StartMusic(row.track);
}

void Music_PlayStartupJingle()
{
    // Attached without going through Music_PlayById, so the current id and file it compares with
    // stay unchanged.
    Driver_AttachMusicFile("TOLMINIT");
    Driver_StartMusic(0);
    Text_DrawPlain(String_Get(15), 0, 0, 15, 12);
    int x = 6;
    for (int second = 0; second < JINGLE_SECONDS_MAX && Driver_IsMusicActive(); second++, x += 6) {
        Timer_Sleep(60);
        Text_DrawPlain(".", x, 10, 15, 12);
    }
}

void Sound_PlayAtTile(uint16_t soundId, uint32_t position)
{
    if (soundId > SOUND_ID_MAX || g_gameOptions.soundsOn == 0) return;

    uint8_t volume = 255;
    // A position of 0 stands for no place on the map and plays at full volume.
    if (position != 0) {
        // The tile's column is in bits 8 to 13 and its row in bits 24 to 29, each 0 to 63.
        const uint16_t x = static_cast<uint16_t>((position >> 8) & 0x3F);
        const uint16_t y = static_cast<uint16_t>((position >> 24) & 0x3F);
        uint16_t distance = Tile_PackedDistance(static_cast<PackedTile>(y * 64 + x), g_tacticalPos);
        if (distance > VOLUME_DISTANCE_MAX) distance = VOLUME_DISTANCE_MAX;
        // Falls evenly with distance but not to silence: 0 gives 255, 40 gives 128, and the limit
        // of 64 gives 51.
        volume = static_cast<uint8_t>(255 - distance * 255 / 80);
    }

    const int16_t row = g_soundVoiceMap[soundId];
    if (g_voiceEnabled != 0 && row != -1 && s_voiceData[row] != nullptr) {
        const int16_t priority = static_cast<int16_t>(g_soundTable[row].priority);
        // An equal priority replaces the voice playing. A lower one falls through to the driver
        // effect below, so the event is still heard.
        if (priority >= s_speechPriority) {
            s_speechPriority = priority;
            // Never more than the shared buffer holds; a cut image is refused
            // by the voice output rather than read past its end.
            if (g_readBuffer == nullptr) return;
            const uint32_t size = s_voiceSizes[row] < g_readBufferSize ? s_voiceSizes[row] : g_readBufferSize;
            std::memcpy(g_readBuffer, s_voiceData[row], size);
            Driver_PlayVoice(g_readBuffer, size, priority);
            return;
        }
    }
    Driver_PlayEffect(soundId, volume);
}

void Sound_PlayEffect(int16_t soundId)
{
    Sound_PlayAtTile(static_cast<uint16_t>(soundId), 0);
}

// The entry's text from `format` on, with its "%c" replaced by `letter`, cut
// to 15 characters.
static void Sound_FormName(const char *format, char letter, char (&name)[VOICE_NAME_MAX + 1])
{
    size_t n = 0;
    for (const char *p = format; *p != '\0' && n < VOICE_NAME_MAX; p++) {
        if (p[0] == '%' && p[1] == 'c') {
            name[n++] = letter;
            // Skips the 'c', as the loop itself steps over the percent sign only.
            p++;
        } else {
            name[n++] = *p;
        }
    }
    name[n] = '\0';
}

static char Sound_LanguageLetter(char otherwise)
{
    if (g_settings.language == LANGUAGE_FRENCH) return 'F';
    if (g_settings.language == LANGUAGE_GERMAN) return 'G';
    return otherwise;
}

// A negative set cast to unsigned is also beyond HOUSE_MAX and gives a space.
static char Sound_HouseLetter(uint32_t house)
{
    return house < HOUSE_MAX ? static_cast<char>(g_houseTypeInfo[house].voiceLetter) : ' ';
}

static bool Sound_IsSpeechLanguage()
{
    return g_settings.language == LANGUAGE_FRENCH || g_settings.language == LANGUAGE_GERMAN;
}

// Sets from 0 up are houses; -1 and -2 are special sets. Rows marked '+' survive a change of
// house, while '%' rows name a file per house and are dropped. In French and German the letter
// comes from the language, so the same '%' file serves all houses and stays.
static bool Sound_ReleaseRule(char mark, int16_t set)
{
    switch (mark) {
    case '+': return set == -1 || set == -2;
    case '%': return set == -1 || set == -2 || (set != s_voiceSetLoaded && !Sound_IsSpeechLanguage());
    case '/': return set == -2;
    case '-': return set != -1;
    default: return false;
    }
}

// Rows marked '?' are not preloaded: Sound_PlayVoice reads them when they are needed. Unmarked
// rows load with whichever set comes first and stay, as Sound_ReleaseRule does not drop them.
static bool Sound_LoadRule(char mark, int16_t set)
{
    switch (mark) {
    case '+': return set != -1;
    case '%': return set >= 0;
    case '/': return set == -2;
    case '-': return set == -1;
    case '?': return false;
    default: return true;
    }
}

static void Sound_FreeVoice(uint16_t row)
{
    std::free(s_voiceData[row]);
    s_voiceData[row] = nullptr;
    s_voiceSizes[row] = 0;
}

static void Sound_LoadRow(uint16_t row, int16_t set)
{
    const char *entry = g_soundTable[row].entry;
    char name[VOICE_NAME_MAX + 1];
    switch (entry[0]) {
    case '+':
        Sound_FormName(entry + 1, Sound_LanguageLetter('Z'), name);
        // Without a file for the letter, the name without its first character.
        if (!File_Exists(FILE_DIR_DATA, name)) std::memmove(name, name + 1, std::strlen(name));
        break;
    case '%':
        // Here the entry is passed from its first character, because the mark is itself the start
        // of "%c". The other marks are skipped.
        Sound_FormName(entry, Sound_LanguageLetter(Sound_HouseLetter(static_cast<uint32_t>(set))), name);
        break;
    case '/': case '-':
        Sound_FormName(entry + 1, ' ', name);
        break;
    default:
        Sound_FormName(entry, ' ', name);
        break;
    }
    // When the file is missing or refused the row stays null, and Sound_PlayAtTile uses the effect
    // instead.
    s_voiceData[row] = Sound_LoadVoiceFile(name, &s_voiceSizes[row]);
}

void Sound_LoadVoiceSet(uint16_t voiceSet)
{
    // The cast turns 0xFFFF into -1 and 0xFFFE into -2, the two special sets.
    const int16_t set = static_cast<int16_t>(voiceSet);
    if (g_voiceEnabled == 0 || set < -2 || set >= HOUSE_MAX) return;

    // Releasing comes first: the loading pass skips rows that still hold data, so an old house's
    // voice would otherwise stay in place.
    for (uint16_t row = 0; row < VOICE_ROW_COUNT; row++) {
        if (Sound_ReleaseRule(g_soundTable[row].entry[0], set)) Sound_FreeVoice(row);
    }
    if (set == s_voiceSetLoaded) return;

    for (uint16_t row = 0; row < VOICE_ROW_COUNT; row++) {
        // Music, game ticks and the display go on while the set loads.
        Timer_WaitForTick();
        if (s_voiceData[row] != nullptr || !Sound_LoadRule(g_soundTable[row].entry[0], set)) continue;
        Sound_LoadRow(row, set);
    }
    // Set last, because Sound_ReleaseRule compares against the previous set during the release
    // pass.
    s_voiceSetLoaded = set;
}

void Sound_Init()
{
    s_voiceSetLoaded = -2;
    for (int16_t &row : s_speechQueue) row = -1;
    s_speechPriority = 0;
    s_currentMusicId = 0;
    s_currentMusicFile = nullptr;
}

// s_voiceSetLoaded is left as it is, so loading the same set again does nothing until Sound_Init
// or another set changes it.
void Sound_FreeVoices()
{
    for (uint16_t row = 0; row < VOICE_ROW_COUNT; row++) Sound_FreeVoice(row);
}

// The caller owns the buffer and releases it with std::free. On failure the result is null and
// `size` is not written.
uint8_t *Sound_LoadVoiceFile(const char *name, uint32_t *size)
{
    uint32_t fileSize = 0;
    if (name == nullptr || !File_Exists(FILE_DIR_DATA, name, &fileSize)) return nullptr;
    // The largest size would wrap to 0 in the rounding below.
    if (fileSize > 0xFFFFFFFEu) return nullptr;
    // Rounds up to an even size, so 5 becomes 6 and 6 stays. The added byte is zero from calloc,
    // and an empty file still gets one byte, so null means only a failed allocation.
    fileSize = (fileSize + 1) & ~1u;
    uint8_t *buffer = static_cast<uint8_t *>(std::calloc(fileSize != 0 ? fileSize : 1, 1));
    if (buffer == nullptr) return nullptr;
    Driver_ReadVoiceFile(name, buffer, fileSize);
    // A damaged voice is said once, here, and never played.
    LogSource source(name);
    if (!Dsp_CheckVoc(buffer, fileSize)) {
        std::free(buffer);
        return nullptr;
    }
    *size = fileSize;
    return buffer;
}

void Sound_PlayVoice(uint16_t row)
{
    if (row == VOICE_NONE || row >= VOICE_ROW_COUNT || g_gameOptions.soundsOn == 0) return;
    const int16_t priority = static_cast<int16_t>(g_soundTable[row].priority);
    if (priority < s_speechPriority) return;
    s_speechPriority = priority;

    if (s_voiceData[row] != nullptr) {
        // The row's own priority was settled above; the driver gets the fixed value 255.
        Driver_PlayVoice(s_voiceData[row], s_voiceSizes[row], VOICE_PRIORITY_QUEUED);
        return;
    }
    const char *entry = g_soundTable[row].entry;
    // Only '?' rows are read at the moment of playing, into the shared buffer. Other rows without
    // data stay silent.
    if (entry[0] != '?' || g_readBuffer == nullptr) return;

    char name[VOICE_NAME_MAX + 1];
    Sound_FormName(entry + 1, Sound_HouseLetter(g_playerHouseId), name);
    // Looked up first: a missing speech file is no reason to end the game.
    uint32_t size = 0;
    if (!File_Exists(FILE_DIR_DATA, name, &size)) return;
    if (size > g_readBufferSize) size = g_readBufferSize;
    Driver_ReadVoiceFile(name, g_readBuffer, size);
    LogSource source(name);
    Driver_PlayVoice(g_readBuffer, size, VOICE_PRIORITY_QUEUED);
}

// Returns 1 while a voice plays or one was taken from the queue, 0 when there is nothing left to
// wait for or sounds are off.
uint8_t Sound_PumpSpeechQueue()
{
    if (g_gameOptions.soundsOn == 0) return 0;
    if (Driver_IsVoiceActive()) return 1;
    // The last voice has finished, so its priority must no longer keep others out.
    s_speechPriority = 0;
    if (s_speechQueue[0] == -1) return 0;

    const int16_t row = s_speechQueue[0];
    Sound_PlayVoice(static_cast<uint16_t>(row));
    // The row leaves the queue whether or not it could be played, so a missing file cannot block
    // those behind it.
    std::memmove(s_speechQueue, s_speechQueue + 1, (SPEECH_QUEUE_LENGTH - 1) * sizeof(s_speechQueue[0]));
    s_speechQueue[SPEECH_QUEUE_LENGTH - 1] = -1;
    return 1;
}

void Sound_PlayFeedback(int16_t feedbackId)
{
    if (feedbackId == -1) return;
    // The value -2 silences everything: it empties the queue, halts the voice and removes the
    // message on the screen.
    if (feedbackId == -2) {
        for (int16_t &row : s_speechQueue) row = -1;
        Driver_HaltVoice();
        g_viewportMessage = nullptr;
        if ((g_viewportMessageFlags & 1) != 0) {
            g_viewportRedrawAll = 1;
            g_viewportMessageFlags = 0;
        }
        s_speechPriority = 0;
        return;
    }
    if (feedbackId < 0 || feedbackId >= FEEDBACK_COUNT) return;

    const FeedbackRow &feedback = g_feedbackTable[feedbackId];
    if (g_voiceEnabled != 0 && g_gameOptions.soundsOn != 0) {
        // A new announcement is taken only when the queue is empty; otherwise it is dropped and
        // the rows already waiting go on.
        if (s_speechQueue[0] == -1) {
            const uint16_t *rows = g_settings.language == LANGUAGE_ENGLISH ? feedback.voices : g_feedbackVoices[feedbackId];
            // The table's 0xFFFF becomes -1 here and so ends the announcement.
            for (size_t i = 0; i < SPEECH_QUEUE_LENGTH; i++) s_speechQueue[i] = static_cast<int16_t>(rows[i]);
        }
        // Starts the first row at once if the driver is silent.
        Sound_PumpSpeechQueue();
        return;
    }

    // Without voices the announcement becomes an effect, if the row has one, and a text in the
    // viewport.
    if (feedback.soundId != -1) Driver_PlayEffect(static_cast<uint16_t>(feedback.soundId), 255);
    g_viewportMessage = String_Get(feedback.messageId);
    if ((g_viewportMessageFlags & 1) != 0) g_viewportRedrawAll = 1;
    g_viewportMessageFlags = 4;
}
