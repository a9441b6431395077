#include "blas_threads.h"

#include <dlfcn.h>

#include <algorithm>
#include <cstdlib>

#include "compute_threads.h"

namespace velm {
namespace {

// Measured with LU factor and solve: below about 4e7 operations (order 400)
// one thread is as fast as any team; above, each thread needs about 2e7
// operations of its own to gain.
constexpr double flops_for_two_threads = 4e7;
constexpr double flops_per_thread = 2e7;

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
    const double wanted = flops / flops_per_thread;
    return (int)std::min<double>(wanted, compute_threads());
}

void fit_blas_threads(double flops)
{
    static const set_threads setter = find_setter();
    if (setter != nullptr) setter(blas_threads_for(flops));
}

} // namespace velm
