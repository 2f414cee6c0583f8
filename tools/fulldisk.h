// A full disk inside the test process: a file-size limit (with SIGXFSZ
// ignored, so that a write past it fails with EFBIG instead of ending the
// process) stands in for a disk with no room left beyond `bytes` of a file.
// Standard error goes to a pipe meanwhile, since the limit also holds for the
// temporary files other captures write to. The destructor (or text()) puts
// both back.
#pragma once

#include <cstddef>
#include <string>

struct FullDisk {
    explicit FullDisk(size_t bytes);
    ~FullDisk();
    FullDisk(const FullDisk &) = delete;
    FullDisk &operator=(const FullDisk &) = delete;
    std::string text();   // ends the full disk and returns what stderr received

private:
    void end();
    int savedFd = -1;
    int readFd = -1;
    bool done = false;
    std::string captured;
};
