// Initialisation, option words by name and by number, refused words.
#include <gtest/gtest.h>

#include <string>

#include "lis.h"

namespace {

// Arrays filled with the marker 77, so that a position the library has not written can be told
// from one it has. The accessors take the library's 1-based positions: position 1 reads element 0.
struct arrays {
    int options[LIS_OPTIONS_LEN];
    double params[LIS_PARAMS_LEN];
    arrays()
    {
        for (int &o : options) o = 77;
        for (double &p : params) p = 77.0;
    }
    int option(int position) const { return options[position - 1]; }
    double param(int position) const { return params[position - 1]; }
};

TEST(Initialize, FillsDefaultsAndLeavesPaddingAlone)
{
    arrays a;
    // Replaces the marker with 0, which must survive the call. The next test leaves 77 in the same
    // position, so together they rule out a fixed value being written there.
    a.options[LIS_OPTIONS_PADDING - 1] = 0;
    const char *argv[] = {"linsolve"};
    EXPECT_EQ(lis_initialize(1, argv, nullptr, a.options, a.params), LIS_SUCCESS);
    EXPECT_EQ(a.option(LIS_OPTIONS_PADDING), 0);
    // The default solver is not pinned to one method; the two bounds accept any number from CG to
    // SOR.
    EXPECT_GE(a.option(LIS_OPTIONS_SOLVER), LIS_SOLVER_CG);
    EXPECT_LE(a.option(LIS_OPTIONS_SOLVER), LIS_SOLVER_SOR);
    EXPECT_EQ(a.option(LIS_OPTIONS_PRECON), LIS_PRECON_TYPE_NONE);
    EXPECT_EQ(a.option(LIS_OPTIONS_OUTPUT), LIS_PRINT_NONE);
    EXPECT_EQ(a.option(LIS_OPTIONS_SCALE), LIS_SCALE_NONE);
    EXPECT_GT(a.option(LIS_OPTIONS_MAXITER), 0);
    EXPECT_GE(a.option(LIS_OPTIONS_RESTART), 1);
    EXPECT_GE(a.option(LIS_OPTIONS_ELL), 1);
    EXPECT_GE(a.option(LIS_OPTIONS_M), 1);
    EXPECT_GT(a.param(LIS_PARAMS_RESID), 0.0);
    EXPECT_LT(a.param(LIS_PARAMS_RESID), 1e-6);
}

TEST(Initialize, ReadsTheWordsAfterTheFirstAsOptions)
{
    arrays a;
    // The first word is not an option and must be passed over without an error. The count of 7 is
    // that word plus three pairs of option and value.
    const char *argv[] = {"matrix.mtx", "-i", "gmres", "-restart", "20", "-tol", "1e-6"};
    EXPECT_EQ(lis_initialize(7, argv, nullptr, a.options, a.params), LIS_SUCCESS);
    EXPECT_EQ(a.option(LIS_OPTIONS_SOLVER), LIS_SOLVER_GMRES);
    EXPECT_EQ(a.option(LIS_OPTIONS_RESTART), 20);
    EXPECT_EQ(a.param(LIS_PARAMS_RESID), 1e-6);
    EXPECT_EQ(a.option(LIS_OPTIONS_PADDING), 77);
}

TEST(Initialize, RefusesAnOptionsFile)
{
    arrays a;
    const char *argv[] = {"x"};
    // A non-null third argument is refused by itself; the test creates no file of that name.
    EXPECT_EQ(lis_initialize(1, argv, "options.txt", a.options, a.params), LIS_ILL_OPTION);
}

// One option text and the single position it should change. One of the two positions is 0, which
// matches nothing because the loops in the test start at 1.
struct word_case {
    const char *text;
    int position; // option position, or 0 for a parameter
    int param_position;
    // Holds integer options too; the test casts it back to int before comparing it with an option.
    double value;
};

class OptionWords : public testing::TestWithParam<word_case> {};

TEST_P(OptionWords, SetTheirPositionOnly)
{
    const word_case &c = GetParam();
    // Only the first object is passed to the library; the second keeps the fill values as the
    // reference for untouched positions. No lis_initialize is called, so a default written by
    // lis_set_options would show up as a change.
    arrays a, before;
    EXPECT_EQ(lis_set_options(c.text, a.options, a.params), LIS_SUCCESS) << c.text;
    // For "-maxiter 500", the LIS_OPTIONS_MAXITER position must read 500 and the other options 77.
    // With param_position 0, the second loop then expects 77.0 in every parameter.
    for (int p = 1; p <= LIS_OPTIONS_LEN; ++p)
        EXPECT_EQ(a.option(p), p == c.position ? static_cast<int>(c.value) : before.option(p))
            << c.text << " position " << p;
    for (int p = 1; p <= LIS_PARAMS_LEN; ++p)
        EXPECT_EQ(a.param(p), p == c.param_position ? c.value : before.param(p))
            << c.text << " parameter " << p;
}

// Besides plain names, the cases cover mixed case, numbers in place of names ("-i 9" must give the
// same solver as gmres) and tabs, repeated spaces and a newline around the words. Tests are named
// by index because the texts contain characters that GoogleTest does not allow in names.
INSTANTIATE_TEST_SUITE_P(
    Words, OptionWords,
    testing::Values(word_case{"-i cg", LIS_OPTIONS_SOLVER, 0, LIS_SOLVER_CG},
                    word_case{"-i BiCGSTAB", LIS_OPTIONS_SOLVER, 0, LIS_SOLVER_BICGSTAB},
                    word_case{"-i bicgstabl", LIS_OPTIONS_SOLVER, 0, LIS_SOLVER_BICGSTABL},
                    word_case{"-i qmr", LIS_OPTIONS_SOLVER, 0, LIS_SOLVER_QMR},
                    word_case{"-i 9", LIS_OPTIONS_SOLVER, 0, LIS_SOLVER_GMRES},
                    word_case{"-i sor", LIS_OPTIONS_SOLVER, 0, LIS_SOLVER_SOR},
                    word_case{"-p ilu", LIS_OPTIONS_PRECON, 0, LIS_PRECON_TYPE_ILU},
                    word_case{"-p 3", LIS_OPTIONS_PRECON, 0, LIS_PRECON_TYPE_SSOR},
                    word_case{"-maxiter 500", LIS_OPTIONS_MAXITER, 0, 500},
                    word_case{"-print mem", LIS_OPTIONS_OUTPUT, 0, LIS_PRINT_MEM},
                    word_case{"-print 3", LIS_OPTIONS_OUTPUT, 0, LIS_PRINT_ALL},
                    word_case{"-restart 40", LIS_OPTIONS_RESTART, 0, 40},
                    word_case{"-ell 2", LIS_OPTIONS_ELL, 0, 2},
                    word_case{"-scale jacobi", LIS_OPTIONS_SCALE, 0, LIS_SCALE_JACOBI},
                    word_case{"-scale symm_diag", LIS_OPTIONS_SCALE, 0, LIS_SCALE_SYMM_DIAG},
                    word_case{"-fill 2", LIS_OPTIONS_FILL, 0, 2},
                    word_case{"-m 5", LIS_OPTIONS_M, 0, 5},
                    word_case{"-tol 1e-10", 0, LIS_PARAMS_RESID, 1e-10},
                    word_case{"-omega 1.9", 0, LIS_PARAMS_W, 1.9},
                    word_case{"\t-ssor_w   1.3\n", 0, LIS_PARAMS_SSOR_W, 1.3},
                    word_case{"-saamg_theta 0.08", 0, LIS_PARAMS_DROP, 0.08}),
    [](const auto &info) { return "case" + std::to_string(info.index); });

TEST(OptionWords, SeveralInOneText)
{
    arrays a;
    // The two literals join into one text, so the space after "-ell 2" is needed to keep that
    // value apart from "-omega".
    EXPECT_EQ(lis_set_options("-i cg -p ilu -maxiter 500 -tol 1e-10 -print mem -restart 40 -ell 2 "
                              "-omega 1.9 -scale jacobi",
                              a.options, a.params),
              LIS_SUCCESS);
    EXPECT_EQ(a.option(LIS_OPTIONS_SOLVER), LIS_SOLVER_CG);
    EXPECT_EQ(a.option(LIS_OPTIONS_PRECON), LIS_PRECON_TYPE_ILU);
    EXPECT_EQ(a.option(LIS_OPTIONS_MAXITER), 500);
    EXPECT_EQ(a.option(LIS_OPTIONS_OUTPUT), LIS_PRINT_MEM);
    EXPECT_EQ(a.option(LIS_OPTIONS_SCALE), LIS_SCALE_JACOBI);
    EXPECT_EQ(a.param(LIS_PARAMS_W), 1.9);
}

class RefusedWords : public testing::TestWithParam<const char *> {};

// Whichever word is refused, even a tolerance or an iteration limit, the solver position must
// change from 77 to -1 and something must appear on standard error. The exact message is left
// open.
TEST_P(RefusedWords, AreReportedAndPoisonTheSolver)
{
    arrays a;
    // Capture has to start before the call, and fetching the text ends it.
    testing::internal::CaptureStderr();
    EXPECT_EQ(lis_set_options(GetParam(), a.options, a.params), LIS_ILL_OPTION);
    EXPECT_NE(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(a.option(LIS_OPTIONS_SOLVER), -1);
}

// In order: an unknown option, an option without its value, an unknown solver name, trailing
// characters after a number, a number too large for a 32-bit int (limit 2147483647), text where a
// number belongs, and a value with no option before it.
INSTANTIATE_TEST_SUITE_P(Words, RefusedWords,
                         testing::Values("-frobnicate 1", "-i", "-i lsqr", "-maxiter 12x",
                                         "-maxiter 99999999999", "-tol abc", "cg"));

} // namespace
