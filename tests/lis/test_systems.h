// Test systems for the solver library: compressed-row matrices built in the
// test or read from the Matrix Market folder, and a dense direct solution.
#pragma once

#include <string>
#include <vector>

struct crs_matrix {
    int n = 0;
    std::vector<int> ptr{0};
    std::vector<int> col;
    std::vector<double> val;
};

// The 5-point Laplacian on an m-by-m grid (order m*m), rows unsorted
// (diagonal last) to exercise the solvers on file-order rows.
crs_matrix poisson_2d(int m);
// -Laplacian + convection on an m-by-m grid: the west and south neighbours
// take -1 - c (c = beta h / 2, the mesh Peclet number). Central differences
// give the east and north ones -1 + c, not symmetric for c != 0; upwind
// differences give them -1 and the diagonal 4 + 2c, a non-symmetric
// M-matrix.
crs_matrix convection_diffusion_2d(int m, double c, bool upwind = false);
// A Matrix Market file of the test folder, or an empty matrix (n = 0) when
// the folder is absent.
crs_matrix read_matrix(const std::string &name);
std::string matrix_folder();

std::vector<double> row_sums(const crs_matrix &A);
std::vector<double> multiply(const crs_matrix &A, const std::vector<double> &x);
// x with A x = b by LU factorisation with partial pivoting of dense A.
std::vector<double> direct_solve(const crs_matrix &A, const std::vector<double> &b);
double norm2(const std::vector<double> &x);
// ||b - A x|| / ||b||
double relative_residual(const crs_matrix &A, const std::vector<double> &x,
                         const std::vector<double> &b);
// max |x - y| / max |y|
double relative_error(const std::vector<double> &x, const std::vector<double> &y);

// cos(pi i / (n - 1)), i = 0 .. n-1.
std::vector<double> cosine_rhs(int n);

// A test system with the cosine right-hand side and its direct solution,
// built once per name: "poisson" (20 by 20), "convection_diffusion" (20 by
// 20, c = -0.5: the flow comes from the east and north) or a file of the
// matrix folder.
struct reference_system {
    crs_matrix A;
    std::vector<double> b, x;
    double error_bound = 0.0; // what the condition number allows at tol 1e-10
};
// Null when the matrix folder is absent.
const reference_system *reference(const std::string &name);
