// The module loader, the module and format registries and the finders,
// in-process, over the odd test modules.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "core/registry.h"
#include "velm/velm.h"

// Declared by hand with C linkage. The fixture needs both: one opens server.log before a test, the
// other finishes with it before the directory is removed.
extern "C" int velm_log_init(void);
extern "C" void velm_log_finish(void);

namespace {

using testing::internal::CaptureStderr;
using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStderr;
using testing::internal::GetCapturedStdout;

// Gives the same path text that the loader prints in its messages, so tests can build exact
// expected lines from it.
std::string scenario(const char *name)
{
    return std::string(VELM_ODD_MODULES) + "/" + name;
}

// True when every needle occurs in text, each after the previous one.
bool in_order(const std::string &text, const std::vector<std::string> &needles)
{
    // The search resumes behind the previous match. This lets the same needle appear twice in a
    // list and demand two separate occurrences, as the "TEST:fmt" registrations do. An empty list
    // is in order.
    size_t at = 0;
    for (const std::string &n : needles) {
        at = text.find(n, at);
        if (at == std::string::npos) return false;
        at += n.size();
    }
    return true;
}

bool has(const std::string &text, const std::string &needle)
{
    return text.find(needle) != std::string::npos;
}

// The int scalar an odd module's entry point answers with (its module's
// number), the record freed; -1 when nothing was found.
int answer(module_impl *impl, int slot)
{
    if (!impl) return -1;
    // Room for two operands and a result, so slot may be at most 2. The odd entry points ignore
    // their operands, which is why empty ones will do.
    module_arg argv[3] = {};
    int value = impl->fn(slot, argv) == 0 && argv[slot].object ? argv[slot].object->u.scalar.i : -1;
    if (argv[slot].object) velm_object_free(argv[slot].object);
    // The finders hand over a heap record that the caller must free. A test that needs the result
    // of a finder twice has to look it up twice.
    free(impl);
    return value;
}

// Copies the name before releasing the record it came from. Freeing null does nothing, so a failed
// search takes the same path and gives "(none)".
std::string symbol_of(module_impl *impl)
{
    std::string s = impl ? impl->symbol : "(none)";
    free(impl);
    return s;
}

// Each test starts with an empty module stack in a fresh working directory
// that holds its server.log.
class Registry : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp writes the chosen name over the X characters, so this has to be a writable array
        // and not a pointer to a literal.
        char pattern[] = "/tmp/velm-registry-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
        old_dir_ = std::filesystem::current_path();
        // Must come before velm_log_init(), since the tests expect server.log in the working
        // directory.
        std::filesystem::current_path(dir_);
        ASSERT_EQ(velm_log_init(), 0);
        init_module_stack();
        // Tests count format ids from this value, so they hold whether or not earlier tests in the
        // same process registered formats.
        first_format_ = velm_get_number_of_formats();
    }
    // The log is finished and the old working directory restored before the temporary tree, which
    // held both, is deleted.
    void TearDown() override
    {
        velm_log_finish();
        std::filesystem::current_path(old_dir_);
        std::filesystem::remove_all(dir_);
    }

    // Reads the file again on each call, so lines written since the last call are included.
    std::string log() const
    {
        std::ifstream in(dir_ + "/server.log");
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

    // Loads one scenario directory; its standard output and error.
    void load(const char *name, std::string *out = nullptr, std::string *err = nullptr)
    {
        // Googletest allows one capture per stream at a time, so a test must end its own captures
        // before calling this.
        CaptureStdout();
        CaptureStderr();
        // Zero is expected even for the "loader" directory with its broken entries: these are
        // reported, but do not fail the directory.
        EXPECT_EQ(load_modules(scenario(name).c_str()), 0);
        fflush(stdout);
        std::string o = GetCapturedStdout(), e = GetCapturedStderr();
        if (out) *out = o;
        if (err) *err = e;
    }

    std::string dir_;
    std::filesystem::path old_dir_;
    // The id that the next registered format will take, recorded before the test loads anything.
    int first_format_ = 0;
};

TEST_F(Registry, ModulesLoadInNameOrderAndFormatsTakeIdsInRegistrationOrder)
{
    std::string out;
    load("order", &out);
    EXPECT_TRUE(in_order(
        out, {"load_modules(\"" + scenario("order") + "\")\n",
              "velm_register_module(\"a_early\")\n", "velm_register_format(\"TEST:fmt\")\n",
              "velm_register_module(\"b_format\")\n", "velm_register_format(\"TEST:fmt\")\n",
              "velm_register_format(\"TEST:other\")\n", "velm_register_module(\"c_dup\")\n"}))
        << out;
    const int f = first_format_;
    // b_format adds one format and c_dup two, one of them under a name already taken.
    ASSERT_EQ(velm_get_number_of_formats(), f + 3);
    EXPECT_STREQ(velm_find_format_name(f), "TEST:fmt");
    EXPECT_STREQ(velm_find_format_name(f + 1), "TEST:fmt");
    EXPECT_STREQ(velm_find_format_name(f + 2), "TEST:other");
    // The same name twice gives two formats; a look-up finds the first.
    EXPECT_EQ(velm_find_format_id("TEST:fmt"), f);
    EXPECT_EQ(velm_find_format_id("TEST:other"), f + 2);
    // A prefix of a registered name is not a match.
    EXPECT_EQ(velm_find_format_id("TEST:"), -1);
    // The module registered a table with no operations in it; the table itself is still found.
    EXPECT_NE(velm_find_format_proc_table(f), nullptr);
    // Valid ids end at f + 2, so f + 3 is the first one past the end.
    for (int outside : {-1, f + 3}) {
        EXPECT_EQ(velm_find_format_name(outside), nullptr);
        EXPECT_EQ(velm_find_format_proc_table(outside), nullptr);
    }
}

// Op 101 has two rows with the same text but different reach: a_early's row was registered when
// its format was unknown, b_format's when it was known. Asking for "TEST:other" tells them apart.
TEST_F(Registry, RowNamingAFormatNotYetRegisteredMatchesEveryFormat)
{
    load("order");
    const int fmt = first_format_, other = first_format_ + 2;
    CaptureStdout();
    // a_early registered its row before "TEST:fmt" existed.
    EXPECT_EQ(symbol_of(velm_find_unary_op_impl(101, VELM_PREC_DOUBLE, VELM_KIND_MATRIX, other)),
              "a_early_negate");
    // With a_early first, its unrestricted row would answer for "TEST:fmt" as well. Moving
    // b_format ahead gives the restricted row the first try, and "TEST:other" then falls through
    // to a_early.
    ASSERT_EQ(velm_prefer_module("b_format"), 0);
    EXPECT_EQ(symbol_of(velm_find_unary_op_impl(101, VELM_PREC_DOUBLE, VELM_KIND_MATRIX, fmt)),
              "b_format_negate");
    EXPECT_EQ(symbol_of(velm_find_unary_op_impl(101, VELM_PREC_DOUBLE, VELM_KIND_MATRIX, other)),
              "a_early_negate");
    // A kind mask other than exactly "matrix" ignores the row's format name.
    EXPECT_EQ(symbol_of(velm_find_unary_op_impl(102, VELM_PREC_INT, VELM_KIND_MATRIX, other)),
              "b_format_negate_any");
    // The mask still applies although the format name does not: scalar is neither matrix nor cubic
    // array.
    EXPECT_EQ(symbol_of(velm_find_unary_op_impl(102, VELM_PREC_INT, VELM_KIND_SCALAR, 0)),
              "(none)");
    const std::string out = GetCapturedStdout();
    EXPECT_TRUE(has(out, "velm_find_unary_op_impl()\n")) << out;
}

// All three modules have a row for op 110 between scalars, so the number in the answer shows which
// one was searched first: 1 for a_early by load order, 3 for c_dup once preferred.
TEST_F(Registry, PreferMovesAModuleToTheFrontOfTheSearch)
{
    load("order");
    CaptureStdout();
    EXPECT_EQ(answer(velm_find_binary_op_impl(110, VELM_PREC_LONG, VELM_KIND_SCALAR, 0,
                                              VELM_KIND_SCALAR, 0),
                     2),
              1);
    GetCapturedStdout();

    CaptureStdout();
    EXPECT_EQ(velm_prefer_module("c_dup"), 0);
    // The preferred module moves to the front, and the others keep their relative order.
    EXPECT_EQ(GetCapturedStdout(), "velm_prefer_module(\"c_dup\")\n"
                                   "module search order:\n"
                                   "  c_dup\n"
                                   "  a_early\n"
                                   "  b_format\n");
    CaptureStdout();
    EXPECT_EQ(answer(velm_find_binary_op_impl(110, VELM_PREC_LONG, VELM_KIND_SCALAR, 0,
                                              VELM_KIND_SCALAR, 0),
                     2),
              3);
    GetCapturedStdout();
    CaptureStdout();
    // An unknown name changes nothing and prints nothing, as the exact output checked at the end
    // of the test shows.
    EXPECT_EQ(velm_prefer_module("absent"), -1);
    EXPECT_EQ(
        velm_find_binary_op_impl(110, VELM_PREC_LONG, VELM_KIND_SCALAR, 0, VELM_KIND_ROW_VECTOR, 0),
        nullptr);
    EXPECT_EQ(GetCapturedStdout(), "velm_find_binary_op_impl()\n");
}

TEST_F(Registry, LoaderLogsEveryOddEntryAndGoesOn)
{
    std::string out, err;
    load("loader", &out, &err);
    const std::string d = scenario("loader");
    const std::string log = this->log();
    const std::string lines_wanted[] = {
        "load_modules: " + std::string(strerror(ENOENT)) + ": " + d + "/dangling.so\n",
        "load_modules: suffix not found: nodot\n",
        "load_modules: init_module not found: " + d + "/noinit.so\n",
    };
    // A row naming a symbol its library does not export is reported at
    // start-up; the module still loads.
    EXPECT_TRUE(has(err, "Error: nosym: table row symbol not exported: nosym_missing\n")) << err;
    // The row after the broken one names an exported symbol and must not be reported along with
    // it.
    EXPECT_FALSE(has(err, "table row symbol not exported: nosym_add")) << err;
    for (const std::string &line : lines_wanted) {
        EXPECT_TRUE(has(log, line)) << line << "\nin\n" << log;
        EXPECT_TRUE(has(err, line)) << line;
    }
    // The library loader's own words for the file that is not a library.
    EXPECT_TRUE(std::regex_search(log, std::regex(R"(\] load_modules: .*notes\.txt)"))) << log;
    // Every log line carries its UTC stamp.
    std::istringstream lines(log);
    for (std::string line; std::getline(lines, line);)
        EXPECT_TRUE(std::regex_match(line, std::regex(R"(\[\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\] .*)")))
            << line;

    EXPECT_TRUE(has(out, "silent: init called\n"));
    // Neither init function may run: the first file is skipped for its leading dot, the second has
    // no suffix.
    EXPECT_FALSE(has(out, "hidden: init called"));
    EXPECT_FALSE(has(out, "nodot: init called"));
    EXPECT_FALSE(has(out, "velm_register_module(\"silent\")"));
    EXPECT_FALSE(has(log, "asub.so"));
    // The order is that of the file names and not of the registered names: misnamed.so registers
    // as "other", yet comes before nosym.
    EXPECT_TRUE(
        in_order(out, {"velm_register_module(\"longnames\")\n", "velm_register_module(\"other\")\n",
                       "velm_register_module(\"nosym\")\n", "velm_register_module(\"twodots\")\n"}))
        << out;
}

// A row can match and still give nothing, because its library is reopened under the registered
// module name and that file may not exist. The exact error text at the end also proves how many
// attempts were made.
TEST_F(Registry, BindingFailuresAreReportedAndTriedAgainLater)
{
    load("loader");
    const std::string d = scenario("loader");
    // Looks up an operator between two int scalars; the op number alone selects which odd row is
    // meant.
    auto find = [](int op) {
        return velm_find_binary_op_impl(op, VELM_PREC_INT, VELM_KIND_SCALAR, 0, VELM_KIND_SCALAR,
                                        0);
    };
    CaptureStdout();
    CaptureStderr();
    // Registered as "twodots" from twodots.v1.so: twodots.so does not exist.
    EXPECT_EQ(find(120), nullptr);
    // Asked again on purpose: a failure is not remembered, so op 120 prints its message twice.
    EXPECT_EQ(find(120), nullptr);
    // Registered as "other" from misnamed.so.
    EXPECT_EQ(find(121), nullptr);
    // The first matching row fails to bind, and the search ends there.
    EXPECT_EQ(find(122), nullptr);
    GetCapturedStdout();
    EXPECT_EQ(GetCapturedStderr(), "cannot load module: " + d + "/twodots.so\n" +
                                       "cannot load module: " + d + "/twodots.so\n" +
                                       "cannot load module: " + d + "/other.so\n" +
                                       "cannot find symbol: nosym_missing\n");
}

TEST_F(Registry, NamesLongerThanTheirFieldsAreCut)
{
    std::string err;
    load("loader", nullptr, &err);
    // The field keeps 63 characters and a NUL, so the 100-character name is found in its cut form.
    const int id = velm_find_format_id(std::string(63, 'F').c_str());
    ASSERT_GE(id, first_format_);
    // The name being looked up is not cut, so the original 100 characters no longer match.
    EXPECT_EQ(velm_find_format_id(std::string(100, 'F').c_str()), -1);
    // The row's 300-character format name names no format: the row matches
    // every format; its symbol is the field's 63 characters.
    CaptureStdout();
    CaptureStderr();
    // No format has this id, and yet the row matches: the search gets as far as binding, which
    // fails on the symbol and prints the error checked below.
    EXPECT_EQ(velm_find_unary_op_impl(130, VELM_PREC_FLOAT, VELM_KIND_MATRIX, id + 1000), nullptr);
    GetCapturedStdout();
    EXPECT_EQ(GetCapturedStderr(), "cannot find symbol: " + std::string(63, 'x') + "\n");
    // The 1024 characters filled the field with no terminator, so the text is reported one
    // character short.
    EXPECT_TRUE(has(err, "Error: illegal signature in longnames: " + std::string(1023, 'y') + "\n"))
        << err.substr(0, 300);
}

TEST_F(Registry, FunctionsAreFoundByNameCountAndKinds)
{
    std::string err;
    load("order", nullptr, &err);
    // Both tables refuse a wrong form: a function must state its result kind, and a procedure must
    // not have one.
    EXPECT_TRUE(has(err, "Error: illegal signature in b_format: probe2(scalar)\n")) << err;
    EXPECT_TRUE(has(err, "Error: illegal signature in b_format: scalar notproc(scalar)\n")) << err;

    const int S = VELM_KIND_SCALAR, M = VELM_KIND_MATRIX, C = VELM_KIND_COLUMN_VECTOR;
    // One call for each case: the kinds passed, the name, the symbol expected (null for none) and
    // the exact error text, which is empty when the search succeeds.
    struct {
        std::vector<int> kinds;
        const char *name, *symbol, *message;
    } cases[] = {
        {{S}, "probe", "b_format_probe", ""},
        {{S, M}, "probe", "c_dup_probe", ""},
        // The last row of that name decides the message.
        {{S, S}, "probe", nullptr, "Error: probe: 2nd argument: unexpected data type\n"},
        {{M}, "probe", nullptr, "Error: probe: illegal number of arguments\n"},
        {{S, M, C}, "probe", nullptr, "Error: probe: illegal number of arguments\n"},
        {{}, "absent", nullptr, "Error: absent: function not found\n"},
        {{C}, "probe2", nullptr, "Error: probe2: function not found\n"},
        {{S, M}, "shaped", nullptr, "Error: shaped: 1st argument: unexpected data type\n"},
        {{M, M}, "shaped", "b_format_probe", ""},
    };
    for (const auto &c : cases) {
        CaptureStdout();
        CaptureStderr();
        // With no arguments the count is 0 and data() may be null, so the kinds must not be read
        // in that case.
        module_impl *impl = velm_find_function_impl(c.name, (int)c.kinds.size(), c.kinds.data());
        std::string out = GetCapturedStdout();
        EXPECT_EQ(GetCapturedStderr(), c.message) << c.name << " " << c.kinds.size();
        EXPECT_EQ(symbol_of(impl), c.symbol ? c.symbol : "(none)");
        EXPECT_EQ(out, "velm_find_function_impl(\"" + std::string(c.name) + "\")\n");
    }
}

TEST_F(Registry, SignatureFormatsAndProceduresAreResolved)
{
    load("order");
    const int kinds[] = {VELM_KIND_MATRIX, VELM_KIND_MATRIX};
    CaptureStdout();
    EXPECT_EQ(symbol_of(velm_find_function_impl("shaped", 2, kinds)), "b_format_probe");
    // Gives a signature that the test reads but does not free, unlike the record from
    // velm_find_procedure_impl(), which symbol_of() releases.
    const signature *proc = velm_find_procedure("proc");
    EXPECT_EQ(velm_find_procedure("notproc"), nullptr);
    EXPECT_EQ(symbol_of(velm_find_procedure_impl("proc")), "b_format_proc");
    // "probe" is registered as a function, and procedure searches do not look there.
    EXPECT_EQ(velm_find_procedure_impl("probe"), nullptr);
    EXPECT_TRUE(has(GetCapturedStdout(), "velm_find_procedure_impl(\"proc\")\n"));
    // Placed after the capture has ended, so a failure here does not leave standard output
    // redirected for the tests that follow.
    ASSERT_NE(proc, nullptr);
    ASSERT_EQ(proc->param_count, 3);
    // A procedure has no result, which its signature shows as kind 0.
    EXPECT_EQ(proc->result_kind, 0);
    const int want_kind[] = {VELM_KIND_MATRIX, VELM_KIND_VECTOR, VELM_KIND_SCALAR};
    const int want_mode[] = {VELM_MODE_IN, VELM_MODE_INOUT, VELM_MODE_OUT};
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(proc->params[k].kind_mask, want_kind[k]);
        EXPECT_EQ(proc->params[k].mode, want_mode[k]);
        // None of the parameters of "proc" names a format, and -1 stands for that.
        EXPECT_EQ(proc->params[k].format_id, -1);
    }
}

TEST_F(Registry, ModulesAreFoundByNameAndTheirSymbolsOnFirstUse)
{
    load("order");
    // The second load adds to the first, so modules of both directories can be found below.
    load("loader");
    EXPECT_NE(get_module("b_format"), nullptr);
    EXPECT_EQ(get_module("absent"), nullptr);
    CaptureStderr();
    // The look-up returns an untyped symbol address; the cast gives it the entry-point type so
    // that it can be called.
    auto add = reinterpret_cast<module_fn>(get_module_function("c_dup", "c_dup_add"));
    EXPECT_EQ(get_module_function("c_dup", "missing"), nullptr);
    EXPECT_EQ(get_module_function("twodots", "twodots_add"), nullptr);
    // An unknown module gives null without a message, which is why the expected text below has two
    // lines for three failures.
    EXPECT_EQ(get_module_function("absent", "c_dup_add"), nullptr);
    EXPECT_EQ(GetCapturedStderr(), "cannot find symbol: missing\n"
                                   "cannot load module: " +
                                       scenario("loader") + "/twodots.so\n");
    ASSERT_NE(add, nullptr);
    module_arg argv[3] = {};
    CaptureStdout();
    // For a binary operator the result goes into slot 2, and 3 is c_dup's number.
    ASSERT_EQ(add(2, argv), 0);
    EXPECT_EQ(argv[2].object->u.scalar.i, 3);
    velm_object_free(argv[2].object);
    // After this the stack is empty, so a module found at the start of the test is no longer
    // there.
    free_module_stack();
    GetCapturedStdout();
    EXPECT_EQ(get_module("b_format"), nullptr);
}

TEST_F(Registry, DirectoryListIsSplitAtColons)
{
    const std::string order = scenario("order");
    const std::string long_entry = "/" + std::string(258, 'x'); // 259 characters: skipped
    const std::string longest = "/" + std::string(257, 'x');    // 258 characters: tried
    struct {
        // Tells unset from set and nothing more: any non-null value means that dirs is what goes
        // into the variable.
        const char *value; // null: unset
        std::string dirs;
        int result;
        // The directories expected to reach load_modules(), in order; entries that are skipped do
        // not appear.
        std::vector<std::string> tried;
        const char *failed; // the entry whose failure ends the loading
    } cases[] = {
        {"", "", 0, {}, nullptr},
        {nullptr, "", -1, {"./modules/formats"}, "./modules/formats"},
        {"set", long_entry + ":" + order, 0, {order}, nullptr},
        {"set", longest + ":" + order, -1, {longest}, nullptr},
        {"set", order + "::" + order, -1, {order, ""}, ""},
    };
    for (const auto &c : cases) {
        // Starts each case without the modules that the previous one loaded.
        init_module_stack();
        if (!c.value)
            unsetenv("VELM_MODULE_DIR");
        else
            setenv("VELM_MODULE_DIR", c.dirs.c_str(), 1);
        CaptureStdout();
        CaptureStderr();
        EXPECT_EQ(register_modules(), c.result) << c.dirs;
        std::string out = GetCapturedStdout();
        GetCapturedStderr();
        std::string expected;
        for (const std::string &d : c.tried) expected += "load_modules(\"" + d + "\")\n";
        std::string tried;
        std::istringstream lines(out);
        for (std::string line; std::getline(lines, line);)
            if (line.rfind("load_modules(", 0) == 0) tried += line + "\n";
        EXPECT_EQ(tried, expected) << c.dirs;
        if (c.failed) {
            // The log keeps growing through the loop, so the message is searched for and not
            // compared with the whole text. Its format ends in an empty line.
            EXPECT_TRUE(
                has(log(), "] failed to load modules from " + std::string(c.failed) + "\n\n"));
        }
    }
    // The environment belongs to the whole process, so a value left behind would reach later
    // tests.
    unsetenv("VELM_MODULE_DIR");
}

} // namespace
