/*
 * Catches stderr by swapping the descriptor beneath the stream for a temporary file. StderrCapture
 * does so in this process and swaps back at the first text() call; Capture_Exit does so in a
 * forked child and reads the file once the child has been waited for.
 */
#include "tools/capture.h"

#include <cstdio>
#include <cstdlib>
#include <sys/wait.h>
#include <unistd.h>

static std::string Capture_ReadAll(FILE *f)
{
    std::string out;
    fflush(f);
    // Duplicated descriptors share one file offset, which the writes left at the end.
    rewind(f);
    int c;
    while ((c = fgetc(f)) != EOF) out.push_back(static_cast<char>(c));
    return out;
}

StderrCapture::StderrCapture()
{
    fflush(stderr);
    file = tmpfile();
    savedFd = dup(fileno(stderr));
    if (file == nullptr || savedFd < 0 || dup2(fileno(file), fileno(stderr)) < 0) abort();
}

StderrCapture::~StderrCapture()
{
    text();
}

std::string StderrCapture::text()
{
    if (!done) {
        // Later calls, the destructor's included, just return the stored text.
        done = true;
        fflush(stderr);
        dup2(savedFd, fileno(stderr));
        close(savedFd);
        captured = Capture_ReadAll(file);
        fclose(file);
    }
    return captured;
}

ExitResult Capture_Exit(const std::function<void()> &body)
{
    ExitResult result;
    FILE *errFile = tmpfile();
    if (errFile == nullptr) return result;
    // Output still buffered at the fork would exist in both processes and could appear twice.
    fflush(stdout);
    fflush(stderr);

    pid_t pid = fork();
    if (pid == 0) {
        dup2(fileno(errFile), fileno(stderr));
        body();
        fflush(stderr);
        _exit(0);
    }
    int status = 0;
    if (pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status)) {
        result.exited = true;
        result.status = WEXITSTATUS(status);
    }
    result.err = Capture_ReadAll(errFile);
    fclose(errFile);
    return result;
}
