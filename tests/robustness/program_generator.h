// Random texts of the command language from a small grammar: statements and
// operators over the given variables, subscripts, brace lists, ranges and
// calls of the loaded modules' functions and procedures, with arguments of
// every kind, literals of every precision and sizes that are often wrong.
#pragma once

#include <random>
#include <string>
#include <vector>

namespace robust {

class ProgramGenerator {
public:
    ProgramGenerator(std::mt19937_64 &rng, std::vector<std::string> names)
        : rng_(rng), names_(std::move(names)) {}

    // One program: one to four statements separated by ";".
    std::string program();

private:
    std::string statement();
    std::string expression(int depth);
    std::string primary(int depth);
    std::string subscript(int depth);
    std::string index(int depth);
    std::string brace_list(int depth);
    std::string call(int depth);
    std::string name();
    std::string literal();
    std::string small_number();

    int pick(int n) { return (int)(rng_() % (uint64_t)n); }
    bool chance(int percent) { return pick(100) < percent; }

    std::mt19937_64 &rng_;
    std::vector<std::string> names_;
};

} // namespace robust
