/*
 * Lowers the file-size limit and diverts stderr into a pipe on construction; end() puts both back
 * and collects what the pipe received.
 */
#include "tools/fulldisk.h"

#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

// One full disk at a time: what it replaced.
static struct rlimit s_limit;
static void (*s_signal)(int);

FullDisk::FullDisk(size_t bytes)
{
    int fds[2];
    fflush(stderr);
    if (pipe(fds) == 0) {
        readFd = fds[0];
        // Reading an empty pipe must fail at once, or end() could wait for as long as another
        // process holds the write end.
        fcntl(readFd, F_SETFL, O_NONBLOCK);
        savedFd = dup(2);
        dup2(fds[1], 2);
        close(fds[1]);
    }
    s_signal = signal(SIGXFSZ, SIG_IGN);
    getrlimit(RLIMIT_FSIZE, &s_limit);
    struct rlimit limit = s_limit;
    // Only the soft limit drops, so end() may raise it again without privileges.
    limit.rlim_cur = static_cast<rlim_t>(bytes);
    setrlimit(RLIMIT_FSIZE, &limit);
}

void FullDisk::end()
{
    // Both text() and the destructor come here; the second call must not restore again.
    if (done) return;
    done = true;
    setrlimit(RLIMIT_FSIZE, &s_limit);
    signal(SIGXFSZ, s_signal);
    // Text still buffered belongs in the pipe, so it is flushed before descriptor 2 changes back.
    fflush(stderr);
    if (savedFd >= 0) {
        dup2(savedFd, 2);
        close(savedFd);
    }
    if (readFd >= 0) {
        char buffer[4096];
        ssize_t n;
        while ((n = read(readFd, buffer, sizeof(buffer))) > 0) captured.append(buffer, static_cast<size_t>(n));
        close(readFd);
    }
}

FullDisk::~FullDisk()
{
    end();
}

std::string FullDisk::text()
{
    end();
    return captured;
}
