// Programs that use the client library, run against the real server: the
// Fortran test program and the demo client.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "velm/client.h"
#include "velm_test_server.h"

namespace {

struct ProgramRun {
    int status = -1;
    std::string output; // standard output and standard error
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
    const bool crs = velm_get_format_id(VELM_FORMAT_CRS) >= 0;
    ASSERT_EQ(VELM_FINALIZE(), 0);

    ProgramRun r = run(std::string(FORTRAN_ROUNDTRIP_PATH) + (crs ? " crs" : ""));
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_NE(r.output.find("round trips: ok"), std::string::npos) << r.output;
    // VELM_DEBUG=0: only the error lines of the deliberate failures remain.
    EXPECT_EQ(r.output.find("Request:"), std::string::npos) << r.output;
    if (!crs) return;

    // The matrix the program put with indices from 1, seen from origin 0.
    ASSERT_EQ(VELM_INIT(), 0);
    client_object sf{};
    ASSERT_EQ(VELM_GET(&sf, "sf"), 0);
    ASSERT_EQ(sf.nnz, 5);
    EXPECT_EQ(std::vector<int32_t>(sf.row_ptr, sf.row_ptr + 4), std::vector<int32_t>({0, 2, 3, 5}));
    EXPECT_EQ(std::vector<int32_t>(sf.col_idx, sf.col_idx + 5),
              std::vector<int32_t>({0, 2, 1, 0, 2}));
    std::free(sf.data);
    std::free(sf.row_ptr);
    std::free(sf.col_idx);
    EXPECT_EQ(VELM_FINALIZE(), 0);
}

TEST_F(Programs, DemoPrintsWhatItComputed)
{
    ProgramRun r = run(DEMO_PATH);
    EXPECT_EQ(r.status, 0) << r.output;
    for (const char *expected : {"c =\n    2\n    4\n    6\n    8\n", "d =\n    2\n    3\n",
                                 "At =\n    1 2 3\n    4 5 6\n", "n =\n    4\n"})
        EXPECT_NE(r.output.find(expected), std::string::npos) << expected << "in\n" << r.output;
}

} // namespace
