// Shared steps of the module linsolve.
#pragma once

#include <array>
#include <cstdint>

#include "lis.h"
#include "velm/velm.h"

namespace linsolve {

inline constexpr const char *unit = "linsolve";

// Storage type codes handed to the library.
inline constexpr int crs_type = LIS_MATRIX_CRS;
inline constexpr int dense_type = LIS_MATRIX_DNS;

struct settings {
    std::array<int, LIS_OPTIONS_LEN> options{};
    std::array<double, LIS_PARAMS_LEN> params{};

    int option(int position) const { return options[position - 1]; }
};

// Sets the start-up settings once, from init_linsolve: the library's
// defaults with LIS_OPTIONS applied and the server variables read once.
void initialise_settings();

// Reads lis_options and lis_params into s, creating each variable from s
// when it is absent; a variable of the wrong kind, precision or length is
// reported and leaves s as it was.
void load_options(settings &s);
// The start-up settings with the server variables applied.
settings current_settings();

// The integer part of a status element; 0 for a value no int holds.
inline int32_t status_int(double v)
{
    return v > -2147483649.0 && v < 2147483648.0 ? (int32_t)v : 0;
}

// The matrix's storage is the format the type code names.
bool in_format(int type, const velm_object *A);

// The solution of A X = B for a double vector or dense matrix B, column by
// column; null after a message.
velm_object *solve_1(int type, velm_object *A, velm_object *B);

// x := A x for a square A; -1 after a message.
int call_matvec(int type, velm_object *A, velm_object *x);

// "linsolve: <name>(0x.., 0x..)\n" on standard output.
void trace(const char *name, const velm_object *a, const velm_object *b);

} // namespace linsolve
