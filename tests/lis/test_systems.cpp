/*
 * Builds sparse test matrices in compressed-row form, or reads them from a folder, and solves
 * named systems directly for a solver's answer to be compared with. Row i occupies positions
 * ptr[i] up to ptr[i + 1] of col and val, with columns counted from 0; the products and the dense
 * solver accept unsorted or repeated columns because they add up what they meet. A lookup by name
 * picks a generator or the file reader, makes b, solves for x and caches the result. The residual
 * and error helpers reduce a computed solution to one relative number.
 */
#include "test_systems.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <stdexcept>
#include <utility>

#include "mmio.h"

crs_matrix poisson_2d(int m)
{
    crs_matrix A;
    A.n = m * m;
    for (int gy = 0; gy < m; ++gy)
        for (int gx = 0; gx < m; ++gx) {
            const int i = gy * m + gx;
            // With m = 3, point 4 gets columns 1, 3, 5, 7 and then 4, while corner 0 gets 1, 3 and
            // then 0. The flags drop neighbours beyond the grid edge; without them i - 1 and i + 1
            // would wrap into the adjacent grid row.
            const std::pair<bool, int> neighbours[] = {
                {gy > 0, i - m}, {gx > 0, i - 1}, {gx + 1 < m, i + 1}, {gy + 1 < m, i + m}};
            for (const auto &[present, j] : neighbours)
                if (present) {
                    A.col.push_back(j);
                    A.val.push_back(-1.0);
                }
            A.col.push_back(i);
            A.val.push_back(4.0);
            // ptr already starts with 0, so appending the end of each row leaves n + 1 entries.
            A.ptr.push_back(static_cast<int>(A.col.size()));
        }
    return A;
}

crs_matrix convection_diffusion_2d(int m, double c, bool upwind)
{
    crs_matrix A;
    A.n = m * m;
    for (int gy = 0; gy < m; ++gy)
        for (int gx = 0; gx < m; ++gx) {
            const int i = gy * m + gx;
            // Upwind differences put the convection on the diagonal instead
            // of the downwind neighbours.
            const double diagonal = upwind ? 4.0 + 2.0 * c : 4.0;
            const double downwind = upwind ? -1.0 : -1.0 + c;
            // Entries are listed in ascending column order, so these rows come out sorted. An
            // interior row adds up to zero either way: for c = -0.5, central differences give 4 -
            // 2 * 0.5 - 2 * 1.5 and upwind ones 3 - 2 * 0.5 - 2 * 1.
            const struct {
                bool present;
                int j;
                double value;
            } neighbours[] = {{gy > 0, i - m, -1.0 - c},
                              {gx > 0, i - 1, -1.0 - c},
                              {true, i, diagonal},
                              {gx + 1 < m, i + 1, downwind},
                              {gy + 1 < m, i + m, downwind}};
            for (const auto &e : neighbours)
                if (e.present) {
                    A.col.push_back(e.j);
                    A.val.push_back(e.value);
                }
            A.ptr.push_back(static_cast<int>(A.col.size()));
        }
    return A;
}

std::string matrix_folder()
{
    return VELM_MATRIX_DIR;
}

crs_matrix read_matrix(const std::string &name)
{
    crs_matrix A;
    const std::string path = matrix_folder() + "/" + name;
    FILE *f = std::fopen(path.c_str(), "rb");
    if (!f) throw std::runtime_error("cannot open " + path);
    mm_header h{};
    double *values = nullptr;
    int *row_ptr = nullptr, *col_idx = nullptr;
    // The order matters: the header call fills h and moves past the size line, and the second call
    // relies on both.
    const bool ok =
        mm_read_header(f, &h) == 0 && mm_read_crs(f, &h, &values, &row_ptr, &col_idx) == 0;
    std::fclose(f);
    if (!ok) throw std::runtime_error("cannot read " + path);
    A.n = h.rows;
    A.ptr.assign(row_ptr, row_ptr + h.rows + 1);
    // The last row start is the number of stored entries. h.entries would be too small for a
    // symmetric file, whose off-diagonal lines are each stored twice.
    A.col.assign(col_idx, col_idx + row_ptr[h.rows]);
    A.val.assign(values, values + row_ptr[h.rows]);
    std::free(values);
    std::free(row_ptr);
    std::free(col_idx);
    return A;
}

std::vector<double> row_sums(const crs_matrix &A)
{
    std::vector<double> s(A.n, 0.0);
    for (int i = 0; i < A.n; ++i)
        for (int k = A.ptr[i]; k < A.ptr[i + 1]; ++k) s[i] += A.val[k];
    return s;
}

std::vector<double> multiply(const crs_matrix &A, const std::vector<double> &x)
{
    std::vector<double> y(A.n, 0.0);
    for (int i = 0; i < A.n; ++i)
        for (int k = A.ptr[i]; k < A.ptr[i + 1]; ++k) y[i] += A.val[k] * x[A.col[k]];
    return y;
}

std::vector<double> direct_solve(const crs_matrix &A, const std::vector<double> &b)
{
    const int n = A.n;
    std::vector<double> a(static_cast<std::size_t>(n) * n, 0.0), x = b;
    auto at = [&](int i, int j) -> double & { return a[static_cast<std::size_t>(i) * n + j]; };
    // Repeated entries are added, just as in multiply, so both see the same matrix.
    for (int i = 0; i < n; ++i)
        for (int k = A.ptr[i]; k < A.ptr[i + 1]; ++k) at(i, A.col[k]) += A.val[k];
    for (int k = 0; k < n; ++k) {
        int p = k;
        // The largest remaining entry of column k becomes the pivot, which keeps |l| at most 1.
        // Pivots are divided by without a test, so A must be nonsingular.
        for (int i = k + 1; i < n; ++i)
            if (std::fabs(at(i, k)) > std::fabs(at(p, k))) p = i;
        if (p != k) {
            for (int j = 0; j < n; ++j) std::swap(at(k, j), at(p, j));
            std::swap(x[k], x[p]);
        }
        for (int i = k + 1; i < n; ++i) {
            const double l = at(i, k) / at(k, k);
            if (l == 0.0) continue;
            // Column k below the pivot keeps its old values, since no later result depends on
            // them.
            for (int j = k + 1; j < n; ++j) at(i, j) -= l * at(k, j);
            x[i] -= l * x[k];
        }
    }
    for (int i = n - 1; i >= 0; --i) {
        double s = x[i];
        for (int j = i + 1; j < n; ++j) s -= at(i, j) * x[j];
        x[i] = s / at(i, i);
    }
    return x;
}

double norm2(const std::vector<double> &x)
{
    double s = 0.0;
    for (double v : x) s += v * v;
    return std::sqrt(s);
}

double relative_residual(const crs_matrix &A, const std::vector<double> &x,
                         const std::vector<double> &b)
{
    std::vector<double> r = multiply(A, x);
    for (int i = 0; i < A.n; ++i) r[i] = b[i] - r[i];
    return norm2(r) / norm2(b);
}

double relative_error(const std::vector<double> &x, const std::vector<double> &y)
{
    double diff = 0.0, size = 0.0;
    // The scale comes from y, so y is the reference and needs a nonzero entry: x = {1, 2.5}
    // against y = {1, 2} gives 0.5 / 2 = 0.25.
    for (std::size_t i = 0; i < x.size(); ++i) {
        diff = std::max(diff, std::fabs(x[i] - y[i]));
        size = std::max(size, std::fabs(y[i]));
    }
    return diff / size;
}

std::vector<double> cosine_rhs(int n)
{
    constexpr double pi = 3.141592653589793;
    std::vector<double> b(n);
    for (int i = 0; i < n; ++i) b[i] = std::cos(pi / (n - 1) * i);
    return b;
}

const reference_system *reference(const std::string &name)
{
    // Map elements do not move when others are inserted, so pointers handed out earlier stay
    // valid.
    static std::map<std::string, reference_system> systems;
    auto found = systems.find(name);
    if (found == systems.end()) {
        reference_system s;
        s.error_bound = 1e-7;
        if (name == "poisson") {
            s.A = poisson_2d(20);
        } else if (name == "convection_diffusion") {
            s.A = convection_diffusion_2d(20, -0.5);
        } else {
            s.A = read_matrix(name);
            if (name == "494_bus.mtx") s.error_bound = 1e-4;
        }
        // Order 0 skips the solve but is still cached, and the return below turns it into null.
        if (s.A.n > 0) {
            s.b = cosine_rhs(s.A.n);
            s.x = direct_solve(s.A, s.b);
        }
        found = systems.emplace(name, std::move(s)).first;
    }
    return found->second.A.n > 0 ? &found->second : nullptr;
}
