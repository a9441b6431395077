#include "core/log.h"

#include <cstdarg>
#include <cstdio>
#include <ctime>

#include "velm/velm.h"

namespace {
FILE *log_file = nullptr;
}

extern "C" int velm_log_init(void)
{
    log_file = fopen("server.log", "w");
    return log_file ? 0 : -1;
}

extern "C" void velm_log(const char *format, ...)
{
    if (!log_file) return;
    char stamp[32];
    time_t now = time(nullptr);
    struct tm utc;
    gmtime_r(&now, &utc);
    strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &utc);

    char message[1024];
    va_list args;
    va_start(args, format);
    vsnprintf(message, sizeof message, format, args);
    va_end(args);

    fprintf(stderr, "[%s] %s\n", stamp, message);
    fprintf(log_file, "[%s] %s\n", stamp, message);
    fflush(log_file);
}

extern "C" void velm_log_finish(void)
{
    if (log_file) fclose(log_file);
    log_file = nullptr;
}

// The log's descriptor, for the interrupt handler (which may only close()).
int velm_log_descriptor(void)
{
    return log_file ? fileno(log_file) : -1;
}

extern "C" double wtime(void)
{
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return (double)ts.tv_sec + (double)ts.tv_nsec * 1e-9;
}

extern "C" VELM_EXPORT double velm_wtime(void)
{
    return wtime();
}
