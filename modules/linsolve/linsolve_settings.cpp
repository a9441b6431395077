// The module's start-up options and parameters and the server variables
// lis_options and lis_params that clients tune them with.
#include <cstdlib>
#include <cstring>

#include "linsolve_internal.h"
#include "velm/diag.h"

namespace linsolve {

namespace {

settings startup;

bool is_column_vector(const velm_object *o, int precision, int32_t length)
{
    return o && o->kind == VELM_KIND_COLUMN_VECTOR && o->precision == precision &&
           o->u.vector.length == length;
}

// Copies the variable into values, creating it from values when it is
// absent; false when the variable has the wrong kind, precision or length.
template <class T, size_t N> bool load(const char *name, int precision, std::array<T, N> &values)
{
    velm_object *v = var_get(name);
    if (!v) {
        v = velm_object_new_column_vector(precision, (int32_t)N);
        if (!v) return true; // the server reported it; the values stand
        std::memcpy(v->u.vector.data, values.data(), sizeof(T) * N);
        var_add(name, v);
    }
    if (!is_column_vector(v, precision, (int32_t)N)) return false;
    std::memcpy(values.data(), v->u.vector.data, sizeof(T) * N);
    return true;
}

} // namespace

void initialise_settings()
{
    startup = settings{};
    const char *const arguments[] = {"linsolve"};
    lis_initialize(1, arguments, nullptr, startup.options.data(), startup.params.data());
    if (const char *text = std::getenv("LIS_OPTIONS"))
        lis_set_options(text, startup.options.data(), startup.params.data());
    load_options(startup);
}

void load_options(settings &s)
{
    if (!load("lis_options", VELM_PREC_INT, s.options))
        velm::report_from("linsolve", "broken lis_options (ignored)");
    if (!load("lis_params", VELM_PREC_DOUBLE, s.params))
        velm::report_from("linsolve", "broken lis_params (ignored)");
}

settings current_settings()
{
    settings s = startup;
    load_options(s);
    return s;
}

} // namespace linsolve
