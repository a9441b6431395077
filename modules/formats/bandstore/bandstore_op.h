// The module's operator and function entry points (module form: operands
// in argv[0] and argv[1], a function's result in argv[1]).
#pragma once

#include "velm/velm.h"

extern "C" {
int velm_band_general_band_matvec(int argc, module_arg *argv);
int velm_band_mul_matrix_scalar(int argc, module_arg *argv);
int velm_band_mul_scalar_matrix(int argc, module_arg *argv);
int velm_band_general_band_lu_solve(int argc, module_arg *argv);
int velm_band_func_band_to_crs(int argc, module_arg *argv);
int velm_band_func_crs_to_band(int argc, module_arg *argv);
int velm_band_func_rcond(int argc, module_arg *argv);
}
