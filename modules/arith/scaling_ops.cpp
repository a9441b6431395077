// The arithmetic module's "*" between a scalar and a vector, dense matrix or
// cubic array, in either order.
#include "arith_entries.h"
#include "arith_support.h"

using namespace arith;

int arith_mul_scalar_array(int argc, module_arg *argv)
{
    return scale("arith_mul_scalar_array", argc, argv, 0);
}

int arith_mul_array_scalar(int argc, module_arg *argv)
{
    return scale("arith_mul_array_scalar", argc, argv, 1);
}
