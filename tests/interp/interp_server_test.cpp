// The interpreter end to end: programs run by the real server with the
// dense format and the arithmetic module loaded, and the variables they
// leave read back over the wire.
#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "velm_test_server.h"

using velmtest::Connection;
using velmtest::Server;

namespace {

// These are constexpr because decode uses them as case labels; the short names also keep the
// expected values in the tables below readable.
constexpr int F = VELM_PREC_FLOAT, D = VELM_PREC_DOUBLE, C = VELM_PREC_COMPLEX,
              Z = VELM_PREC_DOUBLE_COMPLEX, I = VELM_PREC_INT, L = VELM_PREC_LONG;
constexpr int SCALAR = VELM_KIND_SCALAR, COLUMN = VELM_KIND_COLUMN_VECTOR,
              ROW = VELM_KIND_ROW_VECTOR, MATRIX = VELM_KIND_MATRIX, CUBIC = VELM_KIND_CUBIC_ARRAY;

// A variable as read back: kind, precision, extents and every element as
// doubles (complex elements as real and imaginary part).
struct Variable {
    int kind = 0, precision = 0;
    std::vector<int32_t> dims;
    std::vector<double> values;
    // Elements are compared exactly, with no tolerance, so expected values must be representable
    // or rounded the same way. Infinities compare equal, -0 equals 0 (the real part of -z~ for z =
    // 3i may be either), and a NaN would never match.
    bool operator==(const Variable &) const = default;
};

// GoogleTest finds this through argument-dependent lookup and uses it to print both sides of a
// failed comparison, so it has to stay in the same namespace as Variable.
std::ostream &operator<<(std::ostream &os, const Variable &v)
{
    os << "kind " << v.kind << " precision " << v.precision << " dims {";
    for (int32_t d : v.dims) os << d << " ";
    os << "} values {";
    for (double x : v.values) os << x << " ";
    return os << "}";
}

// The buffer must hold whole elements of the given precision, which get ensures by sizing it as
// count times element size. An int64 beyond 2^53 may be rounded on its way to double.
std::vector<double> decode(int precision, const std::string &bytes)
{
    std::vector<double> out;
    const char *p = bytes.data();
    // The argument serves only to name the type to read. memcpy avoids relying on the alignment of
    // the string's buffer, and p moves on by exactly the bytes consumed.
    auto take = [&](auto tag) {
        decltype(tag) x;
        memcpy(&x, p, sizeof x);
        p += sizeof x;
        out.push_back(double(x));
    };
    while (p < bytes.data() + bytes.size()) {
        switch (precision) {
        case F: take(float{}); break;
        // A complex element yields two entries in out, so a column of three C elements is 24 bytes
        // and decodes to six doubles.
        case C:
            take(float{});
            take(float{});
            break;
        case D: take(double{}); break;
        case Z:
            take(double{});
            take(double{});
            break;
        case I: take(int32_t{}); break;
        case L: take(int64_t{}); break;
        // An unknown precision consumes no bytes, so without this return the loop would never end.
        default: return out;
        }
    }
    return out;
}

// GoogleTest builds a new fixture for each test, so a test starts with its own server and
// connection. Within a test, the cases share the connection and the variables that earlier
// programs left.
class InterpServer : public testing::Test {
protected:
    // The module list covers the default path and the directory of the call module, which supplies
    // wrap, twice, extremes and the other functions the programs use. Declared before the
    // connection, the server is destroyed after it.
    Server server{velmtest::modules_in(velmtest::default_module_path() + ":" + INTERP_CALLS_DIR)};
    std::unique_ptr<Connection> c;

    void SetUp() override
    {
        // A failure here ends SetUp with c still null; GoogleTest then skips the test body, so
        // nothing dereferences it. The server's error output is added to the message.
        ASSERT_TRUE(server.started()) << server.err();
        c = std::make_unique<Connection>(server.port());
        c->handshake();
    }

    // The variable read back; kind 0 when it is not bound. Matrices come in
    // the dense format's pieces: rows, columns, then the elements.
    Variable get(const std::string &name)
    {
        Variable v;
        // The reply to the name decides whether anything follows: on a reply other than 200 OK no
        // acknowledgement is sent, and the default Variable is returned with empty extents and
        // values.
        if (c->request("<" + name + "\n") != "200 OK\n") return v;
        c->send_ack();
        // All eight integers must be received even though two are used, or the remaining bytes
        // would be taken for the first extent.
        int32_t header[8];
        if (!c->recv_bytes(header, sizeof header)) return v;
        v.kind = header[0];
        v.precision = header[1];
        // Starting at 1 makes a scalar, which has no extents, one element. The 64-bit type keeps
        // the product of several 32-bit extents from overflowing early, and an extent of 0 makes
        // the whole count 0.
        int64_t count = 1;
        // The number of extents sent ahead of the elements: none for a scalar, two for a matrix,
        // three for a cubic array, and one for either kind of vector. A wrong number would put
        // every later read out of step.
        const int pieces = v.kind == SCALAR ? 0 : v.kind == MATRIX ? 2 : v.kind == CUBIC ? 3 : 1;
        c->send_ack();
        for (int k = 0; k < pieces; ++k) {
            int32_t d = 0;
            c->recv_bytes(&d, 4);
            v.dims.push_back(d);
            count *= d;
            // Each piece is acknowledged before the next is read, so the acknowledgement after the
            // last extent is the one that precedes the elements.
            c->send_ack();
        }
        // A 2x2 matrix in C precision has count 4 and 8 bytes an element, so 32 bytes are read and
        // decode returns eight doubles. The empty cubic array {2, 1, 0} gives an empty buffer and
        // no values.
        std::string bytes(size_t(count * velm_element_size(v.precision)), '\0');
        c->recv_bytes(bytes.data(), bytes.size());
        v.values = decode(v.precision, bytes);
        return v;
    }

    // Runs the program; the following get waits for it to finish.
    void exec(const std::string &program) { ASSERT_EQ(c->exec(program), "200 OK\n") << program; }

    // Ends the connection and waits until the server has finished with it.
    std::string leak_report()
    {
        // This leaves c null, so get and exec cannot be used afterwards; the tests call this
        // function last.
        c.reset();
        Connection next(server.port());
        next.handshake();
        // The output is taken only after the second handshake, since a copy taken earlier could
        // miss what the server prints while ending the first connection.
        const std::string out = server.out();
        const size_t at = out.find("temporary variable");
        // Returns up to 60 characters starting 20 before the match, so a match at 35 shows the
        // text from 15 on. The test on at keeps the unsigned subtraction from wrapping when the
        // match is near the start, which would make substr throw.
        return at == std::string::npos ? "" : out.substr(at > 20 ? at - 20 : 0, 60);
    }
};

// A program, the name of the variable to read back after it, and what that variable must then be.
// The name need not be x: the procedure cases check an out or inout argument instead.
struct Case {
    std::string program;
    std::string name;
    Variable expected;
};

// Checks values, kinds, precisions and extents together, so a right number in the wrong precision
// fails. For instance 3`D + 0.25`S joins a long and a float and must come back as a double, while
// 1 + 2.5`S stays a float.
TEST_F(InterpServer, ProgramsLeaveTheirVariables)
{
    const double pi = 3.141592653589793, e = 2.718281828459045;
    // Matrix elements are listed column by column: in {1, 2; 3, 4} the semicolon starts the second
    // column, so row 1 is 1 and 3. Hence a * {1, 1} is {1 + 3, 2 + 4} = {4, 6}, and x[2, :] = {9;
    // 8} changes the second and fourth values. A cubic array is listed slab by slab, its first
    // extent counting the slabs joined by ;;.
    const std::vector<Case> cases = {
        // constants, also over a variable of the same name
        {"i = 5; x = i + 1", "x", {SCALAR, C, {}, {1, 1}}},
        {"x = pi", "x", {SCALAR, D, {}, {pi}}},
        {"x = e", "x", {SCALAR, D, {}, {e}}},
        {"x = -inf", "x", {SCALAR, D, {}, {-std::numeric_limits<double>::infinity()}}},
        // precision joins
        {"x = 1 + 2.5`S", "x", {SCALAR, F, {}, {3.5}}},
        {"x = 1 + 0.5", "x", {SCALAR, D, {}, {1.5}}},
        {"x = 3`D + 0.25`S", "x", {SCALAR, D, {}, {3.25}}},
        {"x = 3`D * i", "x", {SCALAR, Z, {}, {0, 3}}},
        {"x = 2 * 3`D", "x", {SCALAR, L, {}, {6}}},
        {"x = 7 % 3; y = 7 \\ 14", "y", {SCALAR, I, {}, {2}}},
        // brace construction and ranges
        {"x = {1, 2, 3}", "x", {COLUMN, I, {3}, {1, 2, 3}}},
        {"x = {1; 2; 3}", "x", {ROW, I, {3}, {1, 2, 3}}},
        {"x = {1, 2; 3, 4}", "x", {MATRIX, I, {2, 2}, {1, 2, 3, 4}}},
        {"x = {1:3, 4}", "x", {COLUMN, I, {4}, {1, 2, 3, 4}}},
        {"x = {-1.0, 2.0}", "x", {COLUMN, D, {2}, {-1, 2}}},
        {"v = {1.0, 2.0}; x = {v; -v}", "x", {MATRIX, D, {2, 2}, {1, 2, -1, -2}}},
        {"v = {1.0, 2.0}; x = {v'; 3.0; 4.0}", "x", {ROW, D, {4}, {1, 2, 3, 4}}},
        {"x = {1 ;; 2}", "x", {CUBIC, I, {2, 1, 1}, {1, 2}}},
        {"v = {1, 2, 3}; w = {4, 5, 6}; x = {v ;; w}",
         "x",
         {CUBIC, I, {2, 1, 3}, {1, 2, 3, 4, 5, 6}}},
        {"m = {1, 2; 3, 4}; x = {m ;; 2 * m}",
         "x",
         {CUBIC, I, {2, 2, 2}, {1, 2, 3, 4, 2, 4, 6, 8}}},
        {"k = {1 ;; 2}; x = {k ;; 3}", "x", {CUBIC, I, {3, 1, 1}, {1, 2, 3}}},
        {"x = {1:3 ;; {4, 5, 6}}", "x", {CUBIC, I, {2, 1, 3}, {1, 2, 3, 4, 5, 6}}},
        {"x = {{1; 2} ;; {3; 4}}", "x", {CUBIC, I, {2, 2, 1}, {1, 2, 3, 4}}},
        {"x = {1:3}[2]", "x", {SCALAR, I, {}, {2}}},
        {"x = {3:2, 7}", "x", {SCALAR, I, {}, {7}}},
        {"x = {5:3 ;; 5:3}", "x", {CUBIC, I, {2, 1, 0}, {}}},
        {"x = {5:3, 7, 8}", "x", {COLUMN, I, {2}, {7, 8}}},
        {"z = 1 + 2 * i; x = {-z~, z~, -z}", "x", {COLUMN, C, {3}, {-1, 2, 1, -2, -1, -2}}},
        {"z = {1 + 2 * i, 3 * i}; x = {-z~; z}",
         "x",
         {MATRIX, C, {2, 2}, {-1, 2, 0, 3, 1, 2, 0, 3}}},
        // subscripts: plain, composed, transposed, open and cubic
        {"v = {10, 20, 30, 40, 50}; x = v[2:5][2:3]", "x", {COLUMN, I, {2}, {30, 40}}},
        {"v = {10, 20, 30, 40, 50}; x = v[{5, 1, 1}]", "x", {COLUMN, I, {3}, {50, 10, 10}}},
        {"v = {10, 20, 30, 40, 50}; x = v[4:]", "x", {COLUMN, I, {2}, {40, 50}}},
        {"v = {10, 20, 30}; x = v'[2:3]", "x", {ROW, I, {2}, {20, 30}}},
        {"a = {1, 2; 3, 4}; x = (a')[1, 2]", "x", {SCALAR, I, {}, {2}}},
        {"a = {1, 2; 3, 4}; x = a'[:, 1]", "x", {COLUMN, I, {2}, {1, 3}}},
        {"k = {{1, 2; 3, 4} ;; {5, 6; 7, 8}}; x = k[2, 1:2, 2]",
         "x",
         {CUBIC, I, {1, 2, 1}, {7, 8}}},
        {"k = {{1, 2; 3, 4} ;; {5, 6; 7, 8}}; x = k[2, 2, 1]", "x", {SCALAR, I, {}, {6}}},
        {"k = {{1, 2; 3, 4} ;; {5, 6; 7, 8}}; x = k[:, 1, 1:2][2, 1, 2]",
         "x",
         {SCALAR, I, {}, {7}}},
        // element stores and compound assignment
        {"x = {1.0, 2.0, 3.0}; x[2] = 5.0", "x", {COLUMN, D, {3}, {1, 5, 3}}},
        {"x = {1.0, 2.0, 3.0}; x[1:3] = {4.0, 5.0, 6.0}", "x", {COLUMN, D, {3}, {4, 5, 6}}},
        {"x = {1.0; 2.0; 3.0}; v = {7.0, 8.0}; x[2:3] = v'", "x", {ROW, D, {3}, {1, 7, 8}}},
        {"x = {1, 2, 3, 4}; x[1:3] = x[2:4]", "x", {COLUMN, I, {4}, {2, 3, 4, 4}}},
        {"x = {1, 2; 3, 4}; x[2, :] = {9; 8}", "x", {MATRIX, I, {2, 2}, {1, 9, 3, 8}}},
        {"x = 2.0; x += 1; x *= 4", "x", {SCALAR, D, {}, {12}}},
        {"x = {1, 2, 3}; x += {10, 10, 10}", "x", {COLUMN, I, {3}, {11, 12, 13}}},
        {"x = {1, 2, 3}; x[2:3] -= {1, 1}", "x", {COLUMN, I, {3}, {1, 1, 2}}},
        {"x = {1, 2, 3}; x = x'", "x", {ROW, I, {3}, {1, 2, 3}}},
        {"x = {1:3}; x[2] = 7", "x", {COLUMN, I, {3}, {1, 7, 3}}},
        // vector and matrix arithmetic through the modules
        {"v = {1.0, 2.0}; x = v' * v", "x", {SCALAR, D, {}, {5}}},
        {"v = {1, 2}; x = 2 * v", "x", {COLUMN, I, {2}, {2, 4}}},
        {"a = {1, 2; 3, 4}; x = a * {1, 1}", "x", {COLUMN, I, {2}, {4, 6}}},
        {"x = length({1:5})", "x", {SCALAR, I, {}, {5}}},
        {"v = {1, 2}; w = {0.5, 0.5}; x = v + w", "x", {COLUMN, D, {2}, {1.5, 2.5}}},
        {"v = {1, 2}; x = v + {1:2}", "x", {COLUMN, I, {2}, {2, 4}}},
        {"a = {1, 2; 3, 4}; b = {0.5, 0.5; 0.5, 0.5}; x = a + b",
         "x",
         {MATRIX, D, {2, 2}, {1.5, 2.5, 3.5, 4.5}}},
        // no row takes the wrapped format: it is converted to dense
        {"a = {1.0, 2.0; 3.0, 4.0}; x = wrap(a) + a", "x", {MATRIX, D, {2, 2}, {2, 4, 6, 8}}},
        // ... and beside a compressed-row matrix, to compressed-row storage
        {"a = {1.0, 2.0; 3.0, 4.0}; x = (wrap(a) + eye(2)) * {1.0, 1.0}",
         "x",
         {COLUMN, D, {2}, {5, 7}}},
        // rename, prefer
        {"a = 1; b = 2; rename a b", "b", {SCALAR, I, {}, {1}}},
        {"a = 1; rename a a", "a", {SCALAR, I, {}, {1}}},
        {"prefer arith; x = 1 + 1", "x", {SCALAR, I, {}, {2}}},
        // functions and procedures of the test module
        {"x = twice(1.5)", "x", {SCALAR, D, {}, {3}}},
        // a range arrives as a column vector; a transposed column vector is
        // looked up as a column vector and arrives transposed
        {"x = kind_of({1:5})", "x", {SCALAR, I, {}, {COLUMN}}},
        {"v = {1, 2}; x = kind_of(v')", "x", {SCALAR, I, {}, {ROW}}},
        {"unbound_lo = 0; extremes({3.0, -1.0, 2.0}, unbound_lo, hi)", "hi", {SCALAR, D, {}, {3}}},
        {"extremes({3.0, -1.0, 2.0}, lo, hi)", "lo", {SCALAR, D, {}, {-1}}},
        {"lo = {1, 2}; extremes({3.0, -1.0, 2.0}, lo, hi)", "lo", {SCALAR, D, {}, {-1}}},
        {"v = {1.0, 2.0, 3.0}; extremes(v[2:3], lo, hi)", "lo", {SCALAR, D, {}, {2}}},
        {"v = {1.0, 2.0}; scale(v, 3.0)", "v", {COLUMN, D, {2}, {3, 6}}},
        {"x = 5; keep(x); x += 1", "x", {SCALAR, I, {}, {6}}},
    };
    // Variables outlive a program, so order matters in places: hi is first bound by the first
    // extremes case and lo by the second, which tests unbound out arguments, while the third
    // rebinds lo from a vector to a scalar.
    for (const Case &k : cases) {
        exec(k.program);
        EXPECT_EQ(get(k.name), k.expected) << k.program;
    }
    // Checked once after the whole table, so a leftover temporary from any of the programs shows
    // up here, though without telling which one left it.
    EXPECT_EQ(leak_report(), "");
}

// The setup must succeed silently as far as the check is concerned: its error output is not
// compared. The message is the complete error text expected from the program, newlines included.
struct Refusal {
    std::string setup, program, message;
};

// Each case checks three things: the exact error text, that t keeps the value it had, and that the
// rest of the program is not run. The target stays unchanged whether the failure comes from the
// interpreter itself or from a module function returning -1, as twice does for an int operand.
TEST_F(InterpServer, FailingStatementsReportAndLeaveTheTarget)
{
    // With 110 repeats ahead of it, the undefined name is element 111 of the braces. The function
    // case takes the first 60 characters, which is 20 repeats of three characters, and so puts the
    // name in argument 21.
    std::string ones;
    for (int k = 0; k < 110; ++k) ones += "1, ";
    // Several module errors have two parts: the line saying why an operand pair was turned down,
    // then the interpreter's line that no function was left to try. The last three cases use the
    // wrapped format where conversion does not help: beside a scalar, with differing precisions,
    // and with both operands wrapped.
    const std::vector<Refusal> cases = {
        {"", "t = nothing", "Error: undefined variable: nothing\n"},
        {"", "t = 1 / 0",
         "Error: division by zero\n"
         "Error: FATAL: no appropriate module function for scalar / scalar\n"},
        {"", "t = 7 % 2.0",
         "Error: operands must be integers: \"%\" operator\n"
         "Error: FATAL: no appropriate module function for scalar % scalar\n"},
        {"", "t = 0 \\ 1",
         "Error: division by zero\n"
         "Error: FATAL: no appropriate module function for scalar \\ scalar\n"},
        {"v = {1, 2}", "t = v / 2",
         "Error: illegal operator on vector and scalar\n"
         "Error: FATAL: no appropriate module function for column vector / scalar\n"},
        {"v = {1, 2}", "t = v * v",
         "Error: vectors are of the same type\n"
         "Error: FATAL: no appropriate module function for column vector * column vector\n"},
        {"v = {1, 2}; w = {1, 2, 3}", "t = v + w",
         "Error: vector size mismatch\n"
         "Error: FATAL: no appropriate module function for column vector + column vector\n"},
        {"a = {1, 2; 3, 4}; v = {1, 2, 3}", "t = a * v",
         "Error: cannot multiply matrix (#rows: 2) by vector (length: 3)\n"
         "Error: FATAL: no appropriate module function for matrix * column vector\n"},
        {"a = {1, 2; 3, 4}; b = {1, 2, 3; 4, 5, 6; 7, 8, 9}", "t = a + b",
         "Error: size mismatch on matrices (2x2 and 3x3)\n"
         "Error: FATAL: no appropriate module function for matrix + matrix\n"},
        {"k = {1 ;; 2}; j = {1 ;; 2 ;; 3}", "t = k + j",
         "Error: size mismatch on cubic arrays (2x1x1 and 3x1x1)\n"
         "Error: FATAL: no appropriate module function for cubic array + cubic array\n"},
        {"", "t = {1, 2.0}", "Error: precision mismatch among elements to be concatenated\n"},
        {"v = {1, 2}; w = {1, 2, 3}", "t = {v; w}",
         "Error: size mismatch among elements to be concatenated\n"},
        {"", "t = {2.0:3}", "Error: the start of range must be a scalar integer\n"},
        {"", "t = {1, nothing}", "Error: 2nd element: undefined variable: nothing\n"},
        {"", "t = {" + ones + "nothing}", "Error: 111st element: undefined variable: nothing\n"},
        {"", "t = {1, 2 + nothing}",
         "Error: undefined variable: nothing\nError: 2nd element: failed to evaluate\n"},
        // empty ranges side by side or stacked leave elements no item fills
        {"", "t = {5:3; 5:3}", "Error: size mismatch among elements to be concatenated\n"},
        {"", "t = {5:3, 5:3}", "Error: size mismatch among elements to be concatenated\n"},
        {"", "t = {eye(2), eye(2)}", "Error: proc_assign() not defined (fatal)\n"},
        {"v = {1, 2}", "t = 2 + v",
         "Error: illegal operator on scalar and vector\n"
         "Error: FATAL: no appropriate module function for scalar + column vector\n"},
        {"v = {1.0, 2.0}; a = {1.0, 2.0; 3.0, 4.0}", "t = v * a",
         "Error: not a row vector\n"
         "Error: FATAL: no appropriate module function for column vector * matrix\n"},
        {"v = {1.0, 2.0}; a = {1.0, 2.0; 3.0, 4.0}", "t = a * v'",
         "Error: cannot multiply matrix by row vector\n"
         "Error: FATAL: no appropriate module function for matrix * row vector\n"},
        {"v = {1.0, 2.0, 3.0}; a = {1.0, 2.0; 3.0, 4.0}", "t = a \\ v",
         "Error: cannot solve LEQ: matrix-vector size mismatch\n"
         "Error: FATAL: no appropriate module function for matrix \\ column vector\n"},
        {"a = {1.0, 2.0; 3.0, 4.0}", "t = a % a",
         "Error: illegal operator on matrices\n"
         "Error: FATAL: no appropriate module function for matrix % matrix\n"},
        {"a = {1.0, 2.0; 3.0, 4.0}", "t = a[1]",
         "Error: cannot apply 1-dimensional subscript to matrix\n"},
        {"v = {1.0, 2.0}", "t = v[0]", "Error: 1st dimension: subscript index out of range\n"},
        {"v = {1.0, 2.0}", "t = v[3:2]", "Error: 1st dimension: subscript index out of range\n"},
        {"v = {1.0, 2.0}", "t = v[1.0]", "Error: invalid precision for subscript: double\n"},
        {"v = {1.0, 2.0}", "t = v[{1; 2}]",
         "Error: invalid object type for subscript: row vector\n"},
        {"k = {1 ;; 2}", "t = k[1, 1]",
         "Error: cannot apply 2-dimensional subscript to cubic array\n"},
        {"t = {1.0, 2.0}", "t[2] = 5", "Error: *** precision mismatch\n"},
        {"t = {1.0, 2.0}", "t[1:2] = 0.0", "Error: 1st dimension: subscript size mismatch\n"},
        {"t = {1.0; 2.0; 3.0}; v = {1.0, 2.0, 3.0}", "t[1:3] = v",
         "Error: 1st dimension: subscript size mismatch\n"},
        {"t = {1, 2}", "t += nothing", "Error: undefined variable: nothing\n"},
        {"t = {1.0, 2.0; 3.0, 4.0}; w = wrap(t)", "t[1:2, 1:2] = w",
         "Error: *** storage format mismatch\n"},
        {"t = {1 ;; 2}", "t[1, 1, 1] = 5", "Error: 3rd dimension: subscript size mismatch\n"},
        {"t = {{1, 2} ;; {3, 4}}; j = t[1, 1, 1:2]", "t[1, 1, 1:2] = j",
         "Error: invalid assignment\n"},
        {"", "rename nothing t", "Error: undefined variable: nothing\n"},
        {"", "prefer no_such_module", "Error: module not found: no_such_module\n"},
        {"k = {1 ;; 2}", "t = {k, 1}", "Error: 1st element: cannot concatenate a cubic array\n"},
        {"", "t = twice(nothing)", "Error: twice: 1st argument: undefined variable\n"},
        {"", "t = twice(" + ones.substr(0, 60) + "nothing)",
         "Error: twice: 21th argument: undefined variable\n"},
        {"", "t = twice(1)", "Error: FATAL: function twice failed\n"},
        {"v = {1; 2}", "t = kind_of(v)",
         "Error: kind_of: 1st argument: unexpected data type\nError: FATAL: no module function for "
         "kind_of found\n"},
        {"", "extremes({1.0, 2.0}, lo)", "Error: illegal number of arguments: extremes\n"},
        {"", "extremes(nothing, lo, hi)", "Error: 1st in argument: undefined variable\n"},
        {"", "extremes({1, 2}, t, hi)", "Error: FATAL: procedure extremes failed\n"},
        {"v = {1.0, 2.0}; t = v", "extremes(v, t[1], hi)",
         "Error: 2nd out argument: cannot specify modifier(s)\n"},
        {"v = {1.0, 2.0}", "scale(-v, 2.0)",
         "Error: 1st inout argument: cannot specify modifier(s)\n"},
        {"", "scale(nothing, 2.0)", "Error: 1st inout argument: undefined variable\n"},
        {"", "nothing(1)", "Error: procedure not found: nothing\n"},
        // a module that leaves an unbound out argument empty: the call succeeds
        {"", "keep(unbound); t = nothing",
         "Error: 1st out argument: NULL (illegal module function)\nError: undefined variable: "
         "nothing\n"},
        {"w = wrap({1.0, 2.0; 3.0, 4.0})", "t = w * 2.0",
         "Error: FATAL: no appropriate module function for matrix * scalar\n"},
        {"w = wrap({1, 2; 3, 4})", "t = w + {1.0, 2.0; 3.0, 4.0}",
         "Error: proc_pconv() not defined (fatal)\n"},
        {"w = wrap({1.0, 2.0; 3.0, 4.0})", "t = w + w",
         "Error: FATAL: no appropriate module function for matrix + matrix\n"},
    };
    for (const Refusal &r : cases) {
        // Gives t a known value for cases whose setup does not bind it. It also resets t after the
        // previous case, whose setup may have left a vector or a matrix there.
        exec("t = 42");
        exec(r.setup);
        // Besides recording t, this read waits until the setup has finished. It must come before
        // the error length is taken, or output from the setup could be counted as the program's.
        const Variable before = get("t");
        const size_t from = server.err().size();
        // The added assignment detects a program that carries on after its error: t would become
        // 0, which no case has as its value beforehand. In the keep case the call itself succeeds,
        // and it is the following t = nothing that stops the program.
        exec(r.program + "; t = 0");
        // This read also waits for the program to end, so the error output compared next is
        // complete; the two checks must stay in this order.
        EXPECT_EQ(get("t"), before) << r.program;
        // All the text since the mark is compared, so an additional line fails the case just as a
        // missing one does.
        EXPECT_EQ(server.err().substr(from), r.message) << r.program;
    }
    // Failing statements are the harder case for temporaries, as evaluation stops with operands
    // already built, such as the first elements of {1, nothing}.
    EXPECT_EQ(leak_report(), "");
}

// Addresses and temporary numbers differ from run to run.
std::string normalised(const std::string &out)
{
    // Static, so the patterns are compiled once and reused for the later cases. The address
    // pattern takes lower-case hexadecimal digits, and a temporary's name must have six digits to
    // be replaced.
    static const std::regex address("0x[0-9a-f]+"), temporary("_TMP[0-9]{6}");
    return std::regex_replace(std::regex_replace(out, address, "0x?"), temporary, "_TMP?");
}

// Expected lines must appear in the given order, but other lines may stand between them, so a new
// trace message elsewhere does not break a case.
TEST_F(InterpServer, TracesOnStandardOutput)
{
    struct Trace {
        std::string program;
        std::vector<std::string> lines; // in this order, each a whole line
    };
    // Subscripts are traced counting from 0: v[2:4] shows as 1:3, and taking [1:2] of it as 1,2,
    // the elements 20 and 30. For a'[2, 1] the pair is swapped to 0 and 1, row 1 and column 2 of a
    // itself. The last case shows that a program is reported as completed even when its statement
    // failed.
    const std::vector<Trace> cases = {
        {"v = {10, 20, 30, 40}; x = -v[2:4][1:2]",
         {"new_array() => 0x? (column vector)",
          "bound to _TMP?:",
          "assigned to v:",
          "new_range() => 0x?",
          "value_append_subscript: name=\"v\" (0x?)",
          "  subscript[1]:",
          "    0:{1:3}",
          "  conjugate: 0",
          "  transpose: 0",
          "  negate: 0",
          "value_append_subscript: name=\"v\" (0x?)",
          "  subscript[1]:",
          "    0:{1,2}",
          "  conjugate: 0",
          "  transpose: 0",
          "  negate: 0",
          "modifier_apply_subscript(0x?)",
          "modifier_apply_negate(0x?)",
          "assigned to x:",
          "exec: \"v = {10, 20, 30, 40}; x = -v[2:4][1:2]\" completed."}},
        {"y = 1 + 0.5", {"converted scalar of int (0x?) to double", "assigned to y:"}},
        {"v = {1, 2}; y = v + 0.5`S * {1, 1}",
         {"converted column vector of int (0x?) to float",
          "converted column vector of int (0x?) to float"}},
        {"k = {1 ;; 2}", {"new_cubic_array() => 0x?", "bound to _TMP?:", "assigned to k:"}},
        {"a = {1, 2; 3, 4}; t = a'[2, 1]",
         {"new_array() => 0x? (matrix)", "value_append_subscript: name=\"a\" (0x?)",
          "  subscript[2]:", "    0:{0}", "    1:{1}", "  conjugate: 1", "  transpose: 1",
          "  negate: 0", "modifier_apply_subscript(0x?)", "modifier_apply_conjugate_transpose(0x?)",
          "assigned to t:"}},
        {"a = {1.0, 2.0; 3.0, 4.0}; t = wrap(a) + eye(2)",
         {"interp_calls: to_crs(0x?, 0x?)", "assigned to t:"}},
        {"t = nothing", {"exec: \"t = nothing\" completed."}},
    };
    for (const Trace &t : cases) {
        // Taken before the program is sent, so the searched text starts with this case's own
        // output and cannot match lines from an earlier one.
        const size_t from = server.out().size();
        exec(t.program);
        get("unbound"); // answered once the program has run
        // The leading newline lets the very first line of output match, because the search below
        // wants a newline on both sides of a line.
        std::string out(1, '\n');
        out += normalised(server.out().substr(from));
        size_t at = 0;
        for (const std::string &line : t.lines) {
            const size_t found = out.find("\n" + line + "\n", at);
            // Must be fatal: going on with npos would make the next starting position meaningless.
            ASSERT_NE(found, std::string::npos)
                << t.program << ": no \"" << line << "\" in order in" << out;
            // The search resumes at the newline that ended the match, not after it, because that
            // newline also opens the next line; one step further and two adjacent lines could not
            // both be found. As the position moves on, a line listed twice, like the two
            // conversions to float, must be printed twice.
            at = found + line.size() + 1;
        }
    }
}

} // namespace
