// Owning wrappers for the library's handles in tests, and a solve of a
// test system through the public interface.
#pragma once

#include <string>
#include <vector>

#include "lis.h"
#include "test_systems.h"

struct vector_handle {
    lis_vector v = nullptr;
    explicit vector_handle(int n);
    explicit vector_handle(const std::vector<double> &values);
    ~vector_handle() { lis_vector_destroy(v); }
    vector_handle(const vector_handle &) = delete;
    vector_handle &operator=(const vector_handle &) = delete;
    std::vector<double> values() const;
};

// A matrix laid over the arrays of a crs_matrix that the caller keeps; the
// arrays are detached before the handle is destroyed.
struct matrix_handle {
    lis_matrix A = nullptr;
    explicit matrix_handle(crs_matrix &M);
    // Column-major dense array of order n.
    matrix_handle(int n, std::vector<double> &dense);
    ~matrix_handle();
    matrix_handle(const matrix_handle &) = delete;
    matrix_handle &operator=(const matrix_handle &) = delete;
};

struct solve_result {
    int code = -1;
    std::vector<double> status;
    std::vector<double> x;
    std::vector<double> history; // status iterations long at most
};

// Options and parameters: the defaults with the option text applied.
struct solver_settings {
    int options[LIS_OPTIONS_LEN] = {};
    double params[LIS_PARAMS_LEN] = {};
    explicit solver_settings(const std::string &text);
    int option(int position) const { return options[position - 1]; }
};

// Solves A x = b from x = 0 with the given options.
solve_result solve(crs_matrix &A, const std::vector<double> &b, const std::string &options);
solve_result solve(lis_matrix A, const std::vector<double> &b, const solver_settings &s);
