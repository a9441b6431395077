// Programs that use the client library, run against the real server: the
// Fortran test program and the demo client.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "velm/client.h"
#include "velm_test_server.h"

namespace {

struct ProgramRun {
    int status = -1;
    std::string output;  // standard output and standard error
};

ProgramRun run(const std::string &command)
{
    ProgramRun r;
    FILE *pipe = popen((command + " 2>&1").c_str(), "r");
    if (!pipe) return r;
    char buffer[4096];
    std::size_t got;
    while ((got = fread(buffer, 1, sizeof buffer, pipe)) > 0) r.output.append(buffer, got);
    int status = pclose(pipe);
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

// A server whose rendezvous file the programs find.
class Programs : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(server_.started()) << server_.err();
        setenv("USERPROFILE", server_.dir().c_str(), 1);
        setenv("VELM_DEBUG", "0", 1);
    }

    velmtest::Server server_;
};

TEST_F(Programs, FortranRoundTripsEveryKindAndPrecision)
{
    // A vector from a C caller for the program to fetch.
    ASSERT_EQ(VELM_INIT(), 0);
    double v[3] = {1, 2, 3};
    client_object obj{};
    obj.kind = VELM_KIND_COLUMN_VECTOR;
    obj.precision = VELM_PREC_DOUBLE;
    obj.vector_length = 3;
    obj.data = v;
    ASSERT_EQ(VELM_PUT("fromc", &obj), 0);
    ASSERT_EQ(VELM_FINALIZE(), 0);

    ProgramRun r = run(FORTRAN_ROUNDTRIP_PATH);
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_NE(r.output.find("round trips: ok"), std::string::npos) << r.output;
    // VELM_DEBUG=0: only the error lines of the deliberate failures remain.
    EXPECT_EQ(r.output.find("Request:"), std::string::npos) << r.output;
}

TEST_F(Programs, DemoPrintsWhatItComputed)
{
    ProgramRun r = run(DEMO_PATH);
    EXPECT_EQ(r.status, 0) << r.output;
    for (const char *expected : {"c =\n    2\n    4\n    6\n    8\n", "d =\n    2\n    3\n",
                                 "At =\n    1 2 3\n    4 5 6\n", "n =\n    4\n"})
        EXPECT_NE(r.output.find(expected), std::string::npos) << expected << "in\n" << r.output;
}

}  // namespace
