// Default options and parameters, and the option words that change them.
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "history.h"
#include "lis.h"

namespace {

// A name accepted as an option value and the integer stored for it; names are lower case, because
// parse_coded lowers the text before comparing.
struct coded_name {
    std::string_view name;
    int code;
};

// Several names may share a code: qmr and tfqmr select the same solver.
constexpr coded_name solver_names[] = {{"cg", LIS_SOLVER_CG},
                                       {"bicg", LIS_SOLVER_BICG},
                                       {"cgs", LIS_SOLVER_CGS},
                                       {"bicgstab", LIS_SOLVER_BICGSTAB},
                                       {"bicgstabl", LIS_SOLVER_BICGSTABL},
                                       {"gpbicg", LIS_SOLVER_GPBICG},
                                       {"qmr", LIS_SOLVER_QMR},
                                       {"tfqmr", LIS_SOLVER_QMR},
                                       {"orthomin", LIS_SOLVER_ORTHOMIN},
                                       {"gmres", LIS_SOLVER_GMRES},
                                       {"jacobi", LIS_SOLVER_JACOBI},
                                       {"gs", LIS_SOLVER_GS},
                                       {"sor", LIS_SOLVER_SOR}};
constexpr coded_name precon_names[] = {
    {"none", LIS_PRECON_TYPE_NONE},     {"jacobi", LIS_PRECON_TYPE_JACOBI},
    {"ilu", LIS_PRECON_TYPE_ILU},       {"ssor", LIS_PRECON_TYPE_SSOR},
    {"hybrid", LIS_PRECON_TYPE_HYBRID}, {"is", LIS_PRECON_TYPE_IS},
    {"sai", LIS_PRECON_TYPE_SAI},       {"saamg", LIS_PRECON_TYPE_SAAMG},
    {"ric2s", LIS_PRECON_TYPE_RIC2S}};
constexpr coded_name scale_names[] = {
    {"none", LIS_SCALE_NONE}, {"jacobi", LIS_SCALE_JACOBI}, {"symm_diag", LIS_SCALE_SYMM_DIAG}};
constexpr coded_name print_names[] = {{"none", LIS_PRINT_NONE},
                                      {"mem", LIS_PRINT_MEM},
                                      {"out", LIS_PRINT_OUT},
                                      {"all", LIS_PRINT_ALL}};

// Selects the parser in apply_value and also the array written: integer and coded values go to
// options, real ones to params.
enum class value_kind { integer, real, coded };

// One option word: the position it sets and how its value is read.
struct option_word {
    std::string_view word;
    value_kind kind;
    int position; // 1-based, in the options (integer, coded) or params (real) array
    // Set for coded words only; the table is static, so the pointer stays valid for the whole run.
    const coded_name *names = nullptr;
    std::size_t name_count = 0;
};

// Takes the table by reference to an array so that N is deduced and name_count cannot drift from
// the table when a name is added.
template <std::size_t N>
constexpr option_word coded(std::string_view word, int position, const coded_name (&names)[N])
{
    return {word, value_kind::coded, position, names, N};
}

// Words are matched whole and with their case, dash included. Two words may set one position:
// -drop and -saamg_theta both write LIS_PARAMS_DROP, and the later one in the text wins. The kind
// must agree with the array the position belongs to, since option and parameter positions are both
// plain ints.
constexpr option_word option_words[] = {
    coded("-i", LIS_OPTIONS_SOLVER, solver_names),
    coded("-p", LIS_OPTIONS_PRECON, precon_names),
    {"-maxiter", value_kind::integer, LIS_OPTIONS_MAXITER},
    coded("-print", LIS_OPTIONS_OUTPUT, print_names),
    {"-restart", value_kind::integer, LIS_OPTIONS_RESTART},
    {"-ell", value_kind::integer, LIS_OPTIONS_ELL},
    coded("-scale", LIS_OPTIONS_SCALE, scale_names),
    {"-fill", value_kind::integer, LIS_OPTIONS_FILL},
    {"-m", value_kind::integer, LIS_OPTIONS_M},
    coded("-psolver", LIS_OPTIONS_PSOLVER, solver_names),
    {"-pmaxiter", value_kind::integer, LIS_OPTIONS_PMAXITER},
    {"-prestart", value_kind::integer, LIS_OPTIONS_PRESTART},
    {"-pell", value_kind::integer, LIS_OPTIONS_PELL},
    {"-islevel", value_kind::integer, LIS_OPTIONS_ISLEVEL},
    {"-tol", value_kind::real, LIS_PARAMS_RESID},
    {"-omega", value_kind::real, LIS_PARAMS_W},
    {"-relax", value_kind::real, LIS_PARAMS_RELAX},
    {"-drop", value_kind::real, LIS_PARAMS_DROP},
    {"-saamg_theta", value_kind::real, LIS_PARAMS_DROP},
    {"-alpha", value_kind::real, LIS_PARAMS_ALPHA},
    {"-tau", value_kind::real, LIS_PARAMS_TAU},
    {"-sigma", value_kind::real, LIS_PARAMS_SIGMA},
    {"-gamma", value_kind::real, LIS_PARAMS_GAMMA},
    {"-ssor_w", value_kind::real, LIS_PARAMS_SSOR_W},
    {"-ptol", value_kind::real, LIS_PARAMS_PRESID},
    {"-pw", value_kind::real, LIS_PARAMS_PW},
};

// Returns null for an unknown word; otherwise the pointer refers to the static table and needs no
// release.
const option_word *find_option(std::string_view word)
{
    for (const option_word &o : option_words)
        if (o.word == word) return &o;
    return nullptr;
}

bool parse_integer(const std::string &text, int &out)
{
    char *end = nullptr;
    // strtol sets errno on failure but does not clear it on success, so an old ERANGE would
    // otherwise refuse a good number.
    errno = 0;
    const long value = std::strtol(text.c_str(), &end, 10);
    // The whole text must be a number: an empty text leaves end at the start and "12x" leaves it
    // at the x. The INT limits matter where long is wider than int, as 3000000000 then fits a long
    // but not an int.
    if (end == text.c_str() || *end != '\0' || errno == ERANGE || value < INT_MIN ||
        value > INT_MAX)
        return false;
    // Written only on success, so a refused value leaves the option as it was.
    out = static_cast<int>(value);
    return true;
}

bool parse_real(const std::string &text, double &out)
{
    char *end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    // As for integers, the text must be used up: "1e-10" passes, while "1e-10x" and an empty text
    // are refused and leave out alone.
    if (end == text.c_str() || *end != '\0') return false;
    out = value;
    return true;
}

// A coded value by name (any case) or by number.
bool parse_coded(const option_word &o, const std::string &text, int &out)
{
    std::string lower;
    // Lowers only A to Z, independent of the locale, so "GMRES" matches "gmres".
    for (char c : text) lower += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    for (std::size_t k = 0; k < o.name_count; ++k)
        if (o.names[k].name == lower) {
            out = o.names[k].code;
            return true;
        }
    // Text that matches no name is read as a number, so "-i 4" selects the same solver as "-i
    // bicgstab". The number is not looked up in the table.
    return parse_integer(text, out);
}

bool apply_value(const option_word &o, const std::string &text, int *options, double *params)
{
    switch (o.kind) {
    case value_kind::integer: return parse_integer(text, options[o.position - 1]);
    case value_kind::coded: return parse_coded(o, text, options[o.position - 1]);
    case value_kind::real: return parse_real(text, params[o.position - 1]);
    }
    return false;
}

// Reports the word on standard error and spoils the solver option, so that a caller who ignores
// the return code still gets an error from the next solve.
int refuse(const std::string &what, const std::string &word, int *options)
{
    std::fprintf(stderr, "lis: %s: %s\n", what.c_str(), word.c_str());
    options[LIS_OPTIONS_SOLVER - 1] = -1;
    return LIS_ILL_OPTION;
}

// Applies words[0..] as option-value pairs.
int apply_words(const std::vector<std::string> &words, int *options, double *params)
{
    // Later words do not reset an error, so the result tells whether any word failed, while the
    // good pairs around it are still applied.
    int result = LIS_SUCCESS;
    for (std::size_t k = 0; k < words.size(); ++k) {
        const option_word *o = find_option(words[k]);
        if (!o) {
            // The word after an unknown option is not skipped: "-foo 3" reports both -foo and 3 as
            // unknown.
            result = refuse("unknown option", words[k], options);
        } else if (k + 1 == words.size()) {
            result = refuse("missing value for option", words[k], options);
        } else {
            // Whatever follows a known option is taken as its value, even with a leading dash, so
            // "-sigma -0.5" reads as a negative number. It is consumed even if it is then refused.
            ++k;
            if (!apply_value(*o, words[k], options, params))
                result =
                    refuse("illegal value for option " + std::string(o->word), words[k], options);
        }
    }
    return result;
}

// Stated once here: only the positions the solvers read matter; the others
// hold values for the preconditioners this library does not provide.
void set_defaults(int *options, double *params)
{
    // Saved first because the loop below overwrites all positions, this one included; the caller's
    // value is put back afterwards.
    const int padding = options[LIS_OPTIONS_PADDING - 1];
    // The values stand in the order of the LIS_OPTIONS_ positions, so a new position needs its
    // default at the matching place: the third value, 1000, is LIS_OPTIONS_MAXITER, and the fifth,
    // 40, is LIS_OPTIONS_RESTART.
    const int option_defaults[LIS_OPTIONS_LEN] = {LIS_SOLVER_BICG,
                                                  LIS_PRECON_TYPE_NONE,
                                                  1000,
                                                  LIS_PRINT_NONE,
                                                  40,
                                                  2,
                                                  LIS_SCALE_NONE,
                                                  0,
                                                  3,
                                                  LIS_SOLVER_SOR,
                                                  25,
                                                  40,
                                                  2,
                                                  0,
                                                  1};
    for (int k = 0; k < LIS_OPTIONS_LEN; ++k) options[k] = option_defaults[k];
    options[LIS_OPTIONS_PADDING - 1] = padding;
    // In the order of the LIS_PARAMS_ positions: 1e-12 is the relative residual to reach, 1.9 the
    // SOR factor, and the last, 1.5, the SOR factor of the inner solver.
    const double param_defaults[LIS_PARAMS_LEN] = {1e-12, 1.9, 1.0, 0.05, 1.0, 0.05,
                                                   0.0,   1.0, 1.0, 1e-3, 1.5};
    for (int k = 0; k < LIS_PARAMS_LEN; ++k) params[k] = param_defaults[k];
}

std::vector<std::string> split_words(const char *text)
{
    std::vector<std::string> words;
    std::string word;
    for (const char *p = text;; ++p) {
        // The terminator counts as a blank, so a word that ends the text is stored before the loop
        // stops. Runs of blanks give no empty words: "  -i   cg" yields "-i" and "cg".
        const bool blank = *p == '\0' || *p == ' ' || *p == '\t' || *p == '\n' || *p == '\r';
        if (!blank) {
            word += *p;
        } else if (!word.empty()) {
            words.push_back(word);
            word.clear();
        }
        if (*p == '\0') break;
    }
    return words;
}

} // namespace

extern "C" int lis_initialize(int argc, const char *const *argv, const char *options_file,
                              int *options, double *params)
{
    // A null argv is accepted only with argc 0, where just the defaults are set.
    if (!options || !params || options_file || argc < 0 || (argc > 0 && !argv))
        return LIS_ILL_OPTION;
    set_defaults(options, params);
    lis::clear_history();
    std::vector<std::string> words;
    // Starts at 1 to skip the caller's name. Null entries are dropped, and an argument is not
    // split at blanks, so an option and its value must be separate arguments.
    for (int k = 1; k < argc; ++k)
        if (argv[k]) words.emplace_back(argv[k]);
    return apply_words(words, options, params);
}

extern "C" int lis_set_options(const char *text, int *options, double *params)
{
    if (!text || !options || !params) return LIS_ILL_OPTION;
    // No defaults are set here, so the arrays should already have been filled, normally by
    // lis_initialize.
    return apply_words(split_words(text), options, params);
}

extern "C" int lis_finalize(void)
{
    lis::clear_history();
    return LIS_SUCCESS;
}
