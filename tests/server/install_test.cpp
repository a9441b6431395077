// The installed tree: `cmake --install` puts the server and its modules in a
// layout where the server, started in the install prefix, loads every module
// and runs statements.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "velm_test_server.h"

using velmtest::Connection;
using velmtest::Server;
using velmtest::ServerOptions;

namespace {

TEST(Install, InstalledServerStartedInThePrefixLoadsItsModules)
{
    ServerOptions o;
    o.unset_module_dir = true;      // the default module path
    o.binary = "./bin/velm-server"; // relative to the working directory
    bool installed = false;
    o.prepare = [&](const std::string &dir) {
        const std::string command = std::string(VELM_CMAKE_COMMAND) + " --install \"" +
                                    velmtest::build_dir() + "\" --prefix \"" + dir +
                                    "\" >/dev/null";
        installed = std::system(command.c_str()) == 0;
    };
    Server server(o);
    ASSERT_TRUE(installed);
    ASSERT_TRUE(server.started()) << server.err();
    Connection c(server.port());
    const std::vector<std::string> formats = c.handshake();
    ASSERT_FALSE(formats.empty());
    EXPECT_EQ(formats[0], "VELM:dense (column major)");
    ASSERT_EQ(c.exec("x = 1 + 1; y = {1.0, 2.0; 3.0, 4.0} * {1.0, 2.0}"), "200 OK\n");
    Connection::Value x, y;
    ASSERT_EQ(c.get("x", &x), "200 OK\n");
    int32_t two = 0;
    std::memcpy(&two, x.bytes.data(), sizeof two);
    EXPECT_EQ(two, 2);
    EXPECT_EQ(c.get("y", &y), "200 OK\n");
    EXPECT_EQ(server.err().find("Error"), std::string::npos) << server.err();
}

} // namespace
