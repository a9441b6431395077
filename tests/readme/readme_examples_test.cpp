// Every example of the README's section "The language in five minutes" is
// sent as written to a server of its own, and each claim it makes is checked.
// An example is a fenced block marked velm, of these lines:
//   > TEXT                 one execute request; its reply must be "200 OK"
//   reply: TEXT            ... unless this line follows it
//   stdout: TEXT           the server's standard output since the last
//   stderr: TEXT           request holds TEXT (standard error for stderr:)
//   NAME = VALUE % KIND    a get of NAME returns VALUE, written as MATLAB
//                          writes it, of KIND ("double column vector")
//   get NAME: TEXT         a get of NAME is answered TEXT ("404 Not Found")
//   (another client)       the connection closes and a new one opens
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "velm_test_server.h"

using velmtest::Connection;

namespace {

constexpr const char *kSection = "## The language in five minutes";

struct Example {
    int line = 0; // of the README where the block starts
    std::vector<std::string> lines;
    friend void PrintTo(const Example &e, std::ostream *os) { *os << "README line " << e.line; }
};

std::vector<Example> readme_examples()
{
    std::ifstream in(README_PATH);
    std::vector<Example> examples;
    bool in_section = false, in_block = false;
    int number = 0;
    for (std::string line; std::getline(in, line);) {
        ++number;
        if (line.starts_with("## ")) in_section = line == kSection;
        if (!in_section) continue;
        if (!in_block && line == "```velm") {
            in_block = true;
            examples.push_back({number, {}});
        } else if (in_block && line == "```") {
            in_block = false;
        } else if (in_block && !line.empty()) {
            examples.back().lines.push_back(line);
        }
    }
    return examples;
}

std::string trim(const std::string &s)
{
    const size_t b = s.find_first_not_of(' ');
    if (b == std::string::npos) return "";
    return s.substr(b, s.find_last_not_of(' ') - b + 1);
}

bool after(const std::string &line, const std::string &prefix, std::string *rest)
{
    if (!line.starts_with(prefix)) return false;
    *rest = trim(line.substr(prefix.size()));
    return true;
}

// "2.5", "-1", "1+2i", "0.5-1e-3i".
std::complex<double> number_of(const std::string &token)
{
    if (!token.ends_with('i')) return std::stod(token);
    size_t split = token.size() - 1;
    while (--split > 0)
        if ((token[split] == '+' || token[split] == '-') && token[split - 1] != 'e') break;
    return {std::stod(token.substr(0, split)),
            std::stod(token.substr(split, token.size() - 1 - split))};
}

// A value as the README writes it: "3", "[1; 2]", "[1 3; 2 4]".
struct Expected {
    int precision = 0, kind = 0, rows = 1, cols = 1;
    std::vector<std::complex<double>> elements; // column-major
};

Expected expected_of(const std::string &value, const std::string &kind)
{
    Expected e;
    std::vector<std::vector<std::complex<double>>> rows(1);
    if (value.starts_with('[') && value.ends_with(']')) {
        std::istringstream items(value.substr(1, value.size() - 2));
        for (std::string item; items >> item;) {
            const bool last_in_row = item.ends_with(';');
            if (last_in_row) item.pop_back();
            if (!item.empty()) rows.back().push_back(number_of(item));
            if (last_in_row) rows.emplace_back();
        }
    } else {
        rows.back().push_back(number_of(value));
    }
    e.rows = (int)rows.size();
    e.cols = (int)rows[0].size();
    for (int j = 0; j < e.cols; ++j)
        for (int i = 0; i < e.rows; ++i)
            e.elements.push_back(j < (int)rows[i].size() ? rows[i][j] : NAN);
    for (const auto &[word, precision] : {std::pair{"int ", VELM_PREC_INT},
                                          {"double complex ", VELM_PREC_DOUBLE_COMPLEX},
                                          {"double ", VELM_PREC_DOUBLE}})
        if (kind.starts_with(word)) {
            e.precision = precision;
            const std::string shape = kind.substr(std::string(word).size());
            e.kind = shape == "scalar"          ? VELM_KIND_SCALAR
                     : shape == "column vector" ? VELM_KIND_COLUMN_VECTOR
                     : shape == "row vector"    ? VELM_KIND_ROW_VECTOR
                     : shape == "matrix"        ? VELM_KIND_MATRIX
                                                : 0;
            break;
        }
    return e;
}

std::vector<std::complex<double>> elements_of(const Connection::Value &v)
{
    std::vector<std::complex<double>> out;
    if (v.precision == VELM_PREC_INT)
        for (int32_t x : velmtest::values_as<int32_t>(v.bytes)) out.push_back(x);
    if (v.precision == VELM_PREC_DOUBLE)
        for (double x : velmtest::values_as<double>(v.bytes)) out.push_back(x);
    if (v.precision == VELM_PREC_DOUBLE_COMPLEX)
        for (auto x : velmtest::values_as<std::complex<double>>(v.bytes)) out.push_back(x);
    return out;
}

// Figures are written to about six digits.
bool close(std::complex<double> got, std::complex<double> want)
{
    return std::abs(got - want) <= 1e-6 * std::abs(want) + 1e-12;
}

void check_get(Connection &c, const std::string &name, const Expected &want)
{
    Connection::Value v;
    const std::string reply = c.get_dense(name, &v);
    ASSERT_TRUE(reply == "200 OK\n" || reply == "not a matrix") << name << ": " << reply;
    EXPECT_EQ(v.kind, want.kind) << name;
    EXPECT_EQ(v.precision, want.precision) << name;
    const int32_t rows =
        v.kind == VELM_KIND_MATRIX || v.kind == VELM_KIND_COLUMN_VECTOR ? v.dims[0] : 1;
    const int32_t cols = v.kind == VELM_KIND_MATRIX       ? v.dims[1]
                         : v.kind == VELM_KIND_ROW_VECTOR ? v.dims[0]
                                                          : 1;
    ASSERT_EQ(rows, want.rows) << name;
    ASSERT_EQ(cols, want.cols) << name;
    const auto got = elements_of(v);
    ASSERT_EQ(got.size(), want.elements.size()) << name;
    for (size_t k = 0; k < got.size(); ++k)
        EXPECT_TRUE(close(got[k], want.elements[k]))
            << name << "(" << k + 1 << ") = " << got[k] << ", the README says " << want.elements[k];
}

// The server flushes its output after a reply, before it reads the next
// request: once this returns, all that the requests before it printed is in
// the server's files.
void settle(Connection &c)
{
    EXPECT_EQ(c.request("<_flushed\n"), "404 Not Found\n");
}

class ReadmeExample : public testing::TestWithParam<Example> {};

TEST_P(ReadmeExample, DoesWhatTheReadmeSays)
{
    velmtest::Server server;
    ASSERT_TRUE(server.started()) << server.err();
    auto c = std::make_unique<Connection>(server.port());
    c->handshake();
    size_t out_mark = 0, err_mark = 0;
    const std::vector<std::string> &lines = GetParam().lines;
    for (size_t k = 0; k < lines.size(); ++k) {
        const std::string &line = lines[k];
        SCOPED_TRACE(line);
        std::string rest;
        if (after(line, "> ", &rest)) {
            settle(*c);
            out_mark = server.out().size();
            err_mark = server.err().size();
            std::string want = "200 OK";
            if (k + 1 < lines.size()) after(lines[k + 1], "reply:", &want);
            EXPECT_EQ(c->exec(rest), want + "\n");
        } else if (after(line, "reply:", &rest)) {
            ASSERT_TRUE(k > 0 && lines[k - 1].starts_with("> ")) << "a reply follows a request";
        } else if (after(line, "stdout:", &rest) || after(line, "stderr:", &rest)) {
            settle(*c);
            const std::string printed = line.starts_with("stdout:") ? server.out().substr(out_mark)
                                                                    : server.err().substr(err_mark);
            EXPECT_NE(printed.find(rest), std::string::npos) << printed;
        } else if (after(line, "get ", &rest) && rest.find(": ") != std::string::npos) {
            const size_t colon = rest.find(": ");
            Connection::Value v;
            EXPECT_EQ(c->get_dense(rest.substr(0, colon), &v), rest.substr(colon + 2) + "\n");
        } else if (line == "(another client)") {
            c.reset();
            c = std::make_unique<Connection>(server.port());
            c->handshake();
        } else if (const size_t eq = line.find(" = "), pct = line.find('%');
                   eq != std::string::npos && pct != std::string::npos && eq < pct) {
            const Expected want =
                expected_of(trim(line.substr(eq + 3, pct - eq - 3)), trim(line.substr(pct + 1)));
            ASSERT_NE(want.kind, 0) << "unknown kind";
            check_get(*c, trim(line.substr(0, eq)), want);
        } else {
            ADD_FAILURE() << "not an example line";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(LanguageSection, ReadmeExample, testing::ValuesIn(readme_examples()),
                         [](const testing::TestParamInfo<Example> &info) {
                             return "line" + std::to_string(info.param.line);
                         });

// The parser above must find the examples, or the test above checks nothing.
TEST(ReadmeExamples, TheLanguageSectionHasThem)
{
    EXPECT_GE(readme_examples().size(), 8u);
}

} // namespace
