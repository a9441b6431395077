#include "program_generator.h"

#include <array>

namespace robust {

namespace {

// Functions of the default modules with their numbers of arguments and the
// kind their first argument wants, and one function nobody registers.
struct function_shape {
    const char *name;
    int min_args, max_args;
    int first; // 0 number, 1 vector, 2 matrix, 3 any
};
constexpr std::array functions = {
    function_shape{"zeros", 1, 2, 0},  function_shape{"eye", 1, 1, 0},
    function_shape{"fliplr", 1, 1, 2}, function_shape{"flipud", 1, 1, 2},
    function_shape{"diag", 1, 2, 1},   function_shape{"diagvec", 1, 1, 2},
    function_shape{"sparse", 5, 5, 1}, function_shape{"nnz", 1, 1, 2},
    function_shape{"sqrt", 1, 1, 3},   function_shape{"length", 1, 1, 1},
    function_shape{"fft", 1, 1, 1},    function_shape{"ifft", 1, 1, 2},
    function_shape{"fft", 1, 1, 2},    function_shape{"nosuch", 0, 3, 3}};
constexpr std::array modules = {"array", "rowsparse", "arith", "vecmat", "korva", "nosuchmod"};
constexpr std::array binary_ops = {" + ", " - ", " * ", " / ", " *@ ", " /@ ", " % ", " \\ "};
constexpr std::array assign_ops = {
    " = ", " = ", " = ", " += ", " -= ", " *= ", " *@= ", " /= ", " /@= ", " %= "};
constexpr std::array postfix_ops = {"'", "~", "~'", "'~"};

// Concatenation by appending (operator+ with a temporary on the right
// draws a false warning from this compiler).
std::string join(std::initializer_list<std::string> parts)
{
    std::string text;
    for (const std::string &p : parts) text += p;
    return text;
}

} // namespace

std::string ProgramGenerator::program()
{
    std::string text = statement();
    for (int k = pick(4); k > 0; --k) {
        text += "; ";
        text += statement();
    }
    return text;
}

std::string ProgramGenerator::statement()
{
    switch (pick(20)) {
    case 0: return std::string("prefer ") + modules[(size_t)pick(modules.size())];
    case 1: return join({"rename ", name(), " ", name()});
    case 2:
    case 3: return procedure_call();
    case 4:
    case 5:
        return join({name(kind(1 + pick(4))), subscript(1, 1 + pick(3)),
                     assign_ops[(size_t)pick(assign_ops.size())], expression(2)});
    default: return join({name(), assign_ops[(size_t)pick(assign_ops.size())], expression(3)});
    }
}

std::string ProgramGenerator::procedure_call()
{
    std::string text;
    if (chance(15)) {
        text = "nosuchproc(";
        for (int k = pick(3); k > 0; --k) text += join({expression(1), k > 1 ? ", " : ""});
        return text + ")";
    }
    // split(in, out, out, out): out parameters must be names.
    text = join({"split(", chance(80) ? name(kind::matrix) : expression(1)});
    for (int k = chance(85) ? 3 : pick(5); k > 0; --k) text += join({", ", name()});
    return text + ")";
}

std::string ProgramGenerator::expression(int depth, kind k)
{
    if (depth <= 0 || chance(30)) return primary(depth, k);
    std::string text;
    switch (pick(6)) {
    case 0: return join({"-", expression(depth - 1, k)});
    case 1: return join({primary(depth - 1, k), postfix_ops[(size_t)pick(postfix_ops.size())]});
    case 2: return join({name(k), subscript(depth - 1, 1 + pick(3))});
    default: {
        // Operands of one kind more often than not, so that the operators'
        // size checks and the modules' rows are reached.
        const kind operands = chance(60) ? kind(1 + pick(4)) : kind::any;
        return join({expression(depth - 1, operands), binary_ops[(size_t)pick(binary_ops.size())],
                     expression(depth - 1, operands)});
    }
    }
}

std::string ProgramGenerator::primary(int depth, kind k)
{
    switch (pick(depth > 0 ? 10 : 6)) {
    case 0: return literal();
    case 6: return join({"(", expression(depth - 1, k), ")"});
    case 7: return brace_list(depth - 1);
    case 8:
    case 9: return call(depth - 1);
    default: return name(k);
    }
}

std::string ProgramGenerator::subscript(int depth, int lists)
{
    std::string text = join({"[", index(depth)});
    for (int k = 1; k < lists; ++k) text += join({", ", index(depth)});
    return text + "]";
}

std::string ProgramGenerator::index(int depth)
{
    std::string text;
    switch (pick(9)) {
    case 0: return ":";
    case 1: return small_number() + ":";
    case 2: return join({":", small_number()});
    case 3: return join({small_number(), ":", small_number()});
    case 4: return expression(depth - 1);
    case 5: return name(chance(50) ? kind::vector : kind::scalar);
    case 6: return join({"{", small_number(), ", ", small_number(), "}"});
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
                text += chance(15) ? join({small_number(), ":", small_number()})
                                   : expression(depth, chance(50) ? kind::scalar : kind::any);
            }
        }
    }
    return text + "}";
}

std::string ProgramGenerator::call(int depth)
{
    const function_shape &f = functions[(size_t)pick(functions.size())];
    int count = f.min_args + pick(f.max_args - f.min_args + 1);
    if (chance(10)) count = pick(6); // the wrong number now and then
    std::string text = std::string(f.name) + "(";
    for (int k = 0; k < count; ++k) {
        if (k > 0) text += ", ";
        const int wanted = k == 0 ? f.first : chance(50) ? 0 : 1;
        if (chance(20))
            text += expression(depth);
        else if (wanted == 0)
            text += chance(70) ? small_number() : name(kind::scalar);
        else if (wanted == 1)
            text += name(kind::vector);
        else if (wanted == 2)
            text += name(kind::matrix);
        else
            text += name();
    }
    return text + ")";
}

std::string ProgramGenerator::name(kind k)
{
    if (chance(5)) return chance(50) ? "undefined_name" : std::string(1, "iepx"[pick(4)]);
    const std::vector<std::string> *group = &names_.all;
    switch (k) {
    case kind::scalar: group = &names_.scalars; break;
    case kind::vector: group = &names_.vectors; break;
    case kind::matrix: group = &names_.matrices; break;
    case kind::cubic: group = &names_.cubics; break;
    default: break;
    }
    if (group->empty() || chance(15)) group = &names_.all;
    return (*group)[(size_t)pick((int)group->size())];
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
    static constexpr std::array wild = {"-1",    "0",          "-2147483647", "2147483647",
                                        "65536", "4294967296", "100000"};
    if (chance(12)) return wild[(size_t)pick(wild.size())];
    return std::to_string(1 + pick(5));
}

} // namespace robust
