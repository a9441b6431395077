// Pass loops for the baseline instruction set.
#include <cstring>

#include "korva_pass_args.h"

namespace korva_generic {
#include "korva_pass_loops.h"
} // namespace korva_generic
