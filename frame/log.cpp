#include "frame/log.h"

#include <cstdarg>
#include <cstdio>

// The innermost file being read, while a loader holds its LogSource.
static LogSource *s_source;

LogSource::LogSource(const char *fileName) : name(fileName), outer(s_source)
{
    s_source = this;
}

LogSource::~LogSource()
{
    s_source = outer;
}

static void Log_Print(const char *format, va_list ap)
{
    vfprintf(stderr, format, ap);
    if (s_source == nullptr || s_source->named || s_source->name == nullptr) return;
    s_source->named = true;
    fprintf(stderr, "In file '%s'.\n", s_source->name);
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
