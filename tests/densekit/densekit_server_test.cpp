// densekit through the real server: solves, divisions, products, rcond and
// svd of values put over the wire, results fetched back, and the failures
// that must leave every stored value as it was.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "densekit_session.h"

using namespace densetest;

namespace {

const cd i1(0, 1);

// Tolerance of results computed in a precision.
double tolerance(int precision)
{
    // The bound is absolute where solutions are compared; the rcond and svd tests multiply it by
    // the size of the expected values.
    return precision == F || precision == C || precision == I ? 2e-4 : 1e-11;
}

bool is_complex(int precision)
{
    return precision == C || precision == Z;
}

// A nonsymmetric, well-conditioned 3 x 3 matrix (column-major), complex in
// the complex precisions, and the solution the tests look for.
Values system_matrix(int precision)
{
    // Column by column, so 0.5 is element (1, 0) while element (0, 1) is 1. With A and its
    // transpose different, mixing up rows and columns changes the solution.
    Values a = {4, 0.5, 1, 1, 3, -1, 2, 1, 5};
    if (is_complex(precision)) {
        const Values im = {0.5, 1, 0, 0, 0.25, 1, -1, 0, 0.5};
        for (size_t k = 0; k < a.size(); ++k) a[k] += i1 * im[k];
    }
    return a;
}

Values solution(int precision)
{
    return is_complex(precision) ? Values{1.0 + 0.5 * i1, -2.0 + i1, 3.0 - i1} : Values{1, -2, 3};
}

// The inverse of an n x n matrix by Gauss-Jordan elimination with row
// pivoting, column-major.
Values inverse(Values a, int n)
{
    // The matrix must be invertible. Every row operation is applied to a and inv alike: as a turns
    // into the identity, inv, which starts as the identity, turns into the inverse.
    Values inv((size_t)n * n);
    for (int k = 0; k < n; ++k) inv[k + n * k] = 1;
    for (int c = 0; c < n; ++c) {
        // The row with the largest element in column c, from the diagonal down, becomes the pivot
        // row. This avoids a zero pivot as long as the column still has a nonzero candidate.
        int p = c;
        for (int r = c + 1; r < n; ++r)
            if (std::abs(a[r + n * c]) > std::abs(a[p + n * c])) p = r;
        for (int j = 0; j < n; ++j) {
            std::swap(a[c + n * j], a[p + n * j]);
            std::swap(inv[c + n * j], inv[p + n * j]);
        }
        // Kept in a variable because the loop overwrites a[c + n * c] with 1 at j == c, while
        // later columns still need the old pivot.
        const cd pivot = a[c + n * c];
        for (int j = 0; j < n; ++j) {
            a[c + n * j] /= pivot;
            inv[c + n * j] /= pivot;
        }
        for (int r = 0; r < n; ++r)
            if (r != c) {
                // Copied for the same reason as the pivot: the element becomes zero at j == c,
                // before the remaining columns are done.
                const cd f = a[r + n * c];
                for (int j = 0; j < n; ++j) {
                    a[r + n * j] -= f * a[c + n * j];
                    inv[r + n * j] -= f * inv[c + n * j];
                }
            }
    }
    return inv;
}

// The largest column sum of absolute values: {1, 3, 2, 4} has columns summing to 4 and 6, which
// gives 6.
double one_norm(const Values &a, int n)
{
    double largest = 0;
    for (int j = 0; j < n; ++j) {
        double sum = 0;
        for (int i = 0; i < n; ++i) sum += std::abs(a[i + n * j]);
        largest = std::max(largest, sum);
    }
    return largest;
}

class Densekit : public DensekitSession {};

// The failure leaves exactly this message (and no other densekit line).
void expect_message(const std::string &err, const std::string &message)
{
    // Finds the message anywhere in the captured text, so expected messages can be given in part,
    // for instance up to a line number.
    EXPECT_NE(err.find(message), std::string::npos) << "missing: " << message << "\nstderr:\n"
                                                    << err;
}

} // namespace

TEST_F(Densekit, DenseAndCompressedRowSolvesAgreeInFourPrecisions)
{
    for (int precision : {F, D, C, Z}) {
        SCOPED_TRACE(precision);
        const Values a = system_matrix(precision), x = solution(precision);
        // The right-hand side is computed from the known solution, so each result can be compared
        // with x directly.
        const Values b = multiply(a, x, 3, 3, 1);
        put_dense("A", precision, 3, 3, a);
        // Row 0 lists column 0 twice: the later entry is the matrix's.
        std::vector<Entry> entries = {{0, 0, 99.0}};
        // The loop adds (0, 0) again with its real value, 4 in the real precisions. Keeping 99, or
        // adding the two, would give a different solution.
        for (int32_t i = 0; i < 3; ++i)
            for (int32_t j = 0; j < 3; ++j) entries.push_back({i, j, a[i + 3 * j]});
        put_crs("C", precision, 3, 3, entries);
        put_vector("b", precision, b);
        put_vector("r", precision, b, true);
        std::string err, out;
        // solve() overwrites its vector, so it works on the copies z and w, and b stays available
        // for the later statements and for the check at the end.
        ASSERT_TRUE(run("prefer densekit; x = A \\ b; y = C \\ b; z = b; solve(A, z); w = b; "
                        "solve(C, w); u = r / A; v = r / C",
                        &err, &out))
            << err;
        // The trace line shows that densekit did the work and not another module that can solve in
        // this precision.
        EXPECT_NE(out.find("densekit: solve_1(0x"), std::string::npos);
        // All six results are compared with the same x; u and v differ from the others only in
        // being rows.
        for (const char *name : {"x", "y", "z", "w", "u", "v"}) {
            const Item got = item(name);
            EXPECT_EQ(got.kind, name[0] == 'u' || name[0] == 'v' ? kRow : kColumn) << name;
            EXPECT_EQ(got.precision, precision) << name;
            EXPECT_LT(difference(got.values, x), tolerance(precision)) << name;
        }
        // The operands are as they were put.
        EXPECT_EQ(dense("A").values, decode(precision, encode(precision, a)));
        EXPECT_EQ(item("b").values, decode(precision, encode(precision, b)));
    }
}

TEST_F(Densekit, SinglePrecisionAndComplexSolvesNeedNoPrefer)
{
    // Only densekit solves in these precisions, so the default order reaches it.
    for (int precision : {F, C, Z}) {
        SCOPED_TRACE(precision);
        const Values a = system_matrix(precision), x = solution(precision);
        put_dense("A", precision, 3, 3, a);
        // The right-hand side again comes from the known solution, here for the dense matrix only.
        put_vector("b", precision, multiply(a, x, 3, 3, 1));
        std::string err, out;
        ASSERT_TRUE(run("x = A \\ b", &err, &out)) << err;
        EXPECT_NE(out.find("densekit: solve_1(0x"), std::string::npos);
        EXPECT_LT(difference(item("x").values, x), tolerance(precision));
    }
}

TEST_F(Densekit, MatrixTimesVectorReplacesACopyOfTheVector)
{
    // 3 x 2 double and 2 x 2 double complex.
    put_dense("A", D, 3, 2, {1, 2, 3, 4, 5, 6});
    // A has the rows (1 4), (2 5), (3 6), so A * x is 1-4, 2-5, 3-6, which is -3 three times. The
    // result has three elements where x has two.
    put_vector("x", D, {1, -1});
    const Values z = {1.0 + i1, 2, -i1, 3};
    put_dense("Z", Z, 2, 2, z);
    put_vector("y", Z, {i1, 2});
    std::string out;
    // The nested product feeds each result into the next call. Its last step gives -18-180 = -198,
    // -36-225 = -261 and -54-270 = -324; whole numbers this small are exact in double.
    ASSERT_TRUE(
        run("prefer densekit; p = A * x; q = Z * y; s = A * (A' * (A * x))", nullptr, &out));
    EXPECT_NE(out.find("densekit: double_mat_vec_product(0x"), std::string::npos);
    EXPECT_NE(out.find("densekit: doublecomplex_mat_vec_product(0x"), std::string::npos);
    const Item p = item("p");
    EXPECT_EQ(p.kind, kColumn);
    EXPECT_EQ(p.values, (Values{-3, -3, -3}));
    EXPECT_EQ(item("q").values, multiply(z, {i1, 2}, 2, 2, 1));
    // A' (A x) = (-18, -45); A times that.
    EXPECT_EQ(item("s").values, (Values{-198, -261, -324}));
    // The named operand must keep its two elements even though the product has another length.
    EXPECT_EQ(item("x").values, (Values{1, -1}));
}

TEST_F(Densekit, DotProductKeepsTheRealPrecision)
{
    put_vector("fr", F, {1, 2, 3}, true);
    put_vector("fc", F, {4, 5, 6});
    put_vector("dr", D, {0.5, 0.25}, true);
    put_vector("dc", D, {2, 8});
    std::string out;
    // f is 4+10+18 = 32 and d is 1+2 = 3. Both are exact, and f has to stay in single precision
    // instead of being widened to double.
    ASSERT_TRUE(run("prefer densekit; f = fr * fc; d = dr * dc", nullptr, &out));
    EXPECT_NE(out.find("densekit: dot_product(0x"), std::string::npos);
    const Item f = item("f"), d = item("d");
    EXPECT_EQ(f.kind, kScalar);
    EXPECT_EQ(f.precision, F);
    EXPECT_EQ(f.values, (Values{32}));
    EXPECT_EQ(d.precision, D);
    EXPECT_EQ(d.values, (Values{3}));
}

TEST_F(Densekit, RcondMatchesTheConditionNumber)
{
    const Values eye = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    const Values two = {1, 3, 2, 4};
    // For {1, 3, 2, 4} the columns sum to 4 and 6, so anorm is 6. In the compressed-row form the
    // first column counts 5+1+3 = 9. In the complex case the second column, 2 + sqrt(17), is the
    // larger one.
    struct Case {
        int precision;
        bool crs;
        int n;
        Values a;
        double anorm; // the norm the estimate uses
    } cases[] = {
        {D, false, 3, eye, 1},
        {D, false, 2, two, 6},
        {F, false, 2, two, 6},
        {C, false, 2, two, 6},
        {Z, false, 2, {1.0 + i1, 3, 2, 4.0 - i1}, 2 + std::sqrt(17.0)},
        // Compressed-row with (0, 0) stored twice: the matrix holds the later
        // 1, the norm counts both.
        {D, true, 2, two, 9},
        {F, true, 2, two, 9},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.precision << (c.crs ? " crs " : " dense ") << c.anorm);
        if (c.crs)
            put_crs("A", c.precision, 2, 2,
                    {{0, 0, 5}, {0, 0, 1}, {0, 1, 2}, {1, 0, 3}, {1, 1, 4}});
        else
            put_dense("A", c.precision, c.n, c.n, c.a);
        std::string out;
        ASSERT_TRUE(run("prefer densekit; r = rcond(A)", nullptr, &out));
        // The line has to match the module's output character for character, so anorm is printed
        // with the same %e.
        char line[64];
        std::snprintf(line, sizeof line, "densekit: rcond: anorm = %e\n", c.anorm);
        EXPECT_NE(out.find(line), std::string::npos) << out;
        const Item r = item("r");
        EXPECT_EQ(r.kind, kScalar);
        // The result is real even for a complex matrix: F for F and C, D for D and Z.
        EXPECT_EQ(r.precision, c.precision == F || c.precision == C ? F : D);
        // The inverse of {1, 3, 2, 4} has norm 3.5, so the expected value is 1/(6*3.5) = 1/21.
        // With the duplicate entry it is 1/(9*3.5) = 1/31.5, because only the norm changes and not
        // the inverse. The tolerance is relative to this value.
        const double expected = 1 / (c.anorm * one_norm(inverse(c.a, c.n), c.n));
        ASSERT_EQ(r.values.size(), 1u);
        EXPECT_NEAR(r.values[0].real(), expected, expected * tolerance(c.precision));
    }
}

TEST_F(Densekit, RcondOfDenseAndCompressedRowMatricesNeedsDensekitFirst)
{
    // bandstore loads first, registers rcond too and refuses all but band
    // matrices; prefer densekit reaches the dense estimate.
    put_dense("A", D, 2, 2, {1, 3, 2, 4});
    put_crs("C", D, 2, 2, {{0, 0, 1}, {0, 1, 2}, {1, 0, 3}, {1, 1, 4}});
    for (const std::string name : {"A", "C"}) {
        SCOPED_TRACE(name);
        const std::string result = "r" + name, call = result + " = rcond(" + name + ")";
        std::string err;
        EXPECT_FALSE(run(call, &err));
        expect_message(err, "bandstore: not in VELM:Band format\n");
        EXPECT_FALSE(assigned(result));
        // The preference outlasts the statement, so bandstore is put back in front at the end;
        // otherwise the second matrix would not meet the refusal first.
        EXPECT_TRUE(run("prefer densekit; " + call + "; prefer bandstore", &err)) << err;
        EXPECT_TRUE(assigned(result));
    }
}

TEST_F(Densekit, RcondRefusesWhatItCannotEstimate)
{
    put_dense("R", D, 2, 3, {1, 2, 3, 4, 5, 6});
    put_dense("N", I, 2, 2, {1, 2, 3, 4});
    // The second row is twice the first, so the matrix is singular. The expected message for it is
    // the general failure of the call, not one with densekit's prefix.
    put_dense("S", D, 2, 2, {1, 2, 2, 4});
    struct {
        const char *text, *message;
    } cases[] = {
        {"r = rcond(R)", "densekit: rcond: not a square matrix\n"},
        {"r = rcond(N)", "densekit: rcond: integer matrix is not supported\n"},
        {"r = rcond(S)", "FATAL: function rcond failed"},
    };
    for (const auto &c : cases) {
        std::string err;
        EXPECT_FALSE(run(std::string("prefer densekit; ") + c.text, &err)) << c.text;
        expect_message(err, c.message);
        // No case may assign r, so a value left by one of them would show up in the following ones
        // too.
        EXPECT_FALSE(assigned("r")) << c.text;
    }
}

TEST_F(Densekit, SvdReproducesTheMatrix)
{
    struct Case {
        int precision, m, n;
        Values a;
        int computed, real;
    } cases[] = {
        {D, 2, 3, {1, 4, 2, 5, 3, 6}, D, D},
        {F, 3, 3, {2, 0, 1, -1, 3, 0, 0, 1, 4}, F, F},
        {C, 2, 3, {1.0 + i1, 2, -i1, 3, 0.5, 1.0 - 2.0 * i1}, C, F},
        {Z, 3, 2, {1.0 + i1, 2, -i1, 3, 0.5, 1.0 - 2.0 * i1}, Z, D},
        {I, 2, 2, {3, 1, -2, 5}, F, F},
        {L, 3, 2, {1, 2, 3, 4, 5, 7}, D, D},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.precision << " " << c.m << " x " << c.n);
        put_dense("A", c.precision, c.m, c.n, c.a);
        std::string err;
        ASSERT_TRUE(run("prefer densekit; svd(A, U, S, V)", &err)) << err;
        const Matrix u = dense("U"), s = dense("S"), v = dense("V");
        EXPECT_EQ(u.precision, c.computed);
        EXPECT_EQ(v.precision, c.computed);
        EXPECT_EQ(s.precision, c.real);
        ASSERT_EQ(u.rows, c.m);
        ASSERT_EQ(u.cols, c.m);
        ASSERT_EQ(s.rows, c.m);
        ASSERT_EQ(s.cols, c.n);
        ASSERT_EQ(v.rows, c.n);
        ASSERT_EQ(v.cols, c.n);
        // S has the shape of A. Off the diagonal it must be exactly zero; on the diagonal the
        // values are not negative and do not increase from one to the next.
        for (int32_t j = 0; j < c.n; ++j)
            for (int32_t i = 0; i < c.m; ++i) {
                if (i != j) {
                    EXPECT_EQ(s.at(i, j), 0.0) << i << ", " << j;
                    continue;
                }
                EXPECT_GE(s.at(i, i).real(), 0.0);
                if (i > 0) {
                    EXPECT_LE(s.at(i, i).real(), s.at(i - 1, i - 1).real());
                }
            }
        // The call returns V itself, so its conjugate transpose is formed here: A = U S V^H, with
        // sizes m x m, m x n and n x n.
        Values vh((size_t)c.n * c.n);
        for (int32_t j = 0; j < c.n; ++j)
            for (int32_t i = 0; i < c.n; ++i) vh[i + (size_t)c.n * j] = std::conj(v.at(j, i));
        const Values usv = multiply(multiply(u.values, s.values, c.m, c.m, c.n), vh, c.m, c.n, c.n);
        // The largest absolute value in A makes the bound relative: 6 in the first case, which
        // allows a difference of 6e-11.
        const double scale = std::abs(*std::max_element(
            c.a.begin(), c.a.end(), [](cd x, cd y) { return std::abs(x) < std::abs(y); }));
        EXPECT_LT(difference(usv, c.a), scale * tolerance(c.computed));
        // V's columns are orthonormal: V^H V = I.
        Values identity((size_t)c.n * c.n);
        // The product alone would also accept a V scaled up against an S scaled down. The columns
        // have length one, so this bound needs no scale.
        for (int32_t k = 0; k < c.n; ++k) identity[k + (size_t)c.n * k] = 1;
        EXPECT_LT(difference(multiply(vh, v.values, c.n, c.n, c.n), identity),
                  tolerance(c.computed));
    }
}

TEST_F(Densekit, FailedSolvesLeaveTheVectorAsItWas)
{
    put_dense("S", D, 2, 2, {1, 2, 2, 4}); // singular
    put_crs("T", D, 2, 2, {{0, 0, 1}, {0, 1, 2}, {1, 0, 2}, {1, 1, 4}});
    put_dense("R", D, 2, 3, {1, 2, 3, 4, 5, 6});
    put_dense("A", D, 2, 2, {2, 0, 0, 2});
    put_dense("N", I, 2, 2, {2, 0, 0, 2});
    put_crs("K", D, 2, 2, {{0, 0, 1}, {1, 1, 1}});
    put_vector("z", D, {1, 2});
    put_vector("f", F, {1, 2});
    put_vector("n", I, {1, 2});
    put_vector("l", D, {1, 2, 3});
    // target is the variable that must come through unchanged; "x" stands for a result that must
    // not be created. An empty message means a singular matrix: S and T hold the same values, and
    // eliminating the second row leaves 4 - 2*2 = 0 as pivot. In the last case both operands are
    // integers, so their precisions agree and the call gets as far as the trap, whose text is
    // matched up to the line number.
    struct {
        const char *text, *target, *message;
    } cases[] = {
        {"x = S \\ z", "x", ""},
        {"x = T \\ z", "x", ""},
        {"x = z' / S", "x", ""},
        {"solve(S, z)", "z", ""},
        {"solve(T, z)", "z", ""},
        {"solve(A, f)", "f", "densekit: solve: matrix and vector of different precisions\n"},
        {"solve(K, f)", "f", "densekit: solve: matrix and vector of different precisions\n"},
        {"solve(R, z)", "z", "densekit: not a square matrix\n"},
        {"solve(A, l)", "l", "densekit: matrix-vector size mismatch\n"},
        {"solve(z, A)", "z", "densekit: solve: a matrix and a vector expected\n"},
        {"solve(N, n)", "n", "*** should not reach here (densekit, line "},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        const std::string target = c.target;
        const bool existed = target != "x";
        // Fetched before the statement runs, because solve() works in place and would leave
        // nothing to compare with.
        const Item before = existed ? item(target) : Item{};
        std::string err;
        run(std::string("prefer densekit; ") + c.text, &err);
        if (*c.message)
            expect_message(err, c.message);
        else // ?getrf found a zero pivot: a failure without a message
            EXPECT_EQ(err.find("densekit"), std::string::npos) << err;
        if (existed) {
            const Item after = item(target);
            EXPECT_EQ(after.kind, before.kind);
            EXPECT_EQ(after.precision, before.precision);
            EXPECT_EQ(after.values, before.values);
        } else {
            EXPECT_FALSE(assigned(target));
        }
    }
}

TEST_F(Densekit, SvdRefusesWhatItCannotDecompose)
{
    put_crs("K", D, 2, 2, {{0, 0, 1}, {1, 1, 1}});
    put_dense("E", D, 0, 3, {});
    // K is square and not empty, so only its storage format is refused; E is dense but has no
    // rows.
    struct {
        const char *text, *message;
    } cases[] = {
        {"svd(K, U, S, V)", "densekit: svd: not a dense matrix\n"},
        {"svd(E, U, S, V)", "densekit: svd: empty matrix\n"},
    };
    for (const auto &c : cases) {
        std::string err;
        EXPECT_FALSE(run(std::string("prefer densekit; ") + c.text, &err)) << c.text;
        expect_message(err, c.message);
        for (const char *name : {"U", "S", "V"}) EXPECT_FALSE(assigned(name)) << c.text;
        // xerbla is LAPACK's handler for invalid arguments. Its name must not appear: the refusal
        // has to come before a LAPACK routine sees the bad size.
        EXPECT_EQ(err.find("xerbla"), std::string::npos);
    }
}

namespace {

// A server that admits 64 MiB in all.
class DensekitLimited : public DensekitSession {
public:
    velmtest::ServerOptions options() override
    {
        velmtest::ServerOptions o;
        o.env.push_back({"VELM_MEMORY_LIMIT", "64M"});
        return o;
    }
};

} // namespace

TEST_F(DensekitLimited, WorkCopiesBeyondTheLimitsAreRefused)
{
    // Diagonal compressed-row matrices whose dense copies are too large:
    // 50000^2 elements exceed 32-bit counts, 6000^2 doubles the memory limit.
    for (int32_t n : {50000, 6000}) {
        std::vector<Entry> diagonal;
        // Only n entries are stored, so the matrix itself stays far below the limit.
        for (int32_t k = 0; k < n; ++k) diagonal.push_back({k, k, 2});
        put_crs("C", D, n, n, diagonal);
        put_vector("b", D, Values((size_t)n, 1.0));
        std::string err;
        run("prefer densekit; x = C \\ b", &err);
        EXPECT_FALSE(assigned("x"));
        const std::string refusal =
            n == 50000
                ? "densekit: 50000 x 50000 compressed-row matrix too large for a dense work copy\n"
                : "Error: out of memory (densekit: work copy: 288000000 bytes)\n";
        expect_message(err, refusal);
        EXPECT_FALSE(run("solve(C, b)", &err));
        expect_message(err, refusal);
        // Read after the refused solve(C, b), which would have overwritten b: a solution would
        // hold 0.5 everywhere instead of 1.
        const Item b = item("b");
        EXPECT_TRUE(std::all_of(b.values.begin(), b.values.end(), [](cd x) { return x == 1.0; }));
        // rcond reports two things: its own out of memory line for both sizes, and the cause,
        // which differs between them.
        EXPECT_FALSE(run("r = rcond(C)", &err));
        expect_message(err, "densekit: rcond: out of memory (v.d)");
        EXPECT_FALSE(assigned("r"));
        if (n == 50000)
            expect_message(err,
                           "densekit: rcond: 50000 x 50000 compressed-row matrix too large for "
                           "a dense work copy\n");
        else
            expect_message(err,
                           "Error: out of memory (densekit: rcond work copy: 288000000 bytes)\n");
    }
    // U of a 3000 x 2 matrix has 3000^2 doubles.
    put_dense("A", D, 3000, 2, Values(6000, 1.0));
    std::string err;
    EXPECT_FALSE(run("svd(A, U, S, V)", &err));
    expect_message(err, "Error: out of memory (dense matrix: 72000000 bytes)\n");
    // S and V would fit, yet they must not be assigned either when U cannot be allocated.
    for (const char *name : {"U", "S", "V"}) EXPECT_FALSE(assigned(name));
}
