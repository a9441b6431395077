// Binary operators between two scalars of one precision.
#include "arith_entries.h"
#include "arith_support.h"

namespace arith {

namespace {

// What an operator lambda reports to scalar_binary. The lambdas return these as int, and the
// messages are chosen from the value in one place.
enum outcome { done = 0, by_zero = 1, not_integer = 2 };

// Common body of the scalar operators. The operator writes into a local value, and the result
// object is filled only when the status is done.
template <class Op> int scalar_binary(const char *name, int argc, module_arg *argv, Op op)
{
    velm_object *a = argv[0].object, *b = argv[1].object;
    trace(name, a, b);
    // Equal precision is essential: the element type is taken from a alone and then used to load b
    // as well, so a mixed pair would misread b.
    if (argc != 2 || a->kind != VELM_KIND_SCALAR || b->kind != VELM_KIND_SCALAR ||
        a->precision != b->precision) {
        velm::report_from(module_name, "%s: two scalars of one precision expected", name);
        return -1;
    }
    velm_object *result = new_scalar(a->precision);
    if (!result) return -1;
    // The generic lambda is instantiated for every element type for_precision can select, so op
    // must compile for each of them, even those its table row excludes.
    int rc = for_precision(a->precision, [&](auto tag) {
        using T = typename decltype(tag)::type;
        T value{};
        int status = op(load<T>(&a->u.scalar), load<T>(&b->u.scalar), &value);
        if (status == by_zero) velm::report_from(module_name, "%s: division by zero", name);
        if (status == not_integer)
            velm::report_from(module_name, "%s: operands must be integers", name);
        // Failure must be -1 and not -2, because for_precision reads -2 as an unknown precision
        // and would add a second message.
        if (status != done) return -1;
        store<T>(&result->u.scalar, value);
        return 0;
    });
    // Failures after the allocation also come through here, so deliver receives the result object
    // together with the status.
    return deliver(result, rc, &argv[2]);
}

} // namespace

} // namespace arith

using namespace arith;

int arith_add_scalar(int argc, module_arg *argv)
{
    return scalar_binary("arith_add_scalar", argc, argv, [](auto a, auto b, auto *out) {
        *out = add(a, b);
        return (int)done;
    });
}

int arith_sub_scalar(int argc, module_arg *argv)
{
    return scalar_binary("arith_sub_scalar", argc, argv, [](auto a, auto b, auto *out) {
        *out = subtract(a, b);
        return (int)done;
    });
}

int arith_mul_scalar(int argc, module_arg *argv)
{
    return scalar_binary("arith_mul_scalar", argc, argv, [](auto a, auto b, auto *out) {
        *out = multiply(a, b);
        return (int)done;
    });
}

int arith_div_scalar(int argc, module_arg *argv)
{
    // A false return from divide becomes the division by zero message, and the statement fails.
    return scalar_binary("arith_div_scalar", argc, argv, [](auto a, auto b, auto *out) {
        return divide(a, b, out) ? (int)done : (int)by_zero;
    });
}

int arith_mod_scalar(int argc, module_arg *argv)
{
    return scalar_binary("arith_mod_scalar", argc, argv, [](auto a, auto b, auto *out) {
        using T = std::remove_pointer_t<decltype(out)>;
        // The branch must be decided at compile time: remainder is then not instantiated for
        // floating and complex types, which answer not_integer at run time.
        if constexpr (std::is_integral_v<T>)
            return remainder(a, b, out) ? (int)done : (int)by_zero;
        else
            return (int)not_integer;
    });
}

// a \ b is b / a.
int arith_left_div_scalar(int argc, module_arg *argv)
{
    return scalar_binary("arith_left_div_scalar", argc, argv, [](auto a, auto b, auto *out) {
        return divide(b, a, out) ? (int)done : (int)by_zero;
    });
}
