// The operand checks of a solve of A x = b for a square double A. Each
// refusal prints "<who>: <reason>" and returns true; false means the
// operands passed the check.
#pragma once

#include "velm/diag.h"
#include "velm/velm.h"

namespace velm_systems {

// A must be a matrix and b a vector of either orientation.
inline bool refused_kinds(const char *who, const velm_object *A, const velm_object *b)
{
    if (A->kind != VELM_KIND_MATRIX || !(b->kind & VELM_KIND_VECTOR)) {
        velm::report_from(who, "a matrix and a vector are required");
        return true;
    }
    return false;
}

// A matrix A and vector b: both double, A square and of b's length.
inline bool refused_shape(const char *who, const velm_object *A, const velm_object *b)
{
    if (A->precision != VELM_PREC_DOUBLE || b->precision != VELM_PREC_DOUBLE) {
        velm::report_from(who, "unsupported precision");
        return true;
    }
    if (A->u.matrix.rows != A->u.matrix.cols) {
        velm::report_from(who, "not a square matrix");
        return true;
    }
    if (A->u.matrix.rows != b->u.vector.length) {
        velm::report_from(who, "matrix-vector size mismatch");
        return true;
    }
    return false;
}

} // namespace velm_systems
