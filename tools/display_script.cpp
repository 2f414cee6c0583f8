/*
 * Plays a list of events into SDL's queue from a timer callback. DisplayScript_Load stores the
 * list and installs the callback, which counts ticks while SDL's video is up and passes each due
 * event to DisplayScript_Push. That function turns it into the SDL events a real device would
 * cause.
 */
#include "tools/display_script.h"

#include <SDL.h>

#include <vector>

#include "frame/timer.h"
#include "video/video.h"

static std::vector<ScriptedEvent> s_events;
static size_t s_eventNext;
static uint32_t s_ticks;
static uint8_t s_left, s_right;

// A key code the display translates into the scan code.
static SDL_Keycode DisplayScript_KeyFor(uint8_t scancode)
{
    // Inverts Video_TranslateKey by trying keys until one gives the scan code, so no second table
    // has to be kept in step. Plain characters come first, then the keys from caps lock to the
    // keypad, then the shifts; the first hit wins.
    for (int32_t key = 0; key < 128; key++) {
        if (Video_TranslateKey(key, 0, false) == scancode) return key;
    }
    for (int32_t key = SDLK_CAPSLOCK; key <= SDLK_KP_PERIOD; key++) {
        if (Video_TranslateKey(key, 0, false) == scancode) return key;
    }
    for (int32_t key : {SDLK_LSHIFT, SDLK_RSHIFT}) {
        if (Video_TranslateKey(key, 0, false) == scancode) return key;
    }
    return SDLK_UNKNOWN;
}

static void DisplayScript_PushButton(uint8_t button, uint8_t *held, uint8_t now)
{
    // Only a change makes an event, so moving with a button held sends motion alone.
    if ((*held != 0) == (now != 0)) return;
    *held = now;
    SDL_Event event{};
    event.type = now ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    event.button.button = button;
    SDL_PushEvent(&event);
}

void DisplayScript_Push(const ScriptedEvent &scripted)
{
    SDL_Event event{};
    switch (scripted.kind) {
    case ScriptedEventKind::Scancode:
        event.type = (scripted.scancode & 0x80) ? SDL_KEYUP : SDL_KEYDOWN;
        // Bit 7 only tells release from press and is taken off for the lookup: 0x9E releases the
        // key of 0x1E.
        event.key.keysym.sym = DisplayScript_KeyFor(scripted.scancode & 0x7F);
        event.key.keysym.scancode = SDL_GetScancodeFromKey(event.key.keysym.sym);
        SDL_PushEvent(&event);
        break;
    case ScriptedEventKind::Pointer:
        event.type = SDL_MOUSEMOTION;
        event.motion.x = scripted.x;
        event.motion.y = scripted.y;
        SDL_PushEvent(&event);
        DisplayScript_PushButton(SDL_BUTTON_LEFT, &s_left, scripted.left);
        DisplayScript_PushButton(SDL_BUTTON_RIGHT, &s_right, scripted.right);
        break;
    case ScriptedEventKind::Quit:
        event.type = SDL_QUIT;
        SDL_PushEvent(&event);
        break;
    }
}

// Runs just before the display tick of the same timer run.
static void DisplayScript_Tick()
{
    // Nothing is counted before the video is up, so tick 0 is the first run after that.
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0) return;
    // Events sharing a tick go out together in list order. The list must be sorted by tick, as a
    // late event at the front holds back those behind it.
    while (s_eventNext < s_events.size() && s_events[s_eventNext].tick <= s_ticks) {
        DisplayScript_Push(s_events[s_eventNext++]);
    }
    s_ticks++;
}

void DisplayScript_Load(std::span<const ScriptedEvent> events)
{
    s_events.assign(events.begin(), events.end());
    s_eventNext = 0;
    s_ticks = 0;
    // Removed first, so loading a second script does not leave the callback installed twice.
    Timer_Remove(DisplayScript_Tick);
    Timer_Add(DisplayScript_Tick, 1000000 / 60, 1);
}

void DisplayScript_FailOpen()
{
    // SDL reads this variable when its video starts and finds no driver of that name. The setting
    // replaces an earlier value and stays in the process environment.
    setenv("SDL_VIDEODRIVER", "no-such-driver", 1);
}
