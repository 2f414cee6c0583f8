/*
 * Swaps one environment variable for the object's lifetime, keeping an unset variable apart from
 * one set to empty text.
 */
#include "tools/scoped_env.h"

#include <cstdlib>

ScopedEnv::ScopedEnv(const char *variable, const std::string &value) : name(variable)
{
    const char *old = getenv(variable);
    had = old != nullptr;
    if (had) saved = old;
    setenv(variable, value.c_str(), 1);
}

ScopedEnv::~ScopedEnv()
{
    if (had) setenv(name.c_str(), saved.c_str(), 1);
    else unsetenv(name.c_str());
}
