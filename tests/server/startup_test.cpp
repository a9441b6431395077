// Start-up: the log, the module path and the rendezvous file.
#include <gtest/gtest.h>

#include <sched.h>

#include <filesystem>
#include <fstream>

#include "velm_test_server.h"

using velmtest::Connection;
using velmtest::Server;
using velmtest::ServerOptions;

namespace {

// Checks what the server does between its launch and its first client. Each test steers a start
// through the module path, the environment or a prepared directory, then reads the log, the two
// output streams or the rendezvous file. Where something is made to fail but the start should
// survive, a "V1" request proves that the server still serves. The port test expects no survival,
// so it runs the binary through the shell and reads the captured error text.
TEST(Startup, UnopenableModuleDirectoryIsLoggedAndStartupGoesOn)
{
    ServerOptions o = velmtest::modules_in("/nonexistent-velm-dir");
    Server server(o);
    ASSERT_TRUE(server.started());
    Connection c(server.port());
    EXPECT_EQ(c.request("V1\n"), "200 OK\n");
    const std::string log = server.log();
    EXPECT_NE(log.find("load_modules: cannot open module directory: /nonexistent-velm-dir"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("failed to load modules from /nonexistent-velm-dir\n"), std::string::npos);
    EXPECT_EQ(log.front(), '[');
    EXPECT_NE(server.err().find("Error: some of the modules may not have been loaded\n\n"),
              std::string::npos);
    // Each log line also went to standard error with the same stamp.
    EXPECT_NE(server.err().find(log.substr(0, log.find('\n'))), std::string::npos);
}

TEST(Startup, WithoutALogFileStartupGoesOnAndLoaderFailuresAreNotLogged)
{
    ServerOptions o = velmtest::modules_in("/nonexistent-velm-dir");
    // A directory in the log's place fails to open for writing even for root, which file
    // permissions would not ensure.
    o.prepare = [](const std::string &dir) {
        std::filesystem::create_directory(dir + "/server.log"); // cannot be opened for writing
    };
    Server server(o);
    ASSERT_TRUE(server.started());
    Connection c(server.port());
    EXPECT_EQ(c.request("V1\n"), "200 OK\n");
    const std::string err = server.err();
    // rfind with position 0 matches only at the very start, so this must be the first error text
    // of all.
    EXPECT_EQ(err.rfind("Error: cannot open log file (ignored)\n", 0), 0u) << err;
    EXPECT_EQ(err.find("load_modules"), std::string::npos) << err; // the log drops its lines
    // This summary reaches standard error without the log, so it appears even when the loader's
    // own lines are dropped.
    EXPECT_NE(err.find("Error: some of the modules may not have been loaded\n\n"),
              std::string::npos);
}

TEST(Startup, EmptyEntryEndsTheLoading)
{
    // Splits into "/tmp", an empty entry and "/tmp" again; the empty one is still tried, and the
    // third is never reached.
    ServerOptions o = velmtest::modules_in("/tmp::/tmp");
    Server server(o);
    ASSERT_TRUE(server.started());
    Connection c(server.port());
    EXPECT_EQ(c.request("V1\n"), "200 OK\n");
    const std::string out = server.out();
    EXPECT_NE(out.find("load_modules(\"/tmp\")"), std::string::npos);
    EXPECT_NE(out.find("load_modules(\"\")"), std::string::npos);
    // Equal first and last positions mean a single occurrence; the check above has already ruled
    // out that both are npos.
    EXPECT_EQ(out.find("load_modules(\"/tmp\")"), out.rfind("load_modules(\"/tmp\")"));
}

TEST(Startup, RendezvousFileNamesHostAndPort)
{
    ServerOptions o = velmtest::modules_in("");
    Server server(o);
    ASSERT_TRUE(server.started());
    std::ifstream in(server.dir() + "/.velm");
    std::string host;
    // Stays 0 if the file is missing or malformed, which no listening port equals.
    int port = 0;
    in >> host >> port;
    EXPECT_FALSE(host.empty());
    EXPECT_EQ(port, server.port());
    const std::string out = server.out();
    EXPECT_EQ(out.rfind("single thread\n", 0), 0u) << out;
}

// The line after "single thread": VELM_THREADS when it is a positive whole
// number, else the CPUs the server may run on (as inherited from this test).
TEST(Startup, ComputeThreadsFollowVelmThreadsElseTheAffinityMask)
{
    cpu_set_t set;
    ASSERT_EQ(sched_getaffinity(0, sizeof set, &set), 0);
    const int cpus = CPU_COUNT(&set);
    // Only a whole positive number counts. "4x" falls back to the CPU count as a whole instead of
    // being read as 4.
    const struct {
        const char *setting;
        int threads;
    } cases[] = {{"3", 3}, {"1", 1}, {"", cpus}, {"0", cpus}, {"-2", cpus}, {"4x", cpus}};
    for (const auto &c : cases) {
        ServerOptions o = velmtest::modules_in("");
        o.env = {{"VELM_THREADS", c.setting}};
        Server server(o);
        ASSERT_TRUE(server.started()) << c.setting;
        const std::string out = server.out();
        // Both lines must open the output in this order. The closing newline keeps an expected 1
        // from matching 12.
        EXPECT_EQ(
            out.rfind("single thread\ncompute threads: " + std::to_string(c.threads) + "\n", 0), 0u)
            << c.setting << "\n"
            << out;
    }
}

TEST(Startup, PortInUseIsReportedAndTheServerEnds)
{
    ServerOptions o = velmtest::modules_in("");
    // Must live to the end of the test, since it holds the port that the second server is to find
    // taken.
    Server first(o);
    ASSERT_TRUE(first.started());
    o.env = {{"VELM_PORT", std::to_string(first.port())}};
    o.binary = velmtest::build_dir() + "/bin/velm-server";
    // The fixture retries other ports; run the binary directly instead.
    std::string cmd =
        "cd " + first.dir() + " && VELM_MODULE_DIR= VELM_PORT=" + std::to_string(first.port()) +
        " USERPROFILE=" + first.dir() + "/nohome " + o.binary + " >/dev/null 2>bind.txt";
    // system returns only when the second server has ended, so bind.txt is complete when it is
    // read. The file lies in the first server's directory because the command changes there first.
    int status = system(cmd.c_str());
    EXPECT_NE(status, 0);
    std::ifstream err(first.dir() + "/bind.txt");
    std::string line;
    std::getline(err, line);
    EXPECT_NE(line.find("cannot bind"), std::string::npos) << line;
}

} // namespace
