// The module "densekit": dense linear algebra over BLAS and LAPACK for dense
// and compressed-row matrices. Entry points and the helpers its units share.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string_view>

#include "velm/diag.h"
#include "velm/velm.h"

extern "C" {
VELM_EXPORT int densekit_double_mat_vec_product(int argc, module_arg *argv);
VELM_EXPORT int densekit_doublecomplex_mat_vec_product(int argc, module_arg *argv);
VELM_EXPORT int densekit_solve(int argc, module_arg *argv);
VELM_EXPORT int densekit_divide(int argc, module_arg *argv);
VELM_EXPORT int densekit_dot_product(int argc, module_arg *argv);
VELM_EXPORT int densekit_func_rcond(int argc, module_arg *argv);
VELM_EXPORT int densekit_proc_svd(int argc, module_arg *argv);
VELM_EXPORT void init_densekit(void);
}

namespace densekit {

// The source unit named by trap lines.
inline constexpr const char *unit = "densekit";

using velm::address;

// Work arrays: malloc'ed behind the server's memory policy, freed on every
// path out of the call.
struct free_deleter {
    void operator()(void *p) const { free(p); }
};
template <class T> using work_array = std::unique_ptr<T[], free_deleter>;

// count elements of T, or null after the memory policy's message.
template <class T> work_array<T> allocate_work(int64_t count, const char *what)
{
    if (count < 0 || count > INT64_MAX / (int64_t)sizeof(T)) count = -1;
    const int64_t bytes = count < 0 ? -1 : count * (int64_t)sizeof(T);
    return work_array<T>(static_cast<T *>(velm_malloc(bytes, what)));
}

// Objects that are released with velm_object_free unless handed out.
struct object_deleter {
    void operator()(velm_object *o) const { velm_object_free(o); }
};
using object_ptr = std::unique_ptr<velm_object, object_deleter>;

inline bool has_format(const velm_object *m, const char *name)
{
    const char *format = velm_find_format_name(m->format_id);
    return format && std::string_view(format) == name;
}

inline void *dense_values(const velm_object *m)
{
    return static_cast<dense_storage *>(m->u.matrix.storage)->values;
}

inline bool is_vector(const velm_object *o)
{
    return o && (o->kind == VELM_KIND_COLUMN_VECTOR || o->kind == VELM_KIND_ROW_VECTOR);
}

// False, after "<who>: <n> x <n> compressed-row matrix too large for a dense
// work copy", when n x n elements exceed what LAPACK's 32-bit sizes address.
bool dense_copy_fits(int32_t n, const char *who);

// The solve step: b's elements replaced by the solution of A x = b.
int solve_1(velm_object *a, velm_object *b);

} // namespace densekit
