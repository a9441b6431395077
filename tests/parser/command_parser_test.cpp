// The command language parser: texts and the trees or refusals they give.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "parser/syntax_tree.h"
#include "tree_printer.h"
#include "velm/object_header.h"

namespace {

// Everything a test needs from one parse, copied into strings so that no parser memory outlives
// the helper.
struct ParseOutcome {
    std::optional<std::string> tree; // empty when the text was refused
    std::string errors;              // what the parser wrote on stderr
};

// Runs one text through the parser and releases the result. The tree is printed into a string
// before free_program, so callers never handle the program itself. An accepted text must also be
// found unchanged in the program's text field.
ParseOutcome parse(const std::string &text)
{
    testing::internal::CaptureStderr();
    program *p = parse_program(text.c_str());
    ParseOutcome outcome;
    // Capturing ends right after the parse, so that errors holds the parser's output alone and the
    // next call can start a new capture.
    outcome.errors = testing::internal::GetCapturedStderr();
    if (p != nullptr) {
        outcome.tree = print_program(*p);
        // An EXPECT, since the ASSERT macros return without a value and cannot be used in a
        // function that returns a result.
        EXPECT_STREQ(p->text, text.c_str());
        free_program(p);
    }
    return outcome;
}

// A text and the exact printed form of its tree. Operators are written in front of their operands
// in parentheses, and statements are joined by "; ". A text with no statements prints as the empty
// string.
struct Accepted {
    const char *text;
    const char *tree;
};

// Test names show the text, with control and non-ASCII bytes escaped.
void print_text(const char *text, std::ostream *os)
{
    *os << '"';
    for (const char *c = text; *c != '\0'; ++c) {
        // The conversion to unsigned keeps bytes from 0x80 up positive where char is signed. The
        // byte 0xff then gives hex[15] twice and prints as \xff, instead of indexing before the
        // table.
        auto byte = static_cast<unsigned char>(*c);
        if (byte >= 0x20 && byte < 0x7f) {
            *os << *c;
        } else {
            static constexpr char hex[] = "0123456789abcdef";
            *os << "\\x" << hex[byte >> 4] << hex[byte & 15];
        }
    }
    *os << '"';
}

void PrintTo(const Accepted &c, std::ostream *os)
{
    print_text(c.text, os);
}

// Parameterised by text, so each group of cases below shares the one test body and appears under
// its own prefix.
class AcceptedText : public testing::TestWithParam<Accepted> {};

// Success requires silence as well as a tree: a parser that returned a program but also wrote a
// message would fail. The ASSERT guards the dereference of the optional below it.
TEST_P(AcceptedText, GivesTree)
{
    ParseOutcome outcome = parse(GetParam().text);
    EXPECT_EQ(outcome.errors, "");
    ASSERT_TRUE(outcome.tree.has_value());
    EXPECT_EQ(*outcome.tree, GetParam().tree);
}

// Empty statements leave no trace in the tree. "; ;" is accepted while ";;" is refused further
// down, because without the blank the two characters form the separator used in brace lists. The
// keywords prefer and rename count only as whole words, so preferred and renames are ordinary
// names. A call used as a statement prints as (proc f x), one used as a value as f(x).
INSTANTIATE_TEST_SUITE_P(
    Statements, AcceptedText,
    testing::Values(Accepted{"", ""}, Accepted{";", ""}, Accepted{"; ;", ""},
                    Accepted{"x = 1", "(= x 1)"}, Accepted{"x = a;", "(= x a)"},
                    Accepted{";x = a", "(= x a)"},
                    Accepted{"x = a; y = b;z=c", "(= x a); (= y b); (= z c)"},
                    Accepted{"x[2] = 5.0", "(= x[2] 5.0)"}, Accepted{"x[1,2] = y", "(= x[1,2] y)"},
                    Accepted{"x[1,2,3] = y", "(= x[1,2,3] y)"}, Accepted{"f()", "(proc f)"},
                    Accepted{"f(x)", "(proc f x)"},
                    Accepted{"split(A, L, D, U)", "(proc split A L D U)"},
                    Accepted{"f(x, y + 1, g(z))", "(proc f x (+ y 1) g(z))"},
                    Accepted{"x = f(y)", "(= x f(y))"}, Accepted{"x = f()", "(= x f())"},
                    Accepted{"x = f(g(1, 2), h())", "(= x f(g(1,2),h()))"},
                    Accepted{"prefer linsolve", "(prefer linsolve)"},
                    Accepted{"rename a b", "(rename a b)"}, Accepted{"rename a a", "(rename a a)"},
                    Accepted{"preferred = rename_me", "(= preferred rename_me)"},
                    Accepted{"prefers(renames)", "(proc prefers renames)"},
                    Accepted{"prefer rowsparse; x = A \\ b; rename x y",
                             "(prefer rowsparse); (= x (\\ A b)); (rename x y)"}));

// Each compound operator keeps its own node and is not rewritten as a plain assignment of a sum or
// product. The target may carry a subscript, and no blanks are needed around the operator, as
// "x/@=y" shows.
INSTANTIATE_TEST_SUITE_P(
    CompoundAssignment, AcceptedText,
    testing::Values(Accepted{"x += 1", "(+= x 1)"}, Accepted{"x -= 1", "(-= x 1)"},
                    Accepted{"x *= 1", "(*= x 1)"}, Accepted{"x *@= y", "(*@= x y)"},
                    Accepted{"x /= 1", "(/= x 1)"}, Accepted{"x /@= y", "(/@= x y)"},
                    Accepted{"x %= 2", "(%= x 2)"}, Accepted{"x[1:2] *@= y", "(*@= x[(: 1 2)] y)"},
                    Accepted{"x/@=y", "(/@= x y)"}));

INSTANTIATE_TEST_SUITE_P(
    Precedence, AcceptedText,
    testing::Values(
        Accepted{"x = a + b * c", "(= x (+ a (* b c)))"},
        Accepted{"x = a * b + c", "(= x (+ (* a b) c))"},
        Accepted{"x = a - b - c", "(= x (- (- a b) c))"},
        Accepted{"x = a - b + c", "(= x (+ (- a b) c))"},
        Accepted{"x = a * b / c % d", "(= x (% (/ (* a b) c) d))"},
        Accepted{"x = a % b * c", "(= x (* (% a b) c))"},
        Accepted{"x = a *@ b /@ c *@ d", "(= x (*@ (/@ (*@ a b) c) d))"},
        Accepted{"x = a * b *@ c", "(= x (* a (*@ b c)))"},
        Accepted{"x = a *@ b * c", "(= x (* (*@ a b) c))"},
        Accepted{"x = a + b *@ c", "(= x (+ a (*@ b c)))"},
        Accepted{"x = a \\ b \\ c", "(= x (\\ a (\\ b c)))"},
        Accepted{"x = a \\ b * c", "(= x (* (\\ a b) c))"},
        Accepted{"x = a * b \\ c", "(= x (* a (\\ b c)))"},
        Accepted{"x = a + b \\ c", "(= x (+ a (\\ b c)))"},
        Accepted{"x = a \\ b *@ c", "(= x (*@ (\\ a b) c))"},
        Accepted{"x = -a \\ b", "(= x (\\ (neg a) b))"},
        Accepted{"x = a \\ -b", "(= x (\\ a (neg b)))"},
        Accepted{"x = a *@ -b", "(= x (*@ a (neg b)))"},
        Accepted{"x = -a * b", "(= x (* (neg a) b))"},
        Accepted{"x = a * -b", "(= x (* a (neg b)))"},
        Accepted{"x = a - -b", "(= x (- a (neg b)))"}, Accepted{"x = - - a", "(= x (neg (neg a)))"},
        Accepted{"x = --a", "(= x (neg (neg a)))"}, Accepted{"x = +a", "(= x a)"},
        Accepted{"x = + + a", "(= x a)"}, Accepted{"x = -+a", "(= x (neg a))"},
        Accepted{"x = +-a", "(= x (neg a))"}, Accepted{"x = -a'", "(= x (neg (ctr a)))"},
        Accepted{"x = (a + b) * c", "(= x (* (+ a b) c))"}, Accepted{"x = ((a))", "(= x a)"},
        Accepted{"x = (a \\ b) \\ c", "(= x (\\ (\\ a b) c))"}));

// A ' next to a ~ merges into a single tr node in either order. The merge happens once, on the
// node just built: a'~' becomes tr first and then gets a separate ctr, while in a~~' the outer
// conj merges with the ' and the inner one stays. Repeated marks do not cancel out, so a''' keeps
// three nodes. Postfix marks and subscripts apply in the order written: a'[1] indexes the result
// of ctr, and a[1]' applies ctr to the element.
INSTANTIATE_TEST_SUITE_P(
    Postfix, AcceptedText,
    testing::Values(
        Accepted{"x = a'", "(= x (ctr a))"}, Accepted{"x = a~", "(= x (conj a))"},
        Accepted{"x = a~'", "(= x (tr a))"}, Accepted{"x = a'~", "(= x (tr a))"},
        Accepted{"x = a'''", "(= x (ctr (ctr (ctr a))))"},
        Accepted{"x = a'~'", "(= x (ctr (tr a)))"}, Accepted{"x = a~~", "(= x (conj (conj a)))"},
        Accepted{"x = a~~'", "(= x (tr (conj a)))"}, Accepted{"x = a'[1]", "(= x (ctr a)[1])"},
        Accepted{"x = a[1]'", "(= x (ctr a[1]))"}, Accepted{"x = a[1][2]", "(= x a[1][2])"},
        Accepted{"x = (a')[1,2]", "(= x (ctr a)[1,2])"}, Accepted{"x = f(y)'", "(= x (ctr f(y)))"},
        Accepted{"x = {1,2}[2]", "(= x {, 1 2}[2])"}, Accepted{"x = 2'", "(= x (ctr 2))"}));

// An omitted bound is stored as the constant -1, so x[2:] prints as (: 2 -1). A minus sign written
// in the text gives a neg node instead, as in x[-1], and the two stay distinguishable. The colon
// binds looser than + and -, so a+1 : b-1 is one range with two computed bounds. A brace list
// inside the brackets is a single index.
INSTANTIATE_TEST_SUITE_P(
    RangesAndSubscripts, AcceptedText,
    testing::Values(Accepted{"x[:] = 0", "(= x[(: -1 -1)] 0)"},
                    Accepted{"x[2:] = 0", "(= x[(: 2 -1)] 0)"},
                    Accepted{"x[:3] = 0", "(= x[(: -1 3)] 0)"},
                    Accepted{"x[:, 2:3, 4] = 0", "(= x[(: -1 -1),(: 2 3),4] 0)"},
                    Accepted{"y = x[1:3, 2]", "(= y x[(: 1 3),2])"},
                    Accepted{"y = x[a+1 : b-1]", "(= y x[(: (+ a 1) (- b 1))])"},
                    Accepted{"y = x[{1,3}]", "(= y x[{, 1 3}])"},
                    Accepted{"y = x[-1]", "(= y x[(neg 1)])"},
                    Accepted{"y = {1:3}", "(= y (: 1 3))"},
                    Accepted{"y = {a:b+1, 7}", "(= y {, (: a (+ b 1)) 7})"}));

// The comma binds tightest, then ";", then ";;", so {1,2;3,4} is a list of two comma lists. A list
// of one element is replaced by the element. A leading element that is itself a list with the same
// separator is extended: {{1,2},3} becomes {, 1 2 3}, while {3,{1,2}} stays nested because the
// inner list comes second. Parentheses do not prevent this, but a postfix mark does, since the
// element is then a ctr node.
INSTANTIATE_TEST_SUITE_P(
    BraceLists, AcceptedText,
    testing::Values(Accepted{"y = {x}", "(= y x)"}, Accepted{"y = {{{x}}}", "(= y x)"},
                    Accepted{"y = {1,2,3}", "(= y {, 1 2 3})"},
                    Accepted{"y = {1;2;3}", "(= y {; 1 2 3})"},
                    Accepted{"y = {1;;2;;3}", "(= y {;; 1 2 3})"},
                    Accepted{"y = {1,2;3,4}", "(= y {; {, 1 2} {, 3 4}})"},
                    Accepted{"y = {1;2,3}", "(= y {; 1 {, 2 3}})"},
                    Accepted{"y = {1,2;3,4;;5,6;7,8}",
                             "(= y {;; {; {, 1 2} {, 3 4}} {; {, 5 6} {, 7 8}}})"},
                    Accepted{"y = {{1,2},3}", "(= y {, 1 2 3})"},
                    Accepted{"y = {{1,2},{3,4}}", "(= y {, 1 2 {, 3 4}})"},
                    Accepted{"y = {3,{1,2}}", "(= y {, 3 {, 1 2}})"},
                    Accepted{"y = {({1,2}),3}", "(= y {, 1 2 3})"},
                    Accepted{"y = {{1;2};3}", "(= y {; 1 2 3})"},
                    Accepted{"y = {{1,2};3}", "(= y {; {, 1 2} 3})"},
                    Accepted{"y = {{1;;2};;3}", "(= y {;; 1 2 3})"},
                    Accepted{"y = {{1;2};;3}", "(= y {;; {; 1 2} 3})"},
                    Accepted{"y = {{1,2}',3}", "(= y {, (ctr {, 1 2}) 3})"},
                    Accepted{"y = {1+2, -3}", "(= y {, (+ 1 2) (neg 3)})"}));

// The suffix `D turns an integer into a long, printed with L, while `S leaves it an int. For reals
// `S gives a float, printed with f, and both `D and no suffix give a double. An exponent may be
// written with d or e. Integers are capped at 2147483647 even with `D, reals too large become inf,
// and reals too small become 0.0. The minus in -2147483647 is an operator and not part of the
// constant.
INSTANTIATE_TEST_SUITE_P(
    Constants, AcceptedText,
    testing::Values(Accepted{"x = 12", "(= x 12)"}, Accepted{"x = 12`S", "(= x 12)"},
                    Accepted{"x = 12`D", "(= x 12L)"}, Accepted{"x = 1.5`S", "(= x 1.5f)"},
                    Accepted{"x = 1.5`D", "(= x 1.5)"}, Accepted{"x = 1.5", "(= x 1.5)"},
                    Accepted{"x = 1.", "(= x 1.0)"}, Accepted{"x = .5", "(= x 0.5)"},
                    Accepted{"x = 1.`S", "(= x 1.0f)"}, Accepted{"x = .25`D", "(= x 0.25)"},
                    Accepted{"x = .5d-1", "(= x 0.05)"}, Accepted{"x = 1.5D+3", "(= x 1500.0)"},
                    Accepted{"x = 2.d+0", "(= x 2.0)"}, Accepted{"x = 1.0e+5", "(= x 1e+05)"},
                    Accepted{"x = 2.5E-1", "(= x 0.25)"}, Accepted{"x = 1.5e-3`S", "(= x 0.0015f)"},
                    Accepted{"x = 1.5e+3`D", "(= x 1500.0)"}, Accepted{"x = 0.1`S", "(= x 0.1f)"},
                    Accepted{"x = 007", "(= x 7)"}, Accepted{"x = 0", "(= x 0)"},
                    Accepted{"x = 2147483647", "(= x 2147483647)"},
                    Accepted{"x = 2147483647`D", "(= x 2147483647L)"},
                    // Digits beyond the 32-bit range saturate.
                    Accepted{"x = 99999999999", "(= x 2147483647)"},
                    Accepted{"x = 99999999999999999999999999`D", "(= x 2147483647L)"},
                    Accepted{"x = 1.0e+999", "(= x inf)"}, Accepted{"x = 1.0e-999", "(= x 0.0)"},
                    Accepted{"x = 1.0e+300`S", "(= x inff)"},
                    Accepted{"x = -2147483647", "(= x (neg 2147483647))"},
                    Accepted{"x = i + e * pi - inf", "(= x (- (+ i (* e pi)) inf))"}));

// Tabs and newlines separate tokens just as spaces do, so a newline does not end a statement. A
// name may begin with an underscore.
INSTANTIATE_TEST_SUITE_P(NamesAndBlanks, AcceptedText,
                         testing::Values(Accepted{"_a1 = b_2", "(= _a1 b_2)"},
                                         Accepted{"\tx\n=\n1 ", "(= x 1)"},
                                         Accepted{"  x\t+=\t\ty  ;\n\n", "(+= x y)"},
                                         Accepted{"x=a'+b", "(= x (+ (ctr a) b))"}));

// A text that must yield no program. The messages are compared in full, so their number matters as
// well as their wording.
struct Refused {
    const char *text;
    const char *errors; // the parser's complete output on stderr
};

void PrintTo(const Refused &c, std::ostream *os)
{
    print_text(c.text, os);
}

class RefusedText : public testing::TestWithParam<Refused> {};

// The tree is dereferenced only when the expectation fails, and then there is one to show.
TEST_P(RefusedText, IsRejectedWithMessages)
{
    ParseOutcome outcome = parse(GetParam().text);
    EXPECT_FALSE(outcome.tree.has_value()) << *outcome.tree;
    EXPECT_EQ(outcome.errors, GetParam().errors);
}

// A macro, so that adjacent string literals join at compile time: SYNTAX SYNTAX is one string
// holding the message twice.
#define SYNTAX "parser_program: syntax error\n"

// An expression alone is not a statement, and neither a call nor another assignment can take part
// in an assignment as its target. A target takes a single subscript of one to three indices. That
// is stricter than for values, where a[1][2] is accepted above.
INSTANTIATE_TEST_SUITE_P(
    Statements, RefusedText,
    testing::Values(Refused{"a", SYNTAX}, Refused{"a + b", SYNTAX}, Refused{"1", SYNTAX},
                    Refused{"x =", SYNTAX}, Refused{"= 1", SYNTAX}, Refused{"x = 1 2", SYNTAX},
                    Refused{"x = a;; y = b", SYNTAX}, Refused{";;", SYNTAX},
                    Refused{"prefer", SYNTAX}, Refused{"prefer a b", SYNTAX},
                    Refused{"prefer = 1", SYNTAX}, Refused{"rename a", SYNTAX},
                    Refused{"rename a b c", SYNTAX}, Refused{"rename = 1", SYNTAX},
                    Refused{"f(", SYNTAX}, Refused{"f(x,)", SYNTAX}, Refused{"f(,x)", SYNTAX},
                    Refused{"f(x) = 1", SYNTAX}, Refused{"x[1,2,3,4] = y", SYNTAX},
                    Refused{"x[] = y", SYNTAX}, Refused{"x[1] y", SYNTAX},
                    Refused{"x[1][2] = y", SYNTAX}, Refused{"x = y = 1", SYNTAX},
                    Refused{"x == 1", SYNTAX}, Refused{"x = a + = b", SYNTAX}));

INSTANTIATE_TEST_SUITE_P(Expressions, RefusedText,
                         testing::Values(Refused{"x = a *@ b \\ c", SYNTAX},
                                         Refused{"x = a /@ b \\ c", SYNTAX},
                                         Refused{"x = a +", SYNTAX}, Refused{"x = (a", SYNTAX},
                                         Refused{"x = a)", SYNTAX}, Refused{"x = ()", SYNTAX},
                                         Refused{"x = '", SYNTAX}, Refused{"x = 1:3", SYNTAX},
                                         Refused{"x = f(1:3)", SYNTAX}, Refused{"x = y[,]", SYNTAX},
                                         Refused{"x = y[1:2:3]", SYNTAX}, Refused{"x = {}", SYNTAX},
                                         Refused{"x = {1,}", SYNTAX}, Refused{"x = {1;}", SYNTAX},
                                         Refused{"x = {,1}", SYNTAX}, Refused{"x = {1:}", SYNTAX},
                                         Refused{"x = {1", SYNTAX}, Refused{"x = {1;;;2}", SYNTAX},
                                         Refused{"x = * a", SYNTAX}));

// An exponent needs a sign and a decimal point before it: 1.5e3 and 1e5 fail where 1.0e+5 is
// accepted. A number with a d exponent takes no suffix, and suffix letters must be capitals. There
// is no comment syntax, and a carriage return is not a blank. The escapes \xff and \x01 each end
// at a character that is not a hexadecimal digit, so they stand for one byte.
INSTANTIATE_TEST_SUITE_P(Scanner, RefusedText,
                         testing::Values(Refused{"x = 1e5", SYNTAX}, Refused{"x = 1.5e3", SYNTAX},
                                         Refused{"x = 1.5e+", SYNTAX}, Refused{"x = 1d+3", SYNTAX},
                                         Refused{"x = 1.5d+3`S", SYNTAX},
                                         Refused{"x = 1.5d+3`D", SYNTAX},
                                         Refused{"x = 1.5d3", SYNTAX}, Refused{"x = `S", SYNTAX},
                                         Refused{"x = 1`X", SYNTAX}, Refused{"x = 1`s", SYNTAX},
                                         Refused{"x = 0x10", SYNTAX}, Refused{"x = 1\r", SYNTAX},
                                         Refused{"x = a # comment", SYNTAX},
                                         Refused{"x = a // comment", SYNTAX},
                                         Refused{"x = a & b", SYNTAX}, Refused{"x = \"s\"", SYNTAX},
                                         Refused{"x = \xff", SYNTAX}, Refused{"x\x01= 1", SYNTAX},
                                         Refused{"x = a.b", SYNTAX}, Refused{"x = 1..2", SYNTAX}));

// After an error, three tokens must be accepted before another is reported. In "x = ); y = ]" the
// tokens ; y = lie between the two errors, so both are reported; in "x = ); ]" only the semicolon
// does, and one message remains. Tokens skipped during recovery do not count. In "a; b; c" each
// new error restarts the count, so the later ones stay silent, whereas "b = 1" is long enough to
// end the silence.
INSTANTIATE_TEST_SUITE_P(ErrorReporting, RefusedText,
                         testing::Values(
                             // An error in the third statement rejects the first two as well.
                             Refused{"x = 1; y = 2; z = (", SYNTAX},
                             Refused{"x = 1; y = (; z = 3", SYNTAX},
                             // Separate errors are each reported; one within three tokens is not.
                             Refused{"x = ); y = 1; z = ]", SYNTAX SYNTAX},
                             Refused{"x = ) ) )", SYNTAX}, Refused{"x = ); y = ]", SYNTAX SYNTAX},
                             Refused{"x = ); ]", SYNTAX},
                             Refused{"x = ) + a + b + c; y = ]", SYNTAX SYNTAX},
                             Refused{"a; b; c", SYNTAX}, Refused{"a; b = 1; c", SYNTAX SYNTAX}));

// The longest accepted length, tested both as a target and as a value.
TEST(Identifiers, SixtyTwoCharactersAreAccepted)
{
    const std::string name(62, 'n');
    ParseOutcome outcome = parse(name + " = " + name);
    EXPECT_EQ(outcome.errors, "");
    ASSERT_TRUE(outcome.tree.has_value());
    EXPECT_EQ(*outcome.tree, "(= " + name + " " + name + ")");
}

TEST(Identifiers, SixtyThreeCharactersRejectTheText)
{
    // One letter and 62 underscores make 63 characters, one more than the limit. In the last text
    // below, dropping the name leaves "x = ;", which is the first syntax error, and the closing
    // parenthesis after y = is the second.
    const std::string name = "a" + std::string(62, '_');
    // The name is dropped and what remains is a valid text, yet it fails.
    EXPECT_EQ(parse("x = 1; " + name).errors, "parser_program: too long identifier\n");
    EXPECT_FALSE(parse("x = 1; " + name).tree.has_value());
    // Parsing goes on after the name and reports what follows.
    EXPECT_EQ(parse("x = " + name + "; y = )").errors,
              "parser_program: too long identifier\n" SYNTAX SYNTAX);
}

// As a plain name, rename would make "rename(x)" a valid procedure call and prefer would be a
// valid value, so each of these texts fails only because the word is reserved.
TEST(Identifiers, KeywordsAreNotNames)
{
    EXPECT_EQ(parse("x = prefer").errors, SYNTAX);
    EXPECT_EQ(parse("rename(x)").errors, SYNTAX);
    EXPECT_EQ(parse("rename rename b").errors, SYNTAX);
}

TEST(ParseProgram, KeepsACopyOfTheText)
{
    std::string text = "x = 1; y = 2";
    program *p = parse_program(text.c_str());
    ASSERT_NE(p, nullptr);
    // Changing the caller's string after the parse tells a copy from a kept pointer. The
    // comparison in parse() cannot, as the two would be equal there either way.
    text[0] = 'z';
    EXPECT_STREQ(p->text, "x = 1; y = 2");
    ASSERT_EQ(p->count, 2);
    EXPECT_EQ(p->statements[0]->kind, STMT_ASSIGN);
    free_program(p);
}

// Checks the records directly, where the printed tree could hide a wrong precision or a wrong
// member of value. Each record is cast to its concrete type, and the kind is asserted before the
// fields of an expression are relied on.
TEST(ParseProgram, RecordsHoldTheValues)
{
    program *p = parse_program("x[1:] = f(2`D, 1.5`S); prefer m; rename a b; g()");
    ASSERT_NE(p, nullptr);
    ASSERT_EQ(p->count, 4);
    auto *assign = reinterpret_cast<assign_statement *>(p->statements[0]);
    EXPECT_EQ(assign->op, ASSIGN_PLAIN);
    ASSERT_NE(assign->sub, nullptr);
    EXPECT_EQ(assign->sub->count, 1);
    auto *range = reinterpret_cast<range_expression *>(assign->sub->index[0]);
    ASSERT_EQ(range->kind, EXPR_RANGE);
    // The text "1:" leaves the upper bound out, so the parser supplies an int constant of -1 here.
    // Code walking a range can therefore expect an expression at the end in this case and not a
    // null pointer.
    auto *upper = reinterpret_cast<constant_expression *>(range->end);
    ASSERT_EQ(upper->kind, EXPR_CONSTANT);
    EXPECT_EQ(upper->precision, VELM_PREC_INT);
    EXPECT_EQ(upper->value.i, -1);
    auto *call = reinterpret_cast<call_expression *>(assign->value);
    ASSERT_EQ(call->kind, EXPR_FUNCTION_CALL);
    ASSERT_EQ(call->count, 2);
    auto *first = reinterpret_cast<constant_expression *>(call->args[0]);
    // The precision tells which member of value to read: l for the long made by `D, f for the
    // float made by `S.
    EXPECT_EQ(first->precision, VELM_PREC_LONG);
    EXPECT_EQ(first->value.l, 2);
    auto *second = reinterpret_cast<constant_expression *>(call->args[1]);
    EXPECT_EQ(second->precision, VELM_PREC_FLOAT);
    // 1.5 is exact in binary, so an equality check is enough.
    EXPECT_EQ(second->value.f, 1.5f);
    auto *proc = reinterpret_cast<proc_call_statement *>(p->statements[3]);
    EXPECT_EQ(proc->kind, STMT_PROC_CALL);
    EXPECT_EQ(proc->count, 0);
    // A call without arguments has a null array, so count must be consulted before args is used.
    EXPECT_EQ(proc->args, nullptr);
    // Parsed while p is still alive: the two programs are independent and each needs its own
    // free_program.
    auto *no_sub = parse_program("x = 1");
    ASSERT_NE(no_sub, nullptr);
    // An unsubscripted target has a null sub and not an empty one, so code must test it before
    // reading count.
    EXPECT_EQ(reinterpret_cast<assign_statement *>(no_sub->statements[0])->sub, nullptr);
    free_program(no_sub);
    free_program(p);
}

// The texts stop in different states: inside a parenthesis, after a surplus token, within a
// malformed number, inside a brace list and at the end of an incomplete statement. A good text
// follows each one, so a leftover token or error flag would show up as a refusal or a different
// tree.
TEST(ParseProgram, StartsAfreshAfterAFailedParse)
{
    // Failures at several places leave nothing behind for the next text.
    for (const char *bad : {"x = (", "x = 1 2 3", "x = 1.5e", "x = {1,2", "a"}) {
        ParseOutcome refused = parse(bad);
        EXPECT_FALSE(refused.tree.has_value()) << bad;
        ParseOutcome next = parse("y = 2");
        ASSERT_TRUE(next.tree.has_value()) << "after " << bad;
        EXPECT_EQ(*next.tree, "(= y 2)");
    }
}

// There is nothing to compare; the test passes when all three calls return. Callers may thus
// release a pointer without testing it first, including the null that parse_program gives for a
// refused text.
TEST(ParseProgram, FreeFunctionsAcceptNull)
{
    free_program(nullptr);
    free_expression(nullptr);
    free_subscript(nullptr);
}

} // namespace
