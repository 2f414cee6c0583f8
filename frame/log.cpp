/*
 * Prints messages to stderr and names the data file being decoded. Live LogSource objects form a
 * stack through s_source and outer, so they must be destroyed in reverse order; only the innermost
 * is consulted.
 */
#include "frame/log.h"

#include <cstdarg>
#include <cstdio>

// The innermost file being read, while a loader holds its LogSource.
static LogSource *s_source;

LogSource::LogSource(const char *fileName, bool *reportedFlag) : name(fileName), reported(reportedFlag), outer(s_source)
{
    s_source = this;
}

LogSource::~LogSource()
{
    s_source = outer;
}

static void Log_Print(const char *format, va_list ap)
{
    LogSource *source = s_source;
    // An earlier scope of this file has already reported. A scope that printed the name itself
    // goes on printing.
    if (source != nullptr && source->reported != nullptr && *source->reported && !source->named) return;
    vfprintf(stderr, format, ap);
    if (source == nullptr || source->name == nullptr) return;
    if (source->reported != nullptr) *source->reported = true;
    if (source->named) return;
    source->named = true;
    fprintf(stderr, "In file '%s'.\n", source->name);
}

void Log_Error(const char *format, ...)
{
    va_list ap;
    va_start(ap, format);
    Log_Print(format, ap);
    va_end(ap);
}

void Log_Warning(const char *format, ...)
{
    va_list ap;
    va_start(ap, format);
    Log_Print(format, ap);
    va_end(ap);
}
