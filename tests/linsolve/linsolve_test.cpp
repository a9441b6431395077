// The module linsolve through the real server: its variables and constants,
// solves of collection matrices against a direct solution, the vector rows,
// norm2 and the residual history, and the ways a solve fails.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "crs_session.h"
#include "crs_wire.h"

using namespace crstest;
using velmtest::Connection;
using velmtest::Server;

namespace {

// Codes for the kind and precision of values sent over the connection, as they are compared below.
constexpr int32_t kind_scalar = 1, kind_column = 4, kind_row = 8, kind_matrix = 16;
constexpr int32_t prec_double = 2, prec_complex = 4, prec_double_complex = 8, prec_int = 16;

// x with A x = b, A row-major of order n, by Gaussian elimination with
// partial pivoting.
std::vector<double> direct_solve(std::vector<double> A, std::vector<double> b)
{
    // Both arguments are copies, so the elimination can overwrite them. The matrix must be
    // nonsingular, for a zero pivot would be divided by. For [[4 1] [1 3]] and b = (1, 2) the
    // factor is 0.25, the second row becomes 0 2.75 with 1.75 on the right, and x is (1/11, 7/11).
    const size_t n = b.size();
    for (size_t k = 0; k < n; ++k) {
        // Takes the entry of largest magnitude in column k, from row k down, as pivot. This avoids
        // a zero pivot where another row offers a better one and keeps the factors f at most 1 in
        // magnitude.
        size_t p = k;
        for (size_t i = k + 1; i < n; ++i)
            if (std::fabs(A[i * n + k]) > std::fabs(A[p * n + k])) p = i;
        for (size_t j = 0; j < n; ++j) std::swap(A[k * n + j], A[p * n + j]);
        // The right-hand side has to follow the row exchange. The unknowns keep their order, as no
        // columns are exchanged.
        std::swap(b[k], b[p]);
        for (size_t i = k + 1; i < n; ++i) {
            const double f = A[i * n + k] / A[k * n + k];
            for (size_t j = k; j < n; ++j) A[i * n + j] -= f * A[k * n + j];
            b[i] -= f * b[k];
        }
    }
    std::vector<double> x(n);
    // Counts from n - 1 down to 0 with an unsigned index. The test comes before the decrement, so
    // the loop also ends properly for n = 0.
    for (size_t i = n; i-- > 0;) {
        double s = b[i];
        for (size_t j = i + 1; j < n; ++j) s -= A[i * n + j] * x[j];
        x[i] = s / A[i * n + i];
    }
    return x;
}

// Largest difference divided by the largest magnitude in y, the reference. For x = (1, 2.2) and y
// = (1, 2) that is 0.2 / 2 = 0.1. x must be at least as long as y, and y must not be all zeros.
double relative_error(const std::vector<double> &x, const std::vector<double> &y)
{
    double d = 0, m = 0;
    for (size_t i = 0; i < y.size(); ++i) {
        d = std::max(d, std::fabs(x[i] - y[i]));
        m = std::max(m, std::fabs(y[i]));
    }
    return d / m;
}

// Turns the row-major order of dense_of into the column-major order in which dense matrices are
// sent. It works for square matrices of order n alone.
std::vector<double> transposed(const std::vector<double> &row_major, size_t n)
{
    std::vector<double> out(row_major.size());
    for (size_t i = 0; i < n; ++i)
        for (size_t j = 0; j < n; ++j) out[j * n + i] = row_major[i * n + j];
    return out;
}

// A right-hand side that is the same in each run, with values between -0.5 and 1.5. Another phase
// gives another vector, so mixed-up columns or rows can be told apart.
std::vector<double> sample_rhs(size_t n, double phase = 0.0)
{
    std::vector<double> b(n);
    for (size_t i = 0; i < n; ++i) b[i] = std::cos(0.37 * (double)i + phase) + 0.5;
    return b;
}

// A matrix of the collection, or nothing (rows == 0) without the folder.
Crs collection(const std::string &name)
{
    return read_matrix_market(velmtest::matrix_dir() + "/" + name);
}

// [[4 1] [1 3]]
Crs small_spd()
{
    // Symmetric and positive definite with determinant 11, so b = (1, 2) has the exact solution
    // (1/11, 7/11), which the report test expects.
    return make_crs<double>(prec_double, 2, 2,
                            {{0, 0, 4.0}, {0, 1, 1.0}, {1, 0, 1.0}, {1, 1, 3.0}});
}

// A session in which linsolve is the preferred module. The helpers put a matrix in compressed-row
// or dense form, so one test body can cover both, and read back variables and the server's output.
class Linsolve : public CrsSession {
public:
    void SetUp() override
    {
        CrsSession::SetUp();
        if (HasFatalFailure()) return;
        // Has to be sent before any operator is used: several tests look for linsolve's own
        // function names in the output.
        exec("prefer linsolve");
    }
    // Writes after the statement was sent. The server flushes its standard
    // output after it has replied; a reply to the next request follows it.
    std::string out_since(size_t before)
    {
        // No test defines _flushed, so a plain 404 is the expected reply. Its purpose is to come
        // after the flush.
        EXPECT_EQ(conn->request("<_flushed\n"), "404 Not Found\n");
        // before is the size of the output taken ahead of the statement. The output only grows, so
        // the position stays valid.
        return server.out().substr(before);
    }
    std::string err_since(size_t before)
    {
        EXPECT_EQ(conn->request("<_flushed\n"), "404 Not Found\n");
        return server.err().substr(before);
    }

    // T has to match the precision the server holds under this name, because the bytes are read as
    // elements of T.
    template <class T> std::vector<T> elements(const std::string &name)
    {
        return values_as<T>(value(name).bytes);
    }
    // The vector of the latest solve. Entry 0 is the return code (LIS_STATUS_RET is 1, counted
    // from 1), entry 1 the iteration count and entry 2 the residual norm.
    std::vector<double> status() { return elements<double>("lis_status"); }

    void put_dense(const std::string &name, const Crs &m)
    {
        // The order passed on is the number of rows, so m must be square. The test of failing
        // solves skips its dense form for a matrix that is not.
        put_value(name, dense_matrix(m.rows, m.cols, transposed(dense_of<double>(m), m.rows)));
    }
    // Puts A in the given form; "crs" or "dense".
    void put_matrix(const std::string &name, const Crs &m, const std::string &form)
    {
        // Any text other than "crs" means dense; a misspelt form would not be noticed here.
        if (form == "crs")
            put(name, m);
        else
            put_dense(name, m);
    }
    // The matrix's bytes as the server holds them.
    std::string snapshot(const std::string &name, const std::string &form)
    {
        // Structure and values are joined into one string, so a single comparison catches a
        // changed index as well as a changed value. The factor 4 is the size of an int32_t.
        if (form == "crs") {
            const Crs m = matrix(name);
            std::string s(reinterpret_cast<const char *>(m.row_ptr.data()), m.row_ptr.size() * 4);
            s.append(reinterpret_cast<const char *>(m.col_idx.data()), m.col_idx.size() * 4);
            return s + m.values;
        }
        int32_t rows = 0, cols = 0;
        std::string bytes;
        EXPECT_EQ(get_dense(*conn, name, &rows, &cols, &bytes), "200 OK\n");
        return bytes;
    }
};

// ---------------------------------------------------------------- start-up

struct constant_case {
    const char *name;
    int32_t value;
};

TEST_F(Linsolve, StartUpVariablesHoldTheLibraryDefaults)
{
    const Connection::Value options = value("lis_options");
    EXPECT_EQ(options.kind, kind_column);
    EXPECT_EQ(options.precision, prec_int);
    ASSERT_EQ(options.dims, std::vector<int32_t>{15});
    const std::vector<int32_t> o = values_as<int32_t>(options.bytes);
    // The option numbers count from 1 while the C++ vector counts from 0, hence the - 1, which
    // keeps the numbers of the constants visible.
    EXPECT_EQ(o[14 - 1], 0) << "padding is never set";
    EXPECT_EQ(o[1 - 1], 2) << "BiCG";
    EXPECT_EQ(o[3 - 1], 1000) << "maxiter";
    EXPECT_EQ(o[5 - 1], 40) << "restart";
    const Connection::Value params = value("lis_params");
    EXPECT_EQ(params.kind, kind_column);
    EXPECT_EQ(params.precision, prec_double);
    ASSERT_EQ(params.dims, std::vector<int32_t>{11});
    EXPECT_EQ(values_as<double>(params.bytes)[0], 1e-12);
    EXPECT_EQ(conn->request("<lis_status\n"), "404 Not Found\n") << "created by the first solve";
}

TEST_F(Linsolve, ConstantsHoldTheirValues)
{
    const constant_case cases[] = {
        {"LIS_PARAMS_RESID", 1},     {"LIS_PARAMS_SSOR_W", 9},   {"LIS_PARAMS_PW", 11},
        {"LIS_OPTIONS_SOLVER", 1},   {"LIS_OPTIONS_MAXITER", 3}, {"LIS_OPTIONS_PADDING", 14},
        {"LIS_OPTIONS_ISLEVEL", 15}, {"LIS_STATUS_RET", 1},      {"LIS_STATUS_ITIMES", 6},
        {"LIS_SOLVER_CG", 1},        {"LIS_SOLVER_GPBICG", 6},   {"LIS_SOLVER_ORTHOMIN", 8},
        {"LIS_SOLVER_GMRES", 9},     {"LIS_SOLVER_QMR", 7},      {"LIS_SOLVER_SOR", 12},
        {"LIS_PRECON_TYPE_NONE", 0}, {"LIS_PRECON_TYPE_ILU", 2}, {"LIS_PRECON_TYPE_RIC2S", 8},
        {"LIS_SCALE_SYMM_DIAG", 2},  {"LIS_PRINT_NONE", 0},      {"LIS_PRINT_ALL", 3},
    };
    for (const constant_case &c : cases) {
        // The constants are ordinary variables of the server, fetched by name like any other. A
        // sample from each group is checked, with low and high numbers among them.
        const Connection::Value v = value(c.name);
        EXPECT_EQ(v.kind, kind_scalar) << c.name;
        EXPECT_EQ(v.precision, prec_int) << c.name;
        // Must hold before element 0 is read, as the conversion yields nothing to index for an
        // empty reply.
        ASSERT_EQ(v.bytes.size(), 4u) << c.name;
        EXPECT_EQ(values_as<int32_t>(v.bytes)[0], c.value) << c.name;
    }
}

// Starts a server of its own instead of using the fixture, because the environment has to be in
// place before the module sets up its variables.
TEST(LinsolveStartUp, OptionTextFromTheEnvironment)
{
    velmtest::ServerOptions options;
    // The text maps onto the two vectors: -i cg gives option 1 the value 1, -p ilu option 2 the
    // value 2, -maxiter option 3 the value 77, and -tol the first parameter 1e-9.
    options.env = {{"LIS_OPTIONS", "-i cg -p ilu -maxiter 77 -tol 1e-9"}};
    Server server(options);
    ASSERT_TRUE(server.started());
    Connection c(server.port());
    c.handshake();
    Connection::Value v;
    ASSERT_EQ(c.get("lis_options", &v), "200 OK\n");
    const std::vector<int32_t> o = values_as<int32_t>(v.bytes);
    EXPECT_EQ(o[0], 1);
    EXPECT_EQ(o[1], 2);
    EXPECT_EQ(o[2], 77);
    ASSERT_EQ(c.get("lis_params", &v), "200 OK\n");
    EXPECT_EQ(values_as<double>(v.bytes)[0], 1e-9);
}

// ------------------------------------------------------------------ solves

struct solver_case {
    // Becomes part of the test's name, so it may hold letters, digits and underscores only and
    // must be unique.
    const char *label;
    const char *matrix;
    const char *settings; // statements on lis_options and lis_params
    // Bounds the error of the solution, not the residual. The residual limit is 1e-10 throughout,
    // but the conditioning of a matrix decides how much of it shows in x: the 494_bus cases allow
    // 1e-4, the others 1e-7.
    double error_bound;
};

// A case sets just the options it names, and the rest keep their start-up values. So "cg" raises
// the iteration limit to 5000, while the other cases run with 1000.
const solver_case solver_cases[] = {
    {"cg", "494_bus.mtx",
     "lis_options[LIS_OPTIONS_SOLVER] = LIS_SOLVER_CG; lis_options[LIS_OPTIONS_MAXITER] = 5000",
     1e-4},
    {"cg_ilu_scaled", "494_bus.mtx",
     "lis_options[LIS_OPTIONS_SOLVER] = LIS_SOLVER_CG; "
     "lis_options[LIS_OPTIONS_PRECON] = LIS_PRECON_TYPE_ILU; "
     "lis_options[LIS_OPTIONS_SCALE] = LIS_SCALE_SYMM_DIAG",
     1e-4},
    {"bicgstab", "cage5.mtx", "lis_options[LIS_OPTIONS_SOLVER] = LIS_SOLVER_BICGSTAB", 1e-7},
    {"bicgstab_ilu", "cage5.mtx",
     "lis_options[LIS_OPTIONS_SOLVER] = LIS_SOLVER_BICGSTAB; "
     "lis_options[LIS_OPTIONS_PRECON] = LIS_PRECON_TYPE_ILU",
     1e-7},
    {"gmres", "cage5.mtx", "lis_options[LIS_OPTIONS_SOLVER] = LIS_SOLVER_GMRES", 1e-7},
    {"gmres_ssor", "cage5.mtx",
     "lis_options[LIS_OPTIONS_SOLVER] = LIS_SOLVER_GMRES; "
     "lis_options[LIS_OPTIONS_PRECON] = LIS_PRECON_TYPE_SSOR",
     1e-7},
    {"gauss_seidel", "cage5.mtx", "lis_options[LIS_OPTIONS_SOLVER] = LIS_SOLVER_GS", 1e-7},
    {"cg_saamg", "494_bus.mtx",
     "lis_options[LIS_OPTIONS_SOLVER] = LIS_SOLVER_CG; "
     "lis_options[LIS_OPTIONS_PRECON] = LIS_PRECON_TYPE_SAAMG",
     1e-4},
    {"bicgstab_saamg", "cage5.mtx",
     "lis_options[LIS_OPTIONS_SOLVER] = LIS_SOLVER_BICGSTAB; "
     "lis_options[LIS_OPTIONS_PRECON] = LIS_PRECON_TYPE_SAAMG",
     1e-7},
    {"cg_ric2s", "494_bus.mtx",
     "lis_options[LIS_OPTIONS_SOLVER] = LIS_SOLVER_CG; "
     "lis_options[LIS_OPTIONS_PRECON] = LIS_PRECON_TYPE_RIC2S",
     1e-4},
    {"bicgstab_hybrid", "cage5.mtx",
     "lis_options[LIS_OPTIONS_SOLVER] = LIS_SOLVER_BICGSTAB; "
     "lis_options[LIS_OPTIONS_PRECON] = LIS_PRECON_TYPE_HYBRID; "
     "lis_options[LIS_OPTIONS_PSOLVER] = LIS_SOLVER_GMRES; lis_options[LIS_OPTIONS_PMAXITER] = 5",
     1e-7},
    {"gmres_is", "cage5.mtx",
     "lis_options[LIS_OPTIONS_SOLVER] = LIS_SOLVER_GMRES; "
     "lis_options[LIS_OPTIONS_PRECON] = LIS_PRECON_TYPE_IS; lis_params[LIS_PARAMS_ALPHA] = 0.5",
     1e-7},
    {"bicgstab_sai", "west0067.mtx",
     "lis_options[LIS_OPTIONS_SOLVER] = LIS_SOLVER_BICGSTAB; "
     "lis_options[LIS_OPTIONS_PRECON] = LIS_PRECON_TYPE_SAI",
     1e-7},
};

// The parameter pairs a solver case with a matrix form, so each case runs once on a compressed-row
// matrix and once on a dense one.
class LinsolveSolvers : public Linsolve,
                        public testing::WithParamInterface<std::tuple<solver_case, const char *>> {
};

TEST_P(LinsolveSolvers, MatchTheDirectSolutionAndLeaveTheMatrixAlone)
{
    const auto &[c, form] = GetParam();
    const Crs A = collection(c.matrix);
    const size_t n = (size_t)A.rows;
    const std::vector<double> b = sample_rhs(n);
    // The reference comes from the local matrix and never passes through the server, so it is
    // independent of the module.
    const std::vector<double> exact = direct_solve(dense_of<double>(A), b);
    put_matrix("A", A, form);
    put_value("b", velmtest::vector_double(b));
    // Taken before the solve, for comparison at the end.
    const std::string before = snapshot("A", form);
    // The tolerance is set after the case's own settings, and the same for all cases. It is also
    // the bound for the residual checked below.
    exec(std::string(c.settings) + "; lis_params[LIS_PARAMS_RESID] = 1.0e-10");
    const size_t out_before = server.out().size();
    exec("x = A \\ b");
    const std::string out = out_since(out_before);
    // The name of the function that ran ends in the matrix form. Finding it shows that the solve
    // took place on this form and not on a converted matrix in another function.
    const std::string solver = std::string("linsolve: linsolve_solve_") + form + "(0x";
    EXPECT_NE(out.find(solver), std::string::npos) << out;
    const Connection::Value x = value("x");
    EXPECT_EQ(x.kind, kind_column);
    EXPECT_LE(relative_error(values_as<double>(x.bytes), exact), c.error_bound) << server.err();
    const std::vector<double> s = status();
    // Return code 0 for success, at least one iteration, and a residual within the tolerance set
    // above.
    EXPECT_EQ(s[0], 0.0);
    EXPECT_GT(s[1], 0.0);
    EXPECT_LE(s[2], 1e-10);
    // Scaling, as in cg_ilu_scaled, changes coefficients. If that happened on the server's own
    // arrays, the bytes would differ here.
    EXPECT_EQ(snapshot("A", form), before) << "the solve changed the server's matrix";
}

INSTANTIATE_TEST_SUITE_P(Collection, LinsolveSolvers,
                         testing::Combine(testing::ValuesIn(solver_cases),
                                          testing::Values("crs", "dense")),
                         [](const auto &info) {
                             // Gives names such as cg_ilu_scaled_dense. Googletest rejects
                             // duplicate names and characters other than letters, digits and
                             // underscores.
                             return std::string(std::get<0>(info.param).label) + "_" +
                                    std::get<1>(info.param);
                         });

TEST_F(Linsolve, ReportLinesFollowASuccessfulSolve)
{
    put("A", small_spd());
    put_value("b", velmtest::vector_double({1.0, 2.0}));
    const size_t before = server.out().size();
    exec("x = A \\ b");
    const std::string out = out_since(before);
    const std::vector<double> x = values_as<double>(value("x").bytes);
    EXPECT_NEAR(x[0], 1.0 / 11, 1e-12);
    EXPECT_NEAR(x[1], 7.0 / 11, 1e-12);
    const std::vector<double> s = status();
    ASSERT_EQ(s.size(), 6u);
    EXPECT_EQ(s[0], 0.0);
    // The number of iterations depends on the solver, so it is read from lis_status, and the
    // report lines are checked against it rather than against a fixed count.
    const long k = (long)s[1];
    EXPECT_GT(k, 0);
    EXPECT_NE(out.find("linsolve: #iters = " + std::to_string(k) + "\n"), std::string::npos) << out;
    EXPECT_NE(out.find(" sec (precon: "), std::string::npos) << out;
    char line[100];
    // Formats the residual the way the module prints it, so the two texts can be compared although
    // the printed number is rounded.
    std::snprintf(line, sizeof line, "linsolve: ||b-Ax|| = %.6e\n", s[2]);
    EXPECT_NE(out.find(line), std::string::npos) << out;
    // 4n + k (2 nnz + 12 n + 3) operations in units of 2^20
    std::snprintf(line, sizeof line, "linsolve: %lf Mflop, ",
                  (4.0 * 2 + (double)k * (2.0 * 4 + 12.0 * 2 + 3)) / 1048576.0);
    // With n = 2 and nnz = 4 the count is 8 + 35 k. Two iterations would give 78 operations, which
    // prints as 0.000074.
    EXPECT_NE(out.find(line), std::string::npos) << out;
}

TEST_F(Linsolve, EveryColumnOfAMatrixRightHandSide)
{
    const Crs A = collection("cage5.mtx");
    const size_t n = (size_t)A.rows, m = 3;
    std::vector<double> B;
    for (size_t j = 0; j < m; ++j) {
        const std::vector<double> column = sample_rhs(n, (double)j);
        // Appending one column after another yields column-major storage. Each has another phase,
        // so solutions stored in the wrong column would be seen.
        B.insert(B.end(), column.begin(), column.end());
    }
    // Set once for both forms, since the options stay in force between solves.
    exec("lis_options[LIS_OPTIONS_SOLVER] = LIS_SOLVER_BICGSTAB; lis_params[LIS_PARAMS_RESID] = "
         "1.0e-11");
    for (const char *form : {"crs", "dense"}) {
        put_matrix("A", A, form);
        put_value("B", dense_matrix((int32_t)n, (int32_t)m, B));
        exec("X = A \\ B");
        int32_t rows = 0, cols = 0;
        std::string bytes;
        ASSERT_EQ(get_dense(*conn, "X", &rows, &cols, &bytes), "200 OK\n") << form;
        EXPECT_EQ(rows, (int32_t)n);
        EXPECT_EQ(cols, (int32_t)m);
        const std::vector<double> X = values_as<double>(bytes);
        for (size_t j = 0; j < m; ++j) {
            // Column j takes up the n elements from j * n, in B as in X.
            const std::vector<double> b(B.begin() + j * n, B.begin() + (j + 1) * n);
            const std::vector<double> x(X.begin() + j * n, X.begin() + (j + 1) * n);
            EXPECT_LE(relative_error(x, direct_solve(dense_of<double>(A), b)), 1e-8)
                << form << " column " << j;
        }
    }
}

// x / A solves A y = x^T; a matrix X on the left is transposed first.
TEST_F(Linsolve, DivisionSolvesWithTheTransposedLeftOperand)
{
    const Crs A = collection("cage5.mtx");
    const size_t n = (size_t)A.rows;
    const std::vector<double> b = sample_rhs(n), c = sample_rhs(n, 1.0);
    // The reference solutions use A itself and not its transpose, because of how the module
    // defines the division. cage5.mtx would give other numbers with the transpose if it is not
    // symmetric.
    const std::vector<double> xb = direct_solve(dense_of<double>(A), b);
    const std::vector<double> xc = direct_solve(dense_of<double>(A), c);
    std::vector<double> L(2 * n); // 2 x n, column-major: rows b^T and c^T
    for (size_t k = 0; k < n; ++k) {
        // Column k of the 2 x n matrix occupies elements 2k and 2k + 1, which take the k-th
        // elements of b and c.
        L[2 * k] = b[k];
        L[2 * k + 1] = c[k];
    }
    exec("lis_options[LIS_OPTIONS_SOLVER] = LIS_SOLVER_GMRES; lis_params[LIS_PARAMS_RESID] = "
         "1.0e-11");
    for (const char *form : {"crs", "dense"}) {
        put_matrix("A", A, form);
        // The last argument makes this a row vector, which the division needs on its left.
        put_value("r", velmtest::vector_double(b, true));
        put_value("L", dense_matrix(2, (int32_t)n, L));
        const size_t before = server.out().size();
        exec("y = r / A; Y = L / A");
        EXPECT_NE(out_since(before).find(std::string("linsolve_divide_") + form),
                  std::string::npos);
        const Connection::Value y = value("y");
        // The result for a row vector is a row again. For the 2 x n matrix L it is n x 2, with a
        // solution in each column instead of each row.
        EXPECT_EQ(y.kind, kind_row) << form;
        EXPECT_LE(relative_error(values_as<double>(y.bytes), xb), 1e-8) << form;
        int32_t rows = 0, cols = 0;
        std::string bytes;
        ASSERT_EQ(get_dense(*conn, "Y", &rows, &cols, &bytes), "200 OK\n") << form;
        EXPECT_EQ(rows, (int32_t)n);
        EXPECT_EQ(cols, 2);
        const std::vector<double> Y = values_as<double>(bytes);
        // Y is column-major: the first n elements answer the first row of L, the other n the
        // second.
        EXPECT_LE(relative_error({Y.begin(), Y.begin() + n}, xb), 1e-8) << form;
        EXPECT_LE(relative_error({Y.begin() + n, Y.end()}, xc), 1e-8) << form;
    }
}

// ------------------------------------------------------ failures and limits

TEST_F(Linsolve, IterationLimitKeepsItsStatusAndHistory)
{
    const Crs A = collection("494_bus.mtx");
    put("A", A);
    put_value("b", velmtest::vector_double(sample_rhs((size_t)A.rows)));
    // LIS_PRINT_MEM has the residuals kept for get_residual_history. Nine iterations are too few
    // for this matrix, so the solve stops at the limit.
    exec("lis_options[LIS_OPTIONS_SOLVER] = LIS_SOLVER_CG; lis_options[LIS_OPTIONS_MAXITER] = 9; "
         "lis_options[LIS_OPTIONS_OUTPUT] = LIS_PRINT_MEM");
    expect_failure("x = A \\ b", "x", "linsolve: too many iterations (limit = 9)\n");
    const std::vector<double> s = status();
    // Code 4 stands for the iteration limit. The count ends one past the limit, at 10, while the
    // history holds the 9 iterations that ran; its last element is the residual in lis_status.
    EXPECT_EQ(s[0], 4.0);
    EXPECT_EQ(s[1], 10.0);
    exec("h = get_residual_history(); h2 = lis_get_residual_history()");
    const Connection::Value h = value("h");
    EXPECT_EQ(h.kind, kind_column);
    EXPECT_EQ(h.precision, prec_double);
    ASSERT_EQ(h.dims, std::vector<int32_t>{9});
    EXPECT_EQ(values_as<double>(h.bytes).back(), s[2]);
    EXPECT_EQ(value("h2").bytes, h.bytes);

    // The option is looked at when the history is asked for: with LIS_PRINT_OUT the call is
    // refused, although a solve with history came before.
    exec("lis_options[LIS_OPTIONS_OUTPUT] = LIS_PRINT_OUT");
    expect_failure("h3 = get_residual_history()", "h3",
                   "linsolve: residual history not available\n");
}

TEST_F(Linsolve, HistoryNeedsAStatus)
{
    // Set first, because with an output option that keeps no history the call would fail with
    // another message, as the preceding test shows.
    exec("lis_options[LIS_OPTIONS_OUTPUT] = LIS_PRINT_ALL");
    expect_failure("h = get_residual_history()", "h", "linsolve: lis_status not found\n");
    // Two elements in place of six: the variable exists now, but its shape is wrong, which brings
    // a different message.
    exec("lis_status = {1.0, 2.0}");
    expect_failure("h = get_residual_history()", "h", "linsolve: broken lis_status\n");
}

// lis_status belongs to the client: an iteration count at the edge of int
// after a breakdown or the iteration limit leaves no history to hand out.
TEST_F(Linsolve, HistoryFromAStatusWithTheLeastIterationCount)
{
    // After the iteration limit the history is one shorter than the count, 9 for 10 in the test
    // above. One less than -2147483648 has no value in a 32-bit int, so this count must be turned
    // down.
    exec("lis_options[LIS_OPTIONS_OUTPUT] = LIS_PRINT_MEM; kept = 7.0");
    for (const char *ret : {"4.0", "2.0"}) {
        exec(std::string("lis_status = {") + ret + ", -2147483648.0, 0.0, 0.0, 0.0, 0.0}");
        expect_failure("h = get_residual_history()", "h",
                       "linsolve: no residual history available\n");
    }
    // Reading an unrelated variable shows that the server still answers and its data are intact.
    EXPECT_EQ(values_as<double>(value("kept").bytes), std::vector<double>{7.0});
}

struct failure_case {
    const char *label;
    const char *settings;
    Crs matrix;
    std::vector<double> rhs;
    const char *line;
    // A third value is in use: -2 asks for just any nonzero code, for a case whose way of failing
    // is not fixed.
    double ret; // lis_status(1) afterwards; -1 for no solve
};

std::vector<failure_case> failure_cases()
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // [[0 1] [1 0]] is nonsingular, so the system has a solution. The breakdown comes from methods
    // that divide by the diagonal, not from the system.
    const Crs zero_diagonal = make_crs<double>(prec_double, 2, 2, {{0, 1, 1.0}, {1, 0, 1.0}});
    // Row 1 (counted from 0) has no entries, so the matrix is singular, and with 1 on the
    // right-hand side there is no solution.
    const Crs empty_row = make_crs<double>(prec_double, 3, 3, {{0, 0, 2.0}, {2, 2, 2.0}});
    const Crs with_nan = make_crs<double>(prec_double, 2, 2, {{0, 0, nan}, {1, 1, 1.0}});
    return {
        {"restart_zero",
         "lis_options[LIS_OPTIONS_SOLVER] = LIS_SOLVER_GMRES; "
         "lis_options[LIS_OPTIONS_RESTART] = 0",
         small_spd(),
         {1, 2},
         "linsolve: illegal LIS_OPTIONS\n",
         1},
        {"negative_maxiter",
         "lis_options[LIS_OPTIONS_MAXITER] = -1",
         small_spd(),
         {1, 2},
         "linsolve: illegal LIS_OPTIONS\n",
         1},
        {"unknown_solver",
         "lis_options[LIS_OPTIONS_SOLVER] = 99",
         small_spd(),
         {1, 2},
         "linsolve: illegal LIS_OPTIONS\n",
         1},
        {"jacobi_zero_diagonal",
         "lis_options[LIS_OPTIONS_SOLVER] = LIS_SOLVER_JACOBI",
         zero_diagonal,
         {1, 0},
         "linsolve: breakdown\n",
         2},
        {"ilu_zero_pivot",
         "lis_options[LIS_OPTIONS_PRECON] = LIS_PRECON_TYPE_ILU",
         zero_diagonal,
         {1, 0},
         "linsolve: breakdown\n",
         2},
        {"saamg_zero_diagonal",
         "lis_options[LIS_OPTIONS_PRECON] = LIS_PRECON_TYPE_SAAMG",
         zero_diagonal,
         {1, 0},
         "SA-AMG preconditioner: zero diagonal element",
         2},
        {"is_zero_diagonal",
         "lis_options[LIS_OPTIONS_PRECON] = LIS_PRECON_TYPE_IS",
         zero_diagonal,
         {1, 0},
         "lis: I+S preconditioner: zero diagonal element in row 1\nlinsolve: breakdown\n",
         2},
        {"nan_in_rhs",
         "lis_options[LIS_OPTIONS_SOLVER] = LIS_SOLVER_CG",
         small_spd(),
         {nan, 1},
         "linsolve: breakdown\n",
         2},
        {"nan_in_matrix",
         "lis_options[LIS_OPTIONS_SOLVER] = LIS_SOLVER_BICGSTAB",
         with_nan,
         {1, 1},
         "linsolve: breakdown\n",
         2},
        {"empty_row",
         "lis_options[LIS_OPTIONS_SOLVER] = LIS_SOLVER_GMRES",
         empty_row,
         {1, 1, 1},
         "linsolve: ",
         -2},
        {"not_square",
         "",
         make_crs<double>(prec_double, 2, 3, {{0, 0, 1.0}, {1, 1, 1.0}}),
         {1, 1, 1},
         "linsolve: not a square matrix\n",
         -1},
        // found by the server before the module is called
        {"vector_length", "", small_spd(), {1, 2, 3}, "matrix-vector size mismatch\n", -1},
    };
}

TEST_F(Linsolve, FailedSolvesSayWhyAndKeepTheirStatus)
{
    // A copy of the untouched options, from which each case starts afresh. Otherwise an illegal
    // value such as solver 99 would carry over into the cases after it.
    exec("startup = lis_options");
    for (const failure_case &c : failure_cases()) {
        SCOPED_TRACE(c.label);
        for (const char *form : {"crs", "dense"}) {
            // put_dense can transpose square matrices only, so the 2 x 3 case runs in
            // compressed-row form alone.
            if (std::string(form) == "dense" && c.matrix.rows != c.matrix.cols) continue;
            put_matrix("A", c.matrix, form);
            put_value("b", velmtest::vector_double(c.rhs));
            // 9.0 is not among the codes expected below. If it is still there afterwards, no solve
            // has written its status. The options are restored before the case's settings, which
            // would otherwise be lost.
            exec("lis_options = startup; lis_status = {9.0, 9.0, 9.0, 9.0, 9.0, 9.0}");
            // Cases with empty settings send no statement at all.
            if (*c.settings) exec(c.settings);
            expect_failure("x = A \\ b", "x", c.line);
            const double ret = status()[0];
            // A refusal ahead of the solve leaves the 9.0 in place, as for not_square and
            // vector_length. Once a solve has begun, its code has to be stored even though x is
            // not created.
            if (c.ret == -1)
                EXPECT_EQ(ret, 9.0) << form << ": no solve ran";
            else if (c.ret == -2)
                EXPECT_NE(ret, 0.0) << form;
            else
                EXPECT_EQ(ret, c.ret) << form;
        }
    }
}

TEST_F(Linsolve, MatrixRightHandSideOfTheWrongHeight)
{
    put("A", small_spd());
    // Three rows against a matrix of order 2. The expected message has no linsolve prefix, like
    // the one for a vector of the wrong length.
    put_value("B", dense_matrix(3, 2, {1, 2, 3, 4, 5, 6}));
    expect_failure("X = A \\ B", "X", "matrix-matrix size mismatch\n");
}

// ------------------------------------------------------- broken variables

TEST_F(Linsolve, BrokenVariablesAreReportedAndTheStartUpValuesUsed)
{
    put("A", small_spd());
    put_value("b", velmtest::vector_double({1.0, 2.0}));
    // Each breaks one property of the start-up vector, an int column of 15: the first is a row of
    // three elements, the second is one element short, the third has the right length but is
    // double.
    const char *const breakages[] = {
        "lis_options = {1, 2, 3}'",
        "lis_options = {1:14}",
        "lis_options = {1:15} * 1.0",
    };
    for (const char *breakage : breakages) {
        exec(breakage);
        // Measured after the assignment, so the message must come from the solve itself.
        const size_t before = server.err().size();
        exec("x = A \\ b");
        EXPECT_NE(err_since(before).find("linsolve: broken lis_options (ignored)\n"),
                  std::string::npos)
            << breakage;
        EXPECT_EQ(value("x").dims, std::vector<int32_t>{2}) << breakage << " ends the solve";
        // Moves the broken vector away. After the last round there is no lis_options, and the next
        // solve creates it from the start-up values, so below lis_params is the only broken one.
        exec("rename lis_options broken");
    }
    exec("lis_params = {1, 2}");
    size_t before = server.err().size();
    exec("x = A \\ b");
    EXPECT_NE(err_since(before).find("linsolve: broken lis_params (ignored)\n"), std::string::npos);
    // A scalar cannot take the six status values. The solve must still deliver y and report on
    // standard error that the status was ignored.
    exec("lis_status = 5");
    before = server.err().size();
    exec("y = A \\ b");
    EXPECT_NE(err_since(before).find("linsolve: broken lis_status (ignored)\n"), std::string::npos);
    EXPECT_EQ(value("y").dims, std::vector<int32_t>{2});
    EXPECT_EQ(value("lis_status").kind, kind_scalar) << "left as the client made it";
}

TEST_F(Linsolve, RenamedOptionsAreCreatedAgainFromTheStartUpValues)
{
    const std::string startup = value("lis_options").bytes;
    // The change is made before the renaming, so it goes along with mine. The solve must then
    // build lis_options from the start-up values, not from the vector last in use.
    exec("lis_options[LIS_OPTIONS_MAXITER] = 3; rename lis_options mine");
    put("A", small_spd());
    put_value("b", velmtest::vector_double({1.0, 2.0}));
    exec("x = A \\ b");
    EXPECT_EQ(value("lis_options").bytes, startup);
    EXPECT_EQ(values_as<int32_t>(value("mine").bytes)[2], 3);
}

// ------------------------------------------------------ vectors and norms

TEST_F(Linsolve, VectorRowsChangeTheirOperandInPlace)
{
    // The rows are 2 0 1, 0 3 0 and -1 0 4. With v = (1, -2, 0.5) the product is 2 + 0.5 = 2.5, 3
    // * -2 = -6 and -1 + 2 = 1. These numbers are exact in binary, so the results can be compared
    // for equality.
    const Crs A = make_crs<double>(
        prec_double, 3, 3, {{0, 0, 2.0}, {0, 2, 1.0}, {1, 1, 3.0}, {2, 0, -1.0}, {2, 2, 4.0}});
    put("C", A);
    put_dense("D", A);
    put_value("v", velmtest::vector_double({1.0, -2.0, 0.5}));
    put_value("w", velmtest::vector_double({4.0, 8.0, 16.0}));
    struct vector_case {
        const char *statement;
        // The module function expected to run. Its name is looked for in the output, as the right
        // numbers alone would not show which module computed them.
        const char *entry;
        std::vector<double> expected;
    };
    const vector_case cases[] = {
        {"x = 2.0 * v", "linsolve_mul_scalar_vector", {2, -4, 1}},
        {"x = v * -3.0", "linsolve_mul_vector_scalar", {-3, 6, -1.5}},
        {"x = v + w", "linsolve_add_vector_vector", {5, 6, 16.5}},
        {"x = v - w", "linsolve_sub_vector_vector", {-3, -10, -15.5}},
        {"x = C * v", "linsolve_matvec_crs", {2.5, -6, 1}},
        {"x = D * v", "linsolve_matvec_dense", {2.5, -6, 1}},
    };
    for (const vector_case &c : cases) {
        const size_t before = server.out().size();
        exec(c.statement);
        EXPECT_NE(out_since(before).find(std::string("linsolve: ") + c.entry + "(0x"),
                  std::string::npos)
            << c.statement;
        EXPECT_EQ(values_as<double>(value("x").bytes), c.expected) << c.statement;
    }
    EXPECT_EQ(values_as<double>(value("v").bytes), (std::vector<double>{1.0, -2.0, 0.5}))
        << "named operands are copied before the module changes them";
}

TEST_F(Linsolve, ProductWithANonSquareMatrixFails)
{
    // The 2 x 3 matrix fits the vector of three, so the sizes agree. It is the module that insists
    // on a square matrix, its products being made in place of the operand.
    put("C", make_crs<double>(prec_double, 2, 3, {{0, 0, 1.0}, {1, 2, 1.0}}));
    put_value("v", velmtest::vector_double({1.0, 2.0, 3.0}));
    const size_t before = server.out().size();
    exec("x = C * v");
    // Stands in for expect_failure here, since the message is looked for on standard output and
    // not on standard error.
    EXPECT_EQ(conn->request("<x\n"), "404 Not Found\n");
    EXPECT_NE(out_since(before).find("linsolve: call_matvec: not a square matrix\n"),
              std::string::npos);
}

TEST_F(Linsolve, Norm2OfEveryVectorPrecision)
{
    // The vectors are chosen so that the norms are whole numbers and can be compared exactly. For
    // complex elements the magnitude counts: |3+4i| = 5 and |12i| = 12 give the square root of 25
    // + 144, which is 13.
    put_value("d", velmtest::vector_double({3.0, 4.0}));
    put_value("r", velmtest::vector_double({3.0, 4.0}, true));
    put_value("k", vector_of<int32_t>(prec_int, {3, 4}, false));
    put_value("z", vector_of<std::complex<float>>(prec_complex, {{3, 4}, {0, 0}}, false));
    put_value("zz", vector_of<std::complex<double>>(prec_double_complex, {{3, 4}, {0, 12}}, false));
    exec("a = norm2(d); b = norm2(r); c = norm2(k); e = norm2(z); f = norm2(zz)");
    for (const auto &[name, expected] : std::vector<std::pair<std::string, double>>{
             {"a", 5}, {"b", 5}, {"c", 5}, {"e", 5}, {"f", 13}}) {
        const Connection::Value v = value(name);
        EXPECT_EQ(v.kind, kind_scalar) << name;
        // The result is double whatever the precision of the vector, int and single-precision
        // complex included.
        EXPECT_EQ(v.precision, prec_double) << name;
        EXPECT_EQ(values_as<double>(v.bytes)[0], expected) << name;
    }
}

} // namespace
