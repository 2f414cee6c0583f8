// Capturing what code writes to the standard error stream, in this process
// or in a forked child for code that may end the process.
#pragma once

#include <functional>
#include <string>

// Redirects stderr into a temporary file from construction until text().
struct StderrCapture {
    StderrCapture();
    ~StderrCapture();
    StderrCapture(const StderrCapture &) = delete;
    StderrCapture &operator=(const StderrCapture &) = delete;
    std::string text();   // ends the capture and returns what was written

private:
    int savedFd = -1;
    FILE *file = nullptr;
    std::string captured;
    bool done = false;
};

struct ExitResult {
    bool exited = false;   // ended through exit (not a signal)
    int status = -1;       // the exit status; 0 when `body` returned
    std::string err;       // everything written to stderr
};

// Runs `body` in a forked child and reports how the child ended.
ExitResult Capture_Exit(const std::function<void()> &body);
