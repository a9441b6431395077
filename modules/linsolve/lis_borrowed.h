// Library objects over the server's values: a matrix laid over a dense or
// compressed-row matrix's own arrays, which it never owns or changes, and
// vectors that live for one call.
#pragma once

#include <cstdint>

#include "linsolve_internal.h"

namespace linsolve {

class borrowed_matrix {
public:
    // A square matrix of the type's format (checked by the caller).
    borrowed_matrix(int type, velm_object *A);
    ~borrowed_matrix();
    borrowed_matrix(const borrowed_matrix &) = delete;
    borrowed_matrix &operator=(const borrowed_matrix &) = delete;

    bool ok() const { return assembled_; }
    lis_matrix get() const { return M_; }
    // Stored entries: the compressed-row count, n*n for a dense matrix.
    int64_t entries() const { return entries_; }

private:
    lis_matrix M_ = nullptr;
    bool assembled_ = false;
    int64_t entries_ = 0;
};

class work_vector {
public:
    // n zeros; ok() is false when the memory was refused (reported).
    explicit work_vector(int32_t n);
    ~work_vector() { lis_vector_destroy(v_); }
    work_vector(const work_vector &) = delete;
    work_vector &operator=(const work_vector &) = delete;

    bool ok() const { return v_ != nullptr; }
    lis_vector get() const { return v_; }
    double *values() const { return lis_vector_values(v_); }

private:
    lis_vector v_ = nullptr;
};

} // namespace linsolve
