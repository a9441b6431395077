// The module "widesolve": the solve operator for double compressed-row
// systems by the multi-precision kit's BiCG, its settings in the server
// variable mp_options and the residual history of its last solve.
#pragma once

#include <cstdint>
#include <vector>

#include "velm/velm.h"

namespace widesolve {

// Positions in mp_options, 1-based like the language's subscripts.
constexpr int32_t kPrecisionPosition = 1;
constexpr int32_t kMaxiterPosition = 2;
constexpr int32_t kOptionCount = 2;

constexpr int32_t kDefaultPrecisionBits = 64;
constexpr int32_t kDefaultMaxiter = 1000;

struct settings {
    int32_t precision_bits = kDefaultPrecisionBits;
    int32_t maxiter = kDefaultMaxiter;
};

// Creates mp_options from the defaults unless it exists, and the constants
// MP_OPTIONS_PREC and MP_OPTIONS_MAXITER.
void create_variables();

// The settings in force: mp_options when it is an int column vector of two,
// otherwise (after a message) the defaults; a missing mp_options is created
// again from them.
settings current_settings();

// The relative residual of each iteration of the last solve.
std::vector<double> &last_history();

} // namespace widesolve

extern "C" {
VELM_EXPORT int widesolve_solve(int argc, module_arg *argv);
VELM_EXPORT int widesolve_get_residual_history(int argc, module_arg *argv);
}
