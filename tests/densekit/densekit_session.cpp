/*
 * Converts test values between double complex and the element bytes of a precision, and drives one
 * server per test over one connection. SetUp starts the server, then reconnect opens the
 * connection and fetches the format names, whose positions become the format ids that the put
 * functions send. Values go out through encode and come back through decode. A connection that may
 * still hold unread data is replaced through reconnect before the next request.
 */
#include "densekit_session.h"

#include <cstring>
#include <iostream>

namespace densetest {

namespace {

template <class T> void append(std::string *out, const T &x)
{
    out->append(reinterpret_cast<const char *>(&x), sizeof x);
}

// k counts elements, not bytes: read<float>(bytes, 3) takes bytes 12 to 15. The caller keeps k in
// range. memcpy is used because string data need not be aligned for T.
template <class T> T read(const std::string &bytes, size_t k)
{
    T x;
    std::memcpy(&x, bytes.data() + k * sizeof(T), sizeof(T));
    return x;
}

} // namespace

std::string encode(int precision, const Values &x)
{
    std::string out;
    for (const cd &v : x) switch (precision) {
        case F: append(&out, (float)v.real()); break;
        case D: append(&out, v.real()); break;
        case C: append(&out, std::complex<float>(v)); break;
        case Z: append(&out, v); break;
        case I: append(&out, (int32_t)v.real()); break;
        case L: append(&out, (int64_t)v.real()); break;
        }
    return out;
}

Values decode(int precision, const std::string &bytes)
{
    // A zero element size gives an empty result instead of a division by zero.
    const size_t size = (size_t)velm_element_size(precision);
    Values x(size ? bytes.size() / size : 0);
    for (size_t k = 0; k < x.size(); ++k) switch (precision) {
        case F: x[k] = read<float>(bytes, k); break;
        case D: x[k] = read<double>(bytes, k); break;
        case C: x[k] = cd(read<std::complex<float>>(bytes, k)); break;
        case Z: x[k] = read<cd>(bytes, k); break;
        case I: x[k] = (double)read<int32_t>(bytes, k); break;
        case L: x[k] = (double)read<int64_t>(bytes, k); break;
        }
    return x;
}

double difference(const Values &a, const Values &b)
{
    // Larger than any tolerance, and returned before the loop could index past the shorter array.
    if (a.size() != b.size()) return 1e300;
    double worst = 0;
    for (size_t k = 0; k < a.size(); ++k) worst = std::max(worst, std::abs(a[k] - b[k]));
    return worst;
}

Values multiply(const Values &a, const Values &b, int32_t m, int32_t p, int32_t n)
{
    Values c((size_t)m * n);
    // Elements of c start at zero, so the products can be summed in place. Element (i, j) of c
    // lies at i + m * j, and the inner loop runs down one column.
    for (int32_t j = 0; j < n; ++j)
        for (int32_t k = 0; k < p; ++k)
            for (int32_t i = 0; i < m; ++i)
                c[i + (size_t)m * j] += a[i + (size_t)m * k] * b[k + (size_t)p * j];
    return c;
}

void DensekitSession::SetUp()
{
    // options() is virtual. Calling it here and not in a constructor lets a derived fixture's
    // settings take effect.
    server = std::make_unique<velmtest::Server>(options());
    ASSERT_TRUE(server->started()) << server->err();
    reconnect();
    // A format's position in the handshake list is its id. Both ids start at -1, so the checks
    // below fail when a name is absent.
    for (size_t k = 0; k < formats.size(); ++k) {
        if (formats[k] == "VELM:dense (column major)") dense_id = (int32_t)k;
        if (formats[k] == "VELM:CRS") crs_id = (int32_t)k;
    }
    ASSERT_GE(dense_id, 0);
    ASSERT_GE(crs_id, 0);
}

void DensekitSession::TearDown()
{
    if (HasFailure() && server) std::cerr << "server stderr:\n" << server->err();
}

void DensekitSession::reconnect()
{
    // The new connection is opened before the old one is destroyed. A failed check returns from
    // this function only; the handshake is then skipped.
    conn = std::make_unique<velmtest::Connection>(server->port());
    ASSERT_TRUE(conn->ok());
    formats = conn->handshake();
}

bool DensekitSession::assigned(const std::string &name)
{
    const std::string reply = conn->request("<" + name + "\n");
    if (reply == "404 Not Found\n") return false;
    reconnect(); // the object that followed the reply is left unread
    return true;
}

void DensekitSession::put_dense(const std::string &name, int precision, int32_t rows, int32_t cols,
                                const Values &a)
{
    velmtest::Connection::Value v;
    v.kind = kMatrix;
    v.precision = precision;
    v.format_id = dense_id;
    v.dims = {rows, cols};
    // The body's length follows from a.size(), not from dims, so the caller must pass rows * cols
    // values.
    v.bytes = encode(precision, a);
    ASSERT_EQ(conn->put(name, v), "200 OK\n") << name;
}

void DensekitSession::put_crs(const std::string &name, int precision, int32_t rows, int32_t cols,
                              const std::vector<Entry> &entries)
{
    crstest::Crs m;
    m.precision = precision;
    m.rows = rows;
    m.cols = cols;
    // Scans all entries once per row, so rows may come in any order: (1,5), (0,2), (1,3) gives
    // columns 2, 5, 3. An entry outside the row range is left out.
    for (int32_t i = 0; i < rows; ++i) {
        for (const Entry &e : entries)
            if (e.row == i) {
                m.col_idx.push_back(e.col);
                m.values += encode(precision, {e.value});
            }
        // Called for empty rows too, so that each row gets its end marked.
        m.end_row();
    }
    ASSERT_EQ(crstest::put_crs(*conn, name, m, crs_id), "200 OK\n") << name;
}

void DensekitSession::put_vector(const std::string &name, int precision, const Values &x, bool row)
{
    velmtest::Connection::Value v;
    v.kind = row ? kRow : kColumn;
    v.precision = precision;
    v.dims = {(int32_t)x.size()};
    v.bytes = encode(precision, x);
    ASSERT_EQ(conn->put(name, v), "200 OK\n") << name;
}

Matrix DensekitSession::dense(const std::string &name)
{
    Matrix m;
    velmtest::Connection::Value v;
    const std::string reply = conn->get_dense(name, &v);
    EXPECT_EQ(reply, "200 OK\n") << name;
    // The expectation above does not stop the test, so the caller gets an empty Matrix and later
    // requests get a fresh connection.
    if (reply != "200 OK\n") {
        reconnect();
        return m;
    }
    m.precision = v.precision;
    m.format_id = v.format_id;
    m.rows = v.dims[0];
    m.cols = v.dims[1];
    m.values = decode(m.precision, v.bytes);
    return m;
}

DensekitSession::Item DensekitSession::item(const std::string &name)
{
    velmtest::Connection::Value v;
    EXPECT_EQ(conn->get(name, &v), "200 OK\n") << name;
    return {v.kind, v.precision, decode(v.precision, v.bytes)};
}

bool DensekitSession::run(const std::string &text, std::string *err, std::string *out)
{
    // The captured streams keep growing; these sizes mark where the output of this text begins.
    const size_t err_before = server->err().size(), out_before = server->out().size();
    exec(text);
    // Statements run after the reply; the next request waits for them.
    EXPECT_EQ(conn->request("<no_such_variable\n"), "404 Not Found\n");
    // Read after the extra request has been answered, since earlier the output could still be
    // incomplete.
    const std::string e = server->err().substr(err_before);
    if (err) *err = e;
    if (out) *out = server->out().substr(out_before);
    return e.find("FATAL") == std::string::npos && e.find("Error") == std::string::npos &&
           e.find("densekit") == std::string::npos;
}

} // namespace densetest
