// Random texts of the command language from a small grammar: statements and
// operators over the given variables, subscripts, brace lists, ranges and
// calls of the loaded modules' functions and procedures, with arguments of
// every kind, literals of every precision and sizes that are often wrong.
#pragma once

#include <random>
#include <string>
#include <vector>

namespace robust {

// The variables a program may name, grouped by the kind they were given.
struct NamePool {
    std::vector<std::string> all, scalars, vectors, matrices, cubics;
};

class ProgramGenerator {
public:
    ProgramGenerator(std::mt19937_64 &rng, const NamePool &names) : rng_(rng), names_(names) {}

    // One program: one to four statements separated by ";".
    std::string program();

private:
    enum class kind { any, scalar, vector, matrix, cubic };

    std::string statement();
    std::string expression(int depth, kind k = kind::any);
    std::string primary(int depth, kind k);
    std::string subscript(int depth, int lists);
    std::string index(int depth);
    std::string brace_list(int depth);
    std::string call(int depth);
    std::string procedure_call();
    std::string name(kind k = kind::any);
    std::string literal();
    std::string small_number();

    int pick(int n) { return n > 0 ? (int)(rng_() % (uint64_t)n) : 0; }
    bool chance(int percent) { return pick(100) < percent; }

    std::mt19937_64 &rng_;
    const NamePool &names_;
};

} // namespace robust
