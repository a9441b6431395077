// The get exchange, shared by VELM_GET and the Fortran get entry points.
#pragma once

#include <cstdint>

#include "value_layout.h"
#include "velm/client.h"

namespace velm::client {

// Whether a caller can take a value of this kind (and matrix format).
using Acceptor = bool (*)(int32_t kind, MatrixFormat format);

// Fetches the variable name into obj. A value that accept refuses is read
// off the connection and dropped, and the call fails; a null accept takes
// every value. On failure obj is left as it was.
int get_value(client_object &obj, const char *name, Acceptor accept);

} // namespace velm::client
