// ludirect through the real server: LU without pivoting for "\", "/" and
// the procedure ludirect, its zero pivots and its refusals.
#include "solver_session.h"

using namespace solvertest;

namespace {

class Ludirect : public SolverSession {
public:
    explicit Ludirect(velmtest::ServerOptions options = {}) : SolverSession(std::move(options)) {}
    void SetUp() override
    {
        SolverSession::SetUp();
        exec("prefer ludirect");
    }
};

// Not symmetric; its pivots are 2, 2.5 and 3.4.
Dense nonsymmetric()
{
    return dense_rows({{2, 1, -1}, {1, 3, 2}, {4, 1, 1}});
}

const std::vector<double> solution = {1, -2, 3};

void expect_near(const std::vector<double> &x, const std::vector<double> &y, double tolerance)
{
    ASSERT_EQ(x.size(), y.size());
    for (size_t i = 0; i < x.size(); ++i) EXPECT_NEAR(x[i], y[i], tolerance) << i;
}

// The diagonal matrix of order n in compressed rows.
Crs diagonal(int32_t n)
{
    Crs m;
    m.rows = m.cols = n;
    for (int32_t i = 0; i < n; ++i) {
        m.add(i, 2.0);
        m.end_row();
    }
    return m;
}

} // namespace

TEST_F(Ludirect, ProcedureSolvesInPlaceAndKeepsTheMatrix)
{
    const std::vector<double> b = multiply(nonsymmetric(), solution);
    put("A", nonsymmetric());
    put("S", crs_of(nonsymmetric()));
    put("b", b);
    put("c", b);
    const std::string a_before = snapshot("A"), s_before = snapshot("S");
    const std::string out = exec("ludirect(A, b); ludirect(S, c)");
    EXPECT_EQ(count_of(out, "ludirect: solve_1(0x"), 2) << out;
    expect_near(doubles("b"), solution, 1e-14);
    expect_near(doubles("c"), solution, 1e-14);
    EXPECT_EQ(snapshot("A"), a_before);
    EXPECT_EQ(snapshot("S"), s_before);
}

// "\" gives a new column vector; x / A solves A y = x' and stays a row.
TEST_F(Ludirect, OperatorsSolveWithTheMatrixItself)
{
    const std::vector<double> b = multiply(nonsymmetric(), solution);
    put("A", nonsymmetric());
    put("S", crs_of(nonsymmetric()));
    put("b", b);
    put("r", b, true);
    exec("x = A \\ b; y = S \\ b; u = r / A; w = r / S");
    for (const char *name : {"x", "y", "u", "w"}) {
        const Value v = value(name);
        EXPECT_EQ(v.kind,
                  name[0] == 'x' || name[0] == 'y' ? VELM_KIND_COLUMN_VECTOR : VELM_KIND_ROW_VECTOR)
            << name;
        expect_near(velmtest::as_doubles(v.bytes), solution, 1e-14);
    }
    EXPECT_EQ(doubles("b"), b);
    EXPECT_EQ(doubles("r"), b);
}

// Without pivoting a zero pivot, first or last, ends the solve with one line
// naming its row, although the first matrix is regular.
TEST_F(Ludirect, ZeroPivotsFailWithTheirRowAndLeaveTheVector)
{
    const Dense swap = dense_rows({{0, 1}, {1, 0}}), ones = dense_rows({{1, 1}, {1, 1}});
    put("P", swap);
    put("Pc", crs_of(swap));
    put("Q", ones);
    put("Qc", crs_of(ones));
    put("b", std::vector<double>{1, 2});
    put("r", std::vector<double>{1, 2}, true);
    const struct {
        const char *matrix;
        const char *line;
    } cases[] = {{"P", "ludirect: zero pivot at row 1\n"},
                 {"Pc", "ludirect: zero pivot at row 1\n"},
                 {"Q", "ludirect: zero pivot at row 2\n"},
                 {"Qc", "ludirect: zero pivot at row 2\n"}};
    for (const auto &c : cases) {
        const std::string a = c.matrix;
        // The procedure call adds a line of the server's own.
        EXPECT_EQ(expect_failure("ludirect(" + a + ", b)", "", "FATAL: procedure ludirect failed\n",
                                 {a, "b"}),
                  c.line + std::string("Error: FATAL: procedure ludirect failed\n"))
            << a;
        for (const std::string &text : {"x = " + a + " \\ b", "x = r / " + a})
            EXPECT_EQ(expect_failure(text, "x", c.line, {a, "b", "r"}), c.line) << text;
    }
}

// 1 x 1 matrices come from diag of a scalar.
TEST_F(Ludirect, OneByOneSystems)
{
    put("b", std::vector<double>{10});
    put("c", std::vector<double>{10});
    exec("A = diag(5.0, 0); Z = diag(0.0, 0); x = A \\ b; ludirect(A, c)");
    EXPECT_EQ(doubles("x"), std::vector<double>{2});
    EXPECT_EQ(doubles("c"), std::vector<double>{2});
    expect_failure("ludirect(Z, b)", "", "FATAL: procedure ludirect failed", {"b"});
}

// A column given twice in a row keeps its later value: rows (3, 1), (0, 2),
// not (4, 1), (0, 2).
TEST_F(Ludirect, RepeatedCompressedRowEntryKeepsTheLaterValue)
{
    Crs m;
    m.rows = m.cols = 2;
    m.add(0, 1.0);
    m.add(0, 3.0);
    m.add(1, 1.0);
    m.end_row();
    m.add(1, 2.0);
    m.end_row();
    put("S", m);
    put("b", std::vector<double>{5, 2});
    exec("ludirect(S, b)");
    expect_near(doubles("b"), {4.0 / 3, 1}, 1e-15);
}

// The procedure row is found by name alone: operands of other kinds and
// precisions, and shapes that do not fit, fail with a message and change
// nothing.
TEST_F(Ludirect, ProcedureRefusesWhatItCannotSolve)
{
    put("A", nonsymmetric());
    put("F", nonsymmetric(), 1);
    put("N", dense_rows({{1, 2, 3}, {4, 5, 6}}));
    put("b", std::vector<double>{1, 2, 3});
    put("b2", std::vector<double>{1, 2});
    put("iv", velmtest::vector_of<int32_t>(VELM_PREC_INT, {1, 2, 3}));
    const std::vector<std::string> all = {"A", "F", "N", "b", "b2", "iv"};
    struct Case {
        const char *text, *message;
    } cases[] = {
        {"ludirect(F, b)", "ludirect: unsupported precision\n"},
        {"ludirect(A, iv)", "ludirect: unsupported precision\n"},
        {"ludirect(b, b)", "ludirect: a matrix and a vector are required\n"},
        {"ludirect(A, A)", "ludirect: a matrix and a vector are required\n"},
        {"ludirect(N, b)", "ludirect: not a square matrix\n"},
        {"ludirect(A, b2)", "ludirect: matrix-vector size mismatch\n"},
    };
    for (const Case &c : cases) expect_failure(c.text, "", c.message, all);
    expect_failure("x = N \\ b", "x", "ludirect: not a square matrix\n", all);
}

// The n x n work copy of a compressed-row matrix beyond 2^31 - 1 elements is
// refused before anything is allocated.
TEST_F(Ludirect, DenseCopyBeyondThirtyTwoBitCountsIsRefused)
{
    put("D", diagonal(50000));
    put("v", std::vector<double>(50000, 1.0));
    expect_failure("ludirect(D, v)", "",
                   "ludirect: matrix too large for a dense copy (50000 x 50000)\n", {"D", "v"});
    expect_failure("x = D \\ v", "x", "ludirect: matrix too large for a dense copy", {"D", "v"});
}

class LudirectUnderMemoryLimit : public Ludirect {
public:
    LudirectUnderMemoryLimit() : Ludirect(limited()) {}
    static velmtest::ServerOptions limited()
    {
        velmtest::ServerOptions options;
        options.env.push_back({"VELM_MEMORY_LIMIT", "64M"});
        return options;
    }
};

// 4000 x 4000 doubles are 128 MB: more than the server may hold.
TEST_F(LudirectUnderMemoryLimit, DenseCopyBeyondTheMemoryPolicyIsRefused)
{
    put("D", diagonal(4000));
    put("v", std::vector<double>(4000, 1.0));
    expect_failure("ludirect(D, v)", "", "Error: out of memory (ludirect: 128000000 bytes)\n",
                   {"D", "v"});
    // A dense matrix the server holds, but not twice.
    Dense big{2400, 2400, std::vector<double>(size_t(2400) * 2400, 0.0)};
    put("B", big);
    put("u", std::vector<double>(2400, 1.0));
    expect_failure("ludirect(B, u)", "", "Error: out of memory (ludirect: 46080000 bytes)\n",
                   {"u"});
    put("w", std::vector<double>(200, 1.0));
    put("E", diagonal(200));
    exec("ludirect(E, w)");
    EXPECT_EQ(doubles("w"), std::vector<double>(200, 0.5));
}
