// Owning handles for the kit's records, released through the kit.
#pragma once

#include "mp_crs.h"

#include <memory>

struct MpVectorDeleter {
    void operator()(mp_vector *v) const { mp_vector_free(v); }
};
using MpVectorPtr = std::unique_ptr<mp_vector, MpVectorDeleter>;

struct MpCrsDeleter {
    void operator()(mp_crs *A) const { mp_crs_free(A); }
};
using MpCrsPtr = std::unique_ptr<mp_crs, MpCrsDeleter>;
