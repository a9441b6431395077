// The language's arithmetic over the default modules, through the real
// server: a conjugate-gradient solve written as statements, as remote
// clients run it.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "velm_test_server.h"

using velmtest::Connection;
using velmtest::Server;
using Value = velmtest::Connection::Value;

namespace {

// The matrix is symmetric positive definite, so in exact arithmetic conjugate gradients end after
// two steps, one per unknown, at x = (1/11, 7/11): 4/11 + 7/11 = 1 and 1/11 + 21/11 = 2.
TEST(ArithServer, ConjugateGradientStepsSolveADenseSystem)
{
    Server server;
    ASSERT_TRUE(server.started()) << server.err();
    Connection c(server.port());
    c.handshake();
    const char *program[] = {
        "A = {4.0, 1.0; 1.0, 3.0}; b = {1.0, 2.0}; x = {0.0, 0.0}",
        "r = b - A * x; p = r; rho = r' * r",
    };
    for (const char *text : program) ASSERT_EQ(c.exec(text), "200 OK\n") << text;
    // beta divides rho_new by the old rho, so rho is replaced last. The first step has rho = 5 and
    // p' * q = 20, hence alpha = 0.25 and x = (0.25, 0.5); the second has alpha = 4/11.
    for (int k = 0; k < 2; ++k)
        ASSERT_EQ(c.exec("q = A * p; alpha = rho / (p' * q); x = x + alpha * p; "
                         "r = r - alpha * q; rho_new = r' * r; beta = rho_new / rho; "
                         "p = r + beta * p; rho = rho_new"),
                  "200 OK\n");
    ASSERT_EQ(c.exec("n = length(x); e = sqrt(rho); y = -x'"), "200 OK\n");
    Value v;
    ASSERT_EQ(c.get("x", &v), "200 OK\n");
    ASSERT_EQ(v.kind, VELM_KIND_COLUMN_VECTOR);
    const std::vector<double> x = velmtest::as_doubles(v.bytes);
    ASSERT_EQ(x.size(), 2u);
    EXPECT_NEAR(x[0], 1.0 / 11, 1e-12);
    EXPECT_NEAR(x[1], 7.0 / 11, 1e-12);
    ASSERT_EQ(c.get("y", &v), "200 OK\n");
    EXPECT_EQ(v.kind, VELM_KIND_ROW_VECTOR);
    EXPECT_NEAR(velmtest::as_doubles(v.bytes)[1], -7.0 / 11, 1e-12);
    ASSERT_EQ(c.get("n", &v), "200 OK\n");
    EXPECT_EQ(v.precision, VELM_PREC_INT);
    ASSERT_EQ(c.get("e", &v), "200 OK\n");
    // rho is r' * r after the last step, so e is the norm of the updated residual, zero but for
    // rounding.
    EXPECT_LT(velmtest::as_doubles(v.bytes)[0], 1e-12);
    EXPECT_EQ(server.err().find("Error"), std::string::npos) << server.err();
}

} // namespace
