// The module's language functions and its procedure.
#pragma once

#include "velm/velm.h"

extern "C" {
// Each entry point takes an argument count and an argument array; velm_crs_func_sparse reads its
// five inputs from slots 0 to 4, stores the new matrix in slot 5 and returns 0, or -1 on failure.
int velm_crs_func_zeros_1(int argc, module_arg *argv);
int velm_crs_func_zeros_2(int argc, module_arg *argv);
int velm_crs_func_eye(int argc, module_arg *argv);
int velm_crs_func_fliplr(int argc, module_arg *argv);
int velm_crs_func_flipud(int argc, module_arg *argv);
int velm_crs_func_diag_1(int argc, module_arg *argv);
int velm_crs_func_diag_2(int argc, module_arg *argv);
int velm_crs_func_diagvec(int argc, module_arg *argv);
int velm_crs_func_sparse(int argc, module_arg *argv);
int velm_crs_func_nnz(int argc, module_arg *argv);
int velm_crs_proc_split(int argc, module_arg *argv);
}
