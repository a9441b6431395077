#include "program_generator.h"

#include <array>

namespace robust {

namespace {

// Functions and procedures of the default modules, with an unknown one.
constexpr std::array functions = {"zeros", "eye",  "fliplr", "flipud", "diag",   "diagvec",
                                  "sparse", "nnz", "sqrt",   "length", "fft",    "ifft",
                                  "nosuch"};
constexpr std::array procedures = {"split", "nosuchproc"};
constexpr std::array modules = {"array", "rowsparse", "arith", "vecmat", "korva", "nosuchmod"};
constexpr std::array binary_ops = {" + ", " - ", " * ", " / ", " *@ ", " /@ ", " % ", " \\ "};
constexpr std::array assign_ops = {" = ", " = ", " = ", " += ", " -= ", " *= ",
                                   " *@= ", " /= ", " /@= ", " %= "};
constexpr std::array postfix_ops = {"'", "~", "~'", "'~"};

} // namespace

std::string ProgramGenerator::program()
{
    std::string text = statement();
    for (int k = pick(4); k > 0; --k) text += std::string("; ") + statement();
    return text;
}

std::string ProgramGenerator::statement()
{
    switch (pick(20)) {
    case 0: return "prefer " + std::string(modules[pick(modules.size())]);
    case 1: return std::string("rename ") + name() + " " + name();
    case 2:
    case 3: {
        std::string text = std::string(procedures[pick(procedures.size())]) + "(";
        for (int k = pick(5); k > 0; --k) text += expression(1) + (k > 1 ? ", " : "");
        return text + ")";
    }
    case 4: return name() + subscript(1) + assign_ops[pick(assign_ops.size())] + expression(2);
    default: return name() + assign_ops[pick(assign_ops.size())] + expression(3);
    }
}

std::string ProgramGenerator::expression(int depth)
{
    if (depth <= 0 || chance(30)) return primary(depth);
    switch (pick(6)) {
    case 0: return std::string("-") + expression(depth - 1);
    case 1: return primary(depth - 1) + postfix_ops[pick(postfix_ops.size())];
    case 2: return primary(depth - 1) + subscript(depth - 1);
    default:
        return expression(depth - 1) + binary_ops[pick(binary_ops.size())] +
               expression(depth - 1);
    }
}

std::string ProgramGenerator::primary(int depth)
{
    switch (pick(depth > 0 ? 10 : 6)) {
    case 0:
    case 1: return literal();
    case 6: return std::string("(") + expression(depth - 1) + ")";
    case 7: return brace_list(depth - 1);
    case 8:
    case 9: return call(depth - 1);
    default: return name();
    }
}

std::string ProgramGenerator::subscript(int depth)
{
    std::string text = std::string("[") + index(depth);
    for (int k = pick(3); k > 0; --k) text += std::string(", ") + index(depth);
    return text + "]";
}

std::string ProgramGenerator::index(int depth)
{
    switch (pick(8)) {
    case 0: return ":";
    case 1: return small_number() + ":";
    case 2: return std::string(":") + small_number();
    case 3: return small_number() + ":" + small_number();
    case 4: return expression(depth - 1);
    case 5: return name();
    default: return small_number();
    }
}

std::string ProgramGenerator::brace_list(int depth)
{
    std::string text = "{";
    const int layers = chance(20) ? 2 : 1;
    for (int l = 0; l < layers; ++l) {
        if (l > 0) text += " ;; ";
        const int rows = 1 + pick(3), cols = 1 + pick(3);
        for (int i = 0; i < rows; ++i) {
            if (i > 0) text += "; ";
            for (int j = 0; j < cols; ++j) {
                if (j > 0) text += ", ";
                text += chance(15) ? small_number() + ":" + small_number() : expression(depth);
            }
        }
    }
    return text + "}";
}

std::string ProgramGenerator::call(int depth)
{
    std::string text = std::string(functions[pick(functions.size())]) + "(";
    for (int k = pick(6); k > 0; --k)
        text += (chance(40) ? small_number() : expression(depth)) + (k > 1 ? ", " : "");
    return text + ")";
}

std::string ProgramGenerator::name()
{
    if (chance(8)) return chance(50) ? "undefined_name" : std::string(1, "iepx"[pick(4)]);
    return names_[pick((int)names_.size())];
}

std::string ProgramGenerator::literal()
{
    switch (pick(9)) {
    case 0: return "2.5";
    case 1: return "0.0";
    case 2: return "1.5`S";
    case 3: return "7`D";
    case 4: return "0";
    case 5: return "i";
    case 6: return "inf";
    case 7: return "1.0e+300";
    default: return small_number();
    }
}

// Mostly indices and sizes that fit the pool's values, now and then one
// that is negative, zero or absurdly large.
std::string ProgramGenerator::small_number()
{
    static constexpr std::array wild = {"-1", "0", "-2147483647", "2147483647", "65536",
                                        "4294967296", "100000"};
    if (chance(12)) return wild[pick(wild.size())];
    return std::to_string(1 + pick(5));
}

} // namespace robust
