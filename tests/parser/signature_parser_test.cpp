// The signature language: texts and the records or refusals they give.
#include <gtest/gtest.h>

#include <string>

#include "parser/signature_parser.h"

namespace {

// "kind[format] name(kind[format] mode, ...)", the format shown only when set.
std::string print_kind(int32_t kind, const char *format_name)
{
    std::string out = std::to_string(kind);
    if (format_name[0] != '\0') {
        out += '[';
        out += format_name;
        out += ']';
    }
    return out;
}

// A procedure has result kind 0, so "p()" prints as "0 p()". Parameter names do not exist in the
// language, only kinds, formats and modes.
std::string print_signature(const signature &sig)
{
    static const char *const modes[] = {"?", "in", "out", "inout"};
    std::string out = print_kind(sig.result_kind, sig.result_format_name);
    out += ' ';
    out += sig.name;
    out += '(';
    for (int32_t i = 0; i < sig.param_count; ++i) {
        const signature_param &p = sig.params[i];
        if (i > 0) out += ", ";
        out += print_kind(p.kind_mask, p.format_name);
        out += ' ';
        // A mode outside 1 to 3 prints as "?" instead of indexing past the table, so a bad record
        // shows up as a text mismatch.
        out += p.mode >= 1 && p.mode <= 3 ? modes[p.mode] : modes[0];
    }
    return out + ')';
}

struct Outcome {
    int status = 0;
    std::string record; // empty after a refusal
    std::string errors; // standard error
    std::string echoed; // standard output
};

// Runs one parse with both output streams captured and turns the result into plain strings, so the
// record's memory is gone before the caller compares anything.
Outcome parse(const std::string &text)
{
    // Left uninitialised so that the parser has to fill in what is read below, including params
    // after a refusal.
    signature sig;
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    Outcome o;
    o.status = parse_signature(text.c_str(), &sig);
    // Both captures end before the check on params, so a failure message from GoogleTest can't
    // land in the captured text.
    o.errors = testing::internal::GetCapturedStderr();
    o.echoed = testing::internal::GetCapturedStdout();
    if (o.status == 0)
        o.record = print_signature(sig);
    else
        EXPECT_EQ(sig.params, nullptr);
    // Must come after print_signature, which reads the array. After a refusal params is null,
    // which free accepts.
    std::free(sig.params);
    return o;
}

struct Case {
    const char *text;
    const char *record; // null: refused
    const char *errors;
    const char *echoed;
};

// GoogleTest finds this function by its name and argument type, and so shows the signature text
// for a failing case rather than the raw bytes of the struct.
void PrintTo(const Case &c, std::ostream *os)
{
    *os << c.text;
}

class SignatureText : public testing::TestWithParam<Case> {};

TEST_P(SignatureText, GivesRecordOrRefusal)
{
    const Case &c = GetParam();
    Outcome o = parse(c.text);
    if (c.record != nullptr) {
        EXPECT_EQ(o.status, 0);
        EXPECT_EQ(o.record, c.record);
    } else {
        // A refusal is exactly -1, not just any value other than zero.
        EXPECT_EQ(o.status, -1);
    }
    // Compared in full for accepted texts too, so a stray message on either stream fails a case
    // whose record is right.
    EXPECT_EQ(o.errors, c.errors);
    EXPECT_EQ(o.echoed, c.echoed);
}

// A macro and not a constant, so that it can be joined to a neighbouring string literal at compile
// time, as the length tests do.
#define SYNTAX "parser_signature: syntax error\n"

// A parameter without a mode is "in", and a matrix without a format is "dense". A plain vector is
// 12 as a parameter (column 4 + row 8) but 4 as a result, where one kind has to be settled on.
INSTANTIATE_TEST_SUITE_P(
    Functions, SignatureText,
    testing::Values(Case{"vector fft(vector)", "4 fft(12 in)", "", ""},
                    Case{"scalar norm2(column vector, row vector in)", "1 norm2(4 in, 8 in)", "",
                         ""},
                    Case{"row vector r()", "8 r()", "", ""},
                    Case{"column vector c(scalar inout)", "4 c(1 inout)", "", ""},
                    Case{"matrix zeros(scalar, scalar)", "16[dense] zeros(1 in, 1 in)", "", ""},
                    Case{"matrix \"VELM:CRS\" sparse(vector, vector, vector, scalar, scalar)",
                         "16[VELM:CRS] sparse(12 in, 12 in, 12 in, 1 in, 1 in)", "", ""},
                    Case{"matrix 'VELM:dense (column major)' f(matrix \"VELM:CRS\" in)",
                         "16[VELM:dense (column major)] f(16[VELM:CRS] in)", "", ""},
                    Case{"matrix \"it's\" f()", "16[it's] f()", "", ""},
                    Case{"  scalar\t_f_2 (\nscalar\n)  ", "1 _f_2(1 in)", "", ""},
                    Case{"scalar input(scalar, scalar)", "1 input(1 in, 1 in)", "", ""}));

// Without a result type the text declares a procedure of kind 0. "Vector" is an ordinary name here
// because keywords are matched by case.
INSTANTIATE_TEST_SUITE_P(
    Procedures, SignatureText,
    testing::Values(Case{"split(matrix in, matrix out, matrix out, matrix out)",
                         "0 split(16[dense] in, 16[dense] out, 16[dense] out, 16[dense] out)", "",
                         ""},
                    Case{"p()", "0 p()", "", ""},
                    Case{"Vector(scalar out)", "0 Vector(1 out)", "", ""},
                    Case{"linpack(matrix inout, vector inout, scalar)",
                         "0 linpack(16[dense] inout, 12 inout, 1 in)", "", ""}));

// "column" and "row" need "vector" after them, a mode follows its type, and a keyword can't serve
// as a function name. "Scalar f(scalar)" fails because the capital makes "Scalar" a name, which
// leaves two names in a row.
INSTANTIATE_TEST_SUITE_P(
    Errors, SignatureText,
    testing::Values(
        Case{"f(scalar,)", nullptr, SYNTAX, ""}, Case{"vector (vector)", nullptr, SYNTAX, ""},
        Case{"(scalar)", nullptr, SYNTAX, ""}, Case{"column f(scalar)", nullptr, SYNTAX, ""},
        Case{"f(column)", nullptr, SYNTAX, ""}, Case{"f(in scalar)", nullptr, SYNTAX, ""},
        Case{"f(scalar in out)", nullptr, SYNTAX, ""}, Case{"f(scalar x)", nullptr, SYNTAX, ""},
        Case{"", nullptr, SYNTAX, ""}, Case{"f", nullptr, SYNTAX, ""},
        Case{"f(", nullptr, SYNTAX, ""}, Case{"f() g()", nullptr, SYNTAX, ""},
        Case{"scalar vector(scalar)", nullptr, SYNTAX, ""},
        Case{"f(\"VELM:CRS\")", nullptr, SYNTAX, ""}, Case{"Scalar f(scalar)", nullptr, SYNTAX, ""},
        // One report per parse, however much follows.
        Case{"f(,,,) g(,,,)", nullptr, SYNTAX, ""}));

INSTANTIATE_TEST_SUITE_P(OtherCharacters, SignatureText,
                         testing::Values(
                             // Echoed to standard output and skipped: a leading digit is lost.
                             Case{"vector 2fft(vector)", "4 fft(12 in)", "", "2"},
                             Case{"vector f2(vector#)", "4 f2(12 in)", "", "#"},
                             Case{"f(matrix \"VELM:CRS)", nullptr, SYNTAX, "\""},
                             Case{"f(matrix 'a\"b')", nullptr, SYNTAX, "'"},
                             // An empty string is two lone quotes.
                             Case{"f(matrix \"\")", "0 f(16[dense] in)", "", "\"\""}));

TEST(SignatureLimits, IdentifiersUpToSixtyTwoCharacters)
{
    const std::string name(62, 'f');
    EXPECT_EQ(parse("scalar " + name + "()").record, "1 " + name + "()");
    // One letter more makes 63, the shortest name that is refused.
    Outcome o = parse("scalar " + name + "g()");
    EXPECT_EQ(o.status, -1);
    // The name is dropped, which leaves a syntax error behind it.
    EXPECT_EQ(o.errors, "parser_signature: too long identifier\n" SYNTAX);
    // With the long name dropped, " f()" is a valid procedure, so there is no syntax error. The
    // status must still be -1: a scanning error alone refuses the signature.
    Outcome p = parse(name + "gg" + " f()");
    EXPECT_EQ(p.status, -1);
    EXPECT_EQ(p.errors, "parser_signature: too long identifier\n");
}

TEST(SignatureLimits, StringsUpToSixtyTwoCharactersWithQuotes)
{
    // The quotes count towards the limit: 60 + 2 = 62 passes, and the extra "G" below makes 63.
    const std::string format(60, 'F');
    EXPECT_EQ(parse("matrix \"" + format + "\" f()").record, "16[" + format + "] f()");
    Outcome o = parse("f(matrix '" + format + "G')");
    EXPECT_EQ(o.status, -1);
    // No syntax error follows, because "f(matrix )" is still valid once the string is dropped; the
    // refusal comes from the length alone.
    EXPECT_EQ(o.errors, "parser_signature: too long string\n");
}

TEST(SignatureLimits, LongTextsAreCutAndNeverOverflow)
{
    // The loop stops at 2 + 125 * 8 = 1002 characters, and the last "scalar)" brings the text to
    // 1009, with 126 parameters.
    std::string text = "f(";
    while (text.size() < 1000) text += "scalar, ";
    text += "scalar)";
    Outcome o = parse(text);
    EXPECT_EQ(o.status, 0) << o.errors;
    // Beyond 1023 characters the closing parenthesis is cut off.
    Outcome cut =
        parse(text.substr(0, text.size() - 1) + std::string(1024 - text.size(), ' ') + ")");
    EXPECT_EQ(cut.status, -1);
    // The same text padded with 14 spaces, not 15: 1008 + 14 + 1 puts the parenthesis at character
    // 1023, the last one that is read.
    EXPECT_EQ(
        parse(text.substr(0, text.size() - 1) + std::string(1023 - text.size(), ' ') + ")").status,
        0);
    EXPECT_EQ(parse(std::string(5000, '(')).status, -1);
    EXPECT_EQ(parse(std::string(5000, 'x')).status, -1);
}

TEST(SignatureLimits, StartsAfreshAfterAFailedParse)
{
    // The texts break off at different points, inside a parameter list, after a type and within an
    // open string, so that leftover scanner or parser state would spoil the good parse that
    // follows.
    for (const char *bad : {"f(", "f(scalar", "vector", "f(,", "matrix \"x"}) {
        EXPECT_EQ(parse(bad).status, -1) << bad;
        EXPECT_EQ(parse("scalar g(scalar)").record, "1 g(1 in)") << "after " << bad;
    }
}

} // namespace
