// velm-server: keeps named values and runs matrix-language programs for its
// clients. No command-line arguments; configured by the environment.
#include <signal.h>

#include <cstdio>
#include <cstdlib>

#include "compute_threads.h"
#include "core/frontend.h"
#include "core/log.h"
#include "core/names.h"
#include "core/registry.h"
#include "core/var.h"
#include "core/vector_cache.h"
#include "velm/diag.h"

int main()
{
    struct sigaction on_interrupt = {};
    on_interrupt.sa_handler = sighandler;
    sigaction(SIGINT, &on_interrupt, nullptr);
    signal(SIGPIPE, SIG_IGN);

    // The modules' OpenMP workers sleep between parallel loops unless the
    // user says otherwise: spinning workers hold the cores that the rest of
    // their team waits for when the machine is busy. Set before the first
    // module loads the OpenMP runtime, which reads it once.
    setenv("OMP_WAIT_POLICY", "PASSIVE", 0);
    printf("single thread\n");
    printf("compute threads: %d\n", velm::compute_threads());
    var_init();
    vector_cache_init();
    init_module_stack();
    if (velm_log_init() < 0) velm::error("cannot open log file (ignored)");
    if (register_modules() < 0) velm::error("some of the modules may not have been loaded\n");
    fflush(stdout);
    return frontend();
}
