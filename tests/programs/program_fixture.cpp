/*
 * Runs client programs as child processes and checks both what they print and what they leave on a
 * server. Text helpers split captured output into lines and pick out times and residuals, while
 * the fixture methods open their own client session, copy a variable into standard containers and
 * close it again. Which server is found depends on USERPROFILE, which is process-wide state, so it
 * must be set before a program or session starts. The remaining helpers write or read Matrix
 * Market files to give independent reference values.
 */
#include "program_fixture.h"

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include "client_program.h"
#include "velm/client.h"

namespace progtest {

std::string matrix(const std::string &name)
{
    return velmtest::matrix_dir() + "/" + name;
}

std::vector<std::string> lines_of(const std::string &text)
{
    // A final newline adds no empty entry, so "a\nb\n" gives two lines, while blank lines in
    // between are kept; tests rely on this when they compare line counts.
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

bool is_time_line(const std::string &line, const std::string &suffix)
{
    static const std::regex time(" *[0-9]+\\.[0-9]{6}");
    // The size test comes first because the subtractions below would wrap around for a line
    // shorter than the suffix. It is strict, so a bare suffix without a time fails.
    return line.size() > suffix.size() &&
           line.compare(line.size() - suffix.size(), suffix.size(), suffix) == 0 &&
           std::regex_match(line.substr(0, line.size() - suffix.size()), time);
}

double residual_of(const std::string &out, int k)
{
    static const std::regex residual("\\|\\|b-Ax\\|\\| = ([^ ]+) \\(([0-9]+)\\)");
    for (const std::string &line : lines_of(out)) {
        std::smatch m;
        // The whole line must match and the first hit wins: "||b-Ax|| = 1.5e-11 (2)" with k = 2
        // gives 1.5e-11. A printed nan comes back as NaN, distinct from the -1 for absence, which
        // no norm can equal.
        if (std::regex_match(line, m, residual) && std::stoi(m[2]) == k) return std::stod(m[1]);
    }
    return -1;
}

int residual_lines(const std::string &out)
{
    int count = 0;
    for (const std::string &line : lines_of(out)) count += line.rfind("||b-Ax|| = ", 0) == 0;
    return count;
}

void no_server_home()
{
    const std::string home = testing::TempDir() + "velm_no_server";
    std::filesystem::create_directories(home);
    // The directory may survive from an earlier call, so a leftover .velm is removed; a missing
    // one is no error.
    std::filesystem::remove(home + "/.velm");
    setenv("USERPROFILE", home.c_str(), 1);
    setenv("VELM_DEBUG", "0", 1);
}

void PrintTo(const RefusedCommandLine &c, std::ostream *os)
{
    *os << c.label;
}

void expect_refused_before_connecting(const char *program, const std::string &usage,
                                      const RefusedCommandLine &c)
{
    no_server_home();
    const ProgramResult r = run_program(program, c.args);
    EXPECT_EQ(r.exit_status, 255);
    // Comparing as std::string tests the text, not the pointer. Any label other than "usage" in
    // c.out is the literal expected output, newline included.
    const std::string expected = std::string(c.out) == "usage"
                                     ? std::string("Usage: ") + program + " " + usage + "\n"
                                     : c.out;
    EXPECT_EQ(r.out, expected);
    EXPECT_EQ(r.err, "");
}

void ProgramsOnServer::SetUp()
{
    ASSERT_TRUE(server_.started()) << server_.err();
    setenv("USERPROFILE", server_.dir().c_str(), 1);
    setenv("VELM_DEBUG", "0", 1);
}

ProgramResult ProgramsOnServer::run(const std::string &path, const std::vector<std::string> &args)
{
    return run_program(path, args);
}

void ProgramsOnServer::exec(const std::vector<std::string> &statements)
{
    ASSERT_EQ(VELM_INIT(), 0);
    // EXPECT rather than ASSERT, so a failing statement is reported, the rest still run and the
    // session is closed.
    for (const std::string &s : statements) EXPECT_EQ(VELM_EXEC(s.c_str()), 0) << s;
    VELM_FINALIZE();
}

std::vector<double> ProgramsOnServer::get_doubles(const std::string &name)
{
    std::vector<double> values;
    if (VELM_INIT() != 0) return values;
    // Zero-initialised so that the pointers freed below start out null, which free accepts.
    client_object obj{};
    if (VELM_GET(&obj, name.c_str()) == 0 && obj.precision == VELM_PREC_DOUBLE) {
        const double *data = static_cast<const double *>(obj.data);
        // Widened before multiplying: 50000 by 50000 is 2500000000, too large for a 32-bit int.
        const int64_t count = obj.kind == VELM_KIND_SCALAR   ? 1
                              : obj.kind == VELM_KIND_MATRIX ? int64_t{obj.rows} * obj.cols
                                                             : obj.vector_length;
        values.assign(data, data + count);
    }
    std::free(obj.data);
    std::free(obj.row_ptr);
    std::free(obj.col_idx);
    VELM_FINALIZE();
    return values;
}

namespace {

// Whether the server holds name and check accepts its value.
bool holds(const std::string &name, bool (*check)(const client_object &))
{
    if (VELM_INIT() != 0) return false;
    client_object obj{};
    // check must run before the frees, since it may read through obj.data, and it is skipped when
    // the fetch fails.
    const bool found = VELM_GET(&obj, name.c_str()) == 0 && check(obj);
    std::free(obj.data);
    std::free(obj.row_ptr);
    std::free(obj.col_idx);
    VELM_FINALIZE();
    return found;
}

} // namespace

bool ProgramsOnServer::has(const std::string &name)
{
    return holds(name, [](const client_object &) { return true; });
}

bool ProgramsOnServer::holds_reset(const std::string &name)
{
    return holds(name, [](const client_object &obj) {
        // Kind and precision are tested before the cast, so data is read as an int32_t only for an
        // int scalar.
        return obj.kind == VELM_KIND_SCALAR && obj.precision == VELM_PREC_INT &&
               *static_cast<const int32_t *>(obj.data) == 0;
    });
}

ProgramsOnServer::crs_matrix ProgramsOnServer::get_crs(const std::string &name)
{
    crs_matrix m;
    if (VELM_INIT() != 0) return m;
    client_object obj{};
    // A variable of another kind, precision or format also yields the empty result; format_name is
    // checked for null before a string is built from it.
    if (VELM_GET(&obj, name.c_str()) == 0 && obj.kind == VELM_KIND_MATRIX &&
        obj.precision == VELM_PREC_DOUBLE && obj.format_name &&
        std::string(obj.format_name) == VELM_FORMAT_CRS) {
        m.rows = obj.rows;
        m.cols = obj.cols;
        m.nnz = obj.nnz;
        // Row pointers number one more than the rows, the last marking the end of the final row.
        m.row_ptr.assign(obj.row_ptr, obj.row_ptr + obj.rows + 1);
        m.col_idx.assign(obj.col_idx, obj.col_idx + obj.nnz);
        const double *values = static_cast<const double *>(obj.data);
        m.values.assign(values, values + obj.nnz);
    }
    std::free(obj.data);
    std::free(obj.row_ptr);
    std::free(obj.col_idx);
    VELM_FINALIZE();
    return m;
}

double ProgramsOnServer::crs_matrix::at(int i, int j) const
{
    // Duplicate entries add up and an unstored position gives 0. With row_ptr {0, 2, 3}, row 1
    // scans only k = 2. i must lie in 0 to rows - 1.
    double sum = 0;
    for (int k = row_ptr[size_t(i)]; k < row_ptr[size_t(i) + 1]; ++k)
        if (col_idx[size_t(k)] == j) sum += values[size_t(k)];
    return sum;
}

double relative_residual(const std::string &path, const std::vector<double> &b,
                         const std::vector<double> &x)
{
    velm::programs::crs_system m;
    // An unreadable file or a vector of the wrong length gives -1, which no real ratio can be.
    if (!velm::programs::read_crs_file(path.c_str(), m) || b.size() != size_t(m.cols()) ||
        x.size() != size_t(m.cols()))
        return -1;
    double bb = 0;
    for (double v : b) bb += v * v;
    return velm::programs::residual_norm(m, b.data(), x.data()) / std::sqrt(bb);
}

void write_laplacian(const std::string &path, int n)
{
    std::ofstream out(path);
    // The header's entry count is n diagonal plus 2(n - 1) off-diagonal entries: 7 for n = 3.
    // Indices are 1-based, and the first and last rows drop the neighbour that falls outside.
    out << "%%MatrixMarket matrix coordinate real general\n"
        << n << ' ' << n << ' ' << 3 * n - 2 << '\n';
    for (int i = 1; i <= n; ++i) {
        if (i > 1) out << i << ' ' << i - 1 << " -1.0\n";
        out << i << ' ' << i << " 2.0\n";
        if (i < n) out << i << ' ' << i + 1 << " -1.0\n";
    }
}

std::vector<double> row_sums_of(const std::string &path)
{
    velm::programs::crs_system m;
    if (!velm::programs::read_crs_file(path.c_str(), m)) return {};
    return velm::programs::row_sums(m);
}

} // namespace progtest
