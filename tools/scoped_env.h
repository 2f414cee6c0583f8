// An environment variable set for the life of the object: the destructor
// puts back the value it had, or removes it when it had none, so that a test
// that chooses a driver leaves the next test the environment it found.
#pragma once

#include <string>

struct ScopedEnv {
    ScopedEnv(const char *name, const std::string &value);
    ~ScopedEnv();
    ScopedEnv(const ScopedEnv &) = delete;
    ScopedEnv &operator=(const ScopedEnv &) = delete;

private:
    std::string name;
    std::string saved;
    bool had = false;
};
