// Bad input of every sort gives a program or a refusal, never a crash, a
// hang or runaway memory.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "parser/syntax_tree.h"
#include "tree_printer.h"

namespace {

constexpr std::size_t max_request_text = 4096;

// Parses quietly; true when the text was accepted.
bool accepted(const std::string &text)
{
    // The capture keeps syntax messages from flooding the test output, above all in the random
    // rounds. It has to end before the next call starts another.
    testing::internal::CaptureStderr();
    program *p = parse_program(text.c_str());
    testing::internal::GetCapturedStderr();
    bool ok = p != nullptr;
    if (ok) print_program(*p); // walks every record
    // Also runs after a refusal, with a null pointer, so free_program has to accept null. The
    // result was saved in ok beforehand.
    free_program(p);
    return ok;
}

std::string repeated(std::string_view piece, std::size_t times)
{
    std::string out;
    out.reserve(piece.size() * times);
    for (std::size_t i = 0; i < times; ++i) out += piece;
    return out;
}

TEST(DeepNesting, BalancedParenthesesAndBracesParse)
{
    // Gives 2044 levels: "x = ", 2044 openings, "a" and 2044 closings make 4093 characters, just
    // under the limit.
    const std::size_t depth = (max_request_text - 8) / 2;
    EXPECT_TRUE(accepted("x = " + repeated("(", depth) + "a" + repeated(")", depth)));
    EXPECT_TRUE(accepted("x = " + repeated("{", depth) + "a" + repeated("}", depth)));
    EXPECT_TRUE(accepted("x = " + repeated("-", max_request_text - 8) + "a"));
    // Each piece has four characters, so this chains 1022 operators. It tests a long operator
    // chain where the lines above test brackets and prefixes.
    EXPECT_TRUE(accepted("x = a" + repeated(" \\ a", (max_request_text - 8) / 4)));
    EXPECT_TRUE(accepted("x = a" + repeated("'", max_request_text - 8)));
    // An opening such as "f(" takes two characters, so the depth is halved to 1022 and the text
    // stays within the limit.
    EXPECT_TRUE(accepted("x = " + repeated("f(", depth / 2) + "a" + repeated(")", depth / 2)));
    EXPECT_TRUE(accepted("x = " + repeated("a[", depth / 2) + "1" + repeated("]", depth / 2)));
}

TEST(DeepNesting, UnbalancedNestingIsRefused)
{
    EXPECT_FALSE(accepted("x = " + repeated("(", max_request_text - 8) + "a"));
    EXPECT_FALSE(accepted("x = " + repeated("{", max_request_text - 8)));
    EXPECT_FALSE(accepted(repeated("x = a)", 600)));
    // Each piece ends in an operator and the next begins with one, so there are errors all along
    // the text, not just at its end.
    EXPECT_FALSE(accepted("x = a" + repeated(" *@ a \\", 500)));
}

TEST(LongTokens, AreHandled)
{
    // The text is exactly 4096 characters long, so the refusal is due to the name and not to the
    // length of the request.
    EXPECT_FALSE(accepted("x = " + std::string(max_request_text - 4, 'n')));
    EXPECT_FALSE(accepted(std::string(max_request_text, 'n')));
    // Numbers have no length limit of their own: 4092 digits are accepted although no integer type
    // holds such a value. The exponents below are just as far out of range.
    EXPECT_TRUE(accepted("x = " + std::string(max_request_text - 4, '9')));
    EXPECT_TRUE(accepted("x = 1." + std::string(max_request_text - 6, '9')));
    EXPECT_TRUE(accepted("x = 1.0e+" + std::string(max_request_text - 9, '9')));
    EXPECT_TRUE(accepted("x = 1.0d-" + std::string(max_request_text - 9, '9')));
}

TEST(LongTexts, ManyStatementsAndListItems)
{
    // 1024 statements fill the limit exactly, and the last semicolon has nothing after it, which
    // is allowed.
    EXPECT_TRUE(accepted(repeated("x=1;", max_request_text / 4)));
    // Makes 2045 items in 4095 characters, so the item array has to grow far beyond any usual
    // list.
    EXPECT_TRUE(accepted("x = {" + repeated("1,", max_request_text / 2 - 4) + "1}"));
    EXPECT_TRUE(accepted("f(" + repeated("a,", max_request_text / 2 - 4) + "a)"));
    EXPECT_FALSE(accepted(repeated(";;", max_request_text / 2)));
    EXPECT_FALSE(accepted(repeated("a", max_request_text / 2) + repeated(";a", 1000)));
}

TEST(LongTexts, TextBeyondTheRequestBufferIsRefused)
{
    // These 8000 characters are valid statements throughout, so only the length can cause the
    // refusal. The short text after it shows that nothing of the refused one lingers.
    EXPECT_FALSE(accepted(repeated("x=1;", 2000)));
    EXPECT_TRUE(accepted("x = 1"));
}

TEST(RandomInput, BinaryBytes)
{
    std::mt19937 random(12345);
    // Zero is left out because the text is passed as a C string and would end at the first NUL,
    // making most rounds very short.
    std::uniform_int_distribution<int> byte(1, 255);
    std::uniform_int_distribution<std::size_t> length(0, max_request_text);
    for (int round = 0; round < 300; ++round) {
        std::string text(length(random), ' ');
        for (char &c : text) c = static_cast<char>(byte(random));
        // The result is ignored on purpose: random bytes may be accepted or refused, and the test
        // only fails if the parser or the tree walk breaks down.
        accepted(text);
    }
}

// Random sequences of the language's own tokens reach far deeper into the
// grammar and its error recovery than random bytes.
TEST(RandomInput, TokenSoup)
{
    // Besides valid tokens the list has ";;", "#" and a lone backquote, so errors turn up in the
    // middle of otherwise plausible text.
    static const std::vector<std::string> tokens = {
        "x",  "f",   "prefer", "rename", "1",  "2`D", "1.5`S", ".5d-1", "1.0e+3", "(",
        ")",  "[",   "]",      "{",      "}",  ",",   ":",     ";",     ";;",     "=",
        "+=", "*@=", "/@=",    "%=",     "+",  "-",   "*",     "/",     "%",      "*@",
        "/@", "\\",  "'",      "~",      "~'", "'~",  " ",     "#",     "`"};
    std::mt19937 random(777);
    std::uniform_int_distribution<std::size_t> pick(0, tokens.size() - 1);
    std::uniform_int_distribution<int> count(0, 600);
    int accepted_count = 0;
    for (int round = 0; round < 2000; ++round) {
        // Tokens are joined without separators, so "x" followed by "f" reads as the name "xf"; a
        // space appears only when it is picked.
        std::string text;
        for (int n = count(random); n > 0 && text.size() < max_request_text - 8; --n)
            text += tokens[pick(random)];
        accepted_count += accepted(text) ? 1 : 0;
    }
    SUCCEED() << accepted_count << " texts accepted";
}

} // namespace
