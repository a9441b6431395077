#include "blas_threads.h"

#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "compute_threads.h"

namespace velm {
namespace {

// Measured with LU factor and solve: below about 4e7 operations (order 400)
// one thread is as fast as any team; above, each thread needs about 2e7
// operations of its own to gain.
constexpr double flops_for_two_threads = 4e7;
constexpr double flops_per_thread = 2e7;

// The first whole number in a small file after `skip` spaces, or -1.
int number_in_file(const char *path, int skip)
{
    const int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return -1;
    char text[256];
    const ssize_t got = read(fd, text, sizeof text - 1);
    close(fd);
    if (got <= 0) return -1;
    text[got] = '\0';
    const char *p = text;
    for (int k = 0; k < skip && p != nullptr; ++k)
        if ((p = std::strchr(p, ' ')) != nullptr) ++p;
    return p != nullptr ? std::atoi(p) : -1;
}

// Tasks of the machine that are running or ready to run, this one included
// (the fourth field of /proc/loadavg: running/total), or -1.
int runnable_tasks()
{
    return number_in_file("/proc/loadavg", 3);
}

// Threads of this process that are running or ready to run, this one
// included: the BLAS workers of a call just ended spin for a while.
int runnable_threads_of_this_process()
{
    DIR *tasks = opendir("/proc/self/task");
    if (tasks == nullptr) return 1;
    int running = 0;
    while (const dirent *entry = readdir(tasks)) {
        if (entry->d_name[0] == '.') continue;
        char path[320], text[512];
        std::snprintf(path, sizeof path, "/proc/self/task/%s/stat", entry->d_name);
        const int fd = open(path, O_RDONLY | O_CLOEXEC);
        if (fd < 0) continue;
        const ssize_t got = read(fd, text, sizeof text - 1);
        close(fd);
        if (got <= 0) continue;
        text[got] = '\0';
        // "tid (name) S ...": the state follows the last parenthesis.
        const char *end = std::strrchr(text, ')');
        if (end != nullptr && end[1] == ' ' && end[2] == 'R') ++running;
    }
    closedir(tasks);
    return std::max(running, 1);
}

// Cores that other processes leave to this one now, or at least `enough`
// when so many are plainly free. A thread that has to wait for a core holds
// up the rest of its team at every barrier.
int free_cpus(int enough)
{
    static const int cpus = cpus_of_this_process();
    const int runnable = runnable_tasks();
    if (runnable < 0) return cpus;
    if (cpus - (runnable - 1) >= enough) return cpus - (runnable - 1);
    const int others = runnable - runnable_threads_of_this_process();
    return std::max(cpus - others, 1);
}

using set_threads = void (*)(int);

// openblas_set_num_threads of whichever OpenBLAS build is loaded (the BLAS
// and LAPACK of the alternatives system both load libopenblas.so.0; a module
// loaded with its own namespace does not show it to RTLD_DEFAULT).
set_threads find_setter()
{
    const char *user = std::getenv("OPENBLAS_NUM_THREADS");
    if (user != nullptr && *user != '\0') return nullptr;
    constexpr const char *name = "openblas_set_num_threads";
    void *sym = nullptr;
    if (void *library = dlopen("libopenblas.so.0", RTLD_LAZY | RTLD_NOLOAD)) {
        sym = dlsym(library, name);
        dlclose(library); // the loaded BLAS keeps it in memory
    }
    if (sym == nullptr) sym = dlsym(RTLD_DEFAULT, name);
    return reinterpret_cast<set_threads>(sym);
}

} // namespace

int blas_threads_for(double flops)
{
    if (!(flops >= flops_for_two_threads)) return 1;
    return threads_on_free_cpus((int)std::min<double>(flops / flops_per_thread, compute_threads()));
}

int threads_on_free_cpus(int wanted)
{
    if (wanted <= 1) return 1;
    // Up to four threads run however busy the machine is (measured: order
    // 2000 three times as fast on four threads as on one with twice as many
    // runnable tasks as cores). Of the free cores a quarter is left to the
    // load that comes and goes while the call runs (measured: with about six
    // other tasks running on fifteen cores, order 4000 is fastest on eight
    // threads).
    constexpr int team_on_a_busy_machine = 4;
    if (wanted <= team_on_a_busy_machine) return wanted;
    const int free = free_cpus(wanted + wanted / 3);
    return std::min(wanted, std::max(team_on_a_busy_machine, free - free / 4));
}

void fit_blas_threads(double flops)
{
    static const set_threads setter = find_setter();
    if (setter != nullptr) setter(blas_threads_for(flops));
}

} // namespace velm
