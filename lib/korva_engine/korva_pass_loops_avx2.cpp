// Pass loops compiled for AVX2 with fused multiply-add (chosen at run time).
#include <cstring>

#include <immintrin.h>

#include "korva_pass_args.h"

namespace korva_avx2 {
#include "korva_pass_loops.h"
} // namespace korva_avx2
