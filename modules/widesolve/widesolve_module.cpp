// init_widesolve, the module's tables and its settings variable.
#include "widesolve.h"

#include "velm/diag.h"

namespace widesolve {

namespace {

// The kind is tested first because u.vector is read only for a column vector. Passing means two
// int32_t values can be read from data; their ranges are left to settings_acceptable in the solve.
bool well_formed(const velm_object *options)
{
    return options->kind == VELM_KIND_COLUMN_VECTOR && options->precision == VELM_PREC_INT &&
           options->u.vector.length == kOptionCount;
}

velm_object *new_default_options()
{
    velm_object *options = velm_object_new_column_vector(VELM_PREC_INT, kOptionCount);
    if (!options) return nullptr;
    auto *values = static_cast<int32_t *>(options->u.vector.data);
    values[kPrecisionPosition - 1] = kDefaultPrecisionBits;
    values[kMaxiterPosition - 1] = kDefaultMaxiter;
    return options;
}

// When the allocation fails no variable is added, and current_settings tries again on its next
// call.
void add_default_options()
{
    if (velm_object *options = new_default_options()) var_add("mp_options", options);
}

void add_constant(const char *name, int32_t value)
{
    if (velm_object *constant = velm_object_new_int(value)) var_add(name, constant);
}

} // namespace

void create_variables()
{
    if (!var_get("mp_options")) add_default_options();
    add_constant("MP_OPTIONS_PREC", kPrecisionPosition);
    add_constant("MP_OPTIONS_MAXITER", kMaxiterPosition);
}

// Returning {} takes the member initializers of settings, 64 bits and 1000 iterations, the same
// constants new_default_options stores, so a solve gets equal values whether or not the variable
// could be created.
settings current_settings()
{
    const velm_object *options = var_get("mp_options");
    if (!options) {
        add_default_options();
        return {};
    }
    if (!well_formed(options)) {
        velm::report_from("widesolve", "broken mp_options (ignored)");
        return {};
    }
    const auto *values = static_cast<const int32_t *>(options->u.vector.data);
    return {values[kPrecisionPosition - 1], values[kMaxiterPosition - 1]};
}

std::vector<double> &last_history()
{
    // Constructed on the first call and kept until the process ends. The solve clears and refills
    // this one vector through the reference, and get_residual_history reads it afterwards.
    static std::vector<double> history;
    return history;
}

} // namespace widesolve

namespace {

// The name sorts last in the module directory, so these rows answer only
// where no other module does, or where a client says "prefer widesolve".
const binary_op_entry binary_rows[] = {
    VELM_BINARY_ROW(widesolve_solve, VELM_OP_SOLVE, VELM_PREC_DOUBLE, VELM_KIND_MATRIX,
                    VELM_CRS_FORMAT_NAME, VELM_KIND_COLUMN_VECTOR, nullptr, VELM_BINARY_NEW),
    {},
};

const function_entry function_rows[] = {
    VELM_FUNCTION_ROW(widesolve_get_residual_history, "vector get_residual_history()"),
    {},
};

} // namespace

extern "C" VELM_EXPORT void init_widesolve(void)
{
    widesolve::create_variables();
    // Both tables are passed without a length, so the empty row closing each one has to stay last.
    velm_register_module("widesolve", nullptr, binary_rows, function_rows, nullptr);
}
