// Module loading and the format registry through the real server: load
// order, the format list, dense matrices put and got through the format's
// operations, and the odd modules' reports.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "velm_test_server.h"

using velmtest::byte_pattern;
using velmtest::Connection;
using velmtest::modules_in;
using velmtest::Server;
using Value = velmtest::Connection::Value;

namespace {

// The text has to match the registered name byte for byte, because the tests compare it with
// entries of the format list and search for it in the server's output.
const char *const dense_name = "VELM:dense (column major)";

// Joins the odd-module root, fixed at build time, to a scenario directory; whether the directory
// exists is left for the server to find out.
std::string scenario(const char *name)
{
    return std::string(VELM_ODD_MODULES) + "/" + name;
}

// The payload length follows from the shape: 3 rows by 2 columns of 8-byte elements need 48 bytes.
// Both dimensions are widened to size_t before they are multiplied, so the product is not formed
// in 32 bits. A zero dimension gives an empty payload while dims keeps both numbers.
Value matrix(int precision, int format_id, int32_t rows, int32_t cols)
{
    Value v;
    v.kind = VELM_KIND_MATRIX;
    v.precision = precision;
    v.format_id = format_id;
    v.dims = {rows, cols};
    v.bytes = byte_pattern((size_t)rows * (size_t)cols * (size_t)velm_element_size(precision));
    return v;
}

// Gives npos, the largest size_t, for a missing needle, so a missing left operand makes an
// EXPECT_LT fail.
size_t position(const std::string &text, const std::string &needle)
{
    return text.find(needle);
}

// Each test gets a server of its own, built before SetUp runs. A fatal failure in SetUp makes
// googletest skip the test body, so no test connects to a server that did not start.
class DefaultModules : public ::testing::Test {
protected:
    Server server;
    void SetUp() override { ASSERT_TRUE(server.started()) << server.err(); }
};

TEST_F(DefaultModules, DenseFormatRegistersBeforeEveryModuleRow)
{
    Connection c(server.port());
    const std::vector<std::string> formats = c.handshake();
    ASSERT_FALSE(formats.empty());
    EXPECT_EQ(formats[0], dense_name);
    const std::string out = server.out();
    const size_t dense =
        position(out, "velm_register_format(\"" + std::string(dense_name) + "\")\n");
    ASSERT_NE(dense, std::string::npos) << out;
    // Nothing registers rows before the dense format exists.
    const size_t first_module = position(out, "velm_register_module(");
    EXPECT_LT(dense, first_module);
    // The closing quote in the second needle matters: without it, the text for "/modules" would
    // also match the line for "/modules/formats".
    EXPECT_LT(position(out, "load_modules(\"" + velmtest::build_dir() + "/modules/formats\")"),
              position(out, "load_modules(\"" + velmtest::build_dir() + "/modules\")"));
}

// Reads the reply by hand instead of through handshake(), to pin its layout: a status line, a
// 4-byte length, then that many bytes of names, each name ending in a newline.
TEST_F(DefaultModules, FormatListIsTheNamesInIdOrder)
{
    Connection c(server.port());
    ASSERT_EQ(c.request("F\n"), "200 OK\n");
    int32_t total = 0;
    ASSERT_TRUE(c.recv_bytes(&total, 4));
    // A negative length cast to size_t would ask for an enormous string below, so the test stops
    // here first.
    ASSERT_GT(total, 0);
    std::string names((size_t)total, '\0');
    ASSERT_TRUE(c.recv_bytes(names.data(), names.size()));
    // One character more than the name is compared, so a longer name that merely begins with the
    // dense name does not pass.
    EXPECT_EQ(names.substr(0, strlen(dense_name) + 1), std::string(dense_name) + "\n");
    EXPECT_EQ(names.back(), '\n');
    // Nothing else follows: the next request is answered at once.
    EXPECT_EQ(c.request("V1\n"), "200 OK\n");
}

TEST_F(DefaultModules, DenseMatricesRoundTripInEveryPrecision)
{
    Connection c(server.port());
    c.handshake();
    for (int precision : {VELM_PREC_FLOAT, VELM_PREC_DOUBLE, VELM_PREC_COMPLEX,
                          VELM_PREC_DOUBLE_COMPLEX, VELM_PREC_INT, VELM_PREC_LONG}) {
        // The shape is not square, so swapped dimensions would show up as {2, 3} instead of {3,
        // 2}.
        const Value sent = matrix(precision, 0, 3, 2);
        ASSERT_EQ(c.put("m", sent), "200 OK\n") << precision;
        Value got;
        ASSERT_EQ(c.get_dense("m", &got), "200 OK\n");
        EXPECT_EQ(got.kind, VELM_KIND_MATRIX);
        EXPECT_EQ(got.precision, precision);
        EXPECT_EQ(got.format_id, 0);
        EXPECT_EQ(got.dims, sent.dims);
        EXPECT_EQ(got.bytes, sent.bytes) << precision;
    }
}

// The values are sent as matrices, yet come back with a kind chosen from their shape. A vector
// keeps one dimension, its length, and a scalar keeps none; the element bytes do not change.
TEST_F(DefaultModules, OneRowOrOneColumnBecomesAVectorAndOneByOneAScalar)
{
    Connection c(server.port());
    c.handshake();
    struct {
        int32_t rows, cols;
        int kind;
        std::vector<int32_t> dims;
    } cases[] = {
        {1, 4, VELM_KIND_ROW_VECTOR, {4}},
        {4, 1, VELM_KIND_COLUMN_VECTOR, {4}},
        {1, 1, VELM_KIND_SCALAR, {}},
    };
    for (int precision : {VELM_PREC_DOUBLE, VELM_PREC_DOUBLE_COMPLEX, VELM_PREC_INT}) {
        for (const auto &k : cases) {
            const Value sent = matrix(precision, 0, k.rows, k.cols);
            ASSERT_EQ(c.put("v", sent), "200 OK\n");
            Value got;
            ASSERT_EQ(c.get("v", &got), "200 OK\n");
            EXPECT_EQ(got.kind, k.kind) << k.rows << "x" << k.cols;
            EXPECT_EQ(got.precision, precision);
            EXPECT_EQ(got.dims, k.dims);
            EXPECT_EQ(got.bytes, sent.bytes);
        }
    }
}

// No elements travel here, so the dimensions are all there is to check: 0 by 3 must stay a matrix
// of that shape.
TEST_F(DefaultModules, EmptyDenseMatrixRoundTrips)
{
    Connection c(server.port());
    c.handshake();
    ASSERT_EQ(c.put("e", matrix(VELM_PREC_DOUBLE, 0, 0, 3)), "200 OK\n");
    Value got;
    ASSERT_EQ(c.get_dense("e", &got), "200 OK\n");
    EXPECT_EQ(got.dims, (std::vector<int32_t>{0, 3}));
}

TEST(OddModules, LoaderReportsDoNotStopTheServer)
{
    // The path replaces the default one, and the format list checked below shows the effect: no
    // dense format is in it. The first name is the 100-character one from longnames, cut to 63;
    // the other three come from "order".
    Server server(modules_in(scenario("loader") + ":" + scenario("order")));
    ASSERT_TRUE(server.started()) << server.err();
    Connection c(server.port());
    const std::vector<std::string> formats = c.handshake();
    // Both directories were loaded, in the order listed.
    EXPECT_EQ(formats, (std::vector<std::string>{std::string(63, 'F'), "TEST:fmt", "TEST:fmt",
                                                 "TEST:other"}));
    const std::string log = server.log();
    EXPECT_NE(log.find("load_modules: suffix not found: nodot\n"), std::string::npos) << log;
    EXPECT_NE(
        log.find("load_modules: init_module not found: " + scenario("loader") + "/noinit.so\n"),
        std::string::npos);
    // A bad entry inside a directory is logged but does not count as a failure of that directory,
    // so neither of the summary messages may appear.
    EXPECT_EQ(log.find("failed to load modules"), std::string::npos);
    EXPECT_EQ(server.err().find("some of the modules may not have been loaded"), std::string::npos);
}

// Two refusals with different causes. Without the default modules, id 0 is "TEST:fmt", whose
// operation table is empty, while id 7 lies beyond the three formats that "order" registers. Both
// give the same reply, so the server's error output is what tells them apart.
TEST(OddModules, MatrixOfAFormatWithoutOperationsIsRefused)
{
    Server server(modules_in(scenario("order")));
    ASSERT_TRUE(server.started()) << server.err();
    // One connection at a time: each ends before the next one starts.
    {
        Connection c(server.port());
        c.handshake();
        EXPECT_EQ(c.put("m", matrix(VELM_PREC_DOUBLE, 0, 2, 2)), "400 Bad Request\n");
    }
    {
        Connection c(server.port());
        EXPECT_EQ(c.put("m", matrix(VELM_PREC_DOUBLE, 7, 2, 2)), "400 Bad Request\n");
    }
    {
        Connection c(server.port());
        Value none;
        // A refused put must not leave a variable behind under the requested name.
        EXPECT_EQ(c.get("m", &none), "404 Not Found\n");
    }
    const std::string err = server.err();
    EXPECT_NE(err.find("recv_object: proc_recv() not defined\n"), std::string::npos) << err;
    EXPECT_NE(err.find("recv_object: proc table not fount\n"), std::string::npos) << err;
}

// The payload must hold at least sizeof(double) bytes. Copying them avoids reading a double
// through a char pointer that may not be aligned for it.
double as_double(const Value &v)
{
    double x = 0;
    memcpy(&x, v.bytes.data(), sizeof x);
    return x;
}

// The same copy for a 32-bit integer; callers use it on results of integer arithmetic and of
// length().
int32_t as_int(const Value &v)
{
    int32_t x = 0;
    memcpy(&x, v.bytes.data(), sizeof x);
    return x;
}

// The search order belongs to the server and not to a connection. "prefer" comes last on the path,
// so the array module answers "+" until a statement moves plus42 to the front.
TEST(Search, PreferReordersTheSearchForLaterConnectionsToo)
{
    Server server(modules_in(velmtest::default_module_path() + ":" + scenario("prefer")));
    ASSERT_TRUE(server.started()) << server.err();
    Value x;
    {
        Connection c(server.port());
        c.handshake();
        ASSERT_EQ(c.exec("x = 1 + 1"), "200 OK\n");
        ASSERT_EQ(c.get("x", &x), "200 OK\n");
        EXPECT_EQ(as_int(x), 2);
        // The change already applies to the next statement of the same request, so y is 42 where x
        // was 2.
        ASSERT_EQ(c.exec("prefer plus42; y = 1 + 1"), "200 OK\n");
        ASSERT_EQ(c.get("y", &x), "200 OK\n");
        EXPECT_EQ(as_int(x), 42);
    }
    const std::string out = server.out();
    EXPECT_NE(out.find("velm_prefer_module(\"plus42\")\nmodule search order:\n  plus42\n  array\n"),
              std::string::npos)
        << out;
    // This connection never asks for plus42, yet 2 + 3 gives 42 and not 5, because the earlier
    // preference outlives the connection that made it.
    Connection later(server.port());
    later.handshake();
    ASSERT_EQ(later.exec("z = 2 + 3"), "200 OK\n");
    ASSERT_EQ(later.get("z", &x), "200 OK\n");
    EXPECT_EQ(as_int(x), 42);
}

TEST_F(DefaultModules, FunctionsAreFoundBySignature)
{
    Connection c(server.port());
    c.handshake();
    ASSERT_EQ(c.put("b", velmtest::vector_double({1, 2, 3, 4})), "200 OK\n");
    // length counts 4 elements, and b' * b is 1 + 4 + 9 + 16 = 30.
    ASSERT_EQ(c.exec("n = length(b); r = sqrt(2.25); s = sqrt(b' * b)"), "200 OK\n");
    Value v;
    ASSERT_EQ(c.get("n", &v), "200 OK\n");
    EXPECT_EQ(v.kind, VELM_KIND_SCALAR);
    EXPECT_EQ(v.precision, VELM_PREC_INT);
    EXPECT_EQ(as_int(v), 4);
    ASSERT_EQ(c.get("r", &v), "200 OK\n");
    // 2.25 and 1.5 are exact in binary, so plain equality works; the root of 30 is rounded and
    // gets the tolerant comparison.
    EXPECT_EQ(as_double(v), 1.5);
    ASSERT_EQ(c.get("s", &v), "200 OK\n");
    EXPECT_DOUBLE_EQ(as_double(v), std::sqrt(30.0));
    // A statement that fails at run time still gets "200 OK". The failure shows in the missing
    // variable and in the error output, which is why both are checked.
    ASSERT_EQ(c.exec("t = length(2)"), "200 OK\n");
    EXPECT_EQ(c.get("t", &v), "404 Not Found\n");
    EXPECT_NE(server.err().find("Error: length: 1st argument: unexpected data type\n"),
              std::string::npos)
        << server.err();
    EXPECT_NE(server.out().find("velm_find_function_impl(\"length\")\n"), std::string::npos);
}

TEST_F(DefaultModules, DenseArithmeticThroughTheLanguage)
{
    Connection c(server.port());
    c.handshake();
    // 2 x 2, column-major: rows (1 3), (2 4).
    Value a = matrix(VELM_PREC_DOUBLE, 0, 2, 2);
    const double elements[] = {1, 2, 3, 4};
    // Replaces the byte pattern from matrix() with 32 bytes of real numbers, the same length, so
    // the dimensions still fit the payload.
    a.bytes.assign(reinterpret_cast<const char *>(elements), sizeof elements);
    ASSERT_EQ(c.put("A", a), "200 OK\n");
    ASSERT_EQ(c.exec("B = -A' * A + 2 * A"), "200 OK\n");
    Value b;
    ASSERT_EQ(c.get_dense("B", &b), "200 OK\n");
    ASSERT_EQ(b.dims, (std::vector<int32_t>{2, 2}));
    double got[4];
    memcpy(got, b.bytes.data(), sizeof got);
    // A'A = (5 11; 11 25); -A'A + 2A = (-3 -5; -7 -17), column-major.
    EXPECT_EQ(std::vector<double>(got, got + 4), (std::vector<double>{-3, -7, -5, -17}));
}

} // namespace

// A module directory listed twice registers its formats twice; each format
// keeps using the id of its first registration, the one every search finds,
// so its conversions, products and solves give what they give with each
// directory listed once.
struct TwiceListed {
    // Becomes the suffix of the test's name, so it may hold nothing but letters, digits and
    // underscores, and must differ between cases.
    const char *label;
    // Counted in the handshake's list by exact match, to prove that the second listing did
    // register the format again.
    const char *format;
    // Sent as one request, so later statements can use the variables of earlier ones.
    const char *statements;
    std::vector<std::string> results;
};
// Googletest finds this by argument-dependent lookup, so it has to stay in the namespace of
// TwiceListed; failures then show the label.
void PrintTo(const TwiceListed &c, std::ostream *os)
{
    *os << c.label;
}

class ModulePath : public testing::TestWithParam<TwiceListed> {
protected:
    // The results of the statements; each get's reply first.
    std::vector<std::pair<std::string, Value>> results_on(Server &server, int registrations)
    {
        std::vector<std::pair<std::string, Value>> got;
        // This function returns a value, and ASSERT macros work only in functions returning void,
        // hence EXPECT throughout.
        EXPECT_TRUE(server.started()) << server.err();
        Connection c(server.port());
        const std::vector<std::string> names = c.handshake();
        EXPECT_EQ(std::count(names.begin(), names.end(), std::string(GetParam().format)),
                  registrations);
        EXPECT_EQ(c.exec(GetParam().statements), "200 OK\n");
        for (const std::string &name : GetParam().results) {
            Value v;
            // The reply is stored and not checked here, so that the caller can name the variable
            // when it compares the two servers.
            const std::string reply = c.get(name, &v);
            got.emplace_back(reply, v);
        }
        EXPECT_EQ(server.err().find("Error"), std::string::npos) << server.err();
        // Any mention of a format in the error output counts as a failure, even where the results
        // happen to be right.
        EXPECT_EQ(server.err().find("format"), std::string::npos) << server.err();
        return got;
    }
};

TEST_P(ModulePath, DirectoriesListedTwiceKeepTheFirstRegistration)
{
    const std::string formats = velmtest::build_dir() + "/modules/formats";
    const std::string modules = velmtest::build_dir() + "/modules";
    Server once;
    // The whole path is repeated, formats first, so a second registration of each format arrives
    // after rows that name it are already in place.
    Server twice(modules_in(formats + ":" + modules + ":" + formats + ":" + modules));
    const auto expected = results_on(once, 1);
    const auto got = results_on(twice, 2);
    // Stops before the loop, which indexes both lists with the same k.
    ASSERT_EQ(got.size(), expected.size());
    for (size_t k = 0; k < got.size(); ++k) {
        const std::string &name = GetParam().results[k];
        // Both replies are checked against success; comparing them with each other would let two
        // equal failures pass.
        EXPECT_EQ(expected[k].first, "200 OK\n") << name;
        EXPECT_EQ(got[k].first, "200 OK\n") << name << "\n" << twice.err();
        EXPECT_EQ(got[k].second.kind, expected[k].second.kind) << name;
        EXPECT_EQ(got[k].second.dims, expected[k].second.dims) << name;
        EXPECT_EQ(got[k].second.bytes, expected[k].second.bytes) << name;
    }
}

// Results are vectors and scalars, which a get carries in every format.
INSTANTIATE_TEST_SUITE_P(
    Formats, ModulePath,
    testing::Values(
        TwiceListed{"dense",
                    dense_name,
                    "c = {1.0, 2.0; 3.0, 4.0} * {1.0, 2.0}; D = {2.0, 0.0; 0.0, 4.0}; "
                    "x = D \\ {2.0, 4.0}",
                    {"c", "x"}},
        TwiceListed{"band",
                    "VELM:Band",
                    "E = eye(3) * 2.0; B = band(E); C = CRS(B); y = B * {1.0, 2.0, 3.0}; "
                    "z = C * {1.0, 2.0, 3.0}; r = rcond(B); x = B \\ {2.0, 4.0, 6.0}",
                    {"y", "z", "r", "x"}},
        TwiceListed{"crs",
                    "VELM:CRS",
                    "S = eye(3) * 2.0; y = S * {1.0, 2.0, 3.0}; n = nnz(S); "
                    "x = S \\ {2.0, 4.0, 6.0}",
                    {"y", "n", "x"}},
        TwiceListed{"jds", "VELM:JDS", "J = JDS(eye(3) * 2.0); y = J * {1.0, 2.0, 3.0}", {"y"}}),
    [](const auto &info) { return std::string(info.param.label); });
