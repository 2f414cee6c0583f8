/*
 * Runs Game_Main in a forked child and reads its exit status, output and notes back in the parent
 * through files in the test's tree. In the child, GameRun_Tick runs off the virtual timer: it
 * pushes the queued events that are due, then calls the director, which may queue more through
 * GameRun_Key, GameRun_Click and the like. The queue stays sorted by absolute tick, and the
 * senders rely on its last element being the event they just added. The static state is used by
 * the child, apart from the notes path and picture directory, which it inherits over the fork.
 */
#include "tools/game_run.h"

#include "frame/game.h"
#include "frame/sys.h"
#include "frame/timer.h"
#include "tools/png_writer.h"
#include "tools/virtual_timer.h"

#include <cctype>
#include <cstdio>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

static const GameRunOptions *s_options;
static uint32_t s_tick;
static std::vector<ScriptedEvent> s_pending;   // ticks are absolute here
static std::string s_notesPath;
static std::string s_shotDir = ".";

static void GameRun_Tick()
{
    // Due events go out before the director runs, so whatever it sends waits at least until the
    // next tick. The check comes after the call: with a limit of 30000, the director still sees
    // tick 30000 and the run ends right after it.
    size_t sent = 0;
    while (sent < s_pending.size() && s_pending[sent].tick <= s_tick) DisplayScript_Push(s_pending[sent++]);
    s_pending.erase(s_pending.begin(), s_pending.begin() + static_cast<long>(sent));
    if (s_options->director != nullptr) s_options->director(s_tick);
    if (++s_tick > s_options->tickLimit) {
        GameRun_Note("too long");
        Sys_Exit(GAME_RUN_TOO_LONG);
    }
}

static std::string GameRun_ReadText(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Lines every run prints that say nothing about the run: palette sends that
// change nothing, a timer run that found two periods, and the synthesiser
// without its ROM images in these trees.
static bool GameRun_IsNoise(const std::string &line)
{
    return line == "Useless GFX_SetPalette() call" || line.starts_with("s_timer_count = ") ||
           line.starts_with("Failed to load MT32 ROM file");
}

static std::vector<std::string> GameRun_Lines(const std::string &text, bool dropNoise)
{
    // A newline at the end of the text does not produce an empty last line, while blank lines in
    // the middle are kept.
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (!dropNoise || !GameRun_IsNoise(line)) lines.push_back(line);
    }
    return lines;
}

GameRunResult GameRun_Run(const TempTree &tree, const GameRunOptions &options)
{
    // Unwritten stdio buffers would be copied by the fork, and the child could then write the
    // test's own output into the captured files.
    std::fflush(nullptr);
    const std::string outPath = tree.path("stdout"), errPath = tree.path("stderr");
    s_notesPath = tree.path("notes");
    // Notes are appended, so those of an earlier run in the same tree have to go first.
    std::remove(s_notesPath.c_str());
    pid_t pid = fork();
    if (pid == 0) {
        int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(out, 1);
        dup2(err, 2);
        // The child stands for a new process: what earlier tests of this one
        // left open (the display above all) is shut down first.
        Game_Shutdown();
        // The pointer to the caller's options stays valid here, as the child has its own copy of
        // the parent's memory.
        s_options = &options;
        s_tick = 0;
        s_pending.clear();
        VirtualTimer_InstallPeriodic();
        DisplayScript_Load({});
        Timer_Add(GameRun_Tick, 1000000 / 60, 1);
        Sys_Exit(Game_Main());
    }
    int wstatus = 0;
    waitpid(pid, &wstatus, 0);
    GameRunResult result;
    // A child killed by a signal reports 128 plus its number, as shells do: SIGABRT (6) gives 134.
    result.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
    result.out = GameRun_ReadText(outPath);
    result.errors = GameRun_Lines(GameRun_ReadText(errPath), true);
    result.notes = GameRun_Lines(GameRun_ReadText(s_notesPath), false);
    return result;
}

static void GameRun_Send(uint32_t delay, const ScriptedEvent &event)
{
    uint32_t at = s_tick + 1 + delay;
    // An event is never placed before the last one queued, which keeps the order that GameRun_Tick
    // needs to take due events off the front. If the last waits for tick 20, one asked for at 12
    // goes out at 20 too.
    if (!s_pending.empty() && s_pending.back().tick > at) at = s_pending.back().tick;
    ScriptedEvent e = event;
    e.tick = at;
    s_pending.push_back(e);
}

void GameRun_Key(uint8_t scancode, uint32_t delay)
{
    GameRun_Send(delay, {0, ScriptedEventKind::Scancode, scancode, 0, 0, 0, 0});
    // Bit 7 marks the release. Sent at tick 10 without delay, the press goes out at 11 and the
    // release at 13 + 2 = 15. With a delay of 5 the press is at 16, the release is held back to 16
    // as well, and the extra 2 make it 18.
    GameRun_Send(2, {0, ScriptedEventKind::Scancode, static_cast<uint8_t>(scancode | 0x80), 0, 0, 0, 0});
    s_pending.back().tick += 2;
}

void GameRun_Char(char c, uint32_t delay)
{
    // PC scan codes of the letters A to Z.
    static const uint8_t letters[26] = {0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32,
                                        0x31, 0x18, 0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};
    // Case is dropped, so 'a' and 'A' press the same key with no shift. A character outside A to Z
    // sends nothing.
    int upper = std::toupper(static_cast<unsigned char>(c));
    if (upper >= 'A' && upper <= 'Z') GameRun_Key(letters[upper - 'A'], delay);
}

void GameRun_Click(uint16_t x, uint16_t y, bool right, uint32_t delay)
{
    const uint8_t left = right ? 0 : 1, other = right ? 1 : 0;
    // From tick 10 without delay, the pointer moves at 11, the button goes down at 13 and comes up
    // at 17. The steps added to back().tick keep the three apart, as the sends alone would put
    // them on one tick.
    GameRun_Send(delay, {0, ScriptedEventKind::Pointer, 0, x, y, 0, 0});
    GameRun_Send(0, {0, ScriptedEventKind::Pointer, 0, x, y, left, other});
    s_pending.back().tick += 2;
    GameRun_Send(0, {0, ScriptedEventKind::Pointer, 0, x, y, 0, 0});
    s_pending.back().tick += 4;
}

void GameRun_Close(uint32_t delay)
{
    GameRun_Send(delay, {0, ScriptedEventKind::Quit, 0, 0, 0, 0, 0});
}

bool GameRun_EventsPending()
{
    return !s_pending.empty();
}

void GameRun_SetShotDirectory(const std::string &dir)
{
    s_shotDir = dir;
}

void GameRun_Shot(const std::string &name)
{
    Png_WriteScreen(s_shotDir + "/" + name + ".png");
}

void GameRun_Note(const std::string &note)
{
    // The file is opened and closed for each note, so notes already made survive if the child
    // crashes or exits.
    FILE *f = std::fopen(s_notesPath.c_str(), "a");
    if (f == nullptr) return;
    std::fprintf(f, "%s\n", note.c_str());
    std::fclose(f);
}
