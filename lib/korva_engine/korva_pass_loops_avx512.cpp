// Pass loops compiled for AVX-512 (chosen at run time): four complex values
// to a vector wherever m is a multiple of 4.
#include <cstdint>
#include <cstring>

#include <immintrin.h>

#include "korva_pass_args.h"

namespace korva_avx512 {
#include "korva_pass_loops.h"
} // namespace korva_avx512
