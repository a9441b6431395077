// gefasolve through the real server: the procedure linpack, its report
// lines, its singular case and its refusals.
#include "solver_session.h"

using namespace solvertest;

namespace {

class Gefasolve : public SolverSession {
public:
    void SetUp() override
    {
        SolverSession::SetUp();
        exec("prefer gefasolve");
    }
};

// The number after head on its line in out, or NaN when the line is missing.
double number_after(const std::string &out, const std::string &head)
{
    const size_t at = out.find(head);
    if (at == std::string::npos) return std::nan("");
    return std::strtod(out.c_str() + at + head.size(), nullptr);
}

} // namespace

// Partial pivoting solves what elimination without it cannot; the residual
// is that of the server's own matrix, and t is the time reported.
TEST_F(Gefasolve, PermutationAndNonsymmetricSystemsAreSolved)
{
    const Dense swap = dense_rows({{0, 1}, {1, 0}});
    const Dense A = dense_rows({{1, 2, -1}, {4, 1, 1}, {2, -3, 5}});
    put("P", swap);
    put("A", A);
    put("p", std::vector<double>{3, 7});
    const std::vector<double> b = multiply(A, {1, -2, 3});
    put("b", b);

    const std::string out = exec("linpack(P, p, x, t)");
    EXPECT_NE(out.find("gefasolve: linpack(0x"), std::string::npos) << out;
    EXPECT_NE(out.find("||b-Ax|| = 0.000000e+00\n"), std::string::npos) << out;
    EXPECT_EQ(doubles("x"), (std::vector<double>{7, 3}));
    const Value t = value("t");
    EXPECT_EQ(t.kind, VELM_KIND_SCALAR);
    EXPECT_EQ(t.precision, VELM_PREC_DOUBLE);
    double seconds = -1;
    std::memcpy(&seconds, t.bytes.data(), sizeof seconds);
    EXPECT_GE(seconds, 0.0);
    EXPECT_NEAR(number_after(out, "computation time: "), seconds, 5e-4) << out;

    const std::string a_before = snapshot("A"), b_before = snapshot("b");
    const std::string out3 = exec("linpack(A, b, y, s)");
    EXPECT_LT(number_after(out3, "||b-Ax|| = "), 1e-13) << out3;
    EXPECT_LT(relative_residual(A, b, doubles("y")), 1e-15);
    EXPECT_EQ(snapshot("A"), a_before);
    EXPECT_EQ(snapshot("b"), b_before);
}

// Two equal rows: the info line, then the solve runs on and the call
// succeeds with non-finite values.
TEST_F(Gefasolve, SingularMatrixIsReportedAndTheCallSucceeds)
{
    put("S", dense_rows({{1, 2}, {1, 2}}));
    put("b", std::vector<double>{1, 1});
    const size_t err_before = server.err().size();
    const std::string out = exec("linpack(S, b, x, t)");
    const std::string err = server.err().substr(err_before);
    EXPECT_NE(err.find("gefasolve: linpack: info > 0\n"), std::string::npos) << err;
    EXPECT_EQ(err.find("FATAL"), std::string::npos) << err;
    EXPECT_NE(out.find("computation time: "), std::string::npos) << out;
    EXPECT_FALSE(std::isfinite(number_after(out, "||b-Ax|| = "))) << out;
    const std::vector<double> x = doubles("x");
    ASSERT_EQ(x.size(), 2u);
    EXPECT_FALSE(std::isfinite(x[0]) && std::isfinite(x[1]));
    EXPECT_TRUE(assigned("t"));
}

// Refusals end the call before anything is computed: no out argument is
// set and the operands stay as they were.
TEST_F(Gefasolve, RefusalsSetNothing)
{
    const Dense A = dense_rows({{2, 1}, {1, 3}});
    put("A", A);
    put("F", A, 1);
    put("N", dense_rows({{1, 2, 3}, {4, 5, 6}}));
    put("S", crs_of(A));
    put("b", std::vector<double>{1, 2});
    put("b3", std::vector<double>{1, 2, 3});
    put("r", std::vector<double>{1, 2}, true);
    const std::vector<std::string> all = {"A", "F", "N", "S", "b", "b3", "r"};
    struct Case {
        const char *text, *message;
        bool silent; // no line of the module's own
    } cases[] = {
        {"linpack(F, b, x, t)", "gefasolve: unsupported precision\n", false},
        {"linpack(N, b3, x, t)", "gefasolve: not a square matrix\n", false},
        {"linpack(A, b3, x, t)", "gefasolve: matrix-vector size mismatch\n", false},
        {"linpack(A, r, x, t)", "FATAL: procedure linpack failed\n", true},
        {"linpack(S, b, x, t)", "FATAL", true},
    };
    for (const Case &c : cases) {
        const std::string err = expect_failure(c.text, "x", c.message, all);
        EXPECT_FALSE(assigned("t")) << c.text;
        if (c.silent) {
            EXPECT_EQ(err.find("gefasolve:"), std::string::npos) << c.text << ": " << err;
        }
    }
}
